// RankingStore: finds ranking.txt, loads it, and saves an entry by re-reading the file under
// its lock, so two running games do not lose each other's scores; the failure messages.
#include "ranking/RankingStore.h"

#include <map>
#include <string_view>

#include "platform/ToneAndMessageBox.h"
#include "ranking/RankingFile.h"

namespace {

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
    case FileError::Busy:
      return CString::Text("ほかのQuellmarが保存を終えません。");
    case FileError::NoStorage:
      return CString::Text("このブラウザーはこのページのデータを保存しません。");
    case FileError::None:
    case FileError::Other:
      break;
  }
  return CString();
}

constexpr char kRankingFileName[] = "ranking.txt";

std::string FolderOf(const std::string& path) { return path.substr(0, path.rfind('/')); }

// How often the player has replaced each file, by path.
std::map<std::string, unsigned>& PlayerReplacements() {
  static std::map<std::string, unsigned> replacements;
  return replacements;
}

}  // namespace

void RankingStore::FindRankingFile(const CString& exePath) {
  besideRankingPath = RankingPathFor(exePath);
  const std::string data = platform::UserDataFolder();
  userRankingPath = data.empty() ? CString() : CString(data + "/" + kRankingFileName);
  ChooseRankingFile();
}

void RankingStore::ChooseRankingFile() {
  // Beside the executable first, where players and their existing files expect it.
  const std::string& beside = besideRankingPath.bytes();
  const bool besideWritable = !beside.empty() && platform::FolderTakesNewFiles(FolderOf(beside));
  rankingPath = besideWritable || userRankingPath.IsEmpty() ? besideRankingPath : userRankingPath;
}

void RankingStore::LoadRanking() {
  for (LevelRanking& table : rankings) table.count = 0;
  if (rankingPath.IsEmpty()) return;
  platform::FileContents file = platform::ReadFileContents(rankingPath.bytes(), kRankingFileLimit);
  // The user's file starts as a copy of the one beside the executable, so that the scores
  // shipped or kept there are not lost when the game moves to the user's folder.
  if (file.state == platform::FileContents::State::Missing && rankingPath == userRankingPath &&
      !besideRankingPath.IsEmpty()) {
    file = platform::ReadFileContents(besideRankingPath.bytes(), kRankingFileLimit);
  }
  ReadRankingTables(file.bytes, rankings);
  // Once set it stays: what could not be read once would be lost with the rest of the file.
  // Only a file that the player has put in its place since then ends it.
  const auto counted = PlayerReplacements().find(rankingPath.bytes());
  const unsigned replaced = counted == PlayerReplacements().end() ? 0 : counted->second;
  if (file.state == platform::FileContents::State::Failed) {
    rankingUnreadable = true;
    replacedWhenUnreadable = replaced;
  } else if (rankingUnreadable && replaced != replacedWhenUnreadable) {
    rankingUnreadable = false;
  }
}

void RankingStore::PlayerReplacedFile(const CString& path) { ++PlayerReplacements()[path.bytes()]; }

void RankingStore::ReloadRanking() {
  // With no file to read, the tables in memory are the only ones, entries not saved included.
  if (rankingPath.IsEmpty()) return;
  LoadRanking();
  for (const UnsavedEntry& e : unsavedEntries) {
    LevelRanking& table = rankings[e.level - 1];
    const int place = FindPlace(table, e.score);
    if (place >= 0) InsertEntry(table, place, e.score, e.name.c_str());
  }
}

namespace {

// Makes the user's data folder when it is the one in use.
platform::FileError PrepareFolder(const CString& path, const CString& userPath) {
  if (path.IsEmpty() || path != userPath) return platform::FileError::None;
  return platform::MakeFolders(FolderOf(path.bytes()));
}

}  // namespace

bool RankingStore::WriteRanking(CString& reason) {
  if (rankingPath.IsEmpty()) {
    // Never the current folder: it is nobody's place for the scores.
    reason = CString::Text("実行ファイルのフォルダーが見つかりません。");
    return false;
  }
  if (rankingUnreadable) {
    reason = CString::Text("起動時に読み込めなかったため、上書きしません。");
    return false;
  }
  platform::FileError error = PrepareFolder(rankingPath, userRankingPath);
  if (error == platform::FileError::None)
    error = platform::ReplaceFileContents(rankingPath.bytes(), RankingFileBytes(rankings));
  reason = ReasonText(error);
  if (error != platform::FileError::None) return false;
  unsavedEntries.clear();
  return true;
}

void RankingStore::ShowSaveFailure(const CString& reason) const {
  CString message = CString::Text("ランキングファイルが書き込めません:") +
                    CString::DisplayPath(platform::NativePath(rankingPath.bytes()));
  if (!reason.IsEmpty()) message += CString("\n") + reason;
  AfxMessageBox(message, MB_OK);
}

void RankingStore::SaveRanking() {
  CString reason;
  if (!WriteRanking(reason)) ShowSaveFailure(reason);
}

bool RankingStore::LockRanking(platform::FileLock& lock, CString& reason) {
  platform::FileError error = PrepareFolder(rankingPath, userRankingPath);
  if (error == platform::FileError::None && !rankingPath.IsEmpty())
    error = platform::LockFile(rankingPath.bytes(), lock);
  reason = ReasonText(error);
  return error == platform::FileError::None;
}

RankingStore::Entry RankingStore::EnterScore(int level, int score, const std::string& name) {
  // The lock is held from the fresh read to the end of the save, and never while a message
  // waits for the player.
  platform::FileLock lock;
  CString reason;
  const bool locked = LockRanking(lock, reason);
  ReloadRanking();
  LevelRanking& table = rankings[level - 1];
  const int place = FindPlace(table, score);
  if (place < 0) return Entry::NoPlace;  // the other game's entries have filled the table
  InsertEntry(table, place, score, name.c_str());
  unsavedEntries.push_back({level, score, name});
  const bool saved = locked && WriteRanking(reason);
  lock.Release();
  if (!saved) ShowSaveFailure(reason);
  return Entry::Entered;
}

CString RankingPathFor(const CString& exePath) {
  const std::string& path = exePath.bytes();
  const std::size_t slash = path.rfind('/');
  // Without a folder there is no place beside the executable, and the current folder is
  // not one.
  if (slash == std::string::npos) return CString();
  return CString(path.substr(0, slash + 1) + kRankingFileName);
}
