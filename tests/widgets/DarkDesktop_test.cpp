// The controls draw from the editor's own scheme: a dark desktop palette
// changes none of their colours.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPalette>
#include <QScrollBar>

#include "platform/SysColor.h"
#include "widgets/ucIconInfo.h"
#include "widgets/ucIconList.h"
#include "widgets/ucUpDownBox.h"

namespace {

// The saved member is set before the constructor body runs, so it holds the desktop palette from
// before the dark one. The destructor puts that palette back, so later tests in the run see the
// original again.
struct DarkDesktop : ::testing::Test {
  QPalette saved = QApplication::palette();
  DarkDesktop() {
    QPalette dark;
    // Near-black backgrounds and light texts: a control that took its colours from the application
    // palette would draw light text on a dark ground.
    for (QPalette::ColorRole role : {QPalette::Window, QPalette::Base, QPalette::Button, QPalette::AlternateBase})
      dark.setColor(role, QColor(30, 30, 30));
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
      dark.setColor(role, QColor(230, 230, 230));
    QApplication::setPalette(dark);
  }
  ~DarkDesktop() override { QApplication::setPalette(saved); }
};

// The darkest pixel of a region: the text drawn there.
QRgb Darkest(const QImage& img, QRect r) {
  // Starting from white, a pixel replaces the best one only when qGray finds it strictly darker.
  // Ties keep the first pixel found, and an empty region returns white.
  QRgb best = qRgb(255, 255, 255);
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x)
      if (qGray(img.pixel(x, y)) < qGray(best)) best = img.pixel(x, y);
  return best;
}

TEST_F(DarkDesktop, StatusBarAndListWriteTheirTextsInTheSchemesColours) {
  ucIconInfo bar;
  bar.resize(700, 18);
  bar.SetTextInfo1("WWWW 32 x 32");
  bar.show();
  bar.Refresh();
  const QImage shown = bar.grab().toImage();
  // The RECT's right and bottom are exclusive, hence a width of right - left.
  const platform::RECT t = bar.TextRect(2);
  EXPECT_EQ(Darkest(shown, QRect(t.left, t.top, t.right - t.left, t.bottom - t.top)),
            platform::SysQColor(platform::COLOR_BTNTEXT).rgb());

  ucIconList list(nullptr, 64, platform::RGB(150, 200, 250));
  list.resize(120, 2 * 84);
  list.show();
  list.AddItem("WWWW");
  list.Refresh();
  const QImage rows = list.RenderedImage();
  // The darkest pixel of the first text row must be the scheme's window-text colour; the light
  // text colour of the dark palette plays no part.
  EXPECT_EQ(Darkest(rows, QRect(1, 1, 100, list.TextHeight())), platform::SysQColor(platform::COLOR_WINDOWTEXT).rgb());
}

// Each sub-control's palette is compared with the scheme palette, not with the dark palette the
// fixture installed.
TEST_F(DarkDesktop, UpDownBoxAndListScrollBarUseTheScheme) {
  ucUpDownBox box;
  box.show();
  const QPalette text = box.txtValue()->palette();
  EXPECT_EQ(text.color(QPalette::Base), platform::SysQColor(platform::COLOR_WINDOW));
  EXPECT_EQ(text.color(QPalette::Highlight), platform::SchemePalette().color(QPalette::Highlight));
  EXPECT_EQ(box.ucBar()->palette().color(QPalette::Button), platform::SchemePalette().color(QPalette::Button));
  ucIconList list;
  EXPECT_EQ(list.ScrollBar()->palette().color(QPalette::Button), platform::SchemePalette().color(QPalette::Button));
}

}  // namespace
