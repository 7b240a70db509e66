// The document the main window's benchmarks open: one side x side format at
// 32 bits holding the photo-like picture.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include "bench/PhotoLike.h"
#include "imaging/cIcon.h"

inline bool WritePhotoIcon(const std::string& path, int side) {
  cIcon doc;
  doc.AddFormat(int16_t(side), int16_t(side), 32);
  cDIB photo;
  MakePhotoLike(photo, side, side);
  std::memcpy(doc.oXORDIB(0).lpBits(), photo.lpBits(), size_t(photo.Size()));
  return doc.SaveToFile(path);
}
