// The end of a game: the finished score offered to the level's table.
#include "game/GameDlg.h"
#include "platform/ToneAndMessageBox.h"
#include "ranking/RankingDlg.h"

namespace {

void ShowScoreOnly(int score) {
  CString text;
  text.Format(CString::Text("完了。得点は %d 点でした。").c_str(), score);
  AfxMessageBox(text, MB_OK);
}

}  // namespace

int CGameDlg::RecordScore() {
  if (level < 1 || level > 3) return 0;  // no table to offer the score to
  // The file decides, as it is now: another running game may have saved since the start.
  ReloadRanking();
  if (FindPlace(rankings[level - 1], score) < 0) {
    ShowScoreOnly(score);
    return 0;
  }

  // The dialog lists the table as it is; the new entry goes in once it has closed, with
  // whatever name it leaves: the typed one, "no name", or nothing after Esc.
  auto* dlg = new CRankingDlg(this);
  dlg->SetEntryMode(1);
  dlg->SetLevel(level);
  dlg->DoModal();
  const std::string name = dlg->playerName.c_str();
  delete dlg;
  return EnterScore(level, score, name);
}

int CGameDlg::EnterScore(int entryLevel, int entryScore, const std::string& name) {
  // The lock is held from the fresh read to the end of the save, and never while a message
  // waits for the player.
  platform::FileLock lock;
  CString reason;
  const bool locked = LockRanking(lock, reason);
  ReloadRanking();
  LevelRanking& table = rankings[entryLevel - 1];
  const int place = FindPlace(table, entryScore);
  if (place < 0) {  // the other game's entries have filled the table meanwhile
    lock.Release();
    ShowScoreOnly(entryScore);
    return 0;
  }
  InsertEntry(table, place, entryScore, name.c_str());
  unsavedEntries.push_back({entryLevel, entryScore, name});
  const bool saved = locked && WriteRanking(reason);
  lock.Release();
  if (!saved) ShowSaveFailure(reason);
  return 1;
}
