// The main dialog's ranking.txt: where it lives, and reading and saving it whole.
#include "game/GameDlg.h"
#include "platform/Effects.h"
#include "platform/Files.h"
#include "ranking/RankingFile.h"

namespace {
// No ranking.txt of the format comes near this; a larger file is read only this far.
constexpr std::size_t kReadLimit = 1 << 20;
}  // namespace

void CGameDlg::LoadRanking() {
  const platform::FileContents file = platform::ReadFileContents(rankingPath.bytes(), kReadLimit);
  ReadRankingTables(file.bytes, rankings);
}

void CGameDlg::SaveRanking() {
  if (!platform::ReplaceFileContents(rankingPath.bytes(), RankingFileBytes(rankings))) {
    AfxMessageBox(CString::Text("ランキングファイルが書き込めません:") +
                      CString::DisplayPath(rankingPath.bytes()),
                  MB_OK);
  }
}

CString RankingPathFor(const CString& exePath) {
  const std::string& path = exePath.bytes();
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return CString("ranking.txt");
  return CString(path.substr(0, slash + 1) + "ranking.txt");
}
