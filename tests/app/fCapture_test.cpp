/*
 * Tests the screen capture dialog without a real screen. The fixture swaps the screen grab for a
 * picture whose every pixel encodes its own place, records message boxes and leaves a 3 x 3 marker
 * bitmap on the clipboard. Capture clicks the capture button and, as soon as the frozen-screen
 * overlay exists, plays a list of pointer and key steps on it. ExpectScreenArea then reads the
 * clipboard back and checks it pixel by pixel against the coded picture. TearDown unloads the
 * dialog, so each test's Get starts from a freshly loaded one.
 */
#include "app/fCapture.h"

#include <gtest/gtest.h>

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <functional>
#include <string>
#include <vector>

#include "imaging/cDIB.h"
#include "platform/Clipboard.h"
#include "platform/MessageBox.h"
#include "platform/ScreenGrab.h"
#include "tests/app/DialogInput.h"
#include "widgets/ucUpDownBox.h"

namespace {

using test_input::ClickOn;
using test_input::ClickOption;

// The red byte keeps only the low eight bits of x, so columns 0 and 256 of the same row share a
// colour; the checks here tell places apart only within 256 columns.
constexpr int kScreenW = 320, kScreenH = 200;

// Every screen pixel tells where it is.
uint32_t ScreenColour(int x, int y) { return 0xFF000000u | uint32_t(x & 0xFF) << 16 | uint32_t(y & 0xFF) << 8 | 0x5A; }
// Fills the fake screen so that each pixel holds the ScreenColour of its own place.
QImage CodedScreen() {
  QImage img(kScreenW, kScreenH, QImage::Format_ARGB32);
  for (int y = 0; y < kScreenH; ++y)
    for (int x = 0; x < kScreenW; ++x) img.setPixel(x, y, ScreenColour(x, y));
  return img;
}

// One message box as the dialog raised it: its text and the style number it passed.
struct Message {
  std::string text;
  int style;
};

// One user gesture on the frozen screen: a press, moves, a release or Esc.
struct Step {
  // Esc ignores at; RightPress presses the right button at it.
  enum Kind { Move, Press, Release, RightPress, Esc } kind;
  QPoint at;
};

class CaptureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each grab gets the coded picture with a geometry at the origin, which is why the overlay is
    // expected to cover exactly 0,0 to 320 x 200.
    platform::SetScreenGrabHandler([this] { return platform::ScreenShot{screen, QRect(0, 0, kScreenW, kScreenH)}; });
    platform::SetMessageBoxHandler([this](const std::string& text, int style) {
      messages.push_back({text, style});
      return platform::AnswerOk;
    });
    main.resize(200, 100);
    main.show();
    // Something else on the clipboard, to see whether the capture replaced it.
    cDIB marker;
    // Its width of 3 is what later shows that the capture left the clipboard alone.
    marker.Create(3, 3, 32);
    marker.CopyToClipboard();
  }
  void TearDown() override {
    platform::SetScreenGrabHandler(nullptr);
    platform::SetMessageBoxHandler(nullptr);
    // Unloading here means a checked option or a typed size never carries over into the next test.
    fCapture::Unload();
  }

  // Clicks 捕获! and, once the frozen screen is up, plays the steps on it.
  // marks, when set, looks at the marked screen after every step.
  void Capture(const std::vector<Step>& steps, const std::function<void(size_t, const QImage&)>& marks = nullptr) {
    fCapture& d = fCapture::Get();
    overlaySeen = false;
    QTimer poll;
    poll.setInterval(5);
    // The steps run from inside this timer, which fires while the click below is still being
    // handled; by the time ClickOn returns, the capture has ended and the results are ready to
    // check. If no overlay ever appears, the timer never stops and is destroyed with the function.
    QObject::connect(&poll, &QTimer::timeout, [&] {
      QWidget* o = d.Overlay();
      if (!o) return;
      poll.stop();
      overlaySeen = true;
      // The state is sampled once, at the first sight of the overlay, before any step plays.
      overlayCoversScreen = o->geometry() == QRect(0, 0, kScreenW, kScreenH) && o->cursor().shape() == Qt::BlankCursor;
      mainWhileCapturing = !main.isVisible() && !d.isVisible() && !main.isEnabled();
      for (size_t i = 0; i < steps.size(); ++i) {
        const Step& s = steps[i];
        switch (s.kind) {
          case Step::Move: test_input::Move(o, s.at, Qt::NoButton); break;
          case Step::Press: test_input::Press(o, s.at); break;
          case Step::RightPress: test_input::Press(o, s.at, Qt::RightButton); break;
          case Step::Release: test_input::Release(o, s.at); break;
          case Step::Esc: test_input::Key(o, Qt::Key_Escape); break;
        }
        // marks is called only while the overlay still exists, so a step that ends the capture may
        // get no call.
        if (marks && d.Overlay()) marks(i, d.MarkedScreen());
      }
    });
    poll.start();
    ClickOn(d.cmdCapture());
  }

  // The bitmap on the clipboard as the editor reads it back.
  bool ClipboardBitmap(cDIB& out) { return out.CreateFromClipboard() == 32; }
  void ExpectScreenArea(int x, int y, int w, int h) {
    cDIB got;
    ASSERT_TRUE(ClipboardBitmap(got));
    ASSERT_EQ(got.Width(), w);
    ASSERT_EQ(got.Height(), h);
    for (int j = 0; j < h; ++j)
      for (int i = 0; i < w; ++i) {
        const uint32_t p = reinterpret_cast<const uint32_t*>(got.hDIB()->ImageRow(j))[i];
        // Pixels beyond the right or bottom edge must be zero: a 48 x 48 area at 300,190 has 20
        // columns and 10 rows from the screen, and the rest is zero.
        const bool onScreen = x + i < kScreenW && y + j < kScreenH;
        ASSERT_EQ(p, onScreen ? ScreenColour(x + i, y + j) : 0u) << i << "," << j;
      }
  }

  QImage screen = CodedScreen();
  QWidget main;
  std::vector<Message> messages;
  bool overlaySeen = false, overlayCoversScreen = false, mainWhileCapturing = false;
};

TEST_F(CaptureTest, LoadsWithItsCaptionsLayoutAndAreaSize) {
  fCapture& d = fCapture::Get();
  EXPECT_EQ(d.windowTitle(), "屏幕捕获");
  EXPECT_EQ(d.size(), QSize(317, 144));
  EXPECT_FALSE(d.isVisible());
  EXPECT_EQ(d.fraOptions()->title(), "捕获区域");
  EXPECT_EQ(d.fraOptions()->geometry(), QRect(11, 8, 214, 125));
  const char* captions[6] = {"&16 x 16", "&24 x 24", "&32 x 32", "&48 x 48", "拖拽自定义", "自定义"};
  const QPoint places[6] = {{13, 25}, {13, 47}, {13, 69}, {13, 91}, {93, 25}, {93, 47}};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(d.optArea(i)->text(), QString::fromUtf8(captions[i]));
    EXPECT_EQ(d.optArea(i)->pos(), places[i]);
    EXPECT_FALSE(d.optArea(i)->isChecked());
  }
  EXPECT_EQ(d.lblWidth()->pos(), QPoint(111, 71));
  EXPECT_EQ(d.ucWidth()->pos(), QPoint(146, 67));
  EXPECT_EQ(d.lblHeight()->pos(), QPoint(111, 95));
  EXPECT_EQ(d.ucHeight()->pos(), QPoint(146, 91));
  EXPECT_FALSE(d.lblWidth()->isEnabled());
  EXPECT_FALSE(d.lblHeight()->isEnabled());
  EXPECT_EQ(d.cmdCapture()->text(), "捕获!");
  EXPECT_EQ(d.cmdCapture()->geometry(), QRect(235, 14, 70, 26));
  EXPECT_TRUE(d.cmdCapture()->isDefault());
  EXPECT_EQ(d.cmdCancel()->text(), "取消");
  EXPECT_EQ(d.cmdCancel()->geometry(), QRect(235, 44, 70, 26));
  // The custom size reaches the screen's size and starts at 64 x 64, which is also the first area.
  const QSize s = platform::ScreenSize();
  EXPECT_EQ(d.ucWidth()->Max(), s.width());
  EXPECT_EQ(d.ucHeight()->Max(), s.height());
  EXPECT_EQ(d.ucWidth()->Value(), 64);
  EXPECT_EQ(d.ucHeight()->Value(), 64);
  // No option is checked yet, so the area taken is the custom size: 64 x 64 from the press at
  // 10,20.
  d.Start(&main);
  Capture({{Step::Press, {10, 20}}, {Step::Release, {10, 20}}});
  ExpectScreenArea(10, 20, 64, 64);
}

TEST_F(CaptureTest, ShowingDisablesTheMainWindowAndHidingEnablesIt) {
  fCapture& d = fCapture::Get();
  struct Case {
    const char* what;
    std::function<void()> end;
  } cases[] = {{"Cancel", [&] { ClickOn(d.cmdCancel()); }},
               {"Esc", [&] { test_input::Key(&d, Qt::Key_Escape); }},
               {"close box", [&] { d.close(); }}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fCapture::Get().Start(&main);
    EXPECT_TRUE(fCapture::Get().isVisible());
    EXPECT_TRUE(fCapture::Get().isEnabled());
    EXPECT_FALSE(main.isEnabled());
    // An option is checked in every case, so what is checked afterwards shows whether the dialog
    // was unloaded; the close box comes last.
    ClickOption(fCapture::Get().optArea(2));
    c.end();
    EXPECT_FALSE(d.isVisible());
    EXPECT_TRUE(main.isEnabled());
  }
  // Only the close box unloaded the dialog: the option is gone with it.
  EXPECT_FALSE(fCapture::Get().optArea(2)->isChecked());
  fCapture::Get().Start(&main);
  ClickOption(fCapture::Get().optArea(1));
  ClickOn(fCapture::Get().cmdCancel());
  EXPECT_TRUE(fCapture::Get().optArea(1)->isChecked()) << "a hidden dialog keeps its option";
}

TEST_F(CaptureTest, TheCustomOptionEnablesTheSizeBoxes) {
  fCapture& d = fCapture::Get();
  d.Start(&main);
  ClickOption(d.optArea(5));
  for (QWidget* w : std::vector<QWidget*>{d.lblWidth(), d.lblHeight(), d.ucWidth(), d.ucHeight()})
    EXPECT_TRUE(w->isEnabled());
  // Choosing the custom option also puts the focus in the width box's text field.
  EXPECT_EQ(d.focusWidget(), d.ucWidth()->txtValue());
  ClickOption(d.optArea(4));
  for (QWidget* w : std::vector<QWidget*>{d.lblWidth(), d.lblHeight(), d.ucWidth(), d.ucHeight()})
    EXPECT_FALSE(w->isEnabled());
}

// Where the area lies and how large it is, for each kind of area.
TEST_F(CaptureTest, CopiesTheChosenAreaOfTheScreenToTheClipboard) {
  // Corners are inclusive: the drag from 100,100 to 90,120 spans x 90 to 100 and y 100 to 120,
  // giving 11 x 21; moves between the press and the release do not count.
  struct Case {
    const char* name;
    int option;
    QSize custom;
    std::vector<Step> steps;
    QRect area;
  } cases[] = {
      // A fixed square's top-left corner is where the user pressed.
      {"32 x 32", 2, {}, {{Step::Move, {60, 40}}, {Step::Press, {50, 30}}, {Step::Release, {50, 30}}}, {50, 30, 32, 32}},
      {"16 x 16 released elsewhere", 0, {}, {{Step::Press, {5, 6}}, {Step::Move, {70, 80}}, {Step::Release, {70, 80}}},
       {5, 6, 16, 16}},
      // Dragged: both corners belong to it, whichever way the drag went.
      {"dragged up and left", 4, {}, {{Step::Press, {100, 100}}, {Step::Move, {95, 110}}, {Step::Release, {90, 120}}},
       {90, 100, 11, 21}},
      {"dragged to the same pixel", 4, {}, {{Step::Press, {7, 8}}, {Step::Release, {7, 8}}}, {7, 8, 1, 1}},
      // A right press moves the corner but starts nothing; the left press then fixes it.
      {"custom 7 x 3", 5, {7, 3}, {{Step::RightPress, {1, 1}}, {Step::Press, {200, 150}}, {Step::Release, {200, 150}}},
       {200, 150, 7, 3}},
      {"48 x 48 over the screen's edge", 3, {}, {{Step::Press, {300, 190}}, {Step::Release, {300, 190}}},
       {300, 190, 48, 48}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    messages.clear();
    fCapture& d = fCapture::Get();
    d.Start(&main);
    ClickOption(d.optArea(c.option));
    // Only the custom option reads the size boxes, so the sizes are set for it alone.
    if (c.option == 5) {
      d.ucWidth()->SetValue(c.custom.width());
      d.ucHeight()->SetValue(c.custom.height());
    }
    Capture(c.steps);
    // The sampled flags below mean something only once the overlay was seen.
    ASSERT_TRUE(overlaySeen);
    EXPECT_TRUE(overlayCoversScreen);
    EXPECT_TRUE(mainWhileCapturing) << "the main window and the dialog are hidden, the main window disabled";
    ExpectScreenArea(c.area.x(), c.area.y(), c.area.width(), c.area.height());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "Bitmap (" + std::to_string(c.area.width()) + "x" + std::to_string(c.area.height()) +
                                    " pixels) successfully captured to Clipboard.");
    EXPECT_EQ(messages[0].style, 64);
    EXPECT_FALSE(d.isVisible());
    EXPECT_FALSE(d.Overlay());
    EXPECT_TRUE(main.isEnabled());
    EXPECT_TRUE(main.isVisible());
    EXPECT_FALSE(main.isMinimized());
  }
}

TEST_F(CaptureTest, TheMarksAreInvertedAndLeaveNoTrace) {
  fCapture& d = fCapture::Get();
  d.Start(&main);
  ClickOption(d.optArea(0));
  // Inverting flips the three colour bytes and keeps alpha.
  auto inverted = [&](const QImage& m, int x, int y) {
    return m.pixel(x, y) == (ScreenColour(x, y) ^ 0x00FFFFFFu);
  };
  auto untouched = [&](const QImage& m, int x, int y) { return m.pixel(x, y) == ScreenColour(x, y); };
  std::vector<std::string> seen;
  Capture({{Step::Move, {20, 30}}, {Step::Move, {40, 50}}, {Step::Press, {40, 50}}, {Step::Release, {40, 50}}},
          [&](size_t step, const QImage& m) {
            // The 16 x 16 frame at 20,30 spans 20 to 35 each way: 35 is its last column and row,
            // 36 lies outside, and 25,35 is inside and untouched.
            if (step == 0) {
              // The 16 x 16 frame's outline, inside the rectangle, once each.
              EXPECT_TRUE(inverted(m, 20, 30));
              EXPECT_TRUE(inverted(m, 35, 30));
              EXPECT_TRUE(inverted(m, 35, 45));
              EXPECT_TRUE(untouched(m, 36, 30));
              EXPECT_TRUE(untouched(m, 25, 35));
              seen.push_back("frame");
            } else if (step == 1) {
              EXPECT_TRUE(untouched(m, 20, 30)) << "the frame moved with the pointer";
              EXPECT_TRUE(inverted(m, 40, 50));
              seen.push_back("moved");
            }
          });
  EXPECT_EQ(seen, (std::vector<std::string>{"frame", "moved"}));
  ExpectScreenArea(40, 50, 16, 16);

  // Dragging: a crosshair whose centre keeps its colour, and a rubber band once pressed.
  seen.clear();
  d.Start(&main);
  ClickOption(d.optArea(4));
  Capture({{Step::Move, {60, 60}}, {Step::Press, {60, 60}}, {Step::Move, {80, 70}}, {Step::Release, {80, 70}}},
          [&](size_t step, const QImage& m) {
            // The crosshair arms reach 5 pixels from the centre, from 55 to 65, with 66 untouched.
            if (step == 0) {
              EXPECT_TRUE(untouched(m, 60, 60));
              for (QPoint p : {QPoint(55, 60), QPoint(65, 60), QPoint(60, 55), QPoint(60, 65)})
                EXPECT_TRUE(inverted(m, p.x(), p.y()));
              EXPECT_TRUE(untouched(m, 66, 60));
              seen.push_back("crosshair");
            } else if (step == 2) {
              EXPECT_TRUE(untouched(m, 55, 60)) << "the old crosshair is gone";
              EXPECT_TRUE(inverted(m, 70, 60)) << "the band's top edge";
              EXPECT_TRUE(inverted(m, 60, 65)) << "the band's left edge";
              EXPECT_TRUE(untouched(m, 70, 65));
              seen.push_back("band");
            }
          });
  EXPECT_EQ(seen, (std::vector<std::string>{"crosshair", "band"}));
  ExpectScreenArea(60, 60, 21, 11);
}

TEST_F(CaptureTest, EscGivesUpWithoutTouchingTheClipboard) {
  main.showMaximized();
  fCapture& d = fCapture::Get();
  d.Start(&main);
  ClickOption(d.optArea(2));
  // Esc comes after a press, with a capture already begun, and still ends it with no message.
  Capture({{Step::Move, {10, 10}}, {Step::Press, {10, 10}}, {Step::Esc, {}}});
  ASSERT_TRUE(overlaySeen);
  EXPECT_TRUE(messages.empty());
  cDIB got;
  ASSERT_TRUE(ClipboardBitmap(got));
  EXPECT_EQ(got.Width(), 3) << "the bitmap that was there stays";
  EXPECT_FALSE(d.isVisible());
  EXPECT_FALSE(d.Overlay());
  EXPECT_TRUE(main.isEnabled());
  EXPECT_EQ(main.windowState(), Qt::WindowNoState) << "normal, also after being maximised";
}

TEST_F(CaptureTest, AScreenTheDisplayRefusesToGrabGivesTheErrorMessage) {
  // An empty ScreenShot makes the grab fail: no overlay shows, so Capture plays nothing, and one
  // error message is raised while the clipboard keeps its marker.
  platform::SetScreenGrabHandler([] { return platform::ScreenShot{}; });
  fCapture& d = fCapture::Get();
  d.Start(&main);
  ClickOption(d.optArea(2));
  Capture({});
  EXPECT_FALSE(overlaySeen);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].text, "Unexpexted error capturing area to Clipboard.");
  EXPECT_EQ(messages[0].style, 48);
  cDIB got;
  ASSERT_TRUE(ClipboardBitmap(got));
  EXPECT_EQ(got.Width(), 3);
  EXPECT_TRUE(main.isEnabled());
  EXPECT_TRUE(main.isVisible());
  EXPECT_FALSE(main.isMinimized());
  EXPECT_FALSE(d.isVisible());
}

}  // namespace
