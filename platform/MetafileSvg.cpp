#include "platform/MetafileSvg.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QSet>
#include <QString>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <algorithm>
#include <chrono>
#include <vector>

#include "platform/GdiPlus.h"
#include "platform/ImageDecode.h"
#include "platform/ImageFile.h"

namespace platform {

namespace {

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

// The bytes of a picture carried in a data: URI of an image type; empty for anything else.
QByteArray PictureBytes(QStringView uri) {
  const qsizetype comma = uri.indexOf(u',');
  if (comma < 0) return QByteArray();
  const QString header = uri.mid(5, comma - 5).toString().toLower();
  if (!header.startsWith(u"image/") || !header.endsWith(u";base64")) return QByteArray();
  QByteArray payload = uri.mid(comma + 1).toLatin1();
  payload.removeIf([](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; });
  auto decoded = QByteArray::fromBase64Encoding(payload, QByteArray::AbortOnBase64DecodingErrors);
  return decoded ? *decoded : QByteArray();
}

// What the drawing's pictures may still cost.
struct PictureBudget {
  int64_t pixels = kMaxMetafilePicturePixels;
  int64_t scanBlocks = kMaxMetafilePictureScanBlocks;

  // Takes the picture's cost from what is left; false, leaving it, when the
  // picture cannot be read or does not fit.
  bool Take(const QByteArray& bytes) {
    RasterWeight weight;
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.constData());
    if (bytes.isEmpty() || !WeighRasterFromMemory(data, size_t(bytes.size()), weight)) return false;
    const int64_t picturePixels = int64_t(weight.width) * weight.height;
    if (picturePixels > pixels || weight.scanBlocks > scanBlocks) return false;
    pixels -= picturePixels;
    scanBlocks -= weight.scanBlocks;
    return true;
  }
};

// A picture read as an import reads a file and written again as PNG; empty
// when it cannot be read.
QString ResealPicture(const QByteArray& bytes) {
  const auto image = DecodeRasterHere(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()));
  if (!image) return QString();
  const double side = kMaxMetafilePictureSide;
  const double scale = std::min({1.0, side / image->Width(), side / image->Height()});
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

// Walks the drawing once to weigh its pictures (admitted empty) and once to
// write it, decoding only the pictures the first walk admitted.
class Sealer {
 public:
  Sealer(const QByteArray& svg, std::vector<bool>& admitted, bool weighing, std::chrono::steady_clock::time_point deadline)
      : m_reader(svg), m_writer(&m_out), m_admitted(admitted), m_weighing(weighing), m_deadline(deadline) {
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
    if (m_reader.hasError() || m_late) return false;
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
          value = Picture(trimmed);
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

  // While weighing, every picture's cost is counted against the budget in
  // the order they come, none decoded; while writing, the admitted ones are
  // decoded and the others dropped.
  QString Picture(QStringView uri) {
    if (m_weighing) {
      m_admitted.push_back(m_budget.Take(PictureBytes(uri)));
      return QString();
    }
    const size_t index = m_picture++;
    if (index >= m_admitted.size() || !m_admitted[index] || m_late) return QString();
    // Each picture is a decode: the time is checked between them.
    if (std::chrono::steady_clock::now() > m_deadline) {
      m_late = true;
      return QString();
    }
    return ResealPicture(PictureBytes(uri));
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
  std::vector<bool>& m_admitted;
  const bool m_weighing;
  const std::chrono::steady_clock::time_point m_deadline;
  bool m_late = false;
  PictureBudget m_budget;
  size_t m_picture = 0;
};

}  // namespace

bool SealSvg(const QByteArray& svg, QByteArray& sealed, std::chrono::steady_clock::time_point deadline) {
  sealed.clear();
  std::vector<bool> admitted;
  QByteArray unused;
  if (!Sealer(svg, admitted, true, deadline).Run(unused)) return false;
  if (Sealer(svg, admitted, false, deadline).Run(sealed)) return true;
  sealed.clear();
  return false;
}

}  // namespace platform
