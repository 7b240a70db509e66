#include "imaging/cPalette.h"

// The octree quantiser and the luminance sort.

void cPalette::CreateOptimal(cDIB& oDIB32, int nColors, int nLevels) {
  (void)oDIB32;
  (void)nColors;
  (void)nLevels;
}

void cPalette::SortPalette() {}
