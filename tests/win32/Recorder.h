// Records the default capture device through winmm, 16-bit mono at 44.1 kHz, for a fixed
// span of time: under Wine with PulseAudio that is the null sink's monitor, so a test hears
// what Beep played. Bursts of sound are then found in the samples.
#pragma once

#include <mmsystem.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/Win.h"

namespace win32test {

constexpr DWORD kRate = 44100;
constexpr double kSamplesPerMs = kRate / 1000.0;

inline bool SoundRequired() {
  const char* v = std::getenv("QUELLMAR_REQUIRE_SOUND");
  return v && std::strcmp(v, "1") == 0;
}

class Recorder {
 public:
  static constexpr DWORD kPieceMs = 50;

  explicit Recorder(DWORD seconds) : pieces_(seconds * 1000 / kPieceMs) {}
  ~Recorder() { Stop(); }
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;

  // Empty on success, else why not.
  std::string Start() {
    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = 1;
    format.nSamplesPerSec = kRate;
    format.wBitsPerSample = 16;
    format.nBlockAlign = 2;
    format.nAvgBytesPerSec = kRate * 2;
    const MMRESULT r = waveInOpen(&device_, WAVE_MAPPER, &format, 0, 0, CALLBACK_NULL);
    if (r != MMSYSERR_NOERROR) {
      device_ = nullptr;
      return "waveInOpen failed with " + std::to_string(r);
    }
    samples_.assign(pieces_.size() * kPieceMs * kRate / 1000, 0);
    for (std::size_t i = 0; i < pieces_.size(); ++i) {
      WAVEHDR& h = pieces_[i];
      h = {};
      h.lpData = reinterpret_cast<LPSTR>(samples_.data() + i * kPieceMs * kRate / 1000);
      h.dwBufferLength = kPieceMs * kRate / 1000 * sizeof(std::int16_t);
      waveInPrepareHeader(device_, &h, sizeof h);
      waveInAddBuffer(device_, &h, sizeof h);
    }
    if (waveInStart(device_) != MMSYSERR_NOERROR) return "waveInStart failed";
    return {};
  }

  // The device delivers once its source runs; until then a beep would be heard by nobody.
  bool WaitUntilFlowing() {
    for (int i = 0; i < 1000 && !(pieces_[0].dwFlags & WHDR_DONE); ++i) Sleep(10);
    return pieces_[0].dwFlags & WHDR_DONE;
  }

  // Everything recorded so far, in order.
  std::vector<std::int16_t> Stop() {
    if (device_) {
      waveInStop(device_);
      waveInReset(device_);
      for (WAVEHDR& h : pieces_) {
        kept_.insert(
            kept_.end(), reinterpret_cast<std::int16_t*>(h.lpData),
            reinterpret_cast<std::int16_t*>(h.lpData) + h.dwBytesRecorded / sizeof(std::int16_t));
        waveInUnprepareHeader(device_, &h, sizeof h);
      }
      waveInClose(device_);
      device_ = nullptr;
    }
    return kept_;
  }

 private:
  HWAVEIN device_ = nullptr;
  std::vector<WAVEHDR> pieces_;
  std::vector<std::int16_t> samples_;
  std::vector<std::int16_t> kept_;
};

// One stretch of sound: samples above the threshold, with no gap longer than mergeGap.
struct Burst {
  std::size_t first = 0, last = 0;
  int peak = 0;
  int signChanges = 0;  // between successive samples above the threshold
  // Silences of a millisecond or more inside the burst: far longer than a sine's crossing of
  // zero, so they are breaks in the sound (an underrun on a loaded machine).
  std::size_t breaks = 0;
  double SpanMs() const { return static_cast<double>(last - first) / kSamplesPerMs; }
  // How long it sounded: the span less its breaks.
  double SoundingMs() const { return static_cast<double>(last - first - breaks) / kSamplesPerMs; }
};

inline std::vector<Burst> FindBursts(const std::vector<std::int16_t>& samples, int threshold,
                                     std::size_t mergeGap) {
  std::vector<Burst> bursts;
  bool positive = false;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const int v = samples[i];
    if (std::abs(v) <= threshold) continue;
    if (bursts.empty() || i - bursts.back().last > mergeGap) {
      bursts.push_back({i, i, std::abs(v), 0});
    } else {
      Burst& b = bursts.back();
      if ((v > 0) != positive) ++b.signChanges;
      if (static_cast<double>(i - b.last) > kSamplesPerMs) b.breaks += i - b.last - 1;
      b.last = i;
      b.peak = std::max(b.peak, std::abs(v));
    }
    positive = v > 0;
  }
  return bursts;
}

}  // namespace win32test
