// The help dialog: the rules page or the operation page in a read-only box, chosen by two
// radio buttons. It opens on the rules page every time.
#pragma once

#include "platform/CString.h"
#include "platform/Wnd.h"
#include "res/resource.h"

class CHelpDlg : public CDialog {
 public:
  static constexpr int IDD = IDD_HELP;

  explicit CHelpDlg(CWnd* parent = nullptr);
  ~CHelpDlg() override;

  BOOL OnInitDialog() override;
  void ShowRulesPage();
  void ShowOperationPage();

  CString helpText;
  int page = 0;  // 0: rules ("ルール"), 1: operation ("操作")

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  void OnPageRadio();

  DECLARE_MESSAGE_MAP()
};
