// Beep against the sound server the environment names: the first beep of a run (start-up
// included) against a later one, and the cost of a beep when there is no server at all.
// Each first beep is a new run: the connection is closed before it and opened by it, as in a
// fresh process (the client library keeps nothing between connections).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

#include "platform/Effects.h"
#include "platform/pulse/Sound.h"
#include "tests/support/ScopedEnv.h"

namespace {

bool SoundOrSkip(benchmark::State& state) {
  platform::CloseSound();
  if (platform::PrepareSound()) return true;
  state.SkipWithError("no sound server reachable");
  return false;
}

// A run as the application has it: PrepareSound at start-up, the main dialog opening (the
// pause, not timed), then the first beep. With no pause, the beep follows at once and waits
// for the start-up silence and for the sink to take the new stream.
void BM_FirstBeepOfARun(benchmark::State& state) {
  const auto pause = std::chrono::milliseconds(state.range(0));
  if (!SoundOrSkip(state)) return;
  for (auto _ : state) {
    state.PauseTiming();
    platform::CloseSound();
    state.ResumeTiming();
    const bool ready = platform::PrepareSound();
    state.PauseTiming();
    std::this_thread::sleep_for(pause);
    state.ResumeTiming();
    if (!ready || !Beep(50, 3)) {
      state.SkipWithError("the sound server went away");
      break;
    }
  }
  platform::CloseSound();
}
BENCHMARK(BM_FirstBeepOfARun)
    ->Arg(0)
    ->Arg(2500)
    ->Iterations(5)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// The same without PrepareSound: the first Beep opens the connection itself.
void BM_FirstBeepUnprepared(benchmark::State& state) {
  if (!SoundOrSkip(state)) return;
  for (auto _ : state) {
    state.PauseTiming();
    platform::CloseSound();
    // The sink as a new run finds it: idle for a while, with no stream of ours.
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    state.ResumeTiming();
    if (!Beep(50, 3)) {
      state.SkipWithError("the sound server went away");
      break;
    }
  }
  platform::CloseSound();
}
BENCHMARK(BM_FirstBeepUnprepared)->Iterations(5)->UseRealTime()->Unit(benchmark::kMillisecond);

// The game's two beeps once the run is under way.
void BM_LaterBeep(benchmark::State& state) {
  const auto frequency = static_cast<UINT>(state.range(0));
  const auto ms = static_cast<UINT>(state.range(1));
  if (!SoundOrSkip(state) || !Beep(frequency, ms)) return;
  for (auto _ : state) {
    if (!Beep(frequency, ms)) {
      state.SkipWithError("the sound server went away");
      break;
    }
  }
  platform::CloseSound();
}
BENCHMARK(BM_LaterBeep)
    ->Args({50, 3})
    ->Args({25, 30})
    ->Iterations(40)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

using support::ScopedEnv;

// No server: the first beep of a run tries once, later ones know better. The client library
// is pointed at a socket that does not exist, in a folder of the benchmark's own.
void BM_BeepWithoutServer(benchmark::State& state) {
  const bool first = state.range(0) != 0;
  const char* base = std::getenv("TMPDIR");
  std::string folder = std::string(base && *base ? base : "/tmp") + "/quellmar-bench.XXXXXX";
  if (!mkdtemp(folder.data())) {
    state.SkipWithError("cannot make a folder");
    return;
  }
  {
    ScopedEnv server("PULSE_SERVER", "unix:" + folder + "/none");
    ScopedEnv runtime("XDG_RUNTIME_DIR", folder);
    ScopedEnv home("HOME", folder);
    platform::CloseSound();
    if (Beep(50, 3)) state.SkipWithError("a server answered where none should be");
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
  // What the client library may have made for itself there.
  rmdir((folder + "/pulse").c_str());
  rmdir(folder.c_str());
}
BENCHMARK(BM_BeepWithoutServer)
    ->ArgName("first")
    ->Arg(1)
    ->Arg(0)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace
