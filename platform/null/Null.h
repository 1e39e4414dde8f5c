// The null back end: the layer without a window system, sound or disk, for tests that need
// no toolkit and for the back end contract's conformance suite.
//
// It implements everything platform/Backend.h and platform/Files.h declare:
// - dialogs built from their templates as windows in memory, each control with its id, text,
//   check, enabled state and pixel rectangle (dialog units as the front converts them); a
//   modal dialog runs the driver a test has set (or none) and ends as closed (IDCANCEL) when
//   the driver did not end it, since nothing else could;
// - a recording canvas: a paint sends WM_PAINT and keeps each rectangle with its pen and brush
//   and each icon drawn;
// - message boxes that answer with their first button, and are recorded;
// - silent tones (the front's), reported as not heard;
// - files as a map from path to bytes in folders made by MakeFolders; a lock is granted
//   unless another FileLock holds the same path (then Busy at once, there being no other
//   process to wait for); the executable lives at /quellmar/Quellmar and the user's data
//   folder at /quellmar-data;
// - a list view's report list and a single-line edit box's operations, kept as values.
// It leaves out: menu bars and system menus (none are built), keyboard focus beyond a flag,
// typing and selecting (an edit box's limit and selection are only kept), real time.
// Text conversion is glibc's iconv (platform/iconv/).
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Backend.h"
#include "platform/Wnd.h"

namespace platform::null {

// One Rectangle call of a paint, in client pixels as the front passed it.
struct PaintedRect {
  int x0, y0, x1, y1;
  COLORREF pen, brush;
  friend bool operator==(const PaintedRect&, const PaintedRect&) = default;
};

struct PaintedIcon {
  int x, y;
  HICON icon;
  friend bool operator==(const PaintedIcon&, const PaintedIcon&) = default;
};

class RecordingCanvas : public Canvas {
 public:
  void Rectangle(int x0, int y0, int x1, int y1, COLORREF pen, COLORREF brush) override {
    rects.push_back({x0, y0, x1, y1, pen, brush});
  }
  void DrawIcon(int x, int y, HICON icon) override { icons.push_back({x, y, icon}); }
  // The colour the record leaves at pixel (x, y), later rectangles over earlier ones; none
  // where nothing was painted.
  std::optional<COLORREF> PixelAt(int x, int y) const;

  std::vector<PaintedRect> rects;
  std::vector<PaintedIcon> icons;
};

// A list view's columns and rows as the front inserted them.
class RecordingReportList : public ReportList {
 public:
  struct Column {
    CString heading;
    ColumnAlign align;
    int width;
  };
  int InsertColumn(int index, const CString& heading, ColumnAlign align, int width) override;
  int InsertRow(int index, const CString& text) override;
  bool SetCellText(int row, int column, const CString& text) override;

  std::vector<Column> columns;
  std::vector<std::vector<CString>> rows;  // each as wide as the columns
};

// A single-line edit box's limit and selection as the front set them (bytes).
class RecordingEditBox : public EditBox {
 public:
  void LimitText(int bytes) override { limit = bytes == 0 ? kLargestLimit : bytes; }
  void SetSelection(int start, int end) override {
    selectionStart = start;
    selectionEnd = end;
  }
  void SetAccessibleName(const CString& name) override { accessibleName = name; }

  int limit = kDefaultLimit;
  int selectionStart = -1;
  int selectionEnd = -1;
  CString accessibleName;
};

// A dialog's window or one of its controls, in memory.
class Window : public NativeWindow {
 public:
  Window(CWnd& wnd, CRect rect, CString text) : wnd_(wnd), rect_(rect), text_(std::move(text)) {}
  // A dialog's window detaches its controls and the dialog as it goes.
  ~Window() override;

  CString GetText() const override { return text_; }
  void SetText(const CString& text) override { text_ = text; }
  int GetCheck() const override { return check_; }
  void SetCheck(int check) override { check_ = check; }
  void Repaint(bool now) override { repaints.push_back(now); }
  CRect WindowRect() const override { return rect_; }
  CRect ClientRect() const override { return {0, 0, rect_.Width(), rect_.Height()}; }
  bool IsIconic() const override { return false; }
  void SetIcon(HICON icon, bool big) override { (big ? bigIcon : smallIcon) = icon; }
  CWnd* Item(int id) const override;
  CMenu* SystemMenu() override { return nullptr; }
  void End(int result) override;
  Canvas* PaintCanvas() override { return canvas_; }
  bool Enable(bool enable) override;
  void Focus() override { focused = true; }
  LRESULT DefaultHandling(UINT message, WPARAM wParam, LPARAM lParam) override;
  ReportList* AsReportList() override { return reportList_.get(); }
  EditBox* AsEditBox() override { return editBox_.get(); }

  CWnd& Wnd() const { return wnd_; }
  int Id() const { return id_; }
  bool Enabled() const { return enabled_; }
  // The controls in template order (those with an id of -1 are not kept).
  const std::vector<std::unique_ptr<Window>>& Controls() const { return controls_; }
  // Sends WM_PAINT and returns what it painted.
  RecordingCanvas Paint();
  // Sends a message as the window system would (an exception ends every dialog).
  LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
  // Presses the control with that id: BN_CLICKED to the dialog.
  void Click(int id);
  bool Ended() const { return ended_; }
  int Result() const { return result_; }

  std::vector<bool> repaints;  // every repaint request: true for "at once"
  HICON bigIcon = nullptr;
  HICON smallIcon = nullptr;
  bool focused = false;

 private:
  friend class DialogBuilder;
  CWnd& wnd_;
  int id_ = 0;
  bool dialog_ = false;
  CRect rect_;
  CString text_;
  int check_ = 0;
  bool enabled_ = true;
  bool ended_ = false;
  int result_ = 0;
  Canvas* canvas_ = nullptr;
  std::unique_ptr<RecordingReportList> reportList_;
  std::unique_ptr<RecordingEditBox> editBox_;
  std::vector<std::unique_ptr<Window>> controls_;
  std::vector<std::unique_ptr<CWnd>> items_;
};

// What a modal dialog does while it runs: the test's input. Called with the dialog's window
// after its initialisation, innermost dialog first; empty for none.
using Driver = std::function<void(Window& dialog)>;
// Sets the driver for the dialogs run from now on; returns the previous one.
Driver SetDriver(Driver driver);

// Builds dialog's window from its template and attaches it without running it, so a test can
// call the dialog's handlers over a window (and its paint over the recording canvas). The
// window goes, and the dialog is detached, with the returned object. Null when the template
// names a control this back end cannot build.
std::unique_ptr<Window> AttachDialog(CDialog& dialog, const DialogTemplate& t);

// A message box shown: its text, caption and type with the front's icon bits.
struct MessageBoxShown {
  std::string text;  // CP932
  std::string caption;
  UINT type;
};
// Every message box shown since the start, oldest first; a test may clear it.
std::vector<MessageBoxShown>& MessageBoxes();

// The in-memory files: path to bytes.
std::map<std::string, std::string>& FileStore();

}  // namespace platform::null
