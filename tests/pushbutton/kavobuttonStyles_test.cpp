// Fixed pixels of the looks, worked out by hand from their colours, and every
// look in every state drawn within the control.
#include "ButtonFixtures.h"

namespace {

using namespace button_test;

struct PixelCase {
  int x, y;
  uint32_t color;
};

void ExpectPixels(const kavobutton& b, const std::vector<PixelCase>& pixels) {
  for (const auto& p : pixels) EXPECT_EQ(Px(b, p.x, p.y), p.color) << "at " << p.x << "," << p.y;
}

// The about box's look: style 4 on its light grey 0xE3E3E3, 65 x 25.
class Style4 : public ButtonTest {
 protected:
  void SetUp() override {
    ButtonTest::SetUp();
    Look(StyleGlossyLight, 65, 25);
  }
};

TEST_F(Style4, Normal) {
  ExpectPixels(*b, {{0, 0, 0x707070},  {32, 0, 0x707070},  {64, 12, 0x707070}, {32, 24, 0x707070},
                    {32, 1, 0xFFFFFF}, {1, 12, 0xFFFFFF},  {63, 12, 0xFFFFFF}, {32, 23, 0xFFFFFF},
                    {1, 1, 0xBE965F},  {63, 23, 0xBE965F},  // corners
                    {32, 2, 0xF0F0F0}, {32, 11, 0xEBEBEB},  // upper gradient 0xF0F0F0 to the face
                    {32, 12, 0xDEDEDE}, {32, 22, 0xCFCFCF}}); // lower one from 0xDEDEDE to 0xBDBDBD
}

TEST_F(Style4, Hot) {
  Hover();
  ExpectPixels(*b, {{32, 0, 0xA77532}, {32, 1, 0xFFFFFF}, {1, 5, 0xFFFFFF}, {1, 1, 0xBE965F},
                    {32, 2, 0xFFF7E4}, {32, 12, 0xFFE9C1},
                    {3, 5, 0xFFF2D8}, {3, 15, 0xFCDD9F},   // left strips, darker outside
                    {61, 5, 0xFFF3D9}});                  // the mirrored right strip
}

TEST_F(Style4, Pressed) {
  Hover();
  Press(*b, Inside());
  ExpectPixels(*b, {{32, 0, 0x5C411D}, {0, 12, 0x5C411D}, {32, 1, 0xB39C71}, {32, 2, 0xD6C6A9},
                    {32, 3, 0xECD9B9}, {1, 2, 0xCFB073},  {32, 5, 0xF6E4C2}, {32, 15, 0xF0D29A},
                    {3, 5, 0xEFD7AA},  {1, 1, 0xBE965F},  {63, 12, 0xE1B053}});
}

TEST_F(Style4, Disabled) {
  b->Enabled(false);
  ExpectPixels(*b, {{32, 12, 0xEBEBEB}, {32, 0, 0xA3A3A3}, {32, 1, 0xFFFFFF}, {1, 1, 0xDBDBDB}});
}

TEST_F(Style4, FocusShowsTheRingAndDefaultOnlyTheRing) {
  Activate();
  b->SetDisplayAsDefault(true);
  ExpectPixels(*b, {{32, 0, 0xA77532}, {32, 1, 0xFBD848}, {1, 1, 0xBE965F}, {2, 2, 0xF0F0F0}});
  b->SetDisplayAsDefault(false);
  b->ShowFocusRect(true);
  Focus(*b, true);
  // The dotted rectangle inverts every other pixel at two pixels' inset.
  ExpectPixels(*b, {{32, 1, 0xFBD848}, {2, 2, 0x0F0F0F}, {3, 2, 0xF0F0F0}, {4, 2, 0x0F0F0F}});
  // Hot with the focus: no ring, the white inner frame and the dotted rectangle.
  Hover();
  ExpectPixels(*b, {{32, 0, 0xA77532}, {32, 1, 0xFFFFFF}, {2, 2, 0xFFF7E4 ^ 0xFFFFFF}});
  // In an inactive window neither mark shows.
  Send(*b, QEvent::Leave);
  Deactivate();
  Focus(*b, true);
  ExpectPixels(*b, {{32, 0, 0x707070}, {2, 2, 0xF0F0F0}});
}

TEST_F(ButtonTest, Style5FaceAndShadow) {
  Look(StyleBlueFramed, 100, 30);
  ExpectPixels(*b, {{0, 0, 0xF7BA4D},  {50, 10, 0xAA6D00}, {95, 10, 0xF7BA4D}, {96, 10, 0x808080},
                    {97, 10, 0xA0A0A0}, {98, 10, 0xC0C0C0}, {99, 10, kHostColor}, {50, 27, 0xA0A0A0},
                    {50, 28, 0xC0C0C0}, {50, 29, kHostColor}, {2, 27, kHostColor}});
  // Pressed, the face moves three pixels over its shadow.
  Hover();
  Press(*b, Inside());
  ExpectPixels(*b, {{0, 0, kHostColor}, {2, 10, kHostColor}, {3, 10, 0xF7BA4D}, {50, 10, 0xAA6D00},
                    {99, 29, 0xF7BA4D}});
  // Disabled, the face is lighter.
  Release(*b, Inside());
  b->Enabled(false);
  EXPECT_EQ(Px(*b, 50, 10), kavobutton::pvLightenColor(0xAA6D00, 0.1f));
}

// Looks that go through every state and have a checked look of their own,
// hot or not.
TEST_F(ButtonTest, Styles9And13ThroughTheirStates) {
  const struct {
    int style;
    std::vector<PixelCase> normal, hot, pressed, checked, checkedHot;
  } cases[] = {
      {StyleFlatHover,
       {{50, 0, 0xFFFFFF}, {50, 29, Sys(platform::COLOR_BTNFACE)}},
       {{50, 15, 0xEED2C1}, {0, 15, 0xC56A31}},
       {{50, 15, 0xE2B598}, {0, 15, 0x6F4B4B}},
       {{50, 15, 0xE8E6E1}, {0, 15, 0x7C5858}},
       {{50, 15, 0xE2B598}, {0, 15, 0xC56A31}}},
      {StyleNavyFrame,
       {{0, 0, 0xFFEED7}},  // no frame in the normal state
       {{0, 0, 0x800000}, {50, 1, 0xCAF3FF}},
       {{0, 0, 0x800000}, {50, 1, 0x5093FE}},
       {{0, 15, 0x800000}, {50, 1, 0x8BD4FF}},
       {{0, 15, 0x800000}, {50, 1, 0x5093FE}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.style);
    Look(c.style, 100, 30);
    ExpectPixels(*b, c.normal);
    Hover();
    ExpectPixels(*b, c.hot);
    Press(*b, Inside());
    ExpectPixels(*b, c.pressed);
    Release(*b, Outside());
    Send(*b, QEvent::Leave);
    b->CheckBoxMode(true);
    b->Value(true);
    ExpectPixels(*b, c.checked);
    Hover();
    ExpectPixels(*b, c.checkedHot);
    Send(*b, QEvent::Leave);
    b->CheckBoxMode(false);
  }
}

TEST_F(ButtonTest, Style12Checked) {
  Look(StyleThinEdge, 75, 25);
  b->CheckBoxMode(true);
  b->Value(true);
  const uint32_t face = kavobutton::pvLightenColor(Sys(platform::COLOR_BTNFACE), 0.02f);
  ExpectPixels(*b, {{0, 0, face}, {74, 24, face}, {37, 12, face}});  // no edge at all
}

TEST_F(ButtonTest, Style0DefaultFrameAndFocusRectangle) {
  Look(StyleStandard3D, 75, 25);
  Activate();
  Focus(*b, true);
  const uint32_t face = Sys(platform::COLOR_BTNFACE);
  ExpectPixels(*b, {{37, 24, 0x000000}, {74, 12, 0x000000},  // black outline
                    {37, 23, Sys(platform::COLOR_BTNSHADOW)},   // the raised edge one pixel smaller
                    {4, 4, face ^ 0xFFFFFF},  {5, 4, face}});    // dotted rectangle at four pixels' inset
  Hover();
  Press(*b, Inside());
  ExpectPixels(*b, {{37, 24, 0x000000}, {37, 23, 0x99A8AC}});
}

TEST_F(ButtonTest, Style15GradientAcross) {
  Look(StyleGreyFrame, 101, 25);
  // From the face 0xE6CAA7 in the left column to 0xFADEBB in the right one.
  ExpectPixels(*b, {{0, 12, 0x7D807E}, {1, 12, 0xE6CAA7}, {99, 12, 0xF9DDBA}, {50, 12, 0xF0D4B1}});
}

// Every look, state, enabled state and check state at several sizes, the
// smallest included: the picture stays the control's size and the region
// lies within it.
TEST_F(ButtonTest, EveryLookDrawsWithinTheControl) {
  const QSize sizes[] = {{15, 15}, {36, 22}, {75, 25}};
  b->Caption("&Go");
  b->Picture(MakeIconPicture(Filled(16, 16)));
  Activate();
  Focus(*b, true);
  for (QSize size : sizes)
    for (int style = 0; style <= 16; ++style)
      for (int checked = 0; checked < 2; ++checked)
        for (int enabled = 0; enabled < 2; ++enabled)
          for (int state = 0; state < 3; ++state) {
            SCOPED_TRACE(std::to_string(style) + " " + std::to_string(size.width()) + " state " +
                         std::to_string(state) + (checked ? " checked" : "") + (enabled ? "" : " disabled"));
            b->resize(size);
            b->Enabled(true);
            b->ButtonStyle(style);
            b->CheckBoxMode(checked != 0);
            b->Value(checked != 0);
            Send(*b, QEvent::Leave);
            if (state >= 1) Hover();
            if (state == 2) Press(*b, Inside());
            b->Enabled(enabled != 0);
            EXPECT_EQ(b->Surface().size(), size);
            const QRegion region = b->mask();
            EXPECT_TRUE(region.isEmpty() || QRect(QPoint(0, 0), size).contains(region.boundingRect()));
            if (state == 2) Release(*b, Outside());
          }
}

}  // namespace
