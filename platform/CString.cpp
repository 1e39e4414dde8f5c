#include "platform/CString.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/Resources.h"

namespace {

// One iconv conversion over the whole input. onInvalid decides what an unconvertible
// sequence at `at` becomes: it returns how many bytes to pass over, or 0 to refuse the text.
template <typename OnInvalid>
bool Convert(const char* to, const char* from, std::string_view in, std::string& out,
             OnInvalid onInvalid) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    std::abort();  // glibc always has both encodings; without them nothing can work
  }
  out.clear();
  char* src = const_cast<char*>(in.data());
  std::size_t srcLeft = in.size();
  char buffer[256];
  bool ok = true;
  while (srcLeft > 0) {
    char* dst = buffer;
    std::size_t dstLeft = sizeof buffer;
    std::size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    out.append(buffer, static_cast<std::size_t>(dst - buffer));
    if (r == static_cast<std::size_t>(-1)) {
      if (errno == E2BIG) continue;
      // EILSEQ, or EINVAL for a sequence cut off at the end.
      std::size_t skip = onInvalid(out, static_cast<unsigned char>(*src));
      if (skip == 0) {
        ok = false;
        break;
      }
      skip = std::min(skip, srcLeft);
      src += skip;
      srcLeft -= skip;
    }
  }
  iconv_close(cd);
  return ok;
}

}  // namespace

std::optional<CString> CString::FromUtf8(std::string_view utf8) {
  std::string out;
  if (!Convert("CP932", "UTF-8", utf8, out,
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
  std::string out;
  // U+3013 GETA MARK, the customary stand-in for a character that cannot be shown.
  Convert("CP932", "UTF-8", fsPath, out, [](std::string& o, unsigned char lead) {
    o += "\x81\xAC";
    // Pass over the whole UTF-8 sequence, so one character gives one mark.
    return std::size_t{lead >= 0xF0 ? 4u : lead >= 0xE0 ? 3u : lead >= 0xC0 ? 2u : 1u};
  });
  return CString(std::move(out));
}

std::string CString::ToUtf8() const {
  std::string out;
  Convert("UTF-8", "CP932", bytes_, out, [](std::string& o, unsigned char) {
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
