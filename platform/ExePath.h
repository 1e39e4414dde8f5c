// The running executable's full path, in the file system's own bytes.
#pragma once

#include <string>

namespace platform {

// Empty if the path cannot be read.
std::string ExecutablePath();

}  // namespace platform
