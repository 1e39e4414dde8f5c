// Text at the edge of the Win32 back end: the game's CP932 bytes become UTF-16 for the wide
// API with code page 932 named explicitly, so nothing depends on the system's ANSI code page.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/CString.h"

namespace platform::win32 {

// CP932 to UTF-16; a byte sequence that is not valid CP932 shows as U+FFFD.
std::wstring Wide(const CString& text);
// UTF-16 to CP932; a character that CP932 cannot hold becomes '?'.
CString Narrow(std::wstring_view text);
// How many bytes text takes in CP932, or nothing when CP932 cannot hold all of it.
std::optional<int> Cp932Length(std::wstring_view text);

// File names: the layer carries them as UTF-8 with '/' between folders.
std::wstring PathToWide(std::string_view path);
std::string PathFromWide(std::wstring_view path);

// Program texts of the resource tables (UTF-8 source text).
std::wstring Utf8ToWide(std::string_view utf8);

}  // namespace platform::win32
