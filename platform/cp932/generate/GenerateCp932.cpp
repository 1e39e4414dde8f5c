// Writes platform/cp932/Cp932Table.cpp to standard output from glibc's iconv ("CP932"): the
// two-byte codes as a table, after checking every rule that Cp932.cpp applies instead of a
// table (the single bytes, the user-defined area, which code a character with several encodes
// to, the tag characters). Fails, writing nothing, when glibc disagrees with one of them.
// Run by scripts/generate-cp932.sh.
#include <gnu/libc-version.h>
#include <iconv.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/cp932/Cp932Rules.h"

namespace {

using namespace platform::cp932;

// Holds glibc's answer for single bytes, two-byte codes and characters against the rules header,
// then prints C++ tables from what the rules do not cover. main first decodes the two-byte codes
// into an array, next derives from it the code each character should encode to, and collects the
// characters where the encoder answers otherwise. Decode and Encode work on the two descriptors
// that main opens and closes. A check that does not hold ends the program with status 1.
[[noreturn]] void Fail(const char* what, unsigned value) {
  std::fprintf(stderr, "generate-cp932: glibc's CP932 breaks a rule: %s (0x%X)\n", what, value);
  std::exit(1);
}

// iconv_open reports failure as the value -1 cast to iconv_t, not as null, so that is what is
// compared.
iconv_t Open(const char* to, const char* from) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) Fail("no such conversion in iconv", 0);
  return cd;
}

// What glibc makes of bytes as a whole: the characters, or nothing when it stops before the
// end (at a sequence that is invalid or cut off).
std::optional<std::u32string> Decode(iconv_t cd, std::string in) {
  // The call with null buffers puts the shared descriptor back into its initial state, so a
  // sequence that failed or was cut off in one call cannot affect the next.
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char* src = in.data();
  std::size_t srcLeft = in.size();
  char32_t buffer[8];
  char* dst = reinterpret_cast<char*>(buffer);
  std::size_t dstLeft = sizeof buffer;
  if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) == static_cast<std::size_t>(-1)) return {};
  // iconv has moved dst past the last character written, so dst marks the end of the result.
  return std::u32string(buffer, reinterpret_cast<char32_t*>(dst));
}

// The bytes glibc encodes one character to, or nothing when it refuses it.
std::optional<std::string> Encode(iconv_t cd, char32_t c) {
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  // The character's bytes go in as they lie in memory, which is UTF-32LE on a little-endian
  // machine.
  char* src = reinterpret_cast<char*>(&c);
  std::size_t srcLeft = sizeof c;
  char buffer[8];
  char* dst = buffer;
  std::size_t dstLeft = sizeof buffer;
  // Success with no output gives an empty string, which is not the same as nothing: main tells a
  // dropped character from a refused one by it.
  if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) == static_cast<std::size_t>(-1)) return {};
  return std::string(buffer, dst);
}

}  // namespace

int main() {
  iconv_t decoder = Open("UTF-32LE", "CP932");
  iconv_t encoder = Open("CP932", "UTF-32LE");

  for (unsigned b = 0; b < 0x100; ++b) {
    const std::optional<std::u32string> c = Decode(decoder, std::string(1, static_cast<char>(b)));
    const char32_t expected = SingleByte(static_cast<unsigned char>(b));
    // A byte with no character of its own must fail to decode. For the others an empty optional
    // compares unequal to the string, so a refusal is caught as well as a wrong character.
    if (expected == kNone ? c.has_value() : c != std::u32string(1, expected))
      Fail("a single byte", b);
  }

  // The table: every two-byte code that is neither user-defined nor invalid by its bytes alone.
  std::vector<std::uint16_t> codes(kLeadCount * kTrailCount);
  for (unsigned lead = 0x80; lead < 0x100; ++lead) {
    for (unsigned trail = 0; trail < 0x100; ++trail) {
      const unsigned code = lead << 8 | trail;
      const std::optional<std::u32string> c =
          Decode(decoder, {static_cast<char>(lead), static_cast<char>(trail)});
      // Two bytes may also decode as two single-byte characters; only one character from both
      // shows a two-byte code.
      const bool twoByte = c && c->size() == 1;
      if (!IsLead(static_cast<unsigned char>(lead))) {
        if (twoByte) Fail("a two-byte code with no lead", code);
        continue;
      }
      // After a lead, a bad trail must fail as a whole, so even a result of two characters breaks
      // the rule.
      if (!IsTrail(static_cast<unsigned char>(trail))) {
        if (c) Fail("a code with no trail", code);
        continue;
      }
      // User-defined codes are computed by rule, so they are only compared here and their slots in
      // the table stay 0.
      if (const char32_t user = UserDefined(code); user != kNone) {
        if (!twoByte || (*c)[0] != user) Fail("a user-defined code", code);
        continue;
      }
      if (!c) continue;
      // 0 marks an empty slot, so a code decoding to character 0 could not be told from a gap, and
      // a character above 0xFFFF would not fit the 16-bit slot.
      if (!twoByte || (*c)[0] == 0 || (*c)[0] > 0xFFFF) Fail("a code outside the table", code);
      // One row per lead: lead kFirstLead + 1 with trail kFirstTrail + 2 goes to slot kTrailCount
      // + 2.
      codes[(lead - kFirstLead) * kTrailCount + (trail - kFirstTrail)] =
          static_cast<std::uint16_t>((*c)[0]);
    }
  }

  // The encoding that the rules derive from the table, and where glibc's differs from it.
  std::map<char32_t, unsigned> derived;
  // emplace keeps the first code stored for a character. Ordinary leads go in pass 0 and
  // last-resort leads in pass 1, so the latter win only where no other code exists; within a pass
  // the lowest code wins.
  for (int pass = 0; pass < 2; ++pass) {
    for (unsigned lead = kFirstLead; lead <= kLastLead; ++lead) {
      if (IsLastResortLead(static_cast<unsigned char>(lead)) != (pass == 1)) continue;
      for (unsigned trail = kFirstTrail; trail <= kLastTrail; ++trail) {
        const std::uint16_t c = codes[(lead - kFirstLead) * kTrailCount + (trail - kFirstTrail)];
        if (c != 0) derived.emplace(c, lead << 8 | trail);
      }
    }
  }
  std::vector<std::pair<char32_t, unsigned>> exceptions;
  for (char32_t c = 0; c <= 0x10FFFF; ++c) {
    // Surrogates are not characters, so they are not put to the encoder.
    if (c >= 0xD800 && c < 0xE000) continue;
    const std::optional<std::string> bytes = Encode(encoder, c);
    if (IsTag(c)) {
      // The encoder must accept a tag character and write nothing for it; a refusal fails just as
      // output does.
      if (!bytes || !bytes->empty()) Fail("a tag character", c);
      continue;
    }
    unsigned expected = 0;
    // ASCII comes first because SingleByteOf and UserDefinedCode use 0 for "none", while character
    // 0 really encodes to 0. The order of the branches is the order of precedence.
    if (c < 0x80) {
      expected = c;
    } else if (const unsigned b = SingleByteOf(c)) {
      expected = b;
    } else if (const unsigned user = UserDefinedCode(c)) {
      expected = user;
    } else if (const auto it = derived.find(c); it != derived.end()) {
      expected = it->second;
    } else if (!bytes) {
      // Neither the rules nor glibc encode it. If glibc alone does, expected stays 0 and the code
      // ends up among the exceptions.
      continue;
    }
    if (!bytes) Fail("a character that glibc refuses and a code decodes to", c);
    unsigned code = 0;
    // Joins the bytes high first: 0x88 0x9F becomes 0x889F. Without the cast, a byte from 0x80 up
    // could be sign-extended and spoil the upper bits.
    for (const char b : *bytes) code = code << 8 | static_cast<unsigned char>(b);
    // A code of 0 for a character outside ASCII would equal the "none" value of expected and pass
    // as agreement below.
    if (bytes->empty() || bytes->size() > 2 || (c >= 0x80 && code == 0)) Fail("an encoding", c);
    if (code == expected) continue;
    if (c < 0x80 || c > 0xFFFF) Fail("an exception outside the table's range", c);
    // c only rises, so the list is already in the order the printed table promises.
    exceptions.emplace_back(c, code);
  }

  std::vector<bool> used(kLeadCount);
  for (unsigned row = 0; row < kLeadCount; ++row) {
    for (unsigned t = 0; t < kTrailCount; ++t)
      used[row] = used[row] || codes[row * kTrailCount + t];
  }

  std::printf(
      "// The two-byte codes of code page 932 and the characters it encodes otherwise than the\n"
      "// table says, as glibc %s's iconv (\"CP932\") converts them. Generated by\n"
      "// scripts/generate-cp932.sh with platform/cp932/generate/GenerateCp932.cpp, which also\n"
      "// checks the rules of Cp932Rules.h against glibc; run the script to make it again, never\n"
      "// edit it by hand.\n"
      "#include \"platform/cp932/Cp932Table.h\"\n\n"
      "namespace platform::cp932 {\n\n",
      gnu_get_libc_version());
  std::printf("// Lead 0x%X + i: its row of kRows plus 1, or 0 when no code has that lead.\n",
              kFirstLead);
  std::printf("const std::uint8_t kRowOfLead[kLeadCount] = {");
  unsigned rows = 0;
  for (unsigned row = 0; row < kLeadCount; ++row) {
    // Rows are numbered from 1 in the order kRows prints them: leads used, unused, used give 1, 0,
    // 2. This loop must finish before rows is printed as the array's size.
    std::printf("%s%u,", row % 20 ? " " : "\n    ", used[row] ? ++rows : 0);
  }
  std::printf("\n};\n\n");
  std::printf(
      "// By trail 0x%X + i: the step from the character of the row's last code before\n"
      "// it, or 0 where a code decodes to nothing (see Cp932Table.h).\n",
      kFirstTrail);
  std::printf("const std::uint16_t kRows[%u][kTrailCount] = {\n", rows);
  for (unsigned row = 0; row < kLeadCount; ++row) {
    if (!used[row]) continue;
    std::printf("    {  // 0x%X\n", kFirstLead + row);
    // Starting each row at 0 lets it be decoded without the others; its first step is the
    // character itself.
    std::uint16_t last = 0;
    for (unsigned t = 0; t < kTrailCount; ++t) {
      const std::uint16_t c = codes[row * kTrailCount + t];
      // The step wraps at 16 bits, so going down works too: from 0x4E9C to 0x4E00 it is 0xFF64,
      // and adding that in 16 bits gives 0x4E00 again.
      const auto step = static_cast<std::uint16_t>(c - last);
      // A step of 0 already means a gap, so a repeated character could not be written.
      if (c != 0 && step == 0) Fail("two neighbouring codes of one character", kFirstLead + row);
      if (c != 0) last = c;
      std::printf("%s0x%X,", t % 12 ? " " : t ? "\n        " : "        ", c == 0 ? 0u : step);
    }
    std::printf("\n    },\n");
  }
  std::printf("};\n\n");
  std::printf("// Sorted by character; a code below 0x100 is a single byte.\n");
  std::printf("const std::size_t kExceptionCount = %zu;\n", exceptions.size());
  std::printf("const Exception kExceptions[kExceptionCount] = {\n");
  for (const auto& [c, code] : exceptions) {
    std::printf("    {0x%04X, 0x%X},\n", static_cast<unsigned>(c), code);
  }
  std::printf("};\n\n}  // namespace platform::cp932\n");
  iconv_close(encoder);
  iconv_close(decoder);
  return 0;
}
