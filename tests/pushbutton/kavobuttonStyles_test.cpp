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
  b->SetEnabled(false);
  ExpectPixels(*b, {{32, 12, 0xEBEBEB}, {32, 0, 0xA3A3A3}, {32, 1, 0xFFFFFF}, {1, 1, 0xDBDBDB}});
}

TEST_F(Style4, FocusShowsTheRingAndDefaultOnlyTheRing) {
  Activate();
  b->SetDisplayAsDefault(true);
  ExpectPixels(*b, {{32, 0, 0xA77532}, {32, 1, 0xFBD848}, {1, 1, 0xBE965F}, {2, 2, 0xF0F0F0}});
  b->SetDisplayAsDefault(false);
  b->SetShowFocusRect(true);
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
  b->SetEnabled(false);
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
    b->SetCheckBoxMode(true);
    b->SetValue(true);
    ExpectPixels(*b, c.checked);
    Hover();
    ExpectPixels(*b, c.checkedHot);
    Send(*b, QEvent::Leave);
    b->SetCheckBoxMode(false);
  }
}

TEST_F(ButtonTest, Style12Checked) {
  Look(StyleThinEdge, 75, 25);
  b->SetCheckBoxMode(true);
  b->SetValue(true);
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

// How a case brings the button into the state it reads.
enum class Into { Normal, Hot, Pressed, Checked, CheckedHot, Focused, FocusedPressed, Default };

struct LookCase {
  const char* name;
  int style;
  Into into;
  std::vector<PixelCase> pixels;
};

// A fresh 75 x 25 button (100 x 30 for style 5) without a caption for each
// case, brought into its state by real input.
class LookPixels : public ButtonTest {
 protected:
  void Run(const LookCase& c) {
    SCOPED_TRACE(c.name);
    delete b;
    b = new kavobutton(&host);
    b->show();
    if (c.style == StyleBlueFramed) Look(c.style, 100, 30);
    else Look(c.style, 75, 25);
    switch (c.into) {
      case Into::Normal: break;
      case Into::Hot: Hover(); break;
      case Into::Pressed:
        Hover();
        Press(*b, Inside());
        break;
      case Into::Checked:
        b->SetCheckBoxMode(true);
        b->SetValue(true);
        break;
      case Into::CheckedHot:
        b->SetCheckBoxMode(true);
        b->SetValue(true);
        Hover();
        break;
      case Into::Focused:
        Activate();
        Focus(*b, true);
        break;
      case Into::FocusedPressed:
        Activate();
        Focus(*b, true);
        Hover();
        Press(*b, Inside());
        break;
      case Into::Default:
        Activate();
        b->SetDisplayAsDefault(true);
        break;
    }
    ExpectPixels(*b, c.pixels);
  }
};

// The expected colours are worked out from each look's rules. Notation:
// lighten(c, f) adds round(f * 255) to each channel (0.02 gives 5, 0.03 8,
// 0.05 13, 0.07 18, 0.08 20, 0.09 23, 0.1 26, 0.15 38, 0.16 41, 0.2 51,
// 0.23 59, 0.25 64, 0.28 71, 0.3 77, 0.33 84, 0.34 87, 0.36 92, 0.4 102, and
// 0.5 127.5 rounded halves to even on the sum); a gradient row i of n + 1
// rows is c1 + (c2 - c1) * i / n per channel, truncated; the dotted focus
// rectangle inverts the outline pixels whose x + y is even.
TEST_F(LookPixels, StandardEdgesOfStyles1And11) {
  // The button face is 212, 208, 200 (0xC8D0D4); edges: raised outer ring
  // light 0xC8D0D4 / dark shadow 0x404040, raised inner highlight 0xFFFFFF /
  // shadow 0x808080, sunken outer shadow / highlight, sunken inner dark
  // shadow / light.
  const LookCase cases[] = {
      {"1 normal: thin raised edge", StyleThinRaised, Into::Normal,
       {{37, 0, 0xFFFFFF}, {0, 12, 0xFFFFFF}, {37, 24, 0x808080}, {74, 12, 0x808080}, {37, 1, 0xC8D0D4},
        {37, 12, 0xC8D0D4}}},
      {"1 hot: the same thin edge", StyleThinRaised, Into::Hot,
       {{37, 0, 0xFFFFFF}, {37, 24, 0x808080}, {37, 1, 0xC8D0D4}, {37, 23, 0xC8D0D4}}},
      // White frame, then the grey frame one pixel larger shows at top and left.
      {"1 pressed: grey top and left, white right and bottom", StyleThinRaised, Into::Pressed,
       {{37, 0, 0x808080}, {0, 12, 0x808080}, {37, 24, 0xFFFFFF}, {74, 12, 0xFFFFFF}, {37, 12, 0xC8D0D4}}},
      // lighten(face, 0.02) = 217, 213, 205 inside a sunken edge.
      {"1 checked: lighter face in a sunken edge", StyleThinRaised, Into::Checked,
       {{37, 12, 0xCDD5D9}, {37, 0, 0x808080}, {37, 1, 0x404040}, {37, 24, 0xFFFFFF}, {37, 23, 0xC8D0D4}}},
      // The focus rectangle at three pixels' inset: (3, 3) inverted, (4, 3) not.
      {"1 focused", StyleThinRaised, Into::Focused,
       {{3, 3, 0x372F2B}, {4, 3, 0xC8D0D4}, {2, 2, 0xC8D0D4}, {71, 21, 0x372F2B}}},
      {"11 normal: flat face", StyleSunken3D, Into::Normal, {{0, 0, 0xC8D0D4}, {37, 12, 0xC8D0D4}}},
      {"11 hot: raised edge", StyleSunken3D, Into::Hot,
       {{37, 0, 0xC8D0D4}, {37, 1, 0xFFFFFF}, {37, 24, 0x404040}, {37, 23, 0x808080}}},
      {"11 pressed: sunken edge", StyleSunken3D, Into::Pressed,
       {{37, 0, 0x808080}, {37, 1, 0x404040}, {37, 24, 0xFFFFFF}, {37, 23, 0xC8D0D4}}},
      // ShowFocusRect is False for style 11 by default: no dotted rectangle.
      {"11 focused", StyleSunken3D, Into::Focused, {{4, 4, 0xC8D0D4}, {3, 3, 0xC8D0D4}}},
  };
  for (const auto& c : cases) Run(c);
}

TEST_F(LookPixels, Style2AndItsRings) {
  // B = 236, 235, 231 (0xE7EBEC). Face: rows 0 to 24 from lighten(B, 0.07)
  // = 254, 253, 249 to B (row 12: -18 * 12 / 24 = -9, 245, 244, 240; row 5:
  // -90 / 24 = -3), over it rows 0 to 4 from lighten(B, 0.2) = white to
  // lighten(B, 0.08) = 255, 255, 251 (row 1: blue 254, row 2: 253). Frame
  // 0x743C00, corners lighten(0x743C00, 0.3) = 77, 137, 193.
  const LookCase cases[] = {
      // Lines: row 23 lighten(B, -0.09) = 213, 212, 208; row 22 lighten(B, -0.05)
      // = 223, 222, 218; row 21 lighten(B, -0.01) = 233, 232, 228; column 73
      // lighten(B, -0.08) = 216, 215, 211; column 1 avg(white, B) = 246 (245.5
      // to even), 245, 243.
      {"normal", StyleRoundedLight, Into::Normal,
       {{37, 12, 0xF0F4F5}, {37, 5, 0xF6FAFB}, {37, 1, 0xFEFFFF}, {37, 2, 0xFDFFFF}, {37, 23, 0xD0D4D5},
        {37, 22, 0xDADEDF}, {37, 21, 0xE4E8E9}, {73, 10, 0xD3D7D8}, {1, 10, 0xF3F5F6}, {37, 0, 0x743C00},
        {0, 12, 0x743C00}, {74, 12, 0x743C00}, {1, 1, 0xC1894D}, {73, 23, 0xC1894D}}},
      // The orange hot ring over the same face.
      {"hot ring", StyleRoundedLight, Into::Hot,
       {{37, 2, 0x89D8FD}, {37, 1, 0xCFF0FF}, {1, 10, 0x49BDF9}, {73, 10, 0x49BDF9}, {2, 10, 0x7AD2FC},
        {72, 10, 0x7AD2FC}, {37, 22, 0x30B3F8}, {2, 22, 0x30B3F8}, {37, 23, 0x0097E5}, {37, 12, 0xF0F4F5},
        {1, 1, 0xC1894D}}},
      // Fill lighten(B, -0.05); rows 1 and 2 lighten(B, -0.16) = 195, 194, 190
      // and lighten(B, -0.1) = 210, 209, 205; row 23 lighten(B, 0.07); columns
      // 1 and 2 as rows 1 and 2; column 73 lighten(B, 0.04) = 246, 245, 241.
      {"pressed", StyleRoundedLight, Into::Pressed,
       {{37, 12, 0xDADEDF}, {37, 1, 0xBEC2C3}, {37, 2, 0xCDD1D2}, {37, 23, 0xF9FDFE}, {1, 10, 0xBEC2C3},
        {2, 10, 0xCDD1D2}, {73, 10, 0xF1F5F6}, {37, 0, 0x743C00}}},
      // The light blue ring on the hot ring's pixels; ShowFocusRect is False.
      {"default button: focus ring", StyleRoundedLight, Into::Default,
       {{37, 2, 0xF6D4BC}, {37, 1, 0xFFE7CE}, {1, 10, 0xE6AF8E}, {73, 10, 0xE6AF8E}, {2, 10, 0xF4D1B8},
        {72, 10, 0xF4D1B8}, {37, 22, 0xE4AD89}, {37, 23, 0xEE8269}, {4, 2, 0xF6D4BC}}},
      // Pressed, the focused button shows no focus ring.
      {"focused and pressed: no ring", StyleRoundedLight, Into::FocusedPressed,
       {{37, 2, 0xCDD1D2}, {37, 1, 0xBEC2C3}}},
  };
  for (const auto& c : cases) Run(c);
  // With ShowFocusRect and the focus, the dotted rectangle at two pixels'
  // inset inverts the ring: (4, 2) on row 2, 0xF6D4BC inverted.
  Run({"focused with the focus rectangle", StyleRoundedLight, Into::Normal, {}});
  b->SetShowFocusRect(true);
  Activate();
  Focus(*b, true);
  ExpectPixels(*b, {{4, 2, 0x092B43}, {5, 2, 0xF6D4BC}, {37, 1, 0xFFE7CE}});
}

TEST_F(LookPixels, Style3Faces) {
  // H = 25, half = 12.
  const LookCase cases[] = {
      {"normal: flat face of B", StyleTwoToneGradient, Into::Normal,
       {{37, 12, 0xC8D0D4}, {37, 1, 0xC8D0D4}, {74, 24, 0xC8D0D4}}},
      // Rows 0 to 11 from 254, 254, 253 to 244, 244, 238 (row 6: -60 / 11 = -5,
      // -90 / 11 = -8); rows 12 to 23 from 244, 244, 238 to 241, 241, 234 (row
      // 18: -18 / 11 = -1, -24 / 11 = -2); columns 73 and 72, rows 21 to 23;
      // frame 0xC3CECE; corners lighten(0xC9D4D4, -0.05) = 199, 199, 188.
      {"hot", StyleTwoToneGradient, Into::Hot,
       {{37, 6, 0xF5F9F9}, {37, 12, 0xEEF4F4}, {37, 18, 0xECF3F3}, {73, 10, 0xE0E7EA}, {72, 10, 0xEAF0F0},
        {37, 21, 0xE5EDEE}, {73, 21, 0xE5EDEE}, {37, 22, 0xD6E1E4}, {37, 23, 0xC6D2D7}, {37, 0, 0xC3CECE},
        {1, 1, 0xBCC7C7}}},
      // Fill 0xDDE4E5; rows 1, 2, 22 and 23: lighten by -0.02, -0.02, +0.02,
      // +0.02 (5 each); frame 0x929D9D; corners lighten(0xABB4B5, -0.2) = 130,
      // 129, 120.
      {"pressed", StyleTwoToneGradient, Into::Pressed,
       {{37, 12, 0xDDE4E5}, {37, 1, 0xCCD5D7}, {37, 2, 0xD5DCDE}, {37, 22, 0xE3EAEB}, {37, 23, 0xEAEFF0},
        {37, 0, 0x929D9D}, {1, 1, 0x788182}}},
      // Fill 0xFEFEFE, frame 0xAF987A, corners lighten(0xC1B3A0, -0.2) = 109,
      // 128, 142.
      {"checked", StyleTwoToneGradient, Into::Checked,
       {{37, 12, 0xFEFEFE}, {37, 0, 0xAF987A}, {1, 1, 0x8E806D}, {73, 10, 0xFEFEFE}}},
      {"checked and hot", StyleTwoToneGradient, Into::CheckedHot,
       {{37, 12, 0xFEFEFE}, {73, 10, 0xEDF0F2}, {37, 23, 0xD8DEE4}, {37, 22, 0xE8ECEF}, {37, 21, 0xF8F9FA},
        {37, 0, 0xAF987A}}},
  };
  for (const auto& c : cases) Run(c);
}

TEST_F(LookPixels, Style5FocusRectangleMovesWithTheFace) {
  // F = 0xAA6D00 inverted is 0x5592FF; the face frame lighten(F, 0.3) = 77,
  // 186, 247. Not pressed the rectangle is (3, 3, 94, 24), pressed (6, 6, 97, 27).
  const LookCase cases[] = {
      {"focused", StyleBlueFramed, Into::Focused,
       {{3, 3, 0x5592FF}, {4, 3, 0xAA6D00}, {93, 23, 0x5592FF}, {6, 6, 0xAA6D00}}},
      {"focused and pressed", StyleBlueFramed, Into::FocusedPressed,
       {{6, 6, 0x5592FF}, {7, 6, 0xAA6D00}, {96, 26, 0x5592FF}, {3, 3, 0xF7BA4D}, {93, 23, 0xAA6D00}}},
  };
  for (const auto& c : cases) Run(c);
}

TEST_F(LookPixels, Style6) {
  // B = 213, 214, 225 (0xE1D6D5); half = 12.
  const LookCase cases[] = {
      // Rows 0 to 11 from white to B (row 6: -252 / 11 = -22, -246 / 11 = -22,
      // -180 / 11 = -16); B below; white frame (1, 1, 74, 26); frame
      // lighten(B, -0.2) = 162, 163, 174; row 24 from column 2 lighten(B,
      // -0.25) = 149, 150, 161; corners lighten(B, 0.05) = 226, 227, 238.
      {"normal", StyleDoubleFrame, Into::Normal,
       {{37, 6, 0xEFE9E9}, {37, 12, 0xE1D6D5}, {37, 18, 0xE1D6D5}, {37, 1, 0xFFFFFF}, {1, 12, 0xFFFFFF},
        {73, 12, 0xFFFFFF}, {37, 0, 0xAEA3A2}, {0, 12, 0xAEA3A2}, {37, 24, 0xA19695}, {1, 24, 0xAEA3A2},
        {1, 1, 0xEEE3E2}}},
      {"hot: as normal", StyleDoubleFrame, Into::Hot,
       {{37, 6, 0xEFE9E9}, {37, 18, 0xE1D6D5}, {37, 0, 0xAEA3A2}, {37, 24, 0xA19695}}},
      // Rows 0 to 11 from white to lighten(B, -0.1) = 187, 188, 199 (row 6:
      // -408 / 11 = -37, -402 / 11 = -36, -336 / 11 = -30); rows 12 to 36 from
      // it to lighten(B, -0.05) = 200, 201, 212 (row 18: 78 / 24 = 3); frame
      // lighten(B, -0.23) = 154, 155, 166; row 24 lighten(B, -0.4) = 111, 112, 123.
      {"pressed", StyleDoubleFrame, Into::Pressed,
       {{37, 6, 0xE1DBDA}, {37, 12, 0xC7BCBB}, {37, 18, 0xCABFBE}, {37, 1, 0xFFFFFF}, {37, 0, 0xA69B9A},
        {37, 24, 0x7B706F}, {1, 1, 0xEEE3E2}}},
      // No caption: the caption rectangle is empty at column 37, the focus
      // rectangle round it columns 35 to 37 (two left, one right), across the
      // caption's rows around row 12. Row 13 is B; 35 + 13 is even: inverted.
      // Nothing near the button's edge is: rows 3 and 4 of the upper gradient
      // (-126 / 11, -123 / 11, -90 / 11 and -168 / 11, -164 / 11, -120 / 11).
      {"focused: the rectangle round the caption", StyleDoubleFrame, Into::Focused,
       {{35, 13, 0x1E292A}, {37, 13, 0x1E292A}, {36, 13, 0xE1D6D5}, {34, 13, 0xE1D6D5}, {3, 3, 0xF7F4F4},
        {4, 4, 0xF5F1F0}}},
  };
  for (const auto& c : cases) Run(c);
}

TEST_F(LookPixels, Style7Bands) {
  // B = 173, 209, 255 (0xFFD1AD); H = 25: u = 25 / 2.7 = 9.26 rounds to 9,
  // v = 15.74 to 16. Upper band rows 0 to 8 (row 4 of 8), lower band rows 9
  // to 24 (row 19 is step 10 of 15); frame lighten(B, -0.34) = 86, 122, 168.
  const LookCase cases[] = {
      // Upper from avg(lighten(B, 0.09), white) = 226 (225.5 to even), 244
      // (243.5), 255 to avg(lighten(B, 0.07), B) = 182, 218, 255: row 4 204,
      // 231, 255. Lower from B to lighten(B, 0.03) = 181, 217, 255: row 19
      // 80 / 15 = 5.
      {"normal", StyleGlossyOrange, Into::Normal,
       {{37, 4, 0xFFE7CC}, {37, 9, 0xFFD1AD}, {37, 19, 0xFFD6B2}, {37, 0, 0xA87A56}, {0, 12, 0xA87A56}}},
      // 0xE1FFFF to 0xACEAFF: green -84 / 8, blue -212 / 8 (both -.5, to zero);
      // 0x67D7FF to 0x99E4FF: 130 / 15 = 8, 500 / 15 = 33.
      {"hot", StyleGlossyOrange, Into::Hot, {{37, 4, 0xC7F5FF}, {37, 9, 0x67D7FF}, {37, 19, 0x88DFFF}}},
      // 0x58C1FF to 0x51AFFF: -72 / 8 = -9, -28 / 8 = -3; 0x468FFF to 0x5FD3FF:
      // 680 / 15 = 45, 250 / 15 = 16.
      {"pressed", StyleGlossyOrange, Into::Pressed,
       {{37, 4, 0x55B8FF}, {37, 19, 0x56BCFF}, {37, 0, 0xA87A56}}},
      // 0xA9D9FF to 0x6FC0FF: -100 / 8 = -12, -232 / 8 = -29; 0x3FABFF to
      // 0x75E1FF: 540 / 15 = 36 on both.
      {"checked", StyleGlossyOrange, Into::Checked, {{37, 4, 0x8CCDFF}, {37, 19, 0x63CFFF}}},
      {"checked and hot: the pressed colours", StyleGlossyOrange, Into::CheckedHot,
       {{37, 4, 0x55B8FF}, {37, 19, 0x56BCFF}}},
  };
  for (const auto& c : cases) Run(c);
}

TEST_F(LookPixels, Style8) {
  const LookCase cases[] = {
      {"normal: flat face, no border", StylePaleBlueGradient, Into::Normal,
       {{0, 0, 0xC8D0D4}, {37, 12, 0xC8D0D4}, {74, 24, 0xC8D0D4}}},
      // Rows 1 to 23 from 0xFDF9F1 to 0xF8ECD0 (row 8 is step 7 of 22: -231 /
      // 22 = -10, -91 / 22 = -4, -35 / 22 = -1; row 14 step 13: -19, -7, -2);
      // from row 25 / 1.7 = 14.7,
      // rounded 15, uniform 0xF8ECD0; frame 0xCA9E61, white inner frame,
      // corners lighten(0xCA9E61, 0.3) = 174, 235, 255.
      {"hot", StylePaleBlueGradient, Into::Hot,
       {{37, 8, 0xFCF5E7}, {37, 14, 0xFBF2DE}, {37, 15, 0xF8ECD0}, {37, 22, 0xF8ECD0}, {37, 0, 0xCA9E61},
        {37, 1, 0xFFFFFF}, {1, 12, 0xFFFFFF}, {1, 1, 0xFFEBAE}}},
      // 0xF1DEB0 to 0xF9F1DB, row 12 step 11 of 22: 43 / 2, 19 / 2, 8 / 2.
      {"pressed", StylePaleBlueGradient, Into::Pressed,
       {{37, 12, 0xF5E7C5}, {37, 0, 0xCA9E61}, {37, 23, 0xFFFFFF}, {73, 23, 0xFFEBAE}}},
  };
  for (const auto& c : cases) Run(c);
}

TEST_F(LookPixels, Style10) {
  // B = 173, 209, 255. Rows 0 to 4 (row 2 of 4), row 5 the fill, rows 6 to 29
  // (row 12 is step 6 of 23); corners lighten(B, -0.5) = 45.5, 81.5, 127.5 to
  // even: 46, 82, 128.
  const LookCase cases[] = {
      // Top from lighten(avg(B, white), 0.1) = 240, 255, 255 to B: row 2 -134 /
      // 4 = -33, -92 / 4 = -23. Gradient from lighten(B, -0.05) = 160, 196, 242
      // to avg(white, lighten(B, 0.1)) = 227, 245, 255: 402 / 23 = 17, 294 / 23
      // = 12, 78 / 23 = 3. Frame lighten(B, -0.33) = 89, 125, 171.
      {"normal", StyleLightBlue, Into::Normal,
       {{37, 2, 0xFFE8CF}, {37, 5, 0xFFD1AD}, {37, 12, 0xF5D0B1}, {37, 0, 0xAB7D59}, {1, 1, 0x80522E}}},
      // Fill lighten(B, 0.05) = 186, 222, 255. Top from lighten(avg(that, white)
      // = 220, 238, 255; 0.15) = white to it: -138 / 4 = -34, -66 / 4 = -16.
      // Gradient from B to avg(white, lighten(B, 0.15) = 211, 247, 255) = 233,
      // 251, 255: 360 / 23 = 15, 252 / 23 = 10. Frame lighten(B, -0.28) = 102,
      // 138, 184.
      {"hot", StyleLightBlue, Into::Hot,
       {{37, 2, 0xFFEFDD}, {37, 5, 0xFFDEBA}, {37, 12, 0xFFDBBC}, {37, 0, 0xB88A66}, {1, 1, 0x80522E}}},
      // Fill lighten(B, -0.03) = 165, 201, 247; top as normal; gradient from
      // lighten(B, -0.08) = 153, 189, 235 to avg(white, lighten(B, 0.07)) =
      // 223, 241, 255: 420 / 23 = 18, 312 / 23 = 13, 120 / 23 = 5. Frame
      // lighten(B, -0.36) = 81, 117, 163.
      {"pressed", StyleLightBlue, Into::Pressed,
       {{37, 2, 0xFFE8CF}, {37, 5, 0xF7C9A5}, {37, 12, 0xF0CAAB}, {37, 0, 0xA37551}, {1, 1, 0x80522E}}},
  };
  for (const auto& c : cases) Run(c);
}

// Every look, state, enabled state and check state at several sizes, the
// smallest included: the picture stays the control's size and the region
// lies within it.
TEST_F(ButtonTest, EveryLookDrawsWithinTheControl) {
  const QSize sizes[] = {{15, 15}, {36, 22}, {75, 25}};
  b->SetCaption("&Go");
  b->SetPicture(MakeIconPicture(Filled(16, 16)));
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
            b->SetEnabled(true);
            b->SetButtonStyle(style);
            b->SetCheckBoxMode(checked != 0);
            b->SetValue(checked != 0);
            Send(*b, QEvent::Leave);
            if (state >= 1) Hover();
            if (state == 2) Press(*b, Inside());
            b->SetEnabled(enabled != 0);
            EXPECT_EQ(b->Surface().size(), size);
            const QRegion region = b->mask();
            EXPECT_TRUE(region.isEmpty() || QRect(QPoint(0, 0), size).contains(region.boundingRect()));
            if (state == 2) Release(*b, Outside());
          }
}

}  // namespace
