// Beep against a null sink of the benchmark's own (tests/support/SoundServer.h), beside its
// floor: the tone's length plus the sink's latency as the server reports it for the stream.
// Counters: floor_ms, mean_ms and worst_ms per beep, and their ratios to the floor.
//
// The sink's monitor is recorded throughout, which keeps the null sink rendering at its
// streams' latency as a device does; left alone, an idle null sink renders two seconds
// ahead, and a stream joining it waits for them (no device does that).
//
// Then the cost of a beep when the server is missing, stops answering or is restarted.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

#include "platform/ToneAndMessageBox.h"
#include "platform/pulse/Sound.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/SoundServer.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

double MsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// A sink and its monitor's recording for one benchmark; ok() false means skipped.
class Bench {
 public:
  explicit Bench(benchmark::State& state,
                 support::TestSink::Where where = support::TestSink::Where::Anywhere)
      : state_(state) {
    platform::CloseSound();
    std::string error = sink_.Start(where);
    if (error.empty()) error = recorder_.emplace().Start(sink_.monitor(), false);
    if (error.empty() && !recorder_->WaitUntilSteady()) error = "the monitor does not play";
    if (error.empty() && !platform::PrepareSound()) error = "no stream on the sink";
    if (!error.empty()) state.SkipWithError(error.c_str());
    ok_ = error.empty();
  }
  ~Bench() { platform::CloseSound(); }

  bool ok() const { return ok_; }
  support::TestSink& sink() { return sink_; }
  // Records the sink again, after its server was started again.
  bool Rerecord() {
    recorder_.emplace();
    return recorder_->Start(sink_.monitor(), false).empty() && recorder_->WaitUntilSteady();
  }

  // The sink's latency as the server set it for the stream (with nothing else asking for a
  // lower one); measured once the stream is on the sink.
  double LatencyMs() {
    support::SoundControl control(sink_.address());
    const auto info = control.SinkInfo(sink_.name());
    return info ? static_cast<double>(info->configuredLatency) / 1000 : 0;
  }

  // One beep, timed; false if it was not heard.
  bool Time(UINT frequency, UINT ms) {
    const auto start = Clock::now();
    const bool heard = Beep(frequency, ms) == TRUE;
    const double took = MsSince(start);
    total_ += took;
    worst_ = std::max(worst_, took);
    ++count_;
    if (!heard) {
      ++silent_;
      worstSilent_ = std::max(worstSilent_, took);
    }
    return heard;
  }

  void Report(double floorMs) {
    if (count_ == 0) return;
    const double mean = total_ / count_;
    state_.counters["floor_ms"] = floorMs;
    state_.counters["mean_ms"] = mean;
    state_.counters["worst_ms"] = worst_;
    state_.counters["mean/floor"] = mean / floorMs;
    state_.counters["worst/floor"] = worst_ / floorMs;
    state_.counters["silent"] = silent_;
    if (silent_ > 0) state_.counters["worst_silent_ms"] = worstSilent_;
  }

 private:
  benchmark::State& state_;
  support::TestSink sink_;
  std::optional<support::MonitorRecorder> recorder_;
  bool ok_ = false;
  double total_ = 0, worst_ = 0, worstSilent_ = 0;
  int count_ = 0, silent_ = 0;
};

// The game's two beeps once the run is under way, at varying moments of the sink's cycle.
void BM_Beep(benchmark::State& state) {
  const auto frequency = static_cast<UINT>(state.range(0));
  const auto ms = static_cast<UINT>(state.range(1));
  Bench bench(state);
  if (!bench.ok()) return;
  const double latency = bench.LatencyMs();
  unsigned pause = 1;
  for (auto _ : state) {
    state.PauseTiming();
    pause = pause * 1103515245 + 12345;
    std::this_thread::sleep_for(std::chrono::microseconds(20000 + pause % 10000));
    state.ResumeTiming();
    bench.Time(frequency, ms);
  }
  bench.Report(ms + latency);
}
BENCHMARK(BM_Beep)->Args({50, 3})->Args({25, 30})->Iterations(100)->UseRealTime()->Unit(
    benchmark::kMillisecond);

// The first beep of a run: StartSound as the application calls it at start-up, the window
// opening meanwhile (the pause, not timed), then the first press. Each is a new run.
void BM_FirstBeepOfARun(benchmark::State& state) {
  const auto pause = milliseconds(state.range(0));
  Bench bench(state);
  if (!bench.ok()) return;
  const double latency = bench.LatencyMs();
  for (auto _ : state) {
    state.PauseTiming();
    platform::CloseSound();
    platform::StartSound();
    std::this_thread::sleep_for(pause);
    state.ResumeTiming();
    bench.Time(25, 30);
  }
  bench.Report(30 + latency);
}
BENCHMARK(BM_FirstBeepOfARun)
    ->ArgName("after_ms")
    ->Arg(300)
    ->Arg(2500)
    ->Iterations(10)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// A press right after start-up, before the connection can be ready: it waits for the
// connection at most as long as its tone (worst_silent_ms), else plays as usual.
void BM_BeepBeforeTheConnectionIsReady(benchmark::State& state) {
  Bench bench(state);
  if (!bench.ok()) return;
  const double latency = bench.LatencyMs();
  for (auto _ : state) {
    state.PauseTiming();
    platform::CloseSound();
    platform::StartSound();
    state.ResumeTiming();
    bench.Time(50, 3);
  }
  bench.Report(3 + latency);
}
BENCHMARK(BM_BeepBeforeTheConnectionIsReady)
    ->Iterations(20)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

using support::ScopedEnv;

// No server: the first beep of a run tries once in the background, later ones know better.
// The client library is pointed at a socket that does not exist, in a folder of our own.
void BM_BeepWithoutServer(benchmark::State& state) {
  const bool first = state.range(0) != 0;
  support::TempFolder folder("quellmar-bench");
  if (folder.path().empty()) {
    state.SkipWithError("cannot make a folder");
    return;
  }
  ScopedEnv server("PULSE_SERVER", "unix:" + (folder / "none"));
  ScopedEnv runtime("XDG_RUNTIME_DIR", folder.path().string());
  ScopedEnv home("HOME", folder.path().string());
  platform::CloseSound();
  if (platform::PrepareSound()) state.SkipWithError("a server answered where none should be");
  for (auto _ : state) {
    if (first) {
      state.PauseTiming();
      platform::CloseSound();
      state.ResumeTiming();
    }
    benchmark::DoNotOptimize(Beep(50, 3));
  }
  platform::CloseSound();
}
BENCHMARK(BM_BeepWithoutServer)
    ->ArgName("first")
    ->Arg(1)
    ->Arg(0)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

// A server that stops answering mid-run (frozen with SIGSTOP), beeps every 100 ms for four
// seconds, then thawed: the cost of each beep meanwhile, and how long until one is heard.
// The floor is what the beep costs with a working server.
void BM_StalledServer(benchmark::State& state) {
  Bench bench(state, support::TestSink::Where::PrivateServer);
  if (!bench.ok()) return;
  const double latency = bench.LatencyMs();
  for (auto _ : state) {
    if (!bench.sink().server()->Pause()) {
      state.SkipWithError("cannot stop the server");
      break;
    }
    for (auto start = Clock::now(); MsSince(start) < 4000;) {
      bench.Time(25, 30);
      std::this_thread::sleep_for(milliseconds(100));
    }
    bench.sink().server()->Resume();
    const auto thawed = Clock::now();
    while (!Beep(50, 3) && MsSince(thawed) < 20000) std::this_thread::sleep_for(milliseconds(100));
    state.counters["heard_again_after_ms"] = MsSince(thawed);
  }
  bench.Report(30 + latency);
}
BENCHMARK(BM_StalledServer)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// A server that goes away and comes back (killed and started again at its address, as after
// logging out and in): the cost of each beep meanwhile, and how long until one is heard.
void BM_RestartedServer(benchmark::State& state) {
  Bench bench(state, support::TestSink::Where::PrivateServer);
  if (!bench.ok()) return;
  const double latency = bench.LatencyMs();
  for (auto _ : state) {
    bench.sink().server()->Stop();
    for (auto start = Clock::now(); MsSince(start) < 1000;) {
      bench.Time(25, 30);
      std::this_thread::sleep_for(milliseconds(100));
    }
    if (!bench.sink().server()->Start().empty() || !bench.sink().Load().empty() ||
        !bench.Rerecord()) {
      state.SkipWithError("cannot start the server again");
      break;
    }
    const auto back = Clock::now();
    while (!Beep(50, 3) && MsSince(back) < 20000) std::this_thread::sleep_for(milliseconds(100));
    state.counters["heard_again_after_ms"] = MsSince(back);
  }
  bench.Report(30 + latency);
}
BENCHMARK(BM_RestartedServer)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
