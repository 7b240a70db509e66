#include "platform/ImageDecoder.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QImage>
#include <fcntl.h>
#include <malloc.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/GdiPlus.h"
#include "platform/ImageDecode.h"
#include "platform/ImageFile.h"
#include "platform/ImportLimits.h"
#include "platform/Isolate.h"
#include "platform/Metafile.h"

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;

// What the decoder writes before its picture.
struct ReplyHeader {
  uint32_t magic = kMagic;
  uint32_t status = uint32_t(ImageStatus::Unreadable);
  uint32_t kind = kNothing;
  int32_t width = 0, height = 0;  // the picture's own size
  int32_t pixelsWidth = 0, pixelsHeight = 0;  // of the pixels that follow, rows packed; or the drawing's bytes
  uint32_t drawingBytes = 0;

  static constexpr uint32_t kMagic = 0x31445856;  // "VXD1"
  static constexpr uint32_t kNothing = 0, kPixels = 1, kDrawing = 2;
};
static_assert(sizeof(ReplyHeader) == 32 && sizeof(ReplyHeader) % 16 == 0);

// The most a reply may hold: the largest picture the caps let through.
constexpr size_t kLargestReply = sizeof(ReplyHeader) + size_t(kMaxImagePixels) * 4;
constexpr size_t ReplyFor(int w, int h) { return sizeof(ReplyHeader) + size_t(w) * size_t(h) * 4; }

// A reply's whole size as its header tells it; 0 until the header is in.
// A header that tells nothing sound sizes the reply as itself alone, which
// the checks of the whole reply then refuse.
size_t ReplySize(std::string_view head) {
  ReplyHeader header;
  if (head.size() < sizeof header) return 0;
  std::memcpy(&header, head.data(), sizeof header);
  if (header.magic == ReplyHeader::kMagic && header.kind == ReplyHeader::kPixels && header.pixelsWidth >= 1 &&
      header.pixelsHeight >= 1 && header.pixelsWidth <= kMaxImageSide && header.pixelsHeight <= kMaxImageSide)
    return ReplyFor(header.pixelsWidth, header.pixelsHeight);
  if (header.magic == ReplyHeader::kMagic && header.kind == ReplyHeader::kDrawing)
    return sizeof header + size_t(header.drawingBytes);
  return sizeof header;
}

// --- The decoder's side

bool WriteAll(int fd, const char* p, size_t n) {
  while (n > 0) {
    const ssize_t w = ::write(fd, p, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    p += w;
    n -= size_t(w);
  }
  return true;
}

// Ends the decoder with its reply written; nothing runs after it (no
// destructor of Qt's, no leak check of a sanitized build).
[[noreturn]] void Answer(const ReplyHeader& header, const uchar* bits, qsizetype stride, const QByteArray& drawing) {
  bool ok = WriteAll(1, reinterpret_cast<const char*>(&header), sizeof header);
  for (int y = 0; ok && y < header.pixelsHeight && bits; ++y)
    ok = WriteAll(1, reinterpret_cast<const char*>(bits + y * stride), size_t(header.pixelsWidth) * 4);
  if (ok && header.kind == ReplyHeader::kDrawing) ok = WriteAll(1, drawing.constData(), size_t(drawing.size()));
  ::_exit(ok ? 0 : 1);
}

[[noreturn]] void AnswerPixels(ReplyHeader header, const QImage& pixels) {
  header.status = uint32_t(ImageStatus::Ok);
  header.kind = ReplyHeader::kPixels;
  header.pixelsWidth = pixels.width();
  header.pixelsHeight = pixels.height();
  Answer(header, pixels.constBits(), pixels.bytesPerLine(), QByteArray());
}

[[noreturn]] void AnswerFailure(ImageStatus status) {
  ReplyHeader header;
  header.status = uint32_t(status == ImageStatus::Ok ? ImageStatus::Unreadable : status);
  Answer(header, nullptr, 0, QByteArray());
}

// The standard input, which is the file, by a name the readers open anew.
constexpr char kInput[] = "/proc/self/fd/0";

bool InputIsMetafile() {
  uint8_t head[128];
  const ssize_t n = ::pread(0, head, sizeof head, 0);
  return n > 0 && DetectMetafile(head, size_t(n)) != MetafileKind::None;
}

// Drawings lay out text, which takes the fonts of a GUI application; a
// raster read never pays for starting one.
void StartDrawing(int& argc, char** argv) {
  static std::optional<QGuiApplication> app;
  if (app) return;
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  app.emplace(argc, argv);
}

int ArgNumber(const char* text) {
  char* end = nullptr;
  const long n = std::strtol(text, &end, 10);
  return end && *end == '\0' && n > 0 && n <= kMaxImageSide ? int(n) : 0;
}

// --- The editor's side

// A descriptor closed with its scope.
struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

// Opened as a picture from outside may be: non-blocking and a regular file
// only, so a pipe, a device or a link to one is refused at once.
int OpenPicture(const std::string& path) {
  if (path.empty()) return -1;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  struct stat st;
  if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Bytes in memory as a file the decoder can open; -1 when it cannot be made.
int MemoryFile(const char* data, size_t size) {
  Fd file{::memfd_create("vexa-picture", MFD_CLOEXEC)};
  if (file.fd < 0 || !WriteAll(file.fd, data, size) || ::lseek(file.fd, 0, SEEK_SET) != 0) return -1;
  const int fd = file.fd;
  file.fd = -1;
  return fd;
}

#if defined(__SANITIZE_ADDRESS__)
constexpr int kSanitizedTimes = 3;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr int kSanitizedTimes = 3;
#else
constexpr int kSanitizedTimes = 1;
#endif
#else
constexpr int kSanitizedTimes = 1;
#endif

// The decoder's processor time for a read with that deadline.
int WithSlack(int ms) { return ms * kDecodeSlackPercent / 100 * kSanitizedTimes; }

// The deadline of a read of the file: a metafile's whole import, else a raster decode's.
int DeadlineOf(int fd) {
  uint8_t head[128];
  const ssize_t n = ::pread(fd, head, sizeof head, 0);
  return n > 0 && DetectMetafile(head, size_t(n)) != MetafileKind::None ? kMetafileImportMs : kImageDecodeMs;
}

// Runs the decoder over input; false, with status set, when it did not answer
// within its limits or its answer is not whole.
bool Ask(const std::vector<std::string>& request, int input, int timeMs, size_t replyLimit,
         const std::atomic<bool>* cancel, std::string& reply, ReplyHeader& header, ImageStatus* status) {
  if (status) *status = ImageStatus::Unreadable;
  const std::string& program = DecoderProgram();
  if (input < 0 || timeMs <= 0 || program.empty()) return false;
  std::vector<std::string> args{"vexa-decode"};
  args.insert(args.end(), request.begin(), request.end());
  if (!RunProgram(program, args, input, reply, IsolationLimits{WithSlack(timeMs), replyLimit, ReplySize}, cancel) ||
      reply.size() < sizeof header)
    return false;
  std::memcpy(&header, reply.data(), sizeof header);
  if (header.magic != ReplyHeader::kMagic) return false;
  if (status && header.status <= uint32_t(ImageStatus::TooLarge)) *status = ImageStatus(header.status);
  const size_t body = reply.size() - sizeof header;
  switch (header.kind) {
    case ReplyHeader::kPixels:
      if (header.pixelsWidth < 1 || header.pixelsHeight < 1 || header.pixelsWidth > kMaxImageSide ||
          header.pixelsHeight > kMaxImageSide || body != size_t(header.pixelsWidth) * size_t(header.pixelsHeight) * 4)
        break;
      if (header.width < 1 || header.height < 1) break;
      return header.status == uint32_t(ImageStatus::Ok);
    case ReplyHeader::kDrawing:
      if (body != header.drawingBytes || header.width < 1 || header.height < 1) break;
      return header.status == uint32_t(ImageStatus::Ok);
    default:
      break;
  }
  if (status && header.status == uint32_t(ImageStatus::Ok)) *status = ImageStatus::Unreadable;
  return false;
}

// The pixels of a reply, as an image over the reply's own memory.
QImage PixelsOf(std::string reply, const ReplyHeader& header) {
  auto* kept = new std::string(std::move(reply));
  auto* bits = reinterpret_cast<uchar*>(kept->data()) + sizeof(ReplyHeader);
  return QImage(bits, header.pixelsWidth, header.pixelsHeight, qsizetype(header.pixelsWidth) * 4,
                QImage::Format_ARGB32, [](void* s) { delete static_cast<std::string*>(s); }, kept);
}

std::unique_ptr<GpBitmap> BitmapOf(const std::string& reply, const ReplyHeader& header) {
  auto out = GpBitmap::Create(header.pixelsWidth, header.pixelsHeight);
  if (!out) return nullptr;
  const char* bits = reply.data() + sizeof(ReplyHeader);
  for (int y = 0; y < header.pixelsHeight; ++y)
    std::memcpy(out->Row(y), bits + size_t(y) * size_t(header.pixelsWidth) * 4, size_t(header.pixelsWidth) * 4);
  return out;
}

// A metafile read by the decoder: its sealed drawing, drawn by the decoder
// again at each size asked for, in what the import's time has left.
class OutsideDrawing final : public GpImage {
 public:
  OutsideDrawing(int w, int h, QByteArray svg, int drawMs) : GpImage(w, h), m_svg(std::move(svg)), m_drawMs(drawMs) {}

  std::unique_ptr<GpBitmap> Thumbnail(int w, int h) const override {
    if (w < 1 || h < 1 || w > kMaxImageSide || h > kMaxImageSide) return nullptr;
    Fd input{MemoryFile(m_svg.constData(), size_t(m_svg.size()))};
    std::string reply;
    ReplyHeader header;
    if (!Ask({"draw", std::to_string(w), std::to_string(h)}, input.fd, m_drawMs, ReplyFor(w, h), nullptr, reply,
             header, nullptr) ||
        header.kind != ReplyHeader::kPixels || header.pixelsWidth != w || header.pixelsHeight != h)
      return nullptr;
    return BitmapOf(reply, header);
  }

 private:
  QByteArray m_svg;
  int m_drawMs;
};

std::unique_ptr<GpImage> LoadOpened(int fd, ImageStatus* status) {
  const int timeMs = DeadlineOf(fd);
  const auto start = Clock::now();
  std::string reply;
  ReplyHeader header;
  if (!Ask({"image", std::to_string(kJpegWorkingSide)}, fd, timeMs, kLargestReply, nullptr, reply, header, status))
    return nullptr;
  std::unique_ptr<GpImage> image;
  if (header.kind == ReplyHeader::kDrawing) {
    const int spentMs = int(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
    QByteArray svg(reply.data() + sizeof header, qsizetype(header.drawingBytes));
    image = std::make_unique<OutsideDrawing>(header.width, header.height, std::move(svg), kMetafileImportMs - spentMs);
  } else {
    const int w = header.width, h = header.height;
    image = MakeRasterImage(PixelsOf(std::move(reply), header), w, h);
  }
  if (!image && status) *status = ImageStatus::Unreadable;
  return image;
}

std::string FindDecoder() {
  char self[4096];
  const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return std::string();
  std::string folder(self, size_t(n));
  folder.erase(folder.find_last_of('/') + 1);
  for (const char* place : {"vexa-decode", "../app/vexa-decode"}) {
    const std::string path = folder + place;
    if (::access(path.c_str(), X_OK) == 0) return path;
  }
  return std::string();
}

}  // namespace

const std::string& DecoderProgram() {
  static const std::string program = FindDecoder();
  return program;
}

std::unique_ptr<GpImage> LoadImageFromFile(const std::string& path, ImageStatus* status) {
  if (status) *status = ImageStatus::Unreadable;
  Fd file{OpenPicture(path)};
  return file.fd < 0 ? nullptr : LoadOpened(file.fd, status);
}

std::unique_ptr<GpImage> LoadImageFromMemory(const uint8_t* data, size_t size, ImageStatus* status) {
  if (status) *status = ImageStatus::Unreadable;
  if (!data || size == 0) return nullptr;
  Fd file{MemoryFile(reinterpret_cast<const char*>(data), size)};
  return file.fd < 0 ? nullptr : LoadOpened(file.fd, status);
}

std::unique_ptr<GpBitmap> LoadImageThumbnail(const std::string& path, int maxSide, const std::atomic<bool>* cancel) {
  if (maxSide < 1 || maxSide > kMaxImageSide) return nullptr;
  Fd file{OpenPicture(path)};
  if (file.fd < 0) return nullptr;
  std::string reply;
  ReplyHeader header;
  if (!Ask({"thumbnail", std::to_string(maxSide)}, file.fd, DeadlineOf(file.fd), ReplyFor(maxSide, maxSide), cancel,
           reply, header, nullptr) ||
      header.kind != ReplyHeader::kPixels || header.pixelsWidth > maxSide || header.pixelsHeight > maxSide)
    return nullptr;
  return BitmapOf(reply, header);
}

int DecoderMain(int argc, char** argv) {
  // First of all, before any byte of the picture is read. Threads that Qt
  // starts (its image conversions run on several) allocate from the one heap
  // instead of each reserving an arena of address space of its own, which
  // would leave the cap no room for the picture. (The sanitizer's allocator,
  // which takes no such setting, is not capped.)
  const bool sanitized = kSanitizedTimes > 1;
  if ((::mallopt(M_ARENA_MAX, 1) != 1 && !sanitized) || !LimitOwnAddressSpace(kMaxImportBytes) || argc < 3) return 2;
  const std::string request = argv[1];
  if (request == "image") {
    const int fit = ArgNumber(argv[2]);
    if (fit < 1) return 2;
    if (InputIsMetafile()) StartDrawing(argc, argv);
    ImageStatus status = ImageStatus::Unreadable;
    MetafileDrawing drawing;
    const std::unique_ptr<GpImage> image = DecodeFileHere(kInput, &status, fit, &drawing);
    if (drawing.present) {
      if (status != ImageStatus::Ok) AnswerFailure(status);
      ReplyHeader header;
      header.status = uint32_t(ImageStatus::Ok);
      header.kind = ReplyHeader::kDrawing;
      header.width = drawing.width;
      header.height = drawing.height;
      header.drawingBytes = uint32_t(drawing.svg.size());
      Answer(header, nullptr, 0, drawing.svg);
    }
    const QImage* pixels = image ? KeptPixels(*image) : nullptr;
    if (!pixels || status != ImageStatus::Ok) AnswerFailure(status);
    ReplyHeader header;
    header.width = image->Width();
    header.height = image->Height();
    AnswerPixels(header, *pixels);
  }
  if (request == "thumbnail") {
    const int side = ArgNumber(argv[2]);
    if (side < 1) return 2;
    if (InputIsMetafile()) StartDrawing(argc, argv);
    const std::unique_ptr<GpBitmap> small = DecodeThumbnailHere(kInput, side);
    if (!small) AnswerFailure(ImageStatus::Unreadable);
    ReplyHeader header;
    header.width = small->Width();
    header.height = small->Height();
    AnswerPixels(header, small->Image());
  }
  if (request == "draw" && argc >= 4) {
    const int w = ArgNumber(argv[2]), h = ArgNumber(argv[3]);
    std::vector<uint8_t> svg;
    struct stat st;
    if (w < 1 || h < 1 || ::fstat(0, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > off_t(kLargestReply)) return 2;
    svg.resize(size_t(st.st_size));
    if (!svg.empty() && ::pread(0, svg.data(), svg.size(), 0) != ssize_t(svg.size())) return 2;
    StartDrawing(argc, argv);
    const std::unique_ptr<GpBitmap> drawn =
        DrawSvg(QByteArray::fromRawData(reinterpret_cast<const char*>(svg.data()), qsizetype(svg.size())), w, h);
    if (!drawn) AnswerFailure(ImageStatus::Unreadable);
    ReplyHeader header;
    header.width = w;
    header.height = h;
    AnswerPixels(header, drawn->Image());
  }
  return 2;
}

}  // namespace platform
