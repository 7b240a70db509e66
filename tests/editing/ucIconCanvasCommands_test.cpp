/*
 * Tests for the commands of the ucIconCanvas widget. They cover flips and quarter turns of a whole
 * format or of a floating selection, and the cursor hot spot those turns carry. They also cover
 * merge, clear, cut, copy and paste through the private and the system clipboard, text written by
 * merge, pixel and mouse queries, and the re-sorting of formats a rotation can cause. The Commands
 * fixture builds on canvasfx::Canvas, using its icon, canvas, recorded signal names in events, and
 * mouse helpers. Pixel and Mask read the edited format's XOR and AND bitmaps; in the AND bitmap, 1
 * marks a transparent pixel and 0 an opaque one.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QClipboard>
#include <QMimeData>
#include <QGuiApplication>

#include "editing/ucIconCanvas.h"
#include "platform/Clipboard.h"
#include "tests/editing/CanvasFixtures.h"

namespace {

using namespace canvasfx;
using Strings = std::vector<std::string>;
using Ints = std::vector<int>;

struct Commands : Canvas {
  uint32_t Pixel(int x, int y) { return XOR().hDIB()->Value(x, y); }
  uint32_t Mask(int x, int y) { return AND().hDIB()->Value(x, y); }
  // Paint writes a value and makes the pixel opaque, so a later erase shows as its mask returning
  // to 1.
  void Paint(int x, int y, uint32_t v) {
    XOR().hDIB()->SetValue(x, y, v);
    AND().hDIB()->SetValue(x, y, 0);
  }
  // Initialize after choosing the frame tool starts from no selection. The drag then lifts the
  // inclusive box (x0, y0)-(x1, y1) into a floating selection, and events are cleared so each test
  // sees only what follows.
  void Select(int x0, int y0, int x1, int y1) {
    canvas.SetTool(ToolSelectionFrame);
    canvas.Initialize();
    Drag(x0, y0, x1, y1);
    events.clear();
  }
  // A 16 x 32 format, edited, beside a second one of w x h, both at 8 bits.
  void LoadTwo(int w, int h) {
    Load(16, 32, 8);
    icon.AddFormat(int16_t(w), int16_t(h), 8);
    // The edited 16 x 32 format must stay at index 0, since the rotation tests rely on it.
    ASSERT_EQ(icon.GetFormatIndex(16, 32, 8), 0);
  }
  // Position and size of the floating selection, all zero when there is none.
  Ints Selection() {
    int x, y, w, h;
    canvas.GetSelectionInfo(x, y, w, h);
    return {x, y, w, h};
  }
};

// A flip of the whole 32-bit format moves only the XOR pixels and leaves the mask as it was. The
// signals arrive as CanvasChange, then IconChange.
TEST_F(Commands, FlipOfTheWholeThirtyTwoBitFormatLeavesTheMask) {
  Load(4, 2, 32);
  XOR().hDIB()->SetValue(0, 1, 0xFF123456);
  AND().hDIB()->SetValue(0, 1, 0);
  canvas.FlipHorizontaly();
  EXPECT_EQ(events, (Strings{"CanvasChange", "IconChange"}));
  EXPECT_EQ(Pixel(3, 1), 0xFF123456u);
  EXPECT_EQ(Pixel(0, 1), 0u);
  EXPECT_EQ(Mask(0, 1), 0u);  // untouched
  EXPECT_EQ(Mask(3, 1), 1u);
  // The backup follows, so the next stroke starts from the flipped format.
  canvas.SetTool(ToolPencil);
  // A one-pixel stroke redraws from the backup, so (3, 1) keeping its pixel shows that the backup
  // holds the flipped format.
  Drag(1, 0, 1, 0);
  EXPECT_EQ(Pixel(3, 1), 0xFF123456u);
}

// SelectAll switches to the frame tool and lifts the whole format. A flip then turns only the
// floating copy and raises CanvasChange alone, while the format's own (0, 0) keeps 40. The render
// buffer shows the floating pixel at (0, 3) in palette entry 40's colour.
TEST_F(Commands, FlipOfAFloatingSelectionChangesOnlyTheFloatingPixels) {
  Load(4, 4, 8);
  Paint(0, 0, 40);
  canvas.SelectAll();
  EXPECT_EQ(canvas.Tool(), ToolSelectionFrame);
  EXPECT_EQ(canvas.CursorName(), "CURSOR_MOVE");
  events.clear();
  canvas.FlipVerticaly();
  EXPECT_EQ(events, (Strings{"CanvasChange"}));
  EXPECT_EQ(canvas.oFrameSelectionXOR()->hDIB()->Value(0, 3), 40u);
  EXPECT_EQ(canvas.oFrameSelectionAND()->hDIB()->Value(0, 3), 0u);
  EXPECT_EQ(Pixel(0, 0), 40u);
  EXPECT_EQ(BufferAt(canvas, 0, 3), Rgb(XOR().hDIB()->Table()[40].rgbRed | (XOR().hDIB()->Table()[40].rgbGreen << 8) |
                                        (XOR().hDIB()->Table()[40].rgbBlue << 16)));
}

// With these Load arguments the zoom is 5 for 16 x 32. After the turn to 32 x 16 it drops to 2,
// and the widget and render buffer are resized to match. A right turn takes (x, y) to (H - 1 - y,
// x), so the pixel at (0, 0) lands at (31, 0).
TEST_F(Commands, RotatingTheWholeFormatSwapsItsSizeAndLaysTheCanvasOut) {
  Load(16, 32, 8, 100, 203);
  ASSERT_EQ(canvas.Zoom(), 5);
  Paint(0, 0, 40);
  canvas.RotateRight();
  EXPECT_EQ(Count("IconChange"), 1);
  EXPECT_EQ(XOR().Width(), 32);
  EXPECT_EQ(XOR().Height(), 16);
  EXPECT_EQ(AND().Width(), 32);
  EXPECT_EQ(Pixel(31, 0), 40u);
  EXPECT_EQ(canvas.Zoom(), 2);
  EXPECT_EQ(canvas.picCanvas()->size(), QSize(69, 37));
  EXPECT_EQ(canvas.RenderBuffer().Width(), 32);
  // A selection can now reach the last column.
  Select(30, 14, 31, 15);
  EXPECT_EQ(Selection(), (Ints{30, 14, 2, 2}));
}

// Both the XOR and the AND bitmap of the 4 x 2 format become 2 x 4.
TEST_F(Commands, RotatingANonSquareThirtyTwoBitFormatKeepsBothBitmapsOneSize) {
  Load(4, 2, 32);
  canvas.RotateLeft();
  EXPECT_EQ(XOR().Width(), 2);
  EXPECT_EQ(AND().Width(), 2);
  EXPECT_EQ(AND().Height(), 4);
}

// A floating selection turns about its top-left corner and raises no IconChange. When the turned
// box would lie wholly left of the format, it is shifted right until one column overlaps.
TEST_F(Commands, RotatingAFloatingSelectionKeepsItsCornerAndStaysOnTheFormat) {
  Load(8, 8, 8);
  Select(2, 3, 6, 4);
  ASSERT_EQ(Selection(), (Ints{2, 3, 5, 2}));
  canvas.RotateLeft();
  EXPECT_EQ(Selection(), (Ints{2, 3, 2, 5}));
  EXPECT_EQ(canvas.oFrameSelectionXOR()->Width(), 2);
  EXPECT_EQ(Count("IconChange"), 0);

  // Dragged left until only one column stays on the format: (-4, 0, 1, 2).
  Select(0, 0, 4, 1);
  Drag(4, 0, -3, 0);
  ASSERT_EQ(Selection(), (Ints{-4, 0, 5, 2}));
  canvas.RotateRight();  // (-4, 0, -2, 5) is moved right onto the format
  EXPECT_EQ(Selection(), (Ints{-1, 0, 2, 5}));
}

// A cursor's hot spot stays on the pixel it marks through every turn of the
// whole format: 32 x 16 with the hot spot at (30, 5), a pixel painted there.
TEST_F(Commands, TurningAWholeCursorFormatTurnsItsHotSpotWithThePixels) {
  // Each case applies one turn through a member-function pointer to a fresh 32 x 16 cursor. The
  // pixel painted at the old hot spot must be found at the new one, which must lie inside the
  // turned bitmap.
  struct Case {
    const char* name;
    void (ucIconCanvas::*turn)();
    int x, y;  // the new hot spot
  } cases[] = {
      {"flip left-right", &ucIconCanvas::FlipHorizontaly, 1, 5},   // 32 - 1 - 30
      {"flip top-bottom", &ucIconCanvas::FlipVerticaly, 30, 10},   // 16 - 1 - 5
      {"rotate left", &ucIconCanvas::RotateLeft, 5, 1},            // (y, W - 1 - x)
      {"rotate right", &ucIconCanvas::RotateRight, 10, 30},        // (H - 1 - y, x)
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Load(32, 16, 8);
    icon.SetResourceType(rtCursor);
    icon.SetHotSpotX(0, 30);
    icon.SetHotSpotY(0, 5);
    Paint(30, 5, 40);
    (canvas.*c.turn)();
    EXPECT_EQ(icon.HotSpotX(0), c.x);
    EXPECT_EQ(icon.HotSpotY(0), c.y);
    EXPECT_EQ(Pixel(c.x, c.y), 40u) << "the marked pixel";
    EXPECT_LT(icon.HotSpotX(0), XOR().Width());
    EXPECT_LT(icon.HotSpotY(0), XOR().Height());
  }

  // Four quarter turns bring it back.
  Load(32, 16, 8);
  icon.SetResourceType(rtCursor);
  icon.SetHotSpotX(0, 30);
  icon.SetHotSpotY(0, 5);
  // Four left turns alternate the size between 32 x 16 and 16 x 32 and compose to the identity,
  // returning (30, 5).
  for (int i = 0; i < 4; ++i) canvas.RotateLeft();
  EXPECT_EQ(icon.HotSpotX(0), 30);
  EXPECT_EQ(icon.HotSpotY(0), 5);
}

// What is not a cursor's hot spot stays: an icon's planes and bit count, a
// spot outside the format, and the hot spot while only a floating selection turns.
TEST_F(Commands, TurnsLeaveWhatIsNoHotSpotOnAPixel) {
  Load(32, 16, 8);
  ASSERT_EQ(icon.ResourceType(), rtIcon);
  const int planes = icon.HotSpotX(0), bits = icon.HotSpotY(0);
  canvas.RotateRight();
  canvas.FlipHorizontaly();
  EXPECT_EQ(icon.HotSpotX(0), planes);
  EXPECT_EQ(icon.HotSpotY(0), bits);

  // x 20 lies outside the 16 x 16 format, so the turn leaves the hot spot as it was.
  Load(16, 16, 8);
  icon.SetResourceType(rtCursor);
  icon.SetHotSpotX(0, 20);
  icon.SetHotSpotY(0, 3);
  canvas.RotateLeft();
  EXPECT_EQ(icon.HotSpotX(0), 20);
  EXPECT_EQ(icon.HotSpotY(0), 3);

  // While only a floating selection turns, the format's hot spot (2, 3) stays put.
  icon.SetHotSpotX(0, 2);
  Select(0, 0, 7, 3);
  canvas.RotateLeft();
  canvas.FlipVerticaly();
  EXPECT_EQ(icon.HotSpotX(0), 2);
  EXPECT_EQ(icon.HotSpotY(0), 3);
}

// The turns of a floating selection over the whole cursor reach its hot
// spot only with the merge, which turns the hot spot the format has then;
// every way of dropping the floating pixels drops them. 16 x 16 with the
// hot spot at (12, 2): a flip left-right and a quarter turn left take
// (x, y) to (15 - x, y), then to (y, 15 - (15 - x)) = (y, x).
TEST_F(Commands, FloatingTurnsReachTheHotSpotOnlyWithTheMerge) {
  // Each case ends the floating turns differently before MergeSelection. The hot spot turns only
  // when the turned pixels themselves are merged, and it turns whatever spot the format holds by
  // then, so a spot set anew at (7, 3) comes out as (3, 7). Escape, a paste, a fresh SelectAll and
  // a trip to format 1 each drop the turned pixels, leaving (12, 2).
  enum End { Merge, Escape, Pasted, Reselected, OtherFormat, SetAnew, MovedAway };
  const struct {
    const char* name;
    End end;
    int x, y;  // the format's hot spot after the merge
  } cases[] = {
      {"merged", Merge, 2, 12},
      {"dropped as Escape drops it", Escape, 12, 2},
      {"replaced by a paste", Pasted, 12, 2},
      {"replaced by selecting all again", Reselected, 12, 2},
      {"left for another format and back", OtherFormat, 12, 2},
      {"set anew at (7, 3) before the merge: turned with it", SetAnew, 3, 7},
      {"dragged off the format before the merge", MovedAway, 2, 12},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Load(16, 16, 8);
    icon.AddFormat(32, 32, 8);
    icon.SetResourceType(rtCursor);
    icon.SetHotSpotX(0, 12);
    icon.SetHotSpotY(0, 2);
    canvas.SelectAll();
    canvas.FlipHorizontaly();
    canvas.FlipVerticaly();
    canvas.FlipVerticaly();
    // The two top-bottom flips cancel, leaving a left-right flip followed by a left turn.
    canvas.RotateLeft();
    EXPECT_EQ(icon.HotSpotX(0), 12) << "the format keeps its own until the merge";
    EXPECT_EQ(icon.HotSpotY(0), 2);
    switch (c.end) {
      case Merge: break;
      case Escape:
        canvas.SetTool(ToolSelectionFrame);
        canvas.Initialize();
        break;
      case Pasted:
        canvas.Copy();
        canvas.Paste();
        break;
      case Reselected: canvas.SelectAll(); break;
      case OtherFormat:
        canvas.SetIconImageIndex(1);
        canvas.Initialize();
        canvas.SetIconImageIndex(0);
        canvas.Initialize();
        canvas.SelectAll();
        break;
      case SetAnew:
        icon.SetHotSpotX(0, 7);
        icon.SetHotSpotY(0, 3);
        break;
      // Dragging the selection elsewhere still lets the merge turn the hot spot; the turn follows
      // the merge, not the selection's position.
      case MovedAway: Drag(8, 8, 11, 9); break;
    }
    events.clear();
    canvas.MergeSelection();
    EXPECT_EQ(icon.HotSpotX(0), c.x);
    EXPECT_EQ(icon.HotSpotY(0), c.y);
    // Only after Escape is there nothing left to merge, so only that case raises no IconChange.
    EXPECT_EQ(Count("IconChange"), c.end == Escape ? 0 : 1) << "with its snapshot";
  }
}

// Merging right after SelectAll blends the copy back over itself at the tool alpha 128. The opaque
// pixel keeps its colour and ends near alpha 128, the selection stays floating, and the source
// rectangle is emptied.
TEST_F(Commands, SelectAllThenMergeBlendsTheCopyBackAtTheToolsAlpha) {
  Load(2, 2, 32);
  XOR().hDIB()->SetValue(0, 0, 0xFF102030);
  canvas.CanvasEx.SetAlpha(128);
  canvas.SelectAll();
  EXPECT_EQ(events, (Strings{"CanvasChange", "SelectionChange"}));
  EXPECT_EQ(Selection(), (Ints{0, 0, 2, 2}));
  events.clear();
  canvas.MergeSelection();
  EXPECT_EQ(events, (Strings{"CanvasChange", "IconChange"}));
  EXPECT_EQ(Pixel(0, 0) & 0xFFFFFF, 0x102030u);
  EXPECT_NEAR(int(Pixel(0, 0) >> 24), 128, 1);
  EXPECT_EQ(Selection(), (Ints{0, 0, 2, 2}));  // still floating
  EXPECT_TRUE(canvas.SourceRect().IsEmpty());
}

// Moving (1, 1) to (4, 1) and merging erases the source and stamps the pixel. A second move and
// merge stamps again at (6, 3), while (4, 1) keeps the first stamp and the source is not erased a
// second time.
TEST_F(Commands, MergingAMovedSelectionTwiceStampsItTwiceAndErasesTheSourceOnce) {
  Load(8, 8, 8);
  Paint(1, 1, 40);
  Select(1, 1, 1, 1);
  Drag(1, 1, 4, 1);
  canvas.MergeSelection();
  EXPECT_EQ(Pixel(4, 1), 40u);
  EXPECT_EQ(Mask(1, 1), 1u);  // the hole it was lifted from
  Drag(4, 1, 6, 3);
  events.clear();
  canvas.MergeSelection();
  EXPECT_EQ(events, (Strings{"CanvasChange", "IconChange"}));
  EXPECT_EQ(Pixel(4, 1), 40u);
  EXPECT_EQ(Pixel(6, 3), 40u);
  EXPECT_EQ(Mask(6, 3), 0u);
}

// Merge needs both the frame tool and a floating selection; with either one missing it raises
// nothing.
TEST_F(Commands, MergeDoesNothingWithoutAFloatingSelectionOrWithAnotherTool) {
  Load(4, 4, 8);
  canvas.SetTool(ToolPencil);
  canvas.MergeSelection();
  canvas.SetTool(ToolSelectionFrame);
  canvas.MergeSelection();
  EXPECT_TRUE(events.empty());
}

// ClearSelection erases where the frame stands now, at (5, 1), raises one IconChange, drops the
// selection and restores the selection cursor. The source (1, 1) keeps its pixel because no merge
// erased it.
TEST_F(Commands, ClearSelectionErasesUnderTheFrameNotAtTheSource) {
  Load(8, 8, 8);
  Paint(1, 1, 40);
  Paint(5, 1, 41);
  Select(1, 1, 1, 1);
  Drag(1, 1, 5, 1);
  canvas.ClearSelection();
  EXPECT_EQ(Count("IconChange"), 1);
  EXPECT_EQ(Mask(5, 1), 1u);
  EXPECT_EQ(Pixel(1, 1), 40u);  // the source shows its own pixels again
  EXPECT_EQ(Mask(1, 1), 0u);
  EXPECT_EQ(Selection(), (Ints{0, 0, 0, 0}));
  EXPECT_EQ(canvas.CursorName(), "CURSOR_FRAMESELECTION");
  EXPECT_NE(BufferAt(canvas, 1, 1), BufferAt(canvas, 5, 1));
}

// Cut copies to the private clipboard and erases the 2 x 2 box. Paste floats the copy centred on 8
// x 8 at (3, 3), with its 8-bit pixels and its mask, and the format changes only on
// MergeSelection.
TEST_F(Commands, CutThenPasteGivesTheCutPixelsBackCentredWithTheirMask) {
  Load(8, 8, 8);
  Paint(1, 1, 40);
  Paint(2, 1, 41);
  Select(1, 1, 2, 2);
  canvas.Cut();
  EXPECT_EQ(Count("IconChange"), 1);
  EXPECT_EQ(Mask(1, 1), 1u);
  EXPECT_EQ(Mask(2, 1), 1u);
  EXPECT_TRUE(canvas.IsPrivateClipboardAvailable());
  events.clear();
  canvas.Paste();
  EXPECT_EQ(events, (Strings{"CanvasChange", "SelectionChange"}));
  EXPECT_EQ(Selection(), (Ints{3, 3, 2, 2}));
  cDIB* fx = canvas.oFrameSelectionXOR();
  ASSERT_NE(fx, nullptr);
  EXPECT_EQ(fx->BPP(), 8);
  EXPECT_EQ(fx->hDIB()->Value(0, 0), 40u);
  EXPECT_EQ(fx->hDIB()->Value(1, 0), 41u);
  EXPECT_EQ(canvas.oFrameSelectionAND()->hDIB()->Value(0, 1), 1u);
  EXPECT_EQ(Mask(3, 3), 1u);  // the format is unchanged until the merge
  canvas.MergeSelection();
  EXPECT_EQ(Pixel(3, 3), 40u);
  EXPECT_EQ(Mask(3, 4), 1u);
}

// A paste onto a selection that was never moved replaces it and clears the source rectangle, so no
// hole is punched. Once the selection has moved, the source rectangle stays and the merge erases
// it.
TEST_F(Commands, PasteOverAnUnmovedLiftKeepsNoHoleButAMovedOneDoes) {
  Load(8, 8, 8);
  Paint(0, 0, 40);
  Paint(1, 1, 41);
  Select(0, 0, 0, 0);
  canvas.Copy();
  Select(1, 1, 1, 1);
  canvas.Paste();  // replaces the lifted pixel in place
  EXPECT_TRUE(canvas.SourceRect().IsEmpty());
  canvas.MergeSelection();
  EXPECT_EQ(Pixel(1, 1), 40u);

  Select(1, 1, 1, 1);
  Drag(1, 1, 3, 1);
  canvas.Paste();
  EXPECT_FALSE(canvas.SourceRect().IsEmpty());
  canvas.MergeSelection();
  EXPECT_EQ(Mask(1, 1), 1u);  // the merge still erases where it was lifted
  EXPECT_EQ(Pixel(3, 1), 40u);
}

// The first DestroyPrivateClipboard after each Copy keeps the private copy, as it answers the
// canvas's own clipboard write. A further call with no Copy in between drops the copy. Paste then
// reads the system clipboard, switches to the frame tool and floats the 4 x 4 bitmap without an
// IconChange.
TEST_F(Commands, PrivateClipboardSurvivesItsOwnNotificationsOnly) {
  Load(4, 4, 8);
  Paint(0, 0, 40);
  canvas.Copy();
  canvas.DestroyPrivateClipboard();
  Paint(0, 0, 41);
  canvas.Initialize();
  canvas.Copy();
  canvas.DestroyPrivateClipboard();
  ASSERT_TRUE(canvas.IsPrivateClipboardAvailable());
  canvas.Paste();
  EXPECT_EQ(canvas.oFrameSelectionXOR()->hDIB()->Value(0, 0), 41u);  // the second copy
  // Another program's bitmap: the private copy goes and Paste reads the system clipboard.
  canvas.DestroyPrivateClipboard();
  EXPECT_FALSE(canvas.IsPrivateClipboardAvailable());
  if (!platform::IsClipboardDibAvailable()) GTEST_SKIP() << "no system clipboard";
  canvas.SetTool(ToolPencil);
  canvas.Initialize();
  events.clear();
  canvas.Paste();
  EXPECT_EQ(canvas.Tool(), ToolSelectionFrame);
  EXPECT_EQ(Selection(), (Ints{0, 0, 4, 4}));
  EXPECT_EQ(Count("IconChange"), 0);
}

// The 2 x 1 picture is centred on 4 x 4 at (1, 1). From an RGB32 picture both pixels arrive with
// alpha 0xFF, and from an ARGB32 picture the right pixel keeps alpha 0x40 through both paste and
// merge.
TEST_F(Commands, AnotherProgramsPictureWithoutAlphaPastesOpaqueIntoThirtyTwoBits) {
  // A 2 x 1 PNG: an opaque picture, then one whose right pixel has alpha 0x40.
  for (uint32_t right : {0xFF336699u, 0x40336699u}) {
    SCOPED_TRACE(right >> 24);
    Load(4, 4, 32);
    QImage img(2, 1, right >> 24 == 0xFF ? QImage::Format_RGB32 : QImage::Format_ARGB32);
    img.setPixel(0, 0, 0xFFCC8844u);
    img.setPixel(1, 0, right);
    QByteArray png;
    QBuffer buf(&png);
    ASSERT_TRUE(buf.open(QIODevice::WriteOnly) && img.save(&buf, "PNG"));
    // QClipboard::setMimeData takes ownership of the QMimeData, so it is not deleted here.
    auto* mime = new QMimeData;
    mime->setData("image/png", png);
    QGuiApplication::clipboard()->setMimeData(mime);
    // Dropping the private copy makes Paste read the system clipboard.
    canvas.DestroyPrivateClipboard();
    canvas.Paste();
    ASSERT_EQ(Selection(), (Ints{1, 1, 2, 1}));
    EXPECT_EQ(canvas.oFrameSelectionXOR()->hDIB()->Value(0, 0), 0xFFCC8844u);
    EXPECT_EQ(canvas.oFrameSelectionXOR()->hDIB()->Value(1, 0), right);
    canvas.MergeSelection();
    EXPECT_EQ(Pixel(1, 1), 0xFFCC8844u);
    EXPECT_EQ(Pixel(2, 1) >> 24, right >> 24);
  }
}

TEST_F(Commands, PasteWithNothingToPasteChangesNothing) {
  Load(4, 4, 8);
  canvas.SetTool(ToolPencil);
  // With the system clipboard emptied and no private copy, Paste keeps the pencil tool and raises
  // no signal.
  platform::OpenClipboard();
  platform::EmptyClipboard();
  platform::CloseClipboard();
  canvas.Paste();
  EXPECT_EQ(canvas.Tool(), ToolPencil);
  EXPECT_TRUE(events.empty());
}

// At zoom 7, the frame of a whole-format selection is drawn in black or white on the enlarged edge
// columns 2 and 226. Column 3 still shows the same image pixel as column 10.
TEST_F(Commands, SelectionFrameSitsOnTheEnlargedEdges) {
  Load(32, 32, 8);
  ASSERT_EQ(canvas.Zoom(), 7);
  canvas.SelectAll();
  for (int x : {2, 226}) {
    const uint32_t v = SurfaceAt(canvas, x, 100);
    EXPECT_TRUE(v == 0 || v == 0xFFFFFF) << x;
  }
  EXPECT_EQ(SurfaceAt(canvas, 3, 100), SurfaceAt(canvas, 10, 100));  // inside: the image
}

// The text tool's preview gives the text box as a selection but leaves every mask pixel
// transparent. Only MergeSelection writes opaque text pixels and raises IconChange. The test is
// skipped when the font measures zero width.
TEST_F(Commands, TextIsWrittenIntoTheFormatOnlyByMerge) {
  Load(16, 16, 8);
  canvas.CanvasEx.SetText("W");
  canvas.CanvasEx.SetColorLngA(0x0000FF);
  canvas.CanvasEx.SetColorIdxA(9);
  canvas.SetTool(ToolText);
  canvas.Initialize();
  canvas.Refresh();
  Ints box = Selection();
  if (box[2] <= 0) GTEST_SKIP() << "no font to measure text with";
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) ASSERT_EQ(Mask(x, y), 1u);
  events.clear();
  canvas.MergeSelection();
  EXPECT_EQ(events, (Strings{"CanvasChange", "IconChange"}));
  int opaque = 0;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) opaque += Mask(x, y) == 0;
  EXPECT_GT(opaque, 0);
}

// With a floating selection in the backup and no Initialize, the text preview must still not reach
// the format's mask.
TEST_F(Commands, TextPreviewNeverSticksWhenTheBackupHoldsASelection) {
  Load(16, 16, 8);
  canvas.CanvasEx.SetText("W");
  Select(0, 0, 1, 1);   // the backup is now a 2 x 2 floating selection
  canvas.SetTool(ToolText);  // without the Initialize a host would call
  canvas.Refresh();
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) ASSERT_EQ(Mask(x, y), 1u);
}

// GetPixelInfo reports depth, channels and whether the pixel is a screen pixel, and outside the
// format it writes none of its outputs. A press with the colour selector sets both the down and
// the current mouse position to the pressed pixel.
TEST_F(Commands, QueriesReportPixelsAndPositions) {
  Load(4, 4, 24);
  Paint(1, 2, 0x112233);
  int bpp = 0;
  uint8_t r = 0, g = 0, b = 0, a = 0, index = 0;
  bool screen = true;
  canvas.GetPixelInfo(1, 2, bpp, r, g, b, a, index, screen);
  EXPECT_EQ(bpp, 24);
  EXPECT_EQ(Ints({r, g, b}), Ints({0x11, 0x22, 0x33}));
  EXPECT_FALSE(screen);
  bpp = -5;
  canvas.GetPixelInfo(9, 9, bpp, r, g, b, a, index, screen);
  EXPECT_EQ(bpp, -5);  // outside the format nothing is written
  EXPECT_EQ(Selection(), (Ints{0, 0, 0, 0}));
  canvas.SetTool(ToolColorSelector);
  Press(At(3, 1));
  int xd, yd, xc, yc;
  canvas.GetMouseInfo(xd, yd, xc, yc);
  EXPECT_EQ(Ints({xd, yd, xc, yc}), Ints({3, 1, 3, 1}));
}

// A canvas with no document ignores every command, raising none of the three signals and holding
// no private copy.
TEST(CanvasCommandsWithoutDocument, DoNothing) {
  ucIconCanvas canvas;
  int n = 0;
  for (auto sig : {&ucIconCanvas::IconChange, &ucIconCanvas::CanvasChange, &ucIconCanvas::SelectionChange})
    QObject::connect(&canvas, sig, [&] { ++n; });
  canvas.FlipHorizontaly();
  canvas.RotateRight();
  canvas.SelectAll();
  canvas.Copy();
  canvas.Paste();
  canvas.MergeSelection();
  canvas.Cut();
  canvas.ClearSelection();
  EXPECT_EQ(n, 0);
  EXPECT_FALSE(canvas.IsPrivateClipboardAvailable());
}

// Turning 16 x 32 into 32 x 16 moves the format after 24 x 24 in the sorted directory, and the
// canvas follows it to index 1. The entry's width, height and byte size match the new key, and a
// save and reload gives back the same keys in the same order.
TEST_F(Commands, RotatingANonSquareFormatKeepsTheDocumentsKeysEntriesAndOrder) {
  LoadTwo(24, 24);
  icon.oXORDIB(0).hDIB()->SetValue(0, 0, 40);
  canvas.RotateRight();
  // 32 x 16 now sorts after 24 x 24, and the canvas follows its format there.
  ASSERT_EQ(icon.GetFormatIndex(32, 16, 8), 1);
  EXPECT_EQ(canvas.IconImageIndex(), 1);
  EXPECT_EQ(icon.GetFormatIndex(16, 32, 8), -1);
  EXPECT_EQ(icon.DirEntry(1).bWidth, 32);
  EXPECT_EQ(icon.DirEntry(1).bHeight, 16);
  EXPECT_EQ(icon.ImageSize(1), int(cIcon::FormatByteCount(32, 16, 8)));
  EXPECT_EQ(icon.oXORDIB(1).hDIB()->Value(31, 0), 40u);
  EXPECT_EQ(icon.AddFormat(32, 16, 8), -1) << "no second 32 x 16 format";
  // A reload reads the same formats in the same order.
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(icon.SaveToMemory(bytes));
  cIcon again;
  ASSERT_TRUE(again.LoadFromMemory(bytes.data(), bytes.size()));
  EXPECT_EQ(again.FormatKey(0), icon.FormatKey(0));
  EXPECT_EQ(again.FormatKey(1), icon.FormatKey(1));
}

// Turning 16 x 32 left would give 32 x 16, the other format's key, so the turn is refused. No
// signal is raised, and the bitmaps, the render buffer and the key all stay unchanged.
TEST_F(Commands, RotationOntoTheKeyOfAnotherFormatIsRefused) {
  LoadTwo(32, 16);
  canvas.RotateLeft();
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(icon.oXORDIB(0).Width(), 16);
  EXPECT_EQ(icon.oANDDIB(0).Width(), 16);
  EXPECT_EQ(canvas.RenderBuffer().Width(), 16);
  EXPECT_EQ(icon.FormatKey(0), cIcon::MakeFormatKey(16, 32, 8));
}

// Paste ignores the text box, switches to the frame tool and floats the copied 2 x 2 centred on 16
// x 16 at (7, 7). The test is skipped when the text cannot be measured wider than 2.
TEST_F(Commands, PasteWithTheTextToolComesAtTheCopiedSizeNotTheTextBox) {
  Load(16, 16, 8);
  Select(0, 0, 1, 1);
  canvas.Copy();
  canvas.CanvasEx.SetText("Wide text");
  canvas.SetTool(ToolText);
  canvas.Initialize();
  canvas.Refresh();
  Ints box = Selection();
  if (box[2] <= 2) GTEST_SKIP() << "no font to measure text with";
  canvas.Paste();
  EXPECT_EQ(canvas.Tool(), ToolSelectionFrame);
  EXPECT_EQ(Selection(), (Ints{7, 7, 2, 2}));
  EXPECT_EQ(canvas.oFrameSelectionXOR()->Width(), 2);
}

// The host hands every clipboard change that leaves a bitmap there to DestroyPrivateClipboard.
TEST_F(Commands, PrivateClipboardFollowsRealClipboardNotifications) {
  QClipboard* board = QGuiApplication::clipboard();
  // This stands in for the host: a clipboard change that leaves a bitmap calls
  // DestroyPrivateClipboard.
  QObject::connect(board, &QClipboard::dataChanged, &canvas, [this] {
    if (platform::IsClipboardDibAvailable()) canvas.DestroyPrivateClipboard();
  });
  Load(4, 4, 8);
  Paint(0, 0, 40);
  canvas.Copy();
  // Delivers the dataChanged signal from the copy before the checks.
  QCoreApplication::processEvents();
  ASSERT_TRUE(platform::IsClipboardDibAvailable()) << "the copy reached the system clipboard";
  EXPECT_TRUE(canvas.IsPrivateClipboardAvailable()) << "our own copy's notification keeps it";
  canvas.Copy();
  QCoreApplication::processEvents();
  EXPECT_TRUE(canvas.IsPrivateClipboardAvailable());
  // Another program's bitmap replaces it; other programs offer PNG bytes.
  QImage other(3, 3, QImage::Format_RGB32);
  other.fill(qRgb(0, 0, 255));
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  other.save(&buffer, "PNG");
  auto* data = new QMimeData;
  data->setData("image/png", png);
  board->setMimeData(data);
  QCoreApplication::processEvents();
  // The foreign picture's notification drops the private copy, so Paste floats the 3 x 3 system
  // picture centred at (0, 0).
  EXPECT_FALSE(canvas.IsPrivateClipboardAvailable());
  canvas.Paste();
  ASSERT_NE(canvas.oFrameSelectionXOR(), nullptr);
  EXPECT_EQ(Selection(), (Ints{0, 0, 3, 3}));
}

// On this one-format document, indices 1 and -1 both lie outside it. Refresh, Initialize,
// SelectAll and RotateRight then raise nothing.
TEST_F(Commands, RefreshOfAFormatIndexOutsideTheDocumentRaisesNothing) {
  Load(4, 4, 8);
  for (int16_t bad : {int16_t(1), int16_t(-1)}) {
    canvas.SetIconImageIndex(bad);
    canvas.Refresh(true);
    canvas.Initialize();
    canvas.SelectAll();
    canvas.RotateRight();
    EXPECT_TRUE(events.empty()) << bad;
  }
}

}  // namespace

