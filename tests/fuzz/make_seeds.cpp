// Writes small valid icon, cursor and palette files into the two corpus
// folders given on the command line, so each fuzzer starts from real files.
#include <cstdio>
#include <string>
#include <vector>

#include "imaging/cIcon.h"
#include "imaging/cPalette.h"

namespace {

bool Write(const std::string& path, const void* data, size_t size) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(data, 1, size, f) == size;
  return std::fclose(f) == 0 && ok;
}

bool WriteIcon(const std::string& dir, const char* name, int type, std::initializer_list<int> depths, int side) {
  cIcon doc;
  doc.ResourceType(type);
  int w = side;
  for (int bpp : depths) {
    if (doc.AddFormat(int16_t(w), int16_t(side), bpp) < 0) return false;
    w += 1;
  }
  if (type == rtCursor) {
    doc.HotSpotX(0, 3);
    doc.HotSpotY(0, 2);
  }
  std::vector<uint8_t> bytes;
  return doc.SaveToMemory(bytes) && Write(dir + "/" + name, bytes.data(), bytes.size());
}

bool WritePalette(const std::string& dir, const char* name, cPalette& pal) {
  std::string text;
  return pal.SaveToJASCText(text) && Write(dir + "/" + name, text.data(), text.size());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s ICON_CORPUS PALETTE_CORPUS\n", argv[0]);
    return 2;
  }
  const std::string icons = argv[1], palettes = argv[2];
  bool ok = WriteIcon(icons, "1bit.ico", rtIcon, {1}, 8) && WriteIcon(icons, "4bit.ico", rtIcon, {4}, 8) &&
            WriteIcon(icons, "8bit.ico", rtIcon, {8}, 4) && WriteIcon(icons, "24bit.ico", rtIcon, {24}, 5) &&
            WriteIcon(icons, "32bit.ico", rtIcon, {32}, 6) && WriteIcon(icons, "mixed.ico", rtIcon, {1, 4, 24, 32}, 3) &&
            WriteIcon(icons, "hotspot.cur", rtCursor, {4, 32}, 7);
  cPalette grey, ega, xp;
  grey.CreateGreyScale(0);
  ega.CreateEGA();
  xp.CreateWindowXPBasic();
  cPalette empty;
  empty.Initialize(0);
  ok = ok && WritePalette(palettes, "grey.pal", grey) && WritePalette(palettes, "ega.pal", ega) &&
       WritePalette(palettes, "xp.pal", xp) && WritePalette(palettes, "empty.pal", empty);
  return ok ? 0 : 1;
}
