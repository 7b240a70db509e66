#include "platform/Metafile.h"

#include <dlfcn.h>

#include <QByteArray>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <emf2svg.h>
#include <libwmf/api.h>
#include <libwmf/svg.h>

#include "platform/ByteOrder.h"
#include "platform/ImageFile.h"
#include "platform/Isolate.h"

namespace platform {

namespace {

constexpr uint32_t kPlaceableKey = 0x9AC6CDD7u;
constexpr uint32_t kEmfSignature = 0x464D4520u;  // " EMF"
constexpr uint32_t kEmrHeader = 1;
constexpr uint32_t kEmrEof = 14;
constexpr size_t kEmfHeaderBytes = 88;
constexpr size_t kPlaceableBytes = 22;
constexpr size_t kWmfHeaderBytes = 18;

bool IsWmfHeader(const uint8_t* p) {
  const uint16_t type = ReadLe16(p), words = ReadLe16(p + 2), version = ReadLe16(p + 4);
  return (type == 1 || type == 2) && words == 9 && (version == 0x100 || version == 0x300);
}

// The frame of a placeable metafile in logical units, and its units per inch.
struct WmfFrame {
  bool placeable = false;
  int width = 0, height = 0, inch = 0;
  int pixelWidth = 0, pixelHeight = 0;  // the frame at 96 dpi
};

// Checks the headers and that the records tile the data up to the end record
// (or the end of the data); false for anything that does not.
bool ScanWmf(const uint8_t* d, size_t n, WmfFrame& frame) {
  size_t at = 0;
  if (n >= kPlaceableBytes && ReadLe32(d) == kPlaceableKey) {
    const int left = ReadSignedLe16(d + 6), top = ReadSignedLe16(d + 8), right = ReadSignedLe16(d + 10), bottom = ReadSignedLe16(d + 12);
    frame = WmfFrame{true, right - left, bottom - top, ReadLe16(d + 14)};
    if (frame.width < 1 || frame.height < 1 || frame.inch < 1) return false;
    frame.pixelWidth = int(std::nearbyint(frame.width * 96.0 / frame.inch));
    frame.pixelHeight = int(std::nearbyint(frame.height * 96.0 / frame.inch));
    at = kPlaceableBytes;
  }
  if (n - at < kWmfHeaderBytes || !IsWmfHeader(d + at)) return false;
  // The largest record is declared up front; readers size a buffer by it.
  const uint32_t maxRecordWords = ReadLe32(d + at + 12);
  if (maxRecordWords > (n - at) / 2) return false;
  at += kWmfHeaderBytes;
  while (n - at >= 6) {
    const uint64_t bytes = uint64_t(ReadLe32(d + at)) * 2;
    if (bytes < 6 || bytes > n - at) return false;
    if (ReadLe16(d + at + 4) == 0) return true;  // the end record
    at += size_t(bytes);
  }
  return at == n;
}

bool ScanEmf(const uint8_t* d, size_t n, int& width, int& height) {
  if (n < kEmfHeaderBytes || ReadLe32(d) != kEmrHeader || ReadLe32(d + 40) != kEmfSignature) return false;
  // The bounds are inclusive device pixels.
  const int64_t w = int64_t(ReadSignedLe32(d + 16)) - ReadSignedLe32(d + 8) + 1, h = int64_t(ReadSignedLe32(d + 20)) - ReadSignedLe32(d + 12) + 1;
  width = int(std::clamp<int64_t>(w, 0, INT32_MAX));
  height = int(std::clamp<int64_t>(h, 0, INT32_MAX));
  size_t at = 0;
  while (n - at >= 8) {
    const uint32_t type = ReadLe32(d + at), bytes = ReadLe32(d + at + 4);
    if (bytes < 8 || bytes % 4 != 0 || bytes > n - at) return false;
    if (at == 0 && bytes < kEmfHeaderBytes) return false;
    if (type == kEmrEof) return true;
    at += bytes;
  }
  return at == n;
}

// The converters serve only the import of a metafile, so they are loaded
// with the first one read instead of with the program, whose every start
// would pay for them. A library counts as loaded when all its entry points
// the reader uses are there.
class Library {
 public:
  explicit Library(const char* soname) : m_handle(dlopen(soname, RTLD_NOW | RTLD_LOCAL)) {}
  template <typename Function>
  bool Find(Function*& entry, const char* name) const {
    entry = m_handle ? reinterpret_cast<Function*>(dlsym(m_handle, name)) : nullptr;
    return entry != nullptr;
  }

 private:
  void* m_handle;
};
#define VEXA_FIND(name) library.Find(name, #name)

struct WmfLibrary {
  decltype(::wmf_api_create)* wmf_api_create = nullptr;
  decltype(::wmf_api_destroy)* wmf_api_destroy = nullptr;
  decltype(::wmf_mem_open)* wmf_mem_open = nullptr;
  decltype(::wmf_scan)* wmf_scan = nullptr;
  decltype(::wmf_display_size)* wmf_display_size = nullptr;
  decltype(::wmf_play)* wmf_play = nullptr;
  decltype(::wmf_stream_create)* wmf_stream_create = nullptr;
  decltype(::wmf_stream_destroy)* wmf_stream_destroy = nullptr;
  decltype(::wmf_svg_function)* wmf_svg_function = nullptr;
  bool loaded = false;

  WmfLibrary() {
    const Library library(VEXA_LIBWMF_SONAME);
    loaded = VEXA_FIND(wmf_api_create) && VEXA_FIND(wmf_api_destroy) && VEXA_FIND(wmf_mem_open) &&
             VEXA_FIND(wmf_scan) && VEXA_FIND(wmf_display_size) && VEXA_FIND(wmf_play) &&
             VEXA_FIND(wmf_stream_create) && VEXA_FIND(wmf_stream_destroy) && VEXA_FIND(wmf_svg_function);
  }
};

struct EmfLibrary {
  decltype(::emf2svg)* emf2svg = nullptr;
  bool loaded = false;

  EmfLibrary() {
    const Library library(VEXA_EMF2SVG_SONAME);
    loaded = VEXA_FIND(emf2svg);
  }
};
#undef VEXA_FIND

// Loaded by the program itself, before the isolated child starts, so the
// child only calls into libraries that are already in place.
const WmfLibrary& Wmf() {
  static const WmfLibrary library;
  return library;
}
const EmfLibrary& Emf() {
  static const EmfLibrary library;
  return library;
}

// Runs in the isolated child: libwmf's SVG device over the data.
bool WmfToSvg(const WmfLibrary& lib, const uint8_t* data, size_t size, const WmfFrame& frame, std::string& svg) {
  wmfAPI* api = nullptr;
  wmfAPI_Options options{};
  options.function = lib.wmf_svg_function;
  const unsigned long flags = WMF_OPT_FUNCTION | WMF_OPT_IGNORE_NONFATAL | WMF_OPT_NO_ERROR | WMF_OPT_NO_DEBUG;
  if (lib.wmf_api_create(&api, flags, &options) != wmf_E_None) return false;
  std::vector<unsigned char> bytes(data, data + size);
  bool ok = lib.wmf_mem_open(api, bytes.data(), long(size)) == wmf_E_None;
  wmfD_Rect box{};
  ok = ok && lib.wmf_scan(api, 0, &box) == wmf_E_None;
  unsigned int w = 0, h = 0;
  if (frame.placeable) {
    // The whole frame, not only the part that is drawn on; the player works in points.
    box.TL.x = box.TL.y = 0;
    box.BR.x = float(frame.width * 72.0 / frame.inch);
    box.BR.y = float(frame.height * 72.0 / frame.inch);
    w = unsigned(frame.pixelWidth);
    h = unsigned(frame.pixelHeight);
  } else if (ok) {
    ok = lib.wmf_display_size(api, &w, &h, 96, 96) == wmf_E_None;
  }
  if (ok) {
    wmf_svg_t* device = WMF_SVG_GetData(api);
    device->out = lib.wmf_stream_create(api, nullptr);
    static char description[] = "";
    device->Description = description;
    device->bbox = box;
    device->width = w;
    device->height = h;
    device->flags |= WMF_SVG_INLINE_IMAGES;
    ok = device->out && lib.wmf_play(api, 0, &box) == wmf_E_None;
    char* text = nullptr;
    unsigned long length = 0;
    if (device->out) lib.wmf_stream_destroy(api, device->out, &text, &length);
    if (ok && text) svg.assign(text, length);
  }
  lib.wmf_api_destroy(api);
  return ok && !svg.empty();
}

// Runs in the isolated child: libemf2svg over the data.
bool EmfToSvg(const EmfLibrary& lib, const uint8_t* data, size_t size, std::string& svg) {
  std::vector<char> bytes(data, data + size);
  static char nameSpace[] = "";
  generatorOptions options{};
  options.nameSpace = nameSpace;
  options.svgDelimiter = true;
  char* text = nullptr;
  size_t length = 0;
  const int r = lib.emf2svg(bytes.data(), size, &text, &length, &options);
  if (r != 0 && text) svg.assign(text, length);
  std::free(text);
  return !svg.empty();
}

// The converters copy text from the metafile into the drawing unescaped, so a
// hostile file could make the drawing pull in other files of this machine.
// Only pictures carried inside the drawing and references within it are let through.
bool ReferencesOnlyItself(const QByteArray& svg) {
  for (qsizetype at = svg.indexOf("href"); at >= 0; at = svg.indexOf("href", at)) {
    at += 4;
    while (at < svg.size() && (svg[at] == ' ' || svg[at] == '\t' || svg[at] == '\n' || svg[at] == '\r')) ++at;
    if (at >= svg.size() || svg[at] != '=') continue;
    ++at;
    while (at < svg.size() && (svg[at] == ' ' || svg[at] == '\t' || svg[at] == '\n' || svg[at] == '\r')) ++at;
    if (at < svg.size() && (svg[at] == '"' || svg[at] == '\'')) ++at;
    const QByteArray value = svg.mid(at, 5).trimmed().toLower();
    if (!value.startsWith("data:") && !value.startsWith('#')) return false;
  }
  return true;
}

class SvgImage final : public GpImage {
 public:
  SvgImage(int w, int h, std::unique_ptr<QSvgRenderer> renderer) : GpImage(w, h), m_renderer(std::move(renderer)) {}

  std::unique_ptr<GpBitmap> Thumbnail(int w, int h) const override {
    auto out = GpBitmap::Create(w, h);
    if (!out) return nullptr;
    QImage canvas(w, h, QImage::Format_ARGB32_Premultiplied);
    if (canvas.isNull()) return nullptr;
    canvas.fill(Qt::transparent);
    {
      QPainter p(&canvas);
      p.setRenderHint(QPainter::Antialiasing);
      p.setRenderHint(QPainter::SmoothPixmapTransform);
      m_renderer->render(&p, QRectF(0, 0, w, h));
    }
    canvas.convertTo(QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y) std::memcpy(out->Row(y), canvas.constScanLine(y), size_t(w) * 4);
    return out;
  }

 private:
  std::unique_ptr<QSvgRenderer> m_renderer;
};

}  // namespace

MetafileKind DetectMetafile(const uint8_t* data, size_t size) {
  if (!data) return MetafileKind::None;
  if (size >= kEmfHeaderBytes && ReadLe32(data) == kEmrHeader && ReadLe32(data + 40) == kEmfSignature)
    return MetafileKind::Emf;
  if (size >= 4 && ReadLe32(data) == kPlaceableKey) return MetafileKind::Wmf;
  if (size >= kWmfHeaderBytes && IsWmfHeader(data)) return MetafileKind::Wmf;
  return MetafileKind::None;
}

std::unique_ptr<GpImage> LoadMetafile(const uint8_t* data, size_t size, int maxSide, bool* tooLarge) {
  if (tooLarge) *tooLarge = false;
  const auto refuseSize = [&](int w, int h) {
    const bool large = w > maxSide || h > maxSide;
    if (large && tooLarge) *tooLarge = true;
    return large || w < 1 || h < 1;
  };
  // The size the header declares; a metafile without a frame gets the size of what it draws.
  int w = 0, h = 0;
  std::string svg;
  switch (DetectMetafile(data, size)) {
    case MetafileKind::Wmf: {
      WmfFrame frame;
      if (!ScanWmf(data, size, frame)) return nullptr;
      if (frame.placeable) {
        w = frame.pixelWidth;
        h = frame.pixelHeight;
        if (refuseSize(w, h)) return nullptr;
      }
      const WmfLibrary& lib = Wmf();
      if (!lib.loaded || !RunIsolated([&](std::string& out) { return WmfToSvg(lib, data, size, frame, out); }, svg))
        return nullptr;
      break;
    }
    case MetafileKind::Emf: {
      if (!ScanEmf(data, size, w, h) || refuseSize(w, h)) return nullptr;
      const EmfLibrary& lib = Emf();
      if (!lib.loaded || !RunIsolated([&](std::string& out) { return EmfToSvg(lib, data, size, out); }, svg))
        return nullptr;
      break;
    }
    case MetafileKind::None:
      return nullptr;
  }
  const QByteArray text = QByteArray::fromStdString(svg);
  if (!ReferencesOnlyItself(text)) return nullptr;
  auto renderer = std::make_unique<QSvgRenderer>(text);
  if (!renderer->isValid()) return nullptr;
  if (w == 0) {
    w = renderer->defaultSize().width();
    h = renderer->defaultSize().height();
    if (refuseSize(w, h)) return nullptr;
  }
  return std::make_unique<SvgImage>(w, h, std::move(renderer));
}

}  // namespace platform
