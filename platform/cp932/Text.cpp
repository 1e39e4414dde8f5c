// The text conversion of a back end set whose libc has no CP932 (the web page's).
#include "platform/cp932/Cp932.h"

namespace platform {

bool ConvertText(Encoding to, Encoding from, std::string_view in, std::string& out,
                 InvalidSequence onInvalid) {
  return cp932::Convert(to, from, in, out, onInvalid);
}

}  // namespace platform
