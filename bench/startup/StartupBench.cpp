// The game's start-up beside the floor for any Qt program, then one turn beside a bare
// repaint and with its tones (TurnBench.cpp), and the name entry beside a bare dialog
// (EntryBench.cpp).
//
// Start-up: each program is copied into a temporary folder and started there N times, taking
// turns, on a virtual X server of our own (or Qt's offscreen platform). A run is timed from
// just before fork to the byte that bench::SignalFirstPaint writes to our pipe when every
// widget of the first window has painted (WindowPainted.h); the program is then ended and wait4
// gives its peak resident memory. The game connects to a null sink of the benchmark's own, as it
// would to a desktop's sound server; a third program is the game pointed at a server that accepts
// and never answers.
//
// --idle=S: then the CPU each program uses over S seconds with nothing to do, its window
// open (and the game's stream on the sink), as a percentage of one core.
//
// --abandoned=N: N temporary files of killed saves beside each copy of the game, as a folder
// may come to hold them; put back before every start. --game=PATH times another build of the
// game (a quellmar_timed), say one from before a change.
//
// Usage: startup_bench [--runs=N] [--platform=xcb|offscreen] [--idle=S] [--abandoned=N]
//                      [--game=PATH] [--startup_only | --turn_only] [--benchmark_...]
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/FakeSoundServer.h"
#include "tests/support/SoundServer.h"
#include "tests/support/Spawn.h"
#include "tests/support/TempFolder.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Options {
  int runs = 20;
  int idleSeconds = 0;
  int abandoned = 0;
  std::string game = QUELLMAR_EXE;
  std::string platform = "xcb";
  bool startup = true;
  bool turn = true;
};

// Forks and execs; passFd becomes the child's descriptor 3. Output goes to log.
pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env,
            const fs::path& log, int passFd) {
  const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (out < 0) return -1;
  const pid_t pid = support::Spawn(argv, env, out, passFd);
  close(out);
  return pid;
}

// Ends the child and returns its usage.
rusage EndAndReap(pid_t pid) {
  rusage usage{};
  int status = 0;
  kill(pid, SIGTERM);
  for (int i = 0; i < 500; ++i) {
    if (wait4(pid, &status, WNOHANG, &usage) == pid) return usage;
    usleep(10000);
  }
  kill(pid, SIGKILL);
  wait4(pid, &status, 0, &usage);
  return usage;
}

// Reads until the descriptor has something or ends; false on timeout or end without data.
bool ReadSome(int fd, int timeoutMs, std::string* into) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (Clock::now() < deadline) {
    pollfd p{fd, POLLIN, 0};
    const int left = static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count());
    if (poll(&p, 1, std::max(left, 1)) <= 0) continue;
    char buf[32];
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) return false;
    into->append(buf, static_cast<std::size_t>(n));
    return true;
  }
  return false;
}

class Xvfb {
 public:
  // Starts a server on the first free display; display() is empty if it did not come up.
  Xvfb(const std::string& program, const fs::path& log) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return;
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    pid_ = Spawn({program, "-displayfd", "3", "-screen", "0", "1024x768x24", "-nolisten", "tcp"},
                 env, log, fds[1]);
    close(fds[1]);
    std::string number;
    while (pid_ > 0 && number.find('\n') == std::string::npos && ReadSome(fds[0], 20000, &number)) {
    }
    close(fds[0]);
    const std::size_t end = number.find('\n');
    if (end != std::string::npos) display_ = ":" + number.substr(0, end);
  }
  ~Xvfb() {
    if (pid_ > 0) EndAndReap(pid_);
  }
  Xvfb(const Xvfb&) = delete;
  Xvfb& operator=(const Xvfb&) = delete;
  const std::string& display() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

struct Run {
  double ms;
  double maxRssMiB;
};

struct Program {
  std::string name;
  fs::path path;
  std::vector<std::string> env;  // in addition to the common environment
  std::vector<Run> runs;
};

// The environment with settings ("NAME=value") added or put in place of its own.
std::vector<std::string> WithSettings(const std::vector<std::string>& env,
                                      const std::vector<std::string>& settings) {
  std::vector<std::string> all;
  for (const std::string& var : env) {
    const std::string name = var.substr(0, var.find('=') + 1);
    const bool replaced = std::any_of(settings.begin(), settings.end(), [&](const std::string& s) {
      return s.compare(0, name.size(), name) == 0;
    });
    if (!replaced) all.push_back(var);
  }
  all.insert(all.end(), settings.begin(), settings.end());
  return all;
}

// User and system CPU time of a running child, from /proc; negative if unknown.
double CpuSeconds(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text{std::istreambuf_iterator<char>(stat), {}};
  // The fields after the command name, which is in parentheses and may hold spaces.
  const std::size_t close = text.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream fields(text.substr(close + 2));
  std::string field;
  double utime = -1, stime = -1;
  // state is field 3; utime and stime are fields 14 and 15.
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i == 14) utime = std::stod(field);
    if (i == 15) stime = std::stod(field);
  }
  if (utime < 0 || stime < 0) return -1;
  return (utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// One start: spawn, wait for the first-paint byte, end, collect peak memory.
std::optional<Run> StartOnce(const Program& p, const std::vector<std::string>& env,
                             const fs::path& log, std::string* error) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) {
    *error = "pipe failed";
    return std::nullopt;
  }
  const std::vector<std::string> all = WithSettings(env, p.env);
  const auto start = Clock::now();
  const pid_t pid = Spawn({p.path.string()}, all, log, fds[1]);
  close(fds[1]);
  std::string got;
  const bool painted = pid > 0 && ReadSome(fds[0], 20000, &got) && got == "p";
  const auto painted_at = Clock::now();
  close(fds[0]);
  if (pid <= 0) {
    *error = "cannot start " + p.path.string();
    return std::nullopt;
  }
  const rusage usage = EndAndReap(pid);
  if (!painted) {
    *error =
        p.name + " sent no first-paint signal within 20 s (does it install bench::WindowPainted?)";
    return std::nullopt;
  }
  return Run{std::chrono::duration<double, std::milli>(painted_at - start).count(),
             static_cast<double>(usage.ru_maxrss) / 1024.0};
}

struct Stats {
  double mean, median, stdev, min;
};

Stats Summarise(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  double sum = 0;
  for (double x : v) sum += x;
  const double mean = sum / static_cast<double>(v.size());
  double sq = 0;
  for (double x : v) sq += (x - mean) * (x - mean);
  const std::size_t n = v.size();
  const double median = n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
  return {mean, median, n > 1 ? std::sqrt(sq / static_cast<double>(n - 1)) : 0, v.front()};
}

// A pid that no process has: one of a child that has ended and been reaped.
pid_t DeadPid() {
  const pid_t pid = fork();
  if (pid == 0) _exit(0);
  int status = 0;
  if (pid > 0) waitpid(pid, &status, 0);
  return pid;
}

// The temporary files that n saves killed part-way would leave beside ranking.txt in dir, as
// the writer names them; those already there are left as they are.
void PutAbandoned(const fs::path& dir, int n, pid_t dead) {
  for (int i = 0; i < n; ++i) {
    char name[64];
    std::snprintf(name, sizeof name, "ranking.txt.%ld-%016x.tmp", static_cast<long>(dead), i);
    const int fd = open((dir / name).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) close(fd);
  }
}

int RunStartup(const Options& o) {
  support::TempFolder tmp{"quellmar-startup"};
  if (tmp.path().empty()) {
    std::fprintf(stderr, "cannot make a temporary folder\n");
    return 1;
  }
  std::optional<Xvfb> server;
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string var = *e;
    const std::string name = var.substr(0, var.find('='));
    if (name != "DISPLAY" && name != "WAYLAND_DISPLAY" && name != "XAUTHORITY" &&
        name != "QT_QPA_PLATFORM" && name != "HOME" && name.rfind("XDG_", 0) != 0) {
      env.push_back(var);
    }
  }
  if (o.platform == "xcb") {
    const std::optional<std::string> program = support::FindProgram("Xvfb");
    if (!program) {
      std::fprintf(stderr, "Xvfb is missing: apt-get install xvfb, or --platform=offscreen\n");
      return 1;
    }
    server.emplace(*program, tmp.path() / "xvfb.log");
    if (server->display().empty()) {
      std::fprintf(stderr, "Xvfb did not start\n");
      return 1;
    }
    env.push_back("DISPLAY=" + server->display());
  }
  const fs::path home = tmp.path() / "home";
  const fs::path runtime = tmp.path() / "runtime";
  fs::create_directories(home);
  fs::create_directories(runtime);
  fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
  env.push_back("QT_QPA_PLATFORM=" + o.platform);
  env.push_back("HOME=" + home.string());
  env.push_back("XDG_RUNTIME_DIR=" + runtime.string());
  env.push_back("QUELLMAR_FIRST_PAINT_FD=3");

  // The game's tones go to a sink of ours, on the server the environment names or on a
  // private one; its children find the server by address, for their HOME and XDG folders
  // are the benchmark's.
  support::TestSink sink;
  std::vector<std::string> sound;
  if (const std::string error = sink.Start(); error.empty()) {
    sound = {"PULSE_SERVER=" + sink.ClientAddress(), "PULSE_SINK=" + sink.name()};
  } else {
    std::fprintf(stderr, "no sound server (%s): the game starts without sound\n", error.c_str());
  }
  const std::string silentSocket = (tmp.path() / "silent-server").string();
  support::FakeSoundServer silent(support::FakeSoundServer::Kind::Silent, silentSocket);
  if (!silent.ok()) {
    std::fprintf(stderr, "cannot listen on %s\n", silentSocket.c_str());
    return 1;
  }

  // Each in a folder of its own: the game reads ranking.txt beside itself.
  std::vector<Program> programs = {
      {"Quellmar", o.game, sound, {}},
      {"floor", FLOOR_EXE, {}, {}},
      {"silent", o.game, {"PULSE_SERVER=unix:" + silentSocket}, {}}};
  for (Program& p : programs) {
    const fs::path dir = tmp.path() / p.name;
    fs::create_directories(dir);
    fs::copy_file(p.path, dir / p.path.filename());
    p.path = dir / p.path.filename();
  }

  const fs::path log = tmp.path() / "programs.log";
  std::string error;
  const pid_t dead = o.abandoned > 0 ? DeadPid() : 0;
  // Two unrecorded starts of each warm the page cache and the font cache alike.
  const int n = static_cast<int>(programs.size());
  for (int round = -2; round < o.runs; ++round) {
    for (int k = 0; k < n; ++k) {
      Program& p = programs[static_cast<std::size_t>((round + k + n) % n)];
      if (o.abandoned > 0 && p.name != "floor")
        PutAbandoned(p.path.parent_path(), o.abandoned, dead);
      const std::optional<Run> run = StartOnce(p, env, log, &error);
      if (!run) {
        std::fprintf(stderr, "%s\n", error.c_str());
        std::ifstream output(log);
        const std::string text{std::istreambuf_iterator<char>(output), {}};
        std::fprintf(stderr, "--- program output ---\n%s", text.c_str());
        return 1;
      }
      if (round >= 0) p.runs.push_back(*run);
    }
  }

  std::printf("Start to first paint, %d runs each, platform %s%s%s\n", o.runs, o.platform.c_str(),
              server ? " on Xvfb " : "", server ? server->display().c_str() : "");
  if (o.abandoned > 0)
    std::printf("%d temporary files of killed saves beside the game at every start\n", o.abandoned);
  std::printf("%-10s %10s %10s %10s %10s   %12s %12s\n", "program", "mean ms", "median ms",
              "stdev ms", "min ms", "maxrss MiB", "(median)");
  std::vector<Stats> times, rss;
  for (const Program& p : programs) {
    std::vector<double> t, m;
    for (const Run& r : p.runs) {
      t.push_back(r.ms);
      m.push_back(r.maxRssMiB);
    }
    times.push_back(Summarise(t));
    rss.push_back(Summarise(m));
    std::printf("%-10s %10.2f %10.2f %10.2f %10.2f   %12.2f %12.2f\n", p.name.c_str(),
                times.back().mean, times.back().median, times.back().stdev, times.back().min,
                rss.back().mean, rss.back().median);
  }
  for (std::size_t i : {std::size_t{0}, std::size_t{2}}) {
    std::printf("ratio %s/floor: time mean %.2f, median %.2f; peak RSS mean %.2f, median %.2f\n",
                programs[i].name.c_str(), times[i].mean / times[1].mean,
                times[i].median / times[1].median, rss[i].mean / rss[1].mean,
                rss[i].median / rss[1].median);
  }
  std::printf("(silent: the game with a sound server that accepts and never answers%s)\n\n",
              sound.empty() ? "; no sound server for the game's own row" : "");
  std::fflush(stdout);

  if (o.idleSeconds > 0) {
    std::printf("CPU with nothing to do, over %d s after the first paint and 3 s more\n",
                o.idleSeconds);
    for (std::size_t i : {std::size_t{0}, std::size_t{1}}) {
      const Program& p = programs[i];
      int fds[2];
      if (pipe2(fds, O_CLOEXEC) != 0) return 1;
      const std::vector<std::string> all = WithSettings(env, p.env);
      const pid_t pid = Spawn({p.path.string()}, all, log, fds[1]);
      close(fds[1]);
      std::string got;
      const bool painted = pid > 0 && ReadSome(fds[0], 20000, &got) && got == "p";
      close(fds[0]);
      if (!painted) {
        if (pid > 0) EndAndReap(pid);
        std::fprintf(stderr, "%s did not paint\n", p.name.c_str());
        return 1;
      }
      // The game's connection to the sink settles meanwhile.
      std::this_thread::sleep_for(std::chrono::seconds(3));
      const double before = CpuSeconds(pid);
      const auto from = Clock::now();
      std::this_thread::sleep_for(std::chrono::seconds(o.idleSeconds));
      const double after = CpuSeconds(pid);
      const double wall = std::chrono::duration<double>(Clock::now() - from).count();
      EndAndReap(pid);
      std::printf("%-10s %8.3f %% of one core (%.3f s of CPU in %.1f s)\n", p.name.c_str(),
                  100 * (after - before) / wall, after - before, wall);
    }
    std::printf("\n");
    std::fflush(stdout);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a.rfind("--runs=", 0) == 0)
      o.runs = std::max(1, std::atoi(a.c_str() + 7));
    else if (a.rfind("--idle=", 0) == 0)
      o.idleSeconds = std::max(0, std::atoi(a.c_str() + 7));
    else if (a.rfind("--abandoned=", 0) == 0)
      o.abandoned = std::max(0, std::atoi(a.c_str() + 12));
    else if (a.rfind("--game=", 0) == 0)
      o.game = a.substr(7);
    else if (a.rfind("--platform=", 0) == 0)
      o.platform = a.substr(11);
    else if (a == "--startup_only")
      o.turn = false;
    else if (a == "--turn_only")
      o.startup = false;
    else {
      std::fprintf(stderr, "unknown option %s\n", a.c_str());
      return 2;
    }
  }
  if (o.platform != "xcb" && o.platform != "offscreen") {
    std::fprintf(stderr, "--platform is xcb or offscreen\n");
    return 2;
  }
  // A failed start-up run is reported, and the turn is still measured.
  const int status = o.startup ? RunStartup(o) : 0;
  if (o.turn) {
    // The turn runs in this process on the offscreen platform, so no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    support::TempFolder runtime{"quellmar-startup"};
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR") && !runtime.path().empty()) {
      fs::permissions(runtime.path(), fs::perms::owner_all, fs::perm_options::replace);
      qputenv("XDG_RUNTIME_DIR", runtime.path().c_str());
    }
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
  }
  return status;
}
