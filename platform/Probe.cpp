// The probe's record of the layer's outward effects, and the answers it gives in place of
// message boxes.
#include "platform/Probe.h"

namespace platform {
namespace {
// Keeps the chain of live probes, and builds and prints the events they record. The newest probe
// is the active one; each remembers its predecessor and reinstates it on destruction, so probes
// must be destroyed in reverse order of creation. Building an event does not record it: that takes
// a call of Record.
Probe* active = nullptr;
}

Event BeepEvent(UINT frequency, UINT milliseconds) {
  return {.kind = Event::Kind::Beep, .frequency = frequency, .milliseconds = milliseconds};
}
Event RepaintEvent(UINT flags) { return {.kind = Event::Kind::Repaint, .flags = flags}; }
Event MessageBoxEvent(const CString& text, UINT type) {
  return {.kind = Event::Kind::MessageBox, .type = type, .text = text.bytes()};
}
Event DefaultEvent() { return {.kind = Event::Kind::Default}; }
Event ControlTextEvent(int id, const CString& text) {
  return {.kind = Event::Kind::ControlText, .id = id, .text = text.bytes()};
}

std::ostream& operator<<(std::ostream& out, const Event& e) {
  switch (e.kind) {
    case Event::Kind::Beep:
      return out << "Beep(" << e.frequency << ", " << e.milliseconds << ")";
    case Event::Kind::Repaint:
      // std::hex stays set on the stream, so std::dec returns later numbers to decimal.
      return out << "RedrawWindow(0x" << std::hex << e.flags << std::dec << ")";
    case Event::Kind::MessageBox:
      return out << "MessageBox(\"" << CString(e.text).ToUtf8() << "\", " << e.type << ")";
    case Event::Kind::Default:
      return out << "Default()";
    case Event::Kind::ControlText:
      return out << "ControlText(" << e.id << ", \"" << CString(e.text).ToUtf8() << "\")";
  }
  return out;
}

// previous_ is initialised before the body replaces active, so it holds the outer probe or null.
Probe::Probe() : previous_(active) { active = this; }
Probe::~Probe() { active = previous_; }
Probe* Probe::Active() { return active; }

int Probe::Answer(UINT type) {
  // The mask drops the icon bits: 0x24, yes/no with a question mark, becomes 0x4 and answers
  // IDYES.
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
