// The main window's palette records: one per format, its colour table or a
// palette to pick from, with the entries chosen as colours A and B; and the
// procedures that bring the swatches, the engine and the palette grid in
// line with the current format's record.
#include <algorithm>
#include <cstring>

#include "app/AppState.h"
#include "app/fMain.h"
#include "imaging/cPalette.h"
#include "platform/Gdi.h"
#include "platform/MessageBox.h"

namespace {

// The current record when it holds at least one entry.
const tImagePalette* CurrentRecord() {
  const tImagePalette* record = CurrentImagePalette();
  return record && record->Palette.size() >= 4 ? record : nullptr;
}

int EntryCount(const tImagePalette& record) { return int(record.Palette.size() / 4); }

// The COLORREF of an entry (its bytes are blue, green, red, 0).
uint32_t EntryColor(const tImagePalette& record, int Index) {
  const uint8_t* q = record.Palette.data() + 4 * size_t(Index);
  return platform::RGB(q[2], q[1], q[0]);
}

bool IsEntry(const tImagePalette& record, int Index) { return Index >= 0 && Index < EntryCount(record); }

}  // namespace

tImagePalette* CurrentImagePalette() {
  if (!IsFormatIndex(g_nImageIdx) || size_t(g_nImageIdx) >= g_aImagePalette.size()) return nullptr;
  return &g_aImagePalette[size_t(g_nImageIdx)];
}

void fMain::pvInitImagePalette(int16_t Index) {
  if (Index < 0 || Index >= g_oIcon.Count() || size_t(Index) >= g_aImagePalette.size()) return;
  tImagePalette& record = g_aImagePalette[size_t(Index)];
  const int bpp = g_oIcon.BPP(Index);
  if (bpp <= 8) {
    record.Palette.assign(size_t(4) << bpp, 0);
    g_oIcon.oXORDIB(Index).GetPalette(record.Palette.data());
  } else {
    cPalette spectrum;
    spectrum.CreateSpectrum();
    record.Palette.assign(spectrum.lpPalette(), spectrum.lpPalette() + 1024);
  }
  record.IdxA = -1;
  record.IdxB = -1;
}

void fMain::pvShowImagePalette() {
  const tImagePalette* record = CurrentRecord();
  if (!record) return;
  ucPalettePicker->SetPalette(record->Palette);
  ucPalettePicker->Refresh();
}

void fMain::pvRestoreColorsFromPalette() {
  const tImagePalette* record = CurrentRecord();
  if (!record) return;
  if (IsEntry(*record, record->IdxA) && !ucColorA->IsColorScreen()) {
    const uint32_t c = EntryColor(*record, record->IdxA);
    ucColorA->SetColor(c);
    ucIconCanvas->CanvasEx.SetColorLngA(c);
  }
  if (IsEntry(*record, record->IdxB) && !ucColorB->IsColorScreen()) {
    const uint32_t c = EntryColor(*record, record->IdxB);
    ucColorB->SetColor(c);
    ucIconCanvas->CanvasEx.SetColorLngB(c);
  }
}

void fMain::pvCheckPaletteColors() {
  const tImagePalette* record = CurrentRecord();
  if (!record) return;
  const int entries = std::min(EntryCount(*record), 256);
  platform::RGBQUAD table[256];
  std::memcpy(table, record->Palette.data(), 4 * size_t(entries));
  const int k0 = platform::NearestIndex(table, entries, 0, 0, 0);
  const int k1 = platform::NearestIndex(table, entries, 255, 255, 255);

  // Screen pixels are black with mask bit 1: without a true black their
  // colour cannot be told apart.
  if (g_oIcon.BPP(g_nImageIdx) <= 8 && EntryColor(*record, k0) != 0) {
    platform::MsgBox(this,
                     "The color palette does not include the color black.\r\n\r\n"
                     "Use of 'screen' color will be unpredictable until a true black entry (0,0,0)\r\n"
                     "has been defined in the color palette.",
                     platform::BoxExclamation);
  }

  const int a = IsEntry(*record, record->IdxA) ? record->IdxA : k0;
  const int b = IsEntry(*record, record->IdxB) ? record->IdxB : k1;
  cIconCanvasEx& engine = ucIconCanvas->CanvasEx;
  if (!engine.IsAScreen()) {
    engine.SetColorIdxA(uint8_t(a));
    engine.SetColorLngA(EntryColor(*record, a));
    ucColorA->SetColor(engine.ColorLngA());
  }
  if (!engine.IsBScreen()) {
    engine.SetColorIdxB(uint8_t(b));
    engine.SetColorLngB(EntryColor(*record, b));
    ucColorB->SetColor(engine.ColorLngB());
  }
  engine.SetSwapColors(false);
}
