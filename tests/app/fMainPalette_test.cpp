// The palette records: one per format, set up from the format, followed by
// the swatches and the engine when a format is selected, and the warning
// about a table without black.
#include "imaging/cPalette.h"
#include "tests/app/fMainFixture.h"

using namespace mainfx;

namespace {

const char kNoBlack[] =
    "The color palette does not include the color black.\r\n\r\n"
    "Use of 'screen' color will be unpredictable until a true black entry (0,0,0)\r\n"
    "has been defined in the color palette.";

uint32_t Entry(const tImagePalette& record, int i) {
  const uint8_t* q = record.Palette.data() + 4 * i;
  return platform::RGB(q[2], q[1], q[0]);
}

}  // namespace

TEST_F(MainWindow, EachFormatGetsItsTableOrTheSpectrumToPickFrom) {
  const std::string path = Path("depths.ico");
  ASSERT_TRUE(WriteDocument(path, {{16, 16, 1}, {16, 16, 4}, {16, 16, 8}, {16, 16, 24}, {16, 16, 32}}));
  Load({QString::fromStdString(path)});
  cPalette spectrum;
  spectrum.CreateSpectrum();
  const std::vector<uint8_t> spectrumBytes(spectrum.lpPalette(), spectrum.lpPalette() + 1024);
  ASSERT_EQ(g_aImagePalette.size(), 5u);
  const size_t bytes[] = {8, 64, 1024, 1024, 1024};
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    const tImagePalette& record = g_aImagePalette[size_t(i)];
    EXPECT_EQ(record.Palette.size(), bytes[i]);
    EXPECT_EQ(record.IdxA, -1);
    EXPECT_EQ(record.IdxB, -1);
    if (g_oIcon.BPP(i) <= 8) {
      std::vector<uint8_t> table(bytes[i]);
      g_oIcon.oXORDIB(i).GetPalette(table.data());
      EXPECT_EQ(record.Palette, table);
    } else {
      EXPECT_EQ(record.Palette, spectrumBytes);
    }
  }
}

// The record remembers the entries chosen for A and B; a format without
// choices draws with its nearest black and white; a screen colour stays screen.
TEST_F(MainWindow, SelectingAFormatTakesColoursAAndBFromItsRecord) {
  const std::string path = Path("pair.ico");
  ASSERT_TRUE(WriteDocument(path, {{16, 16, 4}, {32, 32, 32}}));
  Load({QString::fromStdString(path)});
  cIconCanvasEx& engine = w->ucIconCanvas->CanvasEx;

  tImagePalette& argb = g_aImagePalette[1];
  argb.IdxA = 40;
  argb.IdxB = 100;
  w->ucIconList->SetListIndex(1);
  EXPECT_EQ(w->ucColorA->Color(), Entry(argb, 40));
  EXPECT_EQ(engine.ColorLngA(), Entry(argb, 40));
  EXPECT_EQ(engine.ColorIdxA(), 40);
  EXPECT_EQ(w->ucColorB->Color(), Entry(argb, 100));
  EXPECT_EQ(engine.ColorIdxB(), 100);
  EXPECT_FALSE(engine.SwapColors());
  EXPECT_EQ(w->ucPalettePicker->Entries(), 256);

  // The 16-colour format has no choices: its table's black and white.
  engine.SetSwapColors(true);
  w->ucIconList->SetListIndex(0);
  const tImagePalette& ega = g_aImagePalette[0];
  EXPECT_EQ(Entry(ega, engine.ColorIdxA()), 0u);
  EXPECT_EQ(Entry(ega, engine.ColorIdxB()), 0xFFFFFFu);
  EXPECT_EQ(w->ucColorA->Color(), 0u);
  EXPECT_EQ(w->ucColorB->Color(), 0xFFFFFFu);
  EXPECT_FALSE(engine.SwapColors());
  EXPECT_EQ(w->ucPalettePicker->Entries(), 16);

  // A that is screen stays screen; B follows the record.
  w->ucColorA->SetIsColorScreen(true);
  w->ucColorA->SetColor(g_lColorScreen);
  engine.SetIsAScreen(true);
  w->ucIconList->SetListIndex(1);
  EXPECT_EQ(w->ucColorA->Color(), g_lColorScreen);
  EXPECT_TRUE(engine.IsAScreen());
  EXPECT_EQ(w->ucColorB->Color(), Entry(argb, 100));
  EXPECT_TRUE(boxes.empty());
}

TEST_F(MainWindow, RecordsMoveWithTheirFormatsWhenOneIsAdded) {
  Load();
  g_aImagePalette[0].IdxA = 7;
  AnswerNewFormat(1, 0);  // 16 colours, 16 x 16: sorts before 32 x 32
  w->ucToolbarFormat_ButtonClick(FormatAdd);
  ASSERT_EQ(g_aImagePalette.size(), 2u);
  EXPECT_EQ(g_aImagePalette[0].Palette.size(), 64u);
  EXPECT_EQ(g_aImagePalette[0].IdxA, -1);
  EXPECT_EQ(g_aImagePalette[1].Palette.size(), 1024u);
  EXPECT_EQ(g_aImagePalette[1].IdxA, 7);
  w->ucIconList->SetListIndex(1);
  EXPECT_EQ(w->ucIconCanvas->CanvasEx.ColorIdxA(), 7);
}

// A table without true black is warned about at every selection; the format
// still works, drawing with its nearest-to-black entry.
TEST_F(MainWindow, WarnsAboutATableWithoutBlackAtEachSelection) {
  const std::string path = Path("noblack.ico");
  {
    cIcon doc;
    doc.AddFormat(16, 16, 8);
    doc.AddFormat(16, 16, 32);
    // Every entry lies at least 220 from black and from white (red i, green
    // 255 - i, blue 128), but entry 77, dark grey-blue, is 43 from black and
    // entry 200, off-white, 19 from white: only those two are right.
    std::vector<uint8_t> table(1024);
    auto put = [&table](int i, uint8_t r, uint8_t g, uint8_t b) {
      table[4 * size_t(i)] = b;
      table[4 * size_t(i) + 1] = g;
      table[4 * size_t(i) + 2] = r;
    };
    for (int i = 0; i < 256; ++i) put(i, uint8_t(i), uint8_t(255 - i), 128);
    put(77, 20, 24, 30);
    put(200, 250, 245, 240);
    doc.oXORDIB(0).SetPalette(table.data(), table.size());
    ASSERT_TRUE(doc.SaveToFile(path));
  }
  Load({QString::fromStdString(path)});
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, kNoBlack);
  EXPECT_EQ(boxes[0].style, 48);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"16x16 256 colors", "16x16 ARGB color"}));
  // A draws with the entry nearest to black, B with the one nearest to white.
  const cIconCanvasEx& engine = w->ucIconCanvas->CanvasEx;
  EXPECT_EQ(engine.ColorIdxA(), 77);
  EXPECT_EQ(engine.ColorLngA(), platform::RGB(20, 24, 30));
  EXPECT_EQ(w->ucColorA->Color(), platform::RGB(20, 24, 30));
  EXPECT_EQ(engine.ColorIdxB(), 200);
  EXPECT_EQ(engine.ColorLngB(), platform::RGB(250, 245, 240));

  w->ucIconList->SetListIndex(1);
  EXPECT_EQ(boxes.size(), 1u) << "the spectrum has black";
  w->ucIconList->SetListIndex(0);
  EXPECT_EQ(boxes.size(), 2u);
  EXPECT_EQ(g_nImageIdx, 0);
  EXPECT_EQ(w->ucIconCanvas->Zoom() > 1, true) << "the format is shown";
}
