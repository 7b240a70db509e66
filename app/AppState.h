// The application's state for the whole run, owned by the main window's
// module: the one document, the current format, the per-format palette
// records, the screen colour, the tool to return to and the remembered paths.
// The dialogs, the undo history and the palette records read and write it
// directly.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "imaging/cIcon.h"

// One per format, index for index with the document: the colour table of a
// format of 8 bits or fewer (4 x 2^bpp bytes), or 256 entries to pick colours
// from above (1024 bytes); entries are blue, green, red, 0.
struct tImagePalette {
  std::vector<uint8_t> Palette;
  int16_t IdxA = -1;  // entry chosen as colour A; -1 none
  int16_t IdxB = -1;  // entry chosen as colour B; -1 none
};

constexpr uint32_t kDefaultColorScreen = 16435350;  // red 150, green 200, blue 250

extern cIcon g_oIcon;
extern int16_t g_nImageIdx;
extern std::vector<tImagePalette> g_aImagePalette;
extern uint32_t g_lColorScreen;  // COLORREF
extern int32_t g_lLastTool;      // DrawTool to return to after tools 9 and 10
extern std::string g_sOpenSavePath;
extern std::string g_sImportPath;
extern std::string g_sPalettePath;
