// Picture objects as the clipboard and resources hand them over: a handle
// whose object type tells a bitmap from anything else.
#pragma once

#include <memory>

#include "platform/Gdi.h"

namespace platform {

constexpr int OBJ_BITMAP = 7;

struct Picture {
  int objectType = 0;                   // OBJ_BITMAP for a bitmap picture
  std::shared_ptr<DibSection> bitmap;  // the picture's own bitmap
};

inline int GetObjectType(const Picture* p) { return p && p->bitmap ? p->objectType : 0; }

}  // namespace platform
