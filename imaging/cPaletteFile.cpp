#include "imaging/cPalette.h"

// JASC palette files.

bool cPalette::LoadFromJASCFile(const std::string& sFilename) {
  (void)sFilename;
  return false;
}

bool cPalette::SaveToJASCFile(const std::string& sFilename) {
  (void)sFilename;
  return false;
}
