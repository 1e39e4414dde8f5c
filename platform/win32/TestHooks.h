// For tests that drive the real Win32 dialogs: the window behind a CWnd of the layer.
#pragma once

#include "platform/Win.h"
#include "platform/Wnd.h"

namespace platform {

// The dialog's or control's window while DoModal runs, else null.
HWND HwndOf(const CWnd& wnd);

}  // namespace platform
