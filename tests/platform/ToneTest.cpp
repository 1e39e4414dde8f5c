// Beep against a real sound server: what reaches a null sink of the test's own, as its monitor
// hears it. The sink is loaded on the server the environment names, or on a private server
// when none answers (tests/support/SoundServer.h), so nothing sounds on the player's output.
// Without a server either way these tests are skipped, unless QUELLMAR_REQUIRE_SOUND=1 makes
// that a failure. The tests of a missing or broken server fake one and always run.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <numbers>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/ToneAndMessageBox.h"
#include "platform/pulse/Sound.h"
#include "tests/ranking/TestFiles.h"
#include "tests/support/FakeSoundServer.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/SoundServer.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using support::ScopedEnv;
using support::SoundControl;
using support::TestSink;

constexpr std::uint32_t kRate = 44100;
constexpr double kSamplesPerMs = kRate / 1000.0;
constexpr int kFullScale = 32767;

double MsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// What "returns promptly" allows: shorter than any wait of the sound layer's (1.5 s for a
// stalled server, 3 s to connect), so a call that waits for the server is caught, and long
// enough for a loaded machine. A guard against a hang, not a speed goal.
constexpr double kPromptMs = 1000;

// Polls until done holds, for up to timeout; whether it did.
template <class Done>
bool WaitUntil(Done done, milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  while (!done()) {
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(milliseconds(10));
  }
  return true;
}

bool SoundRequired() {
  const char* v = std::getenv("QUELLMAR_REQUIRE_SOUND");
  return v && std::strcmp(v, "1") == 0;
}

// Skips the test for want of sound, or fails it where sound is required.
#define SKIP_WITHOUT_SOUND(why)                                               \
  do {                                                                        \
    if (SoundRequired()) FAIL() << (why) << ", and QUELLMAR_REQUIRE_SOUND=1"; \
    GTEST_SKIP() << (why);                                                    \
  } while (0)

// One stretch of sound: samples above the threshold, with no gap longer than mergeGap.
struct Burst {
  std::size_t first = 0, last = 0;  // first and last sample above the threshold
  int peak = 0;
  std::size_t longestGap = 0;  // samples between two above the threshold, inside the burst
  int signChanges = 0;         // between successive samples above the threshold
  int steepest = 0;            // largest step between neighbours, from just before to just after
  double SpanMs() const { return static_cast<double>(last - first) / kSamplesPerMs; }
  double LongestGapMs() const { return static_cast<double>(longestGap) / kSamplesPerMs; }
};

std::vector<Burst> FindBursts(const std::vector<std::int16_t>& samples, int threshold,
                              std::size_t mergeGap) {
  std::vector<Burst> bursts;
  bool positive = false;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const int v = samples[i];
    if (std::abs(v) <= threshold) continue;
    if (bursts.empty() || i - bursts.back().last > mergeGap) {
      bursts.push_back({i, i, std::abs(v), 0, 0});
    } else {
      Burst& b = bursts.back();
      b.longestGap = std::max(b.longestGap, i - b.last - 1);
      if ((v > 0) != positive) ++b.signChanges;
      b.last = i;
      b.peak = std::max(b.peak, std::abs(v));
    }
    positive = v > 0;
  }
  for (Burst& b : bursts) {
    const std::size_t from = b.first > 0 ? b.first - 1 : 0;
    const std::size_t to = std::min(b.last + 1, samples.size() - 1);
    for (std::size_t i = from; i < to; ++i) {
      b.steepest = std::max(b.steepest, std::abs(samples[i + 1] - samples[i]));
    }
  }
  return bursts;
}

// Loudest sample of a recording.
int Peak(const std::vector<std::int16_t>& samples) {
  int peak = 0;
  for (std::int16_t s : samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
  return peak;
}

// What the recording holds: one burst per tone, each whole, at its frequency and without a
// click at either end.
struct Expected {
  const char* what;
  UINT frequency;
  UINT ms;
};

void ExpectTonesHeardWhole(const std::vector<std::int16_t>& samples,
                           const std::vector<Expected>& tones) {
  // A sink at full volume gives half full scale; much less would hardly be heard.
  const int loudest = Peak(samples);
  ASSERT_GE(loudest, kFullScale / 5);
  // A tenth of the tone's amplitude: far above the recording's noise (a null sink has none),
  // far below the tone. A quiet stretch shorter than 20 ms stays inside a burst: a sine's own
  // zero crossings stay under a tenth of its amplitude for 2 asin(0.1) / (2 pi f), 1.3 ms
  // at 25 Hz, and the beeps are 300 ms apart or more.
  const int threshold = loudest / 10;
  const std::vector<Burst> bursts =
      FindBursts(samples, threshold, static_cast<std::size_t>(20 * kSamplesPerMs));
  ASSERT_EQ(bursts.size(), tones.size()) << "one burst per beep and no other sound";

  for (std::size_t i = 0; i < bursts.size(); ++i) {
    const Expected& tone = tones[i];
    const Burst& b = bursts[i];
    SCOPED_TRACE(tone.what);
    const double f = tone.frequency;
    // Under the threshold near a zero crossing, on either side of it.
    const double crossingMs = std::asin(0.1) / (2 * std::numbers::pi * f) * 1000;
    // Each end may lose its 1 ms fade and, if the sine passes zero there, the time it stays
    // under the threshold; nothing can make a tone longer. Two samples for the rounding.
    const double slackMs = 2 / kSamplesPerMs;
    EXPECT_GE(b.SpanMs(), tone.ms - 2 * (1 + crossingMs) - slackMs);
    EXPECT_LE(b.SpanMs(), tone.ms + slackMs);
    // No piece missing inside: the only quiet stretches are the zero crossings (a lost
    // piece of the tone would be at least a write's worth, milliseconds).
    EXPECT_LE(b.LongestGapMs(), 2 * crossingMs + 0.25);
    // A sine of f Hz changes sign 2 f times a second, give or take one at the ends and a
    // percent of the frequency.
    const double expectedChanges = 2 * f * tone.ms / 1000;
    EXPECT_NEAR(b.signChanges, expectedChanges, 1 + expectedChanges / 100);
    EXPECT_GE(b.peak, loudest / 2);
    // No click: a sine of amplitude A moves at most A * 2 pi f per second, and the 1 ms fade
    // adds at most A per millisecond. A tone cut off without the fade jumps by up to A.
    const double perSample = 2 * std::numbers::pi * f / kRate + 1 / kSamplesPerMs;
    EXPECT_LE(b.steepest, 1.2 * loudest * perSample + 2);
  }
}

// Each test starts as a new run would: no connection, no remembered failure, and a sink of
// its own that nothing else plays into.
class ToneOnTheSink : public ::testing::Test {
 protected:
  explicit ToneOnTheSink(TestSink::Where where = TestSink::Where::Anywhere) : where_(where) {}

  void SetUp() override {
    platform::CloseSound();
    if (const std::string error = sink_.Start(where_); !error.empty()) SKIP_WITHOUT_SOUND(error);
  }
  void TearDown() override { platform::CloseSound(); }

  TestSink sink_;

 private:
  TestSink::Where where_;
};

// How a step of a recording begins.
enum class Run {
  Going,       // the run goes on
  Prepared,    // a new run, its stream ready
  Background,  // a new run: StartSound, then the beep as soon as a window could be up
};

struct Step {
  const char* what;
  Run run;
  int pauseMs;  // silence before the step
  UINT frequency;
  UINT ms;
};

const Step kSteps[] = {
    {"the first beep of a run", Run::Prepared, 0, 25, 30},
    {"the press beep", Run::Going, 300, 50, 3},
    {"the removal beep", Run::Going, 300, 25, 30},
    {"a tone longer than is written at once", Run::Going, 300, 440, 1500},
    {"the press beep, long after the last", Run::Going, 1500, 50, 3},
    {"the removal beep, long after the last", Run::Going, 1500, 25, 30},
    {"the first press of a run, while its window opens", Run::Background, 300, 1000, 60},
};

TEST_F(ToneOnTheSink, EveryBeepIsHeardWholeAtItsFrequency) {
  support::MonitorRecorder recorder;
  ASSERT_EQ(recorder.Start(sink_.monitor()), "");
  ASSERT_TRUE(recorder.WaitUntilSteady()) << "the monitor does not deliver as it plays";
  std::vector<Expected> tones;
  for (const Step& step : kSteps) {
    SCOPED_TRACE(step.what);
    std::this_thread::sleep_for(milliseconds(step.pauseMs));
    if (step.run != Run::Going) platform::CloseSound();
    if (step.run == Run::Prepared) {
      ASSERT_TRUE(platform::PrepareSound());
    }
    if (step.run == Run::Background) {
      platform::StartSound();
      std::this_thread::sleep_for(milliseconds(300));
    }
    const auto start = Clock::now();
    EXPECT_EQ(Beep(step.frequency, step.ms), TRUE);
    // It returns when the tone is over, not when it has been handed on.
    EXPECT_GE(MsSince(start), step.ms);
    tones.push_back({step.what, step.frequency, step.ms});
  }
  std::this_thread::sleep_for(milliseconds(300));
  const std::vector<std::int16_t> samples = recorder.Stop();
  ASSERT_FALSE(recorder.failed());
  ExpectTonesHeardWhole(samples, tones);
}

// The stream stays running between beeps: a sink with nothing running is suspended by
// module-suspend-on-idle (desktops load it, and so does .ci/run), and a sink waking from
// suspension delays the next tone or, on some devices, swallows its start.
TEST_F(ToneOnTheSink, TheSinkStaysAwakeBetweenBeepsAndIsReleasedOnClose) {
  SoundControl server(sink_.address());
  ASSERT_TRUE(server.ok());
  const auto suspended = [](pa_sink_state_t s) { return s == PA_SINK_SUSPENDED; };
  // Left alone, the new sink is suspended (after the second its own setting asks for, or
  // the server's timeout): otherwise this test would prove nothing.
  const auto idle = Clock::now();
  if (server.AwaitSink(sink_.name(), suspended, milliseconds(30000)) != PA_SINK_SUSPENDED) {
    SKIP_WITHOUT_SOUND("nothing suspends an idle sink on this server");
  }
  // Each wait below is longer than the sink took to be suspended.
  const auto wait = milliseconds(std::max(1500, static_cast<int>(MsSince(idle)) + 500));

  ASSERT_TRUE(platform::PrepareSound());
  std::this_thread::sleep_for(wait);
  EXPECT_EQ(server.SinkInfo(sink_.name())->state, PA_SINK_RUNNING);
  ASSERT_EQ(Beep(50, 3), TRUE);
  std::this_thread::sleep_for(wait);
  EXPECT_EQ(server.SinkInfo(sink_.name())->state, PA_SINK_RUNNING);

  platform::CloseSound();
  EXPECT_EQ(server.AwaitSink(sink_.name(), suspended, wait + milliseconds(30000)),
            PA_SINK_SUSPENDED);
}

// A server of the test's own, so it can be frozen, killed and started again.
class ToneOnAPrivateServer : public ToneOnTheSink {
 protected:
  ToneOnAPrivateServer() : ToneOnTheSink(TestSink::Where::PrivateServer) {}

  // Beeps every 100 ms until one is heard, for up to timeout; each must return in bounded
  // time whatever the server does. Returns the time it took, or nothing.
  std::optional<double> BeepUntilHeard(milliseconds timeout) {
    const auto start = Clock::now();
    while (MsSince(start) < static_cast<double>(timeout.count())) {
      const auto beep = Clock::now();
      const BOOL heard = Beep(50, 3);
      EXPECT_LT(MsSince(beep), kPromptMs);
      if (heard) return MsSince(start);
      std::this_thread::sleep_for(milliseconds(100));
    }
    return std::nullopt;
  }
};

TEST_F(ToneOnAPrivateServer, AServerThatStopsAnsweringCostsABeepNoMoreThanAWorkingOne) {
  ASSERT_TRUE(platform::PrepareSound());
  ASSERT_EQ(Beep(50, 3), TRUE);
  ASSERT_TRUE(sink_.server()->Pause());
  // Beeps over twice as long as a question may go unanswered: none is heard, none hangs.
  const auto start = Clock::now();
  for (int beeps = 0; beeps < 20 || MsSince(start) < 3500; ++beeps) {
    const auto beep = Clock::now();
    EXPECT_EQ(Beep(25, 30), FALSE);
    EXPECT_LT(MsSince(beep), kPromptMs);
    std::this_thread::sleep_for(milliseconds(100));
  }
  ASSERT_TRUE(sink_.server()->Resume());
  // Given up as stalled, the connection is made again after the back-off.
  EXPECT_TRUE(BeepUntilHeard(milliseconds(60000)).has_value());
}

TEST_F(ToneOnAPrivateServer, SoundComesBackWhenTheServerIsRestarted) {
  ASSERT_TRUE(platform::PrepareSound());
  // Playing before the server goes; on a loaded machine the first tone may wait longer than a
  // beep waits for its stream.
  ASSERT_TRUE(BeepUntilHeard(milliseconds(60000)).has_value());
  sink_.server()->Stop();
  const auto gone = Clock::now();
  EXPECT_EQ(Beep(50, 3), FALSE);
  EXPECT_LT(MsSince(gone), kPromptMs);
  ASSERT_EQ(sink_.server()->Start(), "");
  ASSERT_EQ(sink_.Load(), "");
  ASSERT_TRUE(BeepUntilHeard(milliseconds(60000)).has_value());

  // Heard whole on the new server, not just accepted by it. (A beep that gave up waiting may
  // still have sounded, so the recording starts once the connection is back.)
  support::MonitorRecorder recorder;
  ASSERT_EQ(recorder.Start(sink_.monitor()), "");
  ASSERT_TRUE(recorder.WaitUntilSteady());
  EXPECT_EQ(Beep(50, 3), TRUE);
  std::this_thread::sleep_for(milliseconds(300));
  EXPECT_EQ(Beep(25, 30), TRUE);
  std::this_thread::sleep_for(milliseconds(300));
  const std::vector<std::int16_t> samples = recorder.Stop();
  ASSERT_FALSE(recorder.failed());
  ExpectTonesHeardWhole(samples, {{"the press beep", 50, 3}, {"the removal beep", 25, 30}});
}

using FakeServer = support::FakeSoundServer;

// Points the client library at the fake server, with everything it might look at or create
// in the test's folder.
struct FakeEnvironment {
  FakeEnvironment(const testfiles::TempFolder& folder, const std::string& socketPath)
      : server("PULSE_SERVER", ("unix:" + socketPath).c_str()),
        runtime("XDG_RUNTIME_DIR", folder.path().c_str()),
        home("HOME", folder.path().c_str()) {}
  ScopedEnv server, runtime, home;
};

TEST(ToneWithoutServer, StartUpNeverWaitsAndBeepsTryOnceUntilTheBackOff) {
  const struct {
    const char* what;
    FakeServer::Kind kind;
  } cases[] = {
      {"no server", FakeServer::Kind::Missing},
      {"a server that hangs up", FakeServer::Kind::HangsUp},
      {"a server that never answers", FakeServer::Kind::Silent},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testfiles::TempFolder folder;
    const std::string socketPath = folder / "native";
    FakeServer server(c.kind, socketPath);
    ASSERT_TRUE(server.ok()) << "cannot listen on " << socketPath;
    FakeEnvironment env(folder, socketPath);
    platform::CloseSound();

    // The bounds guard against a wait for the server, which would take seconds; they are
    // not speed goals.
    auto start = Clock::now();
    platform::StartSound();
    EXPECT_LT(MsSince(start), kPromptMs);

    // Each beep waits for the connection at most as long as its tone, then plays silently.
    start = Clock::now();
    for (int turn = 0; turn < 20; ++turn) {
      EXPECT_EQ(Beep(50, 3), FALSE);
      EXPECT_EQ(Beep(25, 30), FALSE);
    }
    EXPECT_LT(MsSince(start), 20 * 33 + kPromptMs);
    // One try until the back-off has passed, not one per beep.
    if (c.kind != FakeServer::Kind::Missing) {
      EXPECT_EQ(server.accepted(), 1);
    }
    platform::CloseSound();
  }
}

TEST(ToneWithoutServer, AFailedConnectionIsTriedAgainAfterABackOff) {
  testfiles::TempFolder folder;
  const std::string socketPath = folder / "native";
  FakeServer server(FakeServer::Kind::HangsUp, socketPath);
  ASSERT_TRUE(server.ok()) << "cannot listen on " << socketPath;
  FakeEnvironment env(folder, socketPath);
  platform::CloseSound();
  // Each back-off counts from a failure that came after the time noted here, so a beep that
  // returned within the back-off of that time cannot have tried; on a machine too loaded to
  // beep within it, the count is not asked.
  const auto firstTry = Clock::now();
  EXPECT_FALSE(platform::PrepareSound());
  ASSERT_EQ(server.accepted(), 1);

  // Beeps within the first back-off (2 s) do not try.
  auto lastBeep = Clock::now();
  while (MsSince(firstTry) < 1500) {
    EXPECT_EQ(Beep(50, 3), FALSE);
    lastBeep = Clock::now();
    std::this_thread::sleep_for(milliseconds(50));
  }
  if (lastBeep - firstTry < milliseconds(2000)) {
    EXPECT_EQ(server.accepted(), 1);
  }
  // The first beep after it does, in the background, and returns as promptly.
  std::this_thread::sleep_for(milliseconds(800));
  auto beep = Clock::now();
  EXPECT_EQ(Beep(50, 3), FALSE);
  EXPECT_LT(MsSince(beep), kPromptMs);
  auto secondTry = beep;  // the try comes after the beep began, and after every poll that missed it
  EXPECT_TRUE(WaitUntil(
      [&] {
        if (server.accepted() >= 2) return true;
        secondTry = Clock::now();
        return false;
      },
      milliseconds(30000)));
  EXPECT_EQ(server.accepted(), 2);
  // Later beeps do not try again at once, nor after the first back-off: the next is longer
  // (4 s).
  while (MsSince(secondTry) < 2200) {
    EXPECT_EQ(Beep(50, 3), FALSE);
    lastBeep = Clock::now();
    std::this_thread::sleep_for(milliseconds(50));
  }
  if (lastBeep - secondTry < milliseconds(4000)) {
    EXPECT_EQ(server.accepted(), 2);
  }
  platform::CloseSound();
}

// Run in a fresh process as an unprivileged user (the client library never starts a server
// for root anyway), with a client configuration that asks for a server to be started on
// demand by a stand-in that leaves a mark in folder. Exits 0 if no server was started.
int BeepWhereAServerWouldBeStarted(const std::string& folder) {
  const std::string mark = folder + "/started";
  const std::string binary = folder + "/fake-pulseaudio";
  const std::string config = folder + "/client.conf";
  auto write = [](const std::string& path, const std::string& text) {
    std::FILE* f = std::fopen(path.c_str(), "w");
    if (!f) return false;
    const bool written = std::fputs(text.c_str(), f) >= 0;
    return std::fclose(f) == 0 && written;
  };
  const bool ready = write(binary, "#!/bin/sh\n: > '" + mark + "'\nexit 1\n") &&
                     chmod(binary.c_str(), 0755) == 0 &&
                     write(config, "autospawn = yes\ndaemon-binary = " + binary + "\n") &&
                     (geteuid() != 0 || chown(folder.c_str(), 65534, 65534) == 0);
  const std::string dropped = ready ? testfiles::DropRoot() : "cannot set up " + folder;
  if (!dropped.empty()) {
    std::fprintf(stderr, "%s\n", dropped.c_str());
    return 2;
  }
  // Else the stand-in could not leave its mark, and the test would pass for nothing.
  if (access(folder.c_str(), W_OK | X_OK) != 0) {
    std::fprintf(stderr, "the unprivileged user cannot write in %s\n", folder.c_str());
    return 2;
  }
  setenv("PULSE_CLIENTCONFIG", config.c_str(), 1);
  setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
  setenv("HOME", folder.c_str(), 1);
  unsetenv("PULSE_SERVER");
  unsetenv("PULSE_RUNTIME_PATH");
  unsetenv("DISPLAY");
  const BOOL sounded = Beep(50, 3);
  const bool started = testfiles::Exists(mark);
  if (started) std::fprintf(stderr, "Beep started a sound server\n");
  if (sounded) std::fprintf(stderr, "Beep found a sound server where none should be\n");
  return started || sounded ? 1 : 0;
}

TEST(ToneWithoutServer, BeepNeverStartsAServer) {
  if (testfiles::Exists("/run/pulse/native") || testfiles::Exists("/var/run/pulse/native")) {
    GTEST_SKIP() << "a system-wide sound server answers before any would be started";
  }
  // The folder is made and removed here, by the test's own user: the child gives up root,
  // and may not remove anything from TMPDIR then. The re-executed child runs this body
  // again, and finds the folder named in its environment.
  static const char* kFolderVariable = "QUELLMAR_TEST_NO_AUTOSPAWN_FOLDER";
  std::optional<testfiles::TempFolder> folder;
  std::optional<support::ScopedEnv> named;
  if (!std::getenv(kFolderVariable)) {
    folder.emplace();
    named.emplace(kFolderVariable, folder->path().string());
  }
  const std::string path = std::getenv(kFolderVariable);
  // Re-executed rather than forked: the client library refuses to work in a forked child
  // of a process that has used it, which would hide the very start being tested.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(_exit(BeepWhereAServerWouldBeStarted(path)), ::testing::ExitedWithCode(0), "");
}

}  // namespace
