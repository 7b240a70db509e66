/*
 * Tests the about form: its fixed layout, the two buttons that ask for a web page through a link
 * source, and its single instance that lives apart from the main window. Each test shows the form
 * with ShowAbout. The fixture catches every page request in opened, and after each test it clears
 * both hooks and deletes whatever form is left, so the next test starts from a new one.
 */
#include "app/Form1.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>

#include "platform/Browser.h"
#include "pushbutton/kavobutton.h"

namespace {

// Sends a left press, then a release, straight to the widget's centre with sendEvent, so the click
// is handled before the function returns; the release reports no buttons still held.
void ClickButton(QWidget& w) {
  const QPointF at(w.width() / 2.0, w.height() / 2.0);
  QMouseEvent press(QEvent::MouseButtonPress, at, w.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&w, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, at, w.mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QCoreApplication::sendEvent(&w, &release);
}

class Form1Test : public ::testing::Test {
 protected:
  void SetUp() override {
    // Every address the form asks to open lands in opened, in order, so the tests can compare the
    // whole list at once.
    platform::SetWebPageHandler([this](const std::string& address) { opened.push_back(address); });
  }
  void TearDown() override {
    platform::SetWebPageHandler(nullptr);
    Form1::SetLinkSource(nullptr);
    if (Form1* f = Form1::Instance()) delete f;
  }
  std::vector<std::string> opened;
};

TEST_F(Form1Test, Layout) {
  Form1* f = Form1::ShowAbout();
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->windowTitle(), QStringLiteral("关于Vexa"));
  EXPECT_EQ(f->size(), QSize(391, 239));
  EXPECT_FALSE(f->windowIcon().isNull());
  EXPECT_EQ(f->parentWidget(), nullptr);
  EXPECT_EQ(f->windowModality(), Qt::NonModal);

  EXPECT_EQ(f->Image1->geometry(), QRect(16, 56, 150, 141));
  EXPECT_EQ(f->Image1->pixmap().size(), QSize(150, 141));
  for (QLabel* label : f->Label) {
    ASSERT_NE(label, nullptr);
    SCOPED_TRACE(label->objectName().toStdString());
    EXPECT_FALSE(label->text().isEmpty());
    EXPECT_FALSE(label->autoFillBackground());
    EXPECT_TRUE(f->rect().contains(label->geometry()));
    // The text fits its label.
    EXPECT_LE(label->sizeHint().width(), label->width());
  }

  const struct {
    kavobutton* button;
    QRect at;
    const char* caption;
  } buttons[] = {{f->kavobutton2, {208, 208, 65, 25}, "提交意见"}, {f->kavobutton1, {304, 208, 73, 25}, "在线商店"}};
  for (const auto& c : buttons) {
    SCOPED_TRACE(c.caption);
    EXPECT_EQ(c.button->geometry(), c.at);
    EXPECT_EQ(c.button->Caption(), c.caption);
    EXPECT_EQ(c.button->ButtonStyle(), StyleGlossyLight);
    EXPECT_EQ(c.button->BackColor(), 0xE3E3E3u);
    EXPECT_EQ(c.button->Font().family(), QStringLiteral("宋体"));
    EXPECT_EQ(c.button->Font().pointSize(), 9);
    EXPECT_EQ(c.button->Surface().size(), c.at.size());
  }
}

TEST_F(Form1Test, EachButtonOpensItsPageOnce) {
  // Only the keys Feedback and Shop give an address; any other key gives an empty string.
  Form1::SetLinkSource([](const std::string& key) {
    return key == "Feedback" ? std::string("https://vexa.example/feedback")
           : key == "Shop"   ? std::string("https://vexa.example/shop")
                             : std::string();
  });
  Form1* f = Form1::ShowAbout();
  ClickButton(*f->kavobutton2);
  EXPECT_EQ(opened, std::vector<std::string>{"https://vexa.example/feedback"});
  ClickButton(*f->kavobutton1);
  EXPECT_EQ(opened, (std::vector<std::string>{"https://vexa.example/feedback", "https://vexa.example/shop"}));
}

TEST_F(Form1Test, ButtonWithoutAnAddressDoesNothing) {
  Form1* f = Form1::ShowAbout();
  ClickButton(*f->kavobutton1);  // no source at all
  // The source is set after the form is shown and still counts: the Shop click below records its
  // address, so a click reads the source at the moment it happens.
  Form1::SetLinkSource([](const std::string& key) {
    return key == "Shop" ? std::string("https://vexa.example/shop") : std::string();
  });
  ClickButton(*f->kavobutton2);  // no feedback address
  EXPECT_TRUE(opened.empty());
  ClickButton(*f->kavobutton1);
  EXPECT_EQ(opened, std::vector<std::string>{"https://vexa.example/shop"});
}

TEST_F(Form1Test, OneBoxThatOutlivesTheMainWindow) {
  auto* mainWindow = new QWidget;
  mainWindow->show();
  Form1* f = Form1::ShowAbout();
  // While the form is open, showing it again gives back the same form.
  EXPECT_EQ(Form1::ShowAbout(), f);
  mainWindow->close();
  delete mainWindow;
  EXPECT_TRUE(f->isVisible());
  EXPECT_EQ(Form1::Instance(), f);
  // Closed by the user, it is gone; the next showing makes a new one.
  f->close();
  // Closing leaves the form to a deferred deletion; Instance turns null only once the posted
  // deletions have run.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(Form1::Instance(), nullptr);
  EXPECT_NE(Form1::ShowAbout(), nullptr);
}

}  // namespace
