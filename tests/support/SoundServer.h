// A sound server and a null sink of the tests' own, so that tone tests and benchmarks hear
// what Beep plays and never play it on the player's own output.
//
// TestSink loads a null sink on the server that the environment names (the desktop's
// PulseAudio or PipeWire's PulseAudio service, or the one .ci/run starts) and points this
// process's streams at it through PULSE_SINK; where no server answers it starts a private
// PulseAudio in a temporary folder first. The sink is unloaded and a private server ended
// when the TestSink goes. Every wait here has a deadline.
#pragma once

#include <fcntl.h>
#include <pulse/pulseaudio.h>
#include <pulse/simple.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/ScopedEnv.h"
#include "tests/support/Spawn.h"
#include "tests/support/TempFolder.h"

namespace support {

// A short-lived control connection to a server (the environment's when address is empty),
// driven synchronously; each call gives up after 15 s, a bound for a loaded machine.
class SoundControl {
 public:
  explicit SoundControl(const std::string& address = "") : loop_(pa_mainloop_new()) {
    context_ = pa_context_new(pa_mainloop_get_api(loop_), "quellmar-test-control");
    if (!context_ || pa_context_connect(context_, address.empty() ? nullptr : address.c_str(),
                                        PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
      return;
    }
    RunUntil([this] {
      const pa_context_state_t s = pa_context_get_state(context_);
      return s == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(s);
    });
  }
  ~SoundControl() {
    if (context_) {
      pa_context_disconnect(context_);
      pa_context_unref(context_);
    }
    pa_mainloop_free(loop_);
  }
  SoundControl(const SoundControl&) = delete;
  SoundControl& operator=(const SoundControl&) = delete;

  bool ok() const { return context_ && pa_context_get_state(context_) == PA_CONTEXT_READY; }

  std::optional<std::uint32_t> LoadModule(const std::string& name, const std::string& args) {
    struct Result {
      bool done = false;
      std::uint32_t index = PA_INVALID_INDEX;
    } result;
    if (!ok()) return std::nullopt;
    pa_operation* op = pa_context_load_module(
        context_, name.c_str(), args.c_str(),
        [](pa_context*, std::uint32_t index, void* r) {
          static_cast<Result*>(r)->index = index;
          static_cast<Result*>(r)->done = true;
        },
        &result);
    if (!Finish(op, result.done) || result.index == PA_INVALID_INDEX) return std::nullopt;
    return result.index;
  }

  bool UnloadModule(std::uint32_t index) {
    struct Result {
      bool done = false, ok = false;
    } result;
    if (!ok()) return false;
    pa_operation* op = pa_context_unload_module(
        context_, index,
        [](pa_context*, int success, void* r) {
          static_cast<Result*>(r)->ok = success != 0;
          static_cast<Result*>(r)->done = true;
        },
        &result);
    return Finish(op, result.done) && result.ok;
  }

  struct Sink {
    pa_sink_state_t state;
    pa_usec_t configuredLatency;  // what the streams on it asked for, as the server set it
  };
  std::optional<Sink> SinkInfo(const std::string& name) {
    struct Result {
      bool done = false;
      std::optional<Sink> sink;
    } result;
    if (!ok()) return std::nullopt;
    pa_operation* op = pa_context_get_sink_info_by_name(
        context_, name.c_str(),
        [](pa_context*, const pa_sink_info* info, int eol, void* r) {
          auto* result = static_cast<Result*>(r);
          if (eol) {
            result->done = true;
          } else if (info) {
            result->sink = Sink{info->state, info->configured_latency};
          }
        },
        &result);
    if (!Finish(op, result.done)) return std::nullopt;
    return result.sink;
  }

  // Asks until the sink's state satisfies wanted, for up to timeout; the last state seen.
  template <class Wanted>
  std::optional<pa_sink_state_t> AwaitSink(const std::string& name, Wanted wanted,
                                           std::chrono::milliseconds timeout) {
    std::optional<pa_sink_state_t> state;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    do {
      const std::optional<Sink> sink = SinkInfo(name);
      state = sink ? std::optional(sink->state) : std::nullopt;
      if (state && wanted(*state)) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (std::chrono::steady_clock::now() < deadline);
    return state;
  }

 private:
  template <class Done>
  void RunUntil(Done done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (!done()) {
      const auto left = deadline - std::chrono::steady_clock::now();
      if (left <= std::chrono::steady_clock::duration::zero()) return;
      const auto usec = std::chrono::duration_cast<std::chrono::microseconds>(left).count();
      if (pa_mainloop_prepare(loop_, static_cast<int>(std::min<long long>(usec, 100000))) < 0 ||
          pa_mainloop_poll(loop_) < 0 || pa_mainloop_dispatch(loop_) < 0) {
        return;
      }
    }
  }

  bool Finish(pa_operation* op, const bool& done) {
    if (!op) return false;
    RunUntil([&] { return done || !ok(); });
    if (!done) pa_operation_cancel(op);
    pa_operation_unref(op);
    return done;
  }

  pa_mainloop* loop_;
  pa_context* context_ = nullptr;
};

// A PulseAudio server of the test's own, in a temporary folder, as .ci/run starts one: no
// configuration of the user's, a socket that only this user reaches, and idle sinks
// suspended after a second.
class PrivateSoundServer {
 public:
  PrivateSoundServer() : folder_("quellmar-pulse") {}
  ~PrivateSoundServer() { Stop(); }
  PrivateSoundServer(const PrivateSoundServer&) = delete;
  PrivateSoundServer& operator=(const PrivateSoundServer&) = delete;

  // Empty on success, else why not. Starting again after Stop reuses the same address.
  std::string Start() {
    if (pid_ > 0) return {};
    const std::optional<std::string> program = FindProgram("pulseaudio");
    if (!program) return "pulseaudio is not installed";
    if (folder_.path().empty()) return "cannot make a temporary folder";
    const std::string home = folder_ / "home", runtime = folder_ / "runtime";
    mkdir(home.c_str(), 0700);
    mkdir(runtime.c_str(), 0700);
    const std::vector<std::string> args = {
        *program,
        "-n",
        "--daemonize=no",
        "--use-pid-file=no",
        "--system=no",
        "--exit-idle-time=-1",
        "--disallow-exit",
        "--log-target=file:" + (folder_ / "pulse.log"),
        "-L",
        "module-native-protocol-unix auth-anonymous=1 socket=" + socket(),
        "-L",
        "module-suspend-on-idle timeout=1",
    };
    const std::vector<std::string> env = {
        "HOME=" + home, "XDG_RUNTIME_DIR=" + runtime, "XDG_CONFIG_HOME=" + home + "/.config",
        std::string("PATH=") + (std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin")};
    pid_ = support::Spawn(args, env);
    if (pid_ < 0) return "cannot fork";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return "pulseaudio exited at start; see " + (folder_ / "pulse.log");
      }
      if (SoundControl(address()).ok()) return {};
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    Stop();
    return "pulseaudio did not answer within 30 s";
  }

  void Stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
  }

  // Freezes the server and thaws it again: a server that stops answering.
  bool Pause() { return pid_ > 0 && kill(pid_, SIGSTOP) == 0; }
  bool Resume() { return pid_ > 0 && kill(pid_, SIGCONT) == 0; }

  std::string socket() const { return folder_ / "native"; }
  std::string address() const { return "unix:" + socket(); }
  const std::filesystem::path& folder() const { return folder_.path(); }

 private:
  TempFolder folder_;
  pid_t pid_ = -1;
};

// Where the client library keeps the cookie it shows the server, and makes one if there is
// none.
inline std::string CookiePath() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  const char* home = std::getenv("HOME");
  if (config && *config) return std::string(config) + "/pulse/cookie";
  return std::string(home ? home : "") + "/.config/pulse/cookie";
}

// A null sink of the process's own; every stream this process opens without naming a sink
// plays into it while the TestSink lives.
class TestSink {
 public:
  enum class Where { Anywhere, PrivateServer };

  TestSink() : scratch_("quellmar-sink") {}
  ~TestSink() { Stop(); }
  TestSink(const TestSink&) = delete;
  TestSink& operator=(const TestSink&) = delete;

  // Empty on success, else why not.
  std::string Start(Where where = Where::Anywhere) {
    // A server on a local socket lets its own user in without a cookie; one the client
    // library has to make goes into a folder of ours, not the home folder.
    struct stat st;
    if (!std::getenv("PULSE_COOKIE") && stat(CookiePath().c_str(), &st) != 0) {
      cookie_.emplace("PULSE_COOKIE", scratch_ / "cookie");
    }
    if (where == Where::Anywhere && EnvironmentHasServer() && SoundControl().ok()) {
      address_.clear();
    } else {
      server_.emplace();
      if (std::string error = server_->Start(); !error.empty()) return error;
      address_ = server_->address();
      serverEnv_.emplace("PULSE_SERVER", address_);
    }
    static std::atomic<int> count{0};
    name_ = "quellmar_test_" + std::to_string(getpid()) + "_" + std::to_string(++count);
    sinkEnv_.emplace("PULSE_SINK", name_);
    return Load();
  }

  // Whether the environment names a server or one has its socket in the usual places;
  // asking the client library instead would make its runtime folder where there is none.
  static bool EnvironmentHasServer() {
    struct stat st;
    const char* server = std::getenv("PULSE_SERVER");
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    return (server && *server) ||
           (runtime && *runtime &&
            stat((std::string(runtime) + "/pulse/native").c_str(), &st) == 0) ||
           stat("/run/pulse/native", &st) == 0;
  }

  // Loads the sink again, on a server that was restarted at the same address.
  std::string Load() {
    module_.reset();
    SoundControl control(address_);
    if (!control.ok()) return "no sound server answers";
    // Idle for a second, the sink is suspended, wherever the server's policy module
    // reads the sink's own timeout.
    module_ = control.LoadModule("module-null-sink",
                                 "rate=44100 channels=1 sink_name=" + name_ +
                                     " sink_properties='device.description=Quellmar-test "
                                     "module-suspend-on-idle.timeout=1'");
    if (!module_) return "cannot load a null sink";
    return {};
  }

  void Stop() {
    if (module_) SoundControl(address_).UnloadModule(*module_);
    module_.reset();
    sinkEnv_.reset();
    serverEnv_.reset();
    server_.reset();
    cookie_.reset();
  }

  const std::string& name() const { return name_; }
  std::string monitor() const { return name_ + ".monitor"; }
  // The server's address, empty for the environment's own.
  const std::string& address() const { return address_; }
  // The server's address for another process, whose environment may differ from ours.
  std::string ClientAddress() const {
    if (!address_.empty()) return address_;
    if (const char* server = std::getenv("PULSE_SERVER"); server && *server) return server;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    return runtime && *runtime ? std::string("unix:") + runtime + "/pulse/native" : "";
  }
  // The private server, if one was started.
  PrivateSoundServer* server() { return server_ ? &*server_ : nullptr; }

 private:
  TempFolder scratch_;
  std::optional<ScopedEnv> cookie_, serverEnv_, sinkEnv_;
  std::optional<PrivateSoundServer> server_;
  std::string address_, name_;
  std::optional<std::uint32_t> module_;
};

// Records a source, 16-bit mono at 44.1 kHz, on a thread of its own. A recording of a null
// sink's monitor also keeps the sink rendering at its streams' latency, as a device would,
// instead of two seconds ahead.
class MonitorRecorder {
 public:
  static constexpr std::uint32_t kRate = 44100;

  ~MonitorRecorder() { Stop(); }

  // Empty on success, else why not. keep: whether to keep what is recorded.
  std::string Start(const std::string& source, bool keep = true) {
    keep_ = keep;
    const pa_sample_spec format{PA_SAMPLE_S16NE, kRate, 1};
    pa_buffer_attr attr;
    attr.maxlength = static_cast<std::uint32_t>(-1);
    attr.tlength = attr.prebuf = attr.minreq = static_cast<std::uint32_t>(-1);
    attr.fragsize = kRate / 100 * sizeof(std::int16_t);  // 10 ms pieces
    int error = 0;
    simple_ = pa_simple_new(nullptr, "quellmar-test-recorder", PA_STREAM_RECORD, source.c_str(),
                            "monitor", &format, nullptr, &attr, &error);
    if (!simple_) return std::string("cannot record ") + source + ": " + pa_strerror(error);
    thread_ = std::thread([this] {
      std::int16_t piece[kRate / 100];
      while (!stop_) {
        int error = 0;
        if (pa_simple_read(simple_, piece, sizeof piece, &error) < 0) {
          failed_ = true;
          return;
        }
        if (keep_) {
          std::lock_guard<std::mutex> guard(mutex_);
          samples_.insert(samples_.end(), std::begin(piece), std::end(piece));
        }
        ++pieces_;
      }
    });
    return {};
  }

  // Waits until the source delivers as it goes, not what it had buffered: a sink resumed
  // from suspension renders far ahead at first, and records it all at once. False if it
  // does not within half a minute.
  bool WaitUntilSteady() {
    const auto start = std::chrono::steady_clock::now();
    const auto deadline = start + std::chrono::seconds(30);
    // Pieces of 10 ms counted over a third of a second: as many as the time allows, give or
    // take a few, and not a burst of what was rendered ahead nor a pause while it plays.
    int first = -1;
    auto since = start;
    while (!failed_ && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      const int now = pieces_;
      const auto at = std::chrono::steady_clock::now();
      if (first < 0) {
        first = now;
        since = at;
        continue;
      }
      const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(at - since);
      if (elapsed < std::chrono::milliseconds(300)) continue;
      const long expected = static_cast<long>(elapsed.count() / 10);
      if (std::labs(now - first - expected) <= 5) return true;
      first = now;
      since = at;
    }
    return false;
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
  bool keep_ = true;
  std::thread thread_;
  std::atomic<bool> stop_{false}, failed_{false};
  std::atomic<int> pieces_{0};
  std::mutex mutex_;
  std::vector<std::int16_t> samples_;
};

}  // namespace support
