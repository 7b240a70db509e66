// The main window's colours and palettes: the three swatches, the alpha
// slider, the palette grid's choosing, showing and editing of entries, the
// Palette menu (JASC files, predefined and optimal palettes, applied with or
// without dithering), the screen colour command and the mask repair.
#include <QAction>
#include <QMenu>

#include <algorithm>
#include <cstring>
#include <vector>

#include "app/AppState.h"
#include "app/fMain.h"
#include "app/fMainMenus.h"
#include "app/fMaskFix.h"
#include "app/mDialogColor.h"
#include "app/mDialogFile.h"
#include "app/mUndo.h"
#include "imaging/cDIBDither.h"
#include "imaging/cPalette.h"
#include "platform/MessageBox.h"
#include "platform/ModalDialog.h"

namespace {

constexpr char kPaletteFilter[] = "JASC palette|*.pal";

// The 256 grey levels in order, entry i being grey i.
bool IsGreyRamp(const cPalette& oPal) {
  const uint8_t* q = oPal.lpPalette();
  if (!q || oPal.UsedSlots() != 256) return false;
  for (int i = 0; i < 256; ++i, q += 4)
    if (q[0] != i || q[1] != i || q[2] != i) return false;
  return true;
}

// Rewrites the image with the palette's colours: grey palettes by grey level
// without error diffusion, others by nearest entry with it.
void DitherToPalette(const cPalette& oPal, cDIB& oCopy32, cDIB& oImage) {
  cDIBDither dither;
  if (!oPal.IsGreyScale()) {
    dither.DitherToColorPalette(oPal, oCopy32, oImage, true);
    return;
  }
  // At 8 bits the grey level itself becomes the index, which names that grey
  // only in the 256-level ramp; any other grey table takes the entry nearest
  // to each pixel's grey level.
  if (oImage.BPP() != 8 || IsGreyRamp(oPal)) {
    dither.DitherToGreyScale(oCopy32, oImage, false);
    return;
  }
  cDIB grey;
  if (!grey.Create(oCopy32.Width(), oCopy32.Height(), 32)) return;
  dither.DitherToGreyScale(oCopy32, grey, false);
  dither.DitherToColorPalette(oPal, grey, oImage, false);
}

// Below 32 bits a pixel with mask bit 1 shows the screen while its colour is
// black and inverts the screen under it otherwise. The new colours keep each
// pixel's role, whatever error the dither spread to it: a screen pixel stays
// black and an inverted one takes the entry nearest its own colour (oCopy32
// holds the colours before the dither) that is not black.
void KeepMaskedPixels(const cPalette& oPal, const cDIB& oCopy32, cDIB& oImage, const cDIB& oMask) {
  platform::DibSection* image = oImage.hDIB();
  const platform::DibSection* mask = oMask.hDIB();
  const platform::DibSection* before = oCopy32.hDIB();
  const int bpp = oImage.BPP();
  if (!image || !mask || !before || before->BPP() != 32 || bpp >= 32 || !oPal.lpPalette()) return;
  uint32_t black = 0;
  if (bpp <= 8) {
    uint8_t index = 0;
    oPal.ClosestIndex(0, 0, 0, index);
    black = index;
  }
  // The entries an inverted pixel may take, with their places in the palette.
  const auto* entry = reinterpret_cast<const platform::RGBQUAD*>(oPal.lpPalette());
  std::vector<platform::RGBQUAD> lit;
  std::vector<int> litIndex;
  for (int i = 0; i < oPal.UsedSlots(); ++i)
    if (entry[i].rgbRed || entry[i].rgbGreen || entry[i].rgbBlue) {
      lit.push_back(entry[i]);
      litIndex.push_back(i);
    }
  const int w = std::min({image->Width(), mask->Width(), before->Width()});
  const int h = std::min({image->Height(), mask->Height(), before->Height()});
  for (int y = 0; y < h; ++y) {
    uint8_t* row = image->ImageRow(y);
    const uint8_t* bits = mask->ImageRow(y);
    const uint8_t* was = before->ImageRow(y);
    for (int x = 0; x < w; ++x) {
      if (!platform::ReadRowValue(bits, x, mask->BPP())) continue;
      const uint8_t* bgr = was + 4 * size_t(x);
      uint32_t value = black;
      // A palette of black alone has nothing else to give.
      if ((bgr[0] || bgr[1] || bgr[2]) && !lit.empty()) {
        const size_t k = size_t(platform::NearestIndex(lit.data(), int(lit.size()), bgr[2], bgr[1], bgr[0]));
        value = bpp <= 8 ? uint32_t(litIndex[k])
                         : uint32_t(lit[k].rgbBlue) | uint32_t(lit[k].rgbGreen) << 8 | uint32_t(lit[k].rgbRed) << 16;
      }
      platform::WriteRowValue(row, x, bpp, value);
    }
  }
}

// A 32-bit copy of the image, the form the palette builders and the dither
// read; false when the copy cannot be made.
bool CopyAs32(const cDIB& image, cDIB& copy) {
  if (!copy.Create(image.Width(), image.Height(), 32)) return false;
  copy.LoadBlt(image.hdc());
  return true;
}

}  // namespace

void fMain::pvConnectColorHandlers() {
  connect(ucColorScreen, &ucColor::Click, this, [this](int Button, int Shift) { ucColorScreen_Click(Button, Shift); });
  connect(ucColorA, &ucColor::Click, this, [this](int Button, int Shift) { ucColorA_Click(Button, Shift); });
  connect(ucColorB, &ucColor::Click, this, [this](int Button, int Shift) { ucColorB_Click(Button, Shift); });

  using Grid = ::ucPalettePicker;
  connect(ucPalettePicker, &Grid::ColorASelected, this, [this](uint8_t r, uint8_t g, uint8_t B, uint8_t Index) {
    ucPalettePicker_ColorASelected(r, g, B, Index);
  });
  connect(ucPalettePicker, &Grid::ColorBSelected, this, [this](uint8_t r, uint8_t g, uint8_t B, uint8_t Index) {
    ucPalettePicker_ColorBSelected(r, g, B, Index);
  });
  connect(ucPalettePicker, &Grid::ColorOver, this, [this](uint8_t r, uint8_t g, uint8_t B, uint8_t Index) {
    ucPalettePicker_ColorOver(r, g, B, Index);
  });
  connect(ucPalettePicker, &Grid::ColorDblClick, this,
          [this](int& Button, uint8_t r, uint8_t g, uint8_t B, uint8_t Index) {
            ucPalettePicker_ColorDblClick(Button, r, g, B, Index);
          });
  connect(ucPalettePicker, &Grid::MouseOut, this, [this] { ucPalettePicker_MouseOut(); });

  connect(mnuPaletteTop, &QMenu::aboutToShow, this, [this] { mnuPaletteTop_Click(); });
}

// ---- Swatches and the alpha slider ----

// The swatch shows nothing of the engine and announces its colour to no one,
// so the order of the two sides does not matter.
void fMain::pvSetDrawColor(bool IsB, bool Screen, uint32_t Color, uint8_t Index) {
  ::ucColor* swatch = IsB ? ucColorB : ucColorA;
  swatch->SetIsColorScreen(Screen);
  swatch->SetColor(Screen ? g_lColorScreen : Color);
  cIconCanvasEx& engine = ucIconCanvas->CanvasEx;
  if (IsB) {
    engine.SetIsBScreen(Screen);
    if (!Screen) {
      engine.SetColorLngB(Color);
      engine.SetColorIdxB(Index);
    }
  } else {
    engine.SetIsAScreen(Screen);
    if (!Screen) {
      engine.SetColorLngA(Color);
      engine.SetColorIdxA(Index);
    }
  }
  engine.SetSwapColors(IsB);
}

void fMain::ucColorScreen_Click(int Button, int /*Shift*/) {
  if (Button == 1 || Button == 2) {
    pvSetDrawColor(Button == 2, true, 0, 0);
  }
  if (ucIconCanvas->Tool() == ToolText) ucIconCanvas->Refresh();
}

void fMain::ucColorA_Click(int /*Button*/, int /*Shift*/) { ucIconCanvas->CanvasEx.SetSwapColors(false); }

void fMain::ucColorB_Click(int /*Button*/, int /*Shift*/) { ucIconCanvas->CanvasEx.SetSwapColors(true); }

void fMain::pvSetSwatchAlpha(uint8_t Alpha) {
  for (::ucColor* swatch : {ucColorA, ucColorB}) {
    swatch->SetAlpha(Alpha);
    swatch->Refresh();
  }
}

void fMain::ucAlphaPicker_Change(uint8_t Value) {
  ucAlphaPicker->setToolTip(QString("Alpha = %1").arg(Value));
  pvSetSwatchAlpha(Value);
  ucIconCanvas->CanvasEx.SetAlpha(Value);
  ucIconCanvas->Refresh();
}

// ---- The palette grid ----

void fMain::pvChooseEntry(bool IsB, uint8_t r, uint8_t g, uint8_t B, uint8_t Index) {
  if (tImagePalette* record = CurrentImagePalette()) (IsB ? record->IdxB : record->IdxA) = Index;
  pvSetDrawColor(IsB, false, platform::RGB(r, g, B), Index);
  // The text not yet merged shows in the chosen colour at once.
  if (ucIconCanvas->Tool() == ToolText) ucIconCanvas->Refresh();
}

void fMain::ucPalettePicker_ColorASelected(uint8_t r, uint8_t g, uint8_t B, uint8_t Index) {
  pvChooseEntry(false, r, g, B, Index);
}

void fMain::ucPalettePicker_ColorBSelected(uint8_t r, uint8_t g, uint8_t B, uint8_t Index) {
  pvChooseEntry(true, r, g, B, Index);
}

void fMain::ucPalettePicker_ColorOver(uint8_t r, uint8_t g, uint8_t B, uint8_t Index) {
  ucIconInfo->SetTextInfo3("RGB: " + std::to_string(r) + "," + std::to_string(g) + "," + std::to_string(B) +
                           " Index: " + std::to_string(Index));
  ucIconInfo->Refresh();
}

void fMain::ucPalettePicker_MouseOut() {
  ucIconInfo->SetTextInfo3(std::string());
  ucIconInfo->Refresh();
}

void fMain::ucPalettePicker_ColorDblClick(int& Button, uint8_t r, uint8_t g, uint8_t B, uint8_t Index) {
  if (!IsFormatIndex(g_nImageIdx)) return;
  const int bpp = g_oIcon.BPP(g_nImageIdx);
  // A table of 2 or 16 entries is the format's fixed set.
  if (bpp < 8) return;
  if (!ucIconCanvas->IsPaletteBlackEntryAvailable(Index) && r == 0 && g == 0 && B == 0) {
    platform::MsgBox(this,
                     "This entry is being used for masking or\r\n"
                     "is the last black entry in the color palette.\r\n\r\n"
                     "Choose another entry.",
                     platform::BoxExclamation);
    return;
  }
  const int32_t c = ShowColorDialog(this, platform::RGB(r, g, B), true);
  if (c < 0) return;
  tImagePalette* record = CurrentImagePalette();
  if (!record || 4 * size_t(Index) + 4 > record->Palette.size()) return;
  uint8_t* q = record->Palette.data() + 4 * size_t(Index);
  q[2] = platform::GetRValue(uint32_t(c));
  q[1] = platform::GetGValue(uint32_t(c));
  q[0] = platform::GetBValue(uint32_t(c));
  if (Button == 1) record->IdxA = Index;
  else if (Button == 2) record->IdxB = Index;
  if (bpp == 8) {
    g_oIcon.oXORDIB(g_nImageIdx).SetPalette(record->Palette.data(), record->Palette.size());
    ucIconList->RefreshItem(g_nImageIdx);
    ucIconCanvas->Initialize();
  }
  pvRestoreColorsFromPalette();
  ucPalettePicker->SetPalette(record->Palette);
  ucPalettePicker->Refresh();
  UndoSaveState(g_nImageIdx);
  pvUpdateUndoRedo();
}

// ---- The screen colour ----

void fMain::pvChooseScreenColor() {
  const int32_t chosen = ShowColorDialog(this, ucColorScreen->Color(), true);
  if (chosen < 0) return;
  const uint32_t c = uint32_t(chosen);
  g_lColorScreen = c;
  ucColorScreen->SetColor(c);
  if (ucColorA->IsColorScreen()) ucColorA->SetColor(c);
  if (ucColorB->IsColorScreen()) ucColorB->SetColor(c);
  ucIconList->SetColorScreen(c);
  ucIconList->RefreshItem(g_nImageIdx);
  picPreview->SetBackColor(c);
  ucIconCanvas->CanvasEx.SetColorScreen(c);
  ucIconCanvas->Refresh();
}

// ---- The Palette menu ----

void fMain::mnuPaletteTop_Click() {
  if (!IsFormatIndex(g_nImageIdx)) return;
  int x = 0, y = 0, W = 0, H = 0;
  ucIconCanvas->GetSelectionInfo(x, y, W, H);
  const bool noSelection = W == 0 && H == 0;
  const int bpp = g_oIcon.BPP(g_nImageIdx);
  for (size_t i : {PaletteLoad, PaletteSave, PalettePredefined}) mnuPalette[i]->setEnabled(bpp > 4 && noSelection);
  mnuPalettePredefined[PredefinedOptimal]->setEnabled(bpp > 8 && noSelection);
}

namespace {

// The predefined palettes; the halftone, the basic colours and the optimal
// palette fill their tables to 256 entries.
bool Halftone216(cPalette& Palette) {
  Palette.CreateHalftone(4);
  Palette.SetEntries(256);
  Palette.BuildLogicalPalette();
  return true;
}

bool GreyLevels(cPalette& Palette) {
  Palette.CreateGreyScale(2);
  return true;
}

bool Spectrum(cPalette& Palette) {
  Palette.CreateSpectrum();
  return true;
}

bool WindowsXP(cPalette& Palette) {
  Palette.CreateWindowXPBasic();
  Palette.SetEntries(256);
  return true;
}

// The colours of the current format, read from a 32-bit copy of it.
bool OptimalOfCurrent(cPalette& Palette) {
  const cDIB& image = g_oIcon.oXORDIB(g_nImageIdx);
  cDIB copy;
  if (!CopyAs32(image, copy)) return false;
  Palette.CreateOptimal(copy, 255, 8);
  Palette.SetEntries(256);
  Palette.SortPalette();
  Palette.BuildLogicalPalette();
  return true;
}

}  // namespace

const std::array<MenuRow, PaletteItemCount>& fMainMenus::Palette() {
  static constexpr std::array<MenuRow, PaletteItemCount> rows{{
      Item(PaletteLoad, "载入...", [](fMain& m) { m.pvLoadPalette(); }),
      Item(PaletteSave, "保存...", [](fMain& m) { m.pvSavePalette(); }),
      Separator(PaletteSeparator1),
      Submenu(PalettePredefined, "预定义"),
  }};
  static_assert(InItemOrder(rows));
  return rows;
}

const std::array<MenuRow, PredefinedItemCount>& fMainMenus::Predefined() {
  static constexpr std::array<MenuRow, PredefinedItemCount> rows{{
      Item(PredefinedHalftone, "灰度 216", [](fMain& m) { m.pvApplyPredefinedPalette(Halftone216); }),
      Item(PredefinedGreyScale, "灰色标度", [](fMain& m) { m.pvApplyPredefinedPalette(GreyLevels); }),
      Item(PredefinedSpectrum, "光谱", [](fMain& m) { m.pvApplyPredefinedPalette(Spectrum); }),
      Item(PredefinedWindowsXP, "Windows XP", [](fMain& m) { m.pvApplyPredefinedPalette(WindowsXP); }),
      Separator(PredefinedSeparator1),
      Item(PredefinedOptimal, "最优的", [](fMain& m) { m.pvApplyPredefinedPalette(OptimalOfCurrent); }),
  }};
  static_assert(InItemOrder(rows));
  return rows;
}

void fMain::pvLoadPalette() {
  int filterIndex = 0;
  const std::string path =
      ShowFileDialog(this, g_sPalettePath, kPaletteFilter, filterIndex, "Load", true, kFileViewList);
  if (path.empty()) return;
  g_sPalettePath = path;
  cPalette palette;
  if (!palette.LoadFromJASCFile(path)) {
    platform::MsgBox(this, "Unexpected error loading palette.", platform::BoxExclamation);
    return;
  }
  palette.SetEntries(256);
  palette.BuildLogicalPalette();
  pvApplyPalette(palette);
}

void fMain::pvSavePalette() {
  int filterIndex = 0;
  const std::string path = ShowFileDialog(this, "", kPaletteFilter, filterIndex, "Save", false, kFileViewList);
  if (path.empty()) return;
  const tImagePalette* record = CurrentImagePalette();
  if (!record) return;
  cPalette palette;
  palette.Initialize(256);
  std::memcpy(palette.lpPalette(), record->Palette.data(), std::min<size_t>(1024, record->Palette.size()));
  if (!palette.SaveToJASCFile(path))
    platform::MsgBox(this, "Unexpected error saving palette.", platform::BoxExclamation);
}

void fMain::pvApplyPredefinedPalette(bool (*Make)(cPalette& Palette)) {
  if (!IsFormatIndex(g_nImageIdx)) return;
  cPalette palette;
  if (Make(palette)) pvApplyPalette(palette);
}

void fMain::pvApplyPalette(cPalette& oPal) {
  tImagePalette* record = CurrentImagePalette();
  // Palettes replace tables of 256 entries or picking palettes only.
  if (!record || !oPal.lpPalette() || g_oIcon.BPP(g_nImageIdx) <= 4) return;
  const int bpp = g_oIcon.BPP(g_nImageIdx);
  cDIB& image = g_oIcon.oXORDIB(g_nImageIdx);
  // The dither spreads its error through the copy; the roles of the masked
  // pixels are read from a second copy of the colours before it.
  cDIB copy, before;
  if (!CopyAs32(image, copy) || (bpp < 32 && !CopyAs32(image, before))) return;

  bool dither = true;
  if (bpp > 8)
    dither = platform::MsgBox(this, "Dither to palette ?",
                              platform::BoxYesNo | platform::BoxInformation | platform::BoxSecondDefault) ==
             platform::AnswerYes;
  if (dither) {
    DitherToPalette(oPal, copy, image);
    KeepMaskedPixels(oPal, before, image, g_oIcon.oANDDIB(g_nImageIdx));
  }

  record->Palette.assign(oPal.lpPalette(), oPal.lpPalette() + 4 * size_t(oPal.UsedSlots()));
  pvCheckPaletteColors();
  pvRestoreColorsFromPalette();
  ucPalettePicker->SetPalette(record->Palette);
  ucPalettePicker->Refresh();
  if (bpp == 8) image.SetPalette(record->Palette.data(), record->Palette.size());
  if (dither) ucIconCanvas->Initialize();
  ucIconCanvas_IconChange();
}

// ---- Mask repair ----

void fMain::pvShowMaskFix() {
  if (!IsFormatIndex(g_nImageIdx)) return;
  fMaskFix& dialog = fMaskFix::Get();
  dialog.FixMask();
  platform::ExecModal(dialog, this);
  if (dialog.Cancel()) return;
  ucIconCanvas->Initialize();
  ucIconCanvas_IconChange();
}
