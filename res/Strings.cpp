// The string table.
#include "platform/Resources.h"

namespace platform {

const char* FindStringResource(int id) {
  switch (id) {
    case 101:
      return "バージョン情報 Quellmar(&A)...";
    default:
      return nullptr;
  }
}

}  // namespace platform
