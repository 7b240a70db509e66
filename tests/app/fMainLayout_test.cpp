// The main window's layout, its size limits and its font list.
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QWheelEvent>

#include <set>

#include "platform/Browser.h"

#include "tests/app/fMainFixture.h"
#include "widgets/ucIconInfo.h"

using namespace mainfx;

namespace {

struct Named {
  const char* name;
  QWidget* widget;
};

std::vector<Named> PlacedControls(fMain& w) {
  std::vector<Named> all = {{"format bar", w.ucToolbarFormat},    {"list", w.ucIconList},
                            {"preview", w.picPreview},            {"screen", w.ucColorScreen},
                            {"A", w.ucColorA},                    {"B", w.ucColorB},
                            {"alpha", w.ucAlphaPicker},           {"palette", w.ucPalettePicker},
                            {"tools", w.ucToolbarDrawTools},      {"pixel mask", w.ucToolbarPixelMask},
                            {"canvas", w.ucIconCanvas},           {"main bar", w.ucToolbarMain},
                            {"status bar", w.ucIconInfo}};
  return all;
}

}  // namespace

// At every size the controls fill the client area without overlapping: the
// list column and the canvas end 5 pixels above the status bar, the canvas
// 5 pixels from the right edge, and each tool's strip beside its bars.
TEST_F(MainWindow, LaysOutTheControlsWithoutOverlapAtEverySize) {
  Load();
  const QSize sizes[] = {{626, 515}, {800, 600}, {1400, 1000}};
  for (QSize size : sizes) {
    SCOPED_TRACE(size.width());
    w->resize(size);
    QCoreApplication::processEvents();
    const QWidget* client = w->centralWidget();
    const int CW = client->width(), CH = client->height();
    const int statusTop = CH - w->ucIconInfo->height();

    EXPECT_EQ(w->ucToolbarMain->geometry(), QRect(0, 0, CW, w->ucToolbarMain->height()));
    EXPECT_EQ(w->ucIconInfo->geometry(), QRect(0, statusTop, CW, w->ucIconInfo->height()));
    EXPECT_EQ(w->ucToolbarFormat->pos(), QPoint(4, 34));
    EXPECT_EQ(w->picPreview->geometry().bottom() + 1, statusTop - 5);
    EXPECT_EQ(w->ucIconList->geometry().bottom() + 6, w->picPreview->y());
    EXPECT_EQ(w->ucIconCanvas->geometry().bottom() + 1, statusTop - 5);
    EXPECT_EQ(w->ucIconCanvas->geometry().right() + 1, CW - 5);
    EXPECT_EQ(w->ucIconCanvas->y(), w->ucPalettePicker->y());
    EXPECT_EQ(w->ucAlphaPicker->width(), w->ucPalettePicker->width());
    EXPECT_LE(w->ucPalettePicker->geometry().bottom() + 1, statusTop - 5);
    EXPECT_EQ(w->ucPalettePicker->height() % 32, 0) << "whole rows";

    // Each control from the ones placed before it.
    auto right = [](const QWidget* c) { return c->x() + c->width(); };
    auto bottom = [](const QWidget* c) { return c->y() + c->height(); };
    const QWidget* list = w->ucIconList;
    const QWidget* alpha = w->ucAlphaPicker;
    const QWidget* palette = w->ucPalettePicker;
    const QWidget* tools = w->ucToolbarDrawTools;
    EXPECT_EQ(list->pos(), QPoint(5, w->ucToolbarFormat->height() + 40));
    EXPECT_EQ(list->height(),
              CH - (w->ucIconInfo->height() + w->ucToolbarFormat->height() + 35 + w->picPreview->height() + 15));
    EXPECT_EQ(w->picPreview->pos(), QPoint(5, bottom(list) + 5));
    EXPECT_EQ(w->ucColorScreen->pos(), QPoint(right(list) + 10, 35));
    EXPECT_EQ(w->ucColorA->pos(), QPoint(right(w->ucColorScreen) + 10, 35));
    EXPECT_EQ(w->ucColorB->pos(), QPoint(right(w->ucColorA) + 2, 35));
    EXPECT_EQ(alpha->pos(), QPoint(w->ucColorScreen->x(), list->y()));
    EXPECT_EQ(palette->pos(), QPoint(w->ucColorScreen->x(), bottom(alpha) + 5));
    EXPECT_EQ(tools->pos(), QPoint(right(w->ucColorB) + 9, w->ucColorB->y() - 1));
    EXPECT_EQ(w->ucToolbarPixelMask->pos(), QPoint(tools->x(), list->y() - 1));
    EXPECT_EQ(w->ucIconCanvas->geometry(),
              QRect(tools->x() + 1, palette->y(), CW - (right(palette) + 15),
                    CH - (w->ucIconInfo->height() + alpha->y() + alpha->height() + 10)));

    const std::vector<Named> placed = PlacedControls(*w);
    for (size_t i = 0; i < placed.size(); ++i)
      for (size_t j = i + 1; j < placed.size(); ++j)
        EXPECT_FALSE(placed[i].widget->geometry().intersects(placed[j].widget->geometry()))
            << placed[i].name << " / " << placed[j].name;

    // Strips sit on the list's top, after the pixel-mask bar or in its place.
    const int afterMask = w->ucToolbarPixelMask->geometry().right() + 11;
    for (int i = 1; i <= fMain::kDrawToolStrips; ++i) {
      SCOPED_TRACE(i);
      const QFrame* strip = w->fraDrawTools[size_t(i)];
      EXPECT_EQ(strip->y(), w->ucIconList->y());
      EXPECT_EQ(strip->height(), w->ucAlphaPicker->height());
      EXPECT_EQ(strip->x(), (i == ToolSelectionFrame || i == ToolColorSelector || i == ToolSetHotSpot)
                                    ? w->ucToolbarDrawTools->x() + 1
                                    : afterMask);
      EXPECT_FALSE(strip->geometry().intersects(w->ucIconCanvas->geometry()));
      EXPECT_FALSE(strip->geometry().intersects(w->ucPalettePicker->geometry()));
    }
  }
}

// The captions take the interface font, which may be wider than the one the
// strips were drawn for: no caption runs under the control beside it.
TEST_F(MainWindow, NoOptionOfAToolStripCoversAnother) {
  Load();
  for (int i = 1; i <= fMain::kDrawToolStrips; ++i) {
    SCOPED_TRACE(i);
    const QFrame* strip = w->fraDrawTools[size_t(i)];
    std::vector<QRect> parts;
    for (const QWidget* part : strip->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      // A caption needs its text's width, whatever its box was given.
      QRect r = part->geometry();
      if (auto* label = qobject_cast<const QLabel*>(part)) r.setWidth(std::max(1, label->sizeHint().width()));
      if (auto* check = qobject_cast<const QCheckBox*>(part)) r.setWidth(check->sizeHint().width());
      parts.push_back(r);
    }
    for (size_t a = 0; a < parts.size(); ++a)
      for (size_t b = a + 1; b < parts.size(); ++b)
        EXPECT_FALSE(parts[a].intersects(parts[b])) << "parts " << a << " and " << b;
  }
}

// The status bar's panels are as wide as the layout gives them; the window's
// font must let the longest texts of each panel fit, or the user reads a cut
// number ("Index: 1" for 19).
TEST_F(MainWindow, TheLongestStatusTextsFitTheirPanels) {
  Load();
  const QFontMetrics m(w->ucIconInfo->font());
  struct Case { int panel; const char* text; };
  const Case cases[] = {
      {3, "64,64 64x64"},
      {4, "RGB: 255,255,255 Index: 255"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const platform::RECT r = w->ucIconInfo->TextRect(c.panel);
    EXPECT_LE(m.horizontalAdvance(QString::fromLatin1(c.text)), r.right - r.left);
  }
}

TEST_F(MainWindow, KeepsTheWindowWithinItsSizeLimits) {
  Load();
  w->resize(300, 200);
  QCoreApplication::processEvents();
  const QSize frame = w->frameGeometry().size() - w->size();
  EXPECT_EQ(w->frameGeometry().size(), QSize(kMainMinWidth, kMainMinHeight));
  EXPECT_EQ(w->maximumSize(), QSize(kMainMaxSize, kMainMaxSize) - frame);
}

// A minimised window is not laid out; its controls wait for the restore.
TEST_F(MainWindow, SkipsTheLayoutWhileMinimised) {
  Load();
  w->ucToolbarFormat->move(100, 100);
  w->setWindowState(Qt::WindowMinimized);
  ArrangeMainControls(*w);
  EXPECT_EQ(w->ucToolbarFormat->pos(), QPoint(100, 100));
  w->setWindowState(Qt::WindowNoState);
  QCoreApplication::processEvents();
  EXPECT_EQ(w->ucToolbarFormat->pos(), QPoint(4, 34));
}

// Only outline faces join the list, in alphabetical place whatever their case.
TEST(MainFontList, TakesOutlineFacesInSortedOrder) {
  QComboBox list;
  const std::pair<const char*, bool> faces[] = {
      {"Verdana", true}, {"fixed", false}, {"arial", true}, {"Courier", false}, {"Bitstream", true}, {"", true}};
  for (const auto& [face, outline] : faces) EXPECT_EQ(EnumFontFamProc(face, outline, list), 1);
  ASSERT_EQ(list.count(), 3);
  EXPECT_EQ(list.itemText(0), "arial");
  EXPECT_EQ(list.itemText(1), "Bitstream");
  EXPECT_EQ(list.itemText(2), "Verdana");
}

// The font database names a family that several foundries make once per
// foundry, "C059 [urw]"; the list holds each family once, by its plain name.
TEST(MainFontList, NamesEachFamilyOnceWithoutItsFoundry) {
  const std::pair<const char*, const char*> names[] = {
      {"C059 [UKWN]", "C059"},  {"Nimbus Sans [urw]", "Nimbus Sans"}, {"Tahoma", "Tahoma"},
      {"[urw]", "[urw]"},       {"Odd [name", "Odd [name"},           {"Two [a] [b]", "Two [a]"},
  };
  for (const auto& [family, plain] : names) EXPECT_EQ(PlainFamilyName(family), plain) << family;

  QComboBox list;
  for (const char* face : {"Nimbus Sans", "C059", "Nimbus Sans", "c059"}) EnumFontFamProc(face, true, list);
  ASSERT_EQ(list.count(), 3) << "the same name once; another case is another face";
  EXPECT_EQ(list.itemText(2), "Nimbus Sans");

  list.clear();
  EnumFontFamilies(list);
  std::set<QString> listed;
  for (int i = 0; i < list.count(); ++i) {
    const QString face = list.itemText(i);
    EXPECT_TRUE(listed.insert(face).second) << "twice: " << face.toStdString();
    EXPECT_FALSE(face.endsWith(']')) << face.toStdString();
  }
  for (const QString& family : QFontDatabase::families()) {
    if (!QFontDatabase::isSmoothlyScalable(family) || QFontDatabase::isPrivateFamily(family)) continue;
    // A name that a font of another family answers is no installed family.
    if (QFontInfo(QFont(family)).family() != family) continue;
    EXPECT_TRUE(listed.count(QString::fromStdString(PlainFamilyName(family.toStdString())))) << family.toStdString();
  }
}

// Qt's generic names stand for another family each, and are none.
TEST(MainFontList, ListsInstalledFamiliesOnly) {
  QComboBox list;
  EnumFontFamilies(list);
  ASSERT_GT(list.count(), 0);
  for (const char* generic : {"Monospace", "Sans Serif", "Serif"})
    EXPECT_EQ(list.findText(generic, Qt::MatchExactly | Qt::MatchCaseSensitive), -1) << generic;
  for (int i = 0; i < list.count(); ++i) {
    const QString face = list.itemText(i);
    const QString resolved = QFontInfo(QFont(face)).family();
    EXPECT_TRUE(resolved == face || resolved.startsWith(face + " ["))
        << face.toStdString() << " is " << resolved.toStdString();
  }
}

TEST_F(MainWindow, SelectsTahomaOnlyWhenItIsInTheList) {
  Load();
  EXPECT_GT(w->cbFont->count(), 0);
  for (int i = 1; i < w->cbFont->count(); ++i)
    EXPECT_LE(QString::compare(w->cbFont->itemText(i - 1), w->cbFont->itemText(i), Qt::CaseInsensitive), 0);
  const int tahoma = w->cbFont->findText("Tahoma", Qt::MatchExactly | Qt::MatchCaseSensitive);
  EXPECT_EQ(w->cbFont->currentIndex(), tahoma);
  if (tahoma >= 0) {
    EXPECT_EQ(w->ucIconCanvas->CanvasEx.Font()->Name, "Tahoma");
  }
}

// Web-page items open the address the settings give them; without one an item is disabled.
TEST_F(MainWindow, WebPageItemsTakeTheirAddressesFromTheSettings) {
  WriteIniValue("Vexa.ini", "Links", "gov", "https://example.org/products");
  WriteIniValue("Vexa.ini", "Links", "mo", "https://example.org/upgrade");
  Load();
  std::vector<std::string> opened;
  platform::SetWebPageHandler([&](const std::string& address) { opened.push_back(address); });
  for (const fMain::LinkItem& link : w->LinkItems()) {
    SCOPED_TRACE(link.key);
    const std::string key = link.key;
    EXPECT_EQ(link.item->isEnabled(), key == "gov" || key == "mo");
    link.item->trigger();
  }
  platform::SetWebPageHandler(nullptr);
  EXPECT_EQ(opened, (std::vector<std::string>{"https://example.org/products", "https://example.org/upgrade"}));
}

// The wheel over the format list steps one format per notch and shows it;
// a touchpad's small turns add up to a notch first.
TEST_F(MainWindow, TheWheelOverTheFormatListSelectsTheNextFormat) {
  const std::string path = Path("three.ico");
  ASSERT_TRUE(WriteDocument(path, {{16, 16, 4}, {24, 24, 8}, {32, 32, 32}}));
  Load({QString::fromStdString(path)});
  auto turn = [this](int delta) {
    const QPointF at(20, 20);
    QWheelEvent e(at, w->ucIconList->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(w->ucIconList, &e);
  };
  turn(-120);
  EXPECT_EQ(g_nImageIdx, 1);
  for (int i = 0; i < 3; ++i) turn(-30);
  EXPECT_EQ(g_nImageIdx, 1) << "three quarters of a notch";
  turn(-30);
  EXPECT_EQ(g_nImageIdx, 2);
  EXPECT_TRUE(w->ucAlphaPicker->isEnabled()) << "the 32-bit format is shown";
  turn(-120);
  EXPECT_EQ(g_nImageIdx, 2) << "past the last format";
}

// ---- The format list's scroll position ----

namespace {

class FormatList : public MainWindow {
 protected:
  // Eight square 8-bit formats, 16 to 44 pixels, in a window that shows a few rows.
  void OpenEight() {
    const std::string path = Path("eight.ico");
    std::vector<Fmt> formats;
    for (int side = 16; side <= 44; side += 4) formats.push_back({side, side, 8});
    ASSERT_TRUE(WriteDocument(path, formats));
    Load({QString::fromStdString(path)});
    w->resize(700, 560);
    QCoreApplication::processEvents();
    ASSERT_GE(FullRows(), 2);
    ASSERT_LT(FullRows(), 5);
  }
  int FullRows() const {
    const ::ucIconList* list = w->ucIconList;
    return list->PerfectRowPad() ? list->VisibleRows() : list->VisibleRows() - 1;
  }
  bool CurrentRowInView() const {
    const int top = w->ucIconList->TopIndex(), index = w->ucIconList->ListIndex();
    return index >= top && index <= top + FullRows() - 1;
  }
};

}  // namespace

// Adding or removing a format refills the list: the rows keep their place
// while the new current row is in view, and scroll just enough otherwise.
TEST_F(FormatList, KeepsItsTopRowAcrossAddingAndRemovingFormats) {
  struct Case {
    const char* name;
    int side;      // a square format added, or 0 to remove the current one
    int index;     // the current format afterwards
    int top;       // the top row afterwards; -1: the current row is the last full one
  } cases[] = {
      {"added in view", 34, 5, 3},         // 16 ... 32, 34: index 5 is shown from row 3
      {"added above the view", 18, 1, 1},  // the view moves up to it
      {"added below the view", 48, 8, -1},
      {"removed in view", 0, 4, 3},        // the next format takes the row
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    OpenEight();
    w->ucIconList->SetTopIndex(3);
    w->ucIconList->SetListIndex(4);
    ASSERT_EQ(w->ucIconList->TopIndex(), 3);
    if (c.side) {
      AnswerNewFormat(2, 4, c.side, c.side);
      w->ucToolbarFormat_ButtonClick(FormatAdd);
    } else {
      answers = {platform::AnswerYes};
      w->ucToolbarFormat_ButtonClick(FormatRemove);
    }
    EXPECT_EQ(g_nImageIdx, c.index);
    EXPECT_EQ(w->ucIconList->ListIndex(), c.index);
    EXPECT_EQ(w->ucIconList->TopIndex(), c.top >= 0 ? c.top : c.index - FullRows() + 1);
    EXPECT_TRUE(CurrentRowInView());
  }
}

// A window grown to show every row and shrunk again keeps the current
// format's row in view, where it shows as selected.
TEST_F(FormatList, KeepsTheCurrentRowInViewWhenTheWindowShrinks) {
  OpenEight();
  w->ucIconList->SetListIndex(7);
  ASSERT_TRUE(CurrentRowInView());
  w->resize(1400, 1000);
  QCoreApplication::processEvents();
  EXPECT_TRUE(CurrentRowInView());
  w->resize(700, 560);
  QCoreApplication::processEvents();
  EXPECT_EQ(w->ucIconList->ListIndex(), 7);
  EXPECT_TRUE(CurrentRowInView());

  // And the first row at the top when it is current.
  w->ucIconList->SetListIndex(0);
  w->resize(1400, 1000);
  w->resize(700, 560);
  QCoreApplication::processEvents();
  EXPECT_EQ(w->ucIconList->TopIndex(), 0);
}
