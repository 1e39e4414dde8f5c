// Text as the game keeps it: bytes in code page 932 (Microsoft's Shift_JIS) on every platform.
// Lengths are bytes. Unicode appears only at the layer's edge, through FromUtf8 and ToUtf8.
#pragma once

#include <compare>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Win.h"

class CString {
 public:
  CString() = default;
  // Takes CP932 bytes as they stand (from a file, a table slot or an ASCII literal).
  CString(const char* bytes) : bytes_(bytes ? bytes : "") {}
  explicit CString(std::string bytes) : bytes_(std::move(bytes)) {}

  // Unicode (UTF-8) to CP932. Refuses text that CP932 cannot hold, and malformed UTF-8.
  static std::optional<CString> FromUtf8(std::string_view utf8);
  // The program's own texts, written in UTF-8 in the source; they are known to fit.
  static CString Text(std::string_view utf8);
  // A file-system path (its own bytes) for display: characters CP932 lacks show as U+3013.
  static CString DisplayPath(std::string_view fsPath);

  // CP932 to UTF-8; a byte sequence that is not valid CP932 shows as U+FFFD.
  std::string ToUtf8() const;

  int GetLength() const { return static_cast<int>(bytes_.size()); }
  bool IsEmpty() const { return bytes_.empty(); }
  const char* c_str() const { return bytes_.c_str(); }
  const std::string& bytes() const { return bytes_; }

  // Loads string resource id of the program; FALSE (and empty text) when there is none.
  int LoadString(unsigned id);

  void Format(const char* format, ...) QUELLMAR_PRINTF_FORMAT(2, 3);

  CString& operator+=(const CString& other) {
    bytes_ += other.bytes_;
    return *this;
  }
  friend CString operator+(CString a, const CString& b) { return a += b; }
  friend bool operator==(const CString& a, const CString& b) { return a.bytes_ == b.bytes_; }
  friend std::strong_ordering operator<=>(const CString& a, const CString& b) {
    // compare(), not <=>, which the libc++ of Debian 12's Emscripten lacks for strings.
    const int c = a.bytes_.compare(b.bytes_);
    return c < 0 ? std::strong_ordering::less
                 : c > 0 ? std::strong_ordering::greater : std::strong_ordering::equal;
  }

 private:
  std::string bytes_;
};
