// The one owner of the scores: the three levels' tables, where their ranking.txt lives (beside
// the executable, else in the user's data folder), reading it, and saving it whole under the
// lock that keeps two running games from losing each other's entries.
#pragma once

#include <string>
#include <vector>

#include "platform/CString.h"
#include "platform/Files.h"
#include "ranking/LevelRanking.h"

class RankingStore {
 public:
  enum class Entry {
    Entered,  // in the table, and saved or kept for the next save
    NoPlace,  // the score does not reach the table
  };

  // The table of level 1, 2 or 3; none for another level.
  const LevelRanking* Table(int level) const {
    return level >= 1 && level <= kLevelCount ? &rankings[level - 1] : nullptr;
  }
  // The ranking.txt that the tables are read from and saved to.
  const CString& RankingPath() const { return rankingPath; }

  // Sets besideRankingPath and userRankingPath for the executable at exePath (empty when its
  // folder could not be found), then chooses rankingPath.
  void FindRankingFile(const CString& exePath);
  void LoadRanking();
  // Reads the tables again from the file, keeping in them the entries not yet saved.
  void ReloadRanking();
  // Under the file's lock: reads the tables again, finds the score's place in the fresh
  // table, inserts it and saves. A failed save is reported here and the entry kept.
  Entry EnterScore(int level, int score, const std::string& name);
  // Tells every store that the file at path has been replaced whole by one the player chose
  // (the page's load of a ranking.txt): nothing a store could not read is left in it, so a
  // store that reads it whole again may save over it.
  static void PlayerReplacedFile(const CString& path);

 private:
  friend struct RankingStoreTestAccess;

  // rankingPath becomes the file beside the executable where its folder takes a new file,
  // else the one in the user's data folder (else the one beside, to be reported).
  void ChooseRankingFile();
  // Takes the lock of rankingPath (making the user's folder first when it is in use); false,
  // with the reason for the message, if it could not.
  bool LockRanking(platform::FileLock& lock, CString& reason);
  // Writes the tables to rankingPath; false, with the reason for the message, if it failed.
  bool WriteRanking(CString& reason);
  // Writes the tables, and tells the player when that failed.
  void SaveRanking();
  void ShowSaveFailure(const CString& reason) const;

  LevelRanking rankings[kLevelCount];
  CString rankingPath;
  // The two places of ranking.txt; rankingPath is one of them.
  CString besideRankingPath;
  CString userRankingPath;
  // Set when a ranking.txt was there but could not be read whole, so that no save of this
  // run replaces what it holds, unless the player replaces that file.
  bool rankingUnreadable = false;
  // PlayerReplacedFile's count for rankingPath when rankingUnreadable was set.
  unsigned replacedWhenUnreadable = 0;
  // Entries whose save failed, put into every fresh read until a save takes them.
  struct UnsavedEntry {
    int level;
    int score;
    std::string name;
  };
  std::vector<UnsavedEntry> unsavedEntries;
};

// ranking.txt in the folder of the executable at exePath (file-system bytes); empty when
// exePath is empty or names no folder.
CString RankingPathFor(const CString& exePath);
