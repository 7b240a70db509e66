#include "platform/Metafile.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QRawFont>
#include <QString>
#include <string>
#include <vector>

#include "platform/GdiPlus.h"
#include "platform/ImageFile.h"
#include "support/ImageFixtures.h"

using namespace platform;
using fixtures::Bytes;

namespace {

constexpr int kSide = 40;
constexpr uint32_t kFontHandle = 2;
constexpr uint32_t kRed = 0xFFFF0000u;

// One record of the given type: its header, then the payload padded to whole words.
QByteArray Record(uint32_t type, QByteArray payload) {
  while (payload.size() % 4) payload.append('\0');
  QByteArray r;
  fixtures::Put32(r, type);
  fixtures::Put32(r, uint32_t(8 + payload.size()));
  return r + payload;
}

QByteArray Words(const std::vector<uint32_t>& words) {
  QByteArray b;
  for (uint32_t w : words) fixtures::Put32(b, w);
  return b;
}

QByteArray Utf16(const std::u16string& text) {
  QByteArray b;
  for (char16_t c : text) fixtures::Put16(b, c);
  return b;
}

// ExtCreateFontIndirectW with a whole LOGFONTW: handle, height, width,
// escapement, orientation, weight, eight flag bytes, then the 32 characters
// of the face name.
QByteArray FontRecord(const std::u16string& face) {
  QByteArray name = Utf16(face);
  name.resize(64, '\0');
  return Record(82, Words({kFontHandle, uint32_t(-16), 0, 0, 0, 400, 0, 0}) + name);
}

// ExtTextOutW at (5, 15) with the given options; the characters follow the
// fixed part (at 76) and their advances follow them.
QByteArray TextRecord(const std::u16string& text, uint32_t options, uint32_t stringAt = 76) {
  const uint32_t chars = uint32_t(text.size()), dxAt = 76 + ((chars * 2 + 3) & ~3u);
  QByteArray string = Utf16(text);
  string.resize(dxAt - 76, '\0');
  QByteArray dx;
  for (uint32_t i = 0; i < chars; ++i) fixtures::Put32(dx, 8);
  return Record(84, Words({0, 0, 100, 20, 1, 0x3F800000u, 0x3F800000u, 5, 15, chars, stringAt, options, 0, 0, 100, 20, dxAt}) +
                        string + dx);
}

// The record with one word changed.
QByteArray With(QByteArray record, qsizetype at, uint32_t value) {
  fixtures::Set32(record, at, value);
  return record;
}

// A comment whose payload holds the markup 24 bytes into the record, where a
// record before it that is 24 bytes short would have its face name.
QByteArray CommentRecord(const std::u16string& markup) {
  const QByteArray data = QByteArray(12, 'x') + Utf16(markup) + QByteArray(2, '\0');
  return Record(70, Words({uint32_t(data.size())}) + data);
}

// A red square, then the records of the case, then text in the font the
// records may have made.
QByteArray File(const QByteArray& records) {
  fixtures::Emf emf;
  emf.FilledRect(0x0000FF, 0, 0, 20, 20);
  emf.records += records;
  emf.records += Record(37, Words({kFontHandle}));  // SelectObject
  emf.records += TextRecord(u"x", 0);
  // The builder counts the records it writes itself; the header's count is not checked.
  return emf.File(kSide, kSide);
}

// The red pixels of the picture, -1 when it is refused.
int RedPixels(const QByteArray& file) {
  const auto image = LoadMetafile(Bytes(file), size_t(file.size()), 4096);
  if (!image) return -1;
  const auto pixels = image->Thumbnail(kSide, kSide);
  if (!pixels) return -1;
  int red = 0;
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) red += pixels->Row(y)[x] == kRed ? 1 : 0;
  return red;
}

QByteArray Converted(const QByteArray& file) {
  QByteArray svg;
  MetafileToSvg(Bytes(file), size_t(file.size()), svg);
  return svg;
}

// Markup that ends the attribute it lands in and covers the picture.
const std::u16string kAttributeMarkup = u"\"/><circle r=\"9e9\"/><text a=\"";
// Markup that ends the text section it lands in and covers the picture.
const std::u16string kTextMarkup = u"]]></text><circle r=\"9e9\"/><text><![CDATA[";

}  // namespace

// A record shorter than the structure the converter reads from it would have
// the converter read the next record as its own: a face name, a text, a shape
// that the file does not hold. Such a file is refused.
TEST(Metafile, RefusesRecordsShorterThanWhatTheConverterReads) {
  const int control = RedPixels(File(FontRecord(u"DejaVu Sans") + CommentRecord(kAttributeMarkup)));
  ASSERT_GT(control, 0);
  // Characters and advances enough for the markup, the characters said to
  // start 24 bytes into the record after it.
  QByteArray charactersPastEnd = TextRecord(std::u16string(kTextMarkup.size(), u'x'), 0);
  charactersPastEnd = With(charactersPastEnd, 48, uint32_t(charactersPastEnd.size() + 24));
  struct Case {
    const char* name;
    QByteArray records;
  } cases[] = {
      // Handle and height only: the face name lies 24 bytes into the next record.
      {"a font of 16 bytes", Record(82, Words({kFontHandle, uint32_t(-16)})) + CommentRecord(kAttributeMarkup)},
      {"a font one word short", FontRecord(u"DejaVu Sans").chopped(4) + CommentRecord(kAttributeMarkup)},
      // The text's characters start 24 bytes into the record after it.
      {"text whose characters lie past its end", charactersPastEnd + CommentRecord(kTextMarkup)},
      {"text with more characters than it holds", With(TextRecord(u"ab", 0), 44, 40) + CommentRecord(kTextMarkup)},
      {"text without its fixed part", Record(84, Words({0, 0, 100, 20, 1})) + CommentRecord(kTextMarkup)},
      {"a rectangle without its corners", Record(43, Words({0})) + CommentRecord(kTextMarkup)},
      {"a brush without its colour", Record(39, Words({1})) + CommentRecord(kTextMarkup)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QByteArray file = File(c.records);
    EXPECT_EQ(RedPixels(file), -1);
    EXPECT_FALSE(Converted(file).contains("circle"));
  }
}

// The header's description is read wherever its offset points, past the end
// of the file or into markup of a later record, up to a nul where its count
// is 0; nothing is drawn from it, so the picture is drawn without it.
TEST(Metafile, ReadsNoDescriptionFromTheHeader) {
  const QByteArray plain = File(CommentRecord(kAttributeMarkup));
  const int control = RedPixels(plain);
  ASSERT_GT(control, 0);
  constexpr qsizetype kCountAt = 60, kOffsetAt = 64;
  const qsizetype markupAt = plain.indexOf(Utf16(kAttributeMarkup));
  ASSERT_GT(markupAt, 0);
  struct Case {
    const char* name;
    uint32_t count, offset;
  } cases[] = {
      {"more characters than the file holds", uint32_t(plain.size()), 0},
      {"a count far past the end", 0x7FFFFFF0u, 88},
      {"no count, at the end of the file", 0, uint32_t(plain.size())},
      {"the comment's markup", uint32_t(kAttributeMarkup.size()), uint32_t(markupAt)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QByteArray file = With(With(plain, kCountAt, c.count), kOffsetAt, c.offset);
    EXPECT_EQ(RedPixels(file), control);
    EXPECT_FALSE(Converted(file).contains("circle"));
  }
}

// Glyph-index text names glyphs of a font, which the converter maps to the
// characters the font draws with them: glyphs that stand for "]]>" and markup
// must neither end the text and let the markup through nor break the drawing.
TEST(Metafile, GlyphIndexTextDrawsNoMarkup) {
  const QString fontFile = QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
  if (!QFile::exists(fontFile)) GTEST_SKIP() << "DejaVu Sans is not installed";
  const QRawFont font(fontFile, 16);
  ASSERT_TRUE(font.isValid());
  const QList<quint32> glyphs = font.glyphIndexesForString(QString::fromStdU16String(kTextMarkup));
  std::u16string indices;
  for (quint32 g : glyphs) {
    ASSERT_NE(g, 0u) << "a character DejaVu Sans lacks";
    indices += char16_t(g);
  }
  constexpr uint32_t kGlyphIndex = 0x10;
  const int control = RedPixels(File(FontRecord(u"DejaVu Sans")));
  ASSERT_GT(control, 0);
  const QByteArray file = File(FontRecord(u"DejaVu Sans") + Record(37, Words({kFontHandle})) + TextRecord(indices, kGlyphIndex));
  // The square is drawn and nothing covers it.
  EXPECT_EQ(RedPixels(file), control);
  EXPECT_FALSE(Converted(file).contains("circle"));
}

// What follows the end record is no part of the drawing, escaped or not.
TEST(Metafile, DrawsNothingAfterTheEndRecord) {
  const QByteArray drawing = File(QByteArray());
  const int control = RedPixels(drawing);
  ASSERT_GT(control, 0);
  const QByteArray file = drawing + TextRecord(kTextMarkup, 0) + Record(82, Words({kFontHandle}));
  EXPECT_EQ(RedPixels(file), control);
  EXPECT_FALSE(Converted(file).contains("circle"));
}
