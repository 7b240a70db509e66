/*
 * Drives ucSlider through its setters, simulated mouse input and a replacement input box, and
 * checks the thumb position, the painted pixels and the order of its Change, MouseDown and MouseUp
 * signals. The Slider fixture logs every signal into events and every Change value into changes,
 * so tests compare whole sequences. The thumb is 7 columns wide, and its travel is the width less
 * the two frame pixels and the thumb: 87 − 2 − 7 = 78. Setting a value within Max puts the left
 * edge at 1 + round(value / Max × travel), and dragging reverses that formula.
 */
#include "widgets/ucSlider.h"

#include <gtest/gtest.h>

#include <QImage>
#include <string>
#include <vector>

#include "MouseKeyInput.h"
#include "platform/Rounding.h"
#include "platform/Edge.h"
#include "platform/SysColor.h"

using namespace test_input;

namespace {

// The host's slider: 87 pixels wide (thumb travel 78), Max 255.
struct Slider {
  // The widget under test; each test case builds a fresh one.
  ucSlider w;
  // Signal names in arrival order, so ordering such as Change before MouseDown can be checked.
  std::vector<std::string> events;
  // Only the Change payloads, widened from uint8_t to int for easy comparison.
  std::vector<int> changes;
  Slider(int width = 87, int height = 14) {
    w.resize(width, height);
    w.SetMax(255);
    w.show();
    QObject::connect(&w, &ucSlider::Change, [this](uint8_t v) {
      changes.push_back(v);
      events.push_back("Change");
    });
    QObject::connect(&w, &ucSlider::MouseDown, [this] { events.push_back("MouseDown"); });
    QObject::connect(&w, &ucSlider::MouseUp, [this] { events.push_back("MouseUp"); });
  }
  // Renders the widget and converts to RGB32 so pixel() values compare directly with system
  // colours.
  QImage Pixels() { return w.grab().toImage().convertToFormat(QImage::Format_RGB32); }
};

// Grey level of a pixel, used to check that the track gradient darkens from left to right.
int Grey(QRgb c) { return qGray(c); }

}  // namespace

TEST(ucSlider, ValueSetterPlacesThumbByMax) {
  struct Case {
    int max, value, left;
  } cases[] = {{255, 255, 79}, {255, 128, 40}, {255, 0, 1}, {255, 1, 1},
               // A value above Max keeps the thumb on the track.
               {100, 200, 79},
               // Max 0 would divide by zero; the thumb is measured against 255.
               {0, 255, 79}};
  // Worked example: 128 / 255 × 78 = 39.15, which rounds to 39, so left is 40. A value of 1 gives
  // 0.3, which rounds to 0, so it shares left 1 with value 0.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "max " << c.max << " value " << c.value);
    Slider s;
    s.w.SetMax(c.max);
    s.w.SetValue(uint8_t(c.value == 0 ? 9 : 0));  // start elsewhere so the setting is a change
    s.w.SetValue(uint8_t(c.value));
    // right is left + 7, so the thumb covers left to right − 1, seven columns.
    EXPECT_EQ(s.w.ThumbRect().left, c.left);
    EXPECT_EQ(s.w.ThumbRect().right, c.left + 7);
    EXPECT_EQ(s.w.Value(), c.value);
  }
}

TEST(ucSlider, SettingTheSameValueRaisesNothing) {
  Slider s;
  s.w.SetValue(50);
  s.w.SetValue(50);
  // The repeated 50 adds nothing, because only a real change raises Change.
  EXPECT_EQ(s.changes, (std::vector<int>{50}));
  s.w.SetValue(0);
  EXPECT_EQ(s.changes, (std::vector<int>{50, 0}));
}

TEST(ucSlider, ResizeKeepsThumbAtRememberedValue) {
  Slider s;
  s.w.SetValue(255);
  s.w.resize(107, 14);  // travel 98
  // 1 + 98 = 99: the stored value, not the old pixel position, decides the new place.
  EXPECT_EQ(s.w.ThumbRect().left, 99);
  EXPECT_EQ(s.w.ThumbRect().bottom, 13);
}

TEST(ucSlider, DrawsGradientTrackThumbAndFrame) {
  Slider s;
  s.w.SetValue(128);  // thumb at columns 40 to 46
  const QImage img = s.Pixels();
  const int y = 7;
  // Inside the one-pixel frame the track runs from nearly white to nearly black.
  EXPECT_GE(Grey(img.pixel(1, y)), 250);
  EXPECT_LE(Grey(img.pixel(85, y)), 5);
  int previous = 256;
  for (int x = 1; x <= 85; ++x) {
    // Columns 40 to 46 are the thumb, which is not part of the gradient.
    if (x >= 40 && x < 47) continue;
    const int g = Grey(img.pixel(x, y));
    EXPECT_LE(g, previous) << "column " << x;
    previous = g;
  }
  // The thumb: raised edge around a button-face middle.
  EXPECT_EQ(img.pixel(43, y), platform::SysQColor(platform::COLOR_BTNFACE).rgb());
  EXPECT_EQ(img.pixel(40, y), platform::SysQColor(platform::COLOR_BTNHIGHLIGHT).rgb());
  EXPECT_EQ(img.pixel(46, y), platform::SysQColor(platform::COLOR_BTNSHADOW).rgb());
  // The sunken frame: shadow at the top left, highlight at the bottom right.
  EXPECT_EQ(img.pixel(0, y), platform::SysQColor(platform::COLOR_BTNSHADOW).rgb());
  EXPECT_EQ(img.pixel(86, y), platform::SysQColor(platform::COLOR_BTNHIGHLIGHT).rgb());
  EXPECT_EQ(img.pixel(20, 13), platform::SysQColor(platform::COLOR_BTNHIGHLIGHT).rgb());
}

TEST(ucSlider, DisabledShowsFlatTrackAndIgnoresMouse) {
  Slider s;
  s.w.SetEnabled(false);
  const QImage img = s.Pixels();
  const QRgb face = platform::SysQColor(platform::COLOR_BTNFACE).rgb();
  // Disabled, every column inside the frame is plain button face, with no gradient.
  for (int x = 1; x <= 85; ++x) EXPECT_EQ(img.pixel(x, 7), face) << "column " << x;
  EXPECT_EQ(img.pixel(0, 7), platform::SysQColor(platform::COLOR_BTNSHADOW).rgb());

  bool asked = false;
  s.w.SetInputBox([&](QWidget*, const std::string&, const std::string&) {
    asked = true;
    return std::string("200");
  });
  // Track press, drag, release and right-click: none may raise a signal, move the value or open
  // the input box.
  Press(&s.w, {60, 7});
  Move(&s.w, {70, 7});
  Release(&s.w, {70, 7});
  Press(&s.w, {60, 7}, Qt::RightButton);
  EXPECT_TRUE(s.events.empty());
  EXPECT_FALSE(asked);
  EXPECT_EQ(s.w.Value(), 0);
}

TEST(ucSlider, DragPinsAtBothEnds) {
  Slider s;
  // Grab the thumb (left 1) two pixels in.
  Press(&s.w, {3, 7});
  EXPECT_EQ(s.events, (std::vector<std::string>{"MouseDown"}));
  // Far past the right end, the thumb stops at 1 + 78 = 79 and the value at Max.
  Move(&s.w, {500, 7});
  EXPECT_EQ(s.w.ThumbRect().left, 79);
  EXPECT_EQ(s.w.Value(), 255);
  Move(&s.w, {600, 7});  // no change: no event
  Move(&s.w, {-50, 7});
  EXPECT_EQ(s.w.ThumbRect().left, 1);
  EXPECT_EQ(s.w.Value(), 0);
  Move(&s.w, {42, 7});  // left 40, value round(39 / 78 x 255) = 128 (127.5 to even)
  EXPECT_EQ(s.w.ThumbRect().left, 40);
  EXPECT_EQ(s.w.Value(), 128);
  Release(&s.w, {42, 7});
  // A motion event with no button held after the release must not move the thumb.
  Move(&s.w, {70, 7}, Qt::NoButton);  // the drag has ended
  EXPECT_EQ(s.w.Value(), 128);
  EXPECT_EQ(s.changes, (std::vector<int>{255, 0, 128}));
  EXPECT_EQ(s.events.back(), "MouseUp");
}

TEST(ucSlider, GrabbedThumbStaysUntilThePointerMoves) {
  Slider s;
  s.w.SetValue(128);  // thumb at 40 to 46
  s.changes.clear();
  s.events.clear();
  // Grabbing at the first, middle and last thumb column must not make the thumb jump.
  for (int x : {40, 43, 46}) {
    SCOPED_TRACE(x);
    Press(&s.w, {double(x), 7});
    Move(&s.w, {double(x), 7});
    EXPECT_EQ(s.w.ThumbRect().left, 40);
    // Left 45 gives round(44 / 78 × 255) = round(143.8) = 144; moving back to left 40 gives 128
    // again.
    Move(&s.w, {double(x + 5), 7});
    EXPECT_EQ(s.w.ThumbRect().left, 45);  // the grabbed pixel stays under the pointer
    Move(&s.w, {double(x), 7});
    Release(&s.w, {double(x), 7});
  }
  EXPECT_EQ(s.w.Value(), 128);
  // Each grab adds one excursion to 144 and one return to 128, and the moves onto the grabbed
  // pixel add nothing.
  EXPECT_EQ(s.changes, (std::vector<int>{144, 128, 144, 128, 144, 128}));
}

TEST(ucSlider, ClickOnTrackJumpsThumbBeforeMouseDown) {
  Slider s;
  // Value 0 puts the thumb at columns 1 to 7, so column 44 is on the track.
  Press(&s.w, {44, 7});
  EXPECT_EQ(s.w.ThumbRect().left, 40);  // 4 pixels left of the pointer
  EXPECT_EQ(s.events, (std::vector<std::string>{"Change", "MouseDown"}));
  EXPECT_EQ(s.changes, (std::vector<int>{128}));
  Release(&s.w, {44, 7});
  EXPECT_EQ(s.events, (std::vector<std::string>{"Change", "MouseDown", "MouseUp"}));
  // A second click at the same place changes nothing, so only the mouse events come.
  Press(&s.w, {44, 7});
  EXPECT_EQ(s.changes.size(), 1u);
}

TEST(ucSlider, NarrowSliderNeverDividesByZero) {
  // 9 = 2 frame pixels + 7 thumb columns, so the travel is 0 and the value must stay 0 rather than
  // divide by zero.
  Slider s(9, 14);  // no travel at all
  Press(&s.w, {5, 7});
  Move(&s.w, {20, 7});
  EXPECT_EQ(s.w.ThumbRect().left, 1);
  EXPECT_EQ(s.w.Value(), 0);
}

TEST(ucSlider, InputBoxAnswers) {
  struct Case {
    int max;
    const char* answer;
    int expected;  // -1: unchanged
  } cases[] = {{255, "200", 200}, {255, "300", -1},   {255, "-1", -1},     {255, "abc", -1},
               {255, "", -1},     {255, "12.5", 12},  {255, "13.5", 14},   {255, " 7 ", 7},
               {255, "255", 255}, {255, "0x10", -1},  {255, "1e2", 100},   {255, "255.4", -1},
               {100, "150", -1},  {400, "300", 255}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "max " << c.max << " answer '" << c.answer << "'");
    Slider s;
    s.w.SetMax(c.max);
    // A known start value gives the dialog's default text and the baseline for refused answers.
    s.w.SetValue(33);
    s.changes.clear();
    std::string prompt, defaultText;
    s.w.SetInputBox([&](QWidget*, const std::string& p, const std::string& d) {
      prompt = p;
      defaultText = d;
      return std::string(c.answer);
    });
    // A right click opens the input box with the prompt and the current value.
    Press(&s.w, {60, 7}, Qt::RightButton);
    EXPECT_EQ(prompt, "Enter new value [0-" + std::to_string(c.max) + "]");
    EXPECT_EQ(defaultText, "33");
    if (c.expected < 0) {
      EXPECT_EQ(s.w.Value(), 33);
      EXPECT_TRUE(s.changes.empty());
    } else {
      EXPECT_EQ(s.w.Value(), c.expected);
      EXPECT_EQ(s.changes, (std::vector<int>{c.expected}));
    }
  }
}

TEST(ucSlider, PointerIsTheHandCursor) {
  ucSlider w;
  // The pointer is a 32 × 32 bitmap cursor whose hot spot is at (5, 0).
  ASSERT_EQ(w.cursor().shape(), Qt::BitmapCursor);
  EXPECT_EQ(w.cursor().pixmap().size(), QSize(32, 32));
  EXPECT_EQ(w.cursor().hotSpot(), QPoint(5, 0));
}
