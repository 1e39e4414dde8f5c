// Text conversion between code page 932 and UTF-8 with the system's own tables, named by
// number (MultiByteToWideChar(932, ...)), never through the ANSI code page.
#include "platform/win32/Text.h"

#include <algorithm>
#include <optional>

#include "platform/Backend.h"
#include "platform/Win.h"

namespace platform::win32 {
namespace {

constexpr UINT kCp932 = 932;

UINT CodePage(Encoding e) { return e == Encoding::Cp932 ? kCp932 : CP_UTF8; }

// The bytes that the character starting with lead takes, whether or not it turns out valid.
std::size_t SequenceLength(Encoding e, unsigned char lead) {
  if (e == Encoding::Cp932) return IsDBCSLeadByteEx(kCp932, lead) ? 2 : 1;
  return lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
}

// One character in UTF-16, or nothing when the bytes are not a character of the encoding.
std::optional<std::wstring> Decode(Encoding e, std::string_view sequence) {
  if (e == Encoding::Cp932 && sequence.size() == 1) {
    // Windows maps 0x80, 0xA0 and 0xFD to 0xFF to stand-ins; they are no characters of the
    // code page, as glibc's tables agree.
    const auto b = static_cast<unsigned char>(sequence[0]);
    if (b >= 0x80 && (b < 0xA1 || b > 0xDF)) return std::nullopt;
  }
  wchar_t buffer[4];
  const int n = MultiByteToWideChar(CodePage(e), MB_ERR_INVALID_CHARS, sequence.data(),
                                    static_cast<int>(sequence.size()), buffer, 4);
  if (n <= 0) return std::nullopt;
  return std::wstring(buffer, static_cast<std::size_t>(n));
}

// One character in the encoding, or nothing when the encoding cannot hold it.
std::optional<std::string> Encode(Encoding e, const std::wstring& character) {
  char buffer[8];
  BOOL usedDefault = FALSE;
  const bool cp932 = e == Encoding::Cp932;
  // No "best fit": a character CP932 lacks must be refused, not replaced by a look-alike.
  const int n = WideCharToMultiByte(CodePage(e), cp932 ? WC_NO_BEST_FIT_CHARS : 0, character.data(),
                                    static_cast<int>(character.size()), buffer, sizeof buffer,
                                    nullptr, cp932 ? &usedDefault : nullptr);
  if (n <= 0 || usedDefault) return std::nullopt;
  return std::string(buffer, static_cast<std::size_t>(n));
}

}  // namespace

std::wstring Wide(const CString& text) {
  const std::string& in = text.bytes();
  std::wstring out;
  out.reserve(in.size());
  std::size_t i = 0;
  while (i < in.size()) {
    const auto lead = static_cast<unsigned char>(in[i]);
    if (lead < 0x80) {
      out += static_cast<wchar_t>(lead);
      ++i;
      continue;
    }
    const std::size_t length = SequenceLength(Encoding::Cp932, lead);
    std::optional<std::wstring> c;
    if (i + length <= in.size())
      c = Decode(Encoding::Cp932, std::string_view(in).substr(i, length));
    if (c) {
      out += *c;
      i += length;
    } else {
      out += L'\xFFFD';
      ++i;
    }
  }
  return out;
}

CString Narrow(std::wstring_view text) {
  if (text.empty()) return CString();
  const int size = static_cast<int>(text.size());
  const int n = WideCharToMultiByte(kCp932, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(std::max(n, 0)), '\0');
  if (n > 0) WideCharToMultiByte(kCp932, 0, text.data(), size, out.data(), n, nullptr, nullptr);
  return CString(std::move(out));
}

std::optional<int> Cp932Length(std::wstring_view text) {
  if (text.empty()) return 0;
  BOOL usedDefault = FALSE;
  const int n =
      WideCharToMultiByte(kCp932, WC_NO_BEST_FIT_CHARS, text.data(), static_cast<int>(text.size()),
                          nullptr, 0, nullptr, &usedDefault);
  if (n <= 0 || usedDefault) return std::nullopt;
  return n;
}

std::wstring Utf8ToWide(std::string_view utf8) {
  if (utf8.empty()) return {};
  const int size = static_cast<int>(utf8.size());
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
  std::wstring out(static_cast<std::size_t>(std::max(n, 0)), L'\0');
  if (n > 0) MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, out.data(), n);
  return out;
}

std::wstring PathToWide(std::string_view path) {
  std::wstring out = Utf8ToWide(path);
  std::replace(out.begin(), out.end(), L'/', L'\\');
  return out;
}

std::string PathFromWide(std::wstring_view path) {
  if (path.empty()) return {};
  const int size = static_cast<int>(path.size());
  const int n = WideCharToMultiByte(CP_UTF8, 0, path.data(), size, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(std::max(n, 0)), '\0');
  if (n > 0) WideCharToMultiByte(CP_UTF8, 0, path.data(), size, out.data(), n, nullptr, nullptr);
  std::replace(out.begin(), out.end(), '\\', '/');
  return out;
}

}  // namespace platform::win32

namespace platform {

bool ConvertText(Encoding to, Encoding from, std::string_view in, std::string& out,
                 InvalidSequence onInvalid) {
  out.clear();
  out.reserve(in.size());
  std::size_t i = 0;
  while (i < in.size()) {
    const auto lead = static_cast<unsigned char>(in[i]);
    // ASCII is the same bytes in both encodings.
    if (lead < 0x80) {
      out += static_cast<char>(lead);
      ++i;
      continue;
    }
    const std::size_t length = win32::SequenceLength(from, lead);
    std::optional<std::string> converted;
    if (i + length <= in.size()) {
      if (std::optional<std::wstring> c = win32::Decode(from, in.substr(i, length)))
        converted = win32::Encode(to, *c);
    }
    if (converted) {
      out += *converted;
      i += length;
      continue;
    }
    const std::size_t skip = onInvalid(out, lead);
    if (skip == 0) return false;
    i += std::min(skip, in.size() - i);
  }
  return true;
}

}  // namespace platform
