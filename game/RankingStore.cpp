// The main dialog's ranking.txt: where it lives, and reading and saving it whole.
#include "game/GameDlg.h"
#include "platform/Effects.h"
#include "platform/Files.h"
#include "ranking/RankingFile.h"

namespace {

// No ranking.txt of the format comes near this; a larger file is read only this far.
constexpr std::size_t kReadLimit = 1 << 20;

// The second line of the save-failure message: why, where the system says.
CString ReasonText(platform::FileError error) {
  using platform::FileError;
  switch (error) {
    case FileError::NoSpace:
      return CString::Text("ディスクの空き容量が足りません。");
    case FileError::NoPermission:
      return CString::Text("書き込む権限がありません。");
    case FileError::ReadOnlyFileSystem:
      return CString::Text("読み取り専用のファイルシステムです。");
    case FileError::NoFolder:
      return CString::Text("フォルダーが見つかりません。");
    case FileError::SizeLimit:
      return CString::Text("ファイルサイズの上限を超えました。");
    case FileError::NotRegularFile:
      return CString::Text("通常のファイルではありません。");
    case FileError::None:
    case FileError::Other:
      break;
  }
  return CString();
}

}  // namespace

void CGameDlg::LoadRanking() {
  platform::RemoveAbandonedReplacements(rankingPath.bytes());
  const platform::FileContents file = platform::ReadFileContents(rankingPath.bytes(), kReadLimit);
  ReadRankingTables(file.bytes, rankings);
  rankingUnreadable = file.state == platform::FileContents::State::Failed;
}

void CGameDlg::SaveRanking() {
  CString reason;
  if (rankingUnreadable) {
    // What could not be read would be lost with the rest of the file.
    reason = CString::Text("起動時に読み込めなかったため、上書きしません。");
  } else {
    const platform::FileError error =
        platform::ReplaceFileContents(rankingPath.bytes(), RankingFileBytes(rankings));
    if (error == platform::FileError::None) return;
    reason = ReasonText(error);
  }
  CString message = CString::Text("ランキングファイルが書き込めません:") +
                    CString::DisplayPath(rankingPath.bytes());
  if (!reason.IsEmpty()) message += CString("\n") + reason;
  AfxMessageBox(message, MB_OK);
}

CString RankingPathFor(const CString& exePath) {
  const std::string& path = exePath.bytes();
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return CString("ranking.txt");
  return CString(path.substr(0, slash + 1) + "ranking.txt");
}
