// The import dialog's OK: the new document's 32-bit formats drawn from the
// working image, and the 1-, 4- and 8-bit formats derived from them.
#include <QCheckBox>
#include <QPushButton>
#include <QVariant>
#include <algorithm>

#include "app/AppState.h"
#include "app/fImport.h"
#include "imaging/cDIBDither.h"
#include "imaging/cIcon.h"
#include "imaging/cPalette.h"
#include "platform/BusyCursor.h"
#include "platform/Composite.h"
#include "platform/MessageBox.h"
#include "widgets/ucUpDownBox.h"

namespace {

// The side of a fixed size box, from its tag; 0 for the custom box.
int TagSide(const QCheckBox* box) { return box->property("Tag").toString().toInt(); }

}  // namespace

std::vector<fImport::tSize> fImport::pvChosenSizes() const {
  std::vector<tSize> sizes;
  for (int i = 0; i < 5; ++i) {
    if (!m_chkSize[i]->isChecked()) continue;
    if (i == 4) sizes.push_back({m_ucWidth->Value(), m_ucHeight->Value()});
    else sizes.push_back({TagSide(m_chkSize[i]), TagSide(m_chkSize[i])});
  }
  return sizes;
}

bool fImport::pvIsCustomSizeChosenTwice() const {
  if (!m_chkSize[4]->isChecked()) return false;
  for (int i = 0; i < 4; ++i) {
    const int side = TagSide(m_chkSize[i]);
    if (m_chkSize[i]->isChecked() && m_ucWidth->Value() == side && m_ucHeight->Value() == side) return true;
  }
  return false;
}

void fImport::pvOkClick() {
  if (m_bBusy) return;
  const std::vector<tSize> sizes = pvChosenSizes();
  if (sizes.empty()) {
    platform::MsgBox(this, "Choose import format/s please.", platform::BoxInformation);
    return;
  }
  if (pvIsCustomSizeChosenTwice()) {
    platform::MsgBox(this, "Custom format already has been selected.", platform::BoxInformation);
    return;
  }
  m_bBusy = true;
  m_cmdOk->setEnabled(false);
  m_cmdCancel->setEnabled(false);
  bool built = false;
  {
    platform::BusyCursor busy;
    // The open document is replaced only by a complete new one.
    cIcon oIcon;
    built = pvBuildDocument(oIcon, sizes);
    if (built) g_oIcon = std::move(oIcon);
  }
  m_cmdOk->setEnabled(true);
  m_cmdCancel->setEnabled(true);
  m_bBusy = false;
  if (!built) {
    platform::MsgBox(this, "Unexpected error importing image.", platform::BoxExclamation);
    return;
  }
  pvDestroyImages();
  OkClick();
}

bool fImport::pvBuildDocument(cIcon& oIcon, const std::vector<tSize>& aSizes) {
  if (!m_oDIBWork.hDIB() || m_oDIBWork.BPP() != 32) return false;
  oIcon.Destroy();
  oIcon.SetResourceType(rtIcon);
  for (const tSize& s : aSizes) {
    const int16_t i = oIcon.AddFormat(int16_t(s.Width), int16_t(s.Height), 32, true);
    // The mask stays all 1: a 32-bit format's transparency is its alpha alone.
    if (i < 0 || !pvDrawFormat32(oIcon.oXORDIB(i))) return false;
  }
  const struct {
    QCheckBox* box;
    int bpp;
  } derived[] = {{m_chkImport1bit, 1}, {m_chkImport4bit, 4}, {m_chkImport8bit, 8}};
  for (const tSize& s : aSizes) {
    // Every depth of a size starts from the same composite, so it is made once.
    cDIB composed;
    for (const auto& d : derived) {
      if (!d.box->isChecked()) continue;
      const int16_t i = oIcon.AddFormat(int16_t(s.Width), int16_t(s.Height), d.bpp, true);
      // Sorted insertion moves the formats, so the 32-bit one is looked up afresh.
      const int16_t source = oIcon.GetFormatIndex(int16_t(s.Width), int16_t(s.Height), 32);
      if (i < 0 || source < 0) return false;
      cDIB& oXOR = oIcon.oXORDIB(i);
      cDIB& oAND = oIcon.oANDDIB(i);
      cDIB& oDIB32 = oIcon.oXORDIB(source);
      if (!composed.hDIB() && !pvComposeOverWhite(oDIB32, composed)) return false;
      const bool made = d.bpp == 1   ? pvMake1bppFormat(oXOR, oAND, oDIB32, composed)
                        : d.bpp == 4 ? pvMake4bppFormat(oXOR, oAND, oDIB32, composed)
                                     : pvMake8bppFormat(oXOR, oAND, oDIB32, composed);
      if (!made) return false;
    }
  }
  return true;
}

bool fImport::pvDrawFormat32(cDIB& oXORDIB) {
  const auto holds32 = [](const cDIB& d) { return d.hDIB() && d.BPP() == 32; };
  if (!holds32(m_oDIBWork) || !holds32(oXORDIB)) return false;
  const int W = oXORDIB.Width(), H = oXORDIB.Height();
  int x = 0, y = 0, w = W, h = H;
  if (!m_chkStretch->isChecked()) {
    // Fitted with its aspect kept, enlarged when smaller, centred; never thinner than a pixel.
    cDIB::GetBestFitInfo(m_oDIBWork.Width(), m_oDIBWork.Height(), W, H, x, y, w, h, true);
    w = std::max(w, 1);
    h = std::max(h, 1);
    x = (W - w) / 2;
    y = (H - h) / 2;
  }
  const auto mode = m_chkResample->isChecked() ? platform::Interpolation::HighQualityBicubic
                                               : platform::Interpolation::NearestNeighbor;
  // Composited straight onto the format's rows: the same pixels as copying
  // both out, drawing and copying back, without three whole-image copies.
  platform::CompositeArgb(platform::ArgbRowsOf(*oXORDIB.hDIB()), x, y, w, h,
                          platform::ArgbRowsOf(static_cast<const platform::DibSection&>(*m_oDIBWork.hDIB())), 0, 0,
                          m_oDIBWork.Width(), m_oDIBWork.Height(), nullptr, mode);
  return true;
}

bool fImport::pvMake1bppFormat(cDIB& oXORDIB, cDIB& oANDDIB, cDIB& oDIB32, const cDIB& oComposed) {
  return pvMakeIndexedFormat(1, oXORDIB, oANDDIB, oDIB32, oComposed);
}

bool fImport::pvMake4bppFormat(cDIB& oXORDIB, cDIB& oANDDIB, cDIB& oDIB32, const cDIB& oComposed) {
  return pvMakeIndexedFormat(4, oXORDIB, oANDDIB, oDIB32, oComposed);
}

bool fImport::pvMake8bppFormat(cDIB& oXORDIB, cDIB& oANDDIB, cDIB& oDIB32, const cDIB& oComposed) {
  return pvMakeIndexedFormat(8, oXORDIB, oANDDIB, oDIB32, oComposed);
}

bool fImport::pvComposeOverWhite(const cDIB& oDIB32, cDIB& oComposed) {
  // The image composited over white is what the palette and the dither see.
  if (!oComposed.Create(oDIB32.Width(), oDIB32.Height(), 32)) return false;
  oComposed.Cls(0xFFFFFF);
  if (!oDIB32.Stretch32(oComposed.hdc(), 0, 0, oComposed.Width(), oComposed.Height())) {
    oComposed.Destroy();
    return false;
  }
  return true;
}

bool fImport::pvMakeIndexedFormat(int nBPP, cDIB& oXORDIB, cDIB& oANDDIB, cDIB& oDIB32, const cDIB& oComposed) {
  // The dither rewrites the pixels it reads, so each depth works on a copy.
  cDIB composed;
  oComposed.CloneTo(composed);
  if (!composed.hDIB()) return false;
  cPalette palette;
  if (nBPP == 1) {
    palette.CreateGreyScale(0);
  } else if (nBPP == 4) {
    palette.CreateEGA();
  } else {
    palette.CreateOptimal(composed, 255, 8);
    // The slots after the optimal colours are black, so the table always has a black.
    palette.SetEntries(256);
    palette.SortPalette();
    palette.BuildLogicalPalette();
  }
  cDIBDither dither;
  const bool diffuse = m_chkDiffuseError->isChecked();
  if (nBPP == 1) dither.DitherToGreyScale(composed, oXORDIB, diffuse);
  else dither.DitherToColorPalette(palette, composed, oXORDIB, diffuse);
  if (!palette.lpPalette()) return false;
  oXORDIB.SetPalette(palette.lpPalette(), size_t(4) << nBPP);
  // Every pixel opaque, then those of alpha below 128 screen.
  oANDDIB.Reset();
  m_oCanvasEx.ApplyAlphaToMask(oXORDIB, oANDDIB, oDIB32);
  return true;
}
