// Importing files at the edge of the import's limits beside a camera photo
// of 8000 x 6000: pictures just inside the caps, which must cost no more
// than decoding them once, and files whose decoding work is many times what
// their size suggests, which must be refused at once. Each file goes through
// the import's load (read, fitted to the preview, drawn); the counter peak_MB
// is the most memory the process held above what it held before the load.
#include <benchmark/benchmark.h>

#include <QFile>
#include <QImageWriter>
#include <malloc.h>
#include <fstream>
#include <string>

#include "app/fImport.h"
#include "bench/BenchApp.h"
#include "bench/PhotoLike.h"
#include "platform/MessageBox.h"
#include "platform/QtBridge.h"
#include "tests/support/ImageBombs.h"
#include "tests/support/OneStripTiff.h"

namespace {

struct CappedFile {
  const char* name;
  bool imports;
  QByteArray (*make)();
};

QByteArray Encoded(const QImage& image, const char* format, bool progressive = false, int quality = -1) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, format);
  writer.setProgressiveScanWrite(progressive);
  if (quality >= 0) writer.setQuality(quality);
  return writer.write(image) ? bytes : QByteArray();
}

QImage Photo() {
  cDIB photo;
  if (!MakePhotoLike(photo, 8000, 6000)) return QImage();
  return platform::ArgbCopyOf(*photo.hDIB()).convertToFormat(QImage::Format_RGB32);
}

QImage Grey8192() {
  QImage grey(8192, 8192, QImage::Format_Grayscale8);
  grey.fill(128);
  return grey;
}

QImage Palette8192() {
  QImage image(8192, 8192, QImage::Format_Indexed8);
  image.setColorCount(256);
  for (int i = 0; i < 256; ++i) image.setColor(i, qRgb(i, 255 - i, i / 2));
  for (int y = 0; y < image.height(); ++y) {
    uchar* row = image.scanLine(y);
    for (int x = 0; x < image.width(); ++x) row[x] = uchar((x / 64 + y / 64) * 37);
  }
  return image;
}

QImage Rgba8192() {
  QImage image(8192, 8192, QImage::Format_ARGB32);
  for (int y = 0; y < image.height(); ++y) {
    auto* row = reinterpret_cast<uint32_t*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) row[x] = uint32_t(x / 32) << 24 | uint32_t(y / 32) << 16 | 0x8040u;
  }
  return image;
}

// Noise stored without compression: the largest PNG file of the largest picture.
QImage Noise8192() {
  QImage image(8192, 8192, QImage::Format_ARGB32);
  uint32_t seed = 7;
  for (int y = 0; y < image.height(); ++y) {
    auto* row = reinterpret_cast<uint32_t*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) row[x] = seed = seed * 1664525u + 1013904223u;
  }
  return image;
}

const CappedFile kFiles[] = {
    {"camera photo 8000 x 6000", true, [] { return Encoded(Photo(), "jpeg", false, 90); }},
    {"progressive photo 8000 x 6000, 10 scans", true, [] { return Encoded(Photo(), "jpeg", true, 90); }},
    {"palette PNG 8192 x 8192", true, [] { return Encoded(Palette8192(), "png"); }},
    {"GIF of 27 bytes, screen 5904 x 6914", true, [] { return fixtures::GifOnScreen(5904, 6914, 1, 1); }},
    {"RGBA TIFF 8192 x 8192", true, [] { return Encoded(Rgba8192(), "tiff"); }},
    {"RGBA TIFF 8192 x 8192, one Deflate strip", true, [] { return fixtures::OneStripRgbaTiff(8192); }},
    {"RGBA PNG 8192 x 8192 of noise", true, [] { return Encoded(Noise8192(), "png", false, 100); }},
    {"JPEG 8192 x 8192, 1000 scans hidden", false, [] { return fixtures::JpegOfScans(Grey8192(), 1000, true); }},
    {"JPEG 8192 x 8192, 64 scans", false, [] { return fixtures::JpegOfScans(Grey8192(), 64, false); }},
    {"JPEG 8192 x 8192, 16 scans in sight", false, [] { return fixtures::GreyJpegOfScans(16, false, 8192); }},
    {"JPEG in TIFF 8192 x 8192, 60 scans", false,
     [] { return fixtures::JpegInTiff(fixtures::JpegOfScans(Grey8192(), 60, false), 8192); }},
};

// The process's resident memory now, or its peak since the last reset, in bytes.
int64_t Resident(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(field, 0) == 0) return std::stoll(line.substr(std::string(field).size())) * 1024;
  return -1;
}

// Memory the allocator kept from earlier runs goes back first, so that each
// run's peak counts what it allocates itself.
void ResetPeak() {
  malloc_trim(0);
  std::ofstream("/proc/self/clear_refs") << "5";
}

void BM_ImportCappedFile(benchmark::State& state) {
  bench::PrivateRun run(platform::AnswerOk);
  const CappedFile& file = kFiles[state.range(0)];
  state.SetLabel(file.name);
  const QString path = run.folder.filePath("capped");
  {
    const QByteArray bytes = file.make();
    QFile out(path);
    if (bytes.isEmpty() || !out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.flush()) {
      state.SkipWithError("cannot write the file");
      return;
    }
  }
  fImport& d = fImport::Get();
  int64_t peak = 0;
  for (auto _ : state) {
    ResetPeak();
    const int64_t before = Resident("VmRSS:");
    if (d.ImportFromFile(path.toStdString()) != file.imports) {
      state.SkipWithError(file.imports ? "the file was refused" : "the file was imported");
      break;
    }
    peak = std::max(peak, Resident("VmHWM:") - before);
  }
  state.counters["peak_MB"] = double(peak) / (1 << 20);
  fImport::Unload();
}
BENCHMARK(BM_ImportCappedFile)->DenseRange(0, int(std::size(kFiles)) - 1)->Unit(benchmark::kMillisecond);

}  // namespace
