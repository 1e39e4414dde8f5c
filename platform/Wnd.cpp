// CWnd and CDialog: message dispatch through the message maps, control texts kept while no
// window exists, data exchange, and DoModal over the back end's RunModalDialog.
#include "platform/Wnd.h"

#include <cstdio>
#include <exception>

#include "platform/App.h"
#include "platform/Backend.h"
#include "platform/CmdUI.h"
#include "platform/Menu.h"
#include "platform/Probe.h"

CWnd::~CWnd() = default;

// Replays the message held in current_ with its original parameters, so a handler can pass it on
// without knowing them. Outside a handler started by OnWndMsg, current_ is null and the result is
// 0, though the probe still records the call.
LRESULT CWnd::Default() {
  if (platform::Probe* probe = platform::Probe::Active()) probe->Record(platform::DefaultEvent());
  return current_ ? DefWindowProc(current_->message, current_->wParam, current_->lParam) : 0;
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (!OnWndMsg(message, wParam, lParam, &result)) result = DefWindowProc(message, wParam, lParam);
  return result;
}

// The end of each chain: a lone end entry and no base map, which is what stops the walk in
// OnWndMsg.
const AFX_MSGMAP* CWnd::GetThisMessageMap() {
  static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, AfxSig::end, {}}};
  static const AFX_MSGMAP map = {nullptr, entries};
  return &map;
}

const AFX_MSGMAP* CWnd::GetMessageMap() const { return GetThisMessageMap(); }

bool CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  // GetMessageMap is virtual, so the walk starts at the most derived class and the first matching
  // entry wins. A derived class's entry for a message or command thus hides its base's.
  for (const AFX_MSGMAP* map = GetMessageMap(); map;
       map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
    for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e->sig != AfxSig::end; ++e) {
      if (e->message != message) continue;
      // A command entry takes its id with its notification code only (0 for a menu command
      // and for BN_CLICKED, as on Windows).
      if (message == WM_COMMAND && (e->id != LOWORD(wParam) || e->code != HIWORD(wParam))) continue;
      // The record lives on this stack frame and the previous one is put back after the handler
      // returns. When a handler sends a further message, its own later call to Default() therefore
      // still refers to the outer message.
      const CurrentMessage here{message, wParam, lParam};
      const CurrentMessage* outer = current_;
      current_ = &here;
      *result = 0;
      // IconNoArgs is the one signature that sets *result; a message taken by any other entry
      // answers 0.
      switch (e->sig) {
        case AfxSig::VoidNoArgs:
          (this->*e->pfn.VoidNoArgs)();
          break;
        // For example, lParam 0x0005FFFE gives x = -2 and y = 5; without the signed casts x would
        // be 65534.
        case AfxSig::VoidFlagsPoint: {
          // Signed 16-bit halves, as GET_X_LPARAM and GET_Y_LPARAM read them.
          CPoint p{static_cast<std::int16_t>(lParam & 0xFFFF),
                   static_cast<std::int16_t>((lParam >> 16) & 0xFFFF)};
          (this->*e->pfn.VoidFlagsPoint)(static_cast<UINT>(wParam), p);
          break;
        }
        case AfxSig::VoidIdLParam: {
          (this->*e->pfn.VoidIdLParam)(static_cast<UINT>(wParam), lParam);
          break;
        }
        case AfxSig::IconNoArgs: {
          *result = reinterpret_cast<LRESULT>((this->*e->pfn.IconNoArgs)());
          break;
        }
        case AfxSig::VoidPopupIndexSysMenu: {
          // WM_INITMENUPOPUP: the popup, and its position and the system-menu flag.
          (this->*e->pfn.VoidPopupIndexSysMenu)(reinterpret_cast<CMenu*>(wParam), LOWORD(lParam),
                                                HIWORD(lParam) ? TRUE : FALSE);
          break;
        }
        case AfxSig::VoidCmdUI:  // reached through CCmdUI::DoUpdate only
        case AfxSig::end:
          break;
      }
      current_ = outer;
      return true;
    }
  }
  return false;
}

// Asks the live control first. The stored text serves when there is no window, no such control, or
// a control without a window of its own; an id that was never set gives an empty string.
CString CWnd::GetDlgItemText(int id) const {
  if (window_) {
    if (CWnd* item = window_->Item(id); item && item->window_) return item->window_->GetText();
  }
  auto it = itemText_.find(id);
  return it == itemText_.end() ? CString() : it->second;
}

// The text is stored even while the window exists, so it can still be read after
// WindowLink::Destroyed has cleared window_.
void CWnd::SetDlgItemText(int id, const CString& text) {
  itemText_[id] = text;
  if (platform::Probe* probe = platform::Probe::Active()) {
    probe->Record(platform::ControlTextEvent(id, text));
  }
  if (!window_) return;
  if (CWnd* item = window_->Item(id); item && item->window_) item->window_->SetText(text);
}

CWnd* CWnd::GetDlgItem(int id) const { return window_ ? window_->Item(id) : nullptr; }

// The rectangle and region are ignored: the request goes out for the whole window, and of the
// flags just RDW_UPDATENOW matters to it.
BOOL CWnd::RedrawWindow(const CRect*, void*, UINT flags) {
  if (platform::Probe* probe = platform::Probe::Active())
    probe->Record(platform::RepaintEvent(flags));
  if (window_) window_->Repaint((flags & RDW_UPDATENOW) != 0);
  return TRUE;
}

void CWnd::GetWindowRect(CRect* rect) const { *rect = window_ ? window_->WindowRect() : CRect{}; }

void CWnd::GetClientRect(CRect* rect) const { *rect = window_ ? window_->ClientRect() : CRect{}; }

// Unlike control texts, this state is not kept without a window: the call then does nothing and
// returns FALSE.
BOOL CWnd::EnableWindow(BOOL enable) {
  return window_ && window_->Enable(enable != FALSE) ? TRUE : FALSE;
}

void CWnd::SetAccessibleName(const CString& name) {
  if (platform::EditBox* box = window_ ? window_->AsEditBox() : nullptr)
    box->SetAccessibleName(name);
}

void CWnd::SetFocus() {
  if (window_) window_->Focus();
}

BOOL CWnd::IsIconic() const { return window_ && window_->IsIconic() ? TRUE : FALSE; }

// Each size has its own slot, and the handle returned is the one last set for that size. Without a
// window the icon is not remembered.
HICON CWnd::SetIcon(HICON icon, BOOL bigIcon) {
  if (!window_) return nullptr;
  HICON& slot = bigIcon ? bigIcon_ : smallIcon_;
  HICON previous = slot;
  slot = icon;
  window_->SetIcon(icon, bigIcon != FALSE);
  return previous;
}

CMenu* CWnd::GetSystemMenu(BOOL) { return window_ ? window_->SystemMenu() : nullptr; }

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  return window_ ? window_->DefaultHandling(message, wParam, lParam) : 0;
}

CDialog::~CDialog() = default;

// The entries point to virtual members, so a derived dialog changes OK or Cancel by overriding
// OnOK or OnCancel and needs no map entry of its own.
BEGIN_MESSAGE_MAP(CDialog, CWnd)
ON_COMMAND(IDOK, OnOK)
ON_COMMAND(IDCANCEL, OnCancel)
ON_WM_INITMENUPOPUP()
END_MESSAGE_MAP()

// Windows gives a dialog no update walk, so every dialog of the front runs this one.
void CDialog::OnInitMenuPopup(CMenu* popup, UINT, BOOL sysMenu) {
  // Default() takes the popup from the message being dispatched, not from the arguments, so it has
  // an effect here only when the call came through OnWndMsg.
  Default();
  // The system looks after the system menu's items.
  if (sysMenu) return;

  CCmdUI state;
  state.m_pMenu = popup;
  state.m_pParentMenu = nullptr;
  // An update handler may add or remove items: the count is read again before every step.
  for (int i = 0; i < popup->GetMenuItemCount(); ++i) {
    state.m_nIndexMax = static_cast<UINT>(popup->GetMenuItemCount());
    state.m_nIndex = static_cast<UINT>(i);
    state.m_nID = popup->GetMenuItemID(i);
    if (state.m_nID == 0) continue;  // a separator
    if (state.m_nID == static_cast<UINT>(-1)) {
      // An entry that opens a submenu is updated under its first item's id.
      state.m_pSubMenu = popup->GetSubMenu(i);
      if (!state.m_pSubMenu) continue;
      state.m_nID = state.m_pSubMenu->GetMenuItemID(0);
      // The submenu's first item is itself a separator or has no id of its own, so there is no
      // command to ask about and the entry stays as it is.
      if (state.m_nID == 0 || state.m_nID == static_cast<UINT>(-1)) continue;
      state.DoUpdate(this, FALSE);
    } else {
      state.m_pSubMenu = nullptr;
      // As in MFC, the second argument asks for the item to be disabled when no handler exists.
      // Ids from 0xF000 up, and submenu entries above, pass FALSE and are spared that.
      state.DoUpdate(this, state.m_nID < 0xF000);
    }
  }
}

INT_PTR CDialog::DoModal() {
  const platform::DialogTemplate* t = platform::FindDialogTemplate(static_cast<int>(templateId_));
  if (!t) return -1;
  // A dialog without a parent is owned by the main window, as the framework does it.
  CWnd* owner = GetParent();
  // The comparison keeps a dialog that is itself the main window from becoming its own owner.
  if (!owner && AfxGetMainWnd() != this) owner = AfxGetMainWnd();
  return platform::RunModalDialog(*this, *t, owner);
}

void CDialog::EndDialog(int result) {
  if (Native()) Native()->End(result);
}

// Fills the controls from the members. An override that skips this base call has to run
// UpdateData(FALSE) itself.
BOOL CDialog::OnInitDialog() {
  UpdateData(FALSE);
  return TRUE;
}

// A failed exchange leaves the dialog open for the user to correct the input.
void CDialog::OnOK() {
  if (UpdateData(TRUE)) EndDialog(IDOK);
}

// Ends without an exchange, so edits still in the controls do not reach the members.
void CDialog::OnCancel() { EndDialog(IDCANCEL); }

// Nothing is rolled back on failure: members written before the failing check keep their new
// values.
BOOL CDialog::UpdateData(BOOL saveAndValidate) {
  CDataExchange dx(this, saveAndValidate);
  DoDataExchange(&dx);
  return dx.Failed() ? FALSE : TRUE;
}

void CDialog::DoDataExchange(CDataExchange*) {}

void CDialog::PostNcDestroy() {}

namespace platform {
namespace {
// Shared by all dialogs. While it is set, Send and AccessibleText return empty results without
// calling any window's code, until StartOver clears it.
bool abandoned = false;

void Abandon(const char* what) {
  std::fprintf(stderr, "%s: stopped by an internal error: %s\n", AfxAppName().ToUtf8().c_str(),
               what);
  // Set before the dialogs are ended, so that messages sent through Send during the teardown no
  // longer reach handlers.
  abandoned = true;
  AbandonAllDialogs();
}
}  // namespace

void WindowLink::Attach(CWnd& wnd, NativeWindow* native) { wnd.window_ = native; }

// Exceptions stop here instead of passing through the back end that called. FALSE is also an
// ordinary answer of OnInitDialog, so Abandoned() tells the two apart.
BOOL WindowLink::InitDialog(CDialog& dialog) {
  try {
    return dialog.OnInitDialog();
  } catch (const std::exception& e) {
    Abandon(e.what());
  } catch (...) {
    Abandon("unknown exception");
  }
  return FALSE;
}

// Clears the links in both directions, since the object attached by DDX_Control holds the same
// window pointer. PostNcDestroy comes last, when Native() is already null.
void WindowLink::Destroyed(CWnd& wnd) {
  wnd.window_ = nullptr;
  if (wnd.subclass_) {
    wnd.subclass_->window_ = nullptr;
    wnd.subclass_ = nullptr;
  }
  if (auto* dialog = dynamic_cast<CDialog*>(&wnd)) dialog->PostNcDestroy();
}

// With nested calls the innermost Send catches the exception; the outer handler gets 0 and runs on
// to its end.
LRESULT WindowLink::Send(CWnd& wnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (abandoned) return 0;
  try {
    return wnd.SendMessage(message, wParam, lParam);
  } catch (const std::exception& e) {
    Abandon(e.what());
  } catch (...) {
    Abandon("unknown exception");
  }
  return 0;
}

// Guarded like Send because both getters are virtual and may run a derived class's code.
CString WindowLink::AccessibleText(CWnd& wnd, bool description) {
  if (abandoned) return CString();
  try {
    return description ? wnd.GetAccessibleDescription() : wnd.GetAccessibleName();
  } catch (const std::exception& e) {
    Abandon(e.what());
  } catch (...) {
    Abandon("unknown exception");
  }
  return CString();
}

bool WindowLink::Abandoned() { return abandoned; }

void WindowLink::StartOver() { abandoned = false; }

namespace {

// The window class that the item names, as Windows calls it.
const char* ClassName(ItemClass cls) {
  switch (cls) {
    case ItemClass::Button:
      return "Button";
    case ItemClass::Static:
      return "Static";
    case ItemClass::Edit:
      return "Edit";
    case ItemClass::ListView:
      return "SysListView32";
  }
  // Reached for a value that no case names; the report below then still has a word to print.
  return "unknown";
}

}  // namespace

// Just writes the line to stderr; giving up on the dialog is left to the caller.
void ReportUnbuildableControl(const DialogTemplate& t, const DialogItem& item) {
  std::fprintf(stderr, "dialog %d: control %d of class %s (style 0x%08X) cannot be built\n", t.id,
               item.id, ClassName(item.cls), static_cast<unsigned>(item.style));
}

}  // namespace platform
