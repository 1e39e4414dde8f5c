// The high-score dialog: one level's ten best scores as a list, and in entry mode a box for
// the name of the player whose score has just earned a place.
#pragma once

#include "platform/CString.h"
#include "platform/ListCtrl.h"
#include "platform/Wnd.h"
#include "ranking/LevelRanking.h"
#include "res/resource.h"

class CRankingDlg : public CDialog {
 public:
  static constexpr int IDD = IDD_RANKING;

  // parent owns the dialog's window; the table comes through SetTable.
  explicit CRankingDlg(CWnd* parent = nullptr);
  ~CRankingDlg() override;

  // The table the dialog lists, as it stands when the dialog opens; it is only read. Without
  // one, or with a level outside 1 to 3, the list stays empty.
  void SetTable(const LevelRanking* shown) { table = shown; }
  void SetLevel(int newLevel) { level = newLevel; }
  // Entry mode: the name box is enabled and an empty name becomes "no name".
  void SetEntryMode(bool entry) { entryMode = entry; }

  BOOL OnInitDialog() override;

  // The texts the data exchange moves, the name typed in entry mode among them. An exchange
  // that fails stops at the failing control, so DoDataExchange's order decides which of them
  // a failed read leaves as they were.
  CString playerName;
  CString title;
  CString message;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override;

  DECLARE_MESSAGE_MAP()

 private:
  CListCtrl rankList;
  const LevelRanking* table = nullptr;
  int level = 0;
  bool entryMode = false;
};
