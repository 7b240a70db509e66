/*
 * Builds the about box as a single top-level window, reached through a guarded static pointer.
 * ShowAbout makes a box when the pointer is null. Because the box deletes itself on close, the
 * pointer turns null again and the next call makes a fresh box. The labels and picture are
 * children at fixed rectangles over a background that paintEvent draws. The two buttons take their
 * look from property bags. A click asks the link source for its key's address at that moment and
 * opens it in the browser; with no source or an empty address, nothing happens.
 */
#include "app/Form1.h"

#include <QIcon>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QScreen>

#include "platform/Browser.h"
#include "platform/Resources.h"
#include "pushbutton/PropertyBag.h"
#include "pushbutton/kavobutton.h"

namespace {

const char* const kProductName = "Vexa";
constexpr int kWidth = 391, kHeight = 239;
constexpr int kBannerHeight = 46;
constexpr uint32_t kButtonFace = 0xE3E3E3;  // light grey
const QRect kPictureRect(16, 56, 150, 141);
const QRect kFeedbackRect(208, 208, 65, 25);
const QRect kShopRect(304, 208, 73, 25);

// Built on first use; the QPointer goes null by itself when the box is destroyed.
QPointer<Form1>& TheInstance() {
  static QPointer<Form1> instance;
  return instance;
}

// Holds an empty function until SetLinkSource runs, and pvOpenLink treats that as having no
// source.
Form1::LinkSource& TheLinkSource() {
  static Form1::LinkSource source;
  return source;
}

// The box's Chinese face at a point size; faces that carry Chinese glyphs
// stand in where it is not installed.
QFont ChineseFont(int points, bool bold = false) {
  QFont f;
  f.setFamilies({QStringLiteral("宋体"), QStringLiteral("SimSun"), QStringLiteral("WenQuanYi Micro Hei"),
                 QStringLiteral("Droid Sans Fallback")});
  f.setPointSize(points);
  f.setBold(bold);
  return f;
}

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, const QRect& at, const QFont& font,
                  const QColor& color) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setGeometry(at);
  label->setFont(font);
  QPalette pal = label->palette();
  pal.setColor(QPalette::WindowText, color);
  label->setPalette(pal);
  label->setAutoFillBackground(false);  // the background picture shows through
  return label;
}

// The designed settings of one of the two buttons, as the form stores them.
PropertyBag ButtonData(const std::string& caption) {
  PropertyBag bag;
  bag.WriteProperty<int32_t>("ButtonStyle", StyleGlossyLight, 1);
  bag.WriteProperty<QFont>("Font", ChineseFont(9), QFont());
  bag.WriteProperty<int32_t>("BackColor", int32_t(kButtonFace), 0);
  bag.WriteProperty<std::string>("Caption", caption, "kavobutton");
  return bag;
}

}  // namespace

Form1* Form1::ShowAbout() {
  QPointer<Form1>& instance = TheInstance();
  // The pointer is null before the first call and again after each close, so every reopening makes
  // a new box.
  if (!instance) instance = new Form1();
  instance->show();
  instance->raise();
  instance->activateWindow();
  return instance;
}

Form1* Form1::Instance() { return TheInstance(); }

void Form1::SetLinkSource(LinkSource source) { TheLinkSource() = std::move(source); }

// With no parent, the box is a window of its own and can stay open after the main window closes.
Form1::Form1() : QWidget(nullptr, Qt::Window | Qt::MSWindowsFixedSizeDialogHint) {
  setObjectName(QStringLiteral("Form1"));
  // Closing deletes the box, and that is what clears the guarded pointer.
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QStringLiteral("关于") + QString::fromLatin1(kProductName));
  setWindowIcon(QIcon(QPixmap::fromImage(platform::LoadResourceIcon("ABOUT_ICON"))));
  setFixedSize(kWidth, kHeight);

  Image1 = new QLabel(this);
  Image1->setObjectName(QStringLiteral("Image1"));
  Image1->setGeometry(kPictureRect);
  Image1->setAlignment(Qt::AlignCenter);
  const QImage art = platform::LoadResourceIcon("ABOUT_PICTURE");
  // A missing picture leaves the label empty. Otherwise it is enlarged three times each way
  // without smoothing, so its pixels stay sharp; a 32 by 32 picture becomes 96 by 96, centred in
  // the 150 by 141 rectangle.
  if (!art.isNull())
    Image1->setPixmap(QPixmap::fromImage(art.scaled(art.width() * 3, art.height() * 3, Qt::IgnoreAspectRatio,
                                                    Qt::FastTransformation)));

  const QColor white(255, 255, 255), ink(24, 36, 60), grey(84, 94, 110);
  // The text column starts at x 184 and is 391 - 184 - 12 = 195 pixels wide, ending 12 pixels from
  // the right edge.
  const int x = 184, w = kWidth - x - 12;
  Label[0] = MakeLabel(this, "Label1", QString::fromLatin1(kProductName), QRect(16, 4, 100, 38), ChineseFont(20, true),
                       white);
  Label[1] = MakeLabel(this, "Label2", QStringLiteral("图标与光标编辑器"), QRect(112, 18, 200, 18), ChineseFont(10),
                       white);
  Label[2] = MakeLabel(this, "Label3", QStringLiteral("版本 1.0"), QRect(x, 60, w, 18), ChineseFont(10, true), ink);
  Label[3] = MakeLabel(this, "Label4", QStringLiteral("编辑 Windows 图标与光标"), QRect(x, 88, w, 16),
                       ChineseFont(9), ink);
  Label[4] = MakeLabel(this, "Label5", QStringLiteral("支持 .ico 与 .cur 文件"), QRect(x, 108, w, 16),
                       ChineseFont(9), ink);
  Label[5] = MakeLabel(this, "Label6", QStringLiteral("1、4、8、24 与 32 位色"), QRect(x, 128, w, 16),
                       ChineseFont(9), ink);
  Label[6] = MakeLabel(this, "Label7", QStringLiteral("制作：Vexa 开发组"), QRect(x, 156, w, 16), ChineseFont(9),
                       grey);
  Label[7] = MakeLabel(this, "Label8", QStringLiteral("版权所有 (C) Vexa 开发组"), QRect(x, 176, w, 16),
                       ChineseFont(9), grey);

  // Children take focus in the order they are made, so the feedback button comes before the shop
  // button.
  kavobutton2 = new kavobutton(this, "kavobutton2");
  kavobutton2->setGeometry(kFeedbackRect);
  kavobutton2->ReadProperties(ButtonData("提交意见"));
  kavobutton1 = new kavobutton(this, "kavobutton1");
  kavobutton1->setGeometry(kShopRect);
  kavobutton1->ReadProperties(ButtonData("在线商店"));
  connect(kavobutton1, &kavobutton::Click, this, &Form1::kavobutton1_Click);
  connect(kavobutton2, &kavobutton::Click, this, &Form1::kavobutton2_Click);
}

Form1::~Form1() = default;

void Form1::showEvent(QShowEvent* e) {
  // Centred on the screen the first time it is shown.
  if (!m_placed && screen()) {
    m_placed = true;
    QRect frame = frameGeometry();
    frame.moveCenter(screen()->availableGeometry().center());
    move(frame.topLeft());
  }
  QWidget::showEvent(e);
}

void Form1::paintEvent(QPaintEvent*) {
  QPainter p(this);
  QLinearGradient body(0, kBannerHeight, 0, kHeight);
  body.setColorAt(0, QColor(252, 253, 255));
  body.setColorAt(1, QColor(222, 229, 240));
  // The body gradient is spread from the banner's foot down, and the whole window is filled first;
  // the banner then covers the top 46 pixels.
  p.fillRect(rect(), body);

  QLinearGradient banner(0, 0, 0, kBannerHeight);
  banner.setColorAt(0, QColor(64, 118, 196));
  banner.setColorAt(1, QColor(34, 74, 146));
  p.fillRect(0, 0, kWidth, kBannerHeight, banner);
  // A dark line and then a light line under the banner, at y 46 and 47, give it an edge.
  p.fillRect(0, kBannerHeight, kWidth, 1, QColor(20, 42, 92));
  p.fillRect(0, kBannerHeight + 1, kWidth, 1, QColor(150, 182, 226));

  // A sunken frame round the picture, a rule above the buttons.
  const QRect frame = kPictureRect.adjusted(-1, -1, 0, 0);
  p.setPen(QColor(170, 182, 200));
  p.drawRect(frame);
  // A grey line over a white one at y 200 and 201 spans the text column, just above the buttons at
  // y 208.
  p.fillRect(184, 200, kWidth - 184 - 12, 1, QColor(190, 200, 214));
  p.fillRect(184, 201, kWidth - 184 - 12, 1, QColor(255, 255, 255));
}

void Form1::kavobutton1_Click() { pvOpenLink(kShopKey); }

void Form1::kavobutton2_Click() { pvOpenLink(kFeedbackKey); }

void Form1::pvOpenLink(const char* key) {
  // The source is asked at each click, so a source set while the box is open applies to its next
  // click.
  const LinkSource& source = TheLinkSource();
  pvShellOpen(source ? source(key) : std::string());
}

void Form1::pvShellOpen(const std::string& target) {
  // Only the address reaches the browser; a button without one does nothing.
  if (target.empty()) return;
  platform::OpenWebPage(target);
}
