// The contract suite over the null back end: the driver runs the script, the record is read.
#include "platform/Files.h"
#include "platform/null/Null.h"
#include "tests/conformance/Harness.h"

namespace harness {

INT_PTR Run(CDialog& dlg, const std::function<void()>& script) {
  platform::null::Driver previous =
      platform::null::SetDriver([&](platform::null::Window&) { script(); });
  const INT_PTR result = dlg.DoModal();
  platform::null::SetDriver(std::move(previous));
  return result;
}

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
