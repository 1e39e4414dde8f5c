// The icon resources: Quellmar.ico, embedded by the build (see res/CMakeLists.txt).
#include "platform/Resources.h"
#include "res/resource.h"

namespace res {
extern const unsigned char kQuellmarIco[];
extern const std::size_t kQuellmarIcoSize;
}  // namespace res

namespace platform {

const IconResource* FindIconResource(int id) {
  static const IconResource icon{res::kQuellmarIco, res::kQuellmarIcoSize};
  return id == IDR_MAINFRAME ? &icon : nullptr;
}

}  // namespace platform
