// Files and the executable's path with the wide API. Paths reach the layer as UTF-8 with '/'
// between folders, the form the game's code splits; here they become UTF-16 again.
#include "platform/Files.h"

#include <algorithm>
#include <vector>

#include "platform/Win.h"
#include "platform/win32/Text.h"

namespace platform {
namespace {

// Closes a file handle when it goes out of scope.
class Handle {
 public:
  explicit Handle(HANDLE h) : h_(h) {}
  ~Handle() { Close(); }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  bool ok() const { return h_ != INVALID_HANDLE_VALUE; }
  HANDLE get() const { return h_; }
  bool Close() {
    if (!ok()) return true;
    const bool closed = CloseHandle(h_) != FALSE;
    h_ = INVALID_HANDLE_VALUE;
    return closed;
  }

 private:
  HANDLE h_;
};

bool WriteAll(HANDLE file, std::string_view bytes) {
  const char* p = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(left, 1 << 20));
    DWORD written = 0;
    if (!WriteFile(file, p, chunk, &written, nullptr) || written == 0) return false;
    p += written;
    left -= written;
  }
  return true;
}

// A new file beside target that nobody else has: target's name with a unique suffix.
std::wstring CreateTemporaryBeside(const std::wstring& target, HANDLE* file) {
  static unsigned counter = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::wstring name = target + L"." + std::to_wstring(GetCurrentProcessId()) + L"-" +
                              std::to_wstring(GetTickCount()) + L"-" + std::to_wstring(++counter);
    *file = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                        nullptr);
    if (*file != INVALID_HANDLE_VALUE) return name;
    if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS) break;
  }
  return {};
}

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
  char buffer[4096];
  while (result.bytes.size() < limit) {
    DWORD n = 0;
    const DWORD want = static_cast<DWORD>(std::min(sizeof buffer, limit - result.bytes.size()));
    if (!ReadFile(file.get(), buffer, want, &n, nullptr)) {
      result.state = FileContents::State::Failed;
      break;
    }
    if (n == 0) break;
    result.bytes.append(buffer, n);
  }
  return result;
}

bool ReplaceFileContents(const std::string& path, std::string_view bytes) {
  const std::wstring target = win32::PathToWide(path);
  const DWORD attributes = GetFileAttributesW(target.c_str());
  const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
  if (exists) {
    // A file the player made read-only stays as it is, although the folder would let a
    // rename replace it.
    if (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) return false;
    // Nor is a file replaced that this user could not write in place.
    Handle probe(CreateFileW(target.c_str(), GENERIC_WRITE,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!probe.ok()) return false;
  } else if (GetLastError() != ERROR_FILE_NOT_FOUND) {
    return false;
  }

  HANDLE raw = INVALID_HANDLE_VALUE;
  const std::wstring temp = CreateTemporaryBeside(target, &raw);
  if (temp.empty()) return false;
  Handle file(raw);
  bool ok = WriteAll(file.get(), bytes) && FlushFileBuffers(file.get());
  if (!file.Close()) ok = false;
  if (ok) {
    // ReplaceFileW keeps the old file's attributes and security; a new file, or a volume
    // that cannot replace, takes the plain rename.
    ok = (exists && ReplaceFileW(target.c_str(), temp.c_str(), nullptr,
                                 REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)) ||
         MoveFileExW(temp.c_str(), target.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
  }
  if (!ok) DeleteFileW(temp.c_str());
  return ok;
}

}  // namespace platform
