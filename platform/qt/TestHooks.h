// What tests and benchmarks of the Qt back end may reach: the widgets behind a running
// window, a hook after every paint and how a static shows its text. The game never includes
// this.
#pragma once

#include <QString>
#include <cstdint>

class CString;
class CWnd;
class QDialog;
class QWidget;

namespace platform::qt {

// The client area of a running dialog, or a control's widget; null when none is running.
QWidget* WidgetOf(const CWnd& wnd);
// The top-level window of a running dialog, or null.
QDialog* FrameOf(const CWnd& wnd);
// Called after every paint of a dialog's client area; null by default.
void SetPaintObserver(void (*observer)());
// A static control's text as shown: '&' marks a mnemonic unless SS_NOPREFIX is set.
QString StaticText(const CString& text, std::uint32_t style);

}  // namespace platform::qt

namespace platform {
using qt::FrameOf;
using qt::SetPaintObserver;
using qt::StaticText;
using qt::WidgetOf;
}  // namespace platform
