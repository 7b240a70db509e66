// The screen capture on a real X server: the test starts its own Xvfb and
// runs the capture in a copy of this test program connected to it, where a
// window with a known picture is on the screen and xdotool moves and clicks
// the real pointer.
#include "app/fCapture.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTimer>
#include <QWindow>
#include <cstdlib>
#include <string>
#include <vector>

#include "imaging/cDIB.h"
#include "platform/MessageBox.h"
#include "support/XvfbServer.h"
#include "tests/app/DialogInput.h"

namespace {

constexpr const char* kChildVariable = "VEXA_CAPTURE_ON_SCREEN";
constexpr int kPictureX = 100, kPictureY = 80, kPictureW = 120, kPictureH = 90;

uint32_t PictureColour(int x, int y) { return 0xFF000000u | uint32_t(x * 2) << 16 | uint32_t(y * 2) << 8 | 0x33; }

// A window without a frame that shows the known picture at a known place.
class PictureWindow : public QWidget {
 public:
  PictureWindow() : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint) {
    setGeometry(kPictureX, kPictureY, kPictureW, kPictureH);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QImage img(kPictureW, kPictureH, QImage::Format_RGB32);
    for (int y = 0; y < kPictureH; ++y)
      for (int x = 0; x < kPictureW; ++x) img.setPixel(x, y, PictureColour(x, y));
    QPainter(this).drawImage(0, 0, img);
  }
};

void Wait(int ms) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Clicks 捕获! and, once the frozen screen is up, has xdotool act as the user.
void CaptureWithPointer(const QStringList& xdotool) {
  fCapture& d = fCapture::Get();
  QTimer poll;
  poll.setInterval(10);
  QProcess user;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (!d.Overlay() || !d.Overlay()->isVisible()) return;
    poll.stop();
    // The grabs take a moment to reach the server.
    QTimer::singleShot(200, [&] { user.start("xdotool", xdotool); });
  });
  poll.start();
  test_input::ClickOn(d.cmdCapture());
  user.waitForFinished(5000);
}

bool ClipboardHoldsPicture(int screenX, int screenY, int w, int h, std::string& why) {
  cDIB got;
  if (got.CreateFromClipboard() != 32) return why = "no 32-bit bitmap on the clipboard", false;
  if (got.Width() != w || got.Height() != h)
    return why = "size " + std::to_string(got.Width()) + "x" + std::to_string(got.Height()), false;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const uint32_t p = reinterpret_cast<const uint32_t*>(got.hDIB()->ImageRow(y))[x];
      const uint32_t expected = PictureColour(screenX + x - kPictureX, screenY + y - kPictureY);
      if (p != expected) return why = "pixel " + std::to_string(x) + "," + std::to_string(y), false;
    }
  return true;
}

}  // namespace

TEST(CaptureOnScreen, CopiesTheScreenUnderTheAreaToTheClipboard) {
  if (std::getenv(kChildVariable)) GTEST_SKIP() << "this is the copy that runs on the X server";
  if (QStandardPaths::findExecutable("Xvfb").isEmpty()) GTEST_SKIP() << "Xvfb is not installed";
  if (QStandardPaths::findExecutable("xdotool").isEmpty()) GTEST_SKIP() << "xdotool is not installed";
  QProcess child;
  bool finished = false;
  {
    const test_x::XvfbServer server;
    ASSERT_GE(server.Display(), 0) << "Xvfb did not start";
    child.setProcessEnvironment(test_x::EnvironmentOn(server, kChildVariable));
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=CaptureOnScreenChild.*"});
    finished = child.waitForFinished(120000);
    if (!finished) child.kill();
  }
  ASSERT_TRUE(finished);
  const QString output = QString::fromLocal8Bit(child.readAll());
  EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
  EXPECT_TRUE(output.contains("[  PASSED  ] 2 tests")) << output.toStdString();
}

// The copy on the X server: the known picture on the screen, a stand-in for
// the main window, and message boxes answered and recorded.
class CaptureOnScreenChild : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv(kChildVariable)) GTEST_SKIP() << "runs on the X server that CaptureOnScreen starts";
    platform::SetMessageBoxHandler([this](const std::string& text, int) {
      messages.push_back(text);
      return platform::AnswerOk;
    });
    picture.show();
  }
  void TearDown() override {
    platform::SetMessageBoxHandler(nullptr);
    fCapture::Unload();
  }
  // Shows the main window over r once the picture is on the screen.
  void ShowMain(const QRect& r) {
    WaitUntilExposed(picture);
    main.setGeometry(r);
    main.show();
    WaitUntilExposed(main);
    Wait(300);
  }
  static void WaitUntilExposed(QWidget& w) {
    for (int i = 0; i < 200 && !(w.windowHandle() && w.windowHandle()->isExposed()); ++i) Wait(10);
  }

  std::vector<std::string> messages;
  PictureWindow picture;
  QWidget main;
};

TEST_F(CaptureOnScreenChild, FixedDraggedAndEscapedCaptures) {
  ShowMain(QRect(420, 330, 160, 100));
  fCapture& d = fCapture::Get();
  d.Start(&main);
  test_input::ClickOption(d.optArea(2));
  CaptureWithPointer({"mousemove", "130", "95", "click", "1"});
  std::string why;
  EXPECT_TRUE(ClipboardHoldsPicture(130, 95, 32, 32, why)) << why;
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], "Bitmap (32x32 pixels) successfully captured to Clipboard.");
  EXPECT_TRUE(main.isEnabled());

  d.Start(&main);
  test_input::ClickOption(d.optArea(4));
  CaptureWithPointer({"mousemove", "150", "140", "mousedown", "1", "mousemove", "120", "100", "mousemove", "110",
                      "90", "mouseup", "1"});
  EXPECT_TRUE(ClipboardHoldsPicture(110, 90, 41, 51, why)) << why;
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[1], "Bitmap (41x51 pixels) successfully captured to Clipboard.");

  d.Start(&main);
  test_input::ClickOption(d.optArea(0));
  CaptureWithPointer({"mousemove", "200", "150", "key", "Escape"});
  EXPECT_TRUE(ClipboardHoldsPicture(110, 90, 41, 51, why)) << "Esc leaves the clipboard as it was: " << why;
  EXPECT_EQ(messages.size(), 2u);
  EXPECT_FALSE(d.isVisible());
  EXPECT_TRUE(main.isEnabled());
}

TEST_F(CaptureOnScreenChild, TheEditorsWindowsLeaveTheScreenBeforeTheGrabAndComeBack) {
  // No window manager runs here, so nothing would minimise the main window:
  // it and the dialog lie over the picture where the area is taken.
  ShowMain(QRect(100, 80, 60, 40));
  fCapture& d = fCapture::Get();
  d.Start(&main);
  d.move(150, 110);
  WaitUntilExposed(d);
  Wait(300);
  test_input::ClickOption(d.optArea(2));
  CaptureWithPointer({"mousemove", "130", "95", "click", "1"});
  std::string why;
  EXPECT_TRUE(ClipboardHoldsPicture(130, 95, 32, 32, why)) << why;
  EXPECT_EQ(messages.size(), 1u);
  EXPECT_TRUE(main.isVisible());
  EXPECT_FALSE(main.isMinimized());
  EXPECT_TRUE(main.isEnabled());
  EXPECT_EQ(main.geometry(), QRect(100, 80, 60, 40));
  EXPECT_FALSE(d.isVisible());
}
