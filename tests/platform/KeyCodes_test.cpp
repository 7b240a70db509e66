/*
 * Checks that Qt key events, mouse buttons and modifier flags become the numeric codes the
 * platform layer hands on: keys through a table of cases, and buttons and shift states as combined
 * bits.
 */
#include "platform/KeyCodes.h"

#include <gtest/gtest.h>

#include <QKeyEvent>

namespace {

TEST(KeyCodes, QtKeysBecomeVirtualKeyNumbers) {
  struct Case {
    int key;
    Qt::KeyboardModifiers mods;
    int code;
  };
  // Shift leaves a letter's code alone, the keypad modifier gives digit 7 its own code, and
  // unknown keys give 0.
  const Case cases[] = {
      {Qt::Key_A, Qt::NoModifier, 65},       {Qt::Key_Z, Qt::ShiftModifier, 90},
      {Qt::Key_0, Qt::NoModifier, 48},       {Qt::Key_7, Qt::KeypadModifier, 0x67},
      {Qt::Key_F1, Qt::NoModifier, 112},     {Qt::Key_F12, Qt::NoModifier, 123},
      {Qt::Key_PageUp, Qt::NoModifier, 33},  {Qt::Key_PageDown, Qt::NoModifier, 34},
      {Qt::Key_End, Qt::NoModifier, 35},     {Qt::Key_Home, Qt::NoModifier, 36},
      {Qt::Key_Left, Qt::NoModifier, 37},    {Qt::Key_Down, Qt::NoModifier, 40},
      {Qt::Key_Enter, Qt::KeypadModifier, 13}, {Qt::Key_Delete, Qt::NoModifier, 46},
      {Qt::Key_Shift, Qt::ShiftModifier, 16}, {Qt::Key_unknown, Qt::NoModifier, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    const QKeyEvent e(QEvent::KeyPress, c.key, c.mods);
    EXPECT_EQ(platform::VirtualKeyOf(e), c.code);
  }
}

TEST(KeyCodes, ButtonsAndShiftStatesCombineAsBits) {
  EXPECT_EQ(platform::MouseButtonCode(Qt::LeftButton), 1);
  EXPECT_EQ(platform::MouseButtonCode(Qt::RightButton | Qt::MiddleButton), 6);
  EXPECT_EQ(platform::MouseButtonCode(Qt::BackButton), 0);
  // Shift 1 and Alt 4 give 5, while Keypad adds no bit, which leaves Control's 2.
  EXPECT_EQ(platform::ShiftStateCode(Qt::ShiftModifier | Qt::AltModifier), 5);
  EXPECT_EQ(platform::ShiftStateCode(Qt::ControlModifier | Qt::KeypadModifier), 2);
}

}  // namespace
