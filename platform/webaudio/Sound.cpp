// Tones through Web Audio: one AudioContext for the page, and for each tone a buffer of
// ToneSample's samples at kToneRate, played by an AudioBufferSourceNode from the next
// rendering quantum. A browser starts the context suspended until the player touches the
// page, so the first press or key resumes it; until then the tones are silent.
#include <emscripten.h>

#include <vector>

#include "platform/Backend.h"
#include "platform/Tone.h"

namespace platform {
namespace {

// clang-format off
EM_JS(void, quellmar_audio_start, (int rate), {
  const AudioContextType = window.AudioContext || window.webkitAudioContext;
  if (!AudioContextType || Module.quellmarAudioOpen) return;
  const gestures = ["pointerdown", "mousedown", "keydown", "touchend"];
  let context = null;
  const resume = () => {
    if (!open() || context.state !== "suspended") return;
    // Kept, so that a tone of the press that resumes it waits for it.
    Module.quellmarAudioResuming = context.resume().catch(() => {});
  };
  const stop = () => {
    if (context.state === "suspended") return;
    for (const type of gestures) window.removeEventListener(type, resume, true);
    context.removeEventListener("statechange", stop);
  };
  // Creating a context takes the page several milliseconds (the output device is opened), so
  // it is done after the first frame, or at the first gesture or tone if one comes sooner.
  const open = () => {
    if (context) return context;
    // The smallest buffer the output allows: "interactive" leaves Chromium at its default one
    // (10 ms here, against 3 ms), and every tone waits for its samples to be heard.
    const options = {latencyHint: 0, sampleRate: rate};
    try {
      // At the tones' own rate, so that their samples reach the output without resampling.
      context = new AudioContextType(options);
    } catch (e) {
      try {
        context = new AudioContextType();
      } catch (e2) {
        Module.quellmarAudioOpen = () => null;
        return null;
      }
    }
    Module.quellmarAudio = context;
    context.addEventListener("statechange", stop);
    return context;
  };
  Module.quellmarAudioOpen = open;
  for (const type of gestures) window.addEventListener(type, resume, true);
  requestAnimationFrame(() => setTimeout(open, 0));
});
// clang-format on

// Plays count samples and resolves 1 once they have been heard (the buffer has ended and the
// output has played its last sample), 0 when there is no running context or the buffer does not end
// in time. A suspended context that a gesture is resuming right now (the press that sounds
// this tone) is waited for a moment; one that no gesture has touched is not.
// clang-format off
EM_ASYNC_JS(int, quellmar_audio_play, (const float* samples, int count, int rate), {
  const context = Module.quellmarAudioOpen ? Module.quellmarAudioOpen() : null;
  if (!context || context.state === "closed") return 0;
  const wait = (ms) => new Promise((done) => setTimeout(done, ms));
  if (context.state !== "running") {
    const resuming = Module.quellmarAudioResuming;
    if (!resuming) return 0;
    await Promise.race([resuming, wait(100)]);
    if (context.state !== "running") return 0;
  }
  if (count === 0) return 1;
  let source;
  try {
    const buffer = context.createBuffer(1, count, rate);
    buffer.copyToChannel(HEAPF32.subarray(samples >> 2, (samples >> 2) + count), 0);
    source = context.createBufferSource();
    source.buffer = buffer;
    source.connect(context.destination);
  } catch (e) {
    return 0;
  }
  const length = count / rate * 1000;
  const latency = (context.outputLatency || 0) * 1000;
  const start = context.currentTime;
  const end = start + count / rate;
  const startedAt = performance.now();
  // When the buffer's last sample leaves the output, by the context's own clock of what it
  // is playing now. Until the output has started playing (a context just opened reports 0
  // there, and no latency yet), by the page's clock: no sample is heard before the tone's
  // length has passed since it started, plus the output's latency.
  const stamp = context.getOutputTimestamp ? context.getOutputTimestamp() : {};
  const heardAt = stamp.contextTime > 0 && stamp.performanceTime > 0
      ? Math.max(stamp.performanceTime + (end - stamp.contextTime) * 1000, startedAt + length)
      : startedAt + length + latency;
  // A context that stops rendering part-way (a lost device) never ends the buffer.
  let ended = false;
  const endedOrLost = new Promise((done) => {
    const guard = setTimeout(() => done(false), 2 * length + latency + 250);
    source.onended = () => {
      clearTimeout(guard);
      ended = true;
      done(true);
    };
  });
  source.start(start);
  // Woken by the clock rather than by the ended event, which reaches the page a task or more
  // after the rendering thread passed the end. A timer fires whole milliseconds, early or
  // late: it wakes the wait a millisecond short, and the last stretch passes in messages.
  await new Promise((done) => {
    const channel = new MessageChannel();
    const check = () => {
      if (performance.now() >= heardAt) {
        channel.port1.close();
        done();
      } else {
        channel.port2.postMessage(0);
      }
    };
    channel.port1.onmessage = check;
    const rest = heardAt - performance.now() - 1;
    if (rest > 0) setTimeout(check, rest); else check();
  });
  // Heard, unless the rendering has not reached the buffer's end (a stalled output): then
  // the ended event, or the guard, decides.
  if (!ended && context.currentTime < end && !(await endedOrLost)) {
    try {
      source.stop();
    } catch (e) {
    }
    return 0;
  }
  source.disconnect();
  return 1;
});
// clang-format on

}  // namespace

void StartSound() { quellmar_audio_start(static_cast<int>(kToneRate)); }

bool PlayTone(UINT frequency, UINT milliseconds) {
  const std::uint64_t n = std::uint64_t{milliseconds} * kToneRate / 1000;
  std::vector<float> samples(n);
  for (std::uint64_t i = 0; i < n; ++i) samples[i] = ToneSample(frequency, i, n) / 32768.0f;
  return quellmar_audio_play(samples.data(), static_cast<int>(n), static_cast<int>(kToneRate)) != 0;
}

}  // namespace platform
