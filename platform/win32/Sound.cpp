// Beep on the default audio output through winmm's waveOut (under Wine: its PulseAudio
// driver). kernel32's Beep cannot serve: it sounds the PC speaker or, under Wine, nothing.
//
// One device is opened and kept for the run, started with a short silence. Each tone is two
// buffers: a short silence and the sine of the frequency, faded in and out over a
// millisecond; then a longer silence. Beep returns when the device hands the first buffer
// back, which winmm does once the output's clock has passed its end; the silence after it
// drains meanwhile.
//
// Every call into winmm happens on a thread of its own: under Wine each of them may wait for
// the sound server without a deadline (opening against a server that does not answer takes
// the client library's 30 s). The caller only waits for that thread, and never longer than
// its tone plus what the driver takes to hand a buffer back: start-up does not wait at all,
// a beep before the device is open waits at most its tone's length, and a device that stops
// answering costs later beeps no more than that. A device given up is opened again by a
// later beep, after a back-off, so sound comes back when the server does.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <mutex>  // std::lock_guard, std::unique_lock
#include <system_error>
#include <thread>
#include <vector>

#include "platform/Backend.h"
#include "platform/Tone.h"
#include "platform/Win.h"
// After <windows.h>.
#include <mmsystem.h>

namespace platform {
namespace {

constexpr DWORD kRate = kToneRate;
// Silence when the device opens: a freshly started output loses its first milliseconds
// (seen: 5 ms of the first tone under Wine), and later tones find it running.
constexpr std::uint64_t kStartupSilenceMs = 30;
// Silence before each tone: an output that ran dry since the last one loses up to a few
// milliseconds when it starts again (seen: 1 to 4 ms under Wine).
constexpr std::uint64_t kLeadInMs = 20;
// Silence after each tone. Wine's PulseAudio driver holds back the last few milliseconds of
// what it was given until more comes (seen: the end of a tone sounding a third of a second
// late), so a tone is never the last thing the device has.
constexpr std::uint64_t kTailMs = 60;
// A device that has not handed a buffer back this long after its end is stuck. Wine's
// PulseAudio driver hands one back up to about 85 ms after its end (seen under full load too).
constexpr DWORD kMarginMs = 200;
// How long the exit waits for the device to close.
constexpr DWORD kShutdownMs = 500;

constexpr std::uint64_t Frames(std::uint64_t ms) { return (ms * kRate + 500) / 1000; }

// The system's own lock, with its condition variable: under Wine their timed waits end on
// time, where std::condition_variable's (over MinGW's threads) ended up to 15 ms late.
class Lock {
 public:
  void lock() { AcquireSRWLockExclusive(&lock_); }
  void unlock() { ReleaseSRWLockExclusive(&lock_); }
  SRWLOCK* get() { return &lock_; }

 private:
  SRWLOCK lock_ = SRWLOCK_INIT;
};

class Output {
 public:
  // Starts opening the device on the sound thread unless it is open, opening, or not due
  // again after a failure.
  void Start() {
    std::lock_guard<Lock> lock(mutex_);
    OpenIfDue(Clock::now());
  }

  bool Play(UINT frequency, UINT milliseconds) {
    // A frequency the sample rate cannot carry would sound as a different one.
    if (frequency == 0 || frequency >= kRate / 2) return false;
    std::lock_guard<Lock> lock(mutex_);
    const Clock::time_point start = Clock::now();
    OpenIfDue(start);
    // The device opening, or busy with a tone a beep gave up on, is waited for no longer
    // than this tone would last.
    const auto free = [this] { return state_ != State::Opening && state_ != State::Playing; };
    if (!WaitUntil(start + std::chrono::milliseconds(milliseconds), free) ||
        state_ != State::Ready) {
      return false;
    }
    if (milliseconds == 0) return true;
    job_ = {frequency, milliseconds};
    state_ = State::Playing;
    const std::uint64_t ticket = ++asked_;
    WakeAllConditionVariable(&changed_);
    const auto heard =
        Clock::now() + std::chrono::milliseconds(kLeadInMs + milliseconds + kTailMs + kMarginMs);
    const auto over = [&] { return played_ == ticket || state_ != State::Playing; };
    return WaitUntil(heard, over) && played_ == ticket;
  }

  // At exit: closes the device if the sound thread can within a moment.
  void Shutdown() {
    std::lock_guard<Lock> lock(mutex_);
    if (!running_) return;
    quit_ = true;
    WakeAllConditionVariable(&changed_);
    WaitUntil(Clock::now() + std::chrono::milliseconds(kShutdownMs), [this] { return !running_; });
  }

 private:
  using Clock = std::chrono::steady_clock;
  enum class State { Idle, Opening, Ready, Playing, Down };

  struct Job {
    UINT frequency = 0, milliseconds = 0;
  };

  struct Buffer {
    std::vector<std::int16_t> samples;
    WAVEHDR header{};
    bool prepared = false;
  };

  // With the lock held.
  void OpenIfDue(Clock::time_point now) {
    if (state_ != State::Idle && !(state_ == State::Down && now >= retryAt_)) return;
    if (!running_) {
      try {
        // Detached: at exit it may be inside winmm waiting for the server.
        std::thread([this] { Run(); }).detach();
      } catch (const std::system_error&) {
        Down(now);
        return;
      }
      running_ = true;
    }
    state_ = State::Opening;
    WakeAllConditionVariable(&changed_);
  }

  // With the lock held: waits until done, or until the deadline (then false).
  template <typename Done>
  bool WaitUntil(Clock::time_point deadline, Done done) {
    while (!done()) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
      if (left.count() <= 0) return false;
      SleepConditionVariableSRW(&changed_, mutex_.get(), static_cast<DWORD>(left.count()), 0);
    }
    return true;
  }

  // With the lock held: silent until the next try, which is due after the back-off.
  void Down(Clock::time_point now) {
    state_ = State::Down;
    retryAt_ = now + retry_;
    retry_ = std::min(retry_ * 2, kLongestSoundRetry);
  }

  // The sound thread: the only one that touches the device.
  void Run() {
    std::unique_lock<Lock> lock(mutex_);
    for (;;) {
      while (!quit_ && state_ != State::Opening && state_ != State::Playing)
        SleepConditionVariableSRW(&changed_, mutex_.get(), INFINITE, 0);
      if (quit_) break;
      const bool opening = state_ == State::Opening;
      const Job job = job_;
      lock.unlock();
      const bool ok = opening ? Open() : Sound(job.frequency, job.milliseconds);
      if (!ok) Close();
      lock.lock();
      if (!ok) {
        Down(Clock::now());
      } else if (opening) {
        state_ = State::Ready;
        retry_ = kFirstSoundRetry;
      } else {
        state_ = State::Ready;
        played_ = asked_;
      }
      WakeAllConditionVariable(&changed_);
    }
    lock.unlock();
    Close();
    lock.lock();
    running_ = false;
    WakeAllConditionVariable(&changed_);
  }

  bool Sound(UINT frequency, UINT milliseconds) {
    if (!Reclaim(tail_)) return false;
    const std::uint64_t lead = Frames(kLeadInMs);
    const std::uint64_t n = Frames(milliseconds);
    tone_.samples.assign(lead + n, 0);
    for (std::uint64_t i = 0; i < n; ++i) tone_.samples[lead + i] = ToneSample(frequency, i, n);
    tail_.samples.assign(Frames(kTailMs), 0);
    const DWORD ms = static_cast<DWORD>(kLeadInMs + milliseconds);
    return Write(tone_) && Write(tail_) && Wait(tone_, ms) && Reclaim(tone_);
  }

  bool Open() {
    done_ = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (!done_) return false;
    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = 1;
    format.nSamplesPerSec = kRate;
    format.wBitsPerSample = 16;
    format.nBlockAlign = 2;
    format.nAvgBytesPerSec = kRate * 2;
    if (waveOutOpen(&device_, WAVE_MAPPER, &format, reinterpret_cast<DWORD_PTR>(done_), 0,
                    CALLBACK_EVENT) != MMSYSERR_NOERROR) {
      device_ = nullptr;
      return false;
    }
    tail_.samples.assign(Frames(kStartupSilenceMs), 0);
    return Write(tail_);
  }

  bool Write(Buffer& b) {
    b.header = {};
    b.header.lpData = reinterpret_cast<LPSTR>(b.samples.data());
    b.header.dwBufferLength = static_cast<DWORD>(b.samples.size() * sizeof(std::int16_t));
    if (waveOutPrepareHeader(device_, &b.header, sizeof b.header) != MMSYSERR_NOERROR) return false;
    b.prepared = true;
    return waveOutWrite(device_, &b.header, sizeof b.header) == MMSYSERR_NOERROR;
  }

  // Waits until the device hands the buffer back: it has played it, or it is stuck.
  bool Wait(Buffer& b, DWORD ms) {
    const DWORD deadline = GetTickCount() + ms + kMarginMs;
    while (!(b.header.dwFlags & WHDR_DONE)) {
      const auto left = static_cast<LONG>(deadline - GetTickCount());
      if (left <= 0) return false;
      WaitForSingleObject(done_, static_cast<DWORD>(left));
    }
    return true;
  }

  // The buffer back from the device, once played, so that it can be filled again.
  bool Reclaim(Buffer& b) {
    if (!b.prepared) return true;
    if (!Wait(b, static_cast<DWORD>(kTailMs))) return false;
    waveOutUnprepareHeader(device_, &b.header, sizeof b.header);
    b.prepared = false;
    return true;
  }

  void Close() {
    if (device_) {
      // A reset hands every buffer back, so they can be let go.
      waveOutReset(device_);
      for (Buffer* b : {&tone_, &tail_}) {
        if (b->prepared) waveOutUnprepareHeader(device_, &b->header, sizeof b->header);
        b->prepared = false;
      }
      waveOutClose(device_);
      device_ = nullptr;
    }
    if (done_) {
      CloseHandle(done_);
      done_ = nullptr;
    }
  }

  Lock mutex_;
  CONDITION_VARIABLE changed_ = CONDITION_VARIABLE_INIT;
  // Guarded by the mutex.
  State state_ = State::Idle;
  bool running_ = false;  // the sound thread
  bool quit_ = false;
  Job job_;
  std::uint64_t asked_ = 0, played_ = 0;  // tones handed to the sound thread, and heard
  Clock::time_point retryAt_;
  std::chrono::milliseconds retry_{kFirstSoundRetry};
  // The sound thread's own.
  HWAVEOUT device_ = nullptr;
  HANDLE done_ = nullptr;  // signalled by the device whenever a buffer is done
  Buffer tone_;
  Buffer tail_;  // may still be playing when Beep has returned
};

Output& TheOutput() {
  // Never destroyed: its thread may still be inside winmm when the process exits.
  static Output* const output = new Output;
  static const struct Closer {
    ~Closer() { output->Shutdown(); }
  } closer;
  return *output;
}

}  // namespace

bool PlayTone(UINT frequency, UINT milliseconds) {
  return TheOutput().Play(frequency, milliseconds);
}

void StartSound() { TheOutput().Start(); }

}  // namespace platform
