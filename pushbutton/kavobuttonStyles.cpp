// The push button's looks: one procedure per style paints the face, borders,
// rounded corners and focus marks for the state it is given; the caption and
// picture are drawn over it afterwards.
#include <cmath>

#include "platform/Edge.h"
#include "pushbutton/kavobutton.h"
#include "pushbutton/kavobuttonDefs.h"

using platform::RECT;
using namespace kavo;

namespace {

constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kBlack = 0x000000;
constexpr int kDown = 1;    // gradient from the top row to the bottom row
constexpr int kAcross = 0;  // gradient from the left column to the right column

// Lt, Avg and Sys forward to kavobutton's static colour helpers so that the style procedures stay
// short; the styles pass negative factors to Lt wherever they want a shade on the dark side of the
// given colour.
uint32_t Lt(uint32_t c, float f) { return kavobutton::pvLightenColor(c, f); }
uint32_t Avg(uint32_t a, uint32_t b) { return kavobutton::pvAverageColor(a, b); }
uint32_t Sys(uint32_t c) { return kavobutton::pvTranslateColor(c); }

}  // namespace

// Every look starts from this frame: the current width and height, the whole surface as rectangle
// C and the translated back colour B, in the order W, H, C, B that the structured bindings below
// unpack.
kavobutton::LookFrame kavobutton::pvBeginLook() {
  return LookFrame{m_lWidth, m_lHeight, RECT{0, 0, m_lWidth, m_lHeight}, Sys(m_BackColor)};
}

// ---- Styles 0, 1, 11 and 12 ----

void kavobutton::pvDrawStyleStandard(int State) {
  // The size is read once here, so every box the style paints is derived from the same W and H.
  const auto [W, H, C, B] = pvBeginLook();
  const int style = m_ButtonStyle;
  // A checked button ignores State entirely and returns early; the thin-edge style gets only the
  // lightened fill, with no edge and no focus mark.
  if (pvChecked()) {
    pvFillBox(Lt(B, 0.02f), C);
    if (style == StyleThinEdge) return;
    pvDrawEdge(C, platform::EDGE_SUNKEN);
    // Only the standard 3D style marks focus on a checked button, and only when the focus
    // rectangle is enabled and the button really has focus.
    if (style == StyleStandard3D && m_ShowFocusRect && m_bHasFocus)
      pvFrame(RECT{4, 4, W - 3, H - 3}, Sys(kSysAppWorkspace));
    return;
  }
  switch (State) {
    case StateNormal:
      // Only the normal state calls pvApplyRegion; the hot and pressed looks paint over the region
      // already set. Most styles below follow the same pattern.
      pvApplyRegion();
      pvFillBox(B, C);
      if (style == StyleStandard3D) pvDrawEdge(C, platform::EDGE_RAISED);
      else if (style == StyleThinRaised) pvDrawEdge(C, platform::BDR_RAISEDINNER);
      break;
    case StateHot:
      pvFillBox(B, C);
      if (style == StyleThinRaised || style == StyleThinEdge) pvDrawEdge(C, platform::BDR_RAISEDINNER);
      else pvDrawEdge(C, platform::EDGE_RAISED);
      break;
    case StatePressed:
      pvFillBox(B, C);
      if (style == StyleStandard3D) {
        // The pressed 3D look is two flat frames, the coloured one a pixel inside the black one at
        // the surface edge, instead of a sunken edge.
        pvFrame(RECT{1, 1, W - 1, H - 1}, 0x99A8AC);
        pvFrame(C, kBlack);
      } else if (style == StyleSunken3D) {
        pvDrawEdge(C, platform::EDGE_SUNKEN);
      } else {
        // Only the top and left lines of the larger frame fall inside.
        pvFrame(C, kWhite);
        pvFrame(RECT{0, 0, W + 1, H + 1}, Sys(kSysGrayText));
      }
      break;
    default: break;
  }
  // Everything from here on is the focus or default mark, drawn over whichever state was painted
  // above.
  if (!pvFocusOrDefault()) return;
  // The two 3D styles inset the focus rectangle by 4 rather than 3; for a 75 x 23 button that is
  // {4, 4, 71, 19} instead of {3, 3, 72, 20}.
  const bool wide = style == StyleStandard3D || style == StyleSunken3D;
  if (m_bUserMode && pvShowsFocusRect())
    pvDrawFocusRect(wide ? RECT{4, 4, W - 4, H - 4} : RECT{3, 3, W - 3, H - 3});
  // The pressed 3D look already ends in a black frame, so the default-button frame is skipped
  // there.
  if (style == StyleStandard3D && State != StatePressed) {
    // The default-button frame: a black outline round a raised edge one pixel smaller.
    pvDrawEdge(RECT{0, 0, W - 1, H - 1}, platform::EDGE_RAISED);
    pvFrame(RECT{0, 0, W - 1, H - 1}, Sys(kSysAppWorkspace));
    // The black outline comes last so that it covers the outer pixels of the edge and the
    // workspace frame drawn just before.
    pvFrame(C, kBlack);
  }
}

// ---- Style 2 ----

void kavobutton::pvDrawStyle2(int State) {
  // W and H are copied into the lambdas of this file by init-capture (W = W), because a structured
  // binding cannot be captured by name before C++20.
  const auto [W, H, C, B] = pvBeginLook();
  // A disabled button gets one flat look whatever State is, and it also applies the region.
  if (!m_Enabled) {
    pvApplyRegion();
    pvFillBox(Lt(B, 0.03f), C);
    pvFrame(C, Lt(B, -0.1f));
    pvPutCornerPixels(Lt(B, 0.2f));
    return;
  }
  // The ring of lines of the hot look, which the focus mark repeats in its own
  // colours: rows 2 and 1, the outer and the inner sides, rows H - 3 and H - 2.
  auto ring = [&, W = W, H = H](uint32_t row2, uint32_t row1, uint32_t outerSides, uint32_t innerSides,
                                uint32_t lowInner, uint32_t lowOuter) {
    // The lines are drawn in this order, so where they cross, a later colour wins over an earlier
    // one at the shared pixels.
    pvDrawLine(1, 2, W - 2, 2, row2);
    pvDrawLine(1, 1, W - 2, 1, row1);
    pvDrawLine(1, 1, 1, H - 2, outerSides);
    pvDrawLine(W - 2, 2, W - 2, H - 2, outerSides);
    pvDrawLine(2, 2, 2, H - 3, innerSides);
    pvDrawLine(W - 3, 3, W - 3, H - 3, innerSides);
    pvDrawLine(2, H - 3, W - 2, H - 3, lowInner);
    pvDrawLine(2, H - 2, W - 2, H - 2, lowOuter);
  };
  switch (State) {
    case StateNormal:
      pvApplyRegion();
      // The second gradient repaints the top five rows with a lighter pair of colours; swapping
      // the two calls would hide that band.
      pvFillGradient(0, 0, W, H, Lt(B, 0.07f), B, kDown);
      pvFillGradient(0, 0, W, 5, Lt(B, 0.2f), Lt(B, 0.08f), kDown);
      // The three bottom lines get darker towards the edge; for H = 23 they are rows 21, 20 and
      // 19.
      pvDrawLine(1, H - 2, W - 2, H - 2, Lt(B, -0.09f));
      pvDrawLine(1, H - 3, W - 2, H - 3, Lt(B, -0.05f));
      pvDrawLine(1, H - 4, W - 2, H - 4, Lt(B, -0.01f));
      pvDrawLine(W - 2, 2, W - 2, H - 2, Lt(B, -0.08f));
      pvDrawLine(1, 1, 1, H - 2, Avg(kWhite, B));
      break;
    case StateHot:
      pvFillGradient(0, 0, W, H, Lt(B, 0.07f), B, kDown);
      pvFillGradient(0, 0, W, 5, Lt(B, 0.2f), Lt(B, 0.08f), kDown);
      ring(0x89D8FD, 0xCFF0FF, 0x49BDF9, 0x7AD2FC, 0x30B3F8, 0x0097E5);
      break;
    case StatePressed:
      pvFillBox(Lt(B, -0.05f), C);
      pvDrawLine(1, 1, W - 2, 1, Lt(B, -0.16f));
      pvDrawLine(1, 2, W - 2, 2, Lt(B, -0.1f));
      pvDrawLine(1, H - 2, W - 2, H - 2, Lt(B, 0.07f));
      pvDrawLine(1, 1, 1, H - 2, Lt(B, -0.16f));
      pvDrawLine(2, 2, 2, H - 2, Lt(B, -0.1f));
      pvDrawLine(W - 2, 2, W - 2, H - 2, Lt(B, 0.04f));
      break;
    default: break;
  }
  // The focus ring sits on the pixels of the hot ring, in light blue.
  if (m_bParentActive && pvFocusOrDefault() && State != StateHot && State != StatePressed)
    ring(0xF6D4BC, 0xFFE7CE, 0xE6AF8E, 0xF4D1B8, 0xE4AD89, 0xEE8269);
  // The focus rectangle, the frame and the corner pixels come last in every enabled state, so they
  // overlay the ring and the face.
  if (pvShowsFocusRect()) pvDrawFocusRect(RECT{2, 2, W - 2, H - 2});
  pvFrame(C, 0x743C00);
  pvPutCornerPixels(Lt(0x743C00, 0.3f));
}

// ---- Style 3 ----

void kavobutton::pvDrawStyle3(int State) {
  const auto [W, H, C, B] = pvBeginLook();
  const int half = platform::RoundEven(H / 2.0);
  pvSetSurfaceBackColor(pvAmbientBackColor());
  // A checked button held down with the left button is shown pressed, which gives it feedback even
  // though it is already checked.
  if (pvChecked() && m_bLeftDown) State = StatePressed;
  if (pvChecked() && State != StatePressed) {
    pvFillBox(0xFEFEFE, C);
    // The checked look sets the caption colour itself before its early return, so the assignment
    // at the end of the procedure is never reached for it.
    m_ForeColor = Sys(kSysButtonText);
    pvFrame(C, 0xAF987A);
    pvPutCornerPixels(Lt(0xC1B3A0, -0.2f));
    // Only the hot variant of the checked look adds the lines along the right side and near the
    // bottom.
    if (State == StateHot) {
      pvDrawLine(W - 2, 2, W - 2, H - 2, 0xEDF0F2);
      pvDrawLine(2, H - 2, W - 2, H - 2, 0xD8DEE4);
      pvDrawLine(1, H - 3, W - 1, H - 3, 0xE8ECEF);
      pvDrawLine(1, H - 4, W - 1, H - 4, 0xF8F9FA);
    }
    return;
  }
  switch (State) {
    case StateNormal:
      pvApplyRegion();
      pvFillBox(B, C);
      break;
    case StateHot:
      // The hot face is two stacked gradients split at row half, each in the same down direction.
      pvFillGradient(0, 0, W, half, 0xFDFEFE, 0xEEF4F4, kDown);
      pvFillGradient(0, half, W, half, 0xEEF4F4, 0xEAF1F1, kDown);
      pvDrawLine(W - 2, 2, W - 2, H - 2, 0xE0E7EA);
      pvDrawLine(W - 3, 2, W - 3, H - 2, 0xEAF0F0);
      pvDrawLine(0, H - 4, W, H - 4, 0xE5EDEE);
      pvDrawLine(0, H - 3, W, H - 3, 0xD6E1E4);
      pvDrawLine(0, H - 2, W, H - 2, 0xC6D2D7);
      pvFrame(C, 0xC3CECE);
      pvPutCornerPixels(Lt(0xC9D4D4, -0.05f));
      break;
    case StatePressed:
      pvFillBox(0xDDE4E5, C);
      pvDrawLine(1, 1, W - 2, 1, Lt(0xD1DADC, -0.02f));
      pvDrawLine(1, 2, W - 2, 2, Lt(0xDAE1E3, -0.02f));
      pvDrawLine(1, H - 3, W - 2, H - 3, Lt(0xDEE5E6, 0.02f));
      pvDrawLine(1, H - 2, W - 2, H - 2, Lt(0xE5EAEB, 0.02f));
      pvFrame(C, 0x929D9D);
      pvPutCornerPixels(Lt(0xABB4B5, -0.2f));
      break;
    default: break;
  }
  // The look sets the caption colour itself, without the property's setter.
  m_ForeColor = State == StatePressed ? kWhite : Sys(kSysButtonText);
}

// ---- Style 4 ----

void kavobutton::pvDrawStyle4(int State) {
  const auto [W, H, C, B] = pvBeginLook();
  // m is the row where the lower half starts; a, b and c are the lengths of the upper strips, the
  // lower strips and the pressed left line.
  const int m = platform::RoundEven(H / 2.0);
  const int a = platform::RoundEven(H / 2.0 - 2), b = platform::RoundEven(H - H / 2.0 - 1), c = platform::RoundEven(H / 2.0 - 1);
  const RECT inner{1, 1, W - 1, H - 1};
  if (!m_Enabled) {
    pvApplyRegion();
    pvFillBox(Lt(B, 0.03f), C);
    pvFrame(C, Lt(B, -0.25f));
    pvFrame(inner, Lt(B, 0.25f));
    pvPutCornerPixels(Lt(B, -0.03f));
    return;
  }
  // The five-pixel side strips, darker at the outer edge than towards the middle.
  auto strips = [&, W = W](uint32_t upperOuter, uint32_t upperInner, uint32_t lowerOuter, uint32_t lowerInner) {
    // The left strips run from the outer colour to the inner one and the right strips are given
    // the two in reverse order, so both sides are darker at the outer edge.
    pvFillGradient(1, 3, 5, a, upperOuter, upperInner, kAcross);
    pvFillGradient(1, m, 5, b, lowerOuter, lowerInner, kAcross);
    pvFillGradient(W - 6, 3, 5, a, upperInner, upperOuter, kAcross);
    pvFillGradient(W - 6, m, 5, b, lowerInner, lowerOuter, kAcross);
  };
  switch (State) {
    case StateNormal:
      pvApplyRegion();
      pvFillGradient(1, 1, W - 1, H, Lt(B, 0.05f), B, kDown);
      // The lower gradient starts at row m over the first one, giving the normal face its darker
      // bottom half.
      pvFillGradient(1, m, W - 2, H - 2, Lt(B, -0.02f), Lt(B, -0.15f), kDown);
      pvFrame(C, 0x707070);
      pvFrame(inner, kWhite);
      break;
    case StateHot:
      pvFillGradient(1, 1, W - 2, m, 0xFFF7E4, 0xFFF3DA, kDown);
      pvFillGradient(1, m, W - 2, H - 2, 0xFFE9C1, 0xFDE1AE, kDown);
      strips(0xFFEECD, 0xFFF7E4, 0xFAD68F, Lt(0xFDE1AC, 0.01f));
      pvFrame(C, 0xA77532);
      pvFrame(inner, kWhite);
      break;
    case StatePressed:
      pvFillGradient(1, 1, W - 1, H, 0xF6E4C2, 0xF6E4C2, kDown);
      pvFillGradient(1, m, W - 2, H - 2, 0xF0D29A, 0xF0D29A, kDown);
      pvFrame(C, 0x5C411D);
      pvDrawLine(1, 1, W - 1, 1, 0xB39C71);
      pvDrawLine(1, 2, W - 1, 2, 0xD6C6A9);
      pvDrawLine(1, 3, W - 1, 3, 0xECD9B9);
      pvDrawLine(1, 1, 1, c, 0xCFB073);
      strips(Lt(0xE6C891, 0.02f), Lt(0xF6E4C2, -0.01f), Lt(0xDCAB4E, 0.02f), Lt(0xF0D29A, -0.01f));
      break;
    default: break;
  }
  // The focus frames replace the normal frames drawn above, so focus shows only while the button
  // rests.
  if (m_bParentActive && pvFocusOrDefault() && State == StateNormal) {
    pvFrame(C, 0xA77532);
    pvFrame(inner, 0xFBD848);
  }
  // Being the default button is not enough for the dotted rectangle here.
  if (m_bParentActive && m_ShowFocusRect && m_bHasFocus) pvDrawFocusRect(RECT{2, 2, W - 2, H - 2});
  // The corner pixels go on last, after any focus frame, for every enabled state.
  pvPutCornerPixels(0xBE965F);
}

// ---- Style 5 ----

void kavobutton::pvDrawStyle5(int State) {
  // Uses the size the redraw read just before.
  const int W = m_lWidth, H = m_lHeight;
  const uint32_t B = Sys(m_BackColor);
  // A disabled button takes the lightened face colour through the same drawing path instead of a
  // separate branch.
  const uint32_t F = m_Enabled ? B : Lt(B, 0.1f);
  if (State == StateNormal) pvApplyRegion();
  pvSetSurfaceBackColor(pvAmbientBackColor());
  // A pressed face is the normal face box shifted by 3 in both directions, covering the shadow
  // frames.
  if (State == StatePressed) {
    // The face moves three pixels down and right, over its shadow.
    pvFillBox(F, RECT{3, 3, W, H});
    pvFrame(RECT{3, 3, W, H}, Lt(F, 0.3f));
  } else if (State == StateNormal || State == StateHot) {
    // The shadow is three frames, each a pixel further out; for W = 75 their right edges are 72,
    // 73 and 74, past the face's frame at 71.
    pvFrame(RECT{6, 6, W - 3, H - 3}, 0x808080);
    pvFrame(RECT{5, 5, W - 2, H - 2}, 0xA0A0A0);
    pvFrame(RECT{4, 4, W - 1, H - 1}, 0xC0C0C0);
    pvFillBox(F, RECT{0, 0, W - 5, H - 5});
    pvFrame(RECT{0, 0, W - 4, H - 4}, Lt(F, 0.3f));
  } else {
    // Any other State value paints nothing, not even the focus rectangle.
    return;
  }
  if (pvShowsFocusRect())
    pvDrawFocusRect(State == StatePressed ? RECT{6, 6, W - 3, H - 3} : RECT{3, 3, W - 6, H - 6});
}

// ---- Style 6 ----

void kavobutton::pvDrawStyle6(int State) {
  const auto [W, H, C, B] = pvBeginLook();
  const int half = platform::RoundEven(H / 2.0);
  // A disabled button is painted as normal, so it also gets the region.
  if (!m_Enabled) State = StateNormal;
  switch (State) {
    case StateNormal:
    case StateHot:
      if (State == StateNormal) pvApplyRegion();
      pvFillGradient(0, 0, W, half, kWhite, B, kDown);
      pvFillGradient(0, half, W, H, B, B, kDown);
      // The white frame reaches H + 1, so only its top, left and right lines fall on the surface;
      // the bottom line is drawn separately below it in a darker shade.
      pvFrame(RECT{1, 1, W - 1, H + 1}, kWhite);
      pvFrame(C, Lt(B, -0.2f));
      pvDrawLine(2, H - 1, W - 2, H - 1, Lt(B, -0.25f));
      break;
    case StatePressed:
      pvFillGradient(0, 0, W, half, kWhite, Lt(B, -0.1f), kDown);
      pvFillGradient(0, half, W, H, Lt(B, -0.1f), Lt(B, -0.05f), kDown);
      pvFrame(RECT{1, 1, W - 1, H + 1}, kWhite);
      pvFrame(C, Lt(B, -0.23f));
      pvDrawLine(2, H - 1, W - 2, H - 1, Lt(B, -0.4f));
      break;
    default: break;
  }
  pvPutCornerPixels(Lt(B, 0.05f));
  // The caption's rectangle is the one kept from the previous drawing.
  if (pvShowsFocusRect()) pvDrawFocusRect(m_rcCaptionFocus);
}

// ---- Style 7 ----

void kavobutton::pvDrawStyle7(int State) {
  const auto [W, H, C, B] = pvBeginLook();
  // u is the height of the upper band and v the lower band's size; for H = 27, u = 10 and v = 17.
  const int u = platform::RoundEven(H / 2.7), v = platform::RoundEven(H - H / 2.7);
  auto bands = [&, W = W](uint32_t u1, uint32_t u2, uint32_t l1, uint32_t l2) {
    pvFillGradient(0, 0, W, u, u1, u2, kDown);
    pvFillGradient(0, u, W, v, l1, l2, kDown);
  };
  if (pvChecked()) {
    bands(0xA9D9FF, 0x6FC0FF, 0x3FABFF, 0x75E1FF);
    // With the mouse inside, the checked look paints a second set of bands over the first.
    if (m_bMouseInside) bands(0x58C1FF, 0x51AFFF, 0x468FFF, 0x5FD3FF);
  } else if (State == StateNormal) {
    // The normal look fills B before the bands; this style applies no region in any state.
    pvFillBox(B, C);
    bands(Avg(Lt(B, 0.09f), kWhite), Avg(Lt(B, 0.07f), B), B, Lt(B, 0.03f));
  } else if (State == StateHot) {
    bands(0xE1FFFF, 0xACEAFF, 0x67D7FF, 0x99E4FF);
  } else if (State == StatePressed) {
    bands(0x58C1FF, 0x51AFFF, 0x468FFF, 0x5FD3FF);
  }
  // The frame is drawn in every case, whether checked or in any state.
  pvFrame(C, Lt(B, -0.34f));
}

// ---- Style 8 ----

void kavobutton::pvDrawStyle8(int State) {
  const auto [W, H, C, B] = pvBeginLook();
  if (!m_Enabled) {
    pvFillBox(B, C);
    pvPutCornerPixels(B);
    return;
  }
  switch (State) {
    case StateNormal:
      // The normal look is only a flat fill, returning before the frame and the corner pixels.
      pvApplyRegion();
      pvFillBox(B, C);
      return;
    case StateHot:
      pvFillGradient(1, 1, W - 2, H - 2, 0xFDF9F1, 0xF8ECD0, kDown);
      // Equal start and end colours make this a flat lower part from about row H / 1.7 down, over
      // the first gradient.
      pvFillGradient(1, platform::RoundEven(H / 1.7), W - 2, H - 2, 0xF8ECD0, 0xF8ECD0, kDown);
      break;
    case StatePressed:
      pvFillGradient(1, 1, W - 2, H - 2, 0xF1DEB0, 0xF9F1DB, kDown);
      break;
    // Any other State value returns without frame or corner pixels.
    default: return;
  }
  pvFrame(C, 0xCA9E61);
  pvFrame(RECT{1, 1, W - 1, H - 1}, kWhite);
  pvPutCornerPixels(Lt(0xCA9E61, 0.3f));
}

// ---- Style 9 ----

void kavobutton::pvDrawStyle9(int State) {
  const auto [W, H, C, B] = pvBeginLook();
  if (pvChecked()) {
    pvFillBox(0xE8E6E1, C);
    pvFrame(C, Lt(0x6F4B4B, 0.05f));
    // When hot, the checked look is repainted completely by the hot fill and frame.
    if (State == StateHot) {
      pvFillBox(0xE2B598, C);
      pvFrame(C, 0xC56A31);
    }
    return;
  }
  switch (State) {
    // The normal look is a gradient with no frame, and this style applies no region.
    case StateNormal: pvFillGradient(0, 0, W, H, Avg(Lt(B, 0.26f), kWhite), B, kDown); break;
    case StateHot:
      pvFillBox(0xEED2C1, C);
      pvFrame(C, 0xC56A31);
      break;
    case StatePressed:
      pvFillBox(0xE2B598, C);
      pvFrame(C, 0x6F4B4B);
      break;
    default: break;
  }
}

// ---- Style 10 ----

void kavobutton::pvDrawStyle10(int State) {
  const auto [W, H, C, B] = pvBeginLook();
  // A fill, a highlight band in rows 0 to 4 and a gradient from row 6 down.
  auto face = [&, C = C, W = W, H = H](uint32_t fill, uint32_t t1, uint32_t t2, uint32_t g1, uint32_t g2,
                                       uint32_t frame) {
    // Between the highlight band and the gradient, row 5 keeps the plain fill colour.
    pvFillBox(fill, C);
    pvFillGradient(0, 0, W, 5, t1, t2, kDown);
    pvFillGradient(0, 6, W, H - 1, g1, g2, kDown);
    pvFrame(C, frame);
  };
  switch (State) {
    case StateNormal:
      pvApplyRegion();
      face(B, Lt(Avg(B, kWhite), 0.1f), B, Lt(B, -0.05f), Avg(kWhite, Lt(B, 0.1f)), Lt(B, -0.33f));
      break;
    case StateHot:
      face(Lt(B, 0.05f), Lt(Avg(Lt(B, 0.05f), kWhite), 0.15f), Lt(B, 0.05f), B, Avg(kWhite, Lt(B, 0.15f)),
           Lt(B, -0.28f));
      break;
    case StatePressed:
      face(Lt(B, -0.03f), Lt(Avg(B, kWhite), 0.1f), B, Lt(B, -0.08f), Avg(kWhite, Lt(B, 0.07f)), Lt(B, -0.36f));
      break;
    default: break;
  }
  // These corner pixels are drawn for every State, including values outside the three cases.
  pvPutCornerPixels(Lt(B, -0.5f));
}

// ---- Style 13 ----

void kavobutton::pvDrawStyle13(int State) {
  const auto [W, H, C, B] = pvBeginLook();
  const int half = platform::RoundEven(H / 2.0);
  constexpr uint32_t kNavy = 0x800000;
  if (pvChecked()) {
    // When the mouse is inside, the checked gradient uses the pressed colours; otherwise it uses a
    // different pair.
    if (m_bMouseInside) pvFillGradient(0, 0, W, H, 0x4E91FE, 0x8ED3FF, kDown);
    else pvFillGradient(0, 0, W, H, 0x8CD5FF, 0x55ADFF, kDown);
    pvFrame(C, kNavy);
    return;
  }
  switch (State) {
    case StateNormal:
      pvApplyRegion();
      pvFillGradient(0, 0, W, half, Lt(B, 0.05f), B, kDown);
      // The lower half starts at row half with its own darker gradient below the upper one.
      pvFillGradient(0, half, W, platform::RoundEven(H / 2.0 + 1), Lt(B, -0.01f), Lt(B, -0.13f), kDown);
      break;
    case StateHot: pvFillGradient(0, 0, W, H, 0xCCF4FF, 0x91D0FF, kDown); break;
    case StatePressed: pvFillGradient(0, 0, W, H, 0x4E91FE, 0x8ED3FF, kDown); break;
    default: break;
  }
  // Only the hot and pressed looks (and any other State value) get the frame; the normal look has
  // none.
  if (State != StateNormal) pvFrame(C, kNavy);
}

// ---- Style 14 ----

void kavobutton::pvDrawStyle14(int State) {
  // Checked wins over the hover rule below, so a checked button always shows skin 2.
  if (pvChecked()) State = StatePressed;
  // The focused or default button shows the hot skin: the look's focus mark.
  if (m_bParentActive && pvFocusOrDefault() && State != StatePressed) State = StateHot;
  pvSetSurfaceBackColor(pvAmbientBackColor());
  switch (State) {
    case StateNormal:
      pvApplyRegion();
      // Skins 0, 1 and 2 are the normal, hot and pressed entries of the skin table; any other
      // State value paints nothing.
      pvDrawSkin(0);
      break;
    case StateHot: pvDrawSkin(1); break;
    case StatePressed: pvDrawSkin(2); break;
    default: break;
  }
}

// ---- Style 15 ----

void kavobutton::pvDrawStyle15(int State) {
  const auto [W, H, C, B] = pvBeginLook();
  if (pvChecked()) State = StatePressed;
  switch (State) {
    case StateNormal:
    case StateHot:
      if (State == StateNormal) pvApplyRegion();
      // kAcross makes the face a left-to-right gradient, slightly lighter at the right.
      pvFillGradient(0, 0, W, H, B, Lt(B, 0.08f), kAcross);
      break;
    case StatePressed: pvFillGradient(0, 0, W, H, Lt(B, -0.05f), Lt(B, 0.03f), kAcross); break;
    default: break;
  }
  pvFrame(C, 0x7D807E);
  // Outside user mode the frame is drawn but no focus rectangle is.
  if (m_bUserMode && pvShowsFocusRect()) pvDrawFocusRect(RECT{3, 3, W - 3, H - 3});
}
