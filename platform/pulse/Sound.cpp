// Beep on the default audio output, through the PulseAudio protocol (PulseAudio itself or
// PipeWire's PulseAudio service).
//
// One connection and one playback stream serve the whole run. The stream is started at
// start-up and never corked: an uncorked stream keeps its sink running, so the sink is not
// suspended between beeps and a tone long after the last one starts as promptly and as
// whole as the first. While no tone plays the stream sits in underrun; the server mixes
// silence for it and this process does not wake up at all.
//
// The asynchronous API on its own thread, rather than pa_simple, because only it can
// refuse to start a server (PA_CONTEXT_NOAUTOSPAWN), and because every wait here needs a
// deadline: a stalled server must cost one bounded wait, not one per beep.
#include "platform/pulse/Sound.h"

#include <pulse/pulseaudio.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

#include "platform/App.h"
#include "platform/Backend.h"

namespace {

constexpr std::uint32_t kRate = 44100;
constexpr std::size_t kFrameBytes = sizeof(std::int16_t);  // 16-bit mono
constexpr double kAmplitude = 0.5 * 32767;
constexpr std::uint64_t kFadeFrames = kRate / 1000;  // 1 ms in and out, against clicks

// Frames in a length of time, rounded to the nearest.
constexpr std::uint64_t Frames(std::uint64_t ms) { return (ms * kRate + 500) / 1000; }
constexpr std::uint32_t Bytes(std::uint64_t ms) {
  return static_cast<std::uint32_t>(Frames(ms) * kFrameBytes);
}

// Small buffers: a tone starts within a few milliseconds, and the server does not hold a
// whole default-sized prebuffer back before it plays. prebuf stays above zero: with zero,
// data written after an underrun would land behind the read position and never sound.
constexpr std::uint32_t kTargetBytes = Bytes(40);
constexpr std::uint32_t kRequestBytes = Bytes(10);
constexpr std::uint32_t kPrebufBytes = Bytes(5);

// When a stream starts, or starts again after an underrun, the server rewinds the sink to
// mix the new samples in at once. What the sink had rendered ahead (up to one sink latency)
// has already gone to recordings of its monitor, and those miss as much of the new samples.
// The start-up silence and a lead-in of silence before every tone take that loss. The
// sink's latency is learnt from the server after each tone; until then it is what these
// buffer sizes ask of the sink: the target less two requests, halved.
constexpr std::uint64_t kStartupSilenceMs = 30;
constexpr pa_usec_t kAskedSinkLatency = 10 * PA_USEC_PER_MSEC;
constexpr pa_usec_t kLeadInMargin = 5 * PA_USEC_PER_MSEC;
constexpr pa_usec_t kMaxLeadIn = 100 * PA_USEC_PER_MSEC;

// A wait that makes no progress for this long means the server has stalled. Generous: a
// socket-activated server has to start first, and a sink that has been idle may take its
// time over the first samples (a null sink renders two seconds ahead while nothing plays).
constexpr pa_usec_t kStallTimeout = 3 * PA_USEC_PER_SEC;
// What is still in the sink after a drain; more than this is not worth waiting for.
constexpr pa_usec_t kMaxTailWait = 200 * PA_USEC_PER_MSEC;

// The tone's sample at frame i of n: a sine from phase zero, faded in and out linearly.
std::int16_t ToneSample(std::uint32_t frequency, std::uint64_t i, std::uint64_t n) {
  // The phase from integers, so that it stays exact however long the tone.
  const std::uint64_t cycle = static_cast<std::uint64_t>(frequency) * i % kRate;
  double value = kAmplitude * std::sin(2 * std::numbers::pi * static_cast<double>(cycle) / kRate);
  const std::uint64_t fade = std::min(kFadeFrames, n / 2);
  const std::uint64_t edge = std::min(i, n - 1 - i);
  if (edge < fade) value *= static_cast<double>(edge) / static_cast<double>(fade);
  return static_cast<std::int16_t>(std::lround(value));
}

class Locked {
 public:
  explicit Locked(pa_threaded_mainloop* loop) : loop_(loop) { pa_threaded_mainloop_lock(loop_); }
  ~Locked() { pa_threaded_mainloop_unlock(loop_); }
  Locked(const Locked&) = delete;
  Locked& operator=(const Locked&) = delete;

 private:
  pa_threaded_mainloop* loop_;
};

// Every callback only wakes the waiting caller, which then looks at the state itself.
void WakeContext(pa_context*, void* loop) {
  pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(loop), 0);
}
void WakeStream(pa_stream*, void* loop) {
  pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(loop), 0);
}
void WakeWritable(pa_stream*, std::size_t, void* loop) {
  pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(loop), 0);
}

struct Timer {
  pa_threaded_mainloop* loop;
  bool expired = false;
};

void Expire(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* timer) {
  auto* t = static_cast<Timer*>(timer);
  t->expired = true;
  pa_threaded_mainloop_signal(t->loop, 0);
}

struct Completion {
  pa_threaded_mainloop* loop;
  bool done = false;
  bool ok = false;
};

void Complete(pa_stream*, int success, void* completion) {
  auto* c = static_cast<Completion*>(completion);
  c->done = true;
  c->ok = success != 0;
  pa_threaded_mainloop_signal(c->loop, 0);
}

class Output {
 public:
  Output() = default;
  ~Output() { Close(); }
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;

  bool Prepare() {
    std::lock_guard<std::mutex> guard(mutex_);
    return Ready();
  }

  bool Play(UINT frequency, UINT milliseconds) {
    std::lock_guard<std::mutex> guard(mutex_);
    // A frequency the sample rate cannot carry would sound as a different one.
    if (frequency == 0 || frequency >= kRate / 2) return false;
    if (!Ready()) return false;
    if (milliseconds == 0) return true;
    pa_usec_t tail = 0;
    bool ok;
    {
      Locked lock(loop_);
      const pa_usec_t lead = std::min(sinkLatency_, kMaxLeadIn) + kLeadInMargin;
      ok = Write(frequency, lead * kRate / PA_USEC_PER_SEC, Frames(milliseconds)) &&
           Drain(kStallTimeout + milliseconds * PA_USEC_PER_MSEC) && Tail(&tail);
    }
    if (!ok) {
      Fail();
      return false;
    }
    // The drain ends when the sink has taken the last samples, not when they have sounded.
    std::this_thread::sleep_for(std::chrono::microseconds(std::min(tail, kMaxTailWait)));
    return true;
  }

  void Close() {
    std::lock_guard<std::mutex> guard(mutex_);
    TearDown();
    state_ = State::Closed;
  }

 private:
  enum class State { Closed, Ready, Failed };

  // Opens the connection on first use; false if there is no sound, now or from before.
  bool Ready() {
    if (state_ == State::Ready && owner_ != getpid()) {
      // A forked child: the connection and its thread belong to the parent.
      Abandon();
      state_ = State::Failed;
    }
    if (state_ == State::Closed) {
      bool ok;
      owner_ = getpid();
      loop_ = pa_threaded_mainloop_new();
      if (!loop_) {
        ok = false;
      } else {
        Locked lock(loop_);
        ok = Open();
      }
      state_ = ok ? State::Ready : State::Failed;
      if (!ok) TearDown();
    }
    if (state_ != State::Ready) return false;
    bool alive;
    {
      Locked lock(loop_);
      alive = Alive();
    }
    if (!alive) Fail();
    return alive;
  }

  // With the loop locked: connects, starts the stream and plays the start-up silence.
  bool Open() {
    pa_mainloop_api* api = pa_threaded_mainloop_get_api(loop_);
    std::string name = AfxAppName().ToUtf8();
    if (name.empty()) name = "Quellmar";
    pa_proplist* props = pa_proplist_new();
    pa_proplist_sets(props, PA_PROP_APPLICATION_NAME, name.c_str());
    pa_proplist_sets(props, PA_PROP_MEDIA_ROLE, "game");
    context_ = pa_context_new_with_proplist(api, name.c_str(), props);
    if (context_) {
      pa_context_set_state_callback(context_, WakeContext, loop_);
    }
    const bool connecting =
        context_ && pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0 &&
        pa_threaded_mainloop_start(loop_) >= 0;
    bool ok = connecting &&
              Wait(
                  [this] {
                    const pa_context_state_t s = pa_context_get_state(context_);
                    return s == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(s);
                  },
                  kStallTimeout) &&
              pa_context_get_state(context_) == PA_CONTEXT_READY;
    if (ok) {
      const pa_sample_spec format{PA_SAMPLE_S16NE, kRate, 1};
      stream_ = pa_stream_new_with_proplist(context_, "Beep", &format, nullptr, props);
      ok = stream_ != nullptr;
    }
    pa_proplist_free(props);
    if (!ok) return false;
    pa_stream_set_state_callback(stream_, WakeStream, loop_);
    pa_stream_set_write_callback(stream_, WakeWritable, loop_);
    pa_buffer_attr attr;
    attr.maxlength = static_cast<std::uint32_t>(-1);
    attr.tlength = kTargetBytes;
    attr.prebuf = kPrebufBytes;
    attr.minreq = kRequestBytes;
    attr.fragsize = static_cast<std::uint32_t>(-1);
    if (pa_stream_connect_playback(stream_, nullptr, &attr, PA_STREAM_ADJUST_LATENCY, nullptr,
                                   nullptr) < 0) {
      return false;
    }
    if (!Wait(
            [this] {
              const pa_stream_state_t s = pa_stream_get_state(stream_);
              return s == PA_STREAM_READY || !PA_STREAM_IS_GOOD(s);
            },
            kStallTimeout) ||
        !Alive()) {
      return false;
    }
    // Not waited for: it plays while the application starts, and a beep queues behind it.
    return Write(0, Frames(kStartupSilenceMs), 0);
  }

  bool Alive() const {
    return context_ && stream_ && pa_context_get_state(context_) == PA_CONTEXT_READY &&
           pa_stream_get_state(stream_) == PA_STREAM_READY;
  }

  // With the loop locked: waits until done() holds, the connection breaks or the timeout
  // passes. Returns done().
  template <class Done>
  bool Wait(Done done, pa_usec_t timeout) {
    Timer timer{loop_};
    pa_time_event* event =
        pa_context_rttime_new(context_, pa_rtclock_now() + timeout, Expire, &timer);
    if (!event) return done();
    while (!done() && !timer.expired && Connected()) pa_threaded_mainloop_wait(loop_);
    pa_threaded_mainloop_get_api(loop_)->time_free(event);
    return done();
  }

  bool Connected() const {
    if (!PA_CONTEXT_IS_GOOD(pa_context_get_state(context_))) return false;
    return !stream_ || PA_STREAM_IS_GOOD(pa_stream_get_state(stream_));
  }

  // With the loop locked: writes `lead` frames of silence and then `n` frames of the tone,
  // as fast as the server asks for them.
  bool Write(std::uint32_t frequency, std::uint64_t lead, std::uint64_t n) {
    const std::uint64_t total = lead + n;
    for (std::uint64_t done = 0; done < total;) {
      std::size_t writable = 0;
      const bool asked = Wait(
          [&] {
            writable = Alive() ? pa_stream_writable_size(stream_) : 0;
            return writable != static_cast<std::size_t>(-1) && writable >= kFrameBytes;
          },
          kStallTimeout);
      if (!asked) return false;
      const std::uint64_t count = std::min<std::uint64_t>(total - done, writable / kFrameBytes);
      buffer_.resize(count);
      for (std::uint64_t i = 0; i < count; ++i) {
        const std::uint64_t frame = done + i;
        buffer_[i] = frame < lead ? 0 : ToneSample(frequency, frame - lead, n);
      }
      if (pa_stream_write(stream_, buffer_.data(), count * kFrameBytes, nullptr, 0,
                          PA_SEEK_RELATIVE) < 0) {
        return false;
      }
      done += count;
    }
    return true;
  }

  // With the loop locked: waits until the server has played everything written.
  bool Drain(pa_usec_t timeout) {
    Completion completion{loop_};
    pa_operation* op = pa_stream_drain(stream_, Complete, &completion);
    if (!op) return false;
    const bool done = Wait([&] { return completion.done; }, timeout);
    if (!done) pa_operation_cancel(op);
    pa_operation_unref(op);
    return done && completion.ok;
  }

  // With the loop locked: how long what the sink still holds will sound.
  bool Tail(pa_usec_t* tail) {
    Completion completion{loop_};
    pa_operation* op = pa_stream_update_timing_info(stream_, Complete, &completion);
    if (!op) return false;
    const bool done = Wait([&] { return completion.done; }, kStallTimeout);
    if (!done) pa_operation_cancel(op);
    pa_operation_unref(op);
    int negative = 0;
    if (!done || !completion.ok || pa_stream_get_latency(stream_, tail, &negative) < 0 || negative)
      *tail = 0;
    const pa_timing_info* timing =
        done && completion.ok ? pa_stream_get_timing_info(stream_) : nullptr;
    if (timing && timing->configured_sink_usec > 0) sinkLatency_ = timing->configured_sink_usec;
    return done;
  }

  // Remembers that there is no sound for this run.
  void Fail() {
    TearDown();
    state_ = State::Failed;
  }

  void TearDown() {
    if (!loop_) return;
    if (owner_ != getpid()) {
      Abandon();
      return;
    }
    pa_threaded_mainloop_stop(loop_);
    if (stream_) {
      pa_stream_set_state_callback(stream_, nullptr, nullptr);
      pa_stream_set_write_callback(stream_, nullptr, nullptr);
      pa_stream_disconnect(stream_);
      pa_stream_unref(stream_);
    }
    if (context_) {
      pa_context_set_state_callback(context_, nullptr, nullptr);
      pa_context_disconnect(context_);
      pa_context_unref(context_);
    }
    pa_threaded_mainloop_free(loop_);
    Abandon();
  }

  // Forgets the objects without touching them.
  void Abandon() {
    sinkLatency_ = kAskedSinkLatency;
    stream_ = nullptr;
    context_ = nullptr;
    loop_ = nullptr;
  }

  std::mutex mutex_;
  State state_ = State::Closed;
  pid_t owner_ = 0;
  pa_threaded_mainloop* loop_ = nullptr;
  pa_context* context_ = nullptr;
  pa_stream* stream_ = nullptr;
  pa_usec_t sinkLatency_ = kAskedSinkLatency;
  std::vector<std::int16_t> buffer_;
};

Output& TheOutput() {
  static Output output;
  return output;
}

}  // namespace

namespace platform {

bool PrepareSound() { return TheOutput().Prepare(); }

void CloseSound() { TheOutput().Close(); }

void StartSound() { PrepareSound(); }

bool PlayTone(UINT frequency, UINT milliseconds) {
  return TheOutput().Play(frequency, milliseconds);
}

}  // namespace platform
