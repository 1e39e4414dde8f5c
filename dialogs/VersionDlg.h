// The about box: the icon, the version line and the notice line; OK, Enter, Esc and the
// close box close it.
#pragma once

#include "platform/Wnd.h"
#include "res/resource.h"

class CVersionDlg : public CDialog {
 public:
  static constexpr int IDD = IDD_ABOUTBOX;

  CVersionDlg();
  ~CVersionDlg() override;

 protected:
  DECLARE_MESSAGE_MAP()
};
