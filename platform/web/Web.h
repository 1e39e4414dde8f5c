// The web back end of the window layer: dialogs and their controls as elements of the page,
// built by the scripts of js/ as this side asks (Bridge.h). Of platform/Backend.h it
// implements the windows (RunModalDialog, the NativeWindow, Canvas, ReportList and EditBox
// that the front drives), painting on a canvas, message boxes (ShowMessageBox) and the
// application's loop (RunApplication, AbandonAllDialogs); the icons and their size are the
// shared quellmar_resource_icons. It leaves out files (webstorage/), tones (webaudio/) and
// text (cp932/), minimising, and moving a dialog from the keyboard: its title bar drags it,
// and its system menu has no "move".
//
// The page's handlers only queue the player's input; each modal loop (a dialog's or a message
// box's, nested as the program nests them) sleeps until the next event (ASYNCIFY) and sends it
// to the window it is for. Input for a window under the innermost one is dropped.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "platform/Backend.h"
#include "platform/Menu.h"
#include "platform/Wnd.h"
#include "platform/web/Bridge.h"

namespace platform::web {

class DialogWindow;

// One WM_PAINT's drawing, handed to the page in one call when the paint is over.
class WebCanvas : public Canvas {
 public:
  void Rectangle(int x0, int y0, int x1, int y1, COLORREF pen, COLORREF brush) override;
  void DrawIcon(int x, int y, HICON icon) override;
  void EraseBackground() { ops.push_back(2); }

  std::vector<std::int32_t> ops;
};

// A running modal loop: a dialog's or a message box's.
struct Modal {
  int handle;
  bool ended = false;
  int result = 0;
};

// Runs the loop until modal has ended, sending each event to the window it is for.
void RunLoop(Modal& modal);
// A new window's handle for the page.
int NewHandle();

// A control of a running dialog, known to the page by its place in the template.
class ControlWindow : public ControlBase, public ReportList, public EditBox {
 public:
  ControlWindow(DialogWindow& dialog, int index, const DialogItem& item, int kind);

  CString GetText() const override;
  void SetText(const CString& text) override;
  int GetCheck() const override;
  void SetCheck(int check) override;
  void Repaint(bool) override {}
  CRect WindowRect() const override;
  CRect ClientRect() const override;
  bool Enable(bool enable) override;
  void Focus() override;
  ReportList* AsReportList() override { return kind_ == page::kList ? this : nullptr; }
  EditBox* AsEditBox() override { return kind_ == page::kEdit ? this : nullptr; }

  // ReportList
  int InsertColumn(int index, const CString& heading, ColumnAlign align, int width) override;
  int InsertRow(int index, const CString& text) override;
  bool SetCellText(int row, int column, const CString& text) override;
  // EditBox
  void LimitText(int bytes) override;
  void SetSelection(int start, int end) override;
  void SetAccessibleName(const CString& name) override;

 private:
  DialogWindow& dialog_;
  int index_;
  int kind_;
  CRect rect_;  // in the client area
  CString text_;
  int columns_ = 0;
  int rows_ = 0;
};

// A running dialog: its frame, menu bar, client area and controls.
class DialogWindow : public DialogBase {
 public:
  // The dialog's face before any paint, as the desktop build shows it.
  static constexpr COLORREF kFace = 0x00EFEFEF;

  // Builds the page's elements; null (with the reason on standard error) when the template
  // names a control that this back end cannot build.
  static std::unique_ptr<DialogWindow> Build(CDialog& dialog, const DialogTemplate& t, CWnd* owner);
  ~DialogWindow() override;

  CString GetText() const override;
  void SetText(const CString& text) override;
  void Repaint(bool now) override;
  CRect WindowRect() const override;
  CRect ClientRect() const override { return {0, 0, width_, height_}; }
  bool IsIconic() const override { return false; }
  void SetIcon(HICON, bool) override {}
  CWnd* Item(int id) const override;
  CMenu* SystemMenu() override { return systemMenu_.get(); }
  void End(int result) override;
  Canvas* PaintCanvas() override { return canvas_; }
  bool Enable(bool enable) override;
  void Focus() override;
  LRESULT DefaultHandling(UINT message, WPARAM wParam, LPARAM lParam) override;

  // After OnInitDialog: placing, showing, focus, then the modal loop. Returns its result.
  int Run(bool focusFirstControl);
  // An event of the page for this dialog.
  void Dispatch(const page::Event& e);
  void PaintNow();
  // Paints every running dialog that has a repaint due; marks every one due.
  static void PaintAllDue();
  static void RepaintAll();

  int Handle() const { return modal_.handle; }
  bool Shown() const { return shown_; }
  CPoint ClientOrigin() const;
  // Focus's index for the first control with a tab stop that takes input.
  static constexpr int kFirstTabStop = -2;
  // Focus for a control asked before the dialog is shown: given when it is.
  void FocusLater(int index) { pendingFocus_ = index; }
  // Every running dialog, by handle.
  static DialogWindow* Find(int handle);
  static void EndAll(int result);

 private:
  DialogWindow(CDialog& dialog, CWnd* owner);
  void OpenPopup(int index, int at);

  CDialog& wnd_;
  CWnd* owner_;
  Modal modal_;
  int width_ = 0;
  int height_ = 0;
  CPoint pos_;  // the window rectangle's top-left
  int barHeight_ = 0;
  std::map<int, std::unique_ptr<CWnd>> items_;  // controls by id
  std::vector<std::unique_ptr<ControlWindow>> controls_;
  std::unique_ptr<CMenu> systemMenu_;
  std::unique_ptr<CMenu> menu_;
  WebCanvas* canvas_ = nullptr;
  bool due_ = true;
  bool shown_ = false;
  bool enabled_ = true;
  int pendingFocus_ = -1;
};

// The page's kind of control for a template item, or 0 when it has none.
int ControlKindOf(const DialogItem& item);
// Names each control that shows no text of its own after the control that labels it: the
// group box around it, or else the nearest static text above it.
void NameByLabels(int handle, const DialogTemplate& t);

}  // namespace platform::web
