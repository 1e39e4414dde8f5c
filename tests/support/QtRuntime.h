// Where XDG_RUNTIME_DIR is unset (an ordinary user without a session, as CI's), Qt makes
// $TMPDIR/runtime-$USER and leaves it there; a test program gives it a folder of its own
// instead, removed when the program ends.
#pragma once

#include <cstdlib>
#include <optional>

#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"

namespace support {

class QtRuntimeFolder {
 public:
  QtRuntimeFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime) return;
    folder_.emplace("quellmar-runtime");
    if (!folder_->path().empty()) env_.emplace("XDG_RUNTIME_DIR", folder_->path().string());
  }

 private:
  std::optional<TempFolder> folder_;
  std::optional<ScopedEnv> env_;
};

}  // namespace support
