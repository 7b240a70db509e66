#include "platform/Metafile.h"

#include <dlfcn.h>

#include <QByteArray>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include <emf2svg.h>
#include <uemf_safe.h>
#include <libwmf/api.h>
#include <libwmf/ipa.h>
#include <libwmf/svg.h>

#include "platform/ByteOrder.h"
#include "platform/ImageFile.h"
#include "platform/ImportLimits.h"
#include "platform/MetafileSvg.h"
#include "platform/Rounding.h"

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
  // The extent of the window the records set first, in logical units; the
  // window is what fills the frame.
  bool window = false;
  int windowWidth = 0, windowHeight = 0;
  int64_t picturePixels = 0;  // of the bitmaps the records carry
};

// Records that carry a device-independent bitmap, and where it starts among
// their parameters.
int DibOffset(uint16_t function) {
  switch (function) {
    case 0x0142: return 4;   // DIBCreatePatternBrush
    case 0x0940: return 16;  // DIBBitBlt
    case 0x0B41: return 20;  // DIBStretchBlt
    case 0x0D33: return 18;  // SetDIBitsToDevice
    case 0x0F43: return 22;  // StretchDIB
    default: return -1;
  }
}

// The pixels of the bitmap a record's parameters carry, 0 for none.
int64_t DibPixels(uint16_t function, const uint8_t* params, size_t bytes) {
  const int at = DibOffset(function);
  if (at < 0 || bytes < size_t(at) + 12) return 0;
  const uint8_t* header = params + at;
  const uint32_t size = ReadLe32(header);
  if (size == 12) return int64_t(ReadLe16(header + 4)) * ReadLe16(header + 6);
  if (size < 40 || bytes < size_t(at) + 16) return 0;
  return std::abs(int64_t(ReadSignedLe32(header + 4))) * std::abs(int64_t(ReadSignedLe32(header + 8)));
}

// Checks the headers and that the records tile the data up to the end record
// (or the end of the data); false for anything that does not.
bool ScanWmf(const uint8_t* d, size_t n, WmfFrame& frame) {
  size_t at = 0;
  if (n >= kPlaceableBytes && ReadLe32(d) == kPlaceableKey) {
    const int left = ReadSignedLe16(d + 6), top = ReadSignedLe16(d + 8), right = ReadSignedLe16(d + 10), bottom = ReadSignedLe16(d + 12);
    frame = WmfFrame{true, right - left, bottom - top, ReadLe16(d + 14)};
    if (frame.width < 1 || frame.height < 1 || frame.inch < 1) return false;
    frame.pixelWidth = RoundEven(frame.width * 96.0 / frame.inch);
    frame.pixelHeight = RoundEven(frame.height * 96.0 / frame.inch);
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
    const uint16_t function = ReadLe16(d + at + 4);
    if (function == 0) return true;  // the end record
    const uint8_t* params = d + at + 6;
    if (function == 0x020C && bytes >= 10 && !frame.window) {  // SetWindowExt: height, then width
      frame.window = true;
      frame.windowHeight = ReadSignedLe16(params);
      frame.windowWidth = ReadSignedLe16(params + 2);
    }
    frame.picturePixels += DibPixels(function, params, size_t(bytes) - 6);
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
  template <typename Entry>
  bool Find(Entry*& entry, const char* name) const {
    entry = m_handle ? reinterpret_cast<Entry*>(dlsym(m_handle, name)) : nullptr;
    return entry != nullptr;
  }
  void* Handle() const { return m_handle; }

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
  decltype(::wmf_svg_function)* wmf_svg_function = nullptr;
  decltype(::wmf_strbuf_grow)* wmf_strbuf_grow = nullptr;
  void* handle = nullptr;
  bool loaded = false;

  // The value of a colour that libwmf names, from its table of names.
  const wmfRGB* Named(const std::string& name) const {
    return handle ? static_cast<const wmfRGB*>(dlsym(handle, ("wmf_" + name).c_str())) : nullptr;
  }

  WmfLibrary() {
    const Library library(VEXA_LIBWMF_SONAME);
    handle = library.Handle();
    loaded = VEXA_FIND(wmf_api_create) && VEXA_FIND(wmf_api_destroy) && VEXA_FIND(wmf_mem_open) &&
             VEXA_FIND(wmf_scan) && VEXA_FIND(wmf_display_size) && VEXA_FIND(wmf_play) &&
             VEXA_FIND(wmf_svg_function) && VEXA_FIND(wmf_strbuf_grow);
  }
};

struct EmfLibrary {
  decltype(::emf2svg)* emf2svg = nullptr;
  // From libuemf, which the converter is built on and loads with it.
  decltype(::U_emf_record_safe)* U_emf_record_safe = nullptr;
  bool loaded = false;

  EmfLibrary() {
    const Library library(VEXA_EMF2SVG_SONAME);
    loaded = VEXA_FIND(emf2svg) && VEXA_FIND(U_emf_record_safe);
  }
};
#undef VEXA_FIND

// Loaded with the first metafile a process reads.
const WmfLibrary& Wmf() {
  static const WmfLibrary library;
  return library;
}
const EmfLibrary& Emf() {
  static const EmfLibrary library;
  return library;
}

// Collects the SVG of libwmf's device and gives each colour its exact value:
// the device writes the nearest of its named colours instead. Every drawing
// call is wrapped, so the writer knows the state it draws with and can tell
// which of the pen, brush, text, background or pixel colour a name stands for.
struct WmfSvgWriter {
  wmfStream stream{};
  wmfFunctionReference device{};  // the device's own drawing functions
  const WmfLibrary* library = nullptr;
  std::string svg;
  size_t limit = 0;
  bool overflow = false;
  const wmfDC* dc = nullptr;
  const wmfRGB* own = nullptr;  // a call's own colour (pixels, floods)
  bool text = false;

  static WmfSvgWriter& Of(wmfAPI* api) { return *static_cast<WmfSvgWriter*>(WMF_SVG_GetData(api)->out->context); }

  // The colour of the drawing state that the name stands for: the one this
  // kind of call draws with (its own, else the pen for strokes, the text
  // colour for text, the brush for fills), as long as the name is near enough
  // to be its nearest; else the closest of them.
  std::string Exact(const std::string& name, bool stroke) const {
    constexpr int kNearestNameReach = 80 * 80;  // no colour lies farther from its nearest name
    const wmfRGB* named = library->Named(name);
    if (!named || !dc) return name;
    std::vector<wmfRGB> candidates;
    if (own) candidates.push_back(*own);
    const wmfRGB pen = dc->pen ? dc->pen->lopnColor : wmfRGB{}, brush = dc->brush ? dc->brush->lbColor : wmfRGB{};
    if (stroke) {
      candidates.insert(candidates.end(), {pen, brush, dc->textcolor, dc->bgcolor});
    } else if (text) {
      candidates.insert(candidates.end(), {dc->textcolor, dc->bgcolor, brush, pen});
    } else {
      candidates.insert(candidates.end(), {brush, dc->bgcolor, pen, dc->textcolor});
    }
    const auto distance = [&](const wmfRGB& c) {
      const int dr = c.r - named->r, dg = c.g - named->g, db = c.b - named->b;
      return dr * dr + dg * dg + db * db;
    };
    wmfRGB best = *std::min_element(candidates.begin(), candidates.end(),
                                    [&](const wmfRGB& a, const wmfRGB& b) { return distance(a) < distance(b); });
    if (distance(candidates.front()) <= kNearestNameReach) best = candidates.front();
    char hex[8];
    std::snprintf(hex, sizeof hex, "#%02x%02x%02x", best.r, best.g, best.b);
    return hex;
  }

  void Append(const char* piece) {
    std::string text(piece);
    for (const char* key : {"fill:", "stroke:"}) {
      for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at)) {
        at += std::strlen(key);
        size_t end = at;
        while (end < text.size() && text[end] >= 'a' && text[end] <= 'z') ++end;
        const std::string name = text.substr(at, end - at);
        if (name.empty() || name == "none") continue;
        const std::string exact = Exact(name, key[0] == 's');
        text.replace(at, end - at, exact);
        at += exact.size();
      }
    }
    if (svg.size() + text.size() > limit) {
      overflow = true;
      return;
    }
    svg += text;
  }

  static int Puts(char* piece, void* context) {
    static_cast<WmfSvgWriter*>(context)->Append(piece);
    return 0;
  }
  static int Reset(void* context) {
    static_cast<WmfSvgWriter*>(context)->svg.clear();
    return 0;
  }

  // The device writes a text's bytes into the SVG as they stand; they are
  // Latin-1, escaped here into XML's own UTF-8.
  static std::string EscapedText(const char* latin1) {
    std::string out;
    for (const char* p = latin1; p && *p; ++p) {
      const uint8_t c = uint8_t(*p);
      if (c == '&') out += "&amp;";
      else if (c == '<') out += "&lt;";
      else if (c == '>') out += "&gt;";
      else if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') out += '?';
      else if (c < 0x80) out += char(c);
      else out += {char(0xC0 | c >> 6), char(0x80 | (c & 0x3F))};
    }
    return out;
  }

  template <auto Member, typename Draw>
  static void Wrapped(wmfAPI* api, Draw* draw) {
    WmfSvgWriter& w = Of(api);
    const wmfDC* dc = w.dc;
    const wmfRGB* own = w.own;
    const bool text = w.text;
    w.dc = draw->dc;
    if constexpr (requires { draw->color; }) w.own = &draw->color;
    if constexpr (requires { draw->str; }) {
      w.text = true;
      std::string escaped = EscapedText(draw->str);
      w.Room(api, escaped.size());
      char* const original = draw->str;
      draw->str = escaped.data();
      (w.device.*Member)(api, draw);
      draw->str = original;
    } else {
      (w.device.*Member)(api, draw);
    }
    w.dc = dc;
    w.own = own;
    w.text = text;
  }

  // libwmf formats each piece of its output in a buffer of the API and, when
  // the buffer is too small, formats again from arguments it has already read:
  // the buffer is made large enough beforehand.
  void Room(wmfAPI* api, size_t bytes) const {
    while (api->string_buffer.length < bytes + kFormatMargin && library->wmf_strbuf_grow(api) != 0) {
    }
  }
  static constexpr size_t kFormatMargin = 4096;

  template <auto Member, typename Draw>
  static void Wrap(void (*&entry)(wmfAPI*, Draw*)) {
    if (entry) entry = &Wrapped<Member, Draw>;
  }

  void Attach(wmfAPI* api, wmf_svg_t* svgDevice) {
    auto& f = *static_cast<wmfFunctionReference*>(api->function_reference);
    device = f;
    using F = wmfFunctionReference;
    Wrap<&F::flood_interior>(f.flood_interior);
    Wrap<&F::flood_exterior>(f.flood_exterior);
    Wrap<&F::draw_pixel>(f.draw_pixel);
    Wrap<&F::draw_pie>(f.draw_pie);
    Wrap<&F::draw_chord>(f.draw_chord);
    Wrap<&F::draw_arc>(f.draw_arc);
    Wrap<&F::draw_ellipse>(f.draw_ellipse);
    Wrap<&F::draw_line>(f.draw_line);
    Wrap<&F::poly_line>(f.poly_line);
    Wrap<&F::draw_polygon>(f.draw_polygon);
    Wrap<&F::draw_polypolygon>(f.draw_polypolygon);
    Wrap<&F::draw_rectangle>(f.draw_rectangle);
    Wrap<&F::rop_draw>(f.rop_draw);
    Wrap<&F::bmp_draw>(f.bmp_draw);
    Wrap<&F::draw_text>(f.draw_text);
    Wrap<&F::region_frame>(f.region_frame);
    Wrap<&F::region_paint>(f.region_paint);
    Wrap<&F::region_clip>(f.region_clip);
    Room(api, 0);
    stream.context = this;
    stream.sputs = &Puts;
    stream.reset = &Reset;
    svgDevice->out = &stream;
  }
};

// libwmf's SVG device over the data.
bool WmfToSvg(const WmfLibrary& lib, const uint8_t* data, size_t size, const WmfFrame& frame, size_t limit,
              std::string& svg) {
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
    // The player draws in points from the window's origin, whatever the
    // window's extent; the window (or, where the records set none, the
    // frame) is what fills the picture.
    const int unitsW = frame.window ? std::abs(frame.windowWidth) : frame.width;
    const int unitsH = frame.window ? std::abs(frame.windowHeight) : frame.height;
    box.TL.x = box.TL.y = 0;
    box.BR.x = float(std::max(unitsW, 1) * 72.0 / frame.inch);
    box.BR.y = float(std::max(unitsH, 1) * 72.0 / frame.inch);
    w = unsigned(frame.pixelWidth);
    h = unsigned(frame.pixelHeight);
  } else if (ok) {
    ok = lib.wmf_display_size(api, &w, &h, 96, 96) == wmf_E_None;
  }
  WmfSvgWriter writer;
  writer.library = &lib;
  writer.limit = limit;
  if (ok) {
    wmf_svg_t* device = WMF_SVG_GetData(api);
    writer.Attach(api, device);
    static char description[] = "";
    device->Description = description;
    device->bbox = box;
    device->width = w;
    device->height = h;
    device->flags |= WMF_SVG_INLINE_IMAGES;
    ok = lib.wmf_play(api, 0, &box) == wmf_E_None && !writer.overflow;
  }
  lib.wmf_api_destroy(api);
  if (ok) svg = std::move(writer.svg);
  return ok && !svg.empty();
}

// libemf2svg writes a text record's characters into a CDATA section as they
// stand and a face name into an attribute, so a record could close either and
// carry markup of its own. Before the conversion every ']' of a text becomes a
// stand-in that no text or name holds afterwards (the converter keeps it as it
// is, where it turns control characters into spaces), and is written back as a
// ']' in a CDATA section of its own; characters that XML cannot hold become
// U+FFFD; a face name loses the characters that would end its attribute.
constexpr uint16_t kWideBracket = 0xE000;  // a private-use character
constexpr uint8_t kNarrowBracket = 0x7F;
constexpr char kWideBracketInUtf8[] = "\xEE\x80\x80";
constexpr char kBracketInSvg[] = "]]]><![CDATA[";

constexpr uint32_t kEmrExtCreateFontIndirectW = 82, kEmrExtTextOutA = 83, kEmrExtTextOutW = 84;
constexpr uint32_t kEmrSmallTextOut = 108;
// A font record as far as its LOGFONTW, whose face name is the last field.
constexpr size_t kFaceNameAt = 40, kFaceNameChars = 32, kFontRecordBytes = kFaceNameAt + 2 * kFaceNameChars;
// The fixed parts of the text records: ExtTextOut up to its options, and
// SmallTextOut up to its text (a clipping rectangle follows unless NO_RECT).
constexpr size_t kExtTextOutBytes = 56, kSmallTextOutBytes = 36, kClipRectBytes = 16;
constexpr uint32_t kGlyphIndex = 0x10, kNoRect = 0x100, kSmallChars = 0x200;
// The header's description: its count of characters and its offset, which
// the converter follows wherever it points, reading up to a nul where the
// count is 0.
constexpr size_t kDescriptionCountAt = 60, kDescriptionOffsetAt = 64;

bool IsXmlChar(uint32_t c) { return c == 9 || c == 10 || c == 13 || (c >= 0x20 && c < 0xD800) || (c >= 0xE000 && c < 0xFFFE); }
// Characters a text or name may keep: XML ones other than the stand-ins.
bool Keeps(uint32_t c) { return IsXmlChar(c) && c != kWideBracket && c != kNarrowBracket; }

void EscapeWideText(uint8_t* p, size_t chars) {
  for (size_t i = 0; i < chars; ++i, p += 2) {
    const uint16_t c = ReadLe16(p);
    const bool pair = c >= 0xD800 && c < 0xDC00 && i + 1 < chars && ReadLe16(p + 2) >= 0xDC00 && ReadLe16(p + 2) < 0xE000;
    if (pair) {
      ++i;
      p += 2;
    } else if (c == ']') {
      WriteLe16(p, kWideBracket);
    } else if (!Keeps(c)) {
      WriteLe16(p, 0xFFFD);
    }
  }
}

void EscapeNarrowText(uint8_t* p, size_t chars) {
  for (size_t i = 0; i < chars; ++i) {
    if (p[i] == ']') {
      p[i] = kNarrowBracket;
    } else if (p[i] < 0x80 && !Keeps(p[i])) {
      p[i] = '?';
    }
  }
}

// Where a text record keeps its count of characters, its options and the
// characters themselves, as the converter reads them.
struct RecordText {
  size_t countAt = 0, optionsAt = 0, stringAt = 0;
  bool wide = true;
};

// The text of a text record; false for one too short for its fixed part or
// whose characters do not lie within it (the converter would read them from
// the records after it).
bool FindText(const uint8_t* r, uint32_t type, size_t bytes, RecordText& text) {
  if (type == kEmrSmallTextOut) {
    if (bytes < kSmallTextOutBytes) return false;
    const uint32_t options = ReadLe32(r + 20);
    text = {16, 20, kSmallTextOutBytes + ((options & kNoRect) ? 0 : kClipRectBytes), !(options & kSmallChars)};
  } else {
    if (bytes < kExtTextOutBytes) return false;
    text = {44, 52, ReadLe32(r + 48), type == kEmrExtTextOutW};
  }
  const uint64_t chars = ReadLe32(r + text.countAt);
  return text.stringAt <= bytes && chars * (text.wide ? 2 : 1) <= bytes - text.stringAt;
}

// Glyph-index text names glyphs of a font, which the converter maps to the
// characters the font draws with them: what reaches the SVG depends on a font
// the file does not carry and cannot be escaped beforehand, so such text is
// dropped. Other text is escaped.
void SealText(uint8_t* r, const RecordText& text) {
  const size_t chars = ReadLe32(r + text.countAt);
  if (ReadLe32(r + text.optionsAt) & kGlyphIndex) {
    WriteLe32(r + text.countAt, 0);
  } else if (text.wide) {
    EscapeWideText(r + text.stringAt, chars);
  } else {
    EscapeNarrowText(r + text.stringAt, chars);
  }
}

void SealFaceName(uint8_t* r) {
  for (size_t i = 0; i < kFaceNameChars; ++i) {
    uint8_t* c = r + kFaceNameAt + 2 * i;
    const uint16_t ch = ReadLe16(c);
    if (ch == 0) break;
    if (ch == '"' || ch == '\'' || ch == '<' || ch == '>' || ch == '&' || !Keeps(ch)) WriteLe16(c, ' ');
  }
}

// Checks every record against the structure the converter reads from it and
// seals what it writes into the SVG as characters; false for a record shorter
// than its structure or whose parts lie outside it, which the converter would
// fill from the records after it. The structures of most records are checked
// by libuemf, whose own structures the converter reads; the text records, of
// which libuemf checks less than the converter reads (and of SmallTextOut
// more than the format needs), are checked here.
bool SealEmfRecords(std::vector<uint8_t>& emf, const EmfLibrary& lib) {
  for (size_t at = 0; emf.size() - at >= 8;) {
    uint8_t* r = emf.data() + at;
    const uint32_t type = ReadLe32(r), bytes = ReadLe32(r + 4);
    if (bytes < 8 || bytes > emf.size() - at) return false;
    if (type == kEmrEof) return true;  // the converter reads no further
    // Nothing is drawn from the description, so none is read, nor checked.
    if (type == kEmrHeader) {
      if (bytes < kEmfHeaderBytes) return false;
      WriteLe32(r + kDescriptionCountAt, 0);
      WriteLe32(r + kDescriptionOffsetAt, 0);
    }
    if (type != kEmrSmallTextOut && !lib.U_emf_record_safe(reinterpret_cast<const char*>(r))) return false;
    if (type == kEmrExtTextOutA || type == kEmrExtTextOutW || type == kEmrSmallTextOut) {
      RecordText text;
      if (!FindText(r, type, bytes, text)) return false;
      SealText(r, text);
    }
    if (type == kEmrExtCreateFontIndirectW) {
      if (bytes < kFontRecordBytes) return false;
      SealFaceName(r);
    }
    at += bytes;
  }
  return true;
}

// libemf2svg over the data, its SVG no larger than limit.
bool EmfToSvg(const EmfLibrary& lib, const uint8_t* data, size_t size, size_t limit, std::string& svg) {
  std::vector<uint8_t> bytes(data, data + size);
  if (!SealEmfRecords(bytes, lib)) return false;
  static char nameSpace[] = "";
  generatorOptions options{};
  options.nameSpace = nameSpace;
  options.svgDelimiter = true;
  char* text = nullptr;
  size_t length = 0;
  const int r = lib.emf2svg(reinterpret_cast<char*>(bytes.data()), size, &text, &length, &options);
  if (r != 0 && text && length <= limit) {
    svg.reserve(length);
    const std::string_view all(text, length), wide(kWideBracketInUtf8);
    for (size_t i = 0; i < length; ++i) {
      if (uint8_t(text[i]) == kNarrowBracket) {
        svg += kBracketInSvg;
      } else if (all.substr(i, wide.size()) == wide) {
        svg += kBracketInSvg;
        i += wide.size() - 1;
      } else {
        svg += text[i];
      }
    }
  }
  std::free(text);
  return !svg.empty();
}

class SvgImage final : public GpImage {
 public:
  SvgImage(int w, int h, QByteArray sealed) : GpImage(w, h), m_sealed(std::move(sealed)) {}

  std::unique_ptr<GpBitmap> Thumbnail(int w, int h) const override { return DrawSvg(m_sealed, w, h); }

 private:
  QByteArray m_sealed;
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

namespace {

using Clock = std::chrono::steady_clock;

// The metafile converted and sealed; w and h are the size its header
// declares, or 0 for a metafile without a frame.
bool Convert(const uint8_t* data, size_t size, int maxSide, int& w, int& h, bool* tooLarge, QByteArray& sealed) {
  if (tooLarge) *tooLarge = false;
  const auto refuseSize = [&](int width, int height) {
    const bool large = width > maxSide || height > maxSide;
    if (large && tooLarge) *tooLarge = true;
    return large || width < 1 || height < 1;
  };
  w = h = 0;
  std::string svg;
  const auto start = Clock::now();
  switch (DetectMetafile(data, size)) {
    case MetafileKind::Wmf: {
      WmfFrame frame;
      if (!ScanWmf(data, size, frame)) return false;
      // Bitmaps beyond this cost the converter more than its time to expand.
      if (frame.picturePixels > kMaxMetafilePicturePixels) {
        if (tooLarge) *tooLarge = true;
        return false;
      }
      if (frame.placeable) {
        w = frame.pixelWidth;
        h = frame.pixelHeight;
        if (refuseSize(w, h)) return false;
      }
      const WmfLibrary& lib = Wmf();
      if (!lib.loaded || !WmfToSvg(lib, data, size, frame, kMetafileConverterOutputBytes, svg)) return false;
      break;
    }
    case MetafileKind::Emf: {
      if (!ScanEmf(data, size, w, h) || refuseSize(w, h)) return false;
      const EmfLibrary& lib = Emf();
      if (!lib.loaded || !EmfToSvg(lib, data, size, kMetafileConverterOutputBytes, svg)) return false;
      break;
    }
    case MetafileKind::None:
      return false;
  }
  // The converter cannot be stopped from inside; a conversion past its time
  // leaves too little for the rest, whose own time starts here.
  const auto converted = Clock::now();
  if (converted - start > std::chrono::milliseconds(kMetafileConverterMs)) return false;
  return SealSvg(QByteArray::fromStdString(svg), sealed, converted + std::chrono::milliseconds(kMetafileSealMs));
}

}  // namespace

bool ConvertMetafile(const uint8_t* data, size_t size, int maxSide, int& w, int& h, bool* tooLarge,
                     QByteArray& sealed) {
  if (!Convert(data, size, maxSide, w, h, tooLarge, sealed)) return false;
  const QSvgRenderer renderer(sealed);
  if (!renderer.isValid()) return false;
  // A metafile without a frame gets the size of what it draws.
  if (w == 0) {
    w = renderer.defaultSize().width();
    h = renderer.defaultSize().height();
    if (w > maxSide || h > maxSide) {
      if (tooLarge) *tooLarge = true;
      return false;
    }
    if (w < 1 || h < 1) return false;
  }
  return true;
}

std::unique_ptr<GpBitmap> DrawSvg(const QByteArray& sealed, int w, int h) {
  auto out = GpBitmap::Create(w, h);
  if (!out) return nullptr;
  QSvgRenderer renderer(sealed);
  if (!renderer.isValid()) return nullptr;
  QImage canvas(w, h, QImage::Format_ARGB32_Premultiplied);
  if (canvas.isNull()) return nullptr;
  canvas.fill(Qt::transparent);
  {
    QPainter p(&canvas);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    renderer.render(&p, QRectF(0, 0, w, h));
  }
  canvas.convertTo(QImage::Format_ARGB32);
  for (int y = 0; y < h; ++y) std::memcpy(out->Row(y), canvas.constScanLine(y), size_t(w) * 4);
  return out;
}

bool MetafileToSvg(const uint8_t* data, size_t size, QByteArray& svg) {
  int w = 0, h = 0;
  return Convert(data, size, INT32_MAX, w, h, nullptr, svg);
}

std::unique_ptr<GpImage> LoadMetafile(const uint8_t* data, size_t size, int maxSide, bool* tooLarge) {
  int w = 0, h = 0;
  QByteArray sealed;
  if (!ConvertMetafile(data, size, maxSide, w, h, tooLarge, sealed)) return nullptr;
  return std::make_unique<SvgImage>(w, h, std::move(sealed));
}

}  // namespace platform
