// The conversion next to glibc's own iconv ("CP932"), which the desktop build uses: every
// single byte and byte pair, every character, malformed UTF-8, texts cut off inside a code
// and a refusing onInvalid, with the same output and the same onInvalid calls.
#include <gtest/gtest.h>
#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cp932/Cp932.h"
#include "tests/cp932/Recorder.h"

namespace cp932_test {
namespace {

// glibc's answer, through ConvertText's loop: what iconv converted, then onInvalid at the
// byte where it stopped. One descriptor per direction, reset before each text.
bool Glibc(Encoding to, Encoding from, std::string_view in, std::string& out,
           platform::InvalidSequence onInvalid) {
  static iconv_t descriptors[2][2];
  auto name = [](Encoding e) { return e == Encoding::Cp932 ? "CP932" : "UTF-8"; };
  iconv_t& cd = descriptors[to == Encoding::Cp932][from == Encoding::Cp932];
  if (cd == iconv_t{}) cd = iconv_open(name(to), name(from));
  EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1));
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  out.clear();
  char* src = const_cast<char*>(in.data());
  std::size_t srcLeft = in.size();
  while (srcLeft > 0) {
    char buffer[256];
    char* dst = buffer;
    std::size_t dstLeft = sizeof buffer;
    const std::size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    out.append(buffer, static_cast<std::size_t>(dst - buffer));
    if (r != static_cast<std::size_t>(-1) || errno == E2BIG) continue;
    const std::size_t skip = onInvalid(out, static_cast<unsigned char>(*src));
    if (skip == 0) return false;
    src += std::min(skip, srcLeft);
    srcLeft -= std::min(skip, srcLeft);
  }
  return true;
}

// Compares each text's conversion; reports the first few that differ and counts the rest.
class Comparison {
 public:
  Comparison(Encoding to, Encoding from, Policy policy) : to_(to), from_(from), policy_(policy) {}
  ~Comparison() { EXPECT_EQ(differ_, 0u) << "texts that convert otherwise than glibc does"; }

  void Check(std::string_view in) {
    const Result ours = Observe(platform::cp932::Convert, to_, from_, in, policy_);
    const Result theirs = Observe(Glibc, to_, from_, in, policy_);
    if (ours == theirs) return;
    if (++differ_ <= 5) ADD_FAILURE() << Hex(in) << ": " << ours << "; glibc: " << theirs;
  }

 private:
  Encoding to_;
  Encoding from_;
  Policy policy_;
  unsigned differ_ = 0;
};

std::string Utf8(char32_t c) {
  std::string s;
  if (c < 0x80) {
    s += static_cast<char>(c);
  } else if (c < 0x800) {
    s += static_cast<char>(0xC0 | c >> 6);
  } else if (c < 0x10000) {
    s += static_cast<char>(0xE0 | c >> 12);
  } else {
    s += static_cast<char>(0xF0 | c >> 18);
    s += static_cast<char>(0x80 | (c >> 12 & 0x3F));
  }
  if (c >= 0x800) s += static_cast<char>(0x80 | (c >> 6 & 0x3F));
  if (c >= 0x80) s += static_cast<char>(0x80 | (c & 0x3F));
  return s;
}

// What onInvalid does: passes over one byte, two (a whole code) or more than are left.
const Policy kPolicies[] = {{1, "?"}, {2, "<>"}, {7, ""}};

TEST(Cp932AgainstGlibc, EveryByteAndBytePair) {
  for (const Encoding to : {Encoding::Utf8, Encoding::Cp932}) {
    for (const Policy& policy : kPolicies) {
      SCOPED_TRACE(::testing::Message() << "to " << (to == Encoding::Utf8 ? "UTF-8" : "CP932")
                                        << ", skip " << policy.skip);
      Comparison compare(to, Encoding::Cp932, policy);
      for (unsigned a = 0; a < 0x100; ++a) {
        compare.Check(std::string(1, static_cast<char>(a)));
        for (unsigned b = 0; b < 0x100; ++b)
          compare.Check(std::string{static_cast<char>(a), static_cast<char>(b)});
      }
    }
  }
}

TEST(Cp932AgainstGlibc, EveryCharacter) {
  // Into UTF-8 every character stays itself; the comparison shows both read it alike.
  for (const Encoding to : {Encoding::Cp932, Encoding::Utf8}) {
    Comparison compare(to, Encoding::Utf8, kPolicies[0]);
    for (char32_t c = 0; c <= 0x10FFFF; ++c) {
      if (c < 0xD800 || c > 0xDFFF) compare.Check(Utf8(c));
    }
  }
}

TEST(Cp932AgainstGlibc, MalformedUtf8) {
  // The bytes where a sequence goes wrong: below, at and above the ranges of continuation
  // bytes, including the narrower second bytes after E0, ED, F0 and F4.
  const unsigned char kEdges[] = {0x00, 0x41, 0x7F, 0x80, 0x81, 0x8F, 0x90,
                                  0x9F, 0xA0, 0xBF, 0xC0, 0xC2, 0xFF};
  Comparison compare(Encoding::Cp932, Encoding::Utf8, kPolicies[0]);
  auto text = [](std::initializer_list<unsigned> bytes) {
    std::string s;
    for (const unsigned b : bytes) s += static_cast<char>(b);
    return s;
  };
  for (unsigned a = 0x80; a < 0x100; ++a) {
    for (unsigned b = 0; b < 0x100; ++b) {
      compare.Check(text({a, b}));
      for (const unsigned c : kEdges) {
        compare.Check(text({a, b, c}));
        if (a < 0xF0) continue;
        for (const unsigned d : kEdges) compare.Check(text({a, b, c, d}));
      }
    }
  }
}

TEST(Cp932AgainstGlibc, TextsCutOffInsideACode) {
  // A line of ranking.txt and a name of every kind, cut after each byte.
  const std::string_view kCp932 =
      "3\t\x83\x89\x83\x93\x83\x4C\x83\x93\x83\x4F\t400\r\n\x88\xEA\xB1\xF0\x40\xED\x40\x87\x90";
  const std::string_view kUtf8 = "3\tランキング\t400\r\n一ｱ\uE000纊≒\U0001F600";
  for (const Policy& policy : kPolicies) {
    SCOPED_TRACE(::testing::Message() << "skip " << policy.skip);
    Comparison decode(Encoding::Utf8, Encoding::Cp932, policy);
    for (std::size_t n = 0; n <= kCp932.size(); ++n) decode.Check(kCp932.substr(0, n));
    Comparison encode(Encoding::Cp932, Encoding::Utf8, policy);
    for (std::size_t n = 0; n <= kUtf8.size(); ++n) encode.Check(kUtf8.substr(0, n));
  }
}

TEST(Cp932AgainstGlibc, RefusingOnInvalid) {
  struct Text {
    Encoding from;
    std::string_view in;
  };
  const Text kTexts[] = {
      {Encoding::Cp932, "\xFFxyz"},        {Encoding::Cp932, "ab\x82\xA0\x80\x82\xA2"},
      {Encoding::Cp932, "ab\x82\xA0\x82"}, {Encoding::Cp932, "\x81\x20\x82\xA0"},
      {Encoding::Utf8, "\xE2\x82\xACxy"},  {Encoding::Utf8, "あ\xC0\x80い"},
      {Encoding::Utf8, "あい\xE3\x81"},    {Encoding::Utf8, "a\U0001F600b"},
  };
  for (const Policy& policy : {Policy{0, ""}, Policy{0, "!"}}) {
    for (const Text& t : kTexts) {
      const Encoding to = t.from == Encoding::Cp932 ? Encoding::Utf8 : Encoding::Cp932;
      const Result theirs = Observe(Glibc, to, t.from, t.in, policy);
      ASSERT_FALSE(theirs.ok) << Hex(t.in) << " holds nothing to refuse";
      EXPECT_EQ(Observe(platform::cp932::Convert, to, t.from, t.in, policy), theirs) << Hex(t.in);
    }
  }
}

}  // namespace
}  // namespace cp932_test
