// Importing a camera photo: an 8000 x 6000 JPEG read, fitted to the preview
// and made into 48, 32 and 16 pixel formats at 32 bits with their derived 8-,
// 4- and 1-bit formats, high-quality resampling on. And each of the small
// files that promise huge pictures, which the import must refuse at once.
#include <benchmark/benchmark.h>

#include <QCheckBox>
#include <QFile>
#include <QPushButton>
#include <string>

#include "app/AppState.h"
#include "app/fImport.h"
#include "bench/BenchApp.h"
#include "bench/PhotoLike.h"
#include "platform/MessageBox.h"
#include "platform/QtBridge.h"
#include "tests/support/ImageBombs.h"

namespace {

bool WriteFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush();
}

void BM_ImportCameraPhoto(benchmark::State& state) {
  bench::PrivateRun run(platform::AnswerOk);
  const QString path = run.folder.filePath("photo.jpg");
  {
    cDIB photo;
    if (!run.folder.isValid() || !MakePhotoLike(photo, 8000, 6000) ||
        !platform::ArgbCopyOf(*photo.hDIB()).convertToFormat(QImage::Format_RGB32).save(path, "JPG", 90)) {
      state.SkipWithError("cannot write the photo");
      return;
    }
  }
  fImport& d = fImport::Get();
  for (QCheckBox* box : {d.chkSize(0), d.chkSize(2), d.chkSize(3), d.chkImport8bit(), d.chkImport4bit(),
                         d.chkImport1bit(), d.chkResample()})
    box->setChecked(true);
  for (auto _ : state) {
    if (!d.ImportFromFile(path.toStdString())) {
      state.SkipWithError("the photo did not load");
      break;
    }
    d.cmdOk()->click();
  }
  if (run.messages > 0 || g_oIcon.Count() != 12) state.SkipWithError("the import did not make its twelve formats");
  fImport::Unload();
}
BENCHMARK(BM_ImportCameraPhoto)->Unit(benchmark::kMillisecond);

// One bomb through the import's load: read, fitted to the preview, drawn.
void BM_ImportBomb(benchmark::State& state) {
  bench::PrivateRun run(platform::AnswerOk);
  const std::vector<fixtures::Bomb> bombs = fixtures::ImageBombs();
  if (bombs.size() != size_t(fixtures::kImageBombs)) {
    state.SkipWithError("the bombs changed in number");
    return;
  }
  const fixtures::Bomb& bomb = bombs[size_t(state.range(0))];
  state.SetLabel(bomb.name);
  const QString path = run.folder.filePath("bomb");
  if (!run.folder.isValid() || !WriteFile(path, bomb.file)) {
    state.SkipWithError("cannot write the file");
    return;
  }
  fImport& d = fImport::Get();
  for (auto _ : state) {
    if (d.ImportFromFile(path.toStdString())) {
      state.SkipWithError("the bomb was imported");
      break;
    }
  }
  fImport::Unload();
}
BENCHMARK(BM_ImportBomb)->DenseRange(0, fixtures::kImageBombs - 1)->Unit(benchmark::kMillisecond);

}  // namespace
