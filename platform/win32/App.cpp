// The application on Win32: the common controls are registered, then the body runs; each
// dialog's modal loop is the system's own.
#include "platform/Backend.h"
#include "platform/Win.h"

namespace platform {

int RunApplication(int, char**, const CString&, int (*body)()) {
  INITCOMMONCONTROLSEX controls{};
  controls.dwSize = sizeof controls;
  controls.dwICC = ICC_STANDARD_CLASSES | ICC_LISTVIEW_CLASSES;
  InitCommonControlsEx(&controls);
  return body();
}

}  // namespace platform
