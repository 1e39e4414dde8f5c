// Texts whose conversion is known by heart: the characters the ranking file holds, those that
// several codes share, and what onInvalid sees. Needs no iconv, so it runs under node too.
#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "platform/cp932/Cp932.h"
#include "tests/cp932/Recorder.h"

namespace cp932_test {
namespace {

// One text in both encodings. Each row is tested in both directions, so it may hold only
// characters whose CP932 code is the one the encoder picks; a character that several codes share
// belongs in kOneWays under any other code.
struct RoundTrip {
  const char* name;
  std::string_view cp932;
  std::string_view utf8;
};

// Each converts into the other in both directions.
const RoundTrip kRoundTrips[] = {
    {"Ascii", "1\tName 99\\~\r\n", "1\tName 99\\~\r\n"},
    {"Hiragana", "\x82\xA0\x82\xA2\x82\xA4", "あいう"},
    {"Katakana", "\x83\x89\x83\x93\x83\x4C\x83\x93\x83\x4F", "ランキング"},
    {"HalfWidthKatakana", "\xB1\xDF\xA1", "ｱﾟ｡"},
    {"Kanji", "\x8F\x49\x97\xB9\x88\xEA", "終了一"},
    {"FullWidthTilde", "\x81\x60", "～"},
    {"UserDefinedFirstAndLast", "\xF0\x40\xF0\x80\xF9\xFC", "\uE000\uE03F\uE757"},
    {"IbmExtension", "\xFA\x5C\xFC\x4B", "纊黑"},
    {"Empty", "", ""},
};

// The policy refuses at the first call of onInvalid, and the expected list of calls is empty, so a
// row passes only if no byte of it is reported as invalid. The Empty row pins down that an empty
// text succeeds with an empty result.
TEST(Cp932KnownTexts, ConvertBothWays) {
  const Policy fail{0, ""};
  for (const RoundTrip& t : kRoundTrips) {
    SCOPED_TRACE(t.name);
    EXPECT_EQ(Observe(platform::cp932::Convert, Encoding::Utf8, Encoding::Cp932, t.cp932, fail),
              (Result{true, std::string(t.utf8), {}}));
    EXPECT_EQ(Observe(platform::cp932::Convert, Encoding::Cp932, Encoding::Utf8, t.utf8, fail),
              (Result{true, std::string(t.cp932), {}}));
  }
}

// A row names both encodings because some go from CP932 to CP932: the text is decoded and encoded
// again, which shows the code chosen for a character with several. 87 90 comes back as 81 E0, for
// example.
struct OneWay {
  const char* name;
  Encoding to;
  Encoding from;
  std::string_view in;
  std::string_view out;
};

// A character with several codes is encoded to one of them; some characters are encoded to
// a code that decodes to another one; tag characters are dropped.
const OneWay kOneWays[] = {
    {"NecRowThirteenToJis", Encoding::Cp932, Encoding::Cp932, "\x87\x90\x87\x9A",
     "\x81\xE0\x81\xE6"},
    {"NecSelectionToIbm", Encoding::Cp932, Encoding::Cp932, "\xED\x40\xEE\xEC\xEE\xF9",
     "\xFA\x5C\xFC\x4B\x81\xCA"},
    {"IbmRomanNumeralToNec", Encoding::Cp932, Encoding::Cp932, "\xFA\x4A", "\x87\x54"},
    {"NecDecodes", Encoding::Utf8, Encoding::Cp932, "\x87\x90\xED\x40", "≒纊"},
    {"YenAndOverline", Encoding::Cp932, Encoding::Utf8, "¥‾", "\\~"},
    {"JisDashesAndSigns", Encoding::Cp932, Encoding::Utf8, "—‖−〜¢£¬",
     "\x81\x5C\x81\x61\x81\x7C\x81\x60\x81\x91\x81\x92\x81\xCA"},
    {"TagCharactersDropped", Encoding::Cp932, Encoding::Utf8, "a\U000E0001\U000E007Fb", "ab"},
};

// Dropped characters must not count as invalid either: "a", two tag characters and "b" have to
// give "ab" with success and no recorded call, although the policy would refuse.
TEST(Cp932KnownTexts, SharedAndOneWayCharacters) {
  const Policy fail{0, ""};
  for (const OneWay& t : kOneWays) {
    SCOPED_TRACE(t.name);
    EXPECT_EQ(Observe(platform::cp932::Convert, t.to, t.from, t.in, fail),
              (Result{true, std::string(t.out), {}}));
  }
}

// One malformed or unencodable text, the answer onInvalid gives, and the whole outcome, including
// the output left behind by a refusal.
struct Invalid {
  const char* name;
  Encoding to;
  Encoding from;
  std::string_view in;
  Policy policy;
  // A call's position is the size of the output at that moment, not an offset into the input. In
  // LeadCutOffAtTheEnd the first two bytes become one character of three UTF-8 bytes, so the stray
  // lead at input offset 2 is expected at 3. Earlier marks count too: five "." marks move the
  // position from 0 to 4, while the empty mark of Utf8Overlong leaves both calls at 0.
  Result expected;
};

// clang-format off
const Invalid kInvalids[] = {
    {"LeadCutOffAtTheEnd", Encoding::Utf8, Encoding::Cp932, "\x82\xA0\x82", {1, "?"},
     {true, "あ?", {{3, 0x82}}}},
    {"SkipPastTheEnd", Encoding::Utf8, Encoding::Cp932, "\x82", {5, "?"},
     {true, "?", {{0, 0x82}}}},
    {"BadTrailReadAgain", Encoding::Utf8, Encoding::Cp932, "\x81\x20\x81\x7F", {1, "?"},
     {true, "? ?\x7F", {{0, 0x81}, {2, 0x81}}}},
    {"BadTrailPassedOver", Encoding::Utf8, Encoding::Cp932, "\x81\x20z", {2, "?"},
     {true, "?z", {{0, 0x81}}}},
    {"NoCodeOfThatLead", Encoding::Utf8, Encoding::Cp932, "\x85\x40", {1, ""},
     {true, "@", {{0, 0x85}}}},
    {"BytesThatStandForNothing", Encoding::Utf8, Encoding::Cp932, "\x80\xA0\xFD\xFE\xFF", {1, "."},
     {true, ".....", {{0, 0x80}, {1, 0xA0}, {2, 0xFD}, {3, 0xFE}, {4, 0xFF}}}},
    {"Utf8CutOff", Encoding::Cp932, Encoding::Utf8, "a\xE3\x81", {5, "?"},
     {true, "a?", {{1, 0xE3}}}},
    {"Utf8Surrogate", Encoding::Cp932, Encoding::Utf8, "\xED\xA0\x80", {3, "?"},
     {true, "?", {{0, 0xED}}}},
    {"Utf8Overlong", Encoding::Utf8, Encoding::Utf8, "\xC0\x80", {1, ""},
     {true, "", {{0, 0xC0}, {0, 0x80}}}},
    {"NotInCp932", Encoding::Cp932, Encoding::Utf8, "€!", {3, "\x81\xAC"},
     {true, "\x81\xAC!", {{0, 0xE2}}}},
    {"RefusedInTheMiddle", Encoding::Utf8, Encoding::Cp932, "ab\xFFxy", {0, "!"},
     {false, "ab!", {{2, 0xFF}}}},
    {"RefusedAtTheStart", Encoding::Cp932, Encoding::Utf8, "\xC0\x80z", {0, ""},
     {false, "", {{0, 0xC0}}}},
};
// clang-format on

TEST(Cp932KnownTexts, InvalidSequencesReachOnInvalid) {
  for (const Invalid& t : kInvalids) {
    SCOPED_TRACE(t.name);
    // The mark is appended before the skip is applied, so a refusal after "ab" still leaves "ab!".
    // The skip decides what is read next: for 81 20, passing over one byte reads 20 again as a
    // space, passing over two loses it.
    EXPECT_EQ(Observe(platform::cp932::Convert, t.to, t.from, t.in, t.policy), t.expected);
  }
}

// Observe starts each conversion with an empty string, so the tables above cannot tell replacing
// from appending. This test calls Convert directly on a string that already holds text.
TEST(Cp932KnownTexts, OutIsReplaced) {
  std::string out = "left over";
  EXPECT_TRUE(platform::cp932::Convert(Encoding::Utf8, Encoding::Cp932, "\x82\xA0", out,
                                       [](std::string&, unsigned char) { return std::size_t{0}; }));
  EXPECT_EQ(out, "あ");
}

}  // namespace
}  // namespace cp932_test
