#include "app/mMisc.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QFrame>
#include <QPainter>
#include <QPushButton>

#include "tests/widgets/MouseKeyInput.h"

namespace {

// A control that paints itself, as the format list, canvas and preview do.
class SelfPainted : public QWidget {
 public:
  SelfPainted() { resize(40, 30); }
  int presses = 0;

 protected:
  void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Qt::red); }
  void mousePressEvent(QMouseEvent*) override { ++presses; }
};

// How many pixels from the left edge, along the middle row, are not the
// control's own red.
int EdgeWidth(QWidget& w) {
  const QImage img = w.grab().toImage();
  int x = 0;
  while (x < img.width() && img.pixelColor(x, img.height() / 2) != QColor(Qt::red)) ++x;
  return x;
}

TEST(BorderStyle, GivesSelfPaintedControlsAFlatThinOrSunkenEdge) {
  SelfPainted w;
  struct Step {
    int style;
    int edge;  // pixels of frame at the left edge afterwards
  };
  const Step steps[] = {{0, 0}, {1, 1}, {3, 1}, {2, 2}, {-1, 2}, {0, 0}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.style);
    SetBorderStyle(w, s.style);
    EXPECT_EQ(EdgeWidth(w), s.edge);
  }
  // The edge follows the control's size and lets the mouse through.
  SetBorderStyle(w, 1);
  w.resize(60, 50);
  const QImage img = w.grab().toImage();
  EXPECT_NE(img.pixelColor(59, 25), QColor(Qt::red));
  EXPECT_EQ(img.pixelColor(58, 25), QColor(Qt::red));
  QWidget* edge = w.childAt(0, 0);
  EXPECT_EQ(edge, nullptr) << "the edge takes no clicks";
  test_input::Press(&w, QPointF(0.5, 10));
  EXPECT_EQ(w.presses, 1);
}

TEST(BorderStyle, AFrameTakesTheStyleAsItsOwn) {
  QFrame f;
  struct Step {
    int style;
    int shape, shadow, width;
  };
  const Step steps[] = {
      {1, QFrame::Panel, QFrame::Sunken, 1},
      {3, QFrame::Panel, QFrame::Sunken, 1},
      {2, QFrame::WinPanel, QFrame::Sunken, 2},
      {0, QFrame::NoFrame, QFrame::Plain, 0},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.style);
    SetBorderStyle(f, s.style);
    EXPECT_EQ(f.frameShape(), s.shape);
    EXPECT_EQ(f.frameShadow(), s.shadow);
    EXPECT_EQ(f.frameWidth(), s.width);
  }
  EXPECT_TRUE(f.children().isEmpty());
}

TEST(ComboDropSize, WidensTheDroppedListAndLimitsItsHeight) {
  QWidget host;
  host.resize(300, 100);
  QComboBox combo(&host);
  for (int i = 0; i < 100; ++i) combo.addItem(QString("Font %1").arg(i));
  combo.setGeometry(10, 10, 60, combo.sizeHint().height());
  SetComboDropSize(combo, 200, 300);
  host.show();
  combo.showPopup();
  // The list as it drops: at least as wide as asked, and with the combo no
  // higher than asked, but more than one row short of it.
  const QWidget* list = combo.view()->window();
  ASSERT_NE(list, combo.window());
  ASSERT_TRUE(list->isVisible());
  const int row = combo.view()->sizeHintForRow(0);
  ASSERT_GT(row, 0);
  EXPECT_GE(list->width(), 200);
  EXPECT_LE(list->height() + combo.height(), 300);
  EXPECT_GT(list->height() + combo.height() + 2 * row, 300);
  combo.hidePopup();
}

TEST(PushButtonStyle, DrawsTheButtonAsAStandardPushButton) {
  QPushButton b("OK");
  b.setFlat(true);
  SetPushButtonStyle(b);
  EXPECT_FALSE(b.isFlat());
}

}  // namespace
