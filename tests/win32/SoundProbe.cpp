// A small program that the sound server tests start with a server of their choosing in its
// environment: it starts the sound as the game does, then beeps as told on its standard input, or
// on the named pipe its argument names ("beep FREQUENCY MS" answered with "RESULT MS_TAKEN";
// "listen", answered with 1 once the default capture device delivers; "bursts", answered with each
// burst of sound heard since: "SPAN_MS PEAK SIGN_CHANGES", and "end").
#include <fcntl.h>
#include <io.h>

#include <cstdint>
#include <cstdio>
#include <iostream>
#include <string>

#include "platform/Backend.h"
#include "platform/Win.h"
// After <windows.h>.
#include "tests/win32/Recorder.h"

int main(int argc, char** argv) {
  // Talked to through the named pipe of that name, if any, instead of stdin and stdout.
  if (argc > 1) {
    const HANDLE pipe =
        CreateFileA(argv[1], GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (pipe == INVALID_HANDLE_VALUE) return 2;
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(pipe), 0);
    if (fd < 0 || _dup2(fd, 0) != 0 || _dup2(fd, 1) != 0) return 2;
  }
  DWORD start = GetTickCount();
  platform::StartSound();
  std::printf("start %lu %lu\n", GetTickCount() - start, GetCurrentProcessId());
  std::fflush(stdout);
  std::string command;
  UINT frequency = 0, ms = 0;
  win32test::Recorder recorder(4);
  while (std::cin >> command) {
    if (command == "beep" && std::cin >> frequency >> ms) {
      start = GetTickCount();
      const bool heard = platform::PlayTone(frequency, ms);
      std::printf("%d %lu\n", heard ? 1 : 0, GetTickCount() - start);
      std::fflush(stdout);
    } else if (command == "listen") {
      std::printf("%d\n", recorder.Start().empty() && recorder.WaitUntilFlowing() ? 1 : 0);
      std::fflush(stdout);
    } else if (command == "bursts") {
      for (const win32test::Burst& b : win32test::FindBursts(recorder.Stop(), 1000, 441))
        std::printf("%.2f %d %d\n", b.SpanMs(), b.peak, b.signChanges);
      std::printf("end\n");
      std::fflush(stdout);
    } else {
      return 1;
    }
  }
  return 0;
}
