// Building ranking tables from a list of entries, and a readable picture of all ten slots
// for comparing them (bytes outside printable ASCII shown as \xNN).
#pragma once

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "ranking/LevelRanking.h"

namespace tables {

struct Entry {
  int score;
  std::string name;
};

// count = number of entries; every name must already fit a slot.
inline LevelRanking Make(const std::vector<Entry>& entries) {
  LevelRanking t;
  for (const Entry& e : entries) {
    t.scores[t.count] = e.score;
    std::memcpy(t.names[t.count], e.name.data(),
                std::min<std::size_t>(e.name.size(), LevelRanking::kNameSize - 1));
    ++t.count;
  }
  return t;
}

inline std::string Escape(const std::string& bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    if (c >= 0x20 && c < 0x7F && c != '\\' && c != '"') {
      out += static_cast<char>(c);
    } else {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    }
  }
  return out;
}

// Every slot, used or not, so a stale slot or a missing terminator shows.
inline std::string Describe(const LevelRanking& t) {
  std::string out = "count " + std::to_string(t.count) + ":";
  for (int i = 0; i < LevelRanking::kMaxEntries; ++i) {
    const std::size_t length = strnlen(t.names[i], LevelRanking::kNameSize);
    out +=
        " [" + std::to_string(t.scores[i]) + " \"" + Escape(std::string(t.names[i], length)) + "\"";
    if (length == LevelRanking::kNameSize) out += " UNTERMINATED";
    out += "]";
  }
  return out;
}

inline std::string Describe(const std::vector<Entry>& entries) { return Describe(Make(entries)); }

}  // namespace tables
