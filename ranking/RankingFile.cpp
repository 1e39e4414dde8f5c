// The bytes of ranking.txt: the three levels' tables as CP932 text with CR LF line ends.
// Lines are read as a text-mode fgets into a 64-byte buffer reads them, so that every
// existing ranking.txt of this format loads unchanged, whichever program wrote it.
#include "ranking/RankingFile.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstring>
#include <optional>

namespace {

constexpr std::size_t kPieceBytes = 63;  // what one fgets into a 64-byte buffer takes

// Hands out the bytes in the pieces a text-mode fgets(buffer, 64) would: up to and including
// the next line feed, or 63 bytes when no line feed comes sooner. CR LF reads as one LF.
class PieceReader {
 public:
  explicit PieceReader(std::string_view bytes)
      : p_(bytes.data()), end_(bytes.data() + bytes.size()) {}

  // The next piece into out; its byte count, 0 at the end.
  std::size_t Next(char (&out)[kPieceBytes]) {
    std::size_t n = 0;
    while (n < kPieceBytes && p_ < end_) {
      char c = *p_++;
      if (c == '\r' && p_ < end_ && *p_ == '\n') c = *p_++;
      out[n++] = c;
      if (c == '\n') break;
    }
    return n;
  }

 private:
  const char* p_;
  const char* end_;
};

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// A decimal number as strtol and scanf's %d read it: white space, an optional sign, digits.
// Empty when there is no digit or the number does not fit an int. Advances p past it.
std::optional<int> ReadInt(const char*& p, const char* end) {
  while (p < end && IsSpace(*p)) ++p;
  bool negative = false;
  if (p < end && (*p == '+' || *p == '-')) {
    negative = *p == '-';
    ++p;
  }
  const char* digits = p;
  long long magnitude = 0;
  bool tooLarge = false;
  for (; p < end && *p >= '0' && *p <= '9'; ++p) {
    if (!tooLarge) {
      magnitude = magnitude * 10 + (*p - '0');
      tooLarge = magnitude > -static_cast<long long>(INT_MIN);
    }
  }
  if (p == digits || tooLarge) return std::nullopt;
  const long long value = negative ? -magnitude : magnitude;
  if (value > INT_MAX) return std::nullopt;
  return static_cast<int>(value);
}

void ReadEntry(LevelRanking& table, const char* line, std::size_t length) {
  if (length > 0 && line[length - 1] == '\n') --length;
  const char* const end = line + length;
  const char* p = line;
  const std::optional<int> rank = ReadInt(p, end);
  if (!rank) return;
  const std::optional<int> score = ReadInt(p, end);
  if (!score) return;
  if (*rank < 1 || *rank > LevelRanking::kMaxEntries) return;
  if (table.count >= LevelRanking::kMaxEntries) return;

  const std::string_view text(line, length);
  const std::size_t tab = text.rfind('\t');
  table.scores[*rank - 1] = *score;
  StoreName(table.names[*rank - 1], tab == std::string_view::npos ? text : text.substr(tab + 1));
  ++table.count;
}

// The level of a header line ("Level" and, from the seventh byte on, its number; 0 without
// a number), or none for another line.
std::optional<int> HeaderLevel(const char* piece, std::size_t length) {
  if (length < 5 || std::memcmp(piece, "Level", 5) != 0) return std::nullopt;
  // The sixth byte is passed over whatever it is; the number starts at the seventh.
  const char* p = piece + std::min<std::size_t>(6, length);
  return ReadInt(p, piece + length).value_or(0);
}

void AppendInt(std::string& out, int value) {
  char digits[16];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  out.append(digits, result.ptr);
}

}  // namespace

std::string RankingFileBytes(const LevelRanking (&tables)[kLevelCount]) {
  std::string out;
  out.reserve(kLevelCount * (9 + LevelRanking::kMaxEntries * 48));
  for (int level = 1; level <= kLevelCount; ++level) {
    const LevelRanking& table = tables[level - 1];
    out += "Level ";
    AppendInt(out, level);
    out += "\r\n";
    const int used = std::clamp(table.count, 0, LevelRanking::kMaxEntries);
    for (int i = 0; i < used; ++i) {
      AppendInt(out, i + 1);
      out += '\t';
      AppendInt(out, table.scores[i]);
      out += '\t';
      out.append(table.names[i], strnlen(table.names[i], LevelRanking::kNameSize));
      out += "\r\n";
    }
  }
  return out;
}

void ReadRankingTables(std::string_view bytes, LevelRanking (&tables)[kLevelCount]) {
  for (LevelRanking& table : tables) table = LevelRanking{};

  PieceReader reader(bytes);
  char piece[kPieceBytes];
  int current = -1;
  while (const std::size_t read = reader.Next(piece)) {
    // A zero byte ends the piece, as strlen would end what fgets gave.
    const std::size_t length = strnlen(piece, read);
    if (const std::optional<int> level = HeaderLevel(piece, length)) {
      current = *level;
    } else if (current >= 1 && current <= kLevelCount) {
      ReadEntry(tables[current - 1], piece, length);
    }
  }
}

bool LoadsAsRankingFile(std::string_view bytes) {
  if (bytes.size() > kRankingFileLimit || bytes.find('\0') != std::string_view::npos) return false;
  PieceReader reader(bytes);
  char piece[kPieceBytes];
  while (const std::size_t read = reader.Next(piece)) {
    const std::optional<int> level = HeaderLevel(piece, read);
    if (level && *level >= 1 && *level <= kLevelCount) return true;
  }
  return false;
}
