// Files in the browser: each file's bytes are one localStorage value under "quellmar:" + its
// path, a string of one code unit 0-255 per byte, so that setItem replaces a file whole or not
// at all. Folders are not stored: the executable's folder is always there, and the ones
// MakeFolders makes last as long as the page. Locks are the Web Locks API's, named by the same
// key, so that two tabs of the game take turns; a page without the API is one tab alone.
#include "platform/Files.h"

#include <emscripten.h>

#include <algorithm>
#include <climits>
#include <set>

namespace platform {
namespace {

constexpr const char* kExecutableFolder = "/quellmar";
// A file's storage key is this and its path; the key also names the file's lock.
constexpr const char* kKeyPrefix = "quellmar:";
// How long a lock held by another tab is waited for before the save gives up.
constexpr int kLockWaitMilliseconds = 10000;

// What the storage calls answer besides a length.
constexpr int kMissing = -1;
constexpr int kNoStorage = -2;
constexpr int kNotBytes = -3;  // a value holding a code unit above 255: not a file we wrote

// The storage object, or null where the page may not use it (blocked cookies, an opaque
// origin): even reading window.localStorage throws there.
// clang-format off
EM_JS(int, quellmar_storage_works, (), {
  try {
    const storage = window.localStorage;
    if (!storage) return 0;
    storage.getItem("quellmar:");
    return 1;
  } catch (e) {
    return 0;
  }
});
// clang-format on

// Reads the value into a pending copy and answers its length (or kMissing, kNoStorage,
// kNotBytes); quellmar_storage_take copies it out. Nothing runs between the two, so the
// copy is the value as it was read.
// clang-format off
EM_JS(int, quellmar_storage_read, (const char* key), {
  let value;
  try {
    value = window.localStorage.getItem(UTF8ToString(key));
  } catch (e) {
    return -2;
  }
  if (value === null) return -1;
  for (let i = 0; i < value.length; ++i) {
    if (value.charCodeAt(i) > 255) return -3;
  }
  Module.quellmarPendingRead = value;
  return value.length;
});
// clang-format on

// clang-format off
EM_JS(void, quellmar_storage_take, (char* out, int count), {
  const value = Module.quellmarPendingRead;
  Module.quellmarPendingRead = undefined;
  for (let i = 0; i < count; ++i) HEAPU8[out + i] = value.charCodeAt(i);
});
// clang-format on

// Stores the bytes as the value of the path's key in one setItem: 0 when stored, 1 when the
// quota is full, 2 when the page may not use the storage, 3 for anything else.
// clang-format off
EM_JS(int, quellmar_storage_write, (const char* key, const char* bytes, int count), {
  // In pieces: fromCharCode takes its codes as arguments, and a megabyte of them would not fit.
  const pieces = [];
  for (let i = 0; i < count; i += 8192) {
    const end = bytes + Math.min(count, i + 8192);
    pieces.push(String.fromCharCode.apply(null, HEAPU8.subarray(bytes + i, end)));
  }
  let storage;
  try {
    storage = window.localStorage;
  } catch (e) {
    return 2;
  }
  if (!storage) return 2;
  try {
    storage.setItem(UTF8ToString(key), pieces.join(""));
    return 0;
  } catch (e) {
    // Firefox has spelt the quota's error in its own way.
    if (e && (e.name === "QuotaExceededError" || e.name === "NS_ERROR_DOM_QUOTA_REACHED" ||
              e.code === 22 || e.code === 1014)) {
      return 1;
    }
    if (e && e.name === "SecurityError") return 2;
    return 3;
  }
});
// clang-format on

// Puts the page's one way to a file's lock on Module, for LockFile and for the page's own
// ranking.txt controls: Module.quellmarFileLock(path, holder) waits for the lock named by the
// file's key, at most wait milliseconds, then runs holder and keeps the lock until the promise
// holder returns settles; it answers holder's result, and fails when another holder kept the
// lock too long. None where the page has no Web Locks API: one tab alone, nothing to wait for.
// clang-format off
EM_JS(void, quellmar_lock_install, (const char* prefix, int wait), {
  const locks = typeof navigator !== "undefined" ? navigator.locks : undefined;
  if (!locks || typeof locks.request !== "function") return;
  const keyPrefix = UTF8ToString(prefix);
  Module.quellmarFileLock = (path, holder) => {
    const controller = new AbortController();
    const timer = setTimeout(() => controller.abort(), wait);
    return locks.request(keyPrefix + path, {signal: controller.signal}, () => {
      clearTimeout(timer);
      return holder();
    });
  };
});
// clang-format on

[[maybe_unused]] const bool lockInstalled =
    (quellmar_lock_install(kKeyPrefix, kLockWaitMilliseconds), true);

// Waits for the file's lock: a handle above 0 while it is held, 0 where the page has no Web
// Locks API, -1 when another holder did not let it go in time.
// clang-format off
EM_ASYNC_JS(int, quellmar_lock_take, (const char* path), {
  const lock = Module.quellmarFileLock;
  if (!lock) return 0;
  const held = Module.quellmarHeldLocks || (Module.quellmarHeldLocks = new Map());
  const handle = (Module.quellmarNextLock = (Module.quellmarNextLock || 0) + 1);
  try {
    await new Promise((granted, refused) => {
      lock(UTF8ToString(path), () => {
        granted();
        // Held until FileLock::Release resolves this.
        return new Promise((release) => held.set(handle, release));
      }).catch(refused);
    });
    return handle;
  } catch (e) {
    return -1;
  }
});
// clang-format on

// clang-format off
EM_JS(void, quellmar_lock_release, (int handle), {
  const held = Module.quellmarHeldLocks;
  const release = held && held.get(handle);
  if (!release) return;
  held.delete(handle);
  release();
});
// clang-format on

std::set<std::string>& Folders() {
  static std::set<std::string> folders{"/", kExecutableFolder};
  return folders;
}

std::string KeyOf(const std::string& path) { return kKeyPrefix + path; }

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

std::string ExecutablePath() { return std::string(kExecutableFolder) + "/Quellmar"; }

std::string UserDataFolder() { return {}; }

bool FolderTakesNewFiles(const std::string& folder) {
  return Folders().contains(folder) && quellmar_storage_works();
}

std::string NativePath(const std::string& path) { return path; }

FileContents ReadFileContents(const std::string& path, std::size_t limit) {
  if (Folders().contains(path)) return {FileContents::State::Failed, {}};
  const int length = quellmar_storage_read(KeyOf(path).c_str());
  if (length == kMissing) return {FileContents::State::Missing, {}};
  if (length == kNoStorage || length == kNotBytes) return {FileContents::State::Failed, {}};
  const std::size_t whole = static_cast<std::size_t>(length);
  FileContents file;
  file.state = whole > limit ? FileContents::State::Failed : FileContents::State::Read;
  file.bytes.resize(std::min(whole, limit));
  quellmar_storage_take(file.bytes.data(), static_cast<int>(file.bytes.size()));
  return file;
}

FileError MakeFolders(const std::string& folder) {
  for (std::string f = folder; !Folders().contains(f); f = FolderOf(f)) Folders().insert(f);
  return FileError::None;
}

void FileLock::Release() {
  if (handle_ == kNone) return;
  quellmar_lock_release(static_cast<int>(handle_));
  handle_ = kNone;
}

FileError LockFile(const std::string& path, FileLock& lock) {
  lock.Release();
  if (!Folders().contains(FolderOf(path))) return FileError::NoFolder;
  const int handle = quellmar_lock_take(path.c_str());
  if (handle < 0) return FileError::Busy;
  lock.handle_ = handle;
  return FileError::None;
}

FileError ReplaceFileContents(const std::string& path, std::string_view bytes) {
  if (!Folders().contains(FolderOf(path))) return FileError::NoFolder;
  if (Folders().contains(path)) return FileError::NotRegularFile;
  if (bytes.size() > static_cast<std::size_t>(INT_MAX)) return FileError::SizeLimit;
  switch (
      quellmar_storage_write(KeyOf(path).c_str(), bytes.data(), static_cast<int>(bytes.size()))) {
    case 0:
      return FileError::None;
    case 1:
      return FileError::NoSpace;
    case 2:
      return FileError::NoPermission;
    default:
      return FileError::Other;
  }
}

}  // namespace platform
