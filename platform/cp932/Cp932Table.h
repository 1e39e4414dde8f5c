// The generated part of code page 932 (Cp932Table.cpp, made by scripts/generate-cp932.sh).
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/cp932/Cp932Rules.h"

namespace platform::cp932 {

// The row of kRows that holds the codes with lead kFirstLead + i, plus 1; 0 for none.
extern const std::uint8_t kRowOfLead[kLeadCount];
// The codes with trail kFirstTrail + i, as steps: 0 for an invalid code, else the
// difference (modulo 0x10000) between its character and that of the row's last valid code
// before it (for the first, from 0). Runs of characters in order, which most rows are, make
// runs of small steps that compress well in the page's download.
extern const std::uint16_t kRows[][kTrailCount];

// A character whose encoding is not the one the table and the rules give.
struct Exception {
  std::uint16_t character;
  std::uint16_t code;
};
extern const Exception kExceptions[];
extern const std::size_t kExceptionCount;

}  // namespace platform::cp932
