/*
 * Tests of the bitmap and drawing layer: GpBitmap built from and copied back into DibSection
 * objects, and DrawImage scaling with three interpolation modes, an optional colour matrix,
 * clipping, drawing onto itself and drawing onto device contexts of 8 and 24 bits. Each test
 * builds its own bitmaps from the helpers: a uniform fill, a pattern of varied pixels, and
 * ReferenceSamples, which recomputes the smoothing filters in doubles. Pixels are read and written
 * as 32-bit ARGB words through Row(y), with alpha in the top byte.
 */
#include "platform/GdiPlus.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace platform;

namespace {

std::unique_ptr<GpBitmap> Filled(int w, int h, uint32_t argb) {
  auto b = GpBitmap::Create(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b->Row(y)[x] = argb;
  return b;
}

// A bitmap whose every pixel differs, alpha included.
std::unique_ptr<GpBitmap> Varied(int w, int h) {
  auto b = GpBitmap::Create(w, h);
  // Alpha comes from x*37+y*11, red from x*17, green from y*29 and blue from (x+y)*7, each masked
  // to a byte; pixel (1,0) is 0x25110007, and pixel (0,0) has alpha 0.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      b->Row(y)[x] = (uint32_t((x * 37 + y * 11) & 0xFF) << 24) | (uint32_t(x * 17 & 0xFF) << 16) |
                     (uint32_t(y * 29 & 0xFF) << 8) | uint32_t((x + y) * 7 & 0xFF);
  return b;
}

// The shift picks the channel: 24 for alpha, 16 for red, 8 for green, 0 for blue.
int Channel(uint32_t c, int shift) { return int((c >> shift) & 0xFF); }

const Interpolation kModes[] = {Interpolation::NearestNeighbor, Interpolation::Bilinear,
                                Interpolation::HighQualityBicubic};

}  // namespace

TEST(GpBitmap, CopiesOfADibKeepImageCoordinatesAndRestoreEveryByte) {
  auto dib = DibSection::Create(3, 2, 32);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) dib->SetValue(x, y, 0x01020304u * uint32_t(1 + x + 3 * y));
  // Pixel (2,1) holds 6 * 0x01020304 = 0x060C1218 before this overwrite; the red corner shows that
  // row 0 of the bitmap and of its Image() is the image's top row, whatever order the DIB stores
  // rows in.
  dib->SetValue(0, 0, 0xFFFF0000u);  // opaque red at the top left
  auto bmp = GpBitmap::FromDib(*dib);
  ASSERT_TRUE(bmp);
  EXPECT_EQ(bmp->Row(0)[0], 0xFFFF0000u);
  EXPECT_EQ(bmp->Image().pixel(0, 0), 0xFFFF0000u);

  auto back = DibSection::Create(3, 2, 32);
  ASSERT_TRUE(CopyBitmapToDib(*bmp, *back));
  // A byte comparison over all of SizeBytes, so the copy back must restore every byte, alpha
  // included.
  EXPECT_EQ(std::memcmp(back->Bits(), dib->Bits(), dib->SizeBytes()), 0);
}

TEST(GpBitmap, RefusesWhatItCannotHold) {
  EXPECT_FALSE(GpBitmap::Create(0, 4));
  EXPECT_FALSE(GpBitmap::Create(4, -1));
  auto indexed = DibSection::Create(4, 4, 8);
  EXPECT_FALSE(GpBitmap::FromDib(*indexed));

  // The bitmap must be at least as large as the DIB, and a larger one gives up only its top-left
  // block; a refused copy must leave the 0x5A fill untouched, which reads as 0x5A from one byte
  // per pixel and 0x5A5A5A5A from four.
  struct Case { const char* name; int dibW, dibH, dibBpp, bmpW, bmpH; bool ok; };
  const Case cases[] = {
      {"same size", 4, 4, 32, 4, 4, true},
      {"bitmap larger: top-left block", 2, 3, 32, 4, 4, true},
      {"bitmap narrower", 5, 4, 32, 4, 4, false},
      {"bitmap shorter", 4, 5, 32, 4, 4, false},
      {"indexed target", 4, 4, 8, 4, 4, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto dib = DibSection::Create(c.dibW, c.dibH, c.dibBpp);
    std::memset(dib->Bits(), 0x5A, dib->SizeBytes());
    auto bmp = Varied(c.bmpW, c.bmpH);
    EXPECT_EQ(CopyBitmapToDib(*bmp, *dib), c.ok);
    for (int y = 0; y < c.dibH; ++y)
      for (int x = 0; x < c.dibW; ++x)
        EXPECT_EQ(dib->Value(x, y), c.ok ? bmp->Row(y)[x] : (c.dibBpp == 8 ? 0x5Au : 0x5A5A5A5Au));
  }
}

// Every mode reproduces the source at 1:1 and keeps a uniform colour exact at any scale.
TEST(DrawImage, ExactAtOneToOneAndForUniformColour) {
  for (Interpolation mode : kModes) {
    SCOPED_TRACE(int(mode));
    auto src = Varied(7, 5);
    auto dst = GpBitmap::Create(7, 5);
    DrawImage(*dst, 0, 0, 7, 5, *src, 0, 0, 7, 5, mode);
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 7; ++x) {
        const uint32_t s = src->Row(y)[x];
        // A source pixel with alpha 0 must come out as 0, so the colour of a transparent pixel is
        // dropped, as at (0,0) of Varied.
        EXPECT_EQ(dst->Row(y)[x], (s >> 24) ? s : 0u) << x << "," << y;
      }

    struct Size { int w, h; };
    // An enlargement, shrinks with whole and uneven ratios, and a single pixel; an opaque uniform
    // colour must stay exact, so the filter weights must add up to exactly one after rounding.
    for (Size s : {Size{48, 48}, Size{3, 2}, Size{17, 29}, Size{1, 1}}) {
      auto flat = Filled(32, 24, 0xFF336699u);
      auto out = GpBitmap::Create(s.w, s.h);
      DrawImage(*out, 0, 0, s.w, s.h, *flat, 0, 0, 32, 24, mode);
      for (int y = 0; y < s.h; ++y)
        for (int x = 0; x < s.w; ++x) ASSERT_EQ(out->Row(y)[x], 0xFF336699u) << s.w << "x" << s.h;
    }
  }
}

TEST(DrawImage, NearestIntegerUpscaleGivesExactBlocks) {
  auto src = GpBitmap::Create(2, 2);
  const uint32_t colours[2][2] = {{0xFFFF0000u, 0xFF00FF00u}, {0xFF0000FFu, 0x80FFFFFFu}};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x) src->Row(y)[x] = colours[y][x];
  auto dst = GpBitmap::Create(4, 4);
  DrawImage(*dst, 0, 0, 4, 4, *src, 0, 0, 2, 2, Interpolation::NearestNeighbor);
  // Each source pixel becomes a 2x2 block, and the half-transparent white one keeps its colour
  // bytes exactly.
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(dst->Row(y)[x], colours[y / 2][x / 2]) << x << "," << y;
}

TEST(DrawImage, SmoothModesAverageAndKeepTransparentColoursOut) {
  // A fine black and white checker shrinks to mid grey.
  auto checker = GpBitmap::Create(64, 64);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) checker->Row(y)[x] = ((x + y) & 1) ? 0xFFFFFFFFu : 0xFF000000u;
  auto small = GpBitmap::Create(8, 8);
  // A shrink by 8 on each axis, so each output pixel averages a wide area of the checker; alpha
  // stays 255 and red lands within 3 of 128.
  DrawImage(*small, 0, 0, 8, 8, *checker, 0, 0, 64, 64, Interpolation::HighQualityBicubic);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      const uint32_t c = small->Row(y)[x];
      EXPECT_EQ(c >> 24, 255u);
      EXPECT_NEAR(Channel(c, 16), 128, 3);
    }

  // Transparent green pixels beside opaque red ones lend alpha but no colour.
  for (Interpolation mode : {Interpolation::Bilinear, Interpolation::HighQualityBicubic}) {
    SCOPED_TRACE(int(mode));
    auto src = GpBitmap::Create(8, 8);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) src->Row(y)[x] = (x < 4) ? 0xFFFF0000u : 0x0000FF00u;
    auto out = GpBitmap::Create(13, 5);
    DrawImage(*out, 0, 0, 13, 5, *src, 0, 0, 8, 8, mode);
    // The weights are taken with alpha, so pixels of partial alpha along the edge must still be
    // pure red with no green from the transparent half.
    bool sawPartial = false;
    for (int x = 0; x < 13; ++x) {
      const uint32_t c = out->Row(2)[x];
      if ((c >> 24) == 0) continue;
      if ((c >> 24) < 255) sawPartial = true;
      EXPECT_EQ(c & 0x00FFFFFFu, 0x00FF0000u) << x;
    }
    EXPECT_TRUE(sawPartial);
  }
}

TEST(DrawImage, ColourMatrixAndAlphaScale) {
  struct Case {
    const char* name;
    ColorMatrix m;
    uint32_t src, under, expect;
  };
  // Row 4 of the matrix acts as the offset: -1 on the diagonal plus 1 in row 4 maps 0x10 to 255-16
  // = 0xEF.
  ColorMatrix negative = ColorMatrix::Identity();
  for (int c = 0; c < 3; ++c) {
    negative.m[c][c] = -1.0f;
    negative.m[4][c] = 1.0f;
  }
  // Half alpha over a fully transparent target gives 0x80123456, so the result is stored with
  // straight alpha, not premultiplied.
  const Case cases[] = {
      {"alpha 0 leaves the target", ColorMatrix::AlphaScale(0.0f), 0xFF123456u, 0xFF808080u, 0xFF808080u},
      {"alpha 1 is exact", ColorMatrix::AlphaScale(1.0f), 0xFF123456u, 0xFF808080u, 0xFF123456u},
      {"half over transparent keeps the colour", ColorMatrix::AlphaScale(128 / 255.0f), 0xFF123456u, 0u,
       0x80123456u},
      {"negative", negative, 0xFF102030u, 0u, 0xFFEFDFCFu},
  };
  for (const Case& c : cases) {
    for (Interpolation mode : kModes) {
      SCOPED_TRACE(std::string(c.name) + " mode " + std::to_string(int(mode)));
      auto src = Filled(4, 4, c.src);
      auto dst = Filled(6, 6, c.under);
      DrawImage(*dst, 0, 0, 6, 6, *src, 0, 0, 4, 4, mode, &c.m);
      // (3,3) lies inside the 6x6 target, away from its edges.
      EXPECT_EQ(dst->Row(3)[3], c.expect);
    }
  }
}

TEST(DrawImage, ClipsAndReadsASharedSourceAsItWas) {
  // Destination rectangle partly outside the target: only the inside changes.
  auto src = Varied(4, 4);
  auto dst = Filled(4, 4, 0u);
  DrawImage(*dst, -2, 1, 4, 4, *src, 0, 0, 4, 4, Interpolation::NearestNeighbor);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) {
      const bool inside = x < 2 && y >= 1;
      // The destination starts at x=-2, y=1, so target (0,1) takes source (2,0); everything left
      // of x=2 or above y=1 stays 0.
      const uint32_t s = inside ? src->Row(y - 1)[x + 2] : 0u;
      EXPECT_EQ(dst->Row(y)[x], (s >> 24) ? s : 0u) << x << "," << y;
    }

  // A source rectangle reaching past the source skips the samples outside it.
  for (Interpolation mode : kModes) {
    auto flat = Filled(4, 4, 0xFF00FF00u);
    auto out = GpBitmap::Create(8, 8);
    DrawImage(*out, 0, 0, 8, 8, *flat, 2, 2, 4, 4, mode);
    // Source rectangle (2,2) 4x4 drawn to 8x8 samples at 2+(d+0.5)*0.5: at d=1 that is 2.75,
    // inside the bitmap; at d=6 it is 5.25, past the width of 4, so it stays transparent.
    EXPECT_EQ(out->Row(1)[1], 0xFF00FF00u);
    EXPECT_EQ(out->Row(6)[6], 0u);
  }

  // Drawing a bitmap onto itself, shifted, reads the old pixels.
  auto self = GpBitmap::Create(4, 1);
  const uint32_t row[4] = {0xFF000001u, 0xFF000002u, 0xFF000003u, 0xFF000004u};
  std::memcpy(self->Row(0), row, sizeof row);
  DrawImage(*self, 1, 0, 4, 1, *self, 0, 0, 4, 1, Interpolation::NearestNeighbor);
  // Reading pixels already overwritten would spread 0xFF000001 along the row; the expected 1, 2, 3
  // show that the source is read as it was before the draw.
  EXPECT_EQ(self->Row(0)[1], 0xFF000001u);
  EXPECT_EQ(self->Row(0)[2], 0xFF000002u);
  EXPECT_EQ(self->Row(0)[3], 0xFF000003u);
}

TEST(DrawImage, OntoContextsOfOtherDepths) {
  auto src = Filled(2, 2, 0xFFF01010u);
  auto indexed = DibSection::Create(4, 4, 8);
  // RGBQUAD holds blue, green, red, so entry 1 is pure red and the reddish source is expected to
  // map to index 1.
  indexed->Table()[1] = RGBQUAD{0, 0, 255, 0};  // red
  indexed->Table()[2] = RGBQUAD{255, 255, 255, 0};
  Dc dc;
  dc.SelectObject(indexed.get());
  EXPECT_TRUE(DrawImage(dc, 0, 0, 4, 4, *src, 0, 0, 2, 2, Interpolation::HighQualityBicubic));
  EXPECT_EQ(indexed->Value(2, 2), 1u);

  auto rgb = DibSection::Create(2, 1, 24);
  dc.SelectObject(rgb.get());
  auto half = Filled(1, 1, 0x80FFFFFFu);
  EXPECT_TRUE(DrawImage(dc, 0, 0, 1, 1, *half, 0, 0, 1, 1, Interpolation::NearestNeighbor));
  // The new 24-bit DIB reads as zero bytes, taken as opaque black, so half-alpha white gives 0x80
  // grey; (1,0) lies outside the 1x1 destination and stays 0.
  EXPECT_EQ(rgb->Value(0, 0), 0x808080u);  // over opaque black
  EXPECT_EQ(rgb->Value(1, 0), 0u);

  Dc empty;
  // A Dc with nothing selected is refused.
  EXPECT_FALSE(DrawImage(empty, 0, 0, 1, 1, *half, 0, 0, 1, 1, Interpolation::NearestNeighbor));
}

namespace {

// The smoothing filters worked out directly in doubles, sample by sample, to
// hold the row-ring resampler to: per axis the taps of the kernel (Catmull-Rom
// widened by the shrink factor, or the tent) over the clamped source pixels,
// normalised; colours premultiplied by alpha. Returns straight-alpha pixels
// of the w x h destination drawn from the source rectangle.
std::vector<uint32_t> ReferenceSamples(const GpBitmap& src, int sx, int sy, int sw, int sh, int w, int h,
                                       Interpolation mode) {
  struct Tap { int index; double weight; };
  auto taps = [&](int d, int extent, int sorigin, int sextent, int size) {
    std::vector<Tap> t;
    // Source pixels per destination pixel; above 1 is a shrink.
    const double scale = double(sextent) / extent;
    // Only a bicubic shrink widens the kernel, so that every source pixel is covered: 400 to 16
    // gives a scale of 25 and a radius of 50.
    const double widen = mode == Interpolation::HighQualityBicubic && scale > 1 ? scale : 1;
    const double radius = (mode == Interpolation::Bilinear ? 1.0 : 2.0) * widen;
    // u is the centre of the sample in source coordinates and c is the same point on the grid of
    // pixel centres: d=0 at scale 25 gives u=12.5, c=12.
    const double u = sorigin + (d + 0.5) * scale, c = u - 0.5;
    // A sample centre outside the bitmap gets no taps and comes out transparent.
    if (std::floor(u) < 0 || std::floor(u) >= size) return t;
    // Taps are clamped to where the source rectangle and the bitmap overlap, so edge pixels
    // repeat.
    const int lo = std::max(sorigin, 0), hi = std::min(sorigin + sextent, size) - 1;
    double sum = 0;
    for (int s = int(std::ceil(c - radius)); s <= int(std::floor(c + radius)); ++s) {
      double x = std::fabs((s - c) / widen), k;
      // The bicubic kernel gives 1 at x=0, 0 at x=1, and a negative lobe between 1 and 2 (-0.0625
      // at x=1.5).
      if (mode == Interpolation::Bilinear) k = x < 1 ? 1 - x : 0;
      else k = x < 1 ? (1.5 * x - 2.5) * x * x + 1 : x < 2 ? ((-0.5 * x + 2.5) * x - 4) * x + 2 : 0;
      if (k == 0) continue;
      t.push_back({std::clamp(s, lo, hi), k});
      sum += k;
    }
    // Normalised so that the weights, repeated clamped indices included, add up to one.
    for (Tap& tap : t) tap.weight /= sum;
    return t;
  };
  std::vector<uint32_t> out;
  for (int y = 0; y < h; ++y) {
    const std::vector<Tap> ty = taps(y, h, sy, sh, src.Height());
    for (int x = 0; x < w; ++x) {
      const std::vector<Tap> tx = taps(x, w, sx, sw, src.Width());
      double p[4] = {0, 0, 0, 0};  // premultiplied red, green, blue; alpha
      for (const Tap& a : ty)
        for (const Tap& b : tx) {
          const uint32_t c = src.Row(a.index)[b.index];
          const double alpha = (c >> 24) / 255.0, wt = a.weight * b.weight;
          for (int k = 0; k < 3; ++k) p[k] += wt * Channel(c, 16 - 8 * k) * alpha;
          p[3] += wt * alpha * 255;
        }
      // The clamp is needed because negative lobes can push a sum below 0 or above 255.
      auto byte = [](double v) { return v <= 0 ? 0u : v >= 255 ? 255u : uint32_t(v + 0.5); };
      const uint32_t a = byte(p[3]);
      if (tx.empty() || ty.empty() || a == 0) {
        out.push_back(0);
        continue;
      }
      // Dividing by the alpha fraction undoes the premultiplication; capping at 255 keeps an alpha
      // overshoot from darkening the colour.
      const double inv = 255 / std::min(p[3], 255.0);
      out.push_back(a << 24 | byte(p[0] * inv) << 16 | byte(p[1] * inv) << 8 | byte(p[2] * inv));
    }
  }
  return out;
}

}  // namespace

// Shrinks that read every row many times, enlargements, a source rectangle
// inside the bitmap and images with transparent and half-transparent pixels:
// each sample is within one level per channel of the filter worked out directly.
TEST(DrawImage, SmoothSamplesMatchTheFilterWorkedOutDirectly) {
  struct Case { const char* name; int srcW, srcH, sx, sy, sw, sh, w, h; };
  const Case cases[] = {
      {"photo-sized shrink", 400, 300, 0, 0, 400, 300, 16, 48},
      {"shrink by a little", 50, 41, 0, 0, 50, 41, 37, 29},
      {"enlargement", 9, 7, 0, 0, 9, 7, 40, 23},
      {"one to one", 13, 11, 0, 0, 13, 11, 13, 11},
      {"a rectangle inside the source", 120, 90, 17, 9, 70, 61, 11, 19},
      {"a single row and column", 1, 1, 0, 0, 1, 1, 5, 3},
  };
  // A fixed seed gives the same random colours on every run.
  std::srand(4);
  for (const Case& c : cases)
    for (Interpolation mode : {Interpolation::Bilinear, Interpolation::HighQualityBicubic})
      for (bool opaque : {true, false}) {
        SCOPED_TRACE(std::string(c.name) + (mode == Interpolation::Bilinear ? ", bilinear" : ", bicubic") +
                     (opaque ? ", opaque" : ", mixed alpha"));
        auto src = GpBitmap::Create(c.srcW, c.srcH);
        for (int y = 0; y < c.srcH; ++y)
          for (int x = 0; x < c.srcW; ++x) {
            const uint32_t rgb = uint32_t(std::rand()) & 0xFFFFFFu;
            // Blocks 5 wide and 3 tall cycle through alpha 0, 255 and 128: (0,0) is 0, (5,0) is
            // 255 and (10,0) is 128.
            const uint32_t a = opaque ? 255u : (x / 5 + y / 3) % 3 == 0 ? 0u : (x / 5 + y / 3) % 3 == 1 ? 255u : 128u;
            src->Row(y)[x] = a << 24 | rgb;
          }
        auto dst = GpBitmap::Create(c.w, c.h);
        DrawImage(*dst, 0, 0, c.w, c.h, *src, c.sx, c.sy, c.sw, c.sh, mode);
        const std::vector<uint32_t> want = ReferenceSamples(*src, c.sx, c.sy, c.sw, c.sh, c.w, c.h, mode);
        for (int y = 0; y < c.h; ++y)
          for (int x = 0; x < c.w; ++x) {
            const uint32_t got = dst->Row(y)[x], ref = want[size_t(y * c.w + x)];
            SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
            // Each channel, alpha included, may differ from the reference by at most one level.
            for (int shift : {24, 16, 8, 0}) ASSERT_NEAR(Channel(got, shift), Channel(ref, shift), 1);
          }
      }
}
