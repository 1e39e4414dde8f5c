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

bool CGameDlg::RecordScore() {
  const LevelRanking* table = store.Table(level);
  if (!table) return false;  // no table to offer the score to
  // The file decides, as it is now: another running game may have saved since the start.
  store.ReloadRanking();
  if (FindPlace(*table, board.Score()) < 0) {
    ShowScoreOnly(board.Score());
    return false;
  }

  // The dialog lists the table as it is; the new entry goes in once it has closed, with
  // whatever name it leaves: the typed one, "no name", or nothing after Esc.
  auto* dlg = new CRankingDlg(this);
  dlg->SetTable(table);
  dlg->SetEntryMode(true);
  dlg->SetLevel(level);
  dlg->DoModal();
  const std::string name = dlg->playerName.c_str();
  delete dlg;
  return EnterScore(level, board.Score(), name);
}

bool CGameDlg::EnterScore(int entryLevel, int entryScore, const std::string& name) {
  if (store.EnterScore(entryLevel, entryScore, name) == RankingStore::Entry::NoPlace) {
    ShowScoreOnly(entryScore);  // the other game's entries have filled the table meanwhile
    return false;
  }
  return true;
}
