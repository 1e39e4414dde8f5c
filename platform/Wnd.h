// Windows and dialogs in the framework's shape. A dialog object lives without any real
// window until it is run with DoModal; until then its controls' texts are held here, so the
// game's rules can be played and tested without a display.
#pragma once

#include <map>
#include <memory>

#include "platform/CString.h"
#include "platform/MessageMap.h"
#include "platform/Win.h"

class CDataExchange;
class CMenu;

namespace platform {
class NativeWindow;
struct WindowLink;
}

class CWnd {
 public:
  CWnd() = default;
  explicit CWnd(CWnd* parent) : parent_(parent) {}
  virtual ~CWnd();
  CWnd(const CWnd&) = delete;
  CWnd& operator=(const CWnd&) = delete;

  CWnd* GetParent() const { return parent_; }

  // Requests a repaint; with RDW_UPDATENOW it is done when the call returns.
  BOOL RedrawWindow(const CRect* updateRect = nullptr, void* updateRegion = nullptr,
                    UINT flags = RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
  // Passes the message being handled on to the default handling.
  LRESULT Default();
  LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

  void SetDlgItemText(int id, const CString& text);
  // The control's text: what it shows while the window exists, else what was last set.
  CString GetDlgItemText(int id) const;
  // The control with that id while the window exists, or null.
  CWnd* GetDlgItem(int id) const;

  void GetWindowRect(CRect* rect) const;
  void GetClientRect(CRect* rect) const;
  BOOL IsIconic() const;
  HICON SetIcon(HICON icon, BOOL bigIcon);
  // The window's system menu, or null when it has none (or no window exists yet).
  CMenu* GetSystemMenu(BOOL revert);

  // Routes a message through the message map; false when no entry takes it.
  bool OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
  static const AFX_MSGMAP* GetThisMessageMap();
  virtual const AFX_MSGMAP* GetMessageMap() const;

  // The real window while one exists (DoModal is running), else null.
  platform::NativeWindow* Native() const { return window_; }

 protected:

  // What the window system does with a message that no handler took (or that one passed on).
  virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);

 private:
  friend struct platform::WindowLink;
  struct CurrentMessage {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
  };

  platform::NativeWindow* window_ = nullptr;  // owned by the back end while DoModal runs
  CWnd* parent_ = nullptr;
  HICON bigIcon_ = nullptr;
  HICON smallIcon_ = nullptr;
  std::map<int, CString> itemText_;
  const CurrentMessage* current_ = nullptr;
};

class CDialog : public CWnd {
 public:
  explicit CDialog(UINT templateId, CWnd* parent = nullptr)
      : CWnd(parent), templateId_(templateId) {}
  ~CDialog() override;

  // Builds the dialog from its template, runs it modally and returns EndDialog's result,
  // or -1 when it cannot be created (no template, or no display).
  virtual INT_PTR DoModal();
  virtual BOOL OnInitDialog();
  void EndDialog(int result);
  // Runs the data exchange: from the controls into the members when saveAndValidate is
  // TRUE, from the members into the controls when it is FALSE.
  BOOL UpdateData(BOOL saveAndValidate = TRUE);

 protected:
  virtual void OnOK();
  virtual void OnCancel();
  virtual void DoDataExchange(CDataExchange* pDX);
  // Called after the window has been destroyed.
  virtual void PostNcDestroy();

  DECLARE_MESSAGE_MAP()

 private:
  friend struct platform::WindowLink;
  UINT templateId_;
};

class CDataExchange {
 public:
  CDataExchange(CWnd* dialog, BOOL saveAndValidate)
      : m_bSaveAndValidate(saveAndValidate), m_pDlgWnd(dialog) {}
  BOOL m_bSaveAndValidate;
  CWnd* m_pDlgWnd;
};

// Binds the text of control id to value.
void DDX_Text(CDataExchange* pDX, int id, CString& value);
