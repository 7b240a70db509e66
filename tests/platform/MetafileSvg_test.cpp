#include "platform/MetafileSvg.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include "support/ImageBombs.h"
#include "support/ImageFixtures.h"

using platform::SealSvg;

namespace {

QByteArray Svg(const QByteArray& body) {
  return "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' width='20' height='10'>" +
         body + "</svg>";
}

QByteArray DataUri(const char* type, const QByteArray& bytes) { return QByteArray("data:") + type + ";base64," + bytes.toBase64(); }

QByteArray Sealed(const QByteArray& svg) {
  QByteArray out;
  EXPECT_TRUE(SealSvg(svg, out)) << svg.toStdString();
  return out;
}

uint32_t Pixel(const QByteArray& svg, int x, int y) {
  QSvgRenderer renderer(svg);
  QImage image(20, 10, QImage::Format_ARGB32);
  image.fill(0);
  QPainter p(&image);
  renderer.render(&p, QRectF(0, 0, 20, 10));
  p.end();
  return image.pixel(x, y);
}

}  // namespace

// What the drawing may name: places inside itself, and pictures it carries in
// the import's own formats; everything else goes, the rest of the element stays.
TEST(MetafileSvg, KeepsReferencesWithinTheDrawingOnly) {
  const QByteArray nested = Svg("<image width='20' height='10' xlink:href='/etc/hostname'/>");
  const QByteArray webp("RIFF\x1A\0\0\0WEBPVP8L\x0D\0\0\0\x2F\0\0\0\x10\x07\x10\x11\x11\x88\x88\xFE\x07\0", 34);
  struct Case {
    const char* name;
    QByteArray body;
    const char* gone;  // text the sealed drawing must not hold
  } cases[] = {
      {"a file by path", "<image width='20' height='10' xlink:href='/etc/hostname'/>", "hostname"},
      {"a file URL", "<image width='20' height='10' href='file:///etc/hostname'/>", "hostname"},
      {"a web address", "<image width='20' height='10' xlink:href='http://example.org/a.png'/>", "example"},
      {"a nested SVG", "<image width='20' height='10' xlink:href='" + DataUri("image/svg+xml", nested) + "'/>",
       "svg+xml"},
      {"a WebP picture", "<image width='20' height='10' xlink:href='" + DataUri("image/webp", webp) + "'/>", "webp"},
      {"a bomb of a PNG", "<image width='20' height='10' xlink:href='" + DataUri("image/png", fixtures::PngMonoBomb()) + "'/>",
       "base64"},
      {"a fill from elsewhere", "<rect width='20' height='10' style='fill:url(http://example.org/p.svg#g)'/>", "example"},
      {"a script", "<script>alert(1)</script><rect width='20' height='10' onload='alert(2)'/>", "alert"},
      {"a style sheet", "<style>@import url(http://example.org/s.css);</style>", "example"},
      {"foreign content", "<foreignObject><img src='/etc/hostname'/></foreignObject>", "hostname"},
      {"a base elsewhere", "<g xml:base='http://example.org/'><rect width='1' height='1'/></g>", "example"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QByteArray sealed = Sealed(Svg(c.body));
    EXPECT_FALSE(sealed.contains(c.gone)) << sealed.toStdString();
  }
  // A picture in an import format stays, read and written again as PNG.
  const QByteArray blue = fixtures::Encode(fixtures::Solid(4, 2, 0xFF0000FFu), "BMP");
  const QByteArray sealed = Sealed(Svg("<image width='20' height='10' xlink:href='" + DataUri("image/bmp", blue) + "'/>"));
  EXPECT_TRUE(sealed.contains("data:image/png;base64,")) << sealed.toStdString();
  EXPECT_EQ(Pixel(sealed, 10, 5), 0xFF0000FFu);
  // References within the drawing stay.
  const QByteArray gradient = Sealed(Svg(
      "<defs><linearGradient id='g'><stop offset='0' stop-color='#00ff00'/></linearGradient></defs>"
      "<rect width='20' height='10' fill='url(#g)'/>"));
  EXPECT_EQ(Pixel(gradient, 10, 5), 0xFF00FF00u);
}

// A <use> of a <use> lets a few bytes draw a picture a billion times over.
TEST(MetafileSvg, KeepsOnlyUsesOfElementsThatUseNothing) {
  QByteArray body = "<defs><rect id='r0' width='1' height='1' fill='#ff0000'/>";
  for (int i = 1; i <= 3; ++i) {
    body += "<g id='r" + QByteArray::number(i) + "'>";
    for (int k = 0; k < 10; ++k) body += "<use xlink:href='#r" + QByteArray::number(i - 1) + "'/>";
    body += "</g>";
  }
  body += "</defs><use xlink:href='#r3'/><use xlink:href='#later'/><rect id='later' width='1' height='1'/>";
  const QByteArray sealed = Sealed(Svg(body));
  // The uses of r0 stay, those of r1 (which uses) go, which leaves r2 empty, so
  // that r3 may use it: 20 uses, none of a use.
  EXPECT_EQ(sealed.count("<use"), 20) << sealed.toStdString();
  EXPECT_FALSE(sealed.contains("#r1"));
  EXPECT_FALSE(sealed.contains("#r3"));
  EXPECT_FALSE(sealed.contains("#later"));
}

TEST(MetafileSvg, RefusesWhatIsNotWellFormedAndDropsTheDocumentType) {
  QByteArray out;
  EXPECT_FALSE(SealSvg("<svg><rect></svg>", out));
  EXPECT_FALSE(SealSvg("not xml", out));
  const QByteArray withDtd =
      "<?xml version='1.0'?><!DOCTYPE svg [<!ENTITY e 'x'>]><!-- note --><svg width='2' height='2'><desc>&e;</desc></svg>";
  ASSERT_TRUE(SealSvg(withDtd, out));
  EXPECT_FALSE(out.contains("DOCTYPE"));
  EXPECT_FALSE(out.contains("note"));
}

namespace {

QByteArray Images(const QByteArray& type, const QByteArray& picture, int count) {
  QByteArray body;
  for (int i = 0; i < count; ++i) body += "<image width='20' height='10' xlink:href='" + DataUri(type, picture) + "'/>";
  return body;
}

}  // namespace

// The drawing's pictures share one budget of pixels and of JPEG scan work,
// counted from their headers in the order they come before any is decoded:
// those that do not fit are dropped without being decoded at all.
TEST(MetafileSvg, WeighsEveryPictureBeforeDecodingAny) {
  // Filled, so that the files are a few kilobytes whatever memory the images were given.
  const auto blank = [](int side) {
    QImage image(side, side, QImage::Format_Mono);
    image.fill(0);
    return fixtures::Encode(image, "PNG");
  };
  const QByteArray mono = blank(8192);
  const QByteArray png2048 = blank(2048);
  struct Case {
    const char* name;
    QByteArray body;
    int kept;
  } cases[] = {
      // Each of 67 million pixels alone is past the budget of 16 million.
      {"40 pictures of 8192 x 8192", Images("image/png", mono, 40), 0},
      {"5 pictures of 2048 x 2048", Images("image/png", png2048, 5), 4},
      // 20 scans of 65,536 blocks each: one fits in the scan budget, the next not.
      {"3 JPEGs of 20 scans on 2048 x 2048", Images("image/jpeg", fixtures::GreyJpegOfScans(20, false, 2048), 3), 1},
      {"a large picture first, small ones after", Images("image/png", mono, 1) + Images("image/png", png2048, 2), 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QElapsedTimer timer;
    timer.start();
    const QByteArray sealed = Sealed(Svg(c.body));
    // Decoding the pictures of the first case took 45 s; weighing them alone takes milliseconds.
    if (c.kept == 0) EXPECT_LT(timer.elapsed(), 2000);
    EXPECT_EQ(sealed.count("data:image/png;base64,"), c.kept);
  }
}
