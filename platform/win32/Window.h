// The Win32 back end of the window layer implements all of platform/Backend.h alone and leaves
// nothing out: windows, painting, message boxes, the application, files, text and tones. Its
// dialogs are real dialogs of the window system, made from the templates of res/ as in-memory
// DLGTEMPLATEEX and run with DialogBoxIndirectParamW, so the system itself gives them their
// font, tab order, default button, Esc and close box.
//
// This header provides RunModalDialog, AbandonAllDialogs and the NativeWindow, Canvas,
// ReportList and EditBox that the front drives; Painting.cpp, MessageBox.cpp, App.cpp,
// Files.cpp, Sound.cpp and Text.cpp provide the rest (GetSystemMetrics is the system's own).
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Backend.h"
#include "platform/Menu.h"
#include "platform/Win.h"
#include "platform/Wnd.h"
#include "platform/win32/Painting.h"

namespace platform::win32 {

// What the dialog manager is told to make for one template item: a predefined class by its
// ordinal, or a registered class by its name.
struct ControlClass {
  ItemClass cls;
  WORD atom;
  const wchar_t* name;
};
// The class for an item, or null when this back end cannot build that kind of control.
const ControlClass* FindControlClass(const DialogItem& item);
// The style the control is made with: the template's, and WS_VSCROLL for every multi-line
// box, whose bar then shows only while its text does not fit (FitScrollBar).
std::uint32_t CreationStyle(const DialogItem& item);

// The dialog template as the window system reads it.
std::vector<WORD> BuildTemplate(const DialogTemplate& t);

// The single-line edit box: its limit counts CP932 bytes and it takes only what CP932 holds
// (EditBox.cpp). MakeByteLimited subclasses the control for the rest of its life.
void MakeByteLimited(HWND edit);
// The edit box's operations, whose offsets count CP932 bytes, as the messages of the real
// control (EditBox.cpp).
class EditBoxOps : public EditBox {
 public:
  explicit EditBoxOps(HWND edit) : edit_(edit) {}
  void LimitText(int bytes) override;
  void SetSelection(int start, int end) override;
  void SetAccessibleName(const CString& name) override;

 private:
  HWND edit_;
};

// The report list's operations, with CP932 texts, as the wide messages of the real list view
// (ListView.cpp).
class ListViewOps : public ReportList {
 public:
  explicit ListViewOps(HWND list) : list_(list) {}
  int InsertColumn(int index, const CString& heading, ColumnAlign align, int width) override;
  int InsertRow(int index, const CString& text) override;
  bool SetCellText(int row, int column, const CString& text) override;

 private:
  HWND list_;
};

// The accessible object of a dialog's client area, as WM_GETOBJECT returns it
// (Accessibility.cpp): the name and description that the front gives, else the system's. With
// a name, the object of a control's client with that name and the system's all else.
LRESULT ClientObject(HWND hwnd, WPARAM wParam, const std::wstring& name = {});

// A menu bar made from the front's CMenu as real HMENUs (MenuBar.cpp). The front's menu
// stays the model: what the dialog's update walk sets there is copied onto the real popup.
class MenuBar {
 public:
  explicit MenuBar(CMenu& model);
  // The bar; the window that it is set on destroys it.
  HMENU Handle() const { return bar_; }
  // The model of one of the bar's popups, or null.
  CMenu* ModelOf(HMENU popup) const;
  // Puts the model's check marks and grey states onto the real popup.
  void Sync(HMENU popup) const;

 private:
  HMENU Build(CMenu& model, bool bar);

  HMENU bar_ = nullptr;
  std::map<HMENU, CMenu*> popups_;
};

// A control of a running dialog.
class ControlWindow : public ControlBase {
 public:
  ControlWindow(HWND hwnd, const DialogItem& item);

  CString GetText() const override;
  void SetText(const CString& text) override;
  int GetCheck() const override;
  void SetCheck(int check) override;
  void Repaint(bool now) override;
  CRect WindowRect() const override;
  CRect ClientRect() const override;
  bool Enable(bool enable) override;
  void Focus() override;
  ReportList* AsReportList() override;
  EditBox* AsEditBox() override;

  HWND Hwnd() const { return hwnd_; }

 private:
  // Shows the vertical scroll bar of a multi-line box that the template gave none only while
  // its text, just set, does not fit.
  void FitScrollBar(const std::wstring& text);

  HWND hwnd_;
  ItemClass cls_;
  bool barWhenNeeded_;
  EditBoxOps edit_;
  ListViewOps list_;
};

// A running dialog. Its window procedure is replaced by one that hands every message to the
// front's message map; what the map leaves goes on to the system's dialog procedure.
class DialogWindow : public DialogBase {
 public:
  DialogWindow(CDialog& dialog, const DialogTemplate& t, HWND owner);
  ~DialogWindow() override;
  DialogWindow(const DialogWindow&) = delete;
  DialogWindow& operator=(const DialogWindow&) = delete;

  // Creates the window, runs OnInitDialog and the modal loop; EndDialog's result, or -1.
  INT_PTR Run();
  // Ends every running dialog's modal loop, innermost first, and any open message box.
  static void EndAll(int result);
  // The front's dialog of a running dialog's window, or null.
  static CWnd* WndOf(HWND hwnd);

  HWND Hwnd() const { return hwnd_; }

  CString GetText() const override;
  void SetText(const CString& text) override;
  void Repaint(bool now) override;
  CRect WindowRect() const override;
  CRect ClientRect() const override;
  bool IsIconic() const override;
  void SetIcon(HICON icon, bool big) override;
  CWnd* Item(int id) const override;
  CMenu* SystemMenu() override { return systemMenu_.get(); }
  void End(int result) override;
  Canvas* PaintCanvas() override { return canvas_; }
  bool Enable(bool enable) override;
  void Focus() override;
  LRESULT DefaultHandling(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  static INT_PTR CALLBACK DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

  BOOL Initialise(HWND hwnd);
  bool SetMenuBar();
  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT InitMenuPopup(WPARAM wParam, LPARAM lParam);
  LRESULT Mouse(UINT message, WPARAM wParam, LPARAM lParam);
  // The front's WM_PAINT, into the window's paint context or into the one given.
  void Paint(HDC into);
  void Destroyed();
  void CentreOnOwnerOrScreen();
  void SeedSystemMenu();
  void SyncSystemMenu();

  CDialog& wnd_;
  const DialogTemplate& t_;
  HWND owner_;
  HWND hwnd_ = nullptr;
  WNDPROC classProc_ = nullptr;
  std::map<int, std::unique_ptr<CWnd>> items_;  // controls by id
  std::vector<std::unique_ptr<ControlWindow>> controls_;
  // The system menu as the front sees it; items the front appends go on to the real one.
  std::unique_ptr<CMenu> systemMenu_;
  std::size_t systemMenuShown_ = 0;  // how many of its items the real menu holds
  // The template's menu: the front's model and the real bar made from it.
  std::unique_ptr<CMenu> menu_;
  std::unique_ptr<MenuBar> menuBar_;
  // The real popup of the WM_INITMENUPOPUP being handled, for its default handling.
  HMENU openingPopup_ = nullptr;
  // The device point of the mouse message being handled, for its default handling.
  std::optional<LPARAM> deviceMouse_;
  GdiTools tools_;
  GdiCanvas* canvas_ = nullptr;  // while a WM_PAINT is being handled
};

}  // namespace platform::win32
