// Text conversion between code page 932 and UTF-8 with glibc's iconv.
#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "platform/Backend.h"

namespace platform {

bool ConvertText(Encoding to, Encoding from, std::string_view in, std::string& out,
                 InvalidSequence onInvalid) {
  auto name = [](Encoding e) { return e == Encoding::Cp932 ? "CP932" : "UTF-8"; };
  iconv_t cd = iconv_open(name(to), name(from));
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

}  // namespace platform
