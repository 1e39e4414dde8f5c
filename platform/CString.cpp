// CString's conversions between CP932 and UTF-8, the display form of file-system paths,
// LoadString and Format.
#include "platform/CString.h"

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/Backend.h"
#include "platform/Resources.h"
#include "platform/Utf8.h"

namespace {

// The bytes of the well-formed UTF-8 character that text starts with, or 0.
std::size_t Utf8Length(std::string_view text) {
  char32_t c;
  return platform::DecodeUtf8(text, c);
}

}  // namespace

std::optional<CString> CString::FromUtf8(std::string_view utf8) {
  std::string out;
  if (!platform::ConvertText(platform::Encoding::Cp932, platform::Encoding::Utf8, utf8, out,
                             [](std::string&, unsigned char) { return std::size_t{0}; })) {
    return std::nullopt;
  }
  return CString(std::move(out));
}

CString CString::Text(std::string_view utf8) {
  std::optional<CString> s = FromUtf8(utf8);
  if (!s) std::abort();  // a program text that CP932 cannot hold is a programming error
  return *s;
}

CString CString::DisplayPath(std::string_view fsPath) {
  // U+3013 GETA MARK, the customary stand-in for a character that cannot be shown.
  constexpr std::string_view kMark = "\x81\xAC";
  std::string out;
  std::size_t i = 0;
  while (i < fsPath.size()) {
    // A run of whole UTF-8 characters goes through the conversion, which marks each one that
    // CP932 lacks once. A byte that begins no character, and a control character (a line
    // break would break the message's lines), are one mark each.
    std::size_t end = i;
    while (end < fsPath.size()) {
      const auto lead = static_cast<unsigned char>(fsPath[end]);
      const std::size_t length = Utf8Length(fsPath.substr(end));
      if (length == 0 || lead < 0x20 || lead == 0x7F) break;
      end += length;
    }
    if (end == i) {
      out += kMark;
      ++i;
      continue;
    }
    std::string run;
    platform::ConvertText(
        platform::Encoding::Cp932, platform::Encoding::Utf8, fsPath.substr(i, end - i), run,
        [](std::string& o, unsigned char lead) {
          o += "\x81\xAC";
          return std::size_t{lead >= 0xF0 ? 4u : lead >= 0xE0 ? 3u : lead >= 0xC0 ? 2u : 1u};
        });
    out += run;
    i = end;
  }
  return CString(std::move(out));
}

std::string CString::ToUtf8() const {
  std::string out;
  platform::ConvertText(platform::Encoding::Utf8, platform::Encoding::Cp932, bytes_, out,
                        [](std::string& o, unsigned char) {
                          o += "\xEF\xBF\xBD";
                          return std::size_t{1};
                        });
  return out;
}

int CString::LoadString(unsigned id) {
  const char* text = platform::FindStringResource(static_cast<int>(id));
  *this = text ? Text(text) : CString();
  return text ? 1 : 0;
}

void CString::Format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list again;
  va_copy(again, args);
  // Most texts fit the stack buffer, so they are formatted once and copied once.
  char small[256];
  const int n = std::vsnprintf(small, sizeof small, format, args);
  va_end(args);
  if (n < 0) {
    bytes_.clear();
  } else if (static_cast<std::size_t>(n) < sizeof small) {
    bytes_.assign(small, static_cast<std::size_t>(n));
  } else {
    std::vector<char> buffer(static_cast<std::size_t>(n) + 1);
    std::vsnprintf(buffer.data(), buffer.size(), format, again);
    bytes_.assign(buffer.data(), static_cast<std::size_t>(n));
  }
  va_end(again);
}
