#include <gtest/gtest.h>

#include "platform/CString.h"

namespace {

struct RoundTrip {
  const char* name;
  const char* utf8;
  const char* cp932;
  friend void PrintTo(const RoundTrip& c, std::ostream* os) { *os << c.utf8; }
};

class CStringConversionTest : public testing::TestWithParam<RoundTrip> {};

TEST_P(CStringConversionTest, ConvertsBothWaysByteForByte) {
  const RoundTrip& tc = GetParam();
  std::optional<CString> s = CString::FromUtf8(tc.utf8);
  ASSERT_TRUE(s.has_value());
  EXPECT_EQ(s->bytes(), std::string(tc.cp932));
  EXPECT_EQ(s->GetLength(), static_cast<int>(std::string(tc.cp932).size()));
  EXPECT_EQ(s->ToUtf8(), tc.utf8);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CStringConversionTest,
    testing::Values(RoundTrip{"Ascii", "ABC 123", "ABC 123"},
                    // Second byte 0x5C, the value of a backslash.
                    RoundTrip{"SecondByteIsABackslash", "ソ表能", "\x83\x5C\x95\x5C\x94\x5C"},
                    // Half-width katakana: one byte each.
                    RoundTrip{"HalfWidthKana", "ｱｲｳ", "\xB1\xB2\xB3"},
                    RoundTrip{"Kanji", "終了", "\x8F\x49\x97\xB9"}, RoundTrip{"Empty", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CString, RefusesTextThatCodePage932CannotHold) {
  for (const char* text : {"é", "ABC😀", "Ω≠ü", "\xC3"}) {  // the last is malformed UTF-8
    EXPECT_FALSE(CString::FromUtf8(text).has_value()) << text;
  }
}

TEST(CString, InvalidBytesShowAsReplacementAndStayAsTheyWere) {
  // 0x80 and 0xFF are not CP932; 0x81 at the end is a lead byte without its second byte.
  CString s(
      std::string("A\x80"
                  "B\xFF"
                  "\x83\x5C"
                  "\x81"));
  EXPECT_EQ(s.ToUtf8(), "A\uFFFDB\uFFFDソ\uFFFD");
  EXPECT_EQ(s.GetLength(), 7);
}

TEST(CString, DisplayPathMarksEachCharacterAndEachStrayByteOnce) {
  const struct {
    const char* path;
    const char* shown;  // UTF-8
  } cases[] = {
      {"/home/ソ表/é😀/ranking.txt", "/home/ソ表/〓〓/ranking.txt"},
      // Latin-1 é: the blank after it stays.
      {"/home/caf\xE9 files/ranking.txt", "/home/caf〓 files/ranking.txt"},
      // A sequence cut short: the slash after it stays.
      {"trunc\xE3\x81/ranking.txt", "trunc〓〓/ranking.txt"},
      {"end\xF0\x9F\x98", "end〓〓〓"},
      {"\x80\xBF/\xFE\xFF", "〓〓/〓〓"},
      // An overlong slash, a surrogate and a code point past U+10FFFF are no characters.
      {"\xC0\xAF|\xED\xA0\x80|\xF4\x90\x80\x80", "〓〓|〓〓〓|〓〓〓〓"},
      // Line breaks and other control characters would break or garble the message's lines.
      {"/tmp/two\nlines\r\t\x7F/ranking.txt", "/tmp/two〓lines〓〓〓/ranking.txt"},
      {"/home/ｶﾅ①/x", "/home/ｶﾅ①/x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(CString::DisplayPath(c.path).ToUtf8(), c.shown);
  }
}

TEST(CString, FormatCountsBytesAndKeepsDoubleByteText) {
  CString s;
  s.Format(CString::Text("完了。得点は %d 点でした。").c_str(), 1234);
  EXPECT_EQ(s.ToUtf8(), "完了。得点は 1234 点でした。");
  EXPECT_EQ(s.GetLength(), 28);
  CString p;
  p.Format("POINT: %d", -5);
  EXPECT_EQ(p, CString("POINT: -5"));
  CString longer;  // past any buffer kept for short texts
  longer.Format("%s|%0300d", "x", 7);
  EXPECT_EQ(longer.GetLength(), 302);
  EXPECT_EQ(longer.bytes().substr(0, 2), "x|");
  EXPECT_EQ(longer.bytes().back(), '7');
}

TEST(CString, ComparesAndConcatenatesBytes) {
  CString a("abc");
  EXPECT_EQ(a + CString::Text("表"), CString(std::string("abc\x95\x5C")));
  EXPECT_LT(CString("abc"), CString("abd"));
  EXPECT_NE(CString("abc"), CString("ABC"));
  EXPECT_TRUE(CString().IsEmpty());
}

TEST(CString, LeadBytesOfCodePage932) {
  for (int b : {0x81, 0x9F, 0xE0, 0xFC})
    EXPECT_TRUE(IsDBCSLeadByte(static_cast<unsigned char>(b))) << b;
  for (int b : {0x5C, 0x80, 0xA0, 0xB1, 0xDF, 0xFD})
    EXPECT_FALSE(IsDBCSLeadByte(static_cast<unsigned char>(b))) << b;
}

}  // namespace
