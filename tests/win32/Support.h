// Helpers of the Windows tests: a temporary folder of the test's own, whole-file reads and
// writes with the wide API, dialogs run from inside their modal loop, and a window's pixels.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/Win.h"
#include "platform/Wnd.h"

namespace win32test {

// UTF-8 (as the layer carries names) to UTF-16 and back.
inline std::wstring Wide(const std::string& utf8) {
  std::wstring out(utf8.size(), L'\0');
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()),
                                    out.data(), static_cast<int>(out.size()));
  out.resize(static_cast<std::size_t>(n > 0 ? n : 0));
  return out;
}
inline std::string Utf8(const std::wstring& wide) {
  std::string out(wide.size() * 3, '\0');
  const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                    out.data(), static_cast<int>(out.size()), nullptr, nullptr);
  out.resize(static_cast<std::size_t>(n > 0 ? n : 0));
  return out;
}

// Removes path and everything under it, also what a test left read-only.
inline void RemoveTree(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return;
  SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
  if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    DeleteFileW(path.c_str());
    return;
  }
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((path + L"\\*").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = found.cFileName;
      if (name != L"." && name != L"..") RemoveTree(path + L"\\" + name);
    } while (FindNextFileW(search, &found));
    FindClose(search);
  }
  RemoveDirectoryW(path.c_str());
}

// A fresh folder in the temporary folder, removed with everything in it at the end.
class TempFolder {
 public:
  explicit TempFolder(const std::wstring& name = L"quellmar-test") {
    wchar_t base[MAX_PATH + 1];
    const DWORD n = GetTempPathW(MAX_PATH + 1, base);
    for (unsigned i = 0; n > 0 && i < 100 && path_.empty(); ++i) {
      const std::wstring candidate = std::wstring(base, n) + name + L"." +
                                     std::to_wstring(GetCurrentProcessId()) + L"." +
                                     std::to_wstring(GetTickCount() + i);
      if (CreateDirectoryW(candidate.c_str(), nullptr)) path_ = candidate;
    }
    EXPECT_FALSE(path_.empty()) << "cannot make a temporary folder";
  }
  ~TempFolder() {
    if (!path_.empty()) RemoveTree(path_);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::wstring& path() const { return path_; }
  std::wstring operator/(const std::wstring& name) const { return path_ + L"\\" + name; }
  // The same name as the layer takes it: UTF-8 with '/' between folders.
  std::string Layer(const std::wstring& name) const {
    std::string p = Utf8(*this / name);
    for (char& c : p) c = c == '\\' ? '/' : c;
    return p;
  }

 private:
  std::wstring path_;
};

inline std::string ReadFile(const std::wstring& path) {
  std::string bytes;
  HANDLE f =
      CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) {
    ADD_FAILURE() << "cannot read " << Utf8(path);
    return bytes;
  }
  char buffer[4096];
  DWORD n = 0;
  while (::ReadFile(f, buffer, sizeof buffer, &n, nullptr) && n > 0) bytes.append(buffer, n);
  CloseHandle(f);
  return bytes;
}

inline void WriteFile(const std::wstring& path, const std::string& bytes) {
  HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(f, INVALID_HANDLE_VALUE) << "cannot write " << Utf8(path);
  DWORD written = 0;
  EXPECT_TRUE(::WriteFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr));
  EXPECT_EQ(written, bytes.size());
  CloseHandle(f);
}

// The names in a folder, sorted: shows any temporary file left beside the real one.
inline std::vector<std::string> Entries(const std::wstring& folder) {
  std::vector<std::string> names;
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = found.cFileName;
      if (name != L"." && name != L"..") names.push_back(Utf8(name));
    } while (FindNextFileW(search, &found));
    FindClose(search);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// A window's client area as pixels (COLORREF values), read back from the window system.
struct Shot {
  int width = 0, height = 0;
  std::vector<COLORREF> pixels;
  COLORREF at(int x, int y) const {
    return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                  static_cast<std::size_t>(x)];
  }
};

// What hwnd shows; with hwnd null, the whole screen.
inline Shot Capture(HWND hwnd) {
  Shot shot;
  RECT r{};
  if (hwnd) {
    GetClientRect(hwnd, &r);
  } else {
    r = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  }
  shot.width = r.right - r.left;
  shot.height = r.bottom - r.top;
  HDC source = GetDC(hwnd);
  HDC memory = CreateCompatibleDC(source);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = shot.width;
  info.bmiHeader.biHeight = -shot.height;  // top row first
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (bitmap) {
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, shot.width, shot.height, source, 0, 0, SRCCOPY);
    GdiFlush();
    const auto* p = static_cast<const std::uint32_t*>(bits);
    shot.pixels.resize(static_cast<std::size_t>(shot.width) *
                       static_cast<std::size_t>(shot.height));
    for (std::size_t i = 0; i < shot.pixels.size(); ++i) {
      shot.pixels[i] = RGB((p[i] >> 16) & 0xFF, (p[i] >> 8) & 0xFF, p[i] & 0xFF);
    }
    SelectObject(memory, old);
    DeleteObject(bitmap);
  }
  DeleteDC(memory);
  ReleaseDC(hwnd, source);
  return shot;
}

// A window's text as the window itself gives it, also when another process owns it (where
// GetWindowText reads only the caption the system keeps, not what was typed into an edit box).
inline std::wstring TextOf(HWND hwnd) {
  const auto length = static_cast<std::size_t>(SendMessageW(hwnd, WM_GETTEXTLENGTH, 0, 0));
  std::wstring text(length + 1, L'\0');
  const auto n = static_cast<std::size_t>(
      SendMessageW(hwnd, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data())));
  text.resize(std::min(n, length));
  return text;
}

// Runs a dialog modally while a script acts on it from inside its modal loop.
namespace modal {

// What DoModal returns when the script left the dialog open.
constexpr INT_PTR kLeftOpen = -2;

namespace detail {
inline CDialog* dialog = nullptr;
inline const std::function<void()>* script = nullptr;
inline UINT_PTR timers[2] = {};

inline void CALLBACK EndIfOpen(HWND, UINT, UINT_PTR id, DWORD) {
  KillTimer(nullptr, id);
  if (dialog && dialog->Native()) dialog->EndDialog(kLeftOpen);
}

inline bool ran = false;

inline void CALLBACK RunScript(HWND, UINT, UINT_PTR id, DWORD) {
  KillTimer(nullptr, id);
  ran = true;
  (*script)();
  // Whatever the script did, the modal loop must end, or the test would hang; what the script
  // posted (keys, clicks) is handled first.
  timers[1] = SetTimer(nullptr, 0, USER_TIMER_MINIMUM, &EndIfOpen);
}
}  // namespace detail

// The script runs once the dialog is shown and painted: a timer message comes only when the
// dialog's loop has nothing else to do.
inline INT_PTR Run(CDialog& dlg, const std::function<void()>& script) {
  detail::dialog = &dlg;
  detail::script = &script;
  detail::ran = false;
  detail::timers[0] = SetTimer(nullptr, 0, USER_TIMER_MINIMUM, &detail::RunScript);
  const INT_PTR result = dlg.DoModal();
  for (UINT_PTR& t : detail::timers) {
    if (t) KillTimer(nullptr, t);
    t = 0;
  }
  detail::dialog = nullptr;
  // A dialog that could not be made (no display) checks nothing: that is a failure.
  EXPECT_TRUE(detail::ran) << "the dialog did not run (DoModal returned " << result << ")";
  return result;
}

}  // namespace modal

// Acts on the next dialog that opens over another one, from inside its modal loop.
namespace nested {

namespace detail {
struct Watch {
  HWND below = nullptr;
  std::function<void(HWND)> act;
  bool* seen = nullptr;
  DWORD start = 0;
  HWND found = nullptr;
};
inline Watch watch;

inline BOOL CALLBACK FindAbove(HWND hwnd, LPARAM) {
  wchar_t name[16] = {};
  GetClassNameW(hwnd, name, 16);
  if (hwnd != watch.below && IsWindowVisible(hwnd) && std::wstring(name) == L"#32770")
    watch.found = hwnd;
  return TRUE;
}

inline void CALLBACK CheckClosed(HWND, UINT, UINT_PTR id, DWORD) {
  KillTimer(nullptr, id);
  if (IsWindow(watch.found) && IsWindowVisible(watch.found)) {
    ADD_FAILURE() << "the dialog was left open";
    EndDialog(watch.found, modal::kLeftOpen);
  }
}

inline void CALLBACK Poll(HWND, UINT, UINT_PTR id, DWORD) {
  watch.found = nullptr;
  EnumThreadWindows(GetCurrentThreadId(), &FindAbove, 0);
  if (!watch.found) {
    if (GetTickCount() - watch.start < 5000) return;
    KillTimer(nullptr, id);
    return;
  }
  KillTimer(nullptr, id);
  HWND dialog = watch.found;
  if (watch.seen) *watch.seen = true;
  const std::function<void(HWND)> act = std::move(watch.act);
  act(dialog);
  // What act posted (keys, clicks) is handled before the timer comes.
  watch.found = dialog;
  SetTimer(nullptr, 0, USER_TIMER_MINIMUM, &CheckClosed);
}
}  // namespace detail

// Runs act on the first dialog other than below that opens within five seconds; a dialog
// that act leaves open is ended, so that no test hangs on it. Returns at once: call it before
// the action that opens the dialog. *seen (if given) tells whether one opened.
inline void WhenOpens(HWND below, std::function<void(HWND)> act, bool* seen = nullptr) {
  if (seen) *seen = false;
  detail::watch = {below, std::move(act), seen, GetTickCount(), nullptr};
  SetTimer(nullptr, 0, 5, &detail::Poll);
}

}  // namespace nested

// Handles what has been posted to this thread so far.
inline void PumpPosted() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

// Sends a key press to the window with the focus as the keyboard would reach it.
inline void PostKey(HWND focus, WPARAM key) {
  PostMessageW(focus, WM_KEYDOWN, key, 1);
  PostMessageW(focus, WM_KEYUP, key, 0xC0000001);
}

}  // namespace win32test
