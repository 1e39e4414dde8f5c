#include "platform/Probe.h"

namespace platform {
namespace {
Probe* active = nullptr;
}

Event BeepEvent(UINT frequency, UINT milliseconds) {
  return {Event::Kind::Beep, frequency, milliseconds, {}};
}
Event RepaintEvent(UINT flags) { return {Event::Kind::Repaint, flags, 0, {}}; }
Event MessageBoxEvent(const CString& text, UINT type) {
  return {Event::Kind::MessageBox, type, 0, text.bytes()};
}
Event DefaultEvent() { return {Event::Kind::Default, 0, 0, {}}; }
Event ControlTextEvent(int id, const CString& text) {
  return {Event::Kind::ControlText, id, 0, text.bytes()};
}

std::ostream& operator<<(std::ostream& out, const Event& e) {
  switch (e.kind) {
    case Event::Kind::Beep:
      return out << "Beep(" << e.a << ", " << e.b << ")";
    case Event::Kind::Repaint:
      return out << "RedrawWindow(0x" << std::hex << e.a << std::dec << ")";
    case Event::Kind::MessageBox:
      return out << "MessageBox(\"" << CString(e.text).ToUtf8() << "\", " << e.a << ")";
    case Event::Kind::Default:
      return out << "Default()";
    case Event::Kind::ControlText:
      return out << "ControlText(" << e.a << ", \"" << CString(e.text).ToUtf8() << "\")";
  }
  return out;
}

Probe::Probe() : previous_(active) { active = this; }
Probe::~Probe() { active = previous_; }
Probe* Probe::Active() { return active; }

int Probe::Answer(UINT type) {
  switch (type & MB_TYPEMASK) {
    case MB_ABORTRETRYIGNORE:
      return IDABORT;
    case MB_YESNOCANCEL:
    case MB_YESNO:
      return IDYES;
    case MB_RETRYCANCEL:
      return IDRETRY;
    default:
      return IDOK;
  }
}

}  // namespace platform
