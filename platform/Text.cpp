/*
 * Lays text out with Qt's font engine on a transparent 32-bit image whose resolution is fixed at
 * 96 dots per inch, so that a point size always maps to the same pixels. Measuring and coverage
 * both check first that the face is installed. Both then build the font the same way through
 * MakeFont and measure or draw against an image from Device.
 */
#include "platform/Text.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cmath>
#include <vector>

namespace platform {

namespace {
// 96 dots per inch in dots per metre, rounded as QImage keeps it; its logical
// dpi then reads back as exactly 96.
constexpr int kDotsPerMetre96 = 3780;

// The font calls below are made only once a QGuiApplication exists; without one every entry point
// answers "" or false instead.
bool HaveFonts() { return QGuiApplication::instance() != nullptr; }

QFont MakeFont(const TextFont& f, bool antialias) {
  QFont font(QString::fromStdString(f.face));
  // Qt ignores a point size of zero or less, so such a size is set as 1 point.
  font.setPointSizeF(f.sizePoints > 0 ? double(f.sizePoints) : 1.0);
  font.setBold(f.bold);
  font.setItalic(f.italic);
  // The same antialias choice goes to measuring and drawing, so both use the same glyph rendering.
  font.setStyleStrategy(antialias ? QFont::PreferAntialias : QFont::NoAntialias);
  font.setHintingPreference(QFont::PreferFullHinting);
  return font;
}

// At least 1 x 1, so a zero or negative size still gives a usable image; at 96 dpi a 12-point font
// is 16 pixels tall.
QImage Device(int w, int h) {
  QImage img(std::max(w, 1), std::max(h, 1), QImage::Format_ARGB32_Premultiplied);
  img.setDotsPerMeterX(kDotsPerMetre96);
  img.setDotsPerMeterY(kDotsPerMetre96);
  img.fill(Qt::transparent);
  return img;
}
}  // namespace

std::string DefaultFontFace() {
  if (!HaveFonts()) return std::string();
  return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family().toStdString();
}

bool IsFontFaceInstalled(const std::string& face) {
  if (!HaveFonts() || face.empty()) return false;
  // A match in any letter case counts; an empty face is never installed, so no fallback face is
  // used.
  return QFontDatabase::families().contains(QString::fromStdString(face), Qt::CaseInsensitive);
}

bool MeasureTextBox(const TextFont& font, const std::string& text, bool antialias, float& width, float& height) {
  if (!IsFontFaceInstalled(font.face)) return false;
  QImage dev = Device(1, 1);
  // Bound to the 96 dpi image, the metrics convert points as drawing does, not at the screen's
  // resolution.
  const QFontMetricsF fm(MakeFont(font, antialias), &dev);
  const QString s = QString::fromStdString(text);
  if (s.isEmpty()) {  // nothing to set: an empty box
    width = height = 0;
    return true;
  }
  // A zero-size rectangle with TextDontClip gives the full box the text needs from the origin;
  // without a wrap flag, no width breaks the lines.
  const QRectF box = fm.boundingRect(QRectF(0, 0, 0, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, s);
  width = float(box.width());
  height = float(box.height());
  return true;
}

bool TextCoverage(const TextFont& font, const std::string& text, float x, float y, float w, float h, bool antialias,
                  int imageWidth, int imageHeight, Coverage& coverage) {
  if (!IsFontFaceInstalled(font.face)) return false;
  QImage dev = Device(imageWidth, imageHeight);
  {
    // The painter ends with this scope, before its pixels are read.
    QPainter p(&dev);
    p.setRenderHint(QPainter::Antialiasing, antialias);
    p.setRenderHint(QPainter::TextAntialiasing, antialias);
    p.setFont(MakeFont(font, antialias));
    p.setPen(QColor(255, 255, 255, 255));
    p.setClipRect(QRectF(x, y, w, h));
    // Word wrap breaks lines at the box width w, and the clip drops any glyph part outside the
    // box.
    p.drawText(QRectF(x, y, w, h), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, QString::fromStdString(text));
  }
  // Negative sizes give an empty buffer, and the loops below then do not run.
  std::vector<uint8_t> alpha(size_t(std::max(imageWidth, 0)) * size_t(std::max(imageHeight, 0)));
  for (int j = 0; j < imageHeight; ++j) {
    const QRgb* row = reinterpret_cast<const QRgb*>(dev.constScanLine(j));
    for (int i = 0; i < imageWidth; ++i) {
      // With a white pen on a transparent image, a pixel's alpha is the glyph's coverage; without
      // antialias 130 becomes 255 and 90 becomes 0.
      const int a = qAlpha(row[i]);
      // Hard glyphs keep only whole pixels.
      alpha[size_t(j) * size_t(imageWidth) + size_t(i)] = uint8_t(antialias ? a : (a >= 128 ? 255 : 0));
    }
  }
  // The alpha buffer is packed one byte a pixel, so its row stride is imageWidth.
  coverage = Coverage::FromAlpha(imageWidth, imageHeight, alpha.data(), imageWidth);
  return true;
}

}  // namespace platform
