// Beep against a real sound server: what reaches the default sink, as its monitor hears it.
// Without a server these tests are skipped, unless QUELLMAR_REQUIRE_SOUND=1 makes that a
// failure. The tests without a server fake one (or its absence) and always run.
#include <gtest/gtest.h>
#include <poll.h>
#include <pulse/pulseaudio.h>
#include <pulse/simple.h>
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
#include <mutex>
#include <numbers>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/Effects.h"
#include "platform/pulse/Sound.h"
#include "tests/ranking/TestFiles.h"
#include "tests/support/ScopedEnv.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr std::uint32_t kRate = 44100;
constexpr double kSamplesPerMs = kRate / 1000.0;
constexpr int kFullScale = 32767;

double MsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

bool SoundRequired() {
  const char* v = std::getenv("QUELLMAR_REQUIRE_SOUND");
  return v && std::strcmp(v, "1") == 0;
}

using support::ScopedEnv;

// Records the default sink's monitor, 16-bit mono at the tone's rate, on a thread of its own.
class Recorder {
 public:
  ~Recorder() { Stop(); }

  // Empty on success, else why not.
  std::string Start() {
    const pa_sample_spec format{PA_SAMPLE_S16NE, kRate, 1};
    pa_buffer_attr attr;
    attr.maxlength = static_cast<std::uint32_t>(-1);
    attr.tlength = attr.prebuf = attr.minreq = static_cast<std::uint32_t>(-1);
    attr.fragsize = kRate / 100 * sizeof(std::int16_t);  // 10 ms pieces
    int error = 0;
    simple_ = pa_simple_new(nullptr, "quellmar-tone-test", PA_STREAM_RECORD, "@DEFAULT_MONITOR@",
                            "monitor", &format, nullptr, &attr, &error);
    if (!simple_) return std::string("cannot record the monitor: ") + pa_strerror(error);
    thread_ = std::thread([this] {
      std::int16_t piece[kRate / 100];
      while (!stop_) {
        int error = 0;
        if (pa_simple_read(simple_, piece, sizeof piece, &error) < 0) {
          failed_ = true;
          return;
        }
        {
          std::lock_guard<std::mutex> guard(mutex_);
          samples_.insert(samples_.end(), std::begin(piece), std::end(piece));
        }
        received_ = true;
      }
    });
    return {};
  }

  // The sink's monitor only starts delivering once the sink renders; until then a beep
  // would be heard by nobody.
  bool WaitUntilFlowing() {
    const auto start = Clock::now();
    while (!received_ && !failed_ && MsSince(start) < 10000)
      std::this_thread::sleep_for(milliseconds(5));
    return received_;
  }

  std::vector<std::int16_t> Stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (simple_) pa_simple_free(simple_);
    simple_ = nullptr;
    std::lock_guard<std::mutex> guard(mutex_);
    return samples_;
  }

  bool failed() const { return failed_; }

 private:
  pa_simple* simple_ = nullptr;
  std::thread thread_;
  std::atomic<bool> stop_{false}, received_{false}, failed_{false};
  std::mutex mutex_;
  std::vector<std::int16_t> samples_;
};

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

// The server's view of the default sink, asked over a connection of the test's own.
class Server {
 public:
  Server() : loop_(pa_mainloop_new()) {
    context_ = pa_context_new(pa_mainloop_get_api(loop_), "quellmar-tone-test");
    if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) return;
    RunUntil([this] {
      const pa_context_state_t s = pa_context_get_state(context_);
      return s == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(s);
    });
  }
  ~Server() {
    pa_context_disconnect(context_);
    pa_context_unref(context_);
    pa_mainloop_free(loop_);
  }
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  std::optional<pa_sink_state_t> SinkState() {
    struct Query {
      bool done = false;
      std::optional<pa_sink_state_t> state;
    } query;
    if (pa_context_get_state(context_) != PA_CONTEXT_READY) return std::nullopt;
    pa_operation* op = pa_context_get_sink_info_by_name(
        context_, "@DEFAULT_SINK@",
        [](pa_context*, const pa_sink_info* info, int eol, void* data) {
          auto* q = static_cast<Query*>(data);
          if (eol) {
            q->done = true;
          } else if (info) {
            q->state = info->state;
          }
        },
        &query);
    if (!op) return std::nullopt;
    RunUntil([&] { return query.done; });
    pa_operation_unref(op);
    return query.state;
  }

  // Asks until the sink is in a running (or a not running) state, for up to three seconds.
  std::optional<pa_sink_state_t> AwaitSink(bool running) {
    std::optional<pa_sink_state_t> state;
    const auto start = Clock::now();
    do {
      state = SinkState();
      if (state && (*state == PA_SINK_RUNNING) == running) break;
      std::this_thread::sleep_for(milliseconds(20));
    } while (MsSince(start) < 3000);
    return state;
  }

 private:
  template <class Done>
  void RunUntil(Done done) {
    const auto start = Clock::now();
    while (!done() && MsSince(start) < 5000) {
      if (pa_mainloop_iterate(loop_, 0, nullptr) < 0) return;
      std::this_thread::sleep_for(milliseconds(1));
    }
  }

  pa_mainloop* loop_;
  pa_context* context_ = nullptr;
};

// Where the client library keeps the cookie it shows the server, and makes one if there is none.
std::string CookiePath() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  const char* home = std::getenv("HOME");
  if (config && *config) return std::string(config) + "/pulse/cookie";
  return std::string(home ? home : "") + "/.config/pulse/cookie";
}

// Each test starts as a new run would: no connection, no remembered failure.
class ToneOnTheSink : public ::testing::Test {
 protected:
  void SetUp() override {
    // A server on a local socket lets its own user in without a cookie; one the client
    // library has to make goes into the test's folder, not the home folder.
    if (!std::getenv("PULSE_COOKIE") && !testfiles::Exists(CookiePath())) {
      cookie_.emplace("PULSE_COOKIE", (folder_ / "cookie").c_str());
    }
    platform::CloseSound();
    if (!platform::PrepareSound()) {
      if (SoundRequired()) FAIL() << "no sound server reachable, and QUELLMAR_REQUIRE_SOUND=1";
      GTEST_SKIP() << "no sound server reachable";
    }
  }
  void TearDown() override { platform::CloseSound(); }

 private:
  testfiles::TempFolder folder_;
  std::optional<ScopedEnv> cookie_;
};

// The beeps of one recording, in order. A fresh step starts a new run (the connection
// closed), with PrepareSound as the application calls it at start-up or with Beep alone.
struct Step {
  const char* what;
  bool fresh;
  bool prepare;
  int pauseMs;  // silence before the step
  UINT frequency;
  UINT ms;
};

const Step kSteps[] = {
    {"the first beep, right after start-up", true, true, 0, 25, 30},
    {"the press beep", false, false, 300, 50, 3},
    {"the removal beep", false, false, 300, 25, 30},
    {"a long tone, written in many pieces", false, false, 300, 440, 400},
    {"the press beep, seconds after the last", false, false, 3000, 50, 3},
    {"the removal beep, seconds after the last", false, false, 3000, 25, 30},
    {"the first beep of a run that never prepared", true, false, 300, 1000, 60},
};

TEST_F(ToneOnTheSink, EveryBeepIsHeardWholeAtItsFrequency) {
  Recorder recorder;
  const std::string error = recorder.Start();
  ASSERT_EQ(error, "");
  ASSERT_TRUE(recorder.WaitUntilFlowing()) << "the monitor delivers nothing";
  for (const Step& step : kSteps) {
    SCOPED_TRACE(step.what);
    std::this_thread::sleep_for(milliseconds(step.pauseMs));
    if (step.fresh) platform::CloseSound();
    if (step.prepare) {
      ASSERT_TRUE(platform::PrepareSound());
    }
    const auto start = Clock::now();
    EXPECT_EQ(Beep(step.frequency, step.ms), TRUE);
    // It returns when the tone is over, not when it has been handed on.
    EXPECT_GE(MsSince(start), step.ms);
  }
  std::this_thread::sleep_for(milliseconds(300));
  const std::vector<std::int16_t> samples = recorder.Stop();
  ASSERT_FALSE(recorder.failed());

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
  ASSERT_EQ(bursts.size(), std::size(kSteps)) << "one burst per beep and no other sound";

  for (std::size_t i = 0; i < bursts.size(); ++i) {
    const Step& step = kSteps[i];
    const Burst& b = bursts[i];
    SCOPED_TRACE(step.what);
    const double f = step.frequency;
    // Under the threshold near a zero crossing, on either side of it.
    const double crossingMs = std::asin(0.1) / (2 * std::numbers::pi * f) * 1000;
    // Each end may lose its 1 ms fade and, if the sine passes zero there, the time it stays
    // under the threshold; nothing can make a tone longer. Two samples for the rounding.
    const double slackMs = 2 / kSamplesPerMs;
    EXPECT_GE(b.SpanMs(), step.ms - 2 * (1 + crossingMs) - slackMs);
    EXPECT_LE(b.SpanMs(), step.ms + slackMs);
    // No piece missing inside: the only quiet stretches are the zero crossings (a lost
    // piece of the tone would be at least a write's worth, milliseconds).
    EXPECT_LE(b.LongestGapMs(), 2 * crossingMs + 0.25);
    // A sine of f Hz changes sign 2 f times a second, give or take one at the ends and a
    // percent of the frequency.
    const double expectedChanges = 2 * f * step.ms / 1000;
    EXPECT_NEAR(b.signChanges, expectedChanges, 1 + expectedChanges / 100);
    EXPECT_GE(b.peak, loudest / 2);
    // No click: a sine of amplitude A moves at most A * 2 pi f per second, and the 1 ms fade
    // adds at most A per millisecond. A tone cut off without the fade jumps by up to A.
    const double perSample = 2 * std::numbers::pi * f / kRate + 1 / kSamplesPerMs;
    EXPECT_LE(b.steepest, 1.2 * loudest * perSample + 2);
  }
}

// The idle stream is left running, never corked: a sink with nothing running is suspended
// by module-suspend-on-idle (desktops load it), and a sink waking from suspension delays the
// next tone or, on some devices, swallows its start.
TEST_F(ToneOnTheSink, TheSinkStaysAwakeBetweenBeepsAndIsReleasedOnClose) {
  Server server;
  platform::CloseSound();
  const std::optional<pa_sink_state_t> before = server.AwaitSink(false);
  ASSERT_TRUE(before.has_value()) << "cannot ask the server about its default sink";
  if (*before == PA_SINK_RUNNING) GTEST_SKIP() << "another client keeps the sink running";

  // Started at start-up, before any beep, and still running well after its silence.
  ASSERT_TRUE(platform::PrepareSound());
  std::this_thread::sleep_for(milliseconds(1500));
  EXPECT_EQ(server.SinkState(), PA_SINK_RUNNING);
  ASSERT_EQ(Beep(50, 3), TRUE);
  std::this_thread::sleep_for(milliseconds(1500));
  EXPECT_EQ(server.SinkState(), PA_SINK_RUNNING);

  platform::CloseSound();
  const std::optional<pa_sink_state_t> after = server.AwaitSink(false);
  ASSERT_TRUE(after.has_value());
  EXPECT_NE(*after, PA_SINK_RUNNING);
}

// A unix socket in a folder of its own, standing for a sound server that is missing, that
// hangs up at once, or that takes the connection and never says a word.
class FakeServer {
 public:
  enum class Kind { Missing, HangsUp, Silent };

  FakeServer(Kind kind, const std::string& path) : kind_(kind) {
    if (kind == Kind::Missing) return;
    fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.c_str());
    if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        listen(fd_, 8) != 0) {
      ADD_FAILURE() << "cannot listen on " << path << ": " << std::strerror(errno);
      return;
    }
    thread_ = std::thread([this] {
      while (!stop_) {
        pollfd p{fd_, POLLIN, 0};
        if (poll(&p, 1, 10) <= 0) continue;
        const int client = accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) continue;
        ++accepted_;
        if (kind_ == Kind::HangsUp) {
          close(client);
        } else {
          held_.push_back(client);
        }
      }
    });
  }
  ~FakeServer() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    for (int c : held_) close(c);
    if (fd_ >= 0) close(fd_);
  }
  FakeServer(const FakeServer&) = delete;
  FakeServer& operator=(const FakeServer&) = delete;

  int accepted() const { return accepted_; }

 private:
  Kind kind_;
  int fd_ = -1;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::atomic<int> accepted_{0};
  std::vector<int> held_;  // only the accepting thread touches it until the join
};

TEST(ToneWithoutServer, BeepReturnsAtOnceAndTheFailureIsRemembered) {
  const struct {
    const char* what;
    FakeServer::Kind kind;
    double firstCallBoundMs;  // guards against a hang, not a speed goal
  } cases[] = {
      {"no server", FakeServer::Kind::Missing, 1000},
      {"a server that hangs up", FakeServer::Kind::HangsUp, 1000},
      // The connection attempt waits for an answer up to its deadline, once.
      {"a server that never answers", FakeServer::Kind::Silent, 5000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testfiles::TempFolder folder;
    const std::string socketPath = folder / "native";
    FakeServer server(c.kind, socketPath);
    // Everything the client library might look at or create stays in the folder.
    ScopedEnv pulseServer("PULSE_SERVER", ("unix:" + socketPath).c_str());
    ScopedEnv runtime("XDG_RUNTIME_DIR", folder.path().c_str());
    ScopedEnv home("HOME", folder.path().c_str());
    platform::CloseSound();

    // The first Beep of a run that never prepared opens the connection itself.
    auto start = Clock::now();
    EXPECT_EQ(Beep(50, 3), FALSE);
    EXPECT_LT(MsSince(start), c.firstCallBoundMs);

    start = Clock::now();
    EXPECT_FALSE(platform::PrepareSound());
    for (int turn = 0; turn < 20; ++turn) {
      EXPECT_EQ(Beep(50, 3), FALSE);
      EXPECT_EQ(Beep(25, 30), FALSE);
    }
    // Forty beeps that wait for nothing; they would take 1.3 s of tone if they did.
    EXPECT_LT(MsSince(start), 1000);
    // One try for the whole run, not one per beep.
    if (c.kind != FakeServer::Kind::Missing) {
      EXPECT_EQ(server.accepted(), 1);
    }
    platform::CloseSound();
  }
}

// Run in a fresh process as an unprivileged user (the client library never starts a server
// for root anyway), with a client configuration that asks for a server to be started on
// demand by a stand-in that leaves a mark. Exits 0 if no server was started.
int BeepWhereAServerWouldBeStarted() {
  const char* base = std::getenv("TMPDIR");
  std::string folder = std::string(base && *base ? base : "/tmp") + "/quellmar-test.XXXXXX";
  if (!mkdtemp(folder.data())) return 2;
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
    testfiles::RemoveTree(folder);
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
  testfiles::RemoveTree(folder);
  if (started) std::fprintf(stderr, "Beep started a sound server\n");
  if (sounded) std::fprintf(stderr, "Beep found a sound server where none should be\n");
  return started || sounded ? 1 : 0;
}

TEST(ToneWithoutServer, BeepNeverStartsAServer) {
  if (testfiles::Exists("/run/pulse/native") || testfiles::Exists("/var/run/pulse/native")) {
    GTEST_SKIP() << "a system-wide sound server answers before any would be started";
  }
  // Re-executed rather than forked: the client library refuses to work in a forked child
  // of a process that has used it, which would hide the very start being tested.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(_exit(BeepWhereAServerWouldBeStarted()), ::testing::ExitedWithCode(0), "");
}

}  // namespace
