// The sound connection behind Beep: one connection to the sound server and one playback
// stream, kept for the whole run.
#pragma once

namespace platform {

// Connects to the sound server, if not done yet, and starts the tone stream with a short
// silence, so that the first beep sounds as fully and as soon as later ones. Beep calls it
// itself when nobody did. Returns whether beeps can be heard; a failure is remembered and
// not retried, so a run without sound stays quick.
bool PrepareSound();

// Drops the connection and forgets a failure: the next PrepareSound or Beep starts afresh,
// as in a new run. For tests and benchmarks; the layer closes the connection at exit itself.
void CloseSound();

}  // namespace platform
