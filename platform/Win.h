// Basic types and constants of the window layer, named as the game's code expects them.
// Under _WIN32 they are the system's own from <windows.h>, so the game's sources compile
// unchanged against the real Win32 API; elsewhere the layer defines them with the same values.
#pragma once

#include <cstdint>

#ifdef _WIN32
#include <windows.h>
// After <windows.h>: the list view's styles and messages.
#include <commctrl.h>
// The game's text is code page 932 whatever the system's ANSI code page is, so a lead byte is
// one of code page 932 there too.
#define IsDBCSLeadByte(b) IsDBCSLeadByteEx(932, (b))
#else

using BOOL = int;
using UINT = unsigned int;
using BYTE = unsigned char;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using INT_PTR = std::intptr_t;
using UINT_PTR = std::uintptr_t;
using LRESULT = std::intptr_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using COLORREF = std::uint32_t;

#define TRUE 1
#define FALSE 0

#define IDOK 1
#define IDCANCEL 2
#define IDABORT 3
#define IDRETRY 4
#define IDIGNORE 5
#define IDYES 6
#define IDNO 7

#define MB_OK 0x00000000U
#define MB_OKCANCEL 0x00000001U
#define MB_ABORTRETRYIGNORE 0x00000002U
#define MB_YESNOCANCEL 0x00000003U
#define MB_YESNO 0x00000004U
#define MB_RETRYCANCEL 0x00000005U
#define MB_ICONHAND 0x00000010U
#define MB_ICONSTOP MB_ICONHAND
#define MB_ICONERROR MB_ICONHAND
#define MB_ICONQUESTION 0x00000020U
#define MB_ICONEXCLAMATION 0x00000030U
#define MB_ICONWARNING MB_ICONEXCLAMATION
#define MB_ICONASTERISK 0x00000040U
#define MB_ICONINFORMATION MB_ICONASTERISK
#define MB_TYPEMASK 0x0000000FU
#define MB_ICONMASK 0x000000F0U

#define RDW_INVALIDATE 0x0001U
#define RDW_ERASE 0x0004U
#define RDW_UPDATENOW 0x0100U

#define WM_SETICON 0x0080U
#define WM_PAINT 0x000FU
#define WM_ICONERASEBKGND 0x0027U
#define WM_QUERYDRAGICON 0x0037U
#define WM_COMMAND 0x0111U
#define WM_SYSCOMMAND 0x0112U
#define WM_INITMENUPOPUP 0x0117U
#define WM_LBUTTONDOWN 0x0201U

#define BN_CLICKED 0

#define MK_LBUTTON 0x0001U
#define SC_MOVE 0xF010U
#define SC_CLOSE 0xF060U

#define ICON_SMALL 0
#define ICON_BIG 1

#define SM_CXICON 11
#define SM_CYICON 12

#define LOWORD(l) (static_cast<WORD>(static_cast<std::uintptr_t>(l) & 0xFFFF))
#define HIWORD(l) (static_cast<WORD>((static_cast<std::uintptr_t>(l) >> 16) & 0xFFFF))
#define MAKEWPARAM(l, h)                                           \
  (static_cast<WPARAM>(static_cast<DWORD>((static_cast<WORD>(l)) | \
                                          (static_cast<DWORD>(static_cast<WORD>(h)) << 16))))

constexpr COLORREF RGB(int r, int g, int b) {
  return static_cast<COLORREF>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
constexpr int GetRValue(COLORREF c) { return static_cast<int>(c & 0xFF); }
constexpr int GetGValue(COLORREF c) { return static_cast<int>((c >> 8) & 0xFF); }
constexpr int GetBValue(COLORREF c) { return static_cast<int>((c >> 16) & 0xFF); }

// a * b / c, rounded half away from zero.
constexpr int MulDiv(int a, int b, int c) {
  long long p = static_cast<long long>(a) * b;
  long long d = c;
  bool negative = (p < 0) != (d < 0);
  if (p < 0) p = -p;
  if (d < 0) d = -d;
  long long q = (p + d / 2) / d;
  return static_cast<int>(negative ? -q : q);
}

// True for the first byte of a double-byte character of code page 932.
constexpr BOOL IsDBCSLeadByte(BYTE b) {
  return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC) ? TRUE : FALSE;
}

namespace platform {
struct Icon;
}
using HICON = const platform::Icon*;

// Pixel size of a system metric; the layer knows only the icon size.
int GetSystemMetrics(int index);

#endif  // _WIN32

struct CPoint {
  int x = 0;
  int y = 0;
  friend bool operator==(const CPoint&, const CPoint&) = default;
};

struct CRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  friend bool operator==(const CRect&, const CRect&) = default;
};

// printf-style checking where the compiler offers it.
#if defined(__GNUC__) || defined(__clang__)
#define QUELLMAR_PRINTF_FORMAT(formatIndex, firstArg) \
  __attribute__((format(printf, formatIndex, firstArg)))
#else
#define QUELLMAR_PRINTF_FORMAT(formatIndex, firstArg)
#endif
