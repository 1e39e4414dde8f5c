// Files and the executable's path with the wide API. Paths reach the layer as UTF-8 with '/'
// between folders, the form the game's code splits; here they become UTF-16 again.
#include "platform/Files.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/Win.h"
#include "platform/win32/Text.h"
// After <windows.h>.
#include <aclapi.h>

namespace platform {
namespace {

constexpr std::wstring_view kTempSuffix = L".tmp";
constexpr std::size_t kRandomDigits = 16;

FileError ErrorFor(DWORD error) {
  switch (error) {
    case ERROR_SUCCESS:
      return FileError::None;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return FileError::NoSpace;
    case ERROR_ACCESS_DENIED:
    case ERROR_PRIVILEGE_NOT_HELD:
      return FileError::NoPermission;
    case ERROR_WRITE_PROTECT:
      return FileError::ReadOnlyFileSystem;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_DIRECTORY:
    case ERROR_BAD_NETPATH:
      return FileError::NoFolder;
    case ERROR_FILE_TOO_LARGE:
      return FileError::SizeLimit;
    default:
      return FileError::Other;
  }
}

// Closes a file handle when it goes out of scope.
class Handle {
 public:
  explicit Handle(HANDLE h = INVALID_HANDLE_VALUE) : h_(h) {}
  ~Handle() { Close(); }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  bool ok() const { return h_ != INVALID_HANDLE_VALUE; }
  HANDLE get() const { return h_; }
  // Hands the handle over; this object holds none after.
  HANDLE Release() {
    const HANDLE h = h_;
    h_ = INVALID_HANDLE_VALUE;
    return h;
  }
  void Reset(HANDLE h) {
    Close();
    h_ = h;
  }
  // The error of the close, or 0.
  DWORD Close() {
    if (!ok()) return 0;
    const DWORD error = CloseHandle(h_) ? 0 : GetLastError();
    h_ = INVALID_HANDLE_VALUE;
    return error;
  }

 private:
  HANDLE h_;
};

// 0, or the error of the failed write.
DWORD WriteAll(HANDLE file, std::string_view bytes) {
  const char* p = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(left, 1 << 20));
    DWORD written = 0;
    if (!WriteFile(file, p, chunk, &written, nullptr)) return GetLastError();
    if (written == 0) return ERROR_WRITE_FAULT;  // no progress and no error: give up
    p += written;
    left -= written;
  }
  return 0;
}

// A path split into its folder (with the final backslash, empty for the current folder) and
// the name in it.
struct Place {
  std::wstring prefix;
  std::wstring name;
};

Place PlaceOf(const std::wstring& path) {
  const std::size_t slash = path.find_last_of(L"\\/");
  if (slash == std::wstring::npos) return {{}, path};
  return {path.substr(0, slash + 1), path.substr(slash + 1)};
}

// Where a link at path leads; path itself when it is no link or names nothing yet.
std::wstring FollowLinks(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT))
    return path;
  Handle file(CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                          nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!file.ok()) return path;
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    const DWORD n =
        GetFinalPathNameByHandleW(file.get(), buffer.data(), static_cast<DWORD>(buffer.size()), 0);
    if (n == 0) return path;
    if (n < buffer.size()) return std::wstring(buffer.data(), n);
    buffer.resize(n + 1);
  }
}

// Temporary files are named <name>.<pid>-<16 hex digits>.tmp; the random part keeps them
// apart. The writer holds its file open without sharing from its creation until it is
// closed just before the rename. A file is abandoned when no process of its pid is left and
// nobody holds it open.
std::wstring TempName(const std::wstring& name) {
  static unsigned counter = 0;
  LARGE_INTEGER now{};
  QueryPerformanceCounter(&now);
  const unsigned long long bits =
      (static_cast<unsigned long long>(now.QuadPart) * 0x9E3779B97F4A7C15ull) ^
      (static_cast<unsigned long long>(GetTickCount64()) << 20) ^ ++counter;
  wchar_t middle[48];
  std::swprintf(middle, 48, L".%lu-%016llx", static_cast<unsigned long>(GetCurrentProcessId()),
                bits);
  return name + middle + std::wstring(kTempSuffix);
}

// The writer's pid if entry is a temporary file of name, else 0.
DWORD TempWriter(std::wstring_view entry, std::wstring_view name) {
  // Names compare without regard to case, as the file system does.
  if (entry.size() <= name.size() + 1 ||
      CompareStringOrdinal(entry.data(), static_cast<int>(name.size()), name.data(),
                           static_cast<int>(name.size()), TRUE) != CSTR_EQUAL ||
      entry[name.size()] != L'.')
    return 0;
  std::wstring_view middle = entry.substr(name.size() + 1);
  if (middle.size() <= kTempSuffix.size() ||
      CompareStringOrdinal(middle.data() + middle.size() - kTempSuffix.size(),
                           static_cast<int>(kTempSuffix.size()), kTempSuffix.data(),
                           static_cast<int>(kTempSuffix.size()), TRUE) != CSTR_EQUAL)
    return 0;
  middle.remove_suffix(kTempSuffix.size());
  const std::size_t dash = middle.find(L'-');
  if (dash == 0 || dash == std::wstring_view::npos || dash > 10 ||
      middle.size() - dash - 1 != kRandomDigits)
    return 0;
  unsigned long long pid = 0;
  for (std::size_t i = 0; i < dash; ++i) {
    if (middle[i] < L'0' || middle[i] > L'9') return 0;
    pid = pid * 10 + static_cast<unsigned>(middle[i] - L'0');
  }
  for (const wchar_t c : middle.substr(dash + 1)) {
    if (!((c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'f'))) return 0;
  }
  return pid > 0xFFFFFFFFull ? 0 : static_cast<DWORD>(pid);
}

bool ProcessGone(DWORD pid) {
  HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
  if (!process) return GetLastError() == ERROR_INVALID_PARAMETER;  // no such process
  DWORD code = 0;
  const bool gone = GetExitCodeProcess(process, &code) && code != STILL_ACTIVE;
  CloseHandle(process);
  return gone;
}

// Removes the temporary files of place's file whose writer is gone. What is held open, or
// is no plain file, is left alone.
void RemoveAbandoned(const Place& place) {
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((place.prefix + L"*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  std::vector<std::wstring> abandoned;
  do {
    if (found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT))
      continue;
    const DWORD writer = TempWriter(found.cFileName, place.name);
    if (writer != 0 && ProcessGone(writer)) abandoned.emplace_back(found.cFileName);
  } while (FindNextFileW(search, &found));
  FindClose(search);
  for (const std::wstring& entry : abandoned) {
    // Deleted when the handle closes; the open fails while anybody else has the file open.
    HANDLE file = CreateFileW((place.prefix + entry).c_str(), DELETE, 0, nullptr, OPEN_EXISTING,
                              FILE_FLAG_DELETE_ON_CLOSE | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  }
}

// Creates a temporary file beside place's file, open for writing and shared with nobody.
// 0, or the error of the failure.
DWORD CreateTemp(const Place& place, std::wstring& path, Handle& file) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    path = place.prefix + TempName(place.name);
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
      file.Reset(h);
      return 0;
    }
    const DWORD error = GetLastError();
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) return error;
  }
  return ERROR_FILE_EXISTS;
}

// What an old file carries beyond its bytes, read before it is replaced and given to the file
// that takes its place: its attributes and its access list.
class Carried {
 public:
  explicit Carried(const std::wstring& file) {
    attributes_ = GetFileAttributesW(file.c_str());
    if (GetNamedSecurityInfoW(file.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                              nullptr, &dacl_, nullptr, &descriptor_) != ERROR_SUCCESS) {
      dacl_ = nullptr;
      descriptor_ = nullptr;
    }
  }
  ~Carried() { LocalFree(descriptor_); }
  Carried(const Carried&) = delete;
  Carried& operator=(const Carried&) = delete;

  // Onto the new file, which this user made and so may change; a refusal is no failure.
  void GiveTo(const std::wstring& file) const {
    if (attributes_ != INVALID_FILE_ATTRIBUTES) {
      const DWORD kept =
          attributes_ & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                         FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);
      if (kept) SetFileAttributesW(file.c_str(), kept);
    }
    if (!descriptor_) return;
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    if (!GetSecurityDescriptorControl(descriptor_, &control, &revision)) return;
    // Inherited entries come from the folder again; only the file's own are copied.
    const SECURITY_INFORMATION what =
        DACL_SECURITY_INFORMATION |
        ((control & SE_DACL_PROTECTED) ? PROTECTED_DACL_SECURITY_INFORMATION
                                       : UNPROTECTED_DACL_SECURITY_INFORMATION);
    SetNamedSecurityInfoW(const_cast<LPWSTR>(file.c_str()), SE_FILE_OBJECT, what, nullptr, nullptr,
                          dacl_, nullptr);
  }

 private:
  DWORD attributes_ = INVALID_FILE_ATTRIBUTES;
  PACL dacl_ = nullptr;
  PSECURITY_DESCRIPTOR descriptor_ = nullptr;
};

}  // namespace

std::string ExecutablePath() {
  // GetModuleFileNameW does not say how long the path is, so grow the buffer until it fits.
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) return {};
    if (n < buffer.size()) return win32::PathFromWide(std::wstring_view(buffer.data(), n));
    if (buffer.size() >= 32768) return {};
    buffer.resize(buffer.size() * 2);
  }
}

FileContents ReadFileContents(const std::string& path, std::size_t limit) {
  FileContents result;
  Handle file(CreateFileW(win32::PathToWide(path).c_str(), GENERIC_READ,
                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.ok()) {
    const DWORD error = GetLastError();
    result.state = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND
                       ? FileContents::State::Missing
                       : FileContents::State::Failed;
    return result;
  }
  // Only a file on a disk is read: a pipe or a device could block or never end.
  if (GetFileType(file.get()) != FILE_TYPE_DISK) {
    result.state = FileContents::State::Failed;
    return result;
  }
  result.state = FileContents::State::Read;
  // One byte past the limit tells a longer file from one of exactly that size.
  char buffer[4096];
  for (;;) {
    DWORD n = 0;
    const DWORD want = static_cast<DWORD>(std::min(sizeof buffer, limit + 1 - result.bytes.size()));
    if (!ReadFile(file.get(), buffer, want, &n, nullptr)) {
      result.state = FileContents::State::Failed;
      break;
    }
    if (n == 0) break;
    result.bytes.append(buffer, n);
    if (result.bytes.size() > limit) {
      result.bytes.resize(limit);
      result.state = FileContents::State::Failed;
      break;
    }
  }
  return result;
}

FileError ReplaceFileContents(const std::string& path, std::string_view bytes) {
  const std::wstring target = FollowLinks(win32::PathToWide(path));
  const DWORD attributes = GetFileAttributesW(target.c_str());
  const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
  if (exists) {
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return FileError::NotRegularFile;
    // A file the player made read-only stays as it is, although the folder would let a
    // rename replace it.
    if (attributes & FILE_ATTRIBUTE_READONLY) return FileError::NoPermission;
    // Nor is a file replaced that this user could not write in place.
    Handle probe(CreateFileW(target.c_str(), GENERIC_WRITE,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!probe.ok()) return ErrorFor(GetLastError());
    if (GetFileType(probe.get()) != FILE_TYPE_DISK) return FileError::NotRegularFile;
  } else if (const DWORD error = GetLastError(); error != ERROR_FILE_NOT_FOUND) {
    return ErrorFor(error);
  }

  const Place place = PlaceOf(target);
  RemoveAbandoned(place);
  std::wstring temp;
  Handle file;
  if (const DWORD error = CreateTemp(place, temp, file)) return ErrorFor(error);
  DWORD error = WriteAll(file.get(), bytes);
  if (!error && !FlushFileBuffers(file.get())) error = GetLastError();
  if (const DWORD closed = file.Close(); !error) error = closed;
  if (!error) {
    // One rename that replaces: the old file or the new one is there at every moment.
    // ReplaceFileW is not used: under Wine it moves the old file away before the new one is
    // in its place, and a save killed between the two left no ranking.txt at all. What it
    // would keep of the old file beyond its bytes is carried over by hand.
    std::optional<Carried> carried;
    if (exists) carried.emplace(target);
    if (MoveFileExW(temp.c_str(), target.c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      if (carried) carried->GiveTo(target);
    } else {
      error = GetLastError();
    }
  }
  if (error) DeleteFileW(temp.c_str());
  return ErrorFor(error);
}

std::string UserDataFolder() {
  const DWORD size = GetEnvironmentVariableW(L"LOCALAPPDATA", nullptr, 0);
  if (size == 0) return {};
  std::wstring folder(size, L'\0');
  folder.resize(GetEnvironmentVariableW(L"LOCALAPPDATA", folder.data(), size));
  // Only an absolute folder counts: a drive's (C:\...) or a share's (\\server\...).
  const bool drive =
      folder.size() >= 3 && folder[1] == L':' && (folder[2] == L'\\' || folder[2] == L'/');
  const bool share = folder.size() >= 3 && folder.starts_with(L"\\\\");
  if (!drive && !share) return {};
  while (folder.size() > 3 && (folder.back() == L'\\' || folder.back() == L'/')) folder.pop_back();
  if (folder.back() != L'\\' && folder.back() != L'/') folder += L'\\';
  return win32::PathFromWide(folder + L"Quellmar");
}

bool FolderTakesNewFiles(const std::string& folder) {
  const std::wstring wide = win32::PathToWide(folder);
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
    return false;
  // Access lists decide, and no cheap question answers for them: a file is made, and gone
  // again when its handle closes, also if the process dies meanwhile.
  const std::wstring probe = wide + L"\\" + TempName(L"quellmar-probe");
  const HANDLE file = CreateFileW(
      probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
      FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  CloseHandle(file);
  return true;
}

std::string NativePath(const std::string& path) {
  std::string native = path;
  std::replace(native.begin(), native.end(), '/', '\\');
  return native;
}

FileError MakeFolders(const std::string& folder) {
  const std::wstring wide = win32::PathToWide(folder);
  // The first folder that can be made comes after the drive's root or the share's name.
  std::size_t from = 3;
  if (wide.starts_with(L"\\\\")) {
    from = wide.find_first_of(L"\\/", 2);
    if (from != std::wstring::npos) from = wide.find_first_of(L"\\/", from + 1);
    if (from == std::wstring::npos) return FileError::NoFolder;
  }
  for (std::size_t end = wide.find_first_of(L"\\/", from);;
       end = wide.find_first_of(L"\\/", end + 1)) {
    const std::wstring part = wide.substr(0, end);
    if (!CreateDirectoryW(part.c_str(), nullptr)) {
      const DWORD error = GetLastError();
      const DWORD attributes = GetFileAttributesW(part.c_str());
      if (error != ERROR_ALREADY_EXISTS && attributes == INVALID_FILE_ATTRIBUTES)
        return ErrorFor(error);
      if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
        return FileError::NoFolder;
    }
    if (end == std::wstring::npos) return FileError::None;
  }
}

void FileLock::Release() {
  if (handle_ == kNone) return;
  CloseHandle(reinterpret_cast<HANDLE>(handle_));
  handle_ = kNone;
}

FileError LockFile(const std::string& path, FileLock& lock) {
  lock.Release();
  // A file of its own beside the file carries the lock: the file itself is replaced by a
  // rename, which an open handle on it would refuse.
  const std::wstring target = FollowLinks(win32::PathToWide(path));
  Handle file(CreateFileW((target + L".lock").c_str(), GENERIC_READ | GENERIC_WRITE,
                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                          OPEN_ALWAYS, FILE_ATTRIBUTE_HIDDEN, nullptr));
  if (!file.ok()) return ErrorFor(GetLastError());
  // Another game holds it only while it reads and writes; one that hangs is waited for ten
  // seconds, not for ever. A count of Sleep(1)s would be no bound: one may last a timer tick.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  for (;;) {
    OVERLAPPED at{};
    if (LockFileEx(file.get(), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at))
      break;
    if (GetLastError() != ERROR_LOCK_VIOLATION) return ErrorFor(GetLastError());
    if (std::chrono::steady_clock::now() >= deadline) return FileError::Busy;
    Sleep(1);
  }
  lock.handle_ = reinterpret_cast<std::intptr_t>(file.Release());
  return FileError::None;
}

}  // namespace platform
