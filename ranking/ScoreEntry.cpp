// The end of a game: the finished score offered to the level's table.
#include "game/GameDlg.h"
#include "platform/Effects.h"
#include "ranking/RankingDlg.h"

int CGameDlg::RecordScore() {
  if (level < 1 || level > 3) return 0;  // no table to offer the score to
  LevelRanking& table = rankings[level - 1];
  const int place = FindPlace(table, score);
  if (place < 0) {
    CString text;
    text.Format(CString::Text("完了。得点は %d 点でした。").c_str(), score);
    AfxMessageBox(text, MB_OK);
    return 0;
  }

  // The dialog lists the table as it is; the new entry goes in once it has closed, with
  // whatever name it leaves: the typed one, "no name", or nothing after Esc.
  auto* dlg = new CRankingDlg(this);
  dlg->SetEntryMode(1);
  dlg->SetLevel(level);
  dlg->DoModal();
  InsertEntry(table, place, score, dlg->playerName.c_str());
  delete dlg;
  SaveRanking();
  return 1;
}
