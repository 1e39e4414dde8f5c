// CP932 and UTF-8 in both directions over the generated table (Cp932Table.cpp).
#include "platform/cp932/Cp932.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/Utf8.h"
#include "platform/cp932/Cp932Table.h"

namespace platform::cp932 {
namespace {

// The character of a code of the table, 0 for none.
char32_t FromTable(unsigned lead, unsigned trail) {
  const unsigned row = kRowOfLead[lead - kFirstLead];
  if (row == 0 || kRows[row - 1][trail - kFirstTrail] == 0) return 0;
  std::uint16_t c = 0;
  for (unsigned t = 0; t <= trail - kFirstTrail; ++t)
    c = static_cast<std::uint16_t>(c + kRows[row - 1][t]);
  return c;
}

// The character of the code page 932 sequence at the start of in and its length, or a
// length of 0 when it is invalid or cut off.
std::size_t DecodeCp932(std::string_view in, char32_t& c) {
  const auto lead = static_cast<unsigned char>(in[0]);
  if (!IsLead(lead)) {
    c = SingleByte(lead);
    return c == kNone ? 0 : 1;
  }
  if (in.size() < 2) return 0;
  const auto trail = static_cast<unsigned char>(in[1]);
  if (!IsTrail(trail)) return 0;
  c = UserDefined(static_cast<unsigned>(lead) << 8 | trail);
  if (c == kNone) c = FromTable(lead, trail);
  return c == 0 ? 0 : 2;
}

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | c >> 6);
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | c >> 12);
    out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | c >> 18);
    out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
    out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// The code of each character of the basic plane (below 0x100: a single byte), 0 for none;
// made from the table at the first use, since only the decoding direction is stored.
const std::uint16_t* CodesOfCharacters() {
  static const std::unique_ptr<std::uint16_t[]> codes = [] {
    auto c = std::make_unique<std::uint16_t[]>(0x10000);
    for (const bool lastResort : {false, true}) {
      for (unsigned lead = kFirstLead; lead <= kLastLead; ++lead) {
        const unsigned row = kRowOfLead[lead - kFirstLead];
        if (row == 0 || IsLastResortLead(static_cast<unsigned char>(lead)) != lastResort) continue;
        std::uint16_t character = 0;
        for (unsigned t = 0; t < kTrailCount; ++t) {
          if (kRows[row - 1][t] == 0) continue;
          character = static_cast<std::uint16_t>(character + kRows[row - 1][t]);
          if (c[character] == 0)
            c[character] = static_cast<std::uint16_t>(lead << 8 | (kFirstTrail + t));
        }
      }
    }
    for (char32_t k = 0xFF61; k <= 0xFF9F; ++k) c[k] = static_cast<std::uint16_t>(SingleByteOf(k));
    for (char32_t k = 0xE000; UserDefinedCode(k) != 0; ++k)
      c[k] = static_cast<std::uint16_t>(UserDefinedCode(k));
    for (std::size_t i = 0; i < kExceptionCount; ++i)
      c[kExceptions[i].character] = kExceptions[i].code;
    return c;
  }();
  return codes.get();
}

// Appends c in code page 932; false when it has no code.
bool AppendCp932(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
    return true;
  }
  const unsigned code = c < 0x10000 ? CodesOfCharacters()[c] : 0;
  if (code == 0) return false;
  if (code >= 0x100) out += static_cast<char>(code >> 8);
  out += static_cast<char>(code & 0xFF);
  return true;
}

}  // namespace

bool Convert(Encoding to, Encoding from, std::string_view in, std::string& out,
             InvalidSequence onInvalid) {
  out.clear();
  out.reserve(in.size());
  std::size_t i = 0;
  while (i < in.size()) {
    const std::string_view rest = in.substr(i);
    char32_t c = 0;
    const std::size_t length = from == Encoding::Cp932 ? DecodeCp932(rest, c) : DecodeUtf8(rest, c);
    if (length != 0) {
      if (to == Encoding::Utf8) {
        AppendUtf8(out, c);
        i += length;
        continue;
      }
      if (AppendCp932(out, c) || IsTag(c)) {
        i += length;
        continue;
      }
    }
    const std::size_t skip = onInvalid(out, static_cast<unsigned char>(rest[0]));
    if (skip == 0) return false;
    i += std::min(skip, rest.size());
  }
  return true;
}

}  // namespace platform::cp932
