// The samples of a tone, the same for every back end that plays one: 16-bit mono at kToneRate.
#pragma once

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace platform {

inline constexpr std::uint32_t kToneRate = 44100;

// After a failure of the sound output, the next try waits this long, doubling up to the
// longest: a missing device costs the game no wait, and one that comes back is used again.
inline constexpr std::chrono::milliseconds kFirstSoundRetry{2000};
inline constexpr std::chrono::milliseconds kLongestSoundRetry{8000};

// The tone's sample at frame i of n: a sine from phase zero, faded in and out linearly.
inline std::int16_t ToneSample(std::uint32_t frequency, std::uint64_t i, std::uint64_t n) {
  constexpr double kAmplitude = 0.5 * 32767;
  constexpr std::uint64_t kFadeFrames = kToneRate / 1000;  // 1 ms in and out, against clicks
  // The phase from integers, so that it stays exact however long the tone.
  const std::uint64_t cycle = static_cast<std::uint64_t>(frequency) * i % kToneRate;
  double value =
      kAmplitude * std::sin(2 * std::numbers::pi * static_cast<double>(cycle) / kToneRate);
  const std::uint64_t fade = std::min(kFadeFrames, n / 2);
  const std::uint64_t edge = std::min(i, n - 1 - i);
  if (edge < fade) value *= static_cast<double>(edge) / static_cast<double>(fade);
  return static_cast<std::int16_t>(std::lround(value));
}

}  // namespace platform
