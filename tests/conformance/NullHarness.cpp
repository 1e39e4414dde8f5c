// The contract suite over the null back end: the driver runs the steps and delivers the
// inputs as the back end's tests do (Send, Click), the record is read. It leaves out the
// inputs that need a keyboard or a menu bar, which this back end does not have.
#include "platform/Files.h"
#include "platform/null/Null.h"
#include "tests/conformance/Harness.h"

namespace harness {

INT_PTR Run(CDialog& dlg, const std::vector<std::function<void()>>& steps) {
  platform::null::Driver previous = platform::null::SetDriver([&](platform::null::Window& w) {
    for (const std::function<void()>& step : steps) {
      if (w.Ended()) break;
      step();
    }
    if (!w.Ended()) w.End(-2);
  });
  const INT_PTR result = dlg.DoModal();
  platform::null::SetDriver(std::move(previous));
  return result;
}

bool Deliver(CDialog& dlg, Input input, const Where& where) {
  auto* window = static_cast<platform::null::Window*>(dlg.Native());
  const LPARAM point = static_cast<LPARAM>((where.point.x & 0xFFFF) | (where.point.y << 16));
  switch (input) {
    case Input::Press:
      window->Send(WM_LBUTTONDOWN, MK_LBUTTON, point);
      return true;
    case Input::QuickSecondPress:
      window->Send(WM_LBUTTONDOWN, MK_LBUTTON, point);
      window->Send(WM_LBUTTONDOWN, MK_LBUTTON, point);
      return true;
    case Input::CloseBox:
      window->Send(WM_SYSCOMMAND, SC_CLOSE);
      return true;
    case Input::RadioClick:
      window->Click(where.radio);
      return true;
    case Input::ButtonClick:
      window->Click(where.button);
      return true;
    case Input::Enter:
    case Input::Esc:
    case Input::MenuItem:
    case Input::PopupOpening:
      return false;
  }
  return false;
}

// The in-memory window is what the dialog is attached to: gone when it is detached.
std::function<bool()> WindowGoneLater(CDialog& dlg) {
  return [&dlg] { return dlg.Native() == nullptr; };
}

const bool kRadioButtonsCheckThemselves = false;

Pixels Repainted(CDialog& dlg) {
  auto* window = static_cast<platform::null::Window*>(dlg.Native());
  return [record = window->Paint()](int x, int y) { return record.PixelAt(x, y); };
}

std::string Folder() {
  const std::string folder = "/conformance";
  platform::MakeFolders(folder);
  return folder;
}

}  // namespace harness
