// Feeds arbitrary bytes to the import's image reader, as the decoder program
// reads a file chosen in the import dialog (here in the fuzzer's own process), and fits what it reads into the preview as the
// dialog does. The reader either refuses the bytes or gives a picture within
// the size limits, which is then drawn at its preview size.
#include <QtGlobal>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "imaging/cDIB.h"
#include "platform/ImageDecode.h"
#include "platform/ImageFile.h"

using namespace platform;

namespace {

constexpr int kPreviewSide = 248;  // the import dialog's canvas inside its border

}  // namespace

// Qt's decoders warn about every broken file; printing them would only slow the run.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ImageStatus status = ImageStatus::Unreadable;
  const std::unique_ptr<GpImage> image = DecodeImageHere(data, size, &status);
  if (!image) {
    if (status == ImageStatus::Ok) std::abort();
    return 0;
  }
  const int w = image->Width(), h = image->Height();
  if (status != ImageStatus::Ok || w < 1 || h < 1 || w > kMaxImageSide || h > kMaxImageSide) std::abort();
  int x = 0, y = 0, fw = 0, fh = 0;
  cDIB::GetBestFitInfo(w, h, kPreviewSide, kPreviewSide, x, y, fw, fh);
  fw = std::max(fw, 1);
  fh = std::max(fh, 1);
  const std::unique_ptr<GpBitmap> fitted = image->Thumbnail(fw, fh);
  if (!fitted || fitted->Width() != fw || fitted->Height() != fh) std::abort();
  return 0;
}
