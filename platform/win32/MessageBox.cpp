// Message boxes of the window system, owned by the dialog that is active.
#include "platform/Backend.h"
#include "platform/win32/Text.h"

namespace platform {

int ShowMessageBox(const CString& text, const CString& caption, UINT type) {
  // The box disables its owner while it is open, as a modal dialog does.
  return MessageBoxW(GetActiveWindow(), win32::Wide(text).c_str(), win32::Wide(caption).c_str(),
                     type);
}

}  // namespace platform
