// The bytes of ranking.txt and the three tables they hold, for levels 1, 2 and 3. Pure
// functions: no file is touched here.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "ranking/LevelRanking.h"

// No ranking.txt of the format comes near this; a larger file is read only this far.
inline constexpr std::size_t kRankingFileLimit = 1 << 20;

// The whole content of ranking.txt for the tables.
std::string RankingFileBytes(const LevelRanking (&tables)[kLevelCount]);
// Empties the tables, then fills them from the bytes of a ranking.txt.
void ReadRankingTables(std::string_view bytes, LevelRanking (&tables)[kLevelCount]);
// Whether bytes may take the place of ranking.txt: no larger than the read limit, no zero
// byte (a ranking.txt holds text only), and at least one header of level 1, 2 or 3 as
// ReadRankingTables reads headers. A file the game wrote always passes; an image, an archive
// or a text of another kind does not.
bool LoadsAsRankingFile(std::string_view bytes);
