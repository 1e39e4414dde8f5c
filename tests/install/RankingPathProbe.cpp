// Prints the path of ranking.txt as the game derives it from its own executable, so that a
// test can run this program through links and see which folder it finds.
#include <cstdio>

#include "game/GameDlg.h"
#include "platform/Files.h"

int main() {
  const CString path = RankingPathFor(CString(platform::ExecutablePath()));
  std::fwrite(path.bytes().data(), 1, path.bytes().size(), stdout);
  return 0;
}
