/*
 * Defines the run-wide state that the header declares, each with its starting value.
 */
#include "app/AppState.h"

cIcon g_oIcon;
int16_t g_nImageIdx = 0;
std::vector<tImagePalette> g_aImagePalette;
uint32_t g_lColorScreen = kDefaultColorScreen;
int32_t g_lLastTool = 2;
std::string g_sOpenSavePath;
std::string g_sImportPath;
std::string g_sPalettePath;
