// Text conversion between code page 932 and UTF-8 over a table of our own, converting as
// glibc's iconv ("CP932") does: for a libc without CP932, such as Emscripten's.
#pragma once

#include <string>
#include <string_view>

#include "platform/Backend.h"

namespace platform::cp932 {

// platform::ConvertText, with the same contract.
bool Convert(Encoding to, Encoding from, std::string_view in, std::string& out,
             InvalidSequence onInvalid);

}  // namespace platform::cp932
