// Beep on Windows: a real tone through winmm, recorded from the sink it plays on.
#include <gtest/gtest.h>

#include "platform/Backend.h"
#include "platform/ToneAndMessageBox.h"
#include "tests/support/CaseName.h"
#include "tests/win32/Recorder.h"

namespace {

using win32test::Burst;
using win32test::Recorder;

struct Tone {
  DWORD frequency, ms;
  friend void PrintTo(const Tone& t, std::ostream* os) { *os << t.frequency << "Hz/" << t.ms; }
};

class BeepTone : public testing::TestWithParam<Tone> {};

// The game's own tones, whose frequencies are too low to count on, and two that can be told
// apart by their frequency and length.
TEST_P(BeepTone, IsHeardWholeAndBeepReturnsAfterIt) {
  const Tone tone = GetParam();
  Recorder recorder(3);
  const std::string error = recorder.Start();
  if (!error.empty()) {
    if (win32test::SoundRequired()) FAIL() << error;
    GTEST_SKIP() << error << " (QUELLMAR_REQUIRE_SOUND=1 makes this a failure)";
  }
  ASSERT_TRUE(recorder.WaitUntilFlowing()) << "the capture device delivers nothing";
  // The device opens in the background, as at the game's start; a beep of no length says
  // whether it is ready.
  platform::StartSound();
  for (const DWORD since = GetTickCount(); !::Beep(1000, 0) && GetTickCount() - since < 5000;)
    Sleep(10);
  ASSERT_TRUE(::Beep(1000, 0)) << "the device did not open in 5 s";

  const DWORD start = GetTickCount();
  ASSERT_TRUE(::Beep(tone.frequency, tone.ms));
  // Returns when the tone has been played, not when it has been handed over.
  EXPECT_GE(GetTickCount() - start, tone.ms);
  Sleep(300);
  const std::vector<std::int16_t> samples = recorder.Stop();

  const std::vector<Burst> bursts = win32test::FindBursts(samples, 1000, 441);
  ASSERT_EQ(bursts.size(), 1u) << "bursts of sound in " << samples.size() << " samples";
  const Burst& b = bursts[0];
  // Half of full scale less what the fades and the sine's own shape leave of a short tone.
  EXPECT_GT(b.peak, tone.ms >= 10 ? 14000 : 5000);
  EXPECT_LT(b.peak, 18000);
  if (tone.frequency >= 400) {
    EXPECT_NEAR(b.SoundingMs(), tone.ms, 3.0);
    const double cycles = b.signChanges / 2.0;
    EXPECT_NEAR(cycles, tone.frequency * tone.ms / 1000.0,
                tone.frequency * tone.ms / 1000.0 * 0.05);
  }
}

INSTANTIATE_TEST_SUITE_P(Tones, BeepTone,
                         testing::Values(Tone{440, 200}, Tone{1000, 50}, Tone{25, 30}, Tone{50, 3}),
                         [](const auto& info) {
                           return support::CaseName(info.param.frequency, "HzFor", info.param.ms,
                                                    "ms");
                         });

TEST(Beep, RefusesFrequenciesTheOutputCannotCarry) {
  EXPECT_FALSE(::Beep(0, 10));
  EXPECT_FALSE(::Beep(30000, 10));
}

}  // namespace
