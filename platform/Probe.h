// The one place where the layer's outward effects can be watched: while a Probe is alive,
// beeps, repaint requests, message boxes, default handling and control texts set by data
// exchange are recorded in order. Beeps are then not sounded and message boxes not shown
// (they answer with their first button), so a test can play turns without sound or display.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "platform/CString.h"
#include "platform/Win.h"

namespace platform {

// One recorded effect; only the fields of its kind are set, the others stay zero.
struct Event {
  enum class Kind { Beep, Repaint, MessageBox, Default, ControlText };
  Kind kind;
  UINT frequency = 0;     // beep: Hz
  UINT milliseconds = 0;  // beep: how long
  UINT flags = 0;         // repaint: the RDW_* flags
  UINT type = 0;          // message box: the MB_* type
  int id = 0;             // control text: the control
  std::string text = {};  // CP932 bytes of a message box or control text
  friend bool operator==(const Event&, const Event&) = default;
};

Event BeepEvent(UINT frequency, UINT milliseconds);
Event RepaintEvent(UINT flags);
Event MessageBoxEvent(const CString& text, UINT type);
Event DefaultEvent();
Event ControlTextEvent(int id, const CString& text);

std::ostream& operator<<(std::ostream& out, const Event& e);

class Probe {
 public:
  Probe();
  ~Probe();
  Probe(const Probe&) = delete;
  Probe& operator=(const Probe&) = delete;

  // The probe that is recording now, or null.
  static Probe* Active();
  void Record(Event e) { events.push_back(std::move(e)); }
  // What a message box of that type answers while a probe records: its first button.
  static int Answer(UINT type);

  std::vector<Event> events;

 private:
  Probe* previous_;
};

}  // namespace platform
