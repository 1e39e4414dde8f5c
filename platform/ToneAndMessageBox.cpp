// Beep and AfxMessageBox: recorded by the probe while one is alive, else the back end's tone
// and box (with the framework's default icon; no box once an exception has ended the run).
#include "platform/ToneAndMessageBox.h"

#include "platform/App.h"
#include "platform/Backend.h"
#include "platform/Probe.h"

#ifdef _WIN32
// The build declares kernel32's functions without dllimport (WINBASEAPI is empty), so this
// definition takes the place of the system's Beep, which under Wine makes no sound at all.
BOOL WINAPI Beep(DWORD frequency, DWORD milliseconds) {
#else
BOOL Beep(UINT frequency, UINT milliseconds) {
#endif
  if (platform::Probe* probe = platform::Probe::Active()) {
    probe->Record(platform::BeepEvent(frequency, milliseconds));
    return TRUE;
  }
  return platform::PlayTone(frequency, milliseconds) ? TRUE : FALSE;
}

int AfxMessageBox(const CString& text, UINT type, UINT) {
  if (platform::Probe* probe = platform::Probe::Active()) {
    probe->Record(platform::MessageBoxEvent(text, type));
    return platform::Probe::Answer(type);
  }
  // Without an icon of its own, a box gets the framework's: the exclamation mark for OK and
  // OK/Cancel, the question mark for the yes/no kinds.
  if ((type & MB_ICONMASK) == 0) {
    switch (type & MB_TYPEMASK) {
      case MB_OK:
      case MB_OKCANCEL:
        type |= MB_ICONEXCLAMATION;
        break;
      case MB_YESNO:
      case MB_YESNOCANCEL:
        type |= MB_ICONQUESTION;
        break;
      default:
        break;
    }
  }
  if (platform::WindowLink::Abandoned()) return 0;
  return platform::ShowMessageBox(text, AfxAppName(), type);
}
