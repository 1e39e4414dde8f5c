// Beep on the default audio output through winmm's waveOut (under Wine: its PulseAudio
// driver). kernel32's Beep cannot serve: it sounds the PC speaker or, under Wine, nothing.
//
// One device is opened at start-up, started with a short silence and kept for the run. Each
// tone is two buffers: a short silence and the sine of the frequency, faded in and out over a
// millisecond; then a longer silence. Beep returns when the device hands the first buffer
// back, which winmm does once the output's clock has passed its end; the silence after it
// drains meanwhile. A device that stops answering is given up after one bounded wait, and
// later beeps are silent.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "platform/Backend.h"
#include "platform/Win.h"
// After <windows.h>.
#include <mmsystem.h>

namespace platform {
namespace {

constexpr DWORD kRate = 44100;
constexpr double kAmplitude = 0.5 * 32767;
constexpr std::uint64_t kFadeFrames = kRate / 1000;  // 1 ms in and out, against clicks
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
// A device that has not played a buffer this long after it should have is stuck.
constexpr DWORD kStallMs = 3000;

constexpr std::uint64_t Frames(std::uint64_t ms) { return (ms * kRate + 500) / 1000; }

// The tone's sample at frame i of n: a sine from phase zero, faded in and out linearly.
std::int16_t ToneSample(UINT frequency, std::uint64_t i, std::uint64_t n) {
  // The phase from integers, so that it stays exact however long the tone.
  const std::uint64_t cycle = static_cast<std::uint64_t>(frequency) * i % kRate;
  double value = kAmplitude * std::sin(2 * std::numbers::pi * static_cast<double>(cycle) / kRate);
  const std::uint64_t fade = std::min(kFadeFrames, n / 2);
  const std::uint64_t edge = std::min(i, n - 1 - i);
  if (edge < fade) value *= static_cast<double>(edge) / static_cast<double>(fade);
  return static_cast<std::int16_t>(std::lround(value));
}

class Output {
 public:
  ~Output() { Close(); }

  bool Ready() {
    if (state_ == State::Closed) state_ = Open() ? State::Ready : State::Failed;
    return state_ == State::Ready;
  }

  bool Play(UINT frequency, UINT milliseconds) {
    // A frequency the sample rate cannot carry would sound as a different one.
    if (frequency == 0 || frequency >= kRate / 2) return false;
    if (!Ready()) return false;
    if (milliseconds == 0) return true;
    if (!Reclaim(tail_)) {
      Fail();
      return false;
    }
    const std::uint64_t lead = Frames(kLeadInMs);
    const std::uint64_t n = Frames(milliseconds);
    tone_.samples.assign(lead + n, 0);
    for (std::uint64_t i = 0; i < n; ++i) tone_.samples[lead + i] = ToneSample(frequency, i, n);
    tail_.samples.assign(Frames(kTailMs), 0);
    const DWORD ms = static_cast<DWORD>(kLeadInMs + milliseconds);
    if (Write(tone_) && Write(tail_) && Wait(tone_, ms) && Reclaim(tone_)) return true;
    Fail();
    return false;
  }

 private:
  enum class State { Closed, Ready, Failed };

  struct Buffer {
    std::vector<std::int16_t> samples;
    WAVEHDR header{};
    bool prepared = false;
  };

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
    const DWORD deadline = GetTickCount() + ms + kStallMs;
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

  void Fail() {
    Close();
    state_ = State::Failed;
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
    state_ = State::Closed;
  }

  HWAVEOUT device_ = nullptr;
  HANDLE done_ = nullptr;  // signalled by the device whenever a buffer is done
  State state_ = State::Closed;
  Buffer tone_;
  Buffer tail_;  // may still be playing when Beep has returned
};

Output& TheOutput() {
  static Output output;
  return output;
}

}  // namespace

bool PlayTone(UINT frequency, UINT milliseconds) {
  return TheOutput().Play(frequency, milliseconds);
}

void StartSound() { TheOutput().Ready(); }

}  // namespace platform
