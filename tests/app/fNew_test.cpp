/*
 * Tests the new-resource dialog fNew: its captions, geometry and default choice, and what OK,
 * Cancel, Esc and the close box do to the choice kept between showings. Each test drives the
 * dialog through ShowNew, whose lambda plays the user; the result is false after OK and true after
 * a cancel. TearDown unloads the dialog, so every test starts from the design state.
 */
#include "app/fNew.h"

#include <gtest/gtest.h>

#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <functional>

#include "platform/ModalDialog.h"
#include "tests/app/DialogInput.h"

namespace {

using test_input::ClickOn;
using test_input::ClickOption;

// The callback runs while the dialog is modal, as it is when the main window shows it.
bool ShowNew(const std::function<void(fNew&)>& user) { return test_input::ShowAsTheMainWindowDoes<fNew>(user); }

class NewDialogTest : public ::testing::Test {
 protected:
  void TearDown() override {
    // fNew::Get keeps one instance, so without the unload a choice made here would carry into the
    // next test.
    platform::SetModalHandler(nullptr);
    fNew::Unload();
  }
};

TEST_F(NewDialogTest, LoadsWithItsCaptionsAndLayout) {
  fNew& d = fNew::Get();
  EXPECT_STREQ(d.metaObject()->className(), "fNew");
  EXPECT_EQ(d.windowTitle(), "新建资源");
  EXPECT_EQ(d.size(), QSize(206, 88));
  EXPECT_EQ(d.font().family(), "Tahoma");
  struct Case {
    QWidget* control;
    QString caption;
    QRect place;
  };
  const Case cases[] = {
      {d.fraType(), d.fraType()->title(), QRect(9, 10, 102, 64)},
      {d.optType(0), d.optType(0)->text(), QRect(13, 19, 78, 16)},
      {d.optType(1), d.optType(1)->text(), QRect(13, 39, 78, 16)},
      {d.cmdOk(), d.cmdOk()->text(), QRect(126, 16, 70, 26)},
      {d.cmdCancel(), d.cmdCancel()->text(), QRect(126, 48, 70, 26)},
  };
  const QString captions[] = {"文件类型", "Icon", "Cursor", "确定", "取消"};
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(captions[i].toStdString());
    EXPECT_EQ(cases[i].caption, captions[i]);
    EXPECT_EQ(cases[i].control->geometry(), cases[i].place);
  }
  EXPECT_TRUE(d.optType(0)->isChecked());
  // ResourceType is 1 with the first option checked and 2 with the second.
  EXPECT_EQ(d.ResourceType(), 1);
  EXPECT_TRUE(d.cmdOk()->isDefault());
}

TEST_F(NewDialogTest, OkKeepsTheChoiceForTheNextShowing) {
  EXPECT_FALSE(ShowNew([](fNew& d) {
    ClickOption(d.optType(1));
    ClickOn(d.cmdOk());
  }));
  fNew& d = fNew::Get();
  EXPECT_FALSE(d.isVisible());
  EXPECT_EQ(d.ResourceType(), 2);
  bool cursorShown = false;
  EXPECT_FALSE(ShowNew([&](fNew& shown) {
    cursorShown = shown.optType(1)->isChecked();
    test_input::Key(&shown, Qt::Key_Return);
  }));
  EXPECT_TRUE(cursorShown);
  EXPECT_EQ(&fNew::Get(), &d) << "a hidden dialog is shown again, not loaded afresh";
}

TEST_F(NewDialogTest, CancelEscAndTheCloseBoxCancel) {
  struct Case {
    const char* what;
    std::function<void(fNew&)> user;
    bool unloads;
  };
  const Case cases[] = {
      {"Cancel", [](fNew& d) { ClickOn(d.cmdCancel()); }, false},
      {"Esc", [](fNew& d) { test_input::Key(&d, Qt::Key_Escape); }, false},
      {"close box", [](fNew& d) { d.close(); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Keeps Cursor (2) through OK first, so each case shows whether the cancel keeps that choice
    // or restores 1.
    ShowNew([](fNew& d) {
      ClickOption(d.optType(1));
      ClickOn(d.cmdOk());
    });
    bool cursorChosen = false;
    EXPECT_TRUE(ShowNew([&](fNew& d) {
      ClickOption(d.optType(1));
      cursorChosen = d.optType(1)->isChecked();
      c.user(d);
    }));
    EXPECT_TRUE(cursorChosen);
    // Cancel and Esc only hide the dialog and keep 2; the close box unloads it, so Get loads it
    // afresh with 1.
    EXPECT_EQ(fNew::Get().ResourceType(), c.unloads ? 1 : 2)
        << "only the close box brings back the design state";
  }
}

}  // namespace
