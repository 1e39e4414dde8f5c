// The contract suite over the Win32 back end under Wine (or on Windows): the script runs from
// the dialog's modal loop once it is shown, the pixels are read off its client area.
#include "platform/win32/TestHooks.h"
#include "tests/conformance/Harness.h"
#include "tests/win32/Support.h"

namespace harness {

INT_PTR Run(CDialog& dlg, const std::function<void()>& script) {
  return win32test::modal::Run(dlg, script);
}

Pixels Repainted(CDialog& dlg) {
  HWND hwnd = platform::HwndOf(dlg);
  RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  const win32test::Shot shot = win32test::Capture(hwnd);
  return [shot](int x, int y) -> std::optional<COLORREF> { return shot.at(x, y); };
}

std::string Folder() {
  static const win32test::TempFolder folder(L"quellmar-conformance");
  std::string path = win32test::Utf8(folder.path());
  for (char& c : path) c = c == '\\' ? '/' : c;
  return path;
}

}  // namespace harness
