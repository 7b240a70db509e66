#include "widgets/ucIconList.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPixmap>
#include <QScrollBar>
#include <QScrollBar>
#include <QWheelEvent>
#include <memory>
#include <string>
#include <vector>

#include "imaging/cIcon.h"
#include "platform/Composite.h"
#include "platform/SysColor.h"

namespace {

using platform::RGB;

constexpr int kThumb = 64;
constexpr int kRowH = kThumb + 20;
constexpr uint32_t kScreen = RGB(150, 200, 250);

uint32_t At(const QImage& img, int x, int y) {
  const QRgb c = img.pixel(x, y);
  return RGB(uint8_t(qRed(c)), uint8_t(qGreen(c)), uint8_t(qBlue(c)));
}

uint32_t Face() { return platform::OleTranslateColor(0x8000000Fu); }
uint32_t Frame() { return platform::OleTranslateColor(0x80000015u); }

void Mouse(QWidget& w, QEvent::Type type, QPoint p, Qt::MouseButton button) {
  const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
  QMouseEvent e(type, QPointF(p), QPointF(w.mapToGlobal(p)), button, held, Qt::NoModifier);
  QCoreApplication::sendEvent(&w, &e);
}

void Key(QWidget& w, int key) {
  QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
  QCoreApplication::sendEvent(&w, &e);
}

void Wheel(QWidget& w, int delta) {
  QWheelEvent e(QPointF(5, 5), QPointF(w.mapToGlobal(QPoint(5, 5))), QPoint(), QPoint(0, delta), Qt::NoButton,
                Qt::NoModifier, Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(&w, &e);
}

// Records the list's events in order: "C" for Click, "D<button>:<item>" for MouseDown.
struct Log {
  std::vector<std::string> events;
  std::vector<int> keys;
  explicit Log(ucIconList& l) {
    QObject::connect(&l, &ucIconList::Click, [this] { events.push_back("C"); });
    QObject::connect(&l, &ucIconList::MouseDown, [this](int b, int i) {
      events.push_back("D" + std::to_string(b) + ":" + std::to_string(i));
    });
    QObject::connect(&l, &ucIconList::KeyDown, [this](int k) { keys.push_back(k); });
  }
  int clicks() const { return int(std::count(events.begin(), events.end(), "C")); }
};

// A list of the main window's kind, shown with room for `rows` x rowH (plus extra) pixels.
std::unique_ptr<ucIconList> MakeList(int items, int height, int width = 120) {
  auto list = std::make_unique<ucIconList>(nullptr, kThumb, kScreen);
  list->resize(width, height);
  list->show();
  for (int i = 0; i < items; ++i) list->AddItem("Item " + std::to_string(i), 100 + i);
  list->SetListIndex(0);
  return list;
}

TEST(ucIconList, CountsVisibleRowsAndThePartialRow) {
  struct Case {
    int height, visible;
    bool perfect;
  };
  const Case cases[] = {{3 * kRowH, 3, true}, {3 * kRowH + 1, 4, false}, {kRowH, 1, true}, {2 * kRowH - 1, 2, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.height);
    auto list = MakeList(0, c.height);
    EXPECT_EQ(list->VisibleRows(), c.visible);
    EXPECT_EQ(list->PerfectRowPad(), c.perfect);
  }
  // Too low for one row: the list grows to exactly one row.
  auto low = MakeList(0, 30);
  EXPECT_EQ(low->height(), kRowH);
  EXPECT_EQ(low->VisibleRows(), 1);
}

TEST(ucIconList, LaysOutTextSelectionAndThumbnailBoxes) {
  auto list = MakeList(1, 2 * kRowH);
  const int textH = list->TextHeight();
  const platform::RECT b = list->ThumbnailRect(1);
  EXPECT_EQ(b.left, 3);
  EXPECT_EQ(b.top, kRowH + textH + 4);
  EXPECT_EQ(b.right, 120 - 3);
  EXPECT_EQ(b.bottom, 2 * kRowH - 3);
}

TEST(ucIconList, ScrollBarAppearsOnceRowsOverflow) {
  auto list = MakeList(3, 3 * kRowH);
  EXPECT_FALSE(list->IsScrollBarShown());
  EXPECT_EQ(list->ThumbnailRect(0).right, 120 - 3);
  list->AddItem("Four");
  ASSERT_TRUE(list->IsScrollBarShown());
  EXPECT_EQ(list->ScrollBar()->maximum(), 1);
  EXPECT_EQ(list->ScrollBar()->pageStep(), 3);
  const int bar = list->ScrollBar()->width();
  EXPECT_EQ(list->ScrollBar()->geometry(), QRect(120 - bar, 0, bar, 3 * kRowH));
  EXPECT_EQ(list->ThumbnailRect(0).right, 120 - bar - 3);

  // A partial row shows one more item at the bottom: the last item ends as the last full row.
  auto partial = MakeList(6, 3 * kRowH + 10);
  EXPECT_EQ(partial->ScrollBar()->maximum(), 3);
}

TEST(ucIconList, KeepsCaptionsAndData) {
  auto list = MakeList(3, 3 * kRowH);
  EXPECT_EQ(list->ListCount(), 3);
  EXPECT_EQ(list->ItemText(2), "Item 2");
  EXPECT_EQ(list->ItemData(1), 101);
  list->SetItemText(1, "32 x 32 256 Colors");
  list->SetItemData(1, -7);
  EXPECT_EQ(list->ItemText(1), "32 x 32 256 Colors");
  EXPECT_EQ(list->ItemData(1), -7);
  // Indices past the items read as empty and store nothing.
  list->SetItemText(3, "spare");
  list->SetItemData(-1, 5);
  EXPECT_EQ(list->ItemText(3), "");
  EXPECT_EQ(list->ItemData(-1), 0);
  EXPECT_EQ(list->ListCount(), 3);
}

TEST(ucIconList, DrawsTheCaptionCentredAboveTheThumbnail) {
  auto list = MakeList(1, kRowH);
  list->SetItemText(0, "WWWW");
  list->Refresh();
  const QImage img = list->RenderedImage();
  const int textTop = 1, textBottom = list->TextHeight() + 2;
  int left = 1000, right = -1;
  for (int y = textTop; y < textBottom; ++y)
    for (int x = 0; x < 120; ++x)
      if (At(img, x, y) != Face()) {
        left = std::min(left, x);
        right = std::max(right, x);
      }
  ASSERT_GE(right, left);
  // Centred within a pixel or two of the text box (1 .. 119).
  EXPECT_LE(std::abs((left - 1) - (119 - 1 - right)), 2);
}

// A document with a 16 x 16 format at 8 bits and one at 32 bits:
// 8-bit: left half opaque red, right half transparent (mask 1, black);
// 32-bit: every pixel blue at alpha 128.
struct Doc {
  cIcon icon;
  Doc() {
    icon.AddFormat(16, 16, 8);
    icon.AddFormat(16, 16, 32);
    cDIB& x8 = icon.oXORDIB(0);
    cDIB& m8 = icon.oANDDIB(0);
    const uint32_t red = x8.hDIB()->ValueForColor(255, 0, 0);
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 8; ++x) {
        x8.hDIB()->SetValue(x, y, red);
        m8.hDIB()->SetValue(x, y, 0);
      }
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) icon.oXORDIB(1).hDIB()->SetValue(x, y, 0x800000FFu);
  }
};

TEST(ucIconList, ThumbnailsShowTheFaceOrTheScreenColourThroughTransparency) {
  Doc doc;
  auto list = MakeList(2, 2 * kRowH);
  list->SetIconSource(&doc.icon);
  list->SetListIndex(1);
  const QImage img = list->grab().toImage();

  auto origin = [&](int r) {
    const platform::RECT b = list->ThumbnailRect(r);
    return QPoint(b.left + (b.right - b.left - 16) / 2, b.top + (b.bottom - b.top - 16) / 2);
  };
  // Row 0 (not selected), the 8-bit format: red left half, face on the right.
  const QPoint o0 = origin(0);
  EXPECT_EQ(At(img, o0.x(), o0.y()), RGB(255, 0, 0));
  EXPECT_EQ(At(img, o0.x() + 7, o0.y() + 15), RGB(255, 0, 0));
  EXPECT_EQ(At(img, o0.x() + 8, o0.y()), Face());
  EXPECT_EQ(At(img, o0.x() + 15, o0.y() + 15), Face());
  EXPECT_EQ(At(img, o0.x() - 1, o0.y()), Face());

  // Row 1 (selected), the 32-bit format blended over the screen colour.
  const QPoint o1 = origin(1);
  const uint32_t over = platform::SourceOver(0xFF000000u | (150u << 16) | (200u << 8) | 250u, 0x800000FFu);
  const uint32_t blended = RGB(uint8_t(over >> 16), uint8_t(over >> 8), uint8_t(over));
  EXPECT_NE(blended, kScreen);
  EXPECT_EQ(At(img, o1.x(), o1.y()), blended);
  EXPECT_EQ(At(img, o1.x() + 15, o1.y() + 15), blended);
  EXPECT_EQ(At(img, o1.x() - 1, o1.y()), kScreen);

  // Moving the selection back shows the 32-bit format over the face.
  list->SetListIndex(0);
  const QImage again = list->grab().toImage();
  const uint32_t f = Face();
  const uint32_t overFace =
      platform::SourceOver(0xFF000000u | (platform::GetRValue(f) << 16) | (platform::GetGValue(f) << 8) |
                               platform::GetBValue(f),
                           0x800000FFu);
  EXPECT_EQ(At(again, o1.x(), o1.y()), RGB(uint8_t(overFace >> 16), uint8_t(overFace >> 8), uint8_t(overFace)));
  EXPECT_EQ(At(again, o0.x() + 8, o0.y()), kScreen);
}

TEST(ucIconList, RefreshItemRedrawsOneChangedFormat) {
  Doc doc;
  auto list = MakeList(2, 2 * kRowH);
  list->SetIconSource(&doc.icon);
  list->Refresh();
  const platform::RECT b = list->ThumbnailRect(0);
  const QPoint o(b.left + (b.right - b.left - 16) / 2, b.top + (b.bottom - b.top - 16) / 2);
  ASSERT_EQ(At(list->RenderedImage(), o.x(), o.y()), RGB(255, 0, 0));
  cDIB& x8 = doc.icon.oXORDIB(0);
  x8.hDIB()->SetValue(0, 0, x8.hDIB()->ValueForColor(0, 255, 0));
  EXPECT_EQ(At(list->RenderedImage(), o.x(), o.y()), RGB(255, 0, 0));  // not until asked
  list->RefreshItem(0);
  EXPECT_EQ(At(list->RenderedImage(), o.x(), o.y()), RGB(0, 255, 0));
  // Rows outside the items or out of view are skipped.
  list->RefreshItem(2);
  list->RefreshItem(-1);
  list->hide();
  x8.hDIB()->SetValue(0, 0, x8.hDIB()->ValueForColor(0, 0, 255));
  list->RefreshItem(0);
  EXPECT_EQ(At(list->RenderedImage(), o.x(), o.y()), RGB(0, 255, 0));
}

TEST(ucIconList, SelectedRowStandsOnAFramedScreenColourBox) {
  auto list = MakeList(2, 2 * kRowH);
  list->SetListIndex(1);
  const QImage img = list->RenderedImage();
  const int textH = list->TextHeight();
  const int selTop = kRowH + textH + 2, selBottom = 2 * kRowH - 1;  // exclusive
  EXPECT_EQ(At(img, 1, selTop), Frame());
  EXPECT_EQ(At(img, 118, selBottom - 1), Frame());
  EXPECT_EQ(At(img, 2, selTop + 1), kScreen);
  EXPECT_EQ(At(img, 117, selBottom - 2), kScreen);
  EXPECT_EQ(At(img, 0, selTop + 1), Face());
  EXPECT_EQ(At(img, 119, selTop + 1), Face());
  // The unselected row has no box.
  EXPECT_EQ(At(img, 1, textH + 2), Face());
  EXPECT_EQ(At(img, 2, textH + 3), Face());

  // A new screen colour shows at once.
  list->SetColorScreen(RGB(1, 2, 3));
  EXPECT_EQ(At(list->RenderedImage(), 2, selTop + 1), RGB(1, 2, 3));
  list->SetColorScreen(0x8000000Fu);
  EXPECT_EQ(list->ColorScreen(), Face());
}

TEST(ucIconList, ListIndexScrollsTheRowIntoViewAndRaisesClick) {
  auto list = MakeList(10, 3 * kRowH);  // three full rows, top at most 7
  Log log(*list);
  struct Step {
    int set, index, top;
  };
  const Step steps[] = {
      {2, 2, 0},   // visible: no scroll
      {3, 3, 1},   // just below the last full row: one row
      {9, 9, 7},   // to the end
      {8, 8, 7},   // visible
      {4, 4, 4},   // above the top: becomes the top row
      {-5, -1, 4}, // none
      {0, 0, 0},
  };
  int n = 0;
  for (const Step& s : steps) {
    SCOPED_TRACE(s.set);
    list->SetListIndex(s.set);
    EXPECT_EQ(list->ListIndex(), s.index);
    EXPECT_EQ(list->TopIndex(), s.top);
    EXPECT_EQ(log.clicks(), ++n);
  }
}

TEST(ucIconList, TopIndexIsClampedToTheScrollRange) {
  auto list = MakeList(10, 3 * kRowH);
  list->SetTopIndex(100);
  EXPECT_EQ(list->TopIndex(), 7);
  list->SetTopIndex(-3);
  EXPECT_EQ(list->TopIndex(), 0);
  list->SetTopIndex(4);
  EXPECT_EQ(list->TopIndex(), 4);
  auto fits = MakeList(2, 3 * kRowH);
  fits->SetTopIndex(1);
  EXPECT_EQ(fits->TopIndex(), 0);
}

TEST(ucIconList, ScrollingRedrawsTheRowsThatComeIntoView) {
  auto list = MakeList(10, 3 * kRowH);
  list->SetListIndex(5);  // top 3: row position 2 shows item 5, selected
  const int selY = 2 * kRowH + list->TextHeight() + 5;
  EXPECT_EQ(At(list->RenderedImage(), 10, selY), kScreen);
  list->ScrollBar()->setValue(4);  // as a drag of the thumb would
  EXPECT_EQ(list->TopIndex(), 4);
  EXPECT_EQ(At(list->RenderedImage(), 10, selY), Face());
  EXPECT_EQ(At(list->RenderedImage(), 10, kRowH + list->TextHeight() + 5), kScreen);
}

TEST(ucIconList, PartialRowBelowTheLastItemIsCleared) {
  Doc doc;
  auto list = MakeList(6, 3 * kRowH + 40);  // three full rows and a 40-pixel partial one
  list->SetIconSource(&doc.icon);
  list->SetListIndex(0);
  list->SetTopIndex(2);  // the partial row shows item 5's caption
  auto inked = [&] {
    const QImage img = list->RenderedImage();
    int n = 0;
    for (int y = 3 * kRowH; y < img.height(); ++y)
      for (int x = 0; x < 90; ++x) n += At(img, x, y) != Face();
    return n;
  };
  EXPECT_GT(inked(), 0);
  list->SetTopIndex(3);  // the bar's end: nothing below the last item
  EXPECT_EQ(inked(), 0);
}

TEST(ucIconList, KeysMoveTheSelectionAndReportTheirCode) {
  struct Case {
    int from, key, to, code;
  };
  // Ten items, three full rows of three visible (F = 3, VisibleRows = 3).
  const Case cases[] = {
      {4, Qt::Key_Up, 3, 38},      {0, Qt::Key_Up, 0, 38},       {4, Qt::Key_Down, 5, 40},
      {9, Qt::Key_Down, 9, 40},    {6, Qt::Key_Home, 0, 36},     {2, Qt::Key_End, 9, 35},
      {0, Qt::Key_PageDown, 3, 34}, {6, Qt::Key_PageDown, 9, 34}, {5, Qt::Key_PageDown, 8, 34},
      {7, Qt::Key_PageUp, 4, 33},  {3, Qt::Key_PageUp, 0, 33},   {4, Qt::Key_A, 4, 65},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + " key " + std::to_string(c.code));
    auto list = MakeList(10, 3 * kRowH);
    list->SetListIndex(c.from);
    Log log(*list);
    Key(*list, c.key);
    EXPECT_EQ(list->ListIndex(), c.to);
    EXPECT_EQ(log.keys, std::vector<int>{c.code});
    const bool moved = c.code >= 33 && c.code <= 40 && !(c.code == 38 && c.from == 0) && !(c.code == 40 && c.from == 9);
    EXPECT_EQ(log.clicks(), moved ? 1 : 0);
  }
  // An empty list selects nothing but still reports the key.
  auto empty = MakeList(0, 3 * kRowH);
  Log log(*empty);
  Key(*empty, Qt::Key_End);
  EXPECT_EQ(log.keys, std::vector<int>{35});
  EXPECT_EQ(log.clicks(), 0);
}

TEST(ucIconList, MousePressesSelectAndReportInOrder) {
  struct Case {
    const char* name;
    int y;
    Qt::MouseButton button;
    int index, top;
    std::vector<std::string> afterPress, afterRelease;
  };
  // Ten items, three full rows and a 40-pixel partial row; list at the top.
  const Case cases[] = {
      {"full row", kRowH + 5, Qt::LeftButton, 1, 0, {"D1:1"}, {"D1:1", "C"}},
      {"partial row", 3 * kRowH + 5, Qt::LeftButton, 3, 1, {"C", "D1:3"}, {"C", "D1:3"}},
      {"right button", kRowH + 5, Qt::RightButton, 0, 0, {"D2:1"}, {"D2:1"}},
      {"middle button", 5, Qt::MiddleButton, 0, 0, {"D4:0"}, {"D4:0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto list = MakeList(10, 3 * kRowH + 40);
    Log log(*list);
    Mouse(*list, QEvent::MouseButtonPress, {20, c.y}, c.button);
    EXPECT_EQ(log.events, c.afterPress);
    Mouse(*list, QEvent::MouseButtonRelease, {20, c.y}, c.button);
    EXPECT_EQ(log.events, c.afterRelease);
    EXPECT_EQ(list->ListIndex(), c.index);
    EXPECT_EQ(list->TopIndex(), c.top);
  }
}

TEST(ucIconList, PressBelowTheLastItemReportsThatRowAndKeepsTheSelection) {
  auto list = MakeList(2, 3 * kRowH);
  list->SetListIndex(1);
  Log log(*list);
  Mouse(*list, QEvent::MouseButtonPress, {20, 2 * kRowH + 5}, Qt::LeftButton);
  Mouse(*list, QEvent::MouseButtonRelease, {20, 2 * kRowH + 5}, Qt::LeftButton);
  EXPECT_EQ(log.events, (std::vector<std::string>{"D1:2", "C"}));
  EXPECT_EQ(list->ListIndex(), 1);
}

TEST(ucIconList, DoubleClickRaisesEachEventOnce) {
  auto list = MakeList(5, 3 * kRowH);
  Log log(*list);
  const QPoint p(20, kRowH + 5);
  Mouse(*list, QEvent::MouseButtonPress, p, Qt::LeftButton);
  Mouse(*list, QEvent::MouseButtonRelease, p, Qt::LeftButton);
  Mouse(*list, QEvent::MouseButtonDblClick, p, Qt::LeftButton);
  Mouse(*list, QEvent::MouseButtonRelease, p, Qt::LeftButton);
  EXPECT_EQ(log.events, (std::vector<std::string>{"D1:1", "C"}));
  EXPECT_EQ(list->ListIndex(), 1);
}

TEST(ucIconList, EmptyListIgnoresTheMouse) {
  auto list = MakeList(0, 3 * kRowH);
  Log log(*list);
  Mouse(*list, QEvent::MouseButtonPress, {20, 5}, Qt::LeftButton);
  Mouse(*list, QEvent::MouseButtonRelease, {20, 5}, Qt::LeftButton);
  Wheel(*list, -120);
  EXPECT_TRUE(log.events.empty());
  EXPECT_EQ(list->ListIndex(), -1);
}

TEST(ucIconList, WheelStepsOneRowPerNotch) {
  auto list = MakeList(3, 3 * kRowH);
  Log log(*list);
  Wheel(*list, -120);  // toward the user: next format
  EXPECT_EQ(list->ListIndex(), 1);
  EXPECT_EQ(log.clicks(), 1);
  Wheel(*list, -360);  // three notches at once stop at the last format
  EXPECT_EQ(list->ListIndex(), 2);
  Wheel(*list, -120);  // already the last
  EXPECT_EQ(list->ListIndex(), 2);
  EXPECT_EQ(log.clicks(), 2);
  list->SetListIndex(2);
  Wheel(*list, 240);  // two notches away from the user: two formats up
  EXPECT_EQ(list->ListIndex(), 0);
  list->SetListIndex(2);
  log.events.clear();
  EXPECT_EQ(log.clicks(), 0);
  // Touchpad steps add up to a notch.
  Wheel(*list, 40);
  Wheel(*list, 40);
  EXPECT_EQ(list->ListIndex(), 2);
  Wheel(*list, 40);
  EXPECT_EQ(list->ListIndex(), 1);
  EXPECT_EQ(log.clicks(), 1);
  list->SetListIndex(0);
  Wheel(*list, 120);
  EXPECT_EQ(list->ListIndex(), 0);
  EXPECT_EQ(log.clicks(), 2);
}

// The main window adds no wheel handling of its own: the list steps wherever the wheel turns over it.
TEST(ucIconList, WheelOverTheScrollBarStepsFormatsToo) {
  auto list = MakeList(10, 3 * kRowH);
  ASSERT_TRUE(list->IsScrollBarShown());
  QScrollBar* bar = list->ScrollBar();
  Log log(*list);
  Wheel(*bar, -120);
  EXPECT_EQ(list->ListIndex(), 1);
  EXPECT_EQ(list->TopIndex(), 0) << "the bar does not scroll by itself";
  Wheel(*bar, -60);
  Wheel(*list, -60);  // halves over the bar and over the rows make one notch
  EXPECT_EQ(list->ListIndex(), 2);
  Wheel(*bar, 120);
  EXPECT_EQ(list->ListIndex(), 1);
  EXPECT_EQ(log.clicks(), 3);
}

// The host gives the list a thin border; rows fill the client area inside it.
TEST(ucIconList, RowsAreCountedInsideABorder) {
  auto list = MakeList(2, 3 * kRowH);
  list->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  list->setLineWidth(1);
  list->resize(120, 3 * kRowH + 2);
  EXPECT_EQ(list->VisibleRows(), 3);
  EXPECT_TRUE(list->PerfectRowPad());
  list->Refresh();
  const QImage shown = list->grab().toImage();
  // The selected row's screen-colour rectangle starts just inside the border.
  EXPECT_EQ(At(shown, 1 + 10, 1 + list->TextHeight() + 5), kScreen);
  EXPECT_NE(At(shown, 0, 40), Face()) << "the border itself";
  Log log(*list);
  Mouse(*list, QEvent::MouseButtonPress, {20, 1 + kRowH + 3}, Qt::LeftButton);
  EXPECT_EQ(log.events, (std::vector<std::string>{"D1:1"}));
  EXPECT_EQ(list->ListIndex(), 1);
}

TEST(ucIconList, ClearEmptiesWithoutClickAndTheNextSelectionRedraws) {
  auto list = MakeList(10, 3 * kRowH);
  list->SetListIndex(8);
  Log log(*list);
  list->Clear();
  EXPECT_EQ(list->ListCount(), 0);
  EXPECT_EQ(list->ListIndex(), -1);
  EXPECT_EQ(list->TopIndex(), 0);
  EXPECT_FALSE(list->IsScrollBarShown());
  EXPECT_TRUE(log.events.empty());
  EXPECT_EQ(At(list->RenderedImage(), 10, list->TextHeight() + 5), Face());

  list->AddItem("A");
  list->AddItem("B");
  list->SetListIndex(0);
  EXPECT_EQ(log.clicks(), 1);
  EXPECT_EQ(At(list->RenderedImage(), 10, list->TextHeight() + 5), kScreen);
}

TEST(ucIconList, HiddenListDrawsNothingUntilShown) {
  ucIconList list(nullptr, kThumb, kScreen);
  list.resize(120, 2 * kRowH);
  list.AddItem("A");
  list.SetListIndex(0);
  list.Refresh();
  // Still the face the layout filled in: no selection, no caption.
  const QImage before = list.RenderedImage();
  ASSERT_FALSE(before.isNull());
  for (int y = 0; y < before.height(); y += 7)
    for (int x = 0; x < before.width(); x += 7) ASSERT_EQ(At(before, x, y), Face()) << x << "," << y;
  list.show();
  EXPECT_EQ(At(list.RenderedImage(), 10, list.TextHeight() + 5), kScreen);
}

TEST(ucIconList, ThumbnailHeightSetsTheRowHeight) {
  auto list = MakeList(4, 2 * kRowH);
  list->SetThumbnailHeight(40);
  EXPECT_EQ(list->RowHeight(), 60);
  EXPECT_EQ(list->VisibleRows(), 3);
  EXPECT_FALSE(list->PerfectRowPad());
  // A negative height cannot make rows vanish.
  list->SetThumbnailHeight(-50);
  EXPECT_EQ(list->RowHeight(), 20);
  EXPECT_GE(list->VisibleRows(), 1);
}

TEST(ucIconList, DisabledListTakesNoInput) {
  auto list = MakeList(3, 3 * kRowH);
  list->SetEnabled(false);
  EXPECT_FALSE(list->Enabled());
  EXPECT_FALSE(list->ScrollBar()->isEnabled());
  Log log(*list);
  Mouse(*list, QEvent::MouseButtonPress, {20, kRowH + 5}, Qt::LeftButton);
  EXPECT_TRUE(log.events.empty());
  EXPECT_EQ(list->ListIndex(), 0);
}

}  // namespace
