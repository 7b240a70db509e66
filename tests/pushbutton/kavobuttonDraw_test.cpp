// The drawing frame: colour helpers, caption and picture placement, pictures,
// window regions and what the redraw leaves to the container's colour.
#include <QFontMetrics>
#include <QPainter>

#include "ButtonFixtures.h"

namespace {

using namespace button_test;

TEST(kavobuttonColours, LightenUsesThe32BitFactor) {
  const struct {
    uint32_t color;
    float factor;
    uint32_t expected;
  } cases[] = {
      {0xD4D4D4, 0.06f, 0xE3E3E3},  // the about box's face
      {0x000000, 0.3f, 0x4D4D4D},   // 0.3 adds 77, not 76
      {0x000000, 0.1f, 0x1A1A1A},   {0x000000, 0.05f, 0x0D0D0D}, {0x000000, 0.02f, 0x050505},
      {0xC8C8C8, -0.5f, 0x484848},  // 200 gives 72
      {0xC9C9C9, -0.5f, 0x4A4A4A},  // 201 gives 74
      {0xF0F8FF, 0.1f, 0xFFFFFF},   // clamped at 255
      {0x102030, -0.3f, 0x000000},  // and at 0
      {0x0000FF, 0.0f, 0x0000FF},   {0x123456, 0.25f, 0x527496}  // each channel on its own,
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.color) + " by " + std::to_string(c.factor));
    EXPECT_EQ(kavobutton::pvLightenColor(c.color, c.factor), c.expected);
  }
}

// Channels are averaged one by one with halves to even: 1.5 gives 2, 2.5 gives 2, 127.5 gives 128.
TEST(kavobuttonColours, AverageRoundsHalvesToEven) {
  EXPECT_EQ(kavobutton::pvAverageColor(0x010101, 0x020202), 0x020202u);
  EXPECT_EQ(kavobutton::pvAverageColor(0x020202, 0x030303), 0x020202u);
  EXPECT_EQ(kavobutton::pvAverageColor(0xFFFFFF, 0x000000), 0x808080u);
  EXPECT_EQ(kavobutton::pvAverageColor(0x0000FF, 0xFF0000), 0x800080u);
}

TEST(kavobuttonColours, TranslateResolvesSystemColours) {
  EXPECT_EQ(kavobutton::pvTranslateColor(0x8000000F), Sys(platform::COLOR_BTNFACE));
  EXPECT_EQ(kavobutton::pvTranslateColor(0x80000012), Sys(platform::COLOR_BTNTEXT));
  EXPECT_EQ(kavobutton::pvTranslateColor(0x123456), 0x123456u);
  // A system colour index the scheme lacks comes back as all ones, not as 0.
  EXPECT_EQ(kavobutton::pvTranslateColor(0x80000063), 0xFFFFFFFFu);
}

// A bitmap or icon of 32 x 32 whose quadrants are red, green, blue and yellow.
QImage Quadrants() {
  // The four fills cover every pixel, so none of the image's unset starting contents is left.
  QImage img(32, 32, QImage::Format_ARGB32);
  QPainter p(&img);
  p.fillRect(0, 0, 16, 16, QColor(255, 0, 0));
  p.fillRect(16, 0, 16, 16, QColor(0, 255, 0));
  p.fillRect(0, 16, 16, 16, QColor(0, 0, 255));
  p.fillRect(16, 16, 16, 16, QColor(255, 255, 0));
  return img;
}
// The quadrant colours as Px reads them, 0x00BBGGRR, so red is the low byte.
constexpr uint32_t kRed = 0x0000FF, kGreen = 0x00FF00, kBlue = 0xFF0000, kYellow = 0x00FFFF;

class kavobuttonPlacement : public ButtonTest {
 protected:
  void SetUp() override {
    ButtonTest::SetUp();
    b->SetFont(QFont("DejaVu Sans", 8));
    b->SetCaption("Hi");
    // Measured on the surface, the device the button draws its caption on, so these widths match
    // the button's own layout.
    const QFontMetrics fm(b->Font(), &b->Surface());
    tw = fm.horizontalAdvance("Hi");
    th = fm.height();
  }
  void Place(bool picture, int pictureAlign, int captionAlign) {
    b->SetPicture(picture ? MakeIconPicture(Filled(16, 16)) : nullptr);
    b->SetPictureAlign(pictureAlign);
    b->SetCaptionAlign(captionAlign);
    b->SetCaption(b->Caption());  // redraw even without a picture
  }
  // Width and height of "Hi" in the fixed font; the expected positions are built from them.
  int tw = 0, th = 0;
};

TEST_F(kavobuttonPlacement, PictureAndCaptionByAlignment) {
  const int W = 75, H = 25, pw = 16, ph = 16;
  const struct {
    const char* name;
    bool picture;
    int pictureAlign, captionAlign;
    QPoint pic, caption;
  } cases[] = {
      {"left of caption, centred", true, 1, 1, {std::max((W - pw - tw) / 2, 4), 4},
       {std::max(pw / 2 + W / 2 - tw / 2 + 3, pw + 8), H / 2 - th / 2}},
      {"left edge, caption left", true, 0, 0, {4, 4}, {pw + 8, H / 2 - th / 2}},
      {"right edge, caption right", true, 2, 2, {W - pw - 4, 4}, {W - pw - tw - 4, H / 2 - th / 2}},
      {"left of caption, caption right", true, 1, 2, {W - tw - 4 - pw - 4, 4}, {W - tw - 4, H / 2 - th / 2}},
      {"top edge, centred", true, 5, 1, {(W - pw) / 2, 4}, {W / 2 - tw / 2, H / 2 + ph / 2 - th / 2 + 2}},
      {"unknown caption alignment keeps the table", true, 0, 3, {4, 4},
       {std::max(pw / 2 + W / 2 - tw / 2, pw + 8), H / 2 - th / 2}},
      {"unknown picture alignment", true, 9, 1, {1, 1}, {0, 0}},
      {"no picture, caption right", false, 1, 2, {0, 0}, {W - tw - 4, H / 2 - th / 2}},
      {"no picture, caption left", false, 5, 0, {0, 0}, {4, H / 2 - th / 2}},
  };
  // The picture sits 4 pixels in from the edges it is aligned to, and the caption is centred
  // vertically at H/2 − th/2; for example with tw = 12, "left of caption, centred" puts the
  // picture at x = (75 − 16 − 12)/2 = 23 and the caption at max(8 + 37 − 6 + 3, 24) = 42.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Place(c.picture, c.pictureAlign, c.captionAlign);
    // An unknown picture alignment leaves the picture at (1, 1) and the caption at (0, 0), while
    // an unknown caption alignment is laid out like the centred case without the 3-pixel shift.
    EXPECT_EQ(b->PicturePos(), c.pic);
    EXPECT_EQ(b->CaptionPos(), c.caption);
  }
}

TEST_F(kavobuttonPlacement, AccessKeyMovesTheCaptionRight) {
  Place(false, 1, 1);
  b->SetCaption("&Hi");
  const int w = QFontMetrics(b->Font(), &b->Surface()).horizontalAdvance("&Hi");
  // A single ampersand marks an access key: the caption is centred on the width of the whole
  // string, ampersand included, then moved 3 pixels right.
  EXPECT_EQ(b->CaptionPos().x(), 75 / 2 - w / 2 + 3);
  b->SetCaption("&&Hi");
  const int w2 = QFontMetrics(b->Font(), &b->Surface()).horizontalAdvance("&&Hi");
  // A doubled ampersand stands for a literal one, so no shift is added.
  EXPECT_EQ(b->CaptionPos().x(), 75 / 2 - w2 / 2);
}

TEST_F(kavobuttonPlacement, PressedLooksMoveCaptionAndPicture) {
  Place(true, 4, 1);  // both centred
  // On 75 x 25 a centred 16 x 16 picture sits at (29, 4).
  const QPoint pic((75 - 16) / 2, (25 - 16) / 2), cap(75 / 2 - tw / 2, 25 / 2 - th / 2);
  const struct {
    int style;
    QPoint picNormal, capNormal, picPressed, capPressed;
  } cases[] = {
      {StyleStandard3D, pic, cap, pic + QPoint(1, 1), cap + QPoint(1, 1)},
      {StyleBlueFramed, pic - QPoint(1, 1), cap - QPoint(2, 2), pic + QPoint(2, 2), cap + QPoint(1, 2)},
      {StylePixelSkin, pic, cap - QPoint(0, 1), pic, cap - QPoint(0, 1)},
      {StyleGlossyLight, pic, cap, pic, cap},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.style);
    b->SetButtonStyle(c.style);
    EXPECT_EQ(b->PicturePos(), c.picNormal);
    EXPECT_EQ(b->CaptionPos(), c.capNormal);
    // The pointer enters before the press, as with a real mouse, so the press is taken on a
    // hovered button.
    Hover();
    Press(*b, Inside());
    EXPECT_EQ(b->PicturePos(), c.picPressed);
    EXPECT_EQ(b->CaptionPos(), c.capPressed);
    // Releasing away from the button ends the press before the next style is set.
    Release(*b, Outside());
  }
}

class kavobuttonPictures : public ButtonTest {
 protected:
  void SetUp() override {
    ButtonTest::SetUp();
    // 64 x 48 leaves room to see where a 16- or 32-pixel picture lands and what surrounds it.
    Look(StyleStandard3D, 64, 48);
    b->SetPictureAlign(PicBehindCaption);
  }
  // The button face colour, which shows wherever no picture pixel is drawn.
  uint32_t Face() const { return Sys(platform::COLOR_BTNFACE); }
};

TEST_F(kavobuttonPictures, PictureSizeCropsABitmapAndScalesAnIcon) {
  b->SetPictureSize(PicSize16);
  b->SetPicture(MakeBitmapPicture(Quadrants()));
  // A 16 x 16 picture centred on 64 x 48 starts at ((64 − 16)/2, (48 − 16)/2) = (24, 16).
  EXPECT_EQ(b->PicturePos(), QPoint(24, 16));
  // A bitmap is cropped to its top-left 16 x 16, which lies wholly in the red quadrant, so all
  // four corners are red.
  for (QPoint p : {QPoint(24, 16), QPoint(39, 16), QPoint(24, 31), QPoint(39, 31)})
    EXPECT_EQ(Px(*b, p.x(), p.y()), kRed);
  // Column 40 is the first past the 16-pixel picture.
  EXPECT_EQ(Px(*b, 40, 20), Face());

  b->SetPicture(MakeIconPicture(Quadrants()));
  // An icon is scaled to 16 x 16 instead, so each quadrant becomes 8 x 8 and green starts at x =
  // 24 + 8.
  EXPECT_EQ(Px(*b, 24, 16), kRed);
  EXPECT_EQ(Px(*b, 32, 16), kGreen);
  EXPECT_EQ(Px(*b, 24, 24), kBlue);
  EXPECT_EQ(Px(*b, 39, 31), kYellow);
  EXPECT_EQ(Px(*b, 40, 20), Face());

  b->SetPictureSize(PicSizeOwn);
  EXPECT_EQ(b->PictureWidth(), 32);
  // At its own 32 x 32 size the picture starts at (16, 8), and its bottom-right pixel is yellow.
  EXPECT_EQ(Px(*b, 16 + 31, 8 + 31), kYellow);
}

TEST_F(kavobuttonPictures, WidePictureShrinksToTheButton) {
  b->SetPicture(MakeIconPicture(Filled(120, 10)));
  // A picture wider than the button is shrunk to the button's width less 8.
  EXPECT_EQ(b->PictureWidth(), 64 - 8);
  EXPECT_EQ(b->PicturePos().x(), 1);
}

TEST_F(kavobuttonPictures, MaskColourIsLeftOut) {
  QImage img = Filled(16, 16, QColor(0xE0, 0xE0, 0xE0));
  img.setPixel(3, 3, qRgb(255, 0, 0));
  b->SetPicture(MakeBitmapPicture(img));
  // Without the mask the grey background is drawn as it is.
  EXPECT_EQ(Px(*b, 24, 16), 0xE0E0E0u);
  b->SetUseMaskColor(true);
  // With the mask on, the grey background pixels drop out and the face shows, while the red pixel
  // at (3, 3) stays, drawn at (24 + 3, 16 + 3).
  EXPECT_EQ(Px(*b, 24, 16), Face());
  EXPECT_EQ(Px(*b, 27, 19), kRed);
}

TEST_F(kavobuttonPictures, HoverPictureInHotStateAndWhenChecked) {
  const QImage green = Filled(16, 16, QColor(0, 255, 0)), red = Filled(16, 16, QColor(255, 0, 0));
  b->SetPicture(MakeBitmapPicture(red));
  b->SetPictureHover(MakeBitmapPicture(green));
  EXPECT_EQ(Px(*b, 30, 20), kRed);
  Hover();
  EXPECT_EQ(Px(*b, 30, 20), kGreen);
  // Leaving first clears the hot state, so the green that follows comes from the checked value
  // alone.
  Send(*b, QEvent::Leave);
  b->SetCheckBoxMode(true);
  b->SetValue(true);
  EXPECT_EQ(Px(*b, 30, 20), kGreen);
  // A hover picture of another kind is not used.
  b->SetValue(false);
  b->SetPictureHover(MakeIconPicture(green));
  Hover();
  // A bitmap picture paired with an icon hover picture keeps showing the plain picture when hot.
  EXPECT_EQ(Px(*b, 30, 20), kRed);
}

TEST_F(kavobuttonPictures, DisabledPictureTurnsGrey) {
  QImage img = Filled(16, 16, QColor(255, 0, 0));
  for (int y = 0; y < 16; ++y)
    for (int x = 8; x < 16; ++x) img.setPixel(x, y, qRgba(0, 0, 255, 0));
  b->SetEnabled(false);
  b->SetPicture(MakeIconPicture(img));
  EXPECT_EQ(Px(*b, 24, 16), 0x555555u);  // (255 + 0 + 0) / 3
  EXPECT_EQ(Px(*b, 36, 16), Face());     // transparent pixels keep the face
  b->SetPicture(MakeBitmapPicture(img));
  // The bitmap ignores alpha, so its blue half turns grey too: (0 + 0 + 255) / 3 = 85 = 0x55.
  EXPECT_EQ(Px(*b, 36, 16), 0x555555u);  // a bitmap is an opaque grey copy
}

TEST_F(kavobuttonPictures, OtherPictureKindsDrawNothing) {
  b->SetPicture(MakeMetafilePicture());
  // A metafile picture leaves the face unchanged even at the picture's centre.
  EXPECT_EQ(Px(*b, 32, 24), Face());
}

TEST_F(ButtonTest, CheckedLooksForceThePressedStateExceptStandard) {
  Look(StyleGlossyLight, 65, 25);
  b->SetCheckBoxMode(true);
  b->SetValue(true);
  EXPECT_EQ(b->DrawState(), StatePressed);
  EXPECT_EQ(Px(*b, 32, 1), 0xB39C71u);
  // Any redraw of a checked button in this look keeps the pressed state.
  b->SetCaption("");  // every redraw draws it pressed again
  EXPECT_EQ(b->DrawState(), StatePressed);
  b->SetButtonStyle(StyleStandard3D);
  b->SetValue(false);
  // Setting false then true redraws the checked value in the standard look.
  b->SetValue(true);
  EXPECT_EQ(b->DrawState(), StateNormal);
  // The standard look shows a checked value as the face lightened by 0.02 rather than as pressed.
  EXPECT_EQ(Px(*b, 32, 12), kavobutton::pvLightenColor(Sys(platform::COLOR_BTNFACE), 0.02f));
}

TEST_F(ButtonTest, RoundedLooksGiveTheWindowARegion) {
  const struct {
    int style, w, h;
    std::vector<QPoint> in, out;
  } cases[] = {
      {StyleGlossyLight, 65, 25, {{1, 0}, {0, 1}, {63, 0}, {64, 12}, {1, 24}}, {{0, 0}, {64, 0}, {0, 24}, {64, 24}}},
      {StyleTwoToneGradient, 65, 25, {{1, 1}, {2, 0}, {0, 2}}, {{0, 0}, {1, 0}, {0, 1}, {64, 1}}},
      // The skin's corner masks: row 0 from offset 6 of the left piece to offset
      // 9 of the right one (83 + 9), row 4 from 2 to 83 + 14, column 0 from row 8
      // to 23 (H-7), column 99 from 8 to 22 (H-8), row 29 from 5 to 83 + 11.
      {StylePixelSkin, 100, 30, {{6, 0}, {92, 0}, {2, 4}, {97, 4}, {0, 8}, {0, 23}, {99, 22}, {5, 29}, {94, 29}},
       {{5, 0}, {93, 0}, {1, 4}, {98, 4}, {0, 7}, {0, 24}, {99, 23}, {4, 29}, {95, 29}}},
      {StyleStandard3D, 65, 25, {{0, 0}, {64, 24}}, {{65, 0}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.style);
    Look(c.style, c.w, c.h);
    const QRegion region = b->mask();
    // The glossy look cuts one pixel from each corner, the two-tone look a little more, and the
    // standard look leaves the full rectangle.
    for (QPoint p : c.in) EXPECT_TRUE(region.contains(p)) << p.x() << "," << p.y();
    for (QPoint p : c.out) EXPECT_FALSE(region.contains(p)) << p.x() << "," << p.y();
  }
  // Outside its region the control takes the pointer as elsewhere.
  Look(StyleGlossyLight, 65, 25);
  EventLog log(*b);
  // (0.2, 0.2) lies in the glossy look's cut corner, so the pointer counts as outside and no Enter
  // is raised.
  Move(*b, QPointF(0.2, 0.2));
  EXPECT_EQ(log.Count("Enter"), 0);
}

TEST_F(ButtonTest, UnpaintedPixelsShowTheContainerColour) {
  // Right of style 5's shadow, and the cut-off corner of the style-14 skin.
  const struct {
    int style;
    QPoint unpainted;
  } cases[] = {{StyleBlueFramed, {99, 10}}, {StylePixelSkin, {0, 0}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.style);
    // Read from stored data, the control draws once, in this look.
    PropertyBag bag;
    // Style, empty caption and back colour are stored together, so ReadProperties applies them
    // before the control first draws.
    bag.WriteProperty<int32_t>("ButtonStyle", c.style, 1);
    bag.WriteProperty<std::string>("Caption", "", "kavobutton");
    bag.WriteProperty<int32_t>("BackColor", 0x00FF00, 0);
    kavobutton read(&host);
    read.resize(100, 30);
    read.ReadProperties(bag);
    // kHostColor is the host's (10, 20, 30) as a COLORREF, so these pixels come from the
    // container, not from BackColor.
    EXPECT_EQ(Px(read, c.unpainted.x(), c.unpainted.y()), kHostColor);
    // The look takes the container's colour for its surface, not the property.
    EXPECT_EQ(read.BackColor(), 0x00FF00u);
  }
}

TEST_F(ButtonTest, ANewContainerColourIsTakenOver) {
  Look(StylePixelSkin, 100, 30);
  QPalette pal = host.palette();
  pal.setColor(host.backgroundRole(), QColor(0, 128, 0));
  host.setPalette(pal);
  // The skin's cut corner at (0, 0) follows the host's new green without the button being
  // restyled.
  EXPECT_EQ(Px(*b, 0, 0), 0x008000u);
}

TEST_F(ButtonTest, Style3SetsItsCaptionColourWithoutTheSetter) {
  Look(StyleTwoToneGradient, 75, 25);
  std::vector<std::string> names;
  // Collects every property change the button announces, to show that the caption colour changes
  // below announce none.
  QObject::connect(b, &kavobutton::PropertyChanged, [&](const std::string& n) { names.push_back(n); });
  Hover();
  Press(*b, Inside());
  // While pressed this look draws its caption in white.
  EXPECT_EQ(b->ForeColor(), 0xFFFFFFu);
  Release(*b, Inside());
  // On release the caption returns to the system button text colour.
  EXPECT_EQ(b->ForeColor(), Sys(platform::COLOR_BTNTEXT));
  EXPECT_TRUE(names.empty());
}

}  // namespace
