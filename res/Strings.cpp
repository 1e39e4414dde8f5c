// The string table.
#include "platform/Resources.h"
#include "res/resource.h"

namespace platform {

// Looks up a text by its id; the literal needs no freeing, and an unknown id gives null.
const char* FindStringResource(int id) {
  switch (id) {
    case IDS_ABOUTBOX:
      return "バージョン情報 Quellmar(&A)...";
    default:
      return nullptr;
  }
}

}  // namespace platform
