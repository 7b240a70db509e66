// Cost of one canvas redraw and one stroke move at the largest format the
// editor creates, at a large zoom.
#include <benchmark/benchmark.h>

#include <QMouseEvent>

#include "BenchApp.h"
#include "editing/ucIconCanvas.h"
#include "imaging/cIcon.h"

namespace {

using bench::EnsureApp;

// The format must be added before SetIconImageIndex(0) selects it, and source and index are set
// before Initialize.
void Setup(cIcon& icon, ucIconCanvas& canvas, int bpp) {
  icon.AddFormat(64, 64, bpp);
  canvas.resize(1000, 1000);  // zoom 15
  canvas.SetIconSource(icon);
  canvas.SetIconImageIndex(0);
  canvas.Initialize();
}

void BM_CanvasRedraw(benchmark::State& state) {
  EnsureApp();
  cIcon icon;
  ucIconCanvas canvas;
  Setup(icon, canvas, int(state.range(0)));
  canvas.SetShowGrid(true);
  for (auto _ : state) canvas.Refresh(false);
}
// Runs the redraw once with an 8-bit format and once with a 32-bit one; range(0) in the body
// receives that value.
BENCHMARK(BM_CanvasRedraw)->Arg(8)->Arg(32);

void BM_CanvasBrushMove(benchmark::State& state) {
  EnsureApp();
  cIcon icon;
  ucIconCanvas canvas;
  Setup(icon, canvas, 32);
  canvas.SetTool(ToolBrush);
  canvas.CanvasEx.SetBrushLineWidth(5);
  // Mouse events go to the widget that picCanvas returns, not to the canvas object itself.
  QWidget* pic = canvas.picCanvas();
  auto send = [pic](QEvent::Type t, QPointF p, Qt::MouseButton b, Qt::MouseButtons held) {
    QMouseEvent e(t, p, pic->mapToGlobal(p), b, held, Qt::NoModifier);
    QCoreApplication::sendEvent(pic, &e);
  };
  // The press comes before the timed loop, so each timed move extends a held stroke.
  send(QEvent::MouseButtonPress, QPointF(100, 100), Qt::LeftButton, Qt::LeftButton);
  int k = 0;
  for (auto _ : state) {
    // A stroke that keeps growing, as a long drag does.
    const double x = 20 + (k * 7) % 900, y = 20 + (k * 13) % 900;
    send(QEvent::MouseMove, QPointF(x, y), Qt::NoButton, Qt::LeftButton);
    // After every 64 moves the button is released and pressed again at the same point, which
    // starts a fresh stroke.
    if (++k % 64 == 0) {
      send(QEvent::MouseButtonRelease, QPointF(x, y), Qt::LeftButton, Qt::NoButton);
      send(QEvent::MouseButtonPress, QPointF(x, y), Qt::LeftButton, Qt::LeftButton);
    }
  }
  // The final release ends the last stroke after timing stops.
  send(QEvent::MouseButtonRelease, QPointF(100, 100), Qt::LeftButton, Qt::NoButton);
}
BENCHMARK(BM_CanvasBrushMove);

}  // namespace
