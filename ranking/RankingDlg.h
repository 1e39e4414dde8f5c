// The high-score dialog: one level's ten best scores as a list, and in entry mode a box for
// the name of the player whose score has just earned a place.
#pragma once

#include "platform/CString.h"
#include "platform/ListCtrl.h"
#include "platform/Wnd.h"
#include "res/resource.h"

class CRankingDlg : public CDialog {
 public:
  static constexpr int IDD = IDD_RANKING;

  // parent is the main dialog, whose tables the dialog lists.
  explicit CRankingDlg(CWnd* parent = nullptr);
  ~CRankingDlg() override;

  void SetLevel(int newLevel) { level = newLevel; }
  void SetEntryMode(int mode) { entryMode = mode; }

  BOOL OnInitDialog() override;

  // In the order of the dialog's declaration.
  CListCtrl rankList;
  CString playerName;
  CString title;
  int level = 0;
  int entryMode = 0;
  CString message;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override;

  DECLARE_MESSAGE_MAP()
};
