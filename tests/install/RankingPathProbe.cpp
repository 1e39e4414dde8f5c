// Prints the path of ranking.txt beside the executable as the game finds it from its own
// executable, so that a test can run this program through links or from a deep folder and see
// which folder it finds. With "enter" it then enters a score as a cleared board would and
// prints, a line each, the messages the game shows (in UTF-8).
#include <cstdio>
#include <string>

#include "game/GameDlg.h"
#include "platform/Files.h"
#include "platform/Probe.h"
#include "tests/game/GameDlgAccess.h"

int main(int argc, char** argv) {
  CGameDlg game;
  Inside(game).store.FindRankingFile(CString(platform::ExecutablePath()));
  const std::string& path = Inside(Inside(game).store).besideRankingPath.bytes();
  std::fwrite(path.data(), 1, path.size(), stdout);
  if (argc > 1 && std::string(argv[1]) == "enter") {
    Inside(game).store.LoadRanking();
    platform::Probe probe;
    Inside(game).EnterScore(1, 123, "FOUND");
    for (const platform::Event& e : probe.events)
      std::printf("\n%s", CString(e.text).ToUtf8().c_str());
  }
  return 0;
}
