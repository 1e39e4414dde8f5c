// Beep on the default audio output, through the PulseAudio protocol (PulseAudio itself or
// PipeWire's PulseAudio service).
//
// One playback stream serves the whole run and is kept fed with silence, so it never runs
// dry: the server never has to rewind the sink to start it again (a rewind loses to the
// sink's monitor what the sink had already rendered), and the sink never idles into
// suspension. A tone is written over the silence at the stream's read position, the next
// sample the sink will take, so it starts after the sink's own latency and not after the
// silence queued ahead of it. The server rewrites that queue without rewinding the sink,
// because the sink has not taken it yet. The silence is asked for in large pieces, so
// keeping the stream fed costs this process about twenty wake-ups a second.
//
// Nothing here waits on the server without a deadline, and nothing at start-up waits at all:
// the connection is made on the client library's own thread while the window is built. A
// beep waits for a connection at most as long as its tone would last and otherwise plays
// silently; a connection that fails, or a server that stops answering, is retried by later
// beeps with a back-off, so sound comes back when the server does.
//
// The asynchronous API rather than pa_simple, because only it can refuse to start a server
// (PA_CONTEXT_NOAUTOSPAWN), seek to the read position, and wait with a deadline.
#include "platform/pulse/Sound.h"

#include <pulse/pulseaudio.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "platform/App.h"
#include "platform/Backend.h"
#include "platform/Tone.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr std::uint32_t kRate = platform::kToneRate;
constexpr std::size_t kFrameBytes = sizeof(std::int16_t);  // 16-bit mono

constexpr std::uint64_t UsecToBytes(pa_usec_t usec) {
  return usec * kRate / PA_USEC_PER_SEC * kFrameBytes;
}
constexpr pa_usec_t BytesToUsec(std::uint64_t bytes) {
  return bytes / kFrameBytes * PA_USEC_PER_SEC / kRate;
}

// Without PA_STREAM_ADJUST_LATENCY the server gives the sink a latency of the target length
// less two requests: 10 ms here, the sink's part of every tone's delay. The stream's own
// queue (110 to 210 ms of silence) adds nothing to it, since tones are written at its head;
// the server asks for more silence ten times a second.
constexpr pa_usec_t kSinkLatency = 10 * PA_USEC_PER_MSEC;
constexpr pa_usec_t kRequest = 100 * PA_USEC_PER_MSEC;
constexpr std::uint32_t kTargetBytes = UsecToBytes(kSinkLatency + 2 * kRequest);
constexpr std::uint32_t kRequestBytes = UsecToBytes(kRequest);
// A tone is written at once up to this length; the rest follows as the server asks.
constexpr std::uint64_t kFirstToneBytes = UsecToBytes(PA_USEC_PER_SEC);

// A connection that is not ready by then is given up; it costs nobody a wait.
constexpr auto kConnectTimeout = milliseconds(3000);
// A question to the server unanswered for this long: the server has stopped answering.
constexpr auto kStallTimeout = milliseconds(1500);
// A sink may hold more than its latency ahead of the loudspeaker when the stream joins it (a
// null sink that was idle has rendered two seconds of silence ahead, and cannot take them
// back); until that has played out, a tone would sound late. The stream is ready once the
// sink's delay is within twice its latency, or after the longest settling time regardless.
constexpr pa_usec_t kSettledMargin = 2 * PA_USEC_PER_MSEC;
constexpr auto kLongestSettle = milliseconds(2500);
// How long PrepareSound waits for a connection; longer than a connection may take.
constexpr auto kPrepareTimeout = kConnectTimeout + kLongestSettle + milliseconds(500);

// The client library's lock, in the shape std::condition_variable_any waits with.
class LoopLock {
 public:
  explicit LoopLock(pa_threaded_mainloop* loop) : loop_(loop) {}
  void lock() { pa_threaded_mainloop_lock(loop_); }
  void unlock() { pa_threaded_mainloop_unlock(loop_); }

 private:
  pa_threaded_mainloop* loop_;
};

class Output {
 public:
  Output() = default;
  ~Output() { Close(); }
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;

  void Start() {
    std::lock_guard<std::mutex> guard(mutex_);
    if (!Loop()) return;
    std::unique_lock<LoopLock> lock(*lock_);
    ConnectIfDue(Clock::now());
  }

  bool Prepare() {
    std::lock_guard<std::mutex> guard(mutex_);
    if (!Loop()) return false;
    std::unique_lock<LoopLock> lock(*lock_);
    ConnectIfDue(Clock::now());
    changed_.wait_until(lock, Clock::now() + kPrepareTimeout,
                        [this] { return state_ != State::Connecting; });
    return state_ == State::Ready;
  }

  bool Play(UINT frequency, UINT milliseconds) {
    // A frequency the sample rate cannot carry would sound as a different one.
    if (frequency == 0 || frequency >= kRate / 2) return false;
    std::lock_guard<std::mutex> guard(mutex_);
    if (!Loop()) return false;
    const Clock::time_point start = Clock::now();
    // However the server behaves, a beep waits for it to be ready no longer than its tone.
    const Clock::time_point deadline = start + std::chrono::milliseconds(milliseconds);
    Clock::time_point end;
    {
      std::unique_lock<LoopLock> lock(*lock_);
      if (state_ == State::Ready && timing_ && start - askedAt_ > kStallTimeout) {
        Fail(start);
        Drop();
      }
      ConnectIfDue(start);
      const auto ready = [this] { return state_ != State::Connecting && !timing_; };
      if (!changed_.wait_until(lock, deadline, ready) || state_ != State::Ready) return false;
      if (milliseconds == 0) return true;
      // A tone of a beep that gave up waiting for the server may still be playing; the new
      // one would be written over it.
      changed_.wait_until(lock, toneEnd_, [this] { return state_ != State::Ready; });
      if (state_ != State::Ready) return false;
      const std::uint64_t frames = std::uint64_t{milliseconds} * kRate / 1000;
      if (!WriteTone(frequency, frames) || !AskTiming()) {
        Fail(start);
        return false;
      }
      // The answer says when the tone ends. It is waited for until the tone would have ended
      // on a sink of the latency asked for, no longer: a server that has stopped answering
      // costs this beep what a working one would, and later beeps no more than their tone.
      const auto heard = Clock::now() + Micro(frames * PA_USEC_PER_SEC / kRate + configuredUsec_);
      const auto answered = [this] { return !timing_ || state_ != State::Ready; };
      if (!changed_.wait_until(lock, heard, answered) || state_ != State::Ready) return false;
      end = toneEnd_;
    }
    std::this_thread::sleep_until(end);
    return true;
  }

  void Close() {
    std::lock_guard<std::mutex> guard(mutex_);
    if (loop_ && owner_ == getpid()) {
      {
        std::unique_lock<LoopLock> lock(*lock_);
        Drop();
      }
      pa_threaded_mainloop_stop(loop_);
      pa_threaded_mainloop_free(loop_);
    }
    Forget();
    state_ = State::Idle;
    retry_ = platform::kFirstSoundRetry;
  }

 private:
  enum class State { Idle, Connecting, Ready, Down, Forked };

  // The client library's thread, started on first use. False where there can be no sound.
  bool Loop() {
    if (loop_ && owner_ != getpid()) {
      // A forked child: the connection and its thread belong to the parent, and the client
      // library refuses to work here anyway.
      Forget();
      state_ = State::Forked;
    }
    if (state_ == State::Forked) return false;
    if (loop_) return true;
    loop_ = pa_threaded_mainloop_new();
    if (!loop_) return false;
    pa_threaded_mainloop_set_name(loop_, "sound");
    if (pa_threaded_mainloop_start(loop_) < 0) {
      pa_threaded_mainloop_free(loop_);
      loop_ = nullptr;
      return false;
    }
    owner_ = getpid();
    lock_.emplace(loop_);
    return true;
  }

  // With the loop locked: starts a connection unless one is under way, ready, or not due
  // after a failure. The work happens on the loop's thread, so the caller never waits for
  // it; reading the client configuration alone may touch files and the display.
  void ConnectIfDue(Clock::time_point now) {
    if (state_ == State::Idle || (state_ == State::Down && now >= retryAt_)) {
      state_ = State::Connecting;
      pa_mainloop_api_once(pa_threaded_mainloop_get_api(loop_), &Output::OnConnectDue, this);
    }
  }

  static void OnConnectDue(pa_mainloop_api*, void* self) { static_cast<Output*>(self)->Connect(); }

  // On the loop's thread.
  void Connect() {
    if (state_ != State::Connecting) return;
    Drop();
    std::string name = AfxAppName().ToUtf8();
    if (name.empty()) name = "application";  // the server needs a name
    pa_proplist* props = pa_proplist_new();
    pa_proplist_sets(props, PA_PROP_APPLICATION_NAME, name.c_str());
    pa_proplist_sets(props, PA_PROP_MEDIA_ROLE, "game");
    context_ =
        pa_context_new_with_proplist(pa_threaded_mainloop_get_api(loop_), name.c_str(), props);
    pa_proplist_free(props);
    if (!context_) {
      Fail(Clock::now());
      return;
    }
    pa_context_set_state_callback(context_, &Output::OnContextState, this);
    if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
      Fail(Clock::now());
      return;
    }
    // Reached only if the server accepts and then says nothing.
    giveUp_ = pa_context_rttime_new(context_, pa_rtclock_now() + Usec(kConnectTimeout),
                                    &Output::OnConnectTimeout, this);
  }

  static void OnContextState(pa_context* context, void* self) {
    auto* o = static_cast<Output*>(self);
    const pa_context_state_t s = pa_context_get_state(context);
    if (s == PA_CONTEXT_READY) {
      o->OpenStream();
    } else if (!PA_CONTEXT_IS_GOOD(s)) {
      o->Fail(Clock::now());
    }
  }

  static void OnConnectTimeout(pa_mainloop_api*, pa_time_event*, const struct timeval*,
                               void* self) {
    auto* o = static_cast<Output*>(self);
    if (o->state_ != State::Connecting) return;
    o->Fail(Clock::now());
    // Hangs up on the server that said nothing; the objects go with the next try.
    pa_context_disconnect(o->context_);
  }

  void OpenStream() {
    if (state_ != State::Connecting) return;
    pa_proplist* props = pa_proplist_new();
    pa_proplist_sets(props, PA_PROP_MEDIA_ROLE, "game");
    const pa_sample_spec format{PA_SAMPLE_S16NE, kRate, 1};
    stream_ = pa_stream_new_with_proplist(context_, "Beep", &format, nullptr, props);
    pa_proplist_free(props);
    if (!stream_) {
      Fail(Clock::now());
      return;
    }
    pa_stream_set_state_callback(stream_, &Output::OnStreamState, this);
    pa_stream_set_write_callback(stream_, &Output::OnWritable, this);
    pa_buffer_attr attr;
    attr.maxlength = static_cast<std::uint32_t>(-1);
    attr.tlength = kTargetBytes;
    attr.prebuf = static_cast<std::uint32_t>(-1);
    attr.minreq = kRequestBytes;
    attr.fragsize = static_cast<std::uint32_t>(-1);
    if (pa_stream_connect_playback(stream_, nullptr, &attr, PA_STREAM_NOFLAGS, nullptr, nullptr) <
        0) {
      Fail(Clock::now());
    }
  }

  static void OnStreamState(pa_stream* stream, void* self) {
    if (!PA_STREAM_IS_GOOD(pa_stream_get_state(stream)))
      static_cast<Output*>(self)->Fail(Clock::now());
  }

  // The server asks for more: silence, or the rest of a long tone.
  static void OnWritable(pa_stream* stream, std::size_t, void* self) {
    auto* o = static_cast<Output*>(self);
    if (o->stream_ != stream) return;
    if (!o->Feed(pa_stream_writable_size(stream), PA_SEEK_RELATIVE)) {
      o->Fail(Clock::now());
      return;
    }
    // The first fill is under way: wait until the sink plays the stream at its latency.
    if (o->state_ == State::Connecting && !o->settling_) {
      o->settling_ = true;
      o->settleUntil_ = Clock::now() + kLongestSettle;
      // A server that stops answering now is given up as at the connection.
      o->FreeTimers();
      o->giveUp_ = pa_context_rttime_new(
          o->context_, pa_rtclock_now() + Usec(kLongestSettle + kConnectTimeout / 2),
          &Output::OnConnectTimeout, o);
      o->Settle();
    }
  }

  void Settle() {
    if (state_ == State::Connecting && !AskTiming()) Fail(Clock::now());
  }

  static void OnSettleDue(pa_mainloop_api*, pa_time_event* event, const struct timeval*,
                          void* self) {
    auto* o = static_cast<Output*>(self);
    pa_threaded_mainloop_get_api(o->loop_)->time_free(event);
    if (o->settleTimer_ == event) o->settleTimer_ = nullptr;
    o->Settle();
  }

  // With the loop locked: writes bytes from the tone being played and then silence, the
  // first piece at the given position and the rest after it.
  bool Feed(std::size_t bytes, pa_seek_mode_t seek) {
    if (bytes == static_cast<std::size_t>(-1)) return false;
    bytes -= bytes % kFrameBytes;
    while (bytes > 0) {
      void* data = nullptr;
      std::size_t n = bytes;
      if (pa_stream_begin_write(stream_, &data, &n) < 0 || !data) return false;
      n = std::min(n, bytes);
      n -= n % kFrameBytes;
      if (n == 0) {
        pa_stream_cancel_write(stream_);
        return false;
      }
      auto* samples = static_cast<std::int16_t*>(data);
      const std::size_t count = n / kFrameBytes;
      std::size_t i = 0;
      for (; i < count && toneNext_ < toneFrames_; ++i, ++toneNext_) {
        samples[i] = platform::ToneSample(toneFrequency_, toneNext_, toneFrames_);
      }
      std::memset(samples + i, 0, (count - i) * kFrameBytes);
      if (pa_stream_write(stream_, data, n, nullptr, 0, seek) < 0) return false;
      seek = PA_SEEK_RELATIVE;
      written_ += n;
      bytes -= n;
    }
    return true;
  }

  // With the loop locked: puts the tone at the read position, followed by a full queue of
  // silence, so that the stream holds at least as much as before.
  bool WriteTone(std::uint32_t frequency, std::uint64_t frames) {
    toneFrequency_ = frequency;
    toneFrames_ = frames;
    toneNext_ = 0;
    written_ = 0;
    const std::uint64_t toneBytes = frames * kFrameBytes;
    const std::uint64_t first =
        toneBytes <= kFirstToneBytes ? toneBytes + kTargetBytes : kFirstToneBytes;
    return Feed(static_cast<std::size_t>(first), PA_SEEK_RELATIVE_ON_READ);
  }

  // With the loop locked: asks where the sink reads and how far behind its output is.
  bool AskTiming() {
    timing_ = pa_stream_update_timing_info(stream_, &Output::OnTiming, this);
    askedAt_ = Clock::now();
    return timing_ != nullptr;
  }

  static void OnTiming(pa_stream* stream, int success, void* self) {
    auto* o = static_cast<Output*>(self);
    if (o->stream_ != stream) return;
    if (o->timing_) pa_operation_unref(o->timing_);
    o->timing_ = nullptr;
    o->answeredAt_ = Clock::now();
    const pa_timing_info* t = success ? pa_stream_get_timing_info(stream) : nullptr;
    o->known_ = t && !t->write_index_corrupt && !t->read_index_corrupt;
    if (o->known_) {
      // The write index counts everything written until now; the tone began written_ ago.
      o->toneStart_ = t->write_index - static_cast<std::int64_t>(o->written_);
      o->readIndex_ = t->read_index;
      o->sinkUsec_ = t->sink_usec;
      if (t->configured_sink_usec > 0) o->configuredUsec_ = t->configured_sink_usec;
    }
    if (o->toneFrames_ > 0) o->toneEnd_ = o->ToneEnd();
    if (o->state_ == State::Connecting) o->Settled();
    o->changed_.notify_all();
  }

  void Settled() {
    const pa_usec_t settled = 2 * configuredUsec_ + kSettledMargin;
    const auto now = Clock::now();
    if ((!known_ || sinkUsec_ > settled) && now < settleUntil_) {
      // Asked again when the excess should have played out, or at the end of the settling.
      const pa_usec_t excess = known_ ? sinkUsec_ - settled + kSettledMargin : kSettledMargin;
      const auto left = std::chrono::duration_cast<std::chrono::microseconds>(settleUntil_ - now);
      const pa_usec_t wait = std::min(excess, static_cast<pa_usec_t>(left.count()) + 1);
      settleTimer_ =
          pa_context_rttime_new(context_, pa_rtclock_now() + wait, &Output::OnSettleDue, this);
      if (settleTimer_) return;
    }
    state_ = State::Ready;
    retry_ = platform::kFirstSoundRetry;
    FreeTimers();
  }

  // Right after a timing answer: when the last tone's last sample sounds.
  Clock::time_point ToneEnd() const {
    const std::uint64_t frames = toneFrames_;
    const pa_usec_t toneUsec = frames * PA_USEC_PER_SEC / kRate;
    if (!known_) return answeredAt_ + Micro(configuredUsec_ + toneUsec);
    const std::int64_t end = toneStart_ + static_cast<std::int64_t>(frames * kFrameBytes);
    const std::int64_t ahead = std::max<std::int64_t>(0, end - readIndex_);
    // A sink that reports more than twice its latency is not waited for: a late tone is
    // better than a game that stalls.
    const pa_usec_t sink = std::min(sinkUsec_, 2 * configuredUsec_ + kSettledMargin);
    return answeredAt_ + Micro(sink + BytesToUsec(static_cast<std::uint64_t>(ahead)));
  }

  // With the loop locked: no sound until the next try, which is due after the back-off.
  void Fail(Clock::time_point now) {
    if (state_ == State::Down || state_ == State::Forked || state_ == State::Idle) return;
    state_ = State::Down;
    retryAt_ = now + retry_;
    retry_ = std::min(retry_ * 2, platform::kLongestSoundRetry);
    FreeTimers();
    changed_.notify_all();
  }

  void FreeTimers() {
    pa_mainloop_api* api = pa_threaded_mainloop_get_api(loop_);
    if (giveUp_) api->time_free(giveUp_);
    if (settleTimer_) api->time_free(settleTimer_);
    giveUp_ = settleTimer_ = nullptr;
  }

  // With the loop locked, never inside a callback of the objects dropped: lets go of the
  // stream and the connection.
  void Drop() {
    FreeTimers();
    if (timing_) {
      pa_operation_cancel(timing_);
      pa_operation_unref(timing_);
      timing_ = nullptr;
    }
    if (stream_) {
      pa_stream_set_state_callback(stream_, nullptr, nullptr);
      pa_stream_set_write_callback(stream_, nullptr, nullptr);
      pa_stream_disconnect(stream_);
      pa_stream_unref(stream_);
      stream_ = nullptr;
    }
    if (context_) {
      pa_context_set_state_callback(context_, nullptr, nullptr);
      pa_context_disconnect(context_);
      pa_context_unref(context_);
      context_ = nullptr;
    }
    settling_ = false;
    toneFrames_ = toneNext_ = 0;
    toneEnd_ = {};
    configuredUsec_ = kSinkLatency;
  }

  // Forgets the objects without touching them.
  void Forget() {
    lock_.reset();
    loop_ = nullptr;
    context_ = nullptr;
    stream_ = nullptr;
    timing_ = nullptr;
    giveUp_ = settleTimer_ = nullptr;
  }

  static pa_usec_t Usec(milliseconds ms) { return static_cast<pa_usec_t>(ms.count()) * 1000; }
  static std::chrono::microseconds Micro(pa_usec_t usec) {
    return std::chrono::microseconds(static_cast<std::int64_t>(usec));
  }

  std::mutex mutex_;  // one caller at a time
  pa_threaded_mainloop* loop_ = nullptr;
  pid_t owner_ = 0;
  std::optional<LoopLock> lock_;
  // Everything below is guarded by the loop's lock.
  std::condition_variable_any changed_;
  State state_ = State::Idle;
  Clock::time_point retryAt_;
  milliseconds retry_ = platform::kFirstSoundRetry;
  pa_context* context_ = nullptr;
  pa_stream* stream_ = nullptr;
  pa_time_event* giveUp_ = nullptr;
  pa_time_event* settleTimer_ = nullptr;
  bool settling_ = false;
  Clock::time_point settleUntil_;
  // The tone being written.
  std::uint32_t toneFrequency_ = 0;
  std::uint64_t toneFrames_ = 0, toneNext_ = 0;
  std::uint64_t written_ = 0;  // bytes written since the tone's first sample
  // The last timing question and its answer.
  pa_operation* timing_ = nullptr;
  Clock::time_point askedAt_, answeredAt_, toneEnd_;
  bool known_ = false;
  std::int64_t toneStart_ = 0, readIndex_ = 0;
  pa_usec_t sinkUsec_ = 0, configuredUsec_ = kSinkLatency;
};

Output& TheOutput() {
  static Output output;
  return output;
}

}  // namespace

namespace platform {

bool PrepareSound() { return TheOutput().Prepare(); }

void CloseSound() { TheOutput().Close(); }

void StartSound() { TheOutput().Start(); }

bool PlayTone(UINT frequency, UINT milliseconds) {
  return TheOutput().Play(frequency, milliseconds);
}

}  // namespace platform
