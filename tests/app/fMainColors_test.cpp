// The main window's colours and palettes, driven as a person drives them: the
// palette grid and the swatches with synthetic mouse input, the Palette and
// Canvas menus through their items, and the colour, file and message-box
// seams standing in for the dialogs.
#include <QAction>
#include <QColorDialog>
#include <QMenu>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <set>

#include "app/mDialogColor.h"
#include "imaging/cPalette.h"
#include "tests/app/fMainFixture.h"
#include "tests/widgets/MouseKeyInput.h"

using namespace mainfx;

namespace {

// The pixels of one format: its colour bitmap (table included) and its mask.
struct FormatBytes {
  // The colour bitmap's bytes, the mask's bytes and, at 8 bits or fewer, the colour table; the
  // defaulted comparison checks all three vectors, so a single EXPECT_EQ proves that a format was
  // left alone.
  std::vector<uint8_t> xorBits, andBits, table;
  bool operator==(const FormatBytes&) const = default;
};
// Copies each bitmap's SizeBytes() from its bits. The table is sized 4 << BPP bytes, four per
// entry: 1024 bytes (256 entries) at 8 bits and 64 bytes at 4 bits. Above 8 bits the table stays
// empty, so formats of those depths compare on their pixels and mask alone.
FormatBytes BytesOf(int index) {
  const cDIB& x = g_oIcon.oXORDIB(index);
  const cDIB& a = g_oIcon.oANDDIB(index);
  FormatBytes f;
  f.xorBits.assign(x.lpBits(), x.lpBits() + x.hDIB()->SizeBytes());
  f.andBits.assign(a.lpBits(), a.lpBits() + a.hDIB()->SizeBytes());
  if (x.BPP() <= 8) {
    f.table.resize(size_t(4) << x.BPP());
    x.GetPalette(f.table.data());
  }
  return f;
}

// Copies all 1024 bytes of the 256 slots, whatever Entries() reports, so that a comparison with a
// record's palette also covers the slots the builder left unused.
std::vector<uint8_t> SlotsOf(const cPalette& p) { return {p.lpPalette(), p.lpPalette() + 1024}; }

// Entry i sits at byte 4*i in blue, green, red order, with the fourth byte ignored. It is repacked
// through platform::RGB so that it compares directly with swatch and engine colours. Example:
// entry 40 is read from bytes 160 (blue), 161 (green) and 162 (red).
uint32_t EntryOf(const std::vector<uint8_t>& bytes, int i) {
  return platform::RGB(bytes[4 * size_t(i) + 2], bytes[4 * size_t(i) + 1], bytes[4 * size_t(i)]);
}

// The RGB of pixel (x, y) as a COLORREF, through the table below 24 bits.
uint32_t ColorAt(int index, int x, int y) {
  // Value gives the stored pixel value (a table index at 8 bits or fewer, packed channels above),
  // and ColorOfValue turns it into ARGB. The shifts then pick out red, green and blue, and alpha
  // is dropped.
  const platform::DibSection& d = *g_oIcon.oXORDIB(index).hDIB();
  const uint32_t argb = d.ColorOfValue(d.Value(x, y));
  return platform::RGB(uint8_t(argb >> 16), uint8_t(argb >> 8), uint8_t(argb));
}

// A pixel counts as screen (or inverting) when its mask bit is set.
bool IsScreenPixel(int index, int x, int y) { return g_oIcon.oANDDIB(index).hDIB()->Value(x, y) != 0; }

// A colourful opaque image: at 8 bits every index in turn, above blocks of
// colour with alpha falling to the right at 32 bits.
void PaintGradient(cIcon& doc, int i) {
  // Every mask bit is cleared, so no pixel is screen. At 8 bits the value is x + y * width modulo
  // 256, so a 16 x 16 image uses each index once and pixel (8, 2) holds index 8 + 2*16 = 40. Above
  // 8 bits, x = 23 gives red 7*36 = 252. At 32 bits, x = 23 gives alpha 255 - 23 = 232; at 24 bits
  // alpha is 0.
  platform::DibSection& d = *doc.oXORDIB(i).hDIB();
  platform::DibSection& m = *doc.oANDDIB(i).hDIB();
  for (int y = 0; y < d.Height(); ++y)
    for (int x = 0; x < d.Width(); ++x) {
      m.SetValue(x, y, 0);
      // Blocks of 3 x 3 pixels: a 24 x 24 image holds 64 colours.
      const uint32_t r = uint32_t(x / 3 * 36 % 256);
      const uint32_t g = uint32_t(y / 3 * 36 % 256);
      const uint32_t b = uint32_t((x / 3 + y / 3) * 16 % 256);
      const uint32_t a = d.BPP() == 32 ? 255 - uint32_t(x) : 0;
      d.SetValue(x, y, d.BPP() == 8 ? uint32_t(x + y * d.Width()) % 256 : a << 24 | r << 16 | g << 8 | b);
    }
}

// Adds to the window fixture a scripted colour dialog: each dialog's starting colour is recorded,
// and its answer is taken from a queue.
class Colours : public MainWindow {
 protected:
  // The handler records the colour the dialog opened on. It rejects the dialog when the queue is
  // empty or the next answer is negative; otherwise it sets that colour and accepts. A COLORREF
  // never uses the top byte, so any real colour is non-negative and -1 can mean cancel.
  void SetUp() override {
    MainWindow::SetUp();
    colorAnswers.clear();
    colorRequests.clear();
    SetColorDialogHandler([this](QColorDialog& d) {
      colorRequests.push_back(platform::RGB(uint8_t(d.currentColor().red()), uint8_t(d.currentColor().green()),
                                            uint8_t(d.currentColor().blue())));
      if (colorAnswers.empty()) return d.reject();
      const int32_t c = colorAnswers.front();
      colorAnswers.pop_front();
      if (c < 0) return d.reject();
      d.setCurrentColor(QColor(platform::GetRValue(uint32_t(c)), platform::GetGValue(uint32_t(c)),
                               platform::GetBValue(uint32_t(c))));
      d.accept();
    });
  }
  // The handler captures this, so it is removed before the base fixture tears the window down.
  void TearDown() override {
    SetColorDialogHandler(nullptr);
    MainWindow::TearDown();
  }

  // Opens a document of the given formats, each painted by paint (or blank).
  void Open(const std::vector<Fmt>& formats, const std::function<void(cIcon&, int)>& paint = nullptr) {
    // Builds the document in memory, one AddFormat per entry in the given order, paints it, saves
    // it as doc.ico and loads it through the window. Without a painter the formats stay as
    // AddFormat created them. Opening must raise no message box.
    const std::string path = Path("doc.ico");
    cIcon doc;
    for (const Fmt& f : formats) doc.AddFormat(int16_t(f.w), int16_t(f.h), f.bpp);
    if (paint)
      for (int i = 0; i < doc.Count(); ++i) paint(doc, i);
    ASSERT_TRUE(doc.SaveToFile(path));
    Load({QString::fromStdString(path)});
    ASSERT_TRUE(boxes.empty());
  }

  // The centre of the picker's cell rectangle in widget coordinates. Example: a cell from left 10
  // to right 20 gives x = 15.0.
  QPointF Cell(int i) const {
    const platform::RECT r = w->ucPalettePicker->CellRect(i);
    return QPointF((r.left + r.right) / 2.0, (r.top + r.bottom) / 2.0);
  }
  void ClickCell(int i, Qt::MouseButton b = Qt::LeftButton) { test_input::Click(w->ucPalettePicker, Cell(i), b); }
  // The platform's order: press, release, double click, release.
  void DoubleClickCell(int i, Qt::MouseButton b = Qt::LeftButton) {
    // The first click is part of the sequence: the picker receives press and release before the
    // double-click event, just as a real double click delivers them.
    ClickCell(i, b);
    test_input::DoubleClick(w->ucPalettePicker, Cell(i), b);
    test_input::Release(w->ucPalettePicker, Cell(i), b);
  }

  // The per-format record in g_aImagePalette for the current image index: its palette bytes and
  // the entries IdxA and IdxB. It is a reference, so it follows any later change of format or
  // palette.
  tImagePalette& Record() { return g_aImagePalette[size_t(g_nImageIdx)]; }
  cIconCanvasEx& Engine() { return w->ucIconCanvas->CanvasEx; }

  // An answer is consumed by each dialog the handler sees; an empty queue cancels.
  std::deque<int32_t> colorAnswers;      // COLORREF chosen, or -1 to cancel
  // The handler fills this, so a test can tell whether a dialog opened at all and on what colour.
  std::vector<uint32_t> colorRequests;  // the colour each dialog opened on
};

// ---- Swatches and the palette grid ----

TEST_F(Colours, GridClicksChooseColoursAAndBAndHoverNamesTheEntry) {
  // Two formats of one size: index 1 (32 bits) is chosen for the choices, and index 0 is the one
  // switched to.
  Open({{32, 32, 8}, {32, 32, 32}});
  w->ucIconList->SetListIndex(1);
  // Copied rather than referenced, so the expected colours are fixed before any click.
  const std::vector<uint8_t> spectrum = Record().Palette;

  // A that was screen becomes the entry.
  test_input::Click(w->ucColorScreen, QPointF(3, 3));
  // The screen swatch's left click must first make A screen, so that choosing an entry is seen to
  // clear that state.
  ASSERT_TRUE(w->ucColorA->IsColorScreen());
  ClickCell(40);
  EXPECT_EQ(Record().IdxA, 40);
  EXPECT_FALSE(w->ucColorA->IsColorScreen());
  EXPECT_EQ(w->ucColorA->Color(), EntryOf(spectrum, 40));
  EXPECT_FALSE(Engine().IsAScreen());
  EXPECT_EQ(Engine().ColorLngA(), EntryOf(spectrum, 40));
  EXPECT_EQ(Engine().ColorIdxA(), 40);
  // After a left click A is primary, so swap is off; a right click turns it on.
  EXPECT_FALSE(Engine().SwapColors());

  // A right click chooses colour B from the same entries, and A's index is kept.
  ClickCell(100, Qt::RightButton);
  EXPECT_EQ(Record().IdxB, 100);
  EXPECT_EQ(w->ucColorB->Color(), EntryOf(spectrum, 100));
  EXPECT_EQ(Engine().ColorLngB(), EntryOf(spectrum, 100));
  EXPECT_EQ(Engine().ColorIdxB(), 100);
  EXPECT_TRUE(Engine().SwapColors());
  EXPECT_EQ(Record().IdxA, 40) << "B leaves A alone";

  // The record brings the choice back after another format was current.
  w->ucIconList->SetListIndex(0);
  // The other format's record carries its own A, so the engine shows a different index.
  EXPECT_NE(Engine().ColorIdxA(), 40);
  w->ucIconList->SetListIndex(1);
  EXPECT_EQ(Engine().ColorIdxA(), 40);
  EXPECT_EQ(Engine().ColorIdxB(), 100);

  // Hovering a cell with no button held names its colour and index in the info panel; leaving the
  // picker at (-3, -3) clears the text.
  test_input::Move(w->ucPalettePicker, Cell(17), Qt::NoButton);
  const uint32_t c17 = EntryOf(spectrum, 17);
  EXPECT_EQ(w->ucIconInfo->TextInfo3(), "RGB: " + std::to_string(platform::GetRValue(c17)) + "," +
                                            std::to_string(platform::GetGValue(c17)) + "," +
                                            std::to_string(platform::GetBValue(c17)) + " Index: 17");
  test_input::Move(w->ucPalettePicker, QPointF(-3, -3), Qt::NoButton);
  EXPECT_EQ(w->ucIconInfo->TextInfo3(), "");
  // The document is still saved, and it has no undo snapshot.
  EXPECT_TRUE(IsSaved()) << "choosing colours changes no document";
  EXPECT_FALSE(CanUndo(g_nImageIdx));
}

// With the text tool a new colour shows in the unmerged text at once: the
// canvas redraws; other tools wait for their next stroke.
TEST_F(Colours, ChoosingAColourRedrawsTheCanvasOnlyForTheTextTool) {
  Open({{32, 32, 32}});
  int redraws = 0;
  // Counts every CanvasChange signal, which stands in for a redraw of the canvas.
  QObject::connect(w->ucIconCanvas, &ucIconCanvas::CanvasChange, [&redraws] { ++redraws; });
  // With the default tool, neither a picker click nor a screen swatch click emits the signal.
  ClickCell(30, Qt::RightButton);
  test_input::Click(w->ucColorScreen, QPointF(3, 3));
  EXPECT_EQ(redraws, 0);
  // The counter is reset after the tool switch, so that any redraw the switch itself causes is not
  // counted.
  w->ucToolbarDrawTools_ButtonClick(ToolText);
  redraws = 0;
  ClickCell(30, Qt::RightButton);
  EXPECT_EQ(redraws, 1);
  test_input::Click(w->ucColorScreen, QPointF(3, 3), Qt::RightButton);
  EXPECT_EQ(redraws, 2);
}

TEST_F(Colours, SwatchClicksSetScreenColoursAndThePrimaryColour) {
  // The expected state after a click on one swatch with one button: whether A or B is screen, and
  // whether B is primary.
  struct Case {
    const char* name;
    int swatch;  // 0 screen, 1 A, 2 B
    Qt::MouseButton button;
    bool aScreen, bScreen, swap;
  };
  // The middle button on the screen swatch changes nothing; swap stays on only because each
  // round's right click on a cell has left B primary.
  const Case cases[] = {
      {"screen, left: A is screen", 0, Qt::LeftButton, true, false, false},
      {"screen, right: B is screen", 0, Qt::RightButton, false, true, true},
      {"screen, middle: nothing", 0, Qt::MiddleButton, false, false, true},
      {"swatch A: A is primary", 1, Qt::LeftButton, false, false, false},
      {"swatch B: B is primary", 2, Qt::RightButton, false, false, true},
  };
  Open({{32, 32, 32}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every round starts alike: A is entry 3, then B is entry 5, which leaves B primary and
    // neither colour screen.
    ClickCell(3);
    ClickCell(5, Qt::RightButton);  // leaves B primary
    const uint32_t a = w->ucColorA->Color(), b = w->ucColorB->Color();
    ::ucColor* swatch[] = {w->ucColorScreen, w->ucColorA, w->ucColorB};
    test_input::Click(swatch[c.swatch], QPointF(3, 3), c.button);
    EXPECT_EQ(w->ucColorA->IsColorScreen(), c.aScreen);
    EXPECT_EQ(Engine().IsAScreen(), c.aScreen);
    // A screen colour shows as g_lColorScreen; otherwise the swatch keeps the colour it held
    // before the click.
    EXPECT_EQ(w->ucColorA->Color(), c.aScreen ? g_lColorScreen : a);
    EXPECT_EQ(w->ucColorB->IsColorScreen(), c.bScreen);
    EXPECT_EQ(Engine().IsBScreen(), c.bScreen);
    EXPECT_EQ(w->ucColorB->Color(), c.bScreen ? g_lColorScreen : b);
    EXPECT_EQ(Engine().SwapColors(), c.swap);
    // Swatch clicks change only how the colours show; the indices in the record stay as they were.
    EXPECT_EQ(Record().IdxA, 3) << "the record keeps its entries";
    EXPECT_EQ(Record().IdxB, 5);
  }
}

// Colours A and B show at the slider's alpha on a 32-bit format and opaque at
// every other depth, over the swatch's checkerboard; the slider keeps its value.
TEST_F(Colours, TheSwatchesTakeTheSlidersAlphaOnlyAtThirtyTwoBits) {
  // Formats are added in the order given, so index 2 is the 32-bit one; the assertion makes sure
  // of it.
  Open({{16, 16, 8}, {16, 16, 24}, {16, 16, 32}});
  ASSERT_EQ(g_oIcon.BPP(2), 32);
  w->ucIconList->SetListIndex(2);
  // The slider is set only while the 32-bit format is current.
  w->ucAlphaPicker->SetValue(100);
  const struct {
    int index;
    uint8_t alpha;
  } cases[] = {{2, 100}, {0, 255}, {1, 255}, {2, 100}};
  for (const auto& c : cases) {
    SCOPED_TRACE(g_oIcon.BPP(c.index));
    w->ucIconList->SetListIndex(c.index);
    for (::ucColor* swatch : {w->ucColorA, w->ucColorB}) {
      EXPECT_EQ(swatch->Alpha(), c.alpha);
      // Two squares of the checkerboard: the same colour only when opaque.
      const QImage drawn = swatch->RenderedImage();
      // Pixels (2, 2) and (6, 2) lie in different checkerboard squares. A translucent swatch lets
      // the squares show through, so the pixels differ, while an opaque one covers both alike.
      EXPECT_EQ(drawn.pixel(2, 2) == drawn.pixel(6, 2), c.alpha == 255);
    }
    EXPECT_EQ(w->ucAlphaPicker->Value(), 100);
    // The slider is usable only where the alpha applies, that is, where the swatches show less
    // than 255.
    EXPECT_EQ(w->ucAlphaPicker->isEnabled(), c.alpha != 255);
  }
}

// ---- Editing an entry ----

TEST_F(Colours, DoubleClickEditsAnEntryOfAn8BitTableAndTakesASnapshot) {
  // Gradient at 8 bits on 16 x 16: each of the 256 indices is used by exactly one pixel.
  Open({{16, 16, 8}}, PaintGradient);
  const FormatBytes before = BytesOf(0);
  const uint32_t old40 = EntryOf(Record().Palette, 40);

  // Cancel first: the dialog must still open, on the entry's colour, and leave bytes, undo and
  // saved state untouched.
  colorAnswers = {-1};
  DoubleClickCell(40);
  ASSERT_EQ(colorRequests.size(), 1u);
  EXPECT_EQ(colorRequests[0], old40) << "the dialog opens on the entry";
  EXPECT_EQ(BytesOf(0), before) << "a cancelled dialog changes nothing";
  EXPECT_FALSE(CanUndo(0));
  EXPECT_TRUE(IsSaved());

  // The answer RGB(1, 2, 3) is stored in the queue as a non-negative int32.
  colorAnswers = {int32_t(platform::RGB(1, 2, 3))};
  DoubleClickCell(40);
  const uint32_t edited = platform::RGB(1, 2, 3);
  EXPECT_EQ(EntryOf(Record().Palette, 40), edited);
  std::vector<uint8_t> table(1024);
  g_oIcon.oXORDIB(0).GetPalette(table.data());
  EXPECT_EQ(table, Record().Palette) << "the image takes the edited table";
  // By the gradient's formula, pixel (8, 2) holds index 8 + 2*16 = 40, so it shows the edited
  // entry.
  EXPECT_EQ(ColorAt(0, 8, 2), edited) << "pixel 40 of the gradient shows it";
  // Only the table changed: the pixels keep their indices and take the new colour through the
  // table.
  EXPECT_EQ(BytesOf(0).xorBits, before.xorBits) << "only the table changed";
  EXPECT_EQ(Record().IdxA, 40);
  EXPECT_EQ(w->ucColorA->Color(), edited);
  EXPECT_EQ(Engine().ColorLngA(), edited);
  std::vector<uint8_t> shown;
  w->ucPalettePicker->GetPalette(shown);
  EXPECT_EQ(shown, Record().Palette);
  EXPECT_EQ(ColorAt(0, 8, 2), edited);
  // The edit leaves one undo snapshot, enables Undo in the menu and marks the document unsaved.
  EXPECT_TRUE(CanUndo(0));
  EXPECT_TRUE(w->mnuEdit[EditUndo]->isEnabled());
  EXPECT_FALSE(IsSaved());

  // The right button's edit makes the entry colour B.
  colorAnswers = {int32_t(platform::RGB(9, 9, 9))};
  // A right double click edits entry 41 and makes it B, while A stays at 40.
  DoubleClickCell(41, Qt::RightButton);
  EXPECT_EQ(Record().IdxB, 41);
  EXPECT_EQ(Record().IdxA, 40);
  EXPECT_EQ(w->ucColorB->Color(), platform::RGB(9, 9, 9));
  EXPECT_TRUE(boxes.empty());
}

// Two depths that have no 256-entry table of their own: 32 bits (index 1) and 4 bits (index 0).
TEST_F(Colours, AboveEightBitsAnEditChangesOnlyThePickingPaletteAndBelowNothing) {
  Open({{16, 16, 4}, {16, 16, 32}}, PaintGradient);
  w->ucIconList->SetListIndex(1);
  const FormatBytes before = BytesOf(1);
  colorAnswers = {int32_t(platform::RGB(7, 7, 7))};
  // Entry 0 can be edited here because at 32 bits no image table makes it needed for masking.
  DoubleClickCell(0);  // black, but no table of an image needs it
  EXPECT_EQ(EntryOf(Record().Palette, 0), platform::RGB(7, 7, 7));
  // At 32 bits only the picking palette changes; the image bytes stay the same, yet an undo
  // snapshot is taken.
  EXPECT_EQ(BytesOf(1), before);
  EXPECT_TRUE(CanUndo(1)) << "still a snapshot";
  EXPECT_TRUE(boxes.empty());

  // At 4 bits a double click opens no dialog and leaves the record's palette and undo as they
  // were.
  w->ucIconList->SetListIndex(0);
  const std::vector<uint8_t> ega = Record().Palette;
  colorRequests.clear();
  colorAnswers = {int32_t(platform::RGB(7, 7, 7))};
  DoubleClickCell(3);
  EXPECT_TRUE(colorRequests.empty()) << "a 16-colour table is fixed";
  EXPECT_EQ(Record().Palette, ega);
  EXPECT_FALSE(CanUndo(0));
}

// Screen pixels at 8 bits are black with mask bit 1: the black they use, and
// the last black of the table, must stay black.
TEST_F(Colours, DoubleClickRefusesABlackEntryThatMaskingNeeds) {
  // The text of the refusal box, CR LF line breaks included, compared exactly.
  const char kRefusal[] =
      "This entry is being used for masking or\r\n"
      "is the last black entry in the color palette.\r\n\r\n"
      "Choose another entry.";
  struct Case {
    const char* name;
    // The blank format is left unpainted so that its pixels keep index 15 with mask 1.
    bool screenPixels;  // the blank format's pixels: index 15, mask 1
    bool secondBlack;   // entry 200 made black too
    bool refused;
  };
  const Case cases[] = {
      {"screen pixels use it", true, true, true},
      {"the only black", false, false, true},
      {"another black, unused", false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // TearDown and SetUp start each case in a fresh window with empty queues and boxes.
    TearDown();
    SetUp();
    // With screenPixels false, the gradient replaces the blank pixels, so no masked pixel uses
    // entry 15.
    Open({{16, 16, 8}}, [&](cIcon& doc, int i) {
      if (!c.screenPixels) PaintGradient(doc, i);
      std::vector<uint8_t> table(1024);
      doc.oXORDIB(i).GetPalette(table.data());
      // Entry 200 is written as all zero, a second black, or all 1, which is near black but not
      // black, leaving entry 15 as the only black.
      table[4 * 200] = table[4 * 200 + 1] = table[4 * 200 + 2] = c.secondBlack ? 0 : 1;
      // The gradient's own use of 15 and 200 is opaque, so it does not count.
      doc.oXORDIB(i).SetPalette(table.data(), table.size());
    });
    // Entry 15 must be black before the double click for every case to test the refusal rule.
    ASSERT_EQ(EntryOf(Record().Palette, 15), 0u) << "the spectrum's black";
    const FormatBytes before = BytesOf(0);
    colorAnswers = {int32_t(platform::RGB(50, 60, 70))};
    DoubleClickCell(15);
    // Refused means one box with the exact text, no colour dialog, no byte changed and no
    // snapshot. The last case shows that an unused entry may be edited once another black exists.
    if (c.refused) {
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0].text, kRefusal);
      EXPECT_EQ(boxes[0].style, 48);
      EXPECT_TRUE(colorRequests.empty());
      EXPECT_EQ(BytesOf(0), before);
      EXPECT_FALSE(CanUndo(0));
    } else {
      EXPECT_TRUE(boxes.empty());
      EXPECT_EQ(colorRequests.size(), 1u);
      EXPECT_EQ(EntryOf(Record().Palette, 15), platform::RGB(50, 60, 70));
    }
  }
}

// ---- The screen colour ----

TEST_F(Colours, ScreenColourCommandRecoloursEverythingThatShowsTheScreen) {
  Open({{32, 32, 8}});
  // A is made screen so that its swatch is expected to follow the new screen colour.
  test_input::Click(w->ucColorScreen, QPointF(3, 3));  // A is screen
  const uint32_t b = w->ucColorB->Color();
  const uint32_t old = g_lColorScreen;

  // A cancelled dialog must still open on the current screen colour and keep it.
  colorAnswers = {-1};
  w->mnuCanvas[CanvasScreenColor]->trigger();
  ASSERT_EQ(colorRequests.size(), 1u);
  EXPECT_EQ(colorRequests[0], old) << "the dialog opens on the screen colour";
  EXPECT_EQ(g_lColorScreen, old);
  EXPECT_EQ(w->ucColorA->Color(), old);

  // COLORREF of red 10, green 120, blue 30.
  const uint32_t c = platform::RGB(10, 120, 30);
  colorAnswers = {int32_t(c)};
  w->mnuCanvas[CanvasScreenColor]->trigger();
  EXPECT_EQ(g_lColorScreen, c);
  EXPECT_EQ(w->ucColorScreen->Color(), c);
  EXPECT_EQ(w->ucColorA->Color(), c);
  EXPECT_EQ(w->ucColorB->Color(), b) << "B is not screen";
  EXPECT_EQ(w->ucIconList->ColorScreen(), c);
  EXPECT_EQ(w->picPreview->BackColor(), c);
  EXPECT_EQ(Engine().ColorScreen(), c);
  // The blank format is all screen: the canvas shows the new colour.
  const platform::DibSection& frame = *w->ucIconCanvas->RenderBuffer().hDIB();
  // The render buffer stores red in bits 16-23, green in bits 8-15 and blue in the low byte, the
  // reverse of COLORREF: 10, 120, 30 give 0x0A781E.
  EXPECT_EQ(frame.Value(5, 5) & 0xFFFFFFu, 0x0A781Eu);
  EXPECT_TRUE(IsSaved()) << "a view setting, not a change of the document";
  EXPECT_FALSE(CanUndo(0));
}

// ---- The Palette menu ----

TEST_F(Colours, PaletteMenuFollowsTheDepthAndTheSelection) {
  // One row per depth and selection state. Load, Save and Predefined are enabled only at 8 bits or
  // more with no selection; Optimal also needs more than 8 bits. A selection disables everything
  // even at 8 and 32 bits.
  struct Case {
    int bpp;
    bool selection;
    bool items, optimal;
  };
  const Case cases[] = {{1, false, false, false}, {4, false, false, false}, {8, false, true, false},
                        {24, false, true, true},  {32, false, true, true},  {32, true, false, false},
                        {8, true, false, false}};
  Open({{16, 16, 1}, {16, 16, 4}, {16, 16, 8}, {16, 16, 24}, {16, 16, 32}});
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.bpp << " bits" << (c.selection ? ", selection" : ""));
    // Chooses the format by size and depth; with 16 x 16 for every format, the depth alone picks
    // it.
    w->ucIconList->SetListIndex(g_oIcon.GetFormatIndex(16, 16, c.bpp));
    w->ucToolbarDrawTools_ButtonClick(c.selection ? ToolSelectionFrame : ToolPencil);
    if (c.selection) w->ucIconCanvas->SelectAll();
    // The menu is shown once and events are processed before it is hidden, so the enabled states
    // are read after the menu has been opened.
    w->mnuPaletteTop->popup(w->mapToGlobal(QPoint(10, 10)));
    QCoreApplication::processEvents();
    w->mnuPaletteTop->hide();
    EXPECT_EQ(w->mnuPalette[PaletteLoad]->isEnabled(), c.items);
    EXPECT_EQ(w->mnuPalette[PaletteSave]->isEnabled(), c.items);
    EXPECT_EQ(w->mnuPalette[PalettePredefined]->isEnabled(), c.items);
    EXPECT_EQ(w->mnuPalettePredefined[PredefinedOptimal]->isEnabled(), c.optimal);
  }
}

// Builds a JASC palette: the header, the version line, the count, then one "R G B" line per
// colour, each ending in CR LF. Example: {RGB(1, 2, 3)} gives "JASC-PAL\r\n0100\r\n1\r\n1 2
// 3\r\n".
std::string JascText(const std::vector<uint32_t>& colors) {
  std::string text = "JASC-PAL\r\n0100\r\n" + std::to_string(colors.size()) + "\r\n";
  for (uint32_t c : colors)
    text += std::to_string(platform::GetRValue(c)) + " " + std::to_string(platform::GetGValue(c)) + " " +
            std::to_string(platform::GetBValue(c)) + "\r\n";
  return text;
}

TEST_F(Colours, JascFilesLoadIntoTheTableAndSaveFromIt) {
  Open({{16, 16, 8}}, PaintGradient);
  std::vector<uint32_t> sixteen;
  // Sixteen distinct colours; i = 1 gives RGB(16, 239, 90).
  for (int i = 0; i < 16; ++i) sixteen.push_back(platform::RGB(uint8_t(i * 16), uint8_t(255 - i * 16), 90));
  sixteen[0] = 0;  // a true black
  const std::string in = Path("sixteen.pal");
  WriteBytes(in, JascText(sixteen));
  // An earlier path is set so that the load dialog can be seen opening on it and the loaded path
  // replacing it.
  g_sPalettePath = Path("earlier.pal");

  AnswerFile(in);
  w->mnuPalette[PaletteLoad]->trigger();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].Title, "Load");
  EXPECT_TRUE(requests[0].IsOpen);
  EXPECT_EQ(requests[0].FileName, Path("earlier.pal"));
  EXPECT_EQ(requests[0].Filters, (std::vector<std::pair<std::string, std::string>>{{"JASC palette", "*.pal"}}));
  EXPECT_EQ(requests[0].ViewCommand, kFileViewList);
  EXPECT_EQ(g_sPalettePath, in);
  EXPECT_TRUE(boxes.empty()) << "no question at 8 bits";
  ASSERT_EQ(Record().Palette.size(), 1024u);
  // The file's 16 colours fill entries 0-15, and every later entry is black.
  for (int i = 0; i < 256; ++i) EXPECT_EQ(EntryOf(Record().Palette, i), i < 16 ? sixteen[size_t(i)] : 0u) << i;
  std::vector<uint8_t> table(1024);
  g_oIcon.oXORDIB(0).GetPalette(table.data());
  EXPECT_EQ(table, Record().Palette);
  // Every pixel now uses one of the first 16 indices, since the other entries are all black.
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) ASSERT_LT(g_oIcon.oXORDIB(0).hDIB()->Value(x, y), 16u) << "dithered to the file's colours";
  EXPECT_TRUE(CanUndo(0));
  EXPECT_FALSE(IsSaved());

  const std::string out = Path("saved.pal");
  AnswerFile(out);
  w->mnuPalette[PaletteSave]->trigger();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[1].Title, "Save");
  EXPECT_FALSE(requests[1].IsOpen);
  // The save dialog opens with no file name, and a successful save leaves the remembered path at
  // the loaded file.
  EXPECT_EQ(requests[1].FileName, "");
  EXPECT_EQ(g_sPalettePath, in) << "saving remembers no path";
  cPalette back;
  ASSERT_TRUE(back.LoadFromJASCFile(out));
  // The saved file holds all 256 entries, the black slots included, byte for byte as the record
  // has them.
  EXPECT_EQ(back.Entries(), 256);
  EXPECT_EQ(SlotsOf(back), Record().Palette);
  EXPECT_TRUE(boxes.empty());
}

TEST_F(Colours, PaletteFilesThatFailChangeNothing) {
  Open({{16, 16, 8}, {16, 16, 32}}, PaintGradient);
  // The 32-bit format is current, so a failed load must leave its pixels, its record and its undo
  // untouched.
  w->ucIconList->SetListIndex(1);
  const FormatBytes before = BytesOf(1);
  const tImagePalette record = Record();
  struct Case {
    const char* name;
    std::string text;
  };
  // Five malformed files: wrong header, a count above 256, too few colour lines, a non-numeric
  // channel, and an empty file. Each must produce the same one error box.
  const Case hostile[] = {
      {"not a palette", "GIF89a\r\n"},
      {"a count past 256", "JASC-PAL\r\n0100\r\n300\r\n0 0 0\r\n"},
      {"fewer colours than counted", "JASC-PAL\r\n0100\r\n3\r\n1 2 3\r\n"},
      {"a colour that is not one", "JASC-PAL\r\n0100\r\n1\r\n1 x 3\r\n"},
      {"empty", ""},
  };
  for (const Case& c : hostile) {
    SCOPED_TRACE(c.name);
    // Boxes are cleared each round, so each round must produce exactly one.
    boxes.clear();
    const std::string path = Path("hostile.pal");
    WriteBytes(path, c.text);
    AnswerFile(path);
    w->mnuPalette[PaletteLoad]->trigger();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Unexpected error loading palette.");
    EXPECT_EQ(boxes[0].style, 48);
    EXPECT_EQ(BytesOf(1), before);
    EXPECT_EQ(Record().Palette, record.Palette);
    EXPECT_FALSE(CanUndo(1));
    EXPECT_TRUE(IsSaved());
  }

  // Cancelling either file dialog ends the command with no box.
  boxes.clear();
  CancelFile();
  w->mnuPalette[PaletteLoad]->trigger();
  CancelFile();
  w->mnuPalette[PaletteSave]->trigger();
  EXPECT_TRUE(boxes.empty()) << "a cancelled dialog says nothing";

  // A path under /proc, where writing the file is expected to fail, so the save reports an error
  // and changes nothing.
  AnswerFile("/proc/vexa-unwritable.pal");
  w->mnuPalette[PaletteSave]->trigger();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Unexpected error saving palette.");
  EXPECT_EQ(boxes[0].style, 48);
  EXPECT_EQ(BytesOf(1), before);
  EXPECT_FALSE(CanUndo(1));
}

// ---- Predefined palettes ----

// Every predefined palette at each depth it applies to, with the dither
// question answered both ways above 8 bits.
TEST_F(Colours, PredefinedPalettesReplaceThePaletteWithOrWithoutDithering) {
  // Builds the expected table for each item with the arguments this test expects. Optimal has no
  // builder, because its table depends on the image.
  auto builder = [](int index, cPalette& p) {
    switch (index) {
      case PredefinedHalftone: p.CreateHalftone(4); break;
      case PredefinedGreyScale: p.CreateGreyScale(2); break;
      case PredefinedSpectrum: p.CreateSpectrum(); break;
      case PredefinedWindowsXP: p.CreateWindowXPBasic(); break;
      default: break;
    }
  };
  struct Case {
    int index, bpp;
    bool yes;
  };
  std::vector<Case> cases;
  // Each palette at 8, 24 and 32 bits: one case at 8 bits, where no question is asked, and Yes and
  // No above. Optimal skips 8 bits, giving 4*5 + 4 = 24 cases.
  for (int index :
       {PredefinedHalftone, PredefinedGreyScale, PredefinedSpectrum, PredefinedWindowsXP, PredefinedOptimal})
    for (int bpp : {8, 24, 32}) {
      if (index == PredefinedOptimal && bpp == 8) continue;  // offered above 8 bits only
      if (bpp == 8) cases.push_back({index, bpp, true});
      else {
        cases.push_back({index, bpp, true});
        cases.push_back({index, bpp, false});
      }
    }
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "item " << c.index << ", " << c.bpp << " bits, " << (c.yes ? "Yes" : "No"));
    // Every case gets a fresh window and document.
    TearDown();
    SetUp();
    Open({{24, 24, c.bpp}}, PaintGradient);
    const FormatBytes before = BytesOf(0);
    std::vector<uint32_t> colorsBefore;
    // The 576 (24 x 24) colours before the change, in row order, for comparing means and the set
    // of image colours.
    for (int y = 0; y < 24; ++y)
      for (int x = 0; x < 24; ++x) colorsBefore.push_back(ColorAt(0, x, y));
    const std::set<uint32_t> imageColors(colorsBefore.begin(), colorsBefore.end());
    // At 8 bits no box appears, so the queued answer goes unused there.
    answers = {c.yes ? platform::AnswerYes : platform::AnswerNo};
    w->mnuPalettePredefined[size_t(c.index)]->trigger();

    if (c.bpp > 8) {
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0].text, "Dither to palette ?");
      EXPECT_EQ(boxes[0].style, 324);
    } else {
      EXPECT_TRUE(boxes.empty());
    }
    const std::vector<uint8_t>& applied = Record().Palette;
    ASSERT_EQ(applied.size(), 1024u);
    // For Optimal, every image colour must be present among the entries, and slot 255 stays black.
    if (c.index == PredefinedOptimal) {
      // The image has fewer than 255 colours: each one is an entry, the
      // brightest first, and black fills the rest.
      std::set<uint32_t> entries;
      for (int i = 0; i < 256; ++i) entries.insert(EntryOf(applied, i));
      for (uint32_t color : imageColors) EXPECT_TRUE(entries.count(color)) << std::hex << color;
      EXPECT_EQ(EntryOf(applied, 255), 0u);
    } else {
      cPalette expected;
      builder(c.index, expected);
      EXPECT_EQ(applied, SlotsOf(expected)) << "slots past the builder's entries are black";
    }
    std::vector<uint8_t> shown;
    w->ucPalettePicker->GetPalette(shown);
    EXPECT_EQ(shown, applied);

    const FormatBytes after = BytesOf(0);
    EXPECT_EQ(after.andBits, before.andBits) << "the mask is not touched";
    // No replaces the palette but keeps the pixel bytes.
    if (!c.yes) {
      EXPECT_EQ(after.xorBits, before.xorBits) << "No keeps the image";
    } else {
      std::set<uint32_t> entries;
      for (int i = 0; i < 256; ++i) entries.insert(EntryOf(applied, i));
      // Each channel's mean stays near the image's: the dither follows the
      // picture rather than replacing it.
      double meanAfter[3] = {}, meanBefore[3] = {};
      for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x) {
          const uint32_t color = ColorAt(0, x, y);
          ASSERT_TRUE(entries.count(color)) << "pixel " << x << "," << y << " is not a palette colour";
          if (c.index == PredefinedGreyScale) {
            ASSERT_EQ(platform::GetRValue(color), platform::GetBValue(color)) << "grey";
          }
          for (int k = 0; k < 3; ++k) {
            // Shifting by 8 * k takes red for k = 0, green for k = 1 and blue for k = 2 out of a
            // COLORREF.
            meanAfter[k] += double((color >> (8 * k)) & 0xFF) / 576;
            meanBefore[k] += double((colorsBefore[size_t(y * 24 + x)] >> (8 * k)) & 0xFF) / 576;
          }
        }
      if (c.index != PredefinedGreyScale) {
        // The grey scale is exempt, because turning colour into grey moves red, green and blue
        // separately. The others must stay within 12 levels per channel.
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(meanAfter[k], meanBefore[k], 12.0) << "channel " << k;
      }
      if (c.bpp == 32) {
        const platform::DibSection& d = *g_oIcon.oXORDIB(0).hDIB();
        // Row 3 is checked because the gradient's alpha depends only on x: 255 - x.
        for (int x = 0; x < 24; ++x) ASSERT_EQ(d.Value(x, 3) >> 24, 255u - uint32_t(x)) << "alpha is kept";
      }
      if (c.index == PredefinedOptimal) {
        // The gradient has 64 colours, so the optimal table holds each of them and Yes rewrites no
        // pixel.
        EXPECT_EQ(after.xorBits, before.xorBits) << "every colour has its own entry";
      }
    }
    // Only an 8-bit image has its own table, and it must equal the applied palette.
    if (c.bpp == 8) {
      EXPECT_EQ(after.table, applied) << "the image takes the table";
    }
    EXPECT_TRUE(CanUndo(0)) << "one snapshot, also when the image was kept";
    EXPECT_FALSE(IsSaved());
  }
}


// A picture of more colours than the optimal palette holds: the octree merges
// them into at most 255 entries, and the dither spreads each pixel's error,
// so the picture keeps its colours on average rather than in each pixel.
TEST_F(Colours, TheOptimalPaletteDithersAPictureOfMoreColoursThanItHolds) {
  // 32 x 32 pixels, each its own colour.
  auto paint = [](cIcon& doc, int i) {
    // Red is x*8 and green is y*8, so every (x, y) pair gets its own colour: x = 31 gives red 248.
    // At 32 bits alpha is 200 + x, up to 231.
    platform::DibSection& d = *doc.oXORDIB(i).hDIB();
    platform::DibSection& m = *doc.oANDDIB(i).hDIB();
    for (int y = 0; y < d.Height(); ++y)
      for (int x = 0; x < d.Width(); ++x) {
        m.SetValue(x, y, 0);
        const uint32_t a = d.BPP() == 32 ? 200 + uint32_t(x) : 0;
        d.SetValue(x, y, a << 24 | uint32_t(x * 8) << 16 | uint32_t(y * 8) << 8 | uint32_t((x * 5 + y * 3) % 256));
      }
  };
  for (int bpp : {24, 32}) {
    SCOPED_TRACE(testing::Message() << bpp << " bits");
    TearDown();
    SetUp();
    Open({{32, 32, bpp}}, paint);
    std::vector<uint32_t> before;
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) before.push_back(ColorAt(0, x, y));
    // 1024 distinct colours are more than the optimal palette's 255 entries can hold.
    ASSERT_EQ(std::set<uint32_t>(before.begin(), before.end()).size(), 1024u);
    const FormatBytes original = BytesOf(0);

    // The menu is opened once so that Optimal is enabled before it is triggered.
    w->mnuPaletteTop->popup(w->mapToGlobal(QPoint(10, 10)));
    QCoreApplication::processEvents();
    w->mnuPaletteTop->hide();
    ASSERT_TRUE(w->mnuPalettePredefined[PredefinedOptimal]->isEnabled());
    answers = {platform::AnswerYes};
    w->mnuPalettePredefined[PredefinedOptimal]->trigger();
    ASSERT_EQ(boxes.size(), 1u);

    const std::vector<uint8_t>& applied = Record().Palette;
    ASSERT_EQ(applied.size(), 1024u);
    std::set<uint32_t> entries;
    for (int i = 0; i < 256; ++i) entries.insert(EntryOf(applied, i));
    // The palette keeps more than 200 distinct colours, and slot 255 stays black.
    EXPECT_GT(entries.size(), 200u) << "the octree keeps most of its 255 colours";
    EXPECT_EQ(EntryOf(applied, 255), 0u) << "the slot past the 255 colours is black";

    // NearestIndex takes the table as RGBQUADs, so the 1024 bytes are copied into that form.
    std::vector<platform::RGBQUAD> table(256);
    std::memcpy(table.data(), applied.data(), 1024);
    int notNearest = 0;
    double error[3] = {};
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) {
        const uint32_t was = before[size_t(y * 32 + x)], now = ColorAt(0, x, y);
        ASSERT_TRUE(entries.count(now)) << "pixel " << x << "," << y << " is not a palette colour";
        // Finds the entry nearest to the pixel's original colour. A final colour other than that
        // entry shows that error from neighbours moved the pixel.
        const int nearest = platform::NearestIndex(table.data(), 256, platform::GetRValue(was),
                                                   platform::GetGValue(was), platform::GetBValue(was));
        notNearest += EntryOf(applied, nearest) != now;
        // Signed differences per channel, final minus original, so that errors in both directions
        // cancel in the sum.
        for (int k = 0; k < 3; ++k) error[k] += (double((now >> (8 * k)) & 0xFF) - double((was >> (8 * k)) & 0xFF));
      }
    EXPECT_GT(notNearest, 0) << "some pixels carry their neighbours' error";
    // The mean error per pixel, the sum divided by 1024, must stay below 2 levels in every
    // channel.
    for (int k = 0; k < 3; ++k) EXPECT_LT(std::abs(error[k]) / 1024, 2.0) << "channel " << k << " keeps its mean";

    const FormatBytes after = BytesOf(0);
    EXPECT_EQ(after.andBits, original.andBits);
    if (bpp == 32) {
      const platform::DibSection& d = *g_oIcon.oXORDIB(0).hDIB();
      // Row 9 is checked because the painted alpha is 200 + x in every row.
      for (int x = 0; x < 32; ++x) ASSERT_EQ(d.Value(x, 9) >> 24, 200u + uint32_t(x)) << "alpha is kept";
    }
    EXPECT_TRUE(CanUndo(0));
  }
}

// Error diffusion spreads each pixel's error to its neighbours; below 32 bits
// the screen pixels among them must stay black, or they would stop showing
// the screen colour.
TEST_F(Colours, DitheringBelow32BitsKeepsScreenPixelsBlack) {
  // Mid-grey with every third pixel screen: halftone levels are 51 apart,
  // so the grey's error is large and reaches the screen pixels.
  auto paint = [](cIcon& doc, int i) {
    platform::DibSection& d = *doc.oXORDIB(i).hDIB();
    platform::DibSection& m = *doc.oANDDIB(i).hDIB();
    for (int y = 0; y < d.Height(); ++y)
      for (int x = 0; x < d.Width(); ++x) {
        // In each row, (x + 2y) % 3 == 0 holds for 8 of the 24 columns, so 192 of the 576 pixels
        // are screen.
        const bool screen = (x + 2 * y) % 3 == 0;
        m.SetValue(x, y, screen ? 1 : 0);
        // A screen pixel is black under its mask bit (index 0 of a new table is white).
        const uint8_t level = screen ? 0 : 128;
        // ValueForColor gives the pixel value for that grey at the format's depth: a table index
        // at 8 bits, packed channels at 24.
        d.SetValue(x, y, d.ValueForColor(level, level, level));
      }
  };
  for (int bpp : {8, 24}) {
    SCOPED_TRACE(testing::Message() << bpp << " bits");
    TearDown();
    SetUp();
    Open({{24, 24, bpp}}, paint);
    answers = {platform::AnswerYes};
    // At 8 bits no question is asked; at 24 bits the queued Yes chooses dithering.
    w->mnuPalettePredefined[PredefinedHalftone]->trigger();
    int screenPixels = 0, grey = 0;
    for (int y = 0; y < 24; ++y)
      for (int x = 0; x < 24; ++x) {
        if (IsScreenPixel(0, x, y)) {
          ++screenPixels;
          ASSERT_EQ(ColorAt(0, x, y), 0u) << "screen pixel " << x << "," << y;
        } else if (ColorAt(0, x, y) != 0) {
          ++grey;
        }
      }
    // The mask still marks 192 pixels, and all of them must have stayed black.
    EXPECT_EQ(screenPixels, 192);
    EXPECT_GT(grey, 100) << "the grey itself is dithered";
    if (bpp == 8) {
      // Pixel (0, 0) is screen, since (0 + 0) % 3 == 0, and it holds index 0 after the change.
      EXPECT_EQ(g_oIcon.oXORDIB(0).hDIB()->Value(0, 0), 0u) << "the halftone's black is entry 0";
    }
  }
}

// A masked pixel shows the screen while it is black and inverts it while it
// has any other colour. Applying a palette keeps each pixel's role, in a
// grey field whose dithered error reaches them all.
TEST_F(Colours, ApplyingAPaletteKeepsScreenAndInvertedPixels) {
  struct Role {
    const char* name;
    int x, y;
    uint8_t r, g, b;
    uint32_t expected;  // COLORREF; the halftone's levels are 0, 51, 102, 153, 204, 255
  } roles[] = {
      {"screen", 2, 2, 0, 0, 0, 0},
      {"inverted", 5, 3, 200, 30, 40, platform::RGB(204, 51, 51)},
      // Black is nearest (450 against 1011 squared), but an inverted pixel
      // never turns into a screen pixel.
      {"inverted, nearly black", 7, 7, 5, 5, 20, platform::RGB(0, 0, 51)},
  };
  // At 8 bits the painter first writes a table that holds each colour exactly: grey 128 at entry 1
  // and the role colours at entries 2 to 4. Every other entry, entry 0 included, is zero.
  auto paint = [&roles](cIcon& doc, int i) {
    platform::DibSection& d = *doc.oXORDIB(i).hDIB();
    platform::DibSection& m = *doc.oANDDIB(i).hDIB();
    if (d.BPP() == 8) {
      // A table holding each colour exactly.
      std::vector<uint8_t> table(1024, 0);
      auto put = [&table](int k, uint8_t r, uint8_t g, uint8_t b) {
        // Entries are stored in blue, green, red order, the layout EntryOf reads.
        table[4 * size_t(k)] = b;
        table[4 * size_t(k) + 1] = g;
        table[4 * size_t(k) + 2] = r;
      };
      put(1, 128, 128, 128);
      for (size_t k = 0; k < std::size(roles); ++k) put(int(k) + 2, roles[k].r, roles[k].g, roles[k].b);
      doc.oXORDIB(i).SetPalette(table.data(), table.size());
    }
    for (int y = 0; y < d.Height(); ++y)
      for (int x = 0; x < d.Width(); ++x) {
        m.SetValue(x, y, 0);
        d.SetValue(x, y, d.ValueForColor(128, 128, 128));
      }
    // Each role pixel gets mask bit 1 and its own colour over the grey field.
    for (const Role& r : roles) {
      m.SetValue(r.x, r.y, 1);
      d.SetValue(r.x, r.y, d.ValueForColor(r.r, r.g, r.b));
    }
  };
  for (int bpp : {8, 24}) {
    SCOPED_TRACE(testing::Message() << bpp << " bits");
    TearDown();
    SetUp();
    Open({{12, 12, bpp}}, paint);
    // Before the change, each role pixel must show its exact colour at both depths.
    for (const Role& r : roles) ASSERT_EQ(ColorAt(0, r.x, r.y), platform::RGB(r.r, r.g, r.b)) << r.name;
    answers = {platform::AnswerYes};
    w->mnuPalettePredefined[PredefinedHalftone]->trigger();
    for (const Role& r : roles) {
      SCOPED_TRACE(r.name);
      EXPECT_TRUE(IsScreenPixel(0, r.x, r.y)) << "the mask is not touched";
      // An inverted pixel takes the nearest halftone level per channel: 200, 30, 40 give 204, 51,
      // 51. Only a black masked pixel stays black.
      EXPECT_EQ(ColorAt(0, r.x, r.y), r.expected);
    }
  }
}

// A grey table other than the 256-level ramp: each pixel takes the table's
// grey nearest to its own grey level.
TEST_F(Colours, AGreyTableOfFewLevelsTakesTheNearestGreyAt8Bits) {
  // The gradient at 8 bits gives 256 different colours, one per pixel, over 16 x 16.
  Open({{16, 16, 8}}, PaintGradient);
  std::vector<uint8_t> levels;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      const uint32_t c = ColorAt(0, x, y);
      // The grey level of each pixel before the load, taken as (299 R + 587 G + 114 B) / 1000 in
      // integer arithmetic.
      levels.push_back(uint8_t((299 * platform::GetRValue(c) + 587 * platform::GetGValue(c) +
                                114 * platform::GetBValue(c)) / 1000));
    }
  std::vector<uint32_t> greys;
  // Sixteen greys 17 apart: 0, 17, 34, and so on up to 255.
  for (int i = 0; i < 16; ++i) greys.push_back(platform::RGB(uint8_t(17 * i), uint8_t(17 * i), uint8_t(17 * i)));
  const std::string path = Path("greys.pal");
  WriteBytes(path, JascText(greys));
  AnswerFile(path);
  // At 8 bits the load asks no question, and each pixel is expected to take a grey, not a dithered
  // mix.
  w->mnuPalette[PaletteLoad]->trigger();
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      const int level = levels[size_t(y * 16 + x)];
      // Rounds to the nearest multiple of 17. Level 93 gives 101 / 17 = 5, so 85 (8 away rather
      // than 9). Level 94 gives 102 / 17 = 6, so 102.
      const int nearest = (level + 8) / 17 * 17;
      ASSERT_EQ(ColorAt(0, x, y), platform::RGB(uint8_t(nearest), uint8_t(nearest), uint8_t(nearest)))
          << "pixel " << x << "," << y << " of grey " << level;
    }
}

}  // namespace
