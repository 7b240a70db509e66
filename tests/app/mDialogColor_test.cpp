#include "app/mDialogColor.h"

#include <gtest/gtest.h>

#include <QColorDialog>
#include <vector>

#include "app/AppState.h"
#include "platform/SysColor.h"

namespace {

uint32_t ColorRefOf(const QColor& c) { return uint32_t(c.red()) | uint32_t(c.green()) << 8 | uint32_t(c.blue()) << 16; }

// The custom colours fill once per run, so one test follows a whole run.
TEST(ColorDialog, ColoursGoInAndOutAsColorRefsAndCustomColoursLastForTheRun) {
  ResetCustomColors();  // other tests of this process may have shown a dialog already
  g_lColorScreen = 0x00563412;  // red 0x12, green 0x34, blue 0x56
  std::vector<uint32_t> custom;
  uint32_t shownColor = 0;
  SetColorDialogHandler([&](QColorDialog& d) {
    shownColor = ColorRefOf(d.currentColor());
    custom.clear();
    for (int i = 0; i < QColorDialog::customCount(); ++i) custom.push_back(ColorRefOf(QColorDialog::customColor(i)));
    d.setCurrentColor(QColor(1, 2, 3));
    QColorDialog::setCustomColor(5, QColor(9, 8, 7));  // as "Add to Custom Colors" does
    d.accept();
  });
  EXPECT_EQ(ShowColorDialog(nullptr, 0x00CCBBAA, true), 0x00030201);
  EXPECT_EQ(shownColor, 0x00CCBBAAu);
  ASSERT_EQ(custom.size(), 16u);
  EXPECT_EQ(custom[0], 16435350u);
  EXPECT_EQ(custom[1], 0x00563412u);
  const uint32_t face = platform::OleTranslateColor(0x8000000Fu);
  for (size_t i = 2; i < 16; ++i) EXPECT_EQ(custom[i], face) << i;

  // The next dialog of the run offers what the user left, and takes no new
  // screen colour.
  g_lColorScreen = 0;
  SetColorDialogHandler([&](QColorDialog& d) {
    custom.clear();
    for (int i = 0; i < QColorDialog::customCount(); ++i) custom.push_back(ColorRefOf(QColorDialog::customColor(i)));
    d.reject();
  });
  EXPECT_EQ(ShowColorDialog(nullptr, 0, false), -1);
  ASSERT_EQ(custom.size(), 16u);
  EXPECT_EQ(custom[1], 0x00563412u);
  EXPECT_EQ(custom[5], 0x00070809u);

  // A dialog nobody answers counts as cancelled.
  SetColorDialogHandler([](QColorDialog& d) { d.show(); });
  EXPECT_EQ(ShowColorDialog(nullptr, 0x123456, true), -1);
  SetColorDialogHandler(nullptr);
  g_lColorScreen = kDefaultColorScreen;
}

}  // namespace
