// Dialogs, controls, painting, message boxes and the application without a window system.
#include <algorithm>
#include <cstdio>

#include "platform/App.h"
#include "platform/DialogUnits.h"
#include "platform/Gdi.h"
#include "platform/Probe.h"
#include "platform/Wnd.h"
#include "platform/null/Null.h"

namespace platform {
namespace null {
namespace {

// Runs dialogs as plain objects, without a message loop. DialogBuilder makes a Window for the
// dialog and for each control it keeps, and WindowLink ties them to their CWnd objects.
// RunModalDialog initialises the dialog, calls the driver once and reads the result that End left
// in the Window. Nested runs share the driver and the list of running dialogs, through which
// AbandonAllDialogs reaches them all.
Driver driver;
// The dialogs whose modal run is under way, innermost last.
std::vector<Window*> running;

}  // namespace

std::optional<COLORREF> RecordingCanvas::PixelAt(int x, int y) const {
  for (auto r = rects.rbegin(); r != rects.rend(); ++r) {
    // Both corners belong to the rectangle: from (0, 0) to (10, 10), pixel (10, 10) has the pen's
    // colour and (5, 5) the brush's.
    if (x < r->x0 || x > r->x1 || y < r->y0 || y > r->y1) continue;
    const bool edge = x == r->x0 || x == r->x1 || y == r->y0 || y == r->y1;
    return edge ? r->pen : r->brush;
  }
  return std::nullopt;
}

int RecordingReportList::InsertColumn(int index, const CString& heading, ColumnAlign align,
                                      int width) {
  if (index < 0) return -1;
  // An index past the end appends; only a negative one is refused.
  index = std::min(index, static_cast<int>(columns.size()));
  // The first column aligns left whatever it asks, as the Windows list view keeps it.
  if (index == 0) align = ColumnAlign::Left;
  columns.insert(columns.begin() + index, {heading, align, width});
  // Rows already there get an empty cell at the same place, which keeps their cells under the
  // right headings.
  for (auto& row : rows) row.insert(row.begin() + index, CString());
  return index;
}

int RecordingReportList::InsertRow(int index, const CString& text) {
  // The text goes into cell 0, so a row needs at least one column.
  if (index < 0 || columns.empty()) return -1;
  index = std::min(index, static_cast<int>(rows.size()));
  std::vector<CString> row(columns.size());
  row[0] = text;
  rows.insert(rows.begin() + index, std::move(row));
  return index;
}

bool RecordingReportList::SetCellText(int row, int column, const CString& text) {
  if (row < 0 || column < 0 || row >= static_cast<int>(rows.size()) ||
      column >= static_cast<int>(columns.size()))
    return false;
  rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)] = text;
  return true;
}

CWnd* Window::Item(int id) const {
  for (std::size_t i = 0; i < controls_.size(); ++i) {
    // controls_ and items_ are filled in step, so one index serves both. With a repeated id the
    // first in template order is found.
    if (controls_[i]->id_ == id) return items_[i].get();
  }
  return nullptr;
}

// Only notes the result. The window stays until its owner destroys it, and a later call overwrites
// an earlier one.
void Window::End(int result) {
  ended_ = true;
  result_ = result;
}

bool Window::Enable(bool enable) {
  const bool wasDisabled = !enabled_;
  enabled_ = enable;
  return wasDisabled;
}

// The mask drops the low four bits of the command, which the system uses itself: 0xF062 still
// counts as SC_CLOSE, 0xF060.
LRESULT Window::DefaultHandling(UINT message, WPARAM wParam, LPARAM) {
  // A dialog's close box is its Cancel button, as in every back end.
  if (message == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_CLOSE)
    return WindowLink::Send(wnd_, WM_COMMAND, IDCANCEL);
  return 0;
}

RecordingCanvas Window::Paint() {
  RecordingCanvas canvas;
  // The handler reaches this local canvas through PaintCanvas during the send; the pointer is
  // cleared before the canvas goes out of reach.
  canvas_ = &canvas;
  WindowLink::Send(wnd_, WM_PAINT);
  canvas_ = nullptr;
  return canvas;
}

LRESULT Window::Send(UINT message, WPARAM wParam, LPARAM lParam) {
  return WindowLink::Send(wnd_, message, wParam, lParam);
}

void Window::Click(int id) {
  // A missing or disabled control swallows the click. The cast relies on Build having attached a
  // Window of this back end.
  if (CWnd* item = Item(id);
      item && item->Native() && static_cast<Window*>(item->Native())->enabled_)
    Send(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED));
}

class DialogBuilder {
 public:
  static std::unique_ptr<Window> Build(CDialog& dialog, const DialogTemplate& t) {
    // The far corner is converted from the sum, not from the size alone, so items that share an
    // edge in dialog units share it in pixels too, whatever the rounding.
    const CRect rect{DluX(t.x), DluY(t.y), DluX(t.x + t.cx), DluY(t.y + t.cy)};
    auto w = std::make_unique<Window>(dialog, rect, CString::Text(t.caption));
    w->dialog_ = true;
    for (const DialogItem& item : t.items) {
      if (item.id == -1) continue;
      auto child = std::make_unique<CWnd>(&dialog);
      auto control = std::make_unique<Window>(
          *child, CRect{DluX(item.x), DluY(item.y), DluX(item.x + item.cx), DluY(item.y + item.cy)},
          CString::Text(item.text ? item.text : ""));
      control->id_ = item.id;
      if (item.cls == ItemClass::ListView)
        control->reportList_ = std::make_unique<RecordingReportList>();
      if (item.cls == ItemClass::Edit && !(item.style & ES_MULTILINE))
        control->editBox_ = std::make_unique<RecordingEditBox>();
      // The raw pointer stays good after the moves below, since they pass on ownership and leave
      // the objects where they are.
      WindowLink::Attach(*child, control.get());
      w->items_.push_back(std::move(child));
      w->controls_.push_back(std::move(control));
    }
    WindowLink::Attach(dialog, w.get());
    return w;
  }
};

// Controls are Windows too, but only the dialog's own cuts the links. It does so before its
// members are destroyed, while the controls and their CWnd objects still exist.
Window::~Window() {
  if (!dialog_) return;
  for (auto& item : items_) WindowLink::Destroyed(*item);
  WindowLink::Destroyed(wnd_);
}

Driver SetDriver(Driver next) {
  Driver previous = std::move(driver);
  driver = std::move(next);
  return previous;
}

std::unique_ptr<Window> AttachDialog(CDialog& dialog, const DialogTemplate& t) {
  return DialogBuilder::Build(dialog, t);
}

std::vector<MessageBoxShown>& MessageBoxes() {
  static std::vector<MessageBoxShown> shown;
  return shown;
}

}  // namespace null

INT_PTR RunModalDialog(CDialog& dialog, const DialogTemplate& t, CWnd*) {
  // Only an outermost run starts over; a nested one must still see that the dialogs were
  // abandoned, and then does not open.
  if (null::running.empty()) WindowLink::StartOver();
  if (WindowLink::Abandoned()) return -1;
  std::unique_ptr<null::Window> window = null::DialogBuilder::Build(dialog, t);
  // Listed before initialisation, so that abandoning all dialogs from within InitDialog reaches
  // this one too.
  null::running.push_back(window.get());
  WindowLink::InitDialog(dialog);
  if (!WindowLink::Abandoned() && !window->Ended() && null::driver) null::driver(*window);
  // Nothing else could press a button: a dialog the driver left open is closed.
  int result = window->Ended() ? window->Result() : IDCANCEL;
  // Abandonment overrides whatever result the driver or a handler set.
  if (WindowLink::Abandoned()) result = IDABORT;
  // Taken off the list before the window is destroyed, so the list never holds a dead pointer.
  null::running.pop_back();
  window.reset();
  return result;
}

void AbandonAllDialogs() {
  // This only marks the windows; each run returns once its own driver or handler has.
  for (null::Window* w : null::running) w->End(IDABORT);
}

int ShowMessageBox(const CString& text, const CString& caption, UINT type) {
  null::MessageBoxes().push_back({text.bytes(), caption.bytes(), type});
  return Probe::Answer(type);
}

// There is no toolkit to start, so the body runs directly and its result is returned.
int RunApplication(int, char**, const CString&, int (*body)()) { return body(); }

}  // namespace platform
