// The application on Win32: the body runs as it is; each dialog's modal loop is the system's
// own, and the common controls are registered before the first dialog (Window.cpp).
#include "platform/Backend.h"

namespace platform {

int RunApplication(int, char**, const CString&, int (*body)()) { return body(); }

}  // namespace platform
