#include "imaging/cIcon.h"

// Reading and writing .ico and .cur files.

bool cIcon::LoadFromFile(const std::string& Filename, bool SortByFormat) {
  (void)Filename;
  (void)SortByFormat;
  const int previousType = ResourceType();
  pvClear();
  ResourceType(previousType);
  return false;
}

bool cIcon::SaveToFile(const std::string& Filename) {
  (void)Filename;
  return false;
}
