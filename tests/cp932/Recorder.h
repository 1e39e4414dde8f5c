// Runs a conversion with an onInvalid that records where it was called and with which lead,
// so that two conversions can be compared call by call.
#pragma once

#include <cstddef>
#include <cstdio>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Backend.h"

namespace cp932_test {

using platform::Encoding;
using Converter = bool (*)(Encoding to, Encoding from, std::string_view in, std::string& out,
                           platform::InvalidSequence onInvalid);

// What onInvalid does: appends mark, then passes over skip bytes (0: refuses).
struct Policy {
  std::size_t skip;
  std::string_view mark;
};

// One call of onInvalid: the size of out when it came, and the lead.
struct Call {
  std::size_t at;
  unsigned lead;
  bool operator==(const Call&) const = default;
};

struct Result {
  bool ok = false;
  std::string out;
  std::vector<Call> calls;
  bool operator==(const Result&) const = default;
};

inline std::string Hex(std::string_view bytes) {
  std::string s;
  char b[4];
  for (const char c : bytes) {
    std::snprintf(b, sizeof b, "%02X ", static_cast<unsigned char>(c));
    s += b;
  }
  return s.empty() ? "(empty)" : s.substr(0, s.size() - 1);
}

inline std::ostream& operator<<(std::ostream& os, const Result& r) {
  os << (r.ok ? "ok" : "refused") << ", out " << Hex(r.out) << ", calls";
  for (const Call& c : r.calls)
    os << " (at " << c.at << ", lead " << std::hex << c.lead << std::dec << ")";
  return os;
}

namespace detail {
inline const Policy* policy;
inline std::vector<Call>* calls;
inline std::size_t Record(std::string& out, unsigned char lead) {
  calls->push_back({out.size(), lead});
  out += policy->mark;
  return policy->skip;
}
}  // namespace detail

// Not reentrant: one conversion at a time, as the tests run.
inline Result Observe(Converter convert, Encoding to, Encoding from, std::string_view in,
                      const Policy& policy) {
  Result r;
  detail::policy = &policy;
  detail::calls = &r.calls;
  r.ok = convert(to, from, in, r.out, detail::Record);
  return r;
}

}  // namespace cp932_test
