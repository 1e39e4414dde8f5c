// The PulseAudio back end: of platform/Backend.h it implements the tones (PlayTone,
// StartSound) and nothing else; windows, files and text come from qt/ and posix/.
//
// The sound connection behind Beep: one connection to the sound server and one playback
// stream, kept for the whole run and made again when the server comes back after a failure.
#pragma once

namespace platform {

// Starts connecting to the sound server in the background and returns at once; the
// application calls it at start-up (it is declared for the front in Backend.h).
void StartSound();

// For tests and benchmarks: starts connecting if no connection is ready or under way (a
// failure is not retried before its back-off), and waits until the stream is ready to play
// or the connection has failed, for a few seconds at most. Returns whether beeps can be heard.
bool PrepareSound();

// For tests and benchmarks: drops the connection and forgets any failure, so that the next
// StartSound, PrepareSound or Beep starts afresh, as in a new run. The layer closes the
// connection at exit itself.
void CloseSound();

}  // namespace platform
