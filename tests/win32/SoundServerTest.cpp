// Beep against a PulseAudio server that stops answering or goes away, under Wine (whose
// waveOut plays through PulseAudio): a private server that the test freezes (SIGSTOP),
// continues and restarts, and sound_probe.exe started with that server in its environment,
// beeping as the game would. The probe also records the server's null sink, through waveIn.
// Outside Wine there is no such server to control, and the tests are skipped.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/Win.h"
// After <windows.h>.
#include "tests/win32/Recorder.h"
#include "tests/win32/Support.h"

namespace {

using win32test::Burst;

// The Unix path of a Windows one, through Wine's own export; empty outside Wine.
std::string UnixPath(const std::wstring& path) {
  using ToUnix = char*(__cdecl*)(LPCWSTR);
  const auto toUnix = reinterpret_cast<ToUnix>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
  if (!toUnix) return {};
  char* unix = toUnix(path.c_str());
  if (!unix) return {};
  std::string out = unix;
  HeapFree(GetProcessHeap(), 0, unix);
  return out;
}

// A PulseAudio server of the test's own with a null sink, run through /bin/sh (Wine starts
// Unix programs too, without a handle to wait on: each script says it is done in a file).
class PrivateServer {
 public:
  explicit PrivateServer(const win32test::TempFolder& folder) : folder_(folder) {}
  ~PrivateServer() {
    if (!dir_.empty()) {
      Shell(
          "kill -CONT $(cat \"$D/pulse/pid\") 2>/dev/null; "
          "HOME=\"$D\" XDG_RUNTIME_DIR=\"$D\" pulseaudio --kill 2>/dev/null; "
          "for i in $(seq 50); do [ -e \"$D/pulse/pid\" ] || break; sleep 0.1; done; "
          "rm -rf \"$D\"");
    }
  }
  PrivateServer(const PrivateServer&) = delete;
  PrivateServer& operator=(const PrivateServer&) = delete;

  // Empty on success, else why not.
  std::string Start() {
    if (UnixPath(folder_.path()).empty()) return "not under Wine";
    if (dir_.empty()) {
      if (!Shell("mktemp -d /tmp/quellmar-pulse.XXXXXX > \"$T/dir\"")) return "mktemp failed";
      dir_ = win32test::ReadFile(folder_ / L"dir");
      while (!dir_.empty() && dir_.back() == '\n') dir_.pop_back();
      if (dir_.empty()) return "no folder for the server";
    }
    if (!Shell("HOME=\"$D\" XDG_RUNTIME_DIR=\"$D\" pulseaudio -n --daemonize=yes "
               "--exit-idle-time=-1 --system=no --disallow-exit -L module-null-sink "
               "-L \"module-native-protocol-unix socket=$D/native auth-anonymous=1\" "
               "--log-target=file:\"$D/log\" && "
               "for i in $(seq 50); do pactl -s \"unix:$D/native\" info >/dev/null 2>&1 && "
               "exit 0; sleep 0.1; done; exit 1")) {
      return "pulseaudio did not start (see " + dir_ + "/log)";
    }
    return {};
  }
  bool Pause() { return Shell("kill -STOP $(cat \"$D/pulse/pid\")"); }
  bool Resume() { return Shell("kill -CONT $(cat \"$D/pulse/pid\")"); }
  // Gone as a crashed or restarted server is: its clients' connections closed.
  bool Stop() {
    return Shell(
        "HOME=\"$D\" XDG_RUNTIME_DIR=\"$D\" pulseaudio --kill && "
        "for i in $(seq 50); do [ -e \"$D/pulse/pid\" ] || exit 0; sleep 0.1; done; "
        "exit 1");
  }
  std::string Address() const { return "unix:" + dir_ + "/native"; }

 private:
  // Runs script with D the server's folder and T the test's, and waits until it is done (up
  // to timeout ms). True if it exited with 0.
  bool Shell(const std::string& script, DWORD timeout = 10000) {
    const std::string tmp = UnixPath(folder_.path());
    const std::wstring status = folder_ / L"status";
    DeleteFileW(status.c_str());
    const std::string text =
        "D='" + dir_ + "'; T='" + tmp + "'\n(" + script +
        ")\necho $? > \"$T/status.new\" && mv \"$T/status.new\" \"$T/status\"\n";
    win32test::WriteFile(folder_ / L"script.sh", text);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    std::wstring command = L"/bin/sh \"" + win32test::Wide(tmp) + L"/script.sh\"";
    if (!CreateProcessW(L"/bin/sh", command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
      return false;
    }
    if (process.hProcess) CloseHandle(process.hProcess);
    if (process.hThread) CloseHandle(process.hThread);
    for (DWORD start = GetTickCount(); GetTickCount() - start < timeout; Sleep(10)) {
      if (GetFileAttributesW(status.c_str()) != INVALID_FILE_ATTRIBUTES) {
        return win32test::ReadFile(status).rfind("0", 0) == 0;
      }
    }
    ADD_FAILURE() << "script not done in " << timeout << " ms: " << script;
    return false;
  }

  const win32test::TempFolder& folder_;
  std::string dir_;
};

// sound_probe.exe with PULSE_SERVER set to the given server, talked to through a named pipe; every
// answer is waited for with a deadline.
class Probe {
 public:
  ~Probe() {
    if (pipe_) CloseHandle(pipe_);
    if (process_) {
      if (WaitForSingleObject(process_, 5000) == WAIT_TIMEOUT) TerminateProcess(process_, 99);
      WaitForSingleObject(process_, 5000);
      CloseHandle(process_);
    }
  }

  // The time StartSound took, or nothing if the probe did not start.
  std::optional<unsigned> Start(const std::string& server) {
    // A pipe of Windows' own: Wine connects a Unix program to no handle of its parent.
    const std::string name = "\\\\.\\pipe\\quellmar-probe-" +
                             std::to_string(GetCurrentProcessId()) + "-" +
                             std::to_string(GetTickCount());
    pipe_ = CreateNamedPipeA(name.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE | PIPE_NOWAIT, 1,
                             4096, 4096, 0, nullptr);
    if (pipe_ == INVALID_HANDLE_VALUE) {
      pipe_ = nullptr;
      return std::nullopt;
    }
    // Through the shell: Wine gives a program it starts the Unix environment of its parent,
    // whatever the Windows one.
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION shell{};
    std::wstring command = L"/bin/sh -c \"PULSE_SERVER='" + win32test::Wide(server) +
                           L"' exec wine '" + win32test::Wide(SOUND_PROBE_EXE) + L"' '" +
                           win32test::Wide(name) + L"' </dev/null >/dev/null\"";
    const BOOL started = CreateProcessW(L"/bin/sh", command.data(), nullptr, nullptr, FALSE, 0,
                                        nullptr, nullptr, &startup, &shell);
    if (!started) return std::nullopt;
    // Wine gives no handle of a Unix program; the probe says who it is.
    if (shell.hProcess) CloseHandle(shell.hProcess);
    if (shell.hThread) CloseHandle(shell.hThread);
    bool connected = false;
    for (DWORD start = GetTickCount(); !connected && GetTickCount() - start < 30000; Sleep(10))
      connected = !ConnectNamedPipe(pipe_, nullptr) && GetLastError() == ERROR_PIPE_CONNECTED;
    DWORD wait = PIPE_WAIT;
    if (!connected || !SetNamedPipeHandleState(pipe_, &wait, nullptr, nullptr)) return std::nullopt;
    std::string word;
    unsigned ms = 0;
    DWORD pid = 0;
    const std::string first = ReadLine(30000);
    std::istringstream line(first);
    if (!(line >> word >> ms >> pid) || word != "start") return std::nullopt;
    process_ = OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, pid);
    if (!process_) return std::nullopt;
    return ms;
  }

  struct Result {
    bool heard = false;
    unsigned ms = 0;  // what the beep took
  };
  // Nothing when the probe does not answer within 10 s.
  std::optional<Result> Beep(UINT frequency, UINT ms) {
    Send("beep " + std::to_string(frequency) + " " + std::to_string(ms) + "\n");
    std::istringstream line(ReadLine(10000));
    int heard = 0;
    Result r;
    if (!(line >> heard >> r.ms)) return std::nullopt;
    r.heard = heard == 1;
    return r;
  }

  // Starts recording the default capture device; true once it delivers.
  bool Listen() {
    Send("listen\n");
    return ReadLine(15000) == "1";
  }
  // What was heard since Listen.
  std::vector<Burst> Bursts() {
    Send("bursts\n");
    std::vector<Burst> bursts;
    for (std::string text = ReadLine(10000); !text.empty() && text != "end";
         text = ReadLine(10000)) {
      std::istringstream line(text);
      double span = 0;
      Burst b;
      line >> span >> b.peak >> b.signChanges;
      b.last = static_cast<std::size_t>(span * win32test::kSamplesPerMs + 0.5);
      bursts.push_back(b);
    }
    return bursts;
  }

 private:
  void Send(const std::string& text) {
    DWORD written = 0;
    WriteFile(pipe_, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  }

  std::string ReadLine(DWORD timeout) {
    for (DWORD start = GetTickCount();;) {
      const std::size_t end = pending_.find('\n');
      if (end != std::string::npos) {
        std::string line = pending_.substr(0, end);
        pending_.erase(0, end + 1);
        return line;
      }
      DWORD available = 0;
      if (!PeekNamedPipe(pipe_, nullptr, 0, nullptr, &available, nullptr)) return {};
      if (available == 0) {
        if (GetTickCount() - start >= timeout) return {};
        Sleep(1);
        continue;
      }
      std::string chunk(available, '\0');
      DWORD read = 0;
      if (!ReadFile(pipe_, chunk.data(), available, &read, nullptr)) return {};
      pending_.append(chunk, 0, read);
    }
  }

  HANDLE pipe_ = nullptr;
  HANDLE process_ = nullptr;
  std::string pending_;
};

class StalledServer : public testing::Test {
 protected:
  void SetUp() override {
    if (UnixPath(folder_.path()).empty()) GTEST_SKIP() << "only Wine plays through PulseAudio";
    const std::string error = server_.Start();
    if (!error.empty()) {
      if (win32test::SoundRequired()) FAIL() << error;
      GTEST_SKIP() << error << " (QUELLMAR_REQUIRE_SOUND=1 makes this a failure)";
    }
  }

  // Beeps every 100 ms until one is heard, for up to 20 s, each in bounded time. The time it
  // took, or nothing.
  std::optional<DWORD> BeepUntilHeard() {
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < 20000) {
      const auto r = probe_.Beep(50, 3);
      if (!r) return std::nullopt;
      EXPECT_LT(r->ms, 400u);
      if (r->heard) return GetTickCount() - start;
      Sleep(100);
    }
    return std::nullopt;
  }

  // A press and a removal beep heard whole and at their frequencies.
  void ExpectBothHeard() {
    ASSERT_TRUE(probe_.Listen()) << "the capture device delivers nothing";
    const auto press = probe_.Beep(1000, 50);
    Sleep(300);
    const auto removal = probe_.Beep(440, 100);
    ASSERT_TRUE(press && removal);
    EXPECT_TRUE(press->heard);
    EXPECT_TRUE(removal->heard);
    Sleep(300);
    const std::vector<Burst> bursts = probe_.Bursts();
    ASSERT_EQ(bursts.size(), 2u) << "bursts of sound";
    const struct { DWORD frequency, ms; } tones[] = {{1000, 50}, {440, 100}};
    for (std::size_t i = 0; i < 2; ++i) {
      SCOPED_TRACE(i);
      EXPECT_GT(bursts[i].peak, 14000);
      EXPECT_NEAR(bursts[i].SoundingMs(), tones[i].ms, 3.0);
      EXPECT_NEAR(bursts[i].signChanges / 2.0, tones[i].frequency * tones[i].ms / 1000.0,
                  tones[i].frequency * tones[i].ms / 1000.0 * 0.05);
    }
  }

  win32test::TempFolder folder_{L"quellmar-sound"};
  PrivateServer server_{folder_};
  Probe probe_;
};

// Each beep while the server is frozen costs at most its tone's length (after the one that
// found it frozen, which waits as long as a working device could take), none is reported
// heard, and sound comes back once the server answers.
TEST_F(StalledServer, BeepsCostNoMoreThanTheirToneAndSoundComesBack) {
  ASSERT_TRUE(probe_.Start(server_.Address()));
  ASSERT_TRUE(BeepUntilHeard());
  ASSERT_TRUE(server_.Pause());
  const DWORD start = GetTickCount();
  for (int i = 0; GetTickCount() - start < 3500; ++i) {
    const auto r = probe_.Beep(25, 30);
    ASSERT_TRUE(r) << "the probe does not answer";
    EXPECT_FALSE(r->heard);
    EXPECT_LT(r->ms, i == 0 ? 400u : 30u + 30u) << "beep " << i;
    Sleep(100);
  }
  ASSERT_TRUE(server_.Resume());
  const auto back = BeepUntilHeard();
  ASSERT_TRUE(back);
  std::printf("Sound back %lu ms after the server was continued\n", *back);
  ExpectBothHeard();
}

// The game starting while the server is frozen: start-up does not wait for it, beeps cost
// at most their tone, and the device opens once the server answers.
TEST_F(StalledServer, StartUpDoesNotWaitForIt) {
  ASSERT_TRUE(server_.Pause());
  const auto started = probe_.Start(server_.Address());
  ASSERT_TRUE(started);
  EXPECT_LT(*started, 50u);
  for (UINT ms : {3u, 30u, 200u}) {
    const auto r = probe_.Beep(25, ms);
    ASSERT_TRUE(r);
    EXPECT_FALSE(r->heard);
    EXPECT_LT(r->ms, ms + 30);
  }
  ASSERT_TRUE(server_.Resume());
  ASSERT_TRUE(BeepUntilHeard());
  ExpectBothHeard();
}

// A server that goes away and comes back, as a restarted one does.
TEST_F(StalledServer, SoundComesBackWhenTheServerIsRestarted) {
  ASSERT_TRUE(probe_.Start(server_.Address()));
  ASSERT_TRUE(BeepUntilHeard());
  ASSERT_TRUE(server_.Stop());
  for (int i = 0; i < 10; ++i) {
    const auto r = probe_.Beep(50, 3);
    ASSERT_TRUE(r);
    EXPECT_FALSE(r->heard);
    EXPECT_LT(r->ms, i == 0 ? 400u : 3u + 30u) << "beep " << i;
    Sleep(100);
  }
  ASSERT_EQ(server_.Start(), "");
  const auto back = BeepUntilHeard();
  ASSERT_TRUE(back);
  std::printf("Sound back %lu ms after the server was restarted\n", *back);
  ExpectBothHeard();
}

}  // namespace
