// Files in memory: a map from path to bytes and a set of folders, never the disk.
#include "platform/Files.h"

#include <map>
#include <set>

#include "platform/null/Null.h"

namespace platform {
namespace {

// Keeps files, folders and held locks in function-local statics, shared by the whole process from
// first use. A file is tied to its folder only by its path. Writing and locking ask for the parent
// folder first, so MakeFolders must have run for a folder that is not there from the start;
// reading looks at the file map alone.
constexpr const char* kExecutableFolder = "/quellmar";

std::set<std::string>& Folders() {
  static std::set<std::string> folders{"/", kExecutableFolder};
  return folders;
}

// Held locks: handle to path.
std::map<std::intptr_t, std::string>& Locks() {
  static std::map<std::intptr_t, std::string> locks;
  return locks;
}

// "/a/b" gives "/a", "/a" gives "/", and a bare name gives ".".
std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

std::map<std::string, std::string>& null::FileStore() {
  static std::map<std::string, std::string> files;
  return files;
}

std::string ExecutablePath() { return std::string(kExecutableFolder) + "/Quellmar"; }

std::string UserDataFolder() { return "/quellmar-data"; }

bool FolderTakesNewFiles(const std::string& folder) { return Folders().contains(folder); }

std::string NativePath(const std::string& path) { return path; }

FileContents ReadFileContents(const std::string& path, std::size_t limit) {
  const auto& files = null::FileStore();
  auto it = files.find(path);
  if (it == files.end()) return {FileContents::State::Missing, {}};
  // A file of exactly limit bytes is still read whole; a longer one fails but hands back its first
  // limit bytes.
  if (it->second.size() > limit) return {FileContents::State::Failed, it->second.substr(0, limit)};
  return {FileContents::State::Read, it->second};
}

FileError MakeFolders(const std::string& folder) {
  // Adds the folder, then its parents, up to the first one known. A relative path ends at ".",
  // which is its own parent.
  for (std::string f = folder; !Folders().contains(f); f = FolderOf(f)) Folders().insert(f);
  return FileError::None;
}

void FileLock::Release() {
  if (handle_ == kNone) return;
  Locks().erase(handle_);
  handle_ = kNone;
}

// A lock another FileLock holds is never let go within this process: Busy at once.
FileError LockFile(const std::string& path, FileLock& lock) {
  // Letting go first means that locking the same path again through the same FileLock does not
  // find itself Busy.
  lock.Release();
  if (!Folders().contains(FolderOf(path))) return FileError::NoFolder;
  for (const auto& [handle, held] : Locks()) {
    if (held == path) return FileError::Busy;
  }
  static std::intptr_t next = 0;
  lock.handle_ = next++;
  Locks().emplace(lock.handle_, path);
  return FileError::None;
}

FileError ReplaceFileContents(const std::string& path, std::string_view bytes) {
  if (!Folders().contains(FolderOf(path))) return FileError::NoFolder;
  if (Folders().contains(path)) return FileError::NotRegularFile;
  null::FileStore()[path] = std::string(bytes);
  return FileError::None;
}

}  // namespace platform
