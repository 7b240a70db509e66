// The main window's layout: the main toolbar and the status bar hold the top
// and bottom edges of the client area, and every other control is placed
// from the positions of those placed before it.
#include <QFrame>

#include <algorithm>

#include "app/fMain.h"
#include "app/mMain.h"

namespace {

// Left, top, right and bottom edges of a control in its parent.
int Left(const QWidget* w) { return w->x(); }
int Top(const QWidget* w) { return w->y(); }
int Right(const QWidget* w) { return w->x() + w->width(); }
int Bottom(const QWidget* w) { return w->y() + w->height(); }

// A size that cannot be set (negative, in a window too small for it) leaves
// the control's own, as a refused assignment would.
void Place(QWidget* w, int left, int top, int width, int height) {
  w->setGeometry(left, top, width < 0 ? w->width() : width, height < 0 ? w->height() : height);
}

// A list that grew scrolled up to show more rows; once it is smaller again
// the current row must still be in view, or no row shows as selected.
void KeepCurrentRowInView(::ucIconList& list) {
  const int index = list.ListIndex();
  if (index < 0) return;
  const int fullRows = std::max(1, list.PerfectRowPad() ? list.VisibleRows() : list.VisibleRows() - 1);
  const int top = list.TopIndex();
  if (index < top) list.SetTopIndex(index);
  else if (index > top + fullRows - 1) list.SetTopIndex(index - fullRows + 1);
}

}  // namespace

void fMain::pvAlignBars() {
  const QWidget* client = centralWidget();
  if (!client) return;
  const int CW = client->width(), CH = client->height();
  ucToolbarMain->setGeometry(0, 0, CW, ucToolbarMain->height());
  ucIconInfo->setGeometry(0, CH - ucIconInfo->height(), CW, ucIconInfo->height());
}

void ArrangeMainControls(fMain& Main) {
  if (Main.isMinimized()) return;
  const QWidget* client = Main.centralWidget();
  if (!client) return;
  const int CH = client->height();
  const int CW = client->width();
  const int infoH = Main.ucIconInfo->height();

  ::ucIconList* list = Main.ucIconList;
  ucToolbar* format = Main.ucToolbarFormat;
  PictureBox* preview = Main.picPreview;
  ::ucPalettePicker* palette = Main.ucPalettePicker;
  ucSlider* alpha = Main.ucAlphaPicker;
  ucToolbar* tools = Main.ucToolbarDrawTools;
  ucToolbar* mask = Main.ucToolbarPixelMask;

  format->move(4, 34);
  Place(list, 5, format->height() + 40, list->width(),
        CH - (infoH + format->height() + 35 + preview->height() + 15));
  KeepCurrentRowInView(*list);
  preview->move(5, Bottom(list) + 5);
  Main.ucColorScreen->move(Right(list) + 10, 35);
  Main.ucColorA->move(Right(Main.ucColorScreen) + 10, 35);
  Main.ucColorB->move(Right(Main.ucColorA) + 2, 35);
  Place(alpha, Left(Main.ucColorScreen), Top(list), palette->width(), alpha->height());
  // The grid fixes its own width and rounds its height to whole rows; placed
  // at that size here, so that a grid not yet shown (which sizes itself only
  // then) leaves the canvas its final width at once.
  const int paletteH = CH - (infoH + Top(alpha) + alpha->height() + 10);
  const QSize grid = ::ucPalettePicker::FittedSize(paletteH < 0 ? palette->height() : paletteH);
  Place(palette, Left(Main.ucColorScreen), Bottom(alpha) + 5, grid.width(), grid.height());
  tools->move(Right(Main.ucColorB) + 9, Top(Main.ucColorB) - 1);
  mask->move(Left(tools), Top(list) - 1);
  Place(Main.ucIconCanvas, Left(tools) + 1, Top(palette), CW - (Right(palette) + 15),
        CH - (infoH + Top(alpha) + alpha->height() + 10));
  for (int i = 1; i <= fMain::kDrawToolStrips; ++i) {
    QFrame* strip = Main.fraDrawTools[size_t(i)];
    const int left = Main.DrawToolsTag(i) == "NoPixelMask" ? Left(tools) + 1 : Right(mask) + 10;
    Place(strip, left, Top(list), strip->width(), alpha->height());
  }
}
