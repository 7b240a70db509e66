// Pasting large bitmaps that other programs put on the clipboard into a
// 32 x 32 format: a 4096 x 4096 1-bit bitmap file (2 MB), a 2048 x 2048
// 24-bit one (12 MB) and a 2048 x 2048 PNG, plain into 8 and 32 bits and
// smooth into 32 bits.
#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

#include "BenchApp.h"
#include "editing/cIconCanvasEx.h"
#include "editing/cRect.h"
#include "imaging/cDIB.h"

namespace {

enum Source { kBmp1Bit, kBmp24Bit, kPng };

void OfferSource(Source source) {
  const bool big = source == kBmp1Bit;
  QImage img(big ? 4096 : 2048, big ? 4096 : 2048, big ? QImage::Format_Mono : QImage::Format_RGB32);
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) img.setPixel(x, y, big ? uint((x ^ y) & 1) : qRgb(x, y, x ^ y));
  QByteArray bytes;
  QBuffer buf(&bytes);
  buf.open(QIODevice::WriteOnly);
  img.save(&buf, source == kPng ? "PNG" : "BMP");
  auto* mime = new QMimeData;
  mime->setData(source == kPng ? "image/png" : "image/bmp", bytes);
  QGuiApplication::clipboard()->setMimeData(mime);
}

void BM_PasteLargeClipboardBitmap(benchmark::State& state) {
  bench::EnsureApp();
  OfferSource(Source(state.range(0)));
  const int bpp = int(state.range(1));
  cIconCanvasEx ex;
  ex.SetAntialias(state.range(2) != 0);
  cDIB format, mask;
  for (auto _ : state) {
    format.Create(32, 32, bpp);
    mask.Create(32, 32, 1);
    cRect r;
    if (!ex.PasteFromClipboard(format, mask, r)) state.SkipWithError("nothing pasted");
  }
}
BENCHMARK(BM_PasteLargeClipboardBitmap)
    ->ArgNames({"source", "bpp", "smooth"})
    ->Args({kBmp1Bit, 8, 0})
    ->Args({kBmp1Bit, 32, 0})
    ->Args({kBmp1Bit, 32, 1})
    ->Args({kBmp24Bit, 8, 0})
    ->Args({kBmp24Bit, 32, 1})
    ->Args({kPng, 32, 0})
    ->Unit(benchmark::kMillisecond);

}  // namespace
