// Beep on the default audio output through winmm's waveOut (under Wine: its PulseAudio
// driver). kernel32's Beep cannot serve: it sounds the PC speaker or, under Wine, nothing.
//
// One device is opened at start-up and kept for the run. Each tone is one buffer of samples,
// a sine of the frequency faded in and out over a millisecond, and Beep returns when the
// device has played that buffer. A device that stops answering is given up after one bounded
// wait, and later beeps are silent.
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
// Silence before each tone: an output that has been idle starts with it, so the tone's first
// milliseconds are not the ones a freshly started stream loses.
constexpr std::uint64_t kLeadInMs = 20;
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
    const std::uint64_t lead = Frames(kLeadInMs);
    const std::uint64_t n = Frames(milliseconds);
    std::vector<std::int16_t> samples(lead + n, 0);
    for (std::uint64_t i = 0; i < n; ++i) samples[lead + i] = ToneSample(frequency, i, n);
    if (PlayBuffer(samples, kLeadInMs + milliseconds)) return true;
    Fail();
    return false;
  }

 private:
  enum class State { Closed, Ready, Failed };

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
    return true;
  }

  // Plays the samples and waits until the device has played them all.
  bool PlayBuffer(std::vector<std::int16_t>& samples, std::uint64_t ms) {
    WAVEHDR header{};
    header.lpData = reinterpret_cast<LPSTR>(samples.data());
    header.dwBufferLength = static_cast<DWORD>(samples.size() * sizeof(std::int16_t));
    if (waveOutPrepareHeader(device_, &header, sizeof header) != MMSYSERR_NOERROR) return false;
    bool ok = waveOutWrite(device_, &header, sizeof header) == MMSYSERR_NOERROR;
    if (ok) {
      const DWORD deadline = GetTickCount() + static_cast<DWORD>(ms) + kStallMs;
      while (!(header.dwFlags & WHDR_DONE)) {
        const auto left = static_cast<LONG>(deadline - GetTickCount());
        if (left <= 0) break;
        WaitForSingleObject(done_, static_cast<DWORD>(left));
      }
      if (!(header.dwFlags & WHDR_DONE)) {
        // Stuck: take the buffer back before its memory goes.
        ok = false;
        waveOutReset(device_);
        for (int i = 0; i < 100 && !(header.dwFlags & WHDR_DONE); ++i) Sleep(10);
      }
    }
    // After a reset the device has handed every buffer back, so this cannot find it playing.
    waveOutUnprepareHeader(device_, &header, sizeof header);
    return ok;
  }

  void Fail() {
    Close();
    state_ = State::Failed;
  }

  void Close() {
    if (device_) {
      waveOutReset(device_);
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
