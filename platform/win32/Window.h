// The Win32 back end of the window layer: real dialogs of the window system, made from the
// templates of res/ as in-memory DLGTEMPLATEEX and run with DialogBoxIndirectParamW, so the
// system itself gives them their font, tab order, default button, Esc and close box.
//
// It provides RunModalDialog, AbandonAllDialogs and the NativeWindow and Canvas that the
// front reads and draws through; Painting.cpp, MessageBox.cpp, App.cpp, Files.cpp,
// Sound.cpp and Text.cpp provide the rest of platform/Backend.h.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "platform/Backend.h"
#include "platform/Menu.h"
#include "platform/Win.h"
#include "platform/Wnd.h"
#include "platform/win32/Painting.h"

namespace platform::win32 {

// What the dialog manager is told to make for one template item.
struct ControlClass {
  ItemClass cls;
  WORD atom;  // the predefined class's ordinal
};
// The class for an item, or null when this back end cannot build that kind of control.
const ControlClass* FindControlClass(const DialogItem& item);

// The dialog template as the window system reads it.
std::vector<WORD> BuildTemplate(const DialogTemplate& t);

// A control of a running dialog.
class ControlWindow : public NativeWindow {
 public:
  explicit ControlWindow(HWND hwnd) : hwnd_(hwnd) {}

  CString GetText() const override;
  void SetText(const CString& text) override;
  void Repaint(bool now) override;
  CRect WindowRect() const override;
  CRect ClientRect() const override;
  bool IsIconic() const override { return false; }
  void SetIcon(HICON, bool) override {}
  CWnd* Item(int) const override { return nullptr; }
  CMenu* SystemMenu() override { return nullptr; }
  void End(int) override {}
  Canvas* PaintCanvas() override { return nullptr; }
  LRESULT DefaultHandling(UINT, WPARAM, LPARAM) override { return 0; }

  HWND Hwnd() const { return hwnd_; }

 private:
  HWND hwnd_;
};

// A running dialog. Its window procedure is replaced by one that hands every message to the
// front's message map; what the map leaves goes on to the system's dialog procedure.
class DialogWindow : public NativeWindow {
 public:
  DialogWindow(CDialog& dialog, const DialogTemplate& t, HWND owner);
  ~DialogWindow() override;
  DialogWindow(const DialogWindow&) = delete;
  DialogWindow& operator=(const DialogWindow&) = delete;

  // Creates the window, runs OnInitDialog and the modal loop; EndDialog's result, or -1.
  INT_PTR Run();
  // Ends every running dialog's modal loop, innermost first, and any open message box.
  static void EndAll(int result);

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
  LRESULT DefaultHandling(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  static INT_PTR CALLBACK DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

  BOOL Initialise(HWND hwnd);
  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
  void Paint();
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
  GdiTools tools_;
  GdiCanvas* canvas_ = nullptr;  // while a WM_PAINT is being handled
};

}  // namespace platform::win32
