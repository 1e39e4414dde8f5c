// The bytes of ranking.txt and the three tables they hold, for levels 1, 2 and 3. Pure
// functions: no file is touched here.
#pragma once

#include <string>
#include <string_view>

#include "ranking/LevelRanking.h"

// The whole content of ranking.txt for the tables.
std::string RankingFileBytes(const LevelRanking (&tables)[kLevelCount]);
// Empties the tables, then fills them from the bytes of a ranking.txt.
void ReadRankingTables(std::string_view bytes, LevelRanking (&tables)[kLevelCount]);
