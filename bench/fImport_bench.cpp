// Importing a photo: a 1024 x 1024 PNG read, fitted to the preview and made
// into 48, 32 and 16 pixel formats at 32 bits with their derived 8-bit
// formats, high-quality resampling on, as the import dialog's OK makes them.
#include <benchmark/benchmark.h>

#include <QCheckBox>
#include <QPushButton>
#include <string>

#include "app/AppState.h"
#include "app/fImport.h"
#include "bench/BenchApp.h"
#include "bench/PhotoLike.h"
#include "platform/MessageBox.h"
#include "platform/QtBridge.h"

namespace {

void BM_ImportPhoto(benchmark::State& state) {
  bench::PrivateRun run(platform::AnswerOk);
  cDIB photo;
  MakePhotoLike(photo, 1024, 1024);
  const std::string path = run.folder.filePath("photo.png").toStdString();
  if (!run.folder.isValid() || !platform::ArgbCopyOf(*photo.hDIB()).save(QString::fromStdString(path), "PNG")) {
    state.SkipWithError("cannot write the photo");
    return;
  }
  fImport& d = fImport::Get();
  for (QCheckBox* box : {d.chkSize(0), d.chkSize(2), d.chkSize(3), d.chkImport8bit(), d.chkResample()})
    box->setChecked(true);
  for (auto _ : state) {
    if (!d.ImportFromFile(path)) {
      state.SkipWithError("the photo did not load");
      break;
    }
    d.cmdOk()->click();
  }
  if (run.messages > 0 || g_oIcon.Count() != 6) state.SkipWithError("the import did not make its six formats");
  fImport::Unload();
}
BENCHMARK(BM_ImportPhoto)->Unit(benchmark::kMillisecond);

}  // namespace
