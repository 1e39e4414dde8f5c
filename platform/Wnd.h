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
}  // namespace platform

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

  // Lets the window take input or not; nonzero when it was disabled before.
  BOOL EnableWindow(BOOL enable = TRUE);
  // Gives the window the keyboard focus.
  void SetFocus();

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

  // What a screen reader says of the window; empty leaves it to the window's caption.
  virtual CString GetAccessibleName() const { return CString(); }
  virtual CString GetAccessibleDescription() const { return CString(); }
  // Names an edit box for a screen reader from now on, in place of its label's text; other
  // windows are left as they are.
  void SetAccessibleName(const CString& name);

 protected:
  // What the window system does with a message that no handler took (or that one passed on).
  virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);

 private:
  friend struct platform::WindowLink;
  friend void DDX_Control(CDataExchange* pDX, int id, CWnd& control);
  struct CurrentMessage {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
  };

  platform::NativeWindow* window_ = nullptr;  // owned by the back end while DoModal runs
  CWnd* subclass_ = nullptr;  // the object DDX_Control attached to this control's window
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
  UINT TemplateId() const { return templateId_; }

 protected:
  virtual void OnOK();
  virtual void OnCancel();
  virtual void DoDataExchange(CDataExchange* pDX);
  // Called after the window has been destroyed.
  virtual void PostNcDestroy();
  // The update walk over a popup of the menu bar that is about to open: every item is offered
  // to the dialog's ON_UPDATE_COMMAND_UI handlers, and an item that none of them enables is
  // enabled exactly when the dialog has a command handler for it.
  void OnInitMenuPopup(CMenu* popup, UINT index, BOOL sysMenu);

  DECLARE_MESSAGE_MAP()

 private:
  friend struct platform::WindowLink;
  UINT templateId_;
};

class CDataExchange {
 public:
  CDataExchange(CWnd* dialog, BOOL saveAndValidate)
      : m_bSaveAndValidate(saveAndValidate), m_pDlgWnd(dialog) {}

  // Names the control that the following DDV_ checks refer to.
  void PrepareEditCtrl(int id);
  void PrepareCtrl(int id);
  // Stops the exchange: the focus goes back to the control last prepared, an edit box with
  // its whole text selected, and every later DDX_ and DDV_ of this exchange does nothing.
  void Fail();
  bool Failed() const { return failed_; }

  BOOL m_bSaveAndValidate;
  CWnd* m_pDlgWnd;
  int m_idLastControl = 0;
  BOOL m_bEditLastControl = FALSE;

 private:
  bool failed_ = false;
};

// Binds the text of control id (an edit box, a static or a group box's caption) to value.
void DDX_Text(CDataExchange* pDX, int id, CString& value);
// Attaches control to the dialog's control id on the first exchange, so that its operations
// reach that window.
void DDX_Control(CDataExchange* pDX, int id, CWnd& control);
// At most maxChars bytes: towards the controls it limits the edit box that DDX_Text just
// bound; from them a longer value fails the exchange with the framework's message.
void DDV_MaxChars(CDataExchange* pDX, const CString& value, int maxChars);
// Binds the radio group that starts at control id to value: the index of the selected button
// among the group's radio buttons, -1 when none is selected. The group runs in template order
// up to the next control with WS_GROUP; other controls in it are skipped.
void DDX_Radio(CDataExchange* pDX, int id, int& value);
