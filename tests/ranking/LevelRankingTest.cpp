/*
 * Checks how one level's table takes a score and a name in memory, with no file involved. The
 * insertion cases run the two steps a caller runs: FindPlace answers with an index or -1, and
 * InsertEntry gets that index only when it is not negative. Whole tables are then compared, so a
 * lost, doubled or badly shifted neighbour shows as well as the new entry. Name cutting is also
 * tested apart from insertion, on a bare slot through StoreName. Each case builds its own table or
 * slot, so their order does not matter.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ranking/LevelRanking.h"
#include "tests/ranking/Tables.h"

namespace {

using tables::Describe;
using tables::Entry;
using tables::Make;

// Full at ten entries, with 100 as the lowest score. The cases turn on that bound: 100 is refused,
// 101 takes index 9, and 5000 takes index 0 and pushes J out.
const std::vector<Entry> kFull = {{1000, "A"}, {900, "B"}, {800, "C"}, {700, "D"}, {600, "E"},
                                  {500, "F"},  {400, "G"}, {300, "H"}, {200, "I"}, {100, "J"}};

struct InsertCase {
  const char* what;
  std::vector<Entry> before;
  int score;
  // Handed to InsertEntry through c_str(), so a zero byte in a case's name would end it there.
  std::string name;
  int place;                 // what FindPlace must answer
  std::vector<Entry> after;  // the table after InsertEntry (unchanged when place is -1)
};

TEST(LevelRanking, FindPlaceAndInsertEntry) {
  // Fourteen characters fill 28 bytes; the fifteenth would need bytes 29 and 30, one more than a
  // name may have, so it goes whole.
  std::string a40;  // twenty hiragana A, two bytes each
  for (int i = 0; i < 20; ++i) a40 += "\x82\xA0";
  const std::vector<InsertCase> cases = {
      {"empty table takes the first score at place 0", {}, 0, "N", 0, {{0, "N"}}},
      {"an equal score goes below the ones already there",
       {{500, "A"}, {300, "B"}, {300, "C"}, {100, "D"}},
       300,
       "N",
       3,
       {{500, "A"}, {300, "B"}, {300, "C"}, {300, "N"}, {100, "D"}}},
      {"full table: equal to the tenth does not enter", kFull, 100, "N", -1, kFull},
      {"full table: just above the tenth replaces it",
       kFull,
       101,
       "N",
       9,
       {{1000, "A"},
        {900, "B"},
        {800, "C"},
        {700, "D"},
        {600, "E"},
        {500, "F"},
        {400, "G"},
        {300, "H"},
        {200, "I"},
        {101, "N"}}},
      {"full table: above all shifts every entry with its name, the old tenth drops out",
       kFull,
       5000,
       "N",
       0,
       {{5000, "N"},
        {1000, "A"},
        {900, "B"},
        {800, "C"},
        {700, "D"},
        {600, "E"},
        {500, "F"},
        {400, "G"},
        {300, "H"},
        {200, "I"}}},
      {"nine entries and a lower score fill the tenth slot",
       std::vector<Entry>(kFull.begin(), kFull.end() - 1),
       1,
       "N",
       9,
       {{1000, "A"},
        {900, "B"},
        {800, "C"},
        {700, "D"},
        {600, "E"},
        {500, "F"},
        {400, "G"},
        {300, "H"},
        {200, "I"},
        {1, "N"}}},
      {"out of order: goes before the first lower entry",
       {{300, "A"}, {100, "B"}, {500, "C"}},
       200,
       "N",
       1,
       {{300, "A"}, {200, "N"}, {100, "B"}, {500, "C"}}},
      {"empty names stay empty when moved",
       {{300, ""}, {200, "B"}, {100, ""}},
       400,
       "N",
       0,
       {{400, "N"}, {300, ""}, {200, "B"}, {100, ""}}},
      {"a 40-byte name is cut to 28 bytes, not into its fifteenth character",
       {{100, "A"}},
       50,
       a40,
       1,
       {{100, "A"}, {50, a40.substr(0, 28)}}},
      {"tabs and line breaks leave the name, every other byte stays",
       {},
       10,
       "AA\tBB\r\n\x01\x82\xA0\n",
       0,
       {{10, "AABB\x01\x82\xA0"}}},
      {"the cut to 29 bytes comes after they have gone",
       {},
       10,
       "\t\r\n" + std::string(29, 'a'),
       0,
       {{10, std::string(29, 'a')}}},
  };
  for (const InsertCase& c : cases) {
    SCOPED_TRACE(c.what);
    LevelRanking table = Make(c.before);
    const int place = FindPlace(table, c.score);
    EXPECT_EQ(place, c.place);
    // Uses the place FindPlace gave, not the expected one, so a wrong answer also shows in the
    // table below. On -1 nothing is inserted, and the comparison then proves the table was left as
    // it was.
    if (place >= 0) InsertEntry(table, place, c.score, c.name.c_str());
    EXPECT_EQ(Describe(table), Describe(c.after));
  }
}

// The limit is 29 bytes, but a cut there must not leave half a character. With "a" and thirty 0x81
// bytes, the pairs start at byte 2 and the fourteenth ends at byte 29, so all 29 bytes stay.
// Judging byte 29 by its value alone would take it for a lead byte and drop it.
TEST(LevelRanking, StoreNameCutsWithoutSplittingADoubleByteCharacter) {
  const std::string ascii29(29, 'a');
  const struct {
    const char* what;
    std::string name;
    std::string stored;
  } cases[] = {
      {"empty", "", ""},
      {"29 bytes fit", ascii29, ascii29},
      {"30 single bytes lose the last", ascii29 + "b", ascii29},
      {"half-width katakana are single bytes", std::string(35, '\xB1'), std::string(29, '\xB1')},
      {"a double-byte character across the cut goes whole", std::string(28, 'a') + "\x82\xA0",
       std::string(28, 'a')},
      {"a double-byte character ending at byte 29 stays", std::string(27, 'a') + "\x82\xA0z",
       std::string(27, 'a') + "\x82\xA0"},
      // Trail bytes 0x81 look like lead bytes: only a walk from the start finds the pairs.
      {"trail bytes in the lead range", "a" + std::string(30, '\x81'),
       "a" + std::string(28, '\x81')},
      {"a short name ending in a lone lead byte is kept as it is", std::string(28, 'a') + "\x81",
       std::string(28, 'a') + "\x81"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    char slot[LevelRanking::kNameSize];
    // With no zero byte in the slot beforehand, the terminator found below can only come from
    // StoreName.
    std::memset(slot, 'X', sizeof slot);
    StoreName(slot, c.name);
    // Has to stop the test here: the next line reads the slot as a C string and would run past its
    // end without a terminator.
    ASSERT_NE(std::memchr(slot, '\0', sizeof slot), nullptr);
    EXPECT_EQ(tables::Escape(slot), tables::Escape(c.stored));
  }
}

// A null name is accepted and counts as empty; the score still enters, and the old entry moves
// down with its own name.
TEST(LevelRanking, InsertEntryWithANullNameStoresAnEmptyName) {
  LevelRanking table = Make({{100, "A"}});
  InsertEntry(table, 0, 200, nullptr);  // the sanitizer build catches a copy from null
  EXPECT_EQ(Describe(table), Describe(Make({{200, ""}, {100, "A"}})));
}

}  // namespace
