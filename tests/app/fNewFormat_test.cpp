/*
 * Tests the new-format dialog: its captions and layout, the depth and size each option reports,
 * custom sizes typed into the up-down boxes, the cursor mode that leaves only 32 x 32, and what
 * hiding and closing keep. The dialog is one shared instance from `fNewFormat::Get()`, so each
 * test's `TearDown` unloads it and the next test starts at the design values. Showings go through
 * the main window's path with `SetDialogMode` applied first, and the user's actions run while the
 * dialog is up.
 */
#include "app/fNewFormat.h"

#include <gtest/gtest.h>

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <functional>

#include "platform/ModalDialog.h"
#include "tests/app/DialogInput.h"
#include "widgets/ucUpDownBox.h"

namespace {

using test_input::ClickOn;
using test_input::ClickOption;

// Selects and erases the whole text with a Backspace first, so the typed digits become the entire
// value, not an addition to the old "64".
void TypeInto(ucUpDownBox* box, const QString& digits) {
  box->txtValue()->selectAll();
  test_input::Key(box->txtValue(), Qt::Key_Backspace);
  test_input::Type(box->txtValue(), digits);
}

// Shown in the mode of the document's resource type.
bool ShowNewFormat(int mode, const std::function<void(fNewFormat&)>& user) {
  // The mode is set before the user's actions run. The tests expect true after Esc or the close
  // box and false after OK.
  return test_input::ShowAsTheMainWindowDoes<fNewFormat>(user, [mode](fNewFormat& d) { d.SetDialogMode(mode); });
}

// Both helpers are needed because a mixed state, such as an enabled label beside a disabled box,
// fails both checks.
bool CustomBoxesEnabled(const fNewFormat& d) {
  return d.lblWidth()->isEnabled() && d.ucWidth()->Enabled() && d.lblHeight()->isEnabled() && d.ucHeight()->Enabled();
}
bool CustomBoxesDisabled(const fNewFormat& d) {
  return !d.lblWidth()->isEnabled() && !d.ucWidth()->Enabled() && !d.lblHeight()->isEnabled() &&
         !d.ucHeight()->Enabled();
}

class NewFormatDialogTest : public ::testing::Test {
 protected:
  // The modal handler is cleared too, so a handler set for one showing cannot answer a later
  // test's dialog.
  void TearDown() override {
    platform::SetModalHandler(nullptr);
    fNewFormat::Unload();
  }
};

TEST_F(NewFormatDialogTest, LoadsWithItsCaptionsLayoutAndDesignChoices) {
  fNewFormat& d = fNewFormat::Get();
  EXPECT_EQ(d.windowTitle(), "新建图像格式");
  EXPECT_EQ(d.size(), QSize(263, 262));
  struct Case {
    QWidget* control;
    QString caption;  // as shown
    const char* expected;
    QRect place;
  };
  const Case cases[] = {
      {d.fraColorDepth(), d.fraColorDepth()->title(), "颜色深度", {9, 10, 245, 91}},
      {d.optBPP(0), d.optBPP(0)->text(), "黑白模式", {13, 21, 97, 19}},
      {d.optBPP(1), d.optBPP(1)->text(), "16色", {13, 42, 97, 19}},
      {d.optBPP(2), d.optBPP(2)->text(), "256色", {13, 63, 97, 19}},
      {d.optBPP(3), d.optBPP(3)->text(), "真彩", {106, 21, 97, 19}},
      {d.optBPP(4), d.optBPP(4)->text(), "ARGB 色", {106, 42, 97, 19}},
      {d.fraSize(), d.fraSize()->title(), "大小", {9, 107, 245, 110}},
      {d.optSize(0), d.optSize(0)->text(), "&16 x 16", {13, 23, 83, 15}},
      {d.optSize(1), d.optSize(1)->text(), "&24 x 24", {13, 43, 83, 15}},
      {d.optSize(2), d.optSize(2)->text(), "&32 x 32", {13, 64, 83, 15}},
      {d.optSize(3), d.optSize(3)->text(), "&48 x 48", {13, 84, 83, 15}},
      {d.optSize(4), d.optSize(4)->text(), "自定义:", {86, 23, 62, 15}},
      {d.lblWidth(), d.lblWidth()->text(), "宽度", {151, 23, 41, 17}},
      {d.ucWidth(), "", "", {186, 19, 47, 21}},
      {d.lblHeight(), d.lblHeight()->text(), "高度", {151, 47, 41, 17}},
      {d.ucHeight(), "", "", {186, 43, 47, 21}},
      {d.cmdOk(), d.cmdOk()->text(), "确定", {108, 225, 70, 26}},
      {d.cmdCancel(), d.cmdCancel()->text(), "取消", {184, 225, 70, 26}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(c.caption, QString::fromUtf8(c.expected));
    // Only the position and width of an up-down box are compared, since its height follows the
    // font.
    if (qobject_cast<ucUpDownBox*>(c.control)) {
      // An up-down box is one text line of its font high.
      EXPECT_EQ(c.control->pos(), c.place.topLeft());
      EXPECT_EQ(c.control->width(), c.place.width());
    } else {
      EXPECT_EQ(c.control->geometry(), c.place);
    }
  }
  // The design choices are 256 colours (8 bits) and 48 x 48. The custom boxes already read 64 but
  // start disabled.
  EXPECT_EQ(d.NewBPP(), 8);
  EXPECT_EQ(d.NewWidth(), 48);
  EXPECT_EQ(d.NewHeight(), 48);
  EXPECT_TRUE(CustomBoxesDisabled(d));
  for (ucUpDownBox* box : {d.ucWidth(), d.ucHeight()}) {
    EXPECT_EQ(box->Min(), 1);
    EXPECT_EQ(box->Max(), 64);
    EXPECT_EQ(box->Value(), 64);
  }
}

TEST_F(NewFormatDialogTest, EveryOptionGivesItsDepthAndSize) {
  fNewFormat& d = fNewFormat::Get();
  const int depths[5] = {1, 4, 8, 24, 32};
  // Option i reports depths[i]; clicking selects it within its exclusive group.
  for (int i = 0; i < 5; ++i) {
    d.optBPP(i)->click();
    EXPECT_EQ(d.NewBPP(), depths[i]);
  }
  const int sides[4] = {16, 24, 32, 48};
  for (int i = 0; i < 4; ++i) {
    d.optSize(i)->click();
    EXPECT_EQ(d.NewWidth(), sides[i]);
    EXPECT_EQ(d.NewHeight(), sides[i]);
  }
  // Nothing selected answers 0.
  for (QRadioButton* o : {d.optBPP(4), d.optSize(3)}) {
    // A checked auto-exclusive radio button cannot be unchecked on its own, so exclusivity is
    // turned off first to leave the group empty.
    o->setAutoExclusive(false);
    o->setChecked(false);
  }
  EXPECT_EQ(d.NewBPP(), 0);
  EXPECT_EQ(d.NewWidth(), 0);
  EXPECT_EQ(d.NewHeight(), 0);
}

TEST_F(NewFormatDialogTest, ACustomSizeIsTypedIntoTheBoxesWithinOneTo64) {
  bool enabled = false, focused = false;
  // Mode 1 is an icon, so every size option, the custom one included, can be chosen.
  EXPECT_FALSE(ShowNewFormat(1, [&](fNewFormat& d) {
    ClickOption(d.optSize(4));
    enabled = CustomBoxesEnabled(d);
    focused = d.ucWidth()->isAncestorOf(d.focusWidget());
    TypeInto(d.ucWidth(), "20");
    TypeInto(d.ucHeight(), "5");
    ClickOn(d.cmdOk());
  }));
  EXPECT_TRUE(enabled);
  EXPECT_TRUE(focused) << "choosing the custom size moves the focus to the width";
  fNewFormat& d = fNewFormat::Get();
  EXPECT_EQ(d.NewWidth(), 20);
  EXPECT_EQ(d.NewHeight(), 5);

  // 99 lies above the maximum of 64 and 0 below the minimum of 1; the width is read back as 64,
  // and the height only as at least 1.
  ShowNewFormat(1, [&](fNewFormat& shown) {
    TypeInto(shown.ucWidth(), "99");
    TypeInto(shown.ucHeight(), "0");
    ClickOn(shown.cmdOk());
  });
  EXPECT_EQ(d.NewWidth(), 64);
  EXPECT_GE(d.NewHeight(), 1);
  // Another size option disables the custom boxes again.
  ClickOption(d.optSize(0));
  EXPECT_TRUE(CustomBoxesDisabled(d));
}

TEST_F(NewFormatDialogTest, ACursorGetsOnly32By32InAnyDepth) {
  fNewFormat& d = fNewFormat::Get();
  // The custom size is chosen first to show that cursor mode overrides it, selecting 32 x 32 and
  // disabling the custom boxes.
  d.optSize(4)->click();
  ASSERT_TRUE(CustomBoxesEnabled(d));
  d.SetDialogMode(2);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(d.optSize(i)->isEnabled(), i == 2) << i;
  EXPECT_TRUE(d.optSize(2)->isChecked());
  EXPECT_TRUE(CustomBoxesDisabled(d));
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(d.optBPP(i)->isEnabled()) << i;
  d.optBPP(4)->click();
  EXPECT_EQ(d.NewWidth(), 32);
  EXPECT_EQ(d.NewHeight(), 32);
  EXPECT_EQ(d.NewBPP(), 32);

  // An unknown mode leaves the options as the previous mode set them.
  d.SetDialogMode(7);  // unknown: nothing changes
  for (int i = 0; i < 5; ++i) EXPECT_EQ(d.optSize(i)->isEnabled(), i == 2) << i;
  d.SetDialogMode(1);
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(d.optSize(i)->isEnabled()) << i;
  EXPECT_TRUE(d.optSize(2)->isChecked()) << "an icon keeps the size last chosen";
}

TEST_F(NewFormatDialogTest, HidingKeepsTheChoicesAndTheCloseBoxRestoresTheDesign) {
  EXPECT_FALSE(ShowNewFormat(1, [](fNewFormat& d) {
    ClickOption(d.optSize(0));
    ClickOption(d.optBPP(1));
    ClickOn(d.cmdOk());
  }));
  bool kept = false;
  // OK and Esc only hide the dialog, so the options chosen before Esc are still selected and
  // `NewBPP` reads 32.
  EXPECT_TRUE(ShowNewFormat(1, [&](fNewFormat& d) {
    kept = d.optSize(0)->isChecked() && d.optBPP(1)->isChecked();
    ClickOption(d.optBPP(4));
    test_input::Key(&d, Qt::Key_Escape);
  }));
  EXPECT_TRUE(kept) << "16 x 16 and 16色 still selected";
  EXPECT_EQ(fNewFormat::Get().NewBPP(), 32);

  EXPECT_TRUE(ShowNewFormat(2, [](fNewFormat& d) { d.close(); }));
  // The close box unloads the dialog, so this `Get()` builds it again at its design values, with
  // sizes enabled again after cursor mode.
  fNewFormat& fresh = fNewFormat::Get();
  EXPECT_EQ(fresh.NewBPP(), 8);
  EXPECT_EQ(fresh.NewWidth(), 48);
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(fresh.optSize(i)->isEnabled()) << i;
  EXPECT_EQ(fresh.ucWidth()->Value(), 64);
}

}  // namespace
