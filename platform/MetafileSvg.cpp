#include "platform/MetafileSvg.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QSet>
#include <QString>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <algorithm>
#include <vector>

#include "platform/GdiPlus.h"
#include "platform/ImageFile.h"

namespace platform {

namespace {

// Pictures inside a drawing are kept at no more than this on a side: the
// drawing is only ever shown reduced to the import's preview.
constexpr int kMaxPictureSide = 1024;

bool IsDrawingElement(QStringView name) {
  static const char* const kElements[] = {
      "svg",    "g",        "defs",     "symbol", "use",      "path",           "rect",           "circle",
      "ellipse", "line",    "polyline", "polygon", "text",    "tspan",          "image",          "linearGradient",
      "radialGradient", "stop", "clipPath", "mask", "pattern", "marker",        "title",          "desc"};
  for (const char* e : kElements)
    if (name == QLatin1String(e)) return true;
  return false;
}

QStringView LocalName(QStringView qualified) {
  const qsizetype colon = qualified.lastIndexOf(u':');
  return colon < 0 ? qualified : qualified.mid(colon + 1);
}

// Every url( in the value points into the drawing.
bool UrlsStayInside(QStringView value) {
  for (qsizetype at = value.indexOf(u"url(", 0, Qt::CaseInsensitive); at >= 0;
       at = value.indexOf(u"url(", at, Qt::CaseInsensitive)) {
    at += 4;
    while (at < value.size() && (value[at].isSpace() || value[at] == u'"' || value[at] == u'\'')) ++at;
    if (at >= value.size() || value[at] != u'#') return false;
  }
  return true;
}

// A picture carried in a data: URI, read as an import reads a file and
// written again as PNG; empty for anything else or once the drawing's
// pictures have used up their pixels.
QString ResealPicture(QStringView uri, int64_t& pixelsLeft) {
  const qsizetype comma = uri.indexOf(u',');
  if (comma < 0) return QString();
  const QString header = uri.mid(5, comma - 5).toString().toLower();
  if (!header.startsWith(u"image/") || !header.endsWith(u";base64")) return QString();
  QByteArray payload = uri.mid(comma + 1).toLatin1();
  payload.removeIf([](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; });
  const auto decoded = QByteArray::fromBase64Encoding(payload, QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded) return QString();
  const QByteArray& bytes = *decoded;
  const auto image = LoadRasterFromMemory(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()));
  if (!image) return QString();
  const int64_t pixels = int64_t(image->Width()) * image->Height();
  if (pixels > pixelsLeft) return QString();
  pixelsLeft -= pixels;
  const double scale = std::min({1.0, double(kMaxPictureSide) / image->Width(), double(kMaxPictureSide) / image->Height()});
  const auto drawn = image->Thumbnail(std::max(1, int(image->Width() * scale)), std::max(1, int(image->Height() * scale)));
  if (!drawn) return QString();
  QByteArray png;
  QBuffer device(&png);
  // Quality 80 is Qt's fast deflate level: the PNG lives only until Qt SVG reads it.
  if (!device.open(QIODevice::WriteOnly) || !drawn->Image().save(&device, "PNG", 80)) return QString();
  return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
}

struct OpenElement {
  QString id;
  bool usesOthers = false;
};

class Sealer {
 public:
  explicit Sealer(const QByteArray& svg) : m_reader(svg), m_writer(&m_out) {
    // Prefixes are kept as written: a converter may leave one undeclared.
    m_reader.setNamespaceProcessing(false);
  }

  bool Run(QByteArray& sealed) {
    m_writer.writeStartDocument();
    while (!m_reader.atEnd()) {
      switch (m_reader.readNext()) {
        case QXmlStreamReader::StartElement:
          StartElement();
          break;
        case QXmlStreamReader::EndElement:
          EndElement();
          break;
        case QXmlStreamReader::Characters:
          m_writer.writeCharacters(m_reader.text().toString());
          break;
        default:
          break;  // the document type, comments, processing instructions
      }
    }
    if (m_reader.hasError()) return false;
    m_writer.writeEndDocument();
    sealed = m_out;
    return true;
  }

 private:
  void StartElement() {
    const QStringView name = m_reader.qualifiedName();
    const bool isUse = LocalName(name) == u"use";
    if (!IsDrawingElement(LocalName(name)) || (isUse && !MayUse())) {
      m_reader.skipCurrentElement();
      return;
    }
    m_writer.writeStartElement(name.toString());
    OpenElement open;
    open.usesOthers = isUse;
    for (const QXmlStreamAttribute& a : m_reader.attributes()) {
      const QStringView attribute = a.qualifiedName(), local = LocalName(attribute);
      QString value = a.value().toString();
      if (local.startsWith(u"on", Qt::CaseInsensitive) || attribute == u"xml:base") continue;
      if (local == u"href") {
        const QString trimmed = value.trimmed();
        if (trimmed.startsWith(u'#')) {
          value = trimmed;
        } else if (trimmed.startsWith(u"data:", Qt::CaseInsensitive) && LocalName(name) == u"image") {
          value = ResealPicture(trimmed, m_pixelsLeft);
          if (value.isEmpty()) continue;
        } else {
          continue;
        }
      }
      if (!UrlsStayInside(value)) continue;
      if (local == u"id") open.id = value;
      m_writer.writeAttribute(attribute.toString(), value);
    }
    m_open.push_back(open);
  }

  void EndElement() {
    if (m_open.empty()) return;
    const OpenElement closed = m_open.back();
    m_open.pop_back();
    if (!closed.id.isEmpty() && !closed.usesOthers) m_usesNothing.insert(closed.id);
    if (closed.usesOthers && !m_open.empty()) m_open.back().usesOthers = true;
    m_writer.writeEndElement();
  }

  // A <use> draws an element defined before it that uses nothing itself, so
  // a drawing cannot multiply its own size through chains of them.
  bool MayUse() const {
    for (const QXmlStreamAttribute& a : m_reader.attributes()) {
      if (LocalName(a.qualifiedName()) != u"href") continue;
      const QString target = a.value().toString().trimmed();
      return target.startsWith(u'#') && m_usesNothing.contains(target.mid(1));
    }
    return false;
  }

  QXmlStreamReader m_reader;
  QByteArray m_out;
  QXmlStreamWriter m_writer;
  std::vector<OpenElement> m_open;
  QSet<QString> m_usesNothing;
  int64_t m_pixelsLeft = kMaxMetafilePicturePixels;
};

}  // namespace

bool SealSvg(const QByteArray& svg, QByteArray& sealed) {
  sealed.clear();
  Sealer sealer(svg);
  return sealer.Run(sealed);
}

}  // namespace platform
