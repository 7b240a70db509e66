// Feeds arbitrary text to the JASC palette reader. Whatever happens the used
// count stays within the slots; a palette that loads saves and loads back the same.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "imaging/cPalette.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  cPalette pal;
  pal.CreateEGA();
  const bool ok = pal.LoadFromJASCText(std::string(reinterpret_cast<const char*>(data), size));
  if (pal.Entries() < 0 || pal.Entries() > 256) std::abort();
  if (!ok) return 0;
  std::string text;
  if (!pal.SaveToJASCText(text)) std::abort();
  cPalette back;
  if (!back.LoadFromJASCText(text) || back.Entries() != pal.Entries()) std::abort();
  if (pal.Entries() > 0 && std::memcmp(back.lpPalette(), pal.lpPalette(), size_t(pal.Entries()) * 4) != 0) std::abort();
  return 0;
}
