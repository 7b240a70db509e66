/*
 * Exercises ucUpDownBox through its text child and its bar. The tests cover key filtering,
 * clamping to Min and Max, falling back to Min on text that is not a number, stepping with keys
 * and bar arrows, Change handlers that re-enter the box, layout, enabled state, grey drawing,
 * focus and alignment. Most tests build a Box, which sets the range, shows the widget and counts
 * every Change signal. Each test zeroes that count after setup, so only the action under test is
 * measured. Keys and typing go through the test_input helpers, the way a user's input would.
 */
#include "widgets/ucUpDownBox.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QLineEdit>
#include <QScrollBar>

#include "MouseKeyInput.h"
#include "platform/SysColor.h"

using namespace test_input;

namespace {

// Showing the widget gives it real geometry and lets it take focus, which the layout, focus and
// caret tests depend on.
struct Box {
  ucUpDownBox w;
  int changes = 0;
  explicit Box(int min = 0, int max = 255) {
    w.SetMin(min);
    w.SetMax(max);
    w.resize(60, 20);
    w.show();
    // The lambda captures this, so a Box must stay at the address where it was built; none is ever
    // copied or moved.
    QObject::connect(&w, &ucUpDownBox::Change, [this] { ++changes; });
  }
  QLineEdit* Text() { return w.txtValue(); }
  QString Shown() { return w.txtValue()->text(); }
  // Replaces the whole text as typing over a selection does.
  void TypeOver(const QString& s) {
    // Selecting first makes the first typed character replace the old value rather than insert
    // into it.
    Text()->selectAll();
    Type(Text(), s);
  }
};

}  // namespace

TEST(ucUpDownBox, NewBoxShowsMinAndDefaults) {
  ucUpDownBox w;
  EXPECT_EQ(w.txtValue()->text(), "0");
  EXPECT_EQ(w.Min(), 0);
  EXPECT_EQ(w.Max(), 100);
  EXPECT_EQ(w.BorderStyle(), 1);
  EXPECT_EQ(w.BackColor(), 0x80000005u);
  EXPECT_EQ(w.ForeColor(), 0x80000008u);
  EXPECT_EQ(w.Value(), 0);
}

TEST(ucUpDownBox, KeyFilterTakesDigitsMinusAndBackspaceOnly) {
  Box b(-50, 255);
  b.Text()->setText("12");
  b.Text()->end(false);
  // Setting the text can raise Change itself, so the count starts from zero only after it.
  b.changes = 0;
  Type(b.Text(), "a");
  Type(b.Text(), ".");
  Type(b.Text(), " ");
  Type(b.Text(), "+");
  EXPECT_EQ(b.Shown(), "12");
  EXPECT_EQ(b.changes, 0);
  Type(b.Text(), "3");
  EXPECT_EQ(b.Shown(), "123");
  Key(b.Text(), Qt::Key_Backspace, "\b");
  EXPECT_EQ(b.Shown(), "12");
  b.Text()->home(false);
  Type(b.Text(), "-");
  EXPECT_EQ(b.Shown(), "-12");
  // Three edits changed the text: "3", the Backspace and the leading "-". The four rejected keys
  // add nothing.
  EXPECT_EQ(b.changes, 3);
}

TEST(ucUpDownBox, DeleteRemovesTheCharacterAfterTheCaret) {
  Box b;
  b.Text()->setText("123");
  b.Text()->setCursorPosition(1);
  b.changes = 0;
  // With the caret at 1 in "123", Delete removes the "2".
  Key(b.Text(), Qt::Key_Delete, QString(QChar(0x7F)));
  EXPECT_EQ(b.Shown(), "13");
  EXPECT_EQ(b.changes, 1);
}

// Dialogs and the main window move the focus to the box itself.
TEST(ucUpDownBox, FocusOnTheBoxGoesToItsText) {
  QWidget host;
  QLineEdit other(&host);
  ucUpDownBox box(&host);
  box.move(0, 30);
  host.show();
  QApplication::setActiveWindow(&host);
  other.setFocus();
  ASSERT_TRUE(other.hasFocus());
  // The focus is given to the box, yet the test expects it to land on the text child.
  box.setFocus();
  EXPECT_TRUE(box.txtValue()->hasFocus());
  EXPECT_EQ(QApplication::focusWidget(), box.txtValue());
}

TEST(ucUpDownBox, TypingPastMaxClampsWithCaretAtEnd) {
  Box b(0, 255);
  b.TypeOver("300");
  EXPECT_EQ(b.Shown(), "255");
  EXPECT_FALSE(b.Text()->hasSelectedText());
  EXPECT_EQ(b.Text()->cursorPosition(), 3);
  // "3", "30", then "300": its clamp raises Change twice.
  EXPECT_EQ(b.changes, 4);
  EXPECT_EQ(b.w.Value(), 255);
}

TEST(ucUpDownBox, NonNumericTextFallsBackToMinSelected) {
  struct Case {
    const char* name;
    int min;
    void (*act)(QLineEdit*);
  } cases[] = {
      {"delete all", 0, [](QLineEdit* t) { t->selectAll(); Key(t, Qt::Key_Delete); }},
      {"backspace all", 5, [](QLineEdit* t) { t->selectAll(); Key(t, Qt::Key_Backspace, "\b"); }},
      {"lone minus", 0, [](QLineEdit* t) { t->selectAll(); Type(t, "-"); }},
      {"pasted letters", 3, [](QLineEdit* t) { t->setText("1x"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Box b(c.min, 100);
    // Starting from 42 makes every case's final text differ from Min, so the fall-back must
    // actually rewrite the text.
    b.w.SetValue(42);
    b.changes = 0;
    c.act(b.Text());
    EXPECT_EQ(b.Shown(), QString::number(c.min));
    EXPECT_EQ(b.Text()->selectedText(), QString::number(c.min));
    // Each case counts exactly one Change, even though an action such as Delete passes through
    // empty text before Min is written.
    EXPECT_EQ(b.changes, 1);
  }
}

TEST(ucUpDownBox, BelowMinClampsSelected) {
  Box b(10, 100);
  b.TypeOver("5");
  EXPECT_EQ(b.Shown(), "10");
  EXPECT_EQ(b.Text()->selectedText(), "10");
  // Typing "5" counts once, and its clamp up to 10 counts once more.
  EXPECT_EQ(b.changes, 2);
}

TEST(ucUpDownBox, ArrowsAndKeysStepInsideTheRange) {
  Box b(0, 3);
  b.w.SetValue(1);
  b.changes = 0;
  // Up key and the bar's up arrow add one; Down key and the down arrow take one.
  Key(b.Text(), Qt::Key_Up);
  EXPECT_EQ(b.Shown(), "2");
  b.w.ucBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);  // up arrow
  EXPECT_EQ(b.Shown(), "3");
  EXPECT_EQ(b.changes, 2);
  EXPECT_EQ(b.w.ucBar()->value(), 0);  // back at rest
  // At Max nothing changes, but the text is selected.
  b.Text()->deselect();
  Key(b.Text(), Qt::Key_Up);
  b.w.ucBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
  EXPECT_EQ(b.Shown(), "3");
  EXPECT_EQ(b.Text()->selectedText(), "3");
  EXPECT_EQ(b.changes, 2);

  Key(b.Text(), Qt::Key_Down);
  b.w.ucBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);  // down arrow
  Key(b.Text(), Qt::Key_Down);
  EXPECT_EQ(b.Shown(), "0");
  // The count grows by three: a Key Down, the down arrow and a second Key Down take 3 to 0.
  EXPECT_EQ(b.changes, 5);
  b.Text()->deselect();
  b.w.ucBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  Key(b.Text(), Qt::Key_Down);
  EXPECT_EQ(b.Shown(), "0");
  EXPECT_EQ(b.Text()->selectedText(), "0");
  EXPECT_EQ(b.changes, 5);
}

TEST(ucUpDownBox, UpDownKeysAreSwallowed) {
  Box b;
  EXPECT_TRUE(Key(b.Text(), Qt::Key_Up));
  // Starting at Min 0, one Up key gives 1.
  EXPECT_EQ(b.Shown(), "1");
}

TEST(ucUpDownBox, ValueSetterClamps) {
  struct Case {
    int min, max, set;
    const char* shown;
    int changes;
  } cases[] = {{0, 360, 1000, "360", 1}, {0, 100, -5, "0", 1}, {0, 100, 50, "50", 1},
               // Writing the text already shown changes nothing.
               {0, 100, 7, "7", 0},
               // Min above Max: the bounds meet at Min instead of bouncing forever.
               {10, 5, 7, "10", 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.set);
    Box b(c.min, c.max);
    b.Text()->setText("7");
    b.changes = 0;
    b.w.SetValue(c.set);
    EXPECT_EQ(b.Shown(), c.shown);
    EXPECT_EQ(b.changes, c.changes);
  }
}

TEST(ucUpDownBox, ChangeMayReenterTheBox) {
  // A host that writes the box from its own Change handler (as linked width
  // and height boxes do) ends in a settled text.
  Box b(0, 100);
  int depth = 0, maxDepth = 0;
  QObject::connect(&b.w, &ucUpDownBox::Change, [&] {
    ++depth;
    maxDepth = std::max(maxDepth, depth);
    // Each odd value is pushed to the next even one. 41 triggers one nested SetValue(42), whose
    // own Change stops there, so the depth reaches 2 and no further.
    if (b.w.Value() % 2) b.w.SetValue(b.w.Value() + 1);
    --depth;
  });
  b.w.SetValue(41);
  EXPECT_EQ(b.Shown(), "42");
  EXPECT_EQ(maxDepth, 2);
}

TEST(ucUpDownBox, LoweringMaxLeavesTextUntilItChanges) {
  Box b(0, 100);
  b.w.SetValue(80);
  // Lowering Max does not rewrite the text already shown, so Value still reads 80.
  b.w.SetMax(50);
  EXPECT_EQ(b.Shown(), "80");
  EXPECT_EQ(b.w.Value(), 80);
  Key(b.Text(), Qt::Key_Down);  // 79 is past the new Max: clamped
  // Once the text changes, the clamp applies: 79 becomes 50.
  EXPECT_EQ(b.Shown(), "50");
}

TEST(ucUpDownBox, ValueRoundsHalvesToEven) {
  Box b(0, 100);
  // setText bypasses the key filter, so a decimal point can reach Value's rounding.
  b.Text()->setText("12.5");
  EXPECT_EQ(b.w.Value(), 12);
  b.Text()->setText("13.5");
  // Halves go to the even neighbour: 12.5 gives 12, and 13.5 gives 14.
  EXPECT_EQ(b.w.Value(), 14);
}

TEST(ucUpDownBox, LayoutOneLineHighWithBarAtRight) {
  Box b;
  QFont f = b.w.font();
  f.setPointSize(20);
  b.w.SetFont(f);
  const int frame = b.w.frameWidth();
  const int line = QFontMetrics(f).height();
  // The box is one text line tall, plus 4 pixels of padding, plus the frame on both sides.
  EXPECT_EQ(b.w.height(), line + 4 + 2 * frame);
  const int bar = b.w.ucBar()->width();
  EXPECT_EQ(b.w.ucBar()->geometry().right() + 1, b.w.width() - frame);
  EXPECT_EQ(b.w.ucBar()->height(), line + 4);
  // The text sits 1 pixel in from the left and 2 pixels down. It fills the width left after the
  // frame, the bar and one more pixel.
  EXPECT_EQ(b.w.txtValue()->geometry(), QRect(frame + 1, frame + 2, b.w.width() - 2 * frame - bar - 1, line + 2));
  // Too narrow for the bar: the box widens to twice the bar's width.
  b.w.resize(5, 20);
  // Asked for a width of 5, the box takes two bar widths plus the frame.
  EXPECT_EQ(b.w.width(), 2 * bar + 2 * frame);
}

TEST(ucUpDownBox, EnabledReachesBothChildren) {
  Box b;
  b.w.SetEnabled(false);
  EXPECT_FALSE(b.w.Enabled());
  EXPECT_FALSE(b.w.txtValue()->isEnabled());
  EXPECT_FALSE(b.w.ucBar()->isEnabled());
}

// A disabled box shows its number in the scheme's grey, as other disabled
// controls do; the chosen text colour returns with the enabling.
TEST(ucUpDownBox, DisabledBoxShowsItsNumberGreyed) {
  Box b;
  b.w.SetForeColor(0x000000FFu);  // red
  const QImage on = b.w.txtValue()->grab().toImage();
  b.w.SetEnabled(false);
  const QImage off = b.w.txtValue()->grab().toImage();
  // Looks for an exact match of the colour on any pixel of the grabbed image.
  auto has = [](const QImage& img, QRgb c) {
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x)
        if (img.pixel(x, y) == c) return true;
    return false;
  };
  EXPECT_TRUE(has(on, qRgb(255, 0, 0)));
  EXPECT_FALSE(has(off, qRgb(255, 0, 0)));
  // The grey checked is the platform's grey-text system colour.
  EXPECT_TRUE(has(off, platform::SysQColor(platform::COLOR_GRAYTEXT).rgb()));
}

TEST(ucUpDownBox, GainingFocusSelectsTheWholeText) {
  Box b;
  // 123 % 100 is 23, so the selection to check has two characters.
  b.w.SetValue(123 % 100);
  b.Text()->deselect();
  QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
  QCoreApplication::sendEvent(b.Text(), &in);
  // Pending events are run before the selection is read.
  QCoreApplication::processEvents();
  EXPECT_EQ(b.Text()->selectedText(), "23");
}

TEST(ucUpDownBox, AlignmentReachesTheText) {
  Box b;
  struct Case {
    int alignment;
    Qt::Alignment expected;
  } cases[] = {{0, Qt::AlignLeft}, {1, Qt::AlignRight}, {2, Qt::AlignHCenter}};
  for (const Case& c : cases) {
    b.w.SetAlignment(c.alignment);
    EXPECT_EQ(b.w.Alignment(), c.alignment);
    // Masking keeps only the horizontal bits, so any vertical flag does not matter.
    EXPECT_EQ(b.Text()->alignment() & Qt::AlignHorizontal_Mask, c.expected);
  }
}
