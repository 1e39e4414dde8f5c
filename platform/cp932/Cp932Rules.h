// Code page 932 where it follows rules rather than a table: the single bytes, the shape of a
// two-byte code, the user-defined area and the choice among several codes of one character.
// The generator checks each rule against glibc's iconv before it writes the table.
#pragma once

#include <cstdint>

namespace platform::cp932 {

inline constexpr char32_t kNone = 0xFFFFFFFF;

inline constexpr unsigned kFirstLead = 0x81;
inline constexpr unsigned kLastLead = 0xFC;
inline constexpr unsigned kLeadCount = kLastLead - kFirstLead + 1;
inline constexpr unsigned kFirstTrail = 0x40;
inline constexpr unsigned kLastTrail = 0xFC;
inline constexpr unsigned kTrailCount = kLastTrail - kFirstTrail + 1;

constexpr bool IsLead(unsigned char b) {
  return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}
constexpr bool IsTrail(unsigned char b) { return b >= kFirstTrail && b <= kLastTrail && b != 0x7F; }

// What a byte alone stands for: ASCII, or a half-width katakana; kNone for a lead and for
// 0x80, 0xA0 and 0xFD to 0xFF, which stand for nothing.
constexpr char32_t SingleByte(unsigned char b) {
  if (b < 0x80) return b;
  if (b >= 0xA1 && b <= 0xDF) return 0xFF61 + (b - 0xA1);
  return kNone;
}
// The byte of a half-width katakana, or 0.
constexpr unsigned SingleByteOf(char32_t c) {
  return c >= 0xFF61 && c <= 0xFF9F ? static_cast<unsigned>(c - 0xFF61 + 0xA1) : 0;
}

// Leads 0xF0 to 0xF9 are user-defined: the private use area from U+E000 on, in order.
constexpr char32_t UserDefined(unsigned code) {
  const unsigned lead = code >> 8;
  const unsigned trail = code & 0xFF;
  if (lead < 0xF0 || lead > 0xF9 || !IsTrail(static_cast<unsigned char>(trail))) return kNone;
  return 0xE000 + (lead - 0xF0) * (kTrailCount - 1) + (trail - kFirstTrail) - (trail > 0x7F);
}
constexpr unsigned UserDefinedCode(char32_t c) {
  if (c < 0xE000 || c >= 0xE000 + 10 * (kTrailCount - 1)) return 0;
  const unsigned i = static_cast<unsigned>(c - 0xE000);
  const unsigned trail = kFirstTrail + i % (kTrailCount - 1);
  return (0xF0 + i / (kTrailCount - 1)) << 8 | (trail + (trail >= 0x7F));
}

// A character with several codes is encoded to the lowest one outside NEC's selection of
// IBM's extensions (leads 0xED and 0xEE), which only repeats characters that have other codes.
// The few characters encoded to a code that decodes to another one, those that other Japanese
// encodings read from these codes (the yen sign for 0x5C, U+301C WAVE DASH for 0x8160), are
// the table's exceptions.
constexpr bool IsLastResortLead(unsigned char lead) { return lead == 0xED || lead == 0xEE; }

// The tag characters: glibc's encoder drops them without a word, and so does this one.
constexpr bool IsTag(char32_t c) { return c >= 0xE0000 && c <= 0xE007F; }

}  // namespace platform::cp932
