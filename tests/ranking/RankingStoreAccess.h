// The tests' way into a RankingStore: its tables, its paths and the steps of a save.
#pragma once

#include "ranking/RankingStore.h"

struct RankingStoreTestAccess {
  explicit RankingStoreTestAccess(RankingStore& store)
      : store(store),
        rankings(store.rankings),
        rankingPath(store.rankingPath),
        besideRankingPath(store.besideRankingPath),
        userRankingPath(store.userRankingPath),
        rankingUnreadable(store.rankingUnreadable) {}

  void ChooseRankingFile() { store.ChooseRankingFile(); }
  bool LockRanking(platform::FileLock& lock, CString& reason) {
    return store.LockRanking(lock, reason);
  }
  bool WriteRanking(CString& reason) { return store.WriteRanking(reason); }
  void SaveRanking() { store.SaveRanking(); }
  void ShowSaveFailure(const CString& reason) const { store.ShowSaveFailure(reason); }

  RankingStore& store;
  LevelRanking (&rankings)[kLevelCount];
  CString& rankingPath;
  CString& besideRankingPath;
  CString& userRankingPath;
  bool& rankingUnreadable;
};

inline RankingStoreTestAccess Inside(RankingStore& store) { return RankingStoreTestAccess(store); }
// For the tests that read a store they were given as const.
inline RankingStoreTestAccess Inside(const RankingStore& store) {
  return RankingStoreTestAccess(const_cast<RankingStore&>(store));
}
