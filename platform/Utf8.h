// UTF-8 read one character at a time, for the text conversions of the front and the back
// ends that convert without the system's help.
#pragma once

#include <cstddef>
#include <string_view>

namespace platform {

// The character of the well-formed UTF-8 sequence at the start of in (not empty) and its
// length, or a length of 0 when its first byte begins none: a stray or cut-off sequence, an
// overlong form, a surrogate, past U+10FFFF.
inline std::size_t DecodeUtf8(std::string_view in, char32_t& c) {
  const auto lead = static_cast<unsigned char>(in[0]);
  std::size_t length;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead < 0x80) {
    c = lead;
    return 1;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    c = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    c = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    c = lead & 0x07;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (in.size() < length) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    const auto b = static_cast<unsigned char>(in[k]);
    if (b < (k == 1 ? low : 0x80) || b > (k == 1 ? high : 0xBF)) return 0;
    c = c << 6 | (b & 0x3F);
  }
  return length;
}

}  // namespace platform
