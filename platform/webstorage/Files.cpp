// Files in the browser: each file's bytes are one record of the page's IndexedDB database
// "quellmar" (store "files", keyed by the path), put whole in one read-write transaction, so
// that a save replaces a file whole or not at all, and a read that starts after another tab's
// save has ended sees it: IndexedDB orders read-write transactions across tabs, which
// localStorage, the store of earlier builds, does not (a tab could read its own stale copy of
// a value that another tab had just set). Folders are not stored: the executable's folder is
// always there, and the ones MakeFolders makes last as long as the page. Locks are the Web
// Locks API's, named "quellmar:" + the path, the name earlier builds used too, so that two
// tabs take turns; a page without the API is one tab alone. The C++ side waits for the
// storage's and the locks' promises through ASYNCIFY.
#include "platform/Files.h"

#include <emscripten.h>

#include <algorithm>
#include <climits>
#include <set>

namespace platform {
namespace {

constexpr const char* kExecutableFolder = "/quellmar";
// A lock's name is this and the path; so was the localStorage key of a file of earlier builds.
constexpr const char* kKeyPrefix = "quellmar:";
// How long a lock held by another tab is waited for before the save gives up.
constexpr int kLockWaitMilliseconds = 10000;

// What the storage calls answer besides a length.
constexpr int kMissing = -1;
constexpr int kNoStorage = -2;
constexpr int kUnreadable = -3;

// Puts the page's way to its files on Module, for this file and for the page's own ranking.txt
// controls (app/WebRankingFile.cpp):
// - Module.quellmarFileLock(path, holder) waits for the file's lock, at most wait ms, then
//   runs holder and keeps the lock until the promise holder returns settles; it answers
//   holder's result, and fails when another holder kept the lock too long or the browser
//   refuses locks (a SecurityError). None where the page has no Web Locks API.
// - Module.quellmarFiles.read(path) answers {state: "read", bytes} or a state of "missing",
//   "nostorage" (the browser keeps no data for the page) or "failed"; write(path, bytes)
//   answers 0 stored, 1 storage full, 2 no storage, 3 another failure; usable() whether the
//   page may keep data at all. Both expect the caller to hold the file's lock when another tab
//   may save it.
// Moving an earlier build's file: its localStorage value (a string of one code unit 0-255 per
// byte) is put into the database by the first read or write that finds it there, under the
// file's lock (a read outside the lock takes it for the move, and when it cannot have it in
// time, leaves the move to the next save, which reads under the lock), and the value is then
// replaced by kMoved. A tab of an earlier build that is still
// open reads kMoved as a file it cannot read and refuses to save over it, with its message,
// so it never writes a file without the entries saved here since; what it does write (the
// player's own ranking.txt through its load button) is a new value, moved over at the next
// read. The value last moved is kept in the store "moved", so that a tab whose copy of
// localStorage is still the one from before the move does not move it a second time.
// clang-format off
EM_JS(void, quellmar_files_install, (const char* prefix, int wait), {
  const keyPrefix = UTF8ToString(prefix);
  const kMoved = "\u21d2 IndexedDB quellmar";
  const held = new Map();  // path -> how many holders of this tab hold its lock
  const hold = (path, by) => held.set(path, (held.get(path) || 0) + by);

  const locks = typeof navigator !== "undefined" ? navigator.locks : undefined;
  if (locks && typeof locks.request === "function") {
    Module.quellmarFileLock = (path, holder) => {
      const controller = new AbortController();
      const timer = setTimeout(() => controller.abort(), wait);
      return locks.request(keyPrefix + path, {signal: controller.signal}, async () => {
        clearTimeout(timer);
        hold(path, 1);
        try {
          return await holder();
        } finally {
          hold(path, -1);
        }
      });
    };
  }

  const refused = (e) => !!e && e.name === "SecurityError";
  let opening = null;
  const open = () => {
    if (!opening) {
      opening = new Promise((resolve, reject) => {
        if (typeof indexedDB === "undefined" || !indexedDB) {
          reject(new DOMException("no IndexedDB", "SecurityError"));
          return;
        }
        const request = indexedDB.open("quellmar", 1);
        request.onupgradeneeded = () => {
          request.result.createObjectStore("files");
          request.result.createObjectStore("moved");
        };
        request.onsuccess = () => {
          const db = request.result;
          db.onversionchange = () => {
            db.close();
            opening = null;
          };
          resolve(db);
        };
        request.onerror = () => reject(request.error);
      });
      // Tried again at the next call.
      opening.catch(() => (opening = null));
    }
    return opening;
  };
  // One transaction: body(stores, answer) makes its requests; resolves to the answer once the
  // transaction has committed, and fails with its error when it aborts.
  const transact = async (names, mode, body) => {
    const db = await open();
    return new Promise((resolve, reject) => {
      const tx = db.transaction(names, mode, {durability: "strict"});
      let answer;
      body((name) => tx.objectStore(name), (value) => (answer = value));
      tx.oncomplete = () => resolve(answer);
      tx.onabort = () => reject(tx.error || new DOMException("aborted", "AbortError"));
    });
  };
  const get = (name, key) => transact([name], "readonly", (store, answer) => {
    const request = store(name).get(key);
    request.onsuccess = () => answer(request.result);
  });
  const asBytes = (value) => {
    const bytes = new Uint8Array(value.length);
    for (let i = 0; i < value.length; ++i) {
      const code = value.charCodeAt(i);
      if (code > 255) return value;  // no file an earlier build wrote: kept as unreadable
      bytes[i] = code;
    }
    return bytes;
  };

  // Moves the earlier build's file of path, if there is one; the caller holds the lock.
  const moveHeld = async (path) => {
    let value = null;
    try {
      value = window.localStorage.getItem(keyPrefix + path);
    } catch (e) {
      return;  // no localStorage: nothing was kept there either
    }
    if (value === null || value === kMoved) return;
    if ((await get("moved", path)) === value) return;
    await transact(["files", "moved"], "readwrite", (store) => {
      store("files").put(asBytes(value), path);
      store("moved").put(value, path);
    });
    try {
      window.localStorage.setItem(keyPrefix + path, kMoved);
    } catch (e) {
      // Left as it was: "moved" knows it.
    }
  };
  // Outside the lock, the file is moved only once the lock is had; when it cannot be had, it
  // is left for the next read or write under the lock, which a save always makes.
  const move = async (path) => {
    let value = null;
    try {
      value = window.localStorage.getItem(keyPrefix + path);
    } catch (e) {
      return;
    }
    if (value === null || value === kMoved) return;
    const lock = Module.quellmarFileLock;
    if (!lock || held.get(path)) return moveHeld(path);
    await lock(path, () => moveHeld(path)).catch(() => {});
  };

  Module.quellmarFiles = {
    usable: () => open().then(() => true, (e) => !refused(e)),
    read: async (path) => {
      try {
        await move(path);
        const value = await get("files", path);
        if (value === undefined) return {state: "missing"};
        if (!(value instanceof Uint8Array)) return {state: "failed"};
        return {state: "read", bytes: value};
      } catch (e) {
        return {state: refused(e) ? "nostorage" : "failed"};
      }
    },
    write: async (path, bytes) => {
      try {
        await move(path);
        await transact(["files"], "readwrite", (store) => store("files").put(bytes, path));
        return 0;
      } catch (e) {
        // Firefox has spelt the quota's error in its own way.
        if (e && (e.name === "QuotaExceededError" || e.name === "NS_ERROR_DOM_QUOTA_REACHED")) {
          return 1;
        }
        return refused(e) ? 2 : 3;
      }
    },
  };
});
// clang-format on

[[maybe_unused]] const bool filesInstalled =
    (quellmar_files_install(kKeyPrefix, kLockWaitMilliseconds), true);

// Reads the file into a pending copy and answers its length (or kMissing, kNoStorage,
// kUnreadable); quellmar_storage_take copies it out. Nothing runs between the two, so the
// copy is the file as it was read.
// clang-format off
EM_ASYNC_JS(int, quellmar_storage_read, (const char* path), {
  const file = await Module.quellmarFiles.read(UTF8ToString(path));
  if (file.state === "missing") return -1;
  if (file.state === "nostorage") return -2;
  if (file.state !== "read") return -3;
  Module.quellmarPendingRead = file.bytes;
  return file.bytes.length;
});
// clang-format on

// clang-format off
EM_JS(void, quellmar_storage_take, (char* out, int count), {
  const bytes = Module.quellmarPendingRead;
  Module.quellmarPendingRead = undefined;
  HEAPU8.set(bytes.subarray(0, count), out);
});
// clang-format on

// Stores a copy of the bytes as the file: 0 when stored, 1 when the storage is full, 2 when
// the browser keeps no data for the page, 3 for anything else.
// clang-format off
EM_ASYNC_JS(int, quellmar_storage_write, (const char* path, const char* bytes, int count), {
  const copy = HEAPU8.slice(bytes, bytes + count);
  return Module.quellmarFiles.write(UTF8ToString(path), copy);
});
// clang-format on

// Whether the page may keep data: false where the browser refuses it storage.
// clang-format off
EM_ASYNC_JS(int, quellmar_storage_usable, (), {
  return (await Module.quellmarFiles.usable()) ? 1 : 0;
});
// clang-format on

// Waits for the file's lock: a handle above 0 while it is held, 0 where the page has no Web
// Locks API, -1 when another holder did not let it go in time, -2 when the browser refuses
// the page locks.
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
    return e && e.name === "SecurityError" ? -2 : -1;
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

// Whether the page has IndexedDB at all; one that refuses to open it is found at the lock.
// clang-format off
EM_JS(int, quellmar_storage_present, (), {
  return typeof indexedDB !== "undefined" && !!indexedDB ? 1 : 0;
});
// clang-format on

std::set<std::string>& Folders() {
  static std::set<std::string> folders{"/", kExecutableFolder};
  return folders;
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

std::string ExecutablePath() { return std::string(kExecutableFolder) + "/Quellmar"; }

std::string UserDataFolder() { return {}; }

bool FolderTakesNewFiles(const std::string& folder) {
  return Folders().contains(folder) && quellmar_storage_present();
}

std::string NativePath(const std::string& path) { return path; }

FileContents ReadFileContents(const std::string& path, std::size_t limit) {
  if (Folders().contains(path)) return {FileContents::State::Failed, {}};
  const int length = quellmar_storage_read(path.c_str());
  // Where the browser keeps nothing, nothing was kept: the save says why it fails.
  if (length == kMissing || length == kNoStorage) return {FileContents::State::Missing, {}};
  if (length == kUnreadable) return {FileContents::State::Failed, {}};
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
  if (!quellmar_storage_usable()) return FileError::NoStorage;
  const int handle = quellmar_lock_take(path.c_str());
  if (handle == -2) return FileError::NoStorage;
  if (handle < 0) return FileError::Busy;
  lock.handle_ = handle;
  return FileError::None;
}

FileError ReplaceFileContents(const std::string& path, std::string_view bytes) {
  if (!Folders().contains(FolderOf(path))) return FileError::NoFolder;
  if (Folders().contains(path)) return FileError::NotRegularFile;
  if (bytes.size() > static_cast<std::size_t>(INT_MAX)) return FileError::SizeLimit;
  switch (quellmar_storage_write(path.c_str(), bytes.data(), static_cast<int>(bytes.size()))) {
    case 0:
      return FileError::None;
    case 1:
      return FileError::NoSpace;
    case 2:
      return FileError::NoStorage;
    default:
      return FileError::Other;
  }
}

}  // namespace platform
