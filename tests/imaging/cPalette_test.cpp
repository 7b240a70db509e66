/*
 * Checks the fixed palette generators, the HSV conversion, the grey test and the colour look-ups
 * of cPalette against expected slot values. Each generator case builds a fresh palette and reads
 * back its count, one slot's colour and that slot's reserved byte. The look-up tests rely on
 * ClosestIndex answering from a logical palette that changes with BuildLogicalPalette, not with
 * SetEntries.
 */
#include "imaging/cPalette.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

struct Rgb {
  int r, g, b;
};

Rgb Slot(const cPalette& p, int i) { return {p.rgbR(uint8_t(i)), p.rgbG(uint8_t(i)), p.rgbB(uint8_t(i))}; }

// One expectation per row: the generator to run, the count it sets and the colour of one slot.
struct SlotCase {
  const char* generator;
  std::function<void(cPalette&)> make;
  int entries;
  int slot;
  Rgb colour;
};

TEST(cPalette, GeneratorsFillTheirSlots) {
  // Grey 1 steps by 17 over 16 slots, so slot 5 is 85. Halftone n uses n + 2 levels per channel,
  // giving 8, 64 and 216 entries for n = 0, 2 and 4. Red varies fastest, so in halftone 2 slot 1
  // is red 85 and slot 4 is green 85.
  const SlotCase cases[] = {
      {"grey 0", [](cPalette& p) { p.CreateGreyScale(0); }, 2, 0, {0, 0, 0}},
      {"grey 0", [](cPalette& p) { p.CreateGreyScale(0); }, 2, 1, {255, 255, 255}},
      {"grey 1", [](cPalette& p) { p.CreateGreyScale(1); }, 16, 5, {85, 85, 85}},
      {"grey 2", [](cPalette& p) { p.CreateGreyScale(2); }, 256, 200, {200, 200, 200}},
      {"EGA", [](cPalette& p) { p.CreateEGA(); }, 16, 7, {192, 192, 192}},
      {"EGA", [](cPalette& p) { p.CreateEGA(); }, 16, 8, {128, 128, 128}},
      {"EGA", [](cPalette& p) { p.CreateEGA(); }, 16, 13, {255, 0, 255}},
      {"halftone 2", [](cPalette& p) { p.CreateHalftone(2); }, 64, 1, {85, 0, 0}},
      {"halftone 2", [](cPalette& p) { p.CreateHalftone(2); }, 64, 4, {0, 85, 0}},
      {"halftone 2", [](cPalette& p) { p.CreateHalftone(2); }, 64, 63, {255, 255, 255}},
      {"halftone 0", [](cPalette& p) { p.CreateHalftone(0); }, 8, 7, {255, 255, 255}},
      {"halftone 4", [](cPalette& p) { p.CreateHalftone(4); }, 216, 215, {255, 255, 255}},
      {"websafe", [](cPalette& p) { p.CreateWebsafe(); }, 256, 8, {51, 0, 0}},
      {"websafe", [](cPalette& p) { p.CreateWebsafe(); }, 256, 215, {204, 255, 255}},
      {"websafe", [](cPalette& p) { p.CreateWebsafe(); }, 256, 216, {0, 0, 0}},
      {"websafe", [](cPalette& p) { p.CreateWebsafe(); }, 256, 247, {248, 248, 248}},
      {"websafe", [](cPalette& p) { p.CreateWebsafe(); }, 256, 255, {255, 255, 255}},
      {"spectrum", [](cPalette& p) { p.CreateSpectrum(); }, 256, 0, {255, 255, 255}},
      {"spectrum", [](cPalette& p) { p.CreateSpectrum(); }, 256, 15, {0, 0, 0}},
      {"spectrum", [](cPalette& p) { p.CreateSpectrum(); }, 256, 16, {255, 217, 217}},
      {"spectrum", [](cPalette& p) { p.CreateSpectrum(); }, 256, 24, {255, 0, 0}},
      {"spectrum", [](cPalette& p) { p.CreateSpectrum(); }, 256, 31, {76, 0, 0}},
      {"spectrum", [](cPalette& p) { p.CreateSpectrum(); }, 256, 64, {247, 255, 217}},
      {"spectrum", [](cPalette& p) { p.CreateSpectrum(); }, 256, 120, {0, 255, 102}},
      {"spectrum", [](cPalette& p) { p.CreateSpectrum(); }, 256, 255, {76, 0, 30}},
      {"XP basic", [](cPalette& p) { p.CreateWindowXPBasic(); }, 33, 14, {0, 131, 215}},
      {"XP basic", [](cPalette& p) { p.CreateWindowXPBasic(); }, 33, 32, {0, 0, 0}},
  };
  for (const SlotCase& c : cases) {
    SCOPED_TRACE(std::string(c.generator) + " slot " + std::to_string(c.slot));
    cPalette p;
    c.make(p);
    EXPECT_EQ(p.Entries(), c.entries);
    const Rgb got = Slot(p, c.slot);
    EXPECT_EQ(got.r, c.colour.r);
    EXPECT_EQ(got.g, c.colour.g);
    EXPECT_EQ(got.b, c.colour.b);
    EXPECT_EQ(p.lpPalette()[c.slot * 4 + 3], 0) << "reserved byte";
  }
}

// Of the 256 spectrum slots only slot 15, checked above, is pure black.
TEST(cPalette, SpectrumHasOneBlackOnly) {
  cPalette p;
  p.CreateSpectrum();
  int blacks = 0;
  for (int i = 0; i < 256; ++i) {
    const Rgb c = Slot(p, i);
    if (c.r == 0 && c.g == 0 && c.b == 0) ++blacks;
  }
  EXPECT_EQ(blacks, 1);
}

TEST(cPalette, HSVToRGB) {
  struct Case {
    int h, s, v;
    Rgb out;
  } cases[] = {
      {24, 15, 100, {255, 232, 217}}, {144, 100, 100, {0, 255, 102}}, {336, 100, 30, {76, 0, 30}},
      {77, 0, 100, {255, 255, 255}},  {0, 0, 50, {128, 128, 128}},     {360, 100, 100, {255, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.h) + "," + std::to_string(c.s) + "," + std::to_string(c.v));
    uint8_t r = 1, g = 2, b = 3;
    // Hue is in degrees, and saturation and value are in percent. Value 50 with no saturation
    // gives 127.5, which comes out as 128, and hue 360 gives the same red as hue 0. The outputs
    // start as 1, 2, 3 so that an untouched output shows.
    cPalette::pvHSVToRGB(c.h, c.s, c.v, r, g, b);
    EXPECT_EQ(r, c.out.r);
    EXPECT_EQ(g, c.out.g);
    EXPECT_EQ(b, c.out.b);
  }
  uint8_t r = 1, g = 2, b = 3;
  cPalette::pvHSVToRGB(361, 50, 50, r, g, b);
  EXPECT_EQ(r + g * 256 + b * 65536, 1 + 2 * 256 + 3 * 65536) << "a hue outside 0..360 leaves the outputs";
}

TEST(cPalette, IsGreyScale) {
  cPalette empty;
  // A palette with no slots is not grey, and EGA's coloured slots make it not grey either.
  EXPECT_FALSE(empty.IsGreyScale());
  cPalette ega;
  ega.CreateEGA();
  EXPECT_FALSE(ega.IsGreyScale());
  cPalette grey;
  grey.CreateGreyScale(1);
  EXPECT_TRUE(grey.IsGreyScale());
  grey.SetEntries(256);  // the slots above the set are black, which is grey
  EXPECT_TRUE(grey.IsGreyScale());
}

TEST(cPalette, LogicalPaletteIsACopyOfTheUsedSlots) {
  cPalette p;
  p.CreateWindowXPBasic();
  p.SetEntries(256);  // without a rebuild the look-up still sees 33 entries
  uint8_t idx = 0;
  for (int v = 0; v < 256; v += 15) {
    p.ClosestIndex(uint8_t(v), uint8_t(255 - v), uint8_t(v / 2), idx);
    EXPECT_LE(idx, 32);
  }
  // Slot 32 is the only black among the 33 slots the look-up sees.
  p.ClosestIndex(0, 0, 0, idx);
  EXPECT_EQ(idx, 32);
  p.BuildLogicalPalette();
  p.ClosestIndex(0, 0, 0, idx);
  EXPECT_EQ(idx, 32) << "slot 32 is black and beats the black slots above it on the lowest index";
}

TEST(cPalette, ClosestIndexMatchesLikeChannels) {
  cPalette p;
  p.CreateEGA();
  struct Case {
    int r, g, b, index;
  } cases[] = {{250, 10, 10, 9}, {10, 10, 250, 12}, {130, 0, 0, 1}, {0, 0, 130, 4}, {200, 190, 190, 7}};
  for (const Case& c : cases) {
    uint8_t idx = 0, cr = 0, cg = 0, cb = 0;
    // In EGA, bright red is slot 9, blue 12, dark red 1, dark blue 4 and the 192 grey 7, so each
    // probe lands on the slot nearest in its strongest channel.
    p.ClosestIndex(uint8_t(c.r), uint8_t(c.g), uint8_t(c.b), idx);
    EXPECT_EQ(idx, c.index) << c.r << "," << c.g << "," << c.b;
    // ClosestColor must give the colour of the slot ClosestIndex picked.
    p.ClosestColor(uint8_t(c.r), uint8_t(c.g), uint8_t(c.b), cr, cg, cb);
    EXPECT_EQ(cr, p.rgbR(idx));
    EXPECT_EQ(cb, p.rgbB(idx));
  }
}

TEST(cPalette, WithoutLogicalPaletteClosestIndexIsZero) {
  cPalette p;
  p.Initialize(4);
  uint8_t idx = 9;
  // After Initialize(4), the look-up is expected to write index 0 over the 9.
  p.ClosestIndex(255, 255, 255, idx);
  EXPECT_EQ(idx, 0);
  // Destroy leaves a count of 0 and null slot and palette handles.
  p.Destroy();
  EXPECT_EQ(p.Entries(), 0);
  EXPECT_EQ(p.lpPalette(), nullptr);
  EXPECT_EQ(p.hPal(), nullptr);
}

}  // namespace
