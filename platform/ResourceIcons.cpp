// The program's icons straight from its resources, for a back end set that draws them itself
// (Qt's painter, the null canvas) rather than through a system's icon handles.
#include <map>

#include "platform/Backend.h"
#include "platform/Gdi.h"

namespace platform {

HICON LoadIconResource(int id) {
  static std::map<int, Icon> loaded;
  if (auto it = loaded.find(id); it != loaded.end()) return &it->second;
  const IconResource* resource = FindIconResource(id);
  if (!resource) return nullptr;
  return &loaded.emplace(id, Icon{id, resource}).first->second;
}

}  // namespace platform

// The only metric the game asks for is the icon size, which these sets draw icons at.
int GetSystemMetrics(int index) {
  switch (index) {
    case SM_CXICON:
    case SM_CYICON:
      return 32;
    default:
      return 0;
  }
}
