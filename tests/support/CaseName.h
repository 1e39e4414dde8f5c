// The name of a parameterised test case, written from its parts with a stream: GCC 12 at -O3
// warns falsely (-Wrestrict) inside `"literal" + std::to_string(n)`.
#pragma once

#include <sstream>
#include <string>

namespace support {

template <typename... Parts>
std::string CaseName(const Parts&... parts) {
  std::ostringstream out;
  (out << ... << parts);
  return out.str();
}

}  // namespace support
