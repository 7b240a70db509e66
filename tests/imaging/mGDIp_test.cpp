/*
 * Checks mGDIp's moves between a 32-bit cDIB and a platform GpBitmap, its refusal of anything
 * without a 32-bit image, its resampling between two cDIBs and cDIB::Stretch32 drawing into
 * another cDIB's hdc. Every pixel is written and read through the cDIB's hDIB() SetValue and
 * Value, so expected values are plain ARGB words independent of row order. Each test builds its
 * own images, so nothing is shared between tests.
 */
#include "imaging/mGDIp.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "imaging/cDIB.h"

namespace {

// Writes the same ARGB word into every pixel, over the full Width by Height.
void Fill(cDIB& d, uint32_t argb) {
  for (int y = 0; y < d.Height(); ++y)
    for (int x = 0; x < d.Width(); ++x) d.hDIB()->SetValue(x, y, argb);
}

uint32_t At(const cDIB& d, int x, int y) { return d.hDIB()->Value(x, y); }

}  // namespace

// The source holds the byte pattern i x 7 + 3 rather than real colours, so alpha bytes are
// arbitrary too; the final memcmp only passes if neither direction alters, reorders or drops any
// of the 5 x 3 x 4 = 60 bytes.
TEST(mGDIp, RoundTripThroughABitmapRestoresEveryByte) {
  cDIB src;
  ASSERT_TRUE(src.Create(5, 3, 32));
  for (int i = 0; i < src.Size(); ++i) src.lpBits()[i] = uint8_t(i * 7 + 3);
  src.hDIB()->SetValue(0, 0, 0xFFFF0000u);  // opaque red, top left

  std::unique_ptr<platform::GpBitmap> img;
  ASSERT_TRUE(mGDIp::CreateBitmapFromDIB32(src, img));
  ASSERT_TRUE(img);
  // Row 0 of the bitmap is the cDIB's top row, and the ARGB word arrives unchanged.
  EXPECT_EQ(img->Row(0)[0], 0xFFFF0000u);

  cDIB back;
  ASSERT_TRUE(back.Create(5, 3, 32));
  back.Reset();
  ASSERT_TRUE(mGDIp::CopyBitmapToDIB32(back, img.get()));
  EXPECT_EQ(std::memcmp(back.lpBits(), src.lpBits(), size_t(src.Size())), 0);
}

// A cDIB without a 32-bit image is refused before any memory is touched.
TEST(mGDIp, RefusesBitmapsWithoutA32BitImage) {
  // 'good' gets a known fill and 'indexed' a byte of 9 in every position, so the loop at the end
  // can prove that no refused call wrote into either.
  cDIB none, indexed, good;
  ASSERT_TRUE(indexed.Create(4, 4, 8));
  ASSERT_TRUE(good.Create(4, 4, 32));
  Fill(good, 0xFF112233u);
  std::memset(indexed.lpBits(), 9, size_t(indexed.Size()));

  struct Case { const char* name; cDIB* dib; };
  for (const Case& c : {Case{"no image", &none}, Case{"8 bits", &indexed}}) {
    SCOPED_TRACE(c.name);
    auto img = platform::GpBitmap::Create(4, 4);
    // 'out' starts non-null, so the EXPECT_FALSE(out) after it shows that a refused conversion
    // also clears the pointer it was handed.
    std::unique_ptr<platform::GpBitmap> out = platform::GpBitmap::Create(1, 1);
    EXPECT_FALSE(mGDIp::CreateBitmapFromDIB32(*c.dib, out));
    EXPECT_FALSE(out);
    EXPECT_FALSE(mGDIp::CopyBitmapToDIB32(*c.dib, img.get()));
    // ResampleDIB32 is tried with the bad image on each side, and at both quality settings.
    EXPECT_FALSE(mGDIp::ResampleDIB32(*c.dib, good, true));
    EXPECT_FALSE(mGDIp::ResampleDIB32(good, *c.dib, false));
  }
  // A null bitmap is refused even when the cDIB itself is valid.
  EXPECT_FALSE(mGDIp::CopyBitmapToDIB32(good, nullptr));
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) {
      EXPECT_EQ(At(good, x, y), 0xFF112233u);
      EXPECT_EQ(At(indexed, x, y), 9u);
    }
}

// A 2 x 2 source is stretched to 4 x 4 at low quality, so each source pixel covers a 2 x 2 block.
// The half-transparent white is drawn over whatever the target held: over 0 it stays 0x80FFFFFF,
// and over opaque black each channel becomes 255 x 128 / 255 = 128 = 0x80 with alpha 255.
TEST(mGDIp, ResampleScalesOverTheTargetsPixels) {
  cDIB src;
  ASSERT_TRUE(src.Create(2, 2, 32));
  const uint32_t colours[2][2] = {{0xFFFF0000u, 0xFF00FF00u}, {0xFF0000FFu, 0x80FFFFFFu}};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x) src.hDIB()->SetValue(x, y, colours[y][x]);

  struct Case { const char* name; uint32_t under; uint32_t halfWhiteResult; };
  const Case cases[] = {
      {"cleared target: four exact blocks", 0u, 0x80FFFFFFu},
      {"opaque black target: the half-transparent block blends", 0xFF000000u, 0xFF808080u},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cDIB out;
    ASSERT_TRUE(out.Create(4, 4, 32));
    Fill(out, c.under);
    ASSERT_TRUE(mGDIp::ResampleDIB32(src, out, false));
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x) {
        // The source pixel behind target (x, y); for example (3, 1) maps to colours[0][1], the
        // green.
        const uint32_t s = colours[y / 2][x / 2];
        // Opaque source pixels come out exactly, whatever lay under them.
        EXPECT_EQ(At(out, x, y), (s >> 24) == 255 ? s : c.halfWhiteResult) << x << "," << y;
      }
  }

  // High quality: a uniform opaque image stays exact when shrunk.
  cDIB big, small;
  // 64 x 40 down to 16 x 16 scales by 4 and 2.5, so filter taps straddle source pixels; with a
  // uniform opaque image any weighted average must give the same word back, including at the
  // edges.
  ASSERT_TRUE(big.Create(64, 40, 32));
  Fill(big, 0xFF406080u);
  ASSERT_TRUE(small.Create(16, 16, 32));
  ASSERT_TRUE(mGDIp::ResampleDIB32(big, small, true));
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) ASSERT_EQ(At(small, x, y), 0xFF406080u);
}

// Stretch32 returns 0 when it draws nothing and 1 otherwise. Half alpha over black gives 0x20 x
// 128 / 255 = 16 = 0x10, 0x40 to 0x20 and 0x60 to 0x30, with the target's alpha staying 255.
TEST(mGDIp, DrawDIB32) {
  cDIB src, indexed, target;
  ASSERT_TRUE(src.Create(2, 2, 32));
  Fill(src, 0xFF204060u);
  ASSERT_TRUE(indexed.Create(2, 2, 8));
  ASSERT_TRUE(target.Create(4, 4, 32));

  struct Case { const char* name; const cDIB* dib; uint8_t alpha; bool interpolate; int result; uint32_t expect; };
  const Case cases[] = {
      {"8 bits draws nothing", &indexed, 255, false, 0, 0xFF000000u},
      {"alpha 0 leaves the target", &src, 0, false, 1, 0xFF000000u},
      {"alpha 255 copies", &src, 255, false, 1, 0xFF204060u},
      {"alpha 255 interpolated copies a flat image", &src, 255, true, 1, 0xFF204060u},
      {"half alpha blends", &src, 128, false, 1, 0xFF102030u},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The target is reset to opaque black before each case, so no case sees the previous case's
    // drawing.
    Fill(target, 0xFF000000u);
    EXPECT_EQ(c.dib->Stretch32(target.hdc(), 0, 0, 4, 4, 0, 0, 0, 0, c.alpha, true, c.interpolate), c.result);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x) EXPECT_EQ(At(target, x, y), c.expect);
  }
}
