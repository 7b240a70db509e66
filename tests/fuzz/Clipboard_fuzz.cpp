// Feeds arbitrary bytes to the clipboard bitmap reader as a packed block, a
// bitmap file or a PNG file (the first byte picks which), the kinds a paste
// reads. The reader either finds no bitmap or one within the size limit, which
// is then stretched into a format as a paste does.
#include <QtGlobal>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "platform/Clipboard.h"
#include "platform/DibBlock.h"
#include "platform/Gdi.h"

using namespace platform;

// Qt's decoders warn about every broken file; printing them would only slow the run.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const auto kind = ClipboardBytes(data[0] % 3);
  const std::unique_ptr<DibSection> bmp = DecodeClipboardBitmap(kind, data + 1, size - 1);
  if (!bmp) return 0;
  if (!IsSupportedDepth(bmp->BPP()) || bmp->Width() < 1 || bmp->Height() < 1 ||
      int64_t(bmp->Width()) * bmp->Height() > kMaxClipboardPixels ||
      bmp->SizeBytes() != size_t(ScanlineBytes(bmp->Width(), bmp->BPP()) * bmp->Height()))
    std::abort();
  const std::unique_ptr<DibSection> format = DibSection::Create(32, 32, 8);
  Dc dc;
  dc.SelectObject(format.get());
  StretchDIBits(dc, 0, 0, 32, 32, 0, 0, bmp->Width(), bmp->Height(), bmp->Bits(), HeaderOf(*bmp), bmp->Table(),
                SRCCOPY);
  return 0;
}
