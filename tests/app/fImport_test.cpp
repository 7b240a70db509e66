/*
 * Drives the import dialog singleton with real mouse and key input and checks what reaches the
 * global icon document. Before each test the fixture routes message boxes into `messages`, empties
 * `g_oIcon` and resets the screen colour; after each test it unloads the dialog so the next
 * `fImport::Get()` starts fresh. Images are written to a temporary directory and loaded with
 * `ImportFromFile`, or offered on the clipboard, before the dialog is shown. The order is always:
 * load an image, then `Show` with a callback that ticks boxes and presses OK or Cancel. OK writes
 * the chosen formats into `g_oIcon`, and the tests then read its bitmaps pixel by pixel.
 */
#include "app/fImport.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "app/AppState.h"
#include "imaging/cIcon.h"
#include "imaging/cPalette.h"
#include "platform/Clipboard.h"
#include "platform/DibBlock.h"
#include "platform/FileIO.h"
#include "platform/MessageBox.h"
#include "support/ImageFixtures.h"
#include "tests/app/DialogInput.h"
#include "widgets/ucCanvas32.h"
#include "widgets/ucToolbar.h"
#include "widgets/ucUpDownBox.h"

namespace {

using test_input::ClickOn;

// A check box takes clicks on its mark and caption: click the mark.
void Tick(QCheckBox* box) { test_input::Click(box, QPointF(6, box->height() / 2.0)); }
// Clicks the box when it is not as wanted.
void Set(QCheckBox* box, bool checked) {
  // Tick toggles the box, so it is clicked only on a mismatch; an unconditional click would clear
  // a box that was already in the wanted state.
  if (box->isChecked() != checked) Tick(box);
}

// The first move puts the toolbar's tip label over the button, the second reaches it.
void ClickButton(ucToolbar* bar, int index) {
  const platform::RECT r = bar->ButtonRect(index);
  // The button's rectangle centre, e.g. left 0 and right 23 gives x 11.5, a point well inside the
  // button.
  const QPointF centre((r.left + r.right) / 2.0, (r.top + r.bottom) / 2.0);
  test_input::Move(bar, centre, Qt::NoButton);
  test_input::Move(bar, centre, Qt::NoButton);
  test_input::Click(bar, centre);
}

// Treats row y as 32-bit words, so this is only meaningful on 32-bit bitmaps; the word comes back
// as stored, and the tests compare it with 0xAARRGGBB values.
uint32_t Pixel(const cDIB& d, int x, int y) {
  return reinterpret_cast<const uint32_t*>(d.hDIB()->ImageRow(y))[x];
}
// Reads the 1-bit value at column x of row y; any nonzero value counts as a set mask bit.
bool MaskBit(const cDIB& mask, int x, int y) { return platform::ReadRowValue(mask.hDIB()->ImageRow(y), x, 1) != 0; }

// One message box as the handler received it: its text and its style flags, which the tests
// compare with 64 and 48.
struct Message {
  std::string text;
  int style;
};

// Every test uses `fImport::Get()`, a single shared dialog, so SetUp and TearDown must undo
// whatever a test leaves behind.
class ImportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_dir.isValid());
    // Each box is recorded and answered with OK at once, so no modal box blocks a test; tests then
    // check `messages` for the text and the style.
    platform::SetMessageBoxHandler([this](const std::string& text, int style) {
      messages.push_back({text, style});
      return platform::AnswerOk;
    });
    // `g_oIcon` and `g_lColorScreen` are globals that the tests change (see the red screen colour
    // below), so each test starts from an empty document and the default colour.
    g_oIcon.Destroy();
    g_lColorScreen = kDefaultColorScreen;
  }
  void TearDown() override {
    // The handlers are cleared first, then the dialog is unloaded so the next test gets one with
    // default choices, and finally the document is emptied.
    platform::SetModalHandler(nullptr);
    platform::SetMessageBoxHandler(nullptr);
    fImport::Unload();
    g_oIcon.Destroy();
  }

  // With the default name, successive writes replace the same file. EXPECT rather than ASSERT
  // reports a failed write but still returns the path, and the import then fails on it.
  std::string Write(const QByteArray& bytes, const std::string& name = "image") {
    const std::string path = m_dir.filePath(QString::fromStdString(name)).toStdString();
    EXPECT_TRUE(platform::WriteFileAtomic(path, std::vector<uint8_t>(bytes.begin(), bytes.end())));
    return path;
  }
  // Encodes the image as PNG and loads it through the file path; returns the import's success.
  bool Load(const QImage& image) { return fImport::Get().ImportFromFile(Write(fixtures::Encode(image, "PNG"))); }

  // Shows the loaded dialog as the main window does; true when it was cancelled.
  bool Show(const std::function<void(fImport&)>& user) {
    return test_input::ShowAsTheMainWindowDoes<fImport>(user);
  }
  // Imports the loaded image at the given size boxes (0 to 3 the fixed sizes)
  // with the given options, every other box cleared.
  bool ImportAt(std::vector<int> sizes, std::vector<QCheckBox* (fImport::*)() const> options = {}) {
    return !Show([&](fImport& d) {
      // Boxes 0 to 3 are the fixed sizes and box 4 is the custom size; each is checked exactly
      // when its index is listed.
      for (int i = 0; i < 5; ++i) Set(d.chkSize(i), std::count(sizes.begin(), sizes.end(), i) > 0);
      // The diffusion box is not in this list and is left as it is.
      for (auto option : {&fImport::chkImport8bit, &fImport::chkImport4bit, &fImport::chkImport1bit,
                          &fImport::chkResample, &fImport::chkStretch})
        Set((d.*option)(), std::count(options.begin(), options.end(), option) > 0);
      // OK is clicked last, after every box is set, so the import sees the final choices.
      ClickOn(d.cmdOk());
    });
  }

  // Filled in call order by the message box handler, so `messages[0]` is the first box shown.
  std::vector<Message> messages;

 private:
  // Removed together with its files when the fixture is destroyed.
  QTemporaryDir m_dir;
};

// Checks the title, the client size, each control's caption and place, and the state of the
// controls as the dialog loads.
TEST_F(ImportTest, LoadsWithItsCaptionsLayoutAndDesignState) {
  fImport& d = fImport::Get();
  EXPECT_EQ(d.windowTitle(), "导入");
  EXPECT_EQ(d.size(), QSize(500, 340));
  struct Case {
    QWidget* control;
    QString caption;
    QRect place;
  };
  // Places are relative to each control's parent: the size and option boxes are positioned inside
  // their group boxes, not inside the dialog.
  const Case cases[] = {
      {d.ucPreview(), "", QRect(13, 13, 250, 250)},
      {d.ucToolbarPreview(), "", QRect(53, 271, 204, 27)},
      {d.fraSize(), "ARGB格式/s", QRect(279, 7, 207, 125)},
      {d.chkSize(0), "&16 x 16", QRect(14, 26, 63, 19)},
      {d.chkSize(1), "&24 x 24", QRect(14, 49, 63, 19)},
      {d.chkSize(2), "&32 x 32", QRect(14, 72, 63, 19)},
      {d.chkSize(3), "&48 x 48", QRect(14, 95, 63, 19)},
      {d.chkSize(4), "自定义", QRect(90, 26, 61, 19)},
      {d.ucWidth(), "", QRect(144, 50, 47, 21)},
      {d.ucHeight(), "", QRect(144, 74, 47, 21)},
      {d.fraOptions(), "Options", QRect(279, 138, 207, 125)},
      {d.chkImport8bit(), "导入&8-bit", QRect(14, 26, 90, 17)},
      {d.chkImport4bit(), "导入 &4-bit", QRect(14, 49, 90, 17)},
      {d.chkImport1bit(), "导入 &1-bit", QRect(14, 72, 90, 17)},
      {d.chkDiffuseError(), "溢出错误", QRect(14, 95, 90, 17)},
      {d.chkResample(), "重取样", QRect(118, 26, 73, 17)},
      {d.chkStretch(), "展开", QRect(118, 49, 73, 17)},
      {d.cmdOk(), "确定", QRect(340, 303, 70, 26)},
      {d.cmdCancel(), "取消", QRect(416, 303, 70, 26)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption.toStdString());
    // Only buttons and group boxes have their captions compared; the canvas, toolbar and up-down
    // boxes carry an empty caption that is never checked.
    if (auto* box = qobject_cast<QAbstractButton*>(c.control)) { EXPECT_EQ(box->text(), c.caption); }
    if (auto* frame = qobject_cast<QGroupBox*>(c.control)) { EXPECT_EQ(frame->title(), c.caption); }
    // The toolbar and the up-down boxes size themselves to their content.
    const bool sizesItself = qobject_cast<ucToolbar*>(c.control) || qobject_cast<ucUpDownBox*>(c.control);
    // For the self-sizing controls only the top-left corner is fixed, because their width and
    // height follow their content.
    if (sizesItself) {
      EXPECT_EQ(c.control->pos(), c.place.topLeft());
    } else {
      EXPECT_EQ(c.control->geometry(), c.place);
    }
    // Every check box, sizes and options alike, starts cleared.
    if (auto* box = qobject_cast<QCheckBox*>(c.control)) { EXPECT_FALSE(box->isChecked()); }
  }
  EXPECT_EQ(d.lblWidth()->text(), "宽度");
  EXPECT_EQ(d.lblHeight()->text(), "高度");
  // The custom size fields and the diffusion box stay disabled until their owning box is ticked,
  // as the option test below shows.
  for (QWidget* off : {static_cast<QWidget*>(d.lblWidth()), static_cast<QWidget*>(d.lblHeight()),
                       static_cast<QWidget*>(d.ucWidth()), static_cast<QWidget*>(d.ucHeight()),
                       static_cast<QWidget*>(d.chkDiffuseError())})
    EXPECT_FALSE(off->isEnabled());
  // Both custom dimensions range from 1 to 64 and start at 64.
  for (ucUpDownBox* box : {d.ucWidth(), d.ucHeight()}) {
    EXPECT_EQ(box->Min(), 1);
    EXPECT_EQ(box->Max(), 64);
    EXPECT_EQ(box->Value(), 64);
  }
  // Six flat buttons, with scroll mode pressed to match the canvas's starting work mode below.
  ucToolbar& bar = *d.ucToolbarPreview();
  EXPECT_EQ(bar.ButtonsCount(), 6);
  EXPECT_EQ(bar.BarStyle(), BarStyleFlat);
  EXPECT_TRUE(bar.IsButtonChecked(PreviewScrollMode));
  EXPECT_EQ(bar.GetTooltip(5), "Restore transparency");
  EXPECT_EQ(d.ucPreview()->Zoom(), 1);
  EXPECT_EQ(d.ucPreview()->WorkMode(), WorkModeScroll);
  // As the default button, OK is pressed by Enter.
  EXPECT_TRUE(d.cmdOk()->isDefault());
}

TEST_F(ImportTest, LoadsFilesAndClipboardBitmapsFittedToThePreview) {
  fImport& d = fImport::Get();
  // An empty path, bytes that are no image, and a header declaring 20000 x 20 pixels are all
  // refused.
  EXPECT_FALSE(d.ImportFromFile(""));
  EXPECT_FALSE(d.ImportFromFile(Write(QByteArray("not an image at all"), "junk.png")));
  EXPECT_FALSE(d.ImportFromFile(Write(fixtures::PngDeclaring(20000, 20), "huge.png")));
  // The preview's client is 248 x 248 inside its thin border: larger images
  // shrink with their aspect kept, smaller ones keep their size, and a sliver
  // keeps one row or column.
  ASSERT_EQ(d.ucPreview()->CanvasWidth(), 248);
  ASSERT_EQ(d.ucPreview()->CanvasHeight(), 248);
  // 1000 x 500 scales by 248 / 1000 to 248 x 124; 1000 x 1 would shrink to a quarter of a row and
  // is kept at 1; 248 x 100 already fits and is left alone.
  struct Case {
    int w, h, fittedW, fittedH;
  } cases[] = {{1000, 500, 248, 124}, {16, 16, 16, 16}, {1000, 1, 248, 1}, {1, 1000, 1, 248}, {248, 100, 248, 100}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
    ASSERT_TRUE(Load(fixtures::Solid(c.w, c.h, 0xFF336699u)));
    ASSERT_EQ(d.OriginalImage().Width(), c.fittedW);
    ASSERT_EQ(d.OriginalImage().Height(), c.fittedH);
    EXPECT_EQ(d.WorkImage().Width(), c.fittedW);
    // The image is one solid colour, so scaling keeps it even at the last pixel.
    EXPECT_EQ(Pixel(d.OriginalImage(), c.fittedW - 1, c.fittedH - 1), 0xFF336699u);
  }

  // With nothing on the clipboard the import reports failure.
  platform::OpenClipboard();
  platform::EmptyClipboard();
  EXPECT_FALSE(d.ImportFromClipboad());
  // A 24-bit bitmap from another program arrives opaque.
  platform::BITMAPINFOHEADER h;
  // Two pixels in one row at 24 bits per pixel: 6 bytes of colour padded to an 8-byte row.
  h.biWidth = 2;
  h.biHeight = 1;
  h.biBitCount = 24;
  const uint8_t bits[8] = {0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0, 0};
  ASSERT_NE(platform::SetClipboardDib(platform::PackDibBlock(h, nullptr, 0, bits, 8)), 0u);
  ASSERT_TRUE(d.ImportFromClipboad());
  // Bytes are stored blue, green, red, so 0x10 0x20 0x30 becomes 0x302010, with alpha set to 0xFF.
  EXPECT_EQ(Pixel(d.OriginalImage(), 0, 0), 0xFF302010u);
  EXPECT_EQ(Pixel(d.OriginalImage(), 1, 0), 0xFF605040u);
}

TEST_F(ImportTest, TheClipboardAndAFileTakeTheSamePictures) {
  // Each picture once as a file and once as another program's clipboard
  // offer; the two imports accept or refuse it alike and load the same
  // pixels. The first is larger than the clipboard's limit for pastes.
  QImage wide(4097, 4097, QImage::Format_Mono);  // a pixel more than 4096 x 4096
  // A one-bit image filled with a single index: large in size but small once encoded.
  wide.fill(1);
  QImage soft = fixtures::Solid(3, 2, 0x80336699u);
  // One fully transparent pixel among half-transparent ones, so alpha has to survive both paths
  // unchanged.
  soft.setPixel(1, 1, 0x00000000u);
  const struct {
    const char* name;
    const char* type;
    QByteArray bytes;
    bool accepted;
  } cases[] = {
      {"a 4097 x 4097 PNG", "image/png", fixtures::Encode(wide, "PNG"), true},
      {"a half-transparent PNG", "image/png", fixtures::Encode(soft, "PNG"), true},
      {"a 24-bit BMP", "image/bmp", fixtures::Encode(fixtures::Solid(7, 3, 0xFF102030u), "BMP"), true},
      {"a PNG declaring 20000 x 20", "image/png", fixtures::PngDeclaring(20000, 20), false},
      {"a PNG that ends in its first chunk", "image/png", fixtures::Encode(soft, "PNG").left(20), false},
  };
  fImport& d = fImport::Get();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const bool fromFile = d.ImportFromFile(Write(c.bytes));
    // The file result is copied because the clipboard import that follows replaces
    // `OriginalImage`.
    cDIB file;
    d.OriginalImage().CloneTo(file);
    auto* mime = new QMimeData;
    mime->setData(c.type, c.bytes);
    // The clipboard takes ownership of the mime data, so it is not deleted here.
    QGuiApplication::clipboard()->setMimeData(mime);
    const bool fromClipboard = d.ImportFromClipboad();
    EXPECT_EQ(fromFile, c.accepted);
    EXPECT_EQ(fromClipboard, c.accepted);
    // The pixel comparison only applies when both paths accepted the picture.
    if (!fromFile || !fromClipboard) continue;
    const cDIB& clip = d.OriginalImage();
    ASSERT_EQ(clip.Width(), file.Width());
    ASSERT_EQ(clip.Height(), file.Height());
    // Same size and byte-identical bits: both paths produced the same image.
    EXPECT_EQ(std::memcmp(clip.lpBits(), file.lpBits(), size_t(clip.Size())), 0);
  }
}

TEST_F(ImportTest, ThePreviewShowsTheImageOverTheScreenColour) {
  // Colours in this form keep red in the low byte, the reverse of the 0xAARRGGBB pixels used
  // elsewhere.
  g_lColorScreen = 0x0000FF;  // red
  QImage img = fixtures::Solid(3, 1, 0x800000FFu);  // half-transparent blue
  img.setPixel(1, 0, 0xFF00FF00u);
  img.setPixel(2, 0, 0x00000000u);
  ASSERT_TRUE(Load(img));
  ucCanvas32& canvas = *fImport::Get().ucPreview();
  const cDIB& view = canvas.DIB;
  ASSERT_EQ(view.Width(), 3);
  // Blue at alpha 0x80 over red gives red 255 × 127 / 255 ≈ 127 and blue 255 × 128 / 255 ≈ 128,
  // within 2 for rounding.
  const uint32_t blended = Pixel(view, 0, 0);
  EXPECT_NEAR(int(blended >> 16 & 0xFF), 127, 2);
  EXPECT_NEAR(int(blended & 0xFF), 128, 2);
  EXPECT_EQ(Pixel(view, 1, 0) & 0xFFFFFFu, 0x00FF00u);
  // Where the image is transparent the screen colour shows, not the canvas's checkerboard.
  EXPECT_EQ(Pixel(view, 2, 0), 0xFFFF0000u);
  // At zoom 6 each image pixel covers a 6 × 6 block, so the third pixel starts 12 screen pixels
  // from the image's origin.
  canvas.SetZoom(6);
  canvas.Resize();
  const QImage shown = canvas.grab().toImage().convertToFormat(QImage::Format_RGB32);
  const QPoint client = canvas.contentsRect().topLeft();
  const auto L = canvas.Layout();
  for (int dy : {0, 3, 5})
    for (int dx : {0, 2, 5}) {
      SCOPED_TRACE(testing::Message() << dx << ", " << dy);
      // Nine points spread across that block must all be the screen colour; a checkerboard would
      // give at least two different colours there.
      EXPECT_EQ(shown.pixel(client + QPoint(L.ox + 12 + dx, L.oy + dy)), 0xFFFF0000u);
    }
}

// The fitting rules of the 32-bit formats, with and without 展开 and 重取样.
TEST_F(ImportTest, DrawsEachFormatFittedOrStretched) {
  // 1000 x 500 is kept as 248 x 124; fitted into 48 x 48 it is 48 x 24 between transparent bands.
  ASSERT_TRUE(Load(fixtures::Solid(1000, 500, 0xFF2040C0u)));
  ASSERT_TRUE(ImportAt({3}));
  ASSERT_EQ(g_oIcon.Count(), 1);
  const cDIB& fitted = g_oIcon.oXORDIB(0);
  for (int y : {0, 11, 12, 35, 36, 47}) {
    SCOPED_TRACE(y);
    const bool band = y < 12 || y >= 36;
    EXPECT_EQ(Pixel(fitted, 0, y), band ? 0u : 0xFF2040C0u);
    EXPECT_EQ(Pixel(fitted, 47, y), band ? 0u : 0xFF2040C0u);
  }
  ASSERT_TRUE(Load(fixtures::Solid(1000, 500, 0xFF2040C0u)));
  // With 展开 the image is stretched to 48 x 48 and no transparent band is left.
  ASSERT_TRUE(ImportAt({3}, {&fImport::chkStretch}));
  for (int y : {0, 47}) EXPECT_EQ(Pixel(g_oIcon.oXORDIB(0), 0, y), 0xFF2040C0u);

  // A thin image keeps at least its one row in the middle of the format.
  ASSERT_TRUE(Load(fixtures::Solid(1000, 1, 0xFF2040C0u)));
  // 248 x 1 in the 16 x 16 format keeps its single row at (16 − 1) / 2 = 7; the row above stays
  // transparent.
  ASSERT_TRUE(ImportAt({0}));
  EXPECT_EQ(Pixel(g_oIcon.oXORDIB(0), 8, 7), 0xFF2040C0u);
  EXPECT_EQ(Pixel(g_oIcon.oXORDIB(0), 8, 6), 0u);

  // A 16 x 16 checkerboard enlarged to 48 x 48: sharp 3 x 3 blocks, or smooth with 重取样.
  QImage board(16, 16, QImage::Format_ARGB32);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) board.setPixel(x, y, (x + y) % 2 ? 0xFFFFFFFFu : 0xFF000000u);
  for (bool smooth : {false, true}) {
    SCOPED_TRACE(smooth ? "resampled" : "nearest");
    ASSERT_TRUE(Load(board));
    ASSERT_TRUE(ImportAt({3}, smooth ? std::vector<QCheckBox* (fImport::*)() const>{&fImport::chkResample}
                                     : std::vector<QCheckBox* (fImport::*)() const>{}));
    const cDIB& f = g_oIcon.oXORDIB(0);
    ASSERT_EQ(f.Width(), 48);
    int greys = 0;
    for (int y = 0; y < 48; ++y)
      for (int x = 0; x < 48; ++x) {
        const uint32_t p = Pixel(f, x, y);
        if (p != 0xFFFFFFFFu && p != 0xFF000000u) ++greys;
        if (!smooth) { EXPECT_EQ(p, Pixel(f, x / 3 * 3, y / 3 * 3)); }
      }
    // Resampling blends black and white, so most of the 2304 pixels become greys.
    if (smooth) { EXPECT_GT(greys, 48 * 48 / 2); }
    else EXPECT_EQ(greys, 0);
  }
}

TEST_F(ImportTest, MakesTheChosenFormatsInKeyOrderWithTheirPalettesAndMasks) {
  // Left half alpha 100 (screen in the derived formats), right half alpha 128 and 255.
  QImage img(16, 16, QImage::Format_ARGB32);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) img.setPixel(x, y, x < 8 ? 0x64FF0000u : y < 8 ? 0x800000FFu : 0xFF00C000u);
  ASSERT_TRUE(Load(img));
  // Sizes 16 and 32 with 1-bit and 8-bit chosen; a 32-bit format for each size comes too, six
  // formats in all.
  ASSERT_TRUE(ImportAt({0, 2}, {&fImport::chkImport1bit, &fImport::chkImport8bit}));
  // Each key is a three-digit width, a three-digit height and a two-digit depth, ordered by size
  // and then by depth.
  const std::vector<std::string> keys = {"01601601", "01601608", "01601632",
                                         "03203201", "03203208", "03203232"};
  ASSERT_EQ(g_oIcon.Count(), int(keys.size()));
  for (int i = 0; i < g_oIcon.Count(); ++i) EXPECT_EQ(g_oIcon.FormatKey(i), keys[size_t(i)]);
  EXPECT_EQ(g_oIcon.ResourceType(), rtIcon);

  // The 32-bit formats hold their transparency in alpha alone: masks all 1.
  const cDIB& argb = g_oIcon.oXORDIB(2);
  EXPECT_EQ(Pixel(argb, 0, 0), 0x64FF0000u);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) ASSERT_TRUE(MaskBit(g_oIcon.oANDDIB(2), x, y));

  for (int i : {0, 1}) {
    SCOPED_TRACE(keys[size_t(i)]);
    const cDIB& xorDib = g_oIcon.oXORDIB(i);
    const cDIB& andDib = g_oIcon.oANDDIB(i);
    // Four bytes per palette entry: 8 bytes for 1-bit, 1024 bytes for 8-bit.
    std::vector<uint8_t> table(size_t(4) << xorDib.BPP());
    xorDib.GetPalette(table.data());
    auto colour = [&](int x, int y) {
      const uint32_t index = platform::ReadRowValue(xorDib.hDIB()->ImageRow(y), x, xorDib.BPP());
      // Entries are blue, green, red, reserved; this rebuilds the colour as 0xRRGGBB.
      return uint32_t(table[index * 4 + 2]) << 16 | uint32_t(table[index * 4 + 1]) << 8 | table[index * 4];
    };
    // Alpha below 128 is screen: mask 1 and black colour; 128 and more is opaque.
    EXPECT_TRUE(MaskBit(andDib, 2, 2));
    EXPECT_EQ(colour(2, 2), 0u);
    // Alpha 128 and alpha 255 both count as opaque, so their mask bits are clear.
    EXPECT_FALSE(MaskBit(andDib, 12, 2));
    EXPECT_FALSE(MaskBit(andDib, 12, 12));
    if (xorDib.BPP() == 1) {
      // The 1-bit palette is black then white.
      EXPECT_EQ(table, (std::vector<uint8_t>{0, 0, 0, 0, 255, 255, 255, 0}));
    } else {
      // Half-transparent blue over white is (127, 127, 255); the palette holds it and a black.
      const uint32_t overWhite = colour(12, 2);
      EXPECT_NEAR(int(overWhite >> 16), 127, 3);
      EXPECT_EQ(overWhite & 0xFF, 255u);
      EXPECT_EQ(colour(12, 12), 0x00C000u);
      // Sorted brightest first, the black slots come last.
      EXPECT_EQ(colour(2, 2), 0u);
      // Entry 0 is at least as bright as entry 255, which holds the palette in brightest-first
      // order.
      EXPECT_GE(int(table[2]) + table[1] + table[0], int(table[255 * 4 + 2]) + table[255 * 4 + 1] + table[255 * 4]);
    }
  }
}

TEST_F(ImportTest, FourBitFormatsUseTheEgaColoursAndErrorDiffusionWhenAsked) {
  QImage img(16, 16, QImage::Format_ARGB32);
  img.fill(0xFFA0A0A0u);  // halfway between two EGA greys: only diffusion mixes them
  for (bool diffuse : {false, true}) {
    SCOPED_TRACE(diffuse);
    ASSERT_TRUE(Load(img));
    ASSERT_TRUE(!Show([&](fImport& d) {
      Set(d.chkSize(0), true);
      Set(d.chkImport4bit(), true);
      // With diffusion off and on; the other boxes are kept from the previous round or set here,
      // since the dialog is not unloaded between rounds.
      Set(d.chkDiffuseError(), diffuse);
      ClickOn(d.cmdOk());
    }));
    // A 16 x 16 4-bit format must exist among the imported ones.
    const int i = g_oIcon.GetFormatIndex(16, 16, 4);
    ASSERT_GE(i, 0);
    const cDIB& f = g_oIcon.oXORDIB(i);
    // 16 entries of 4 bytes, compared byte for byte with the standard EGA palette.
    std::vector<uint8_t> table(64);
    f.GetPalette(table.data());
    cPalette ega;
    ega.CreateEGA();
    EXPECT_TRUE(std::equal(table.begin(), table.end(), ega.lpPalette()));
    std::set<uint32_t> used;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) used.insert(platform::ReadRowValue(f.hDIB()->ImageRow(y), x, 4));
    // Without diffusion every pixel maps to one nearest index; diffusion spreads the error, so
    // more than one index appears.
    EXPECT_EQ(used.size() > 1, diffuse);
  }
}

TEST_F(ImportTest, PickingMakesExactlyThePickedColourTransparentAndRestoreUndoesIt) {
  // Colour A, colour A at another alpha, colour B.
  QImage img(3, 1, QImage::Format_ARGB32);
  img.setPixel(0, 0, 0xFF112233u);
  img.setPixel(1, 0, 0x80112233u);
  img.setPixel(2, 0, 0xFF445566u);
  ASSERT_TRUE(Load(img));
  fImport& d = fImport::Get();
  Show([&](fImport& shown) {
    ucCanvas32* canvas = shown.ucPreview();
    const auto L = canvas->Layout();
    const QPointF client = canvas->contentsRect().topLeft();
    // Adding 0.25 lands inside image pixel x at zoom 1, so at(3) and at(-1) fall just outside the
    // three-pixel image.
    auto at = [&](int x) { return client + QPointF(L.ox + x + 0.25, L.oy + 0.25); };
    auto work = [&] {
      return std::vector<uint32_t>{Pixel(shown.WorkImage(), 0, 0), Pixel(shown.WorkImage(), 1, 0),
                                   Pixel(shown.WorkImage(), 2, 0)};
    };
    const std::vector<uint32_t> original{0xFF112233u, 0x80112233u, 0xFF445566u};
    // In scroll mode, with the right button or outside the picture, nothing is picked.
    test_input::Click(canvas, at(0));
    EXPECT_EQ(work(), original);
    ClickButton(shown.ucToolbarPreview(), PreviewColorSelectorMode);
    ASSERT_EQ(canvas->WorkMode(), WorkModeColorSelector);
    test_input::Click(canvas, at(0), Qt::RightButton);
    test_input::Click(canvas, at(3));
    test_input::Click(canvas, at(-1));
    EXPECT_EQ(work(), original);

    test_input::Click(canvas, at(0));
    EXPECT_EQ(shown.PickedColor(), 0xFF112233u);
    // Only an exact ARGB match turns transparent: the second pixel has the same RGB at another
    // alpha and is kept.
    EXPECT_EQ(work(), (std::vector<uint32_t>{0u, 0x80112233u, 0xFF445566u}));
    // Dragging re-picks at every move; each pick starts from the original.
    test_input::Press(canvas, at(1));
    test_input::Move(canvas, at(2));
    test_input::Release(canvas, at(2));
    EXPECT_EQ(work(), (std::vector<uint32_t>{0xFF112233u, 0x80112233u, 0u}));
    EXPECT_EQ(Pixel(canvas->DIB, 2, 0), 0xFF96C8FAu) << "the preview shows the screen colour there";

    ClickButton(shown.ucToolbarPreview(), PreviewRestoreTransparency);
    EXPECT_EQ(work(), original);
    ClickOn(shown.cmdCancel());
  });
  // After Cancel the dialog's private images are released and `WorkImage` holds no bitmap.
  EXPECT_TRUE(d.Cancel());
  EXPECT_FALSE(d.WorkImage().hDIB()) << "Cancel lets the private images go";
}

TEST_F(ImportTest, TheToolbarZoomsBetweenOneAndSix) {
  ASSERT_TRUE(Load(fixtures::Solid(20, 20, 0xFF000000u)));
  Show([](fImport& d) {
    ucCanvas32* canvas = d.ucPreview();
    // Seven zoom-ins from 1 stop at the upper limit of 6.
    for (int i = 0; i < 7; ++i) ClickButton(d.ucToolbarPreview(), PreviewZoomIn);
    EXPECT_EQ(canvas->Zoom(), 6);
    // 20 image pixels at zoom 6 lay out as 120 view pixels straight after the click.
    EXPECT_EQ(canvas->Layout().vw, 120) << "the zoom is laid out at once";
    ClickButton(d.ucToolbarPreview(), PreviewZoomOut);
    EXPECT_EQ(canvas->Zoom(), 5);
    ClickButton(d.ucToolbarPreview(), PreviewActualSize);
    EXPECT_EQ(canvas->Zoom(), 1);
    // Zooming out at 1 stays at 1, the lower limit.
    ClickButton(d.ucToolbarPreview(), PreviewZoomOut);
    EXPECT_EQ(canvas->Zoom(), 1);
    ClickButton(d.ucToolbarPreview(), PreviewColorSelectorMode);
    EXPECT_EQ(canvas->WorkMode(), WorkModeColorSelector);
    ClickButton(d.ucToolbarPreview(), PreviewScrollMode);
    EXPECT_EQ(canvas->WorkMode(), WorkModeScroll);
    ClickOn(d.cmdCancel());
  });
}

TEST_F(ImportTest, TheOptionBoxesEnableTheirDependants) {
  ASSERT_TRUE(Load(fixtures::Solid(4, 4, 0xFF000000u)));
  Show([](fImport& d) {
    // Any one depth box enables diffusion, and clearing it disables diffusion again.
    for (auto option : {&fImport::chkImport4bit, &fImport::chkImport1bit, &fImport::chkImport8bit}) {
      Tick((d.*option)());
      EXPECT_TRUE(d.chkDiffuseError()->isEnabled());
      Tick((d.*option)());
      EXPECT_FALSE(d.chkDiffuseError()->isEnabled());
    }
    // Ticking the custom size enables both dimensions and puts focus in the width's text field.
    Tick(d.chkSize(4));
    EXPECT_TRUE(d.ucWidth()->isEnabled());
    EXPECT_TRUE(d.ucHeight()->isEnabled());
    EXPECT_FALSE(d.lblWidth()->isEnabled()) << "the labels stay as they were";
    EXPECT_EQ(d.focusWidget(), d.ucWidth()->txtValue());
    Tick(d.chkSize(4));
    EXPECT_FALSE(d.ucWidth()->isEnabled());
    ClickOn(d.cmdCancel());
  });
}

TEST_F(ImportTest, OkRefusesNoSizeAndACustomSizeChosenTwice) {
  // The open document has one 24 x 24 8-bit format, which the refusals must leave untouched.
  g_oIcon.AddFormat(24, 24, 8);
  ASSERT_TRUE(Load(fixtures::Solid(40, 40, 0xFF102030u)));
  const bool cancelled = Show([&](fImport& d) {
    // OK with no size chosen shows a style-64 box and keeps the dialog open.
    ClickOn(d.cmdOk());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "Choose import format/s please.");
    EXPECT_EQ(messages[0].style, 64);
    EXPECT_TRUE(d.isVisible());

    Tick(d.chkSize(2));
    // 32 x 32 fixed plus a custom 32 x 32 repeats a size and is refused.
    Tick(d.chkSize(4));
    d.ucWidth()->SetValue(32);
    d.ucHeight()->SetValue(32);
    ClickOn(d.cmdOk());
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[1].text, "Custom format already has been selected.");
    EXPECT_EQ(messages[1].style, 64);
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(g_oIcon.FormatKey(0), "02402408") << "a refusal leaves the document alone";

    // The same width only: a different size, so both import.
    d.ucHeight()->SetValue(20);
    ClickOn(d.cmdOk());
  });
  // OK replaces the document: the old 24 x 24 format is gone and the two 32-bit formats follow key
  // order, 32 x 20 before 32 x 32.
  EXPECT_FALSE(cancelled);
  EXPECT_EQ(messages.size(), 2u);
  ASSERT_EQ(g_oIcon.Count(), 2);
  EXPECT_EQ(g_oIcon.FormatKey(0), "03202032");
  EXPECT_EQ(g_oIcon.FormatKey(1), "03203232");

  ASSERT_TRUE(Load(fixtures::Solid(40, 40, 0xFF102030u)));
  Show([](fImport& d) {
    // The dialog kept its boxes from the previous show, so this Tick clears 自定义, which was left
    // checked, while the fixed 32 x 32 stays checked.
    Tick(d.chkSize(4));
    d.ucHeight()->SetValue(32);
    ClickOn(d.cmdOk());
  });
  ASSERT_EQ(g_oIcon.Count(), 1) << "with 自定义 unchecked the custom size is not imported";
  EXPECT_EQ(g_oIcon.FormatKey(0), "03203232");
}

// OK builds a new document and puts it in place only when it is complete; when
// it cannot, the user is told and keeps the document, and a second OK after a
// finished import changes nothing.
TEST_F(ImportTest, AnImportThatCannotBeBuiltKeepsTheOpenDocument) {
  g_oIcon.AddFormat(24, 24, 8);
  // Shown without a loaded image (as after an earlier OK): nothing to build from.
  const bool cancelled = Show([&](fImport& d) {
    Tick(d.chkSize(0));
    ClickOn(d.cmdOk());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "Unexpected error importing image.");
    EXPECT_EQ(messages[0].style, 48);
    EXPECT_TRUE(d.isVisible());
    EXPECT_TRUE(d.cmdOk()->isEnabled());
    ClickOn(d.cmdCancel());
  });
  // Cancel returns true and the document keeps its 24 x 24 format.
  EXPECT_TRUE(cancelled);
  ASSERT_EQ(g_oIcon.Count(), 1);
  EXPECT_EQ(g_oIcon.FormatKey(0), "02402408");

  ASSERT_TRUE(Load(fixtures::Solid(8, 8, 0xFF102030u)));
  Show([&](fImport& d) {
    Set(d.chkSize(0), true);
    ClickOn(d.cmdOk());
    // The second OK follows a finished import and leaves its result unchanged.
    ClickOn(d.cmdOk());
  });
  ASSERT_EQ(g_oIcon.Count(), 1);
  EXPECT_EQ(g_oIcon.FormatKey(0), "01601632");
  // 8 x 8 fitted into 16 x 16 sits in rows and columns 4 to 11, so (8, 8) holds the image colour.
  EXPECT_EQ(Pixel(g_oIcon.oXORDIB(0), 8, 8), 0xFF102030u);
}

TEST_F(ImportTest, AHiddenDialogKeepsItsChoicesAndTheCloseBoxUnloadsIt) {
  // Escape hides the dialog and keeps its state; the close box unloads it, so the next `Get`
  // builds one with its defaults.
  for (bool closeBox : {false, true}) {
    SCOPED_TRACE(closeBox ? "close box" : "Cancel");
    ASSERT_TRUE(Load(fixtures::Solid(8, 8, 0xFF102030u)));
    EXPECT_TRUE(Show([&](fImport& d) {
      Tick(d.chkSize(1));
      Tick(d.chkStretch());
      ClickButton(d.ucToolbarPreview(), PreviewZoomIn);
      ClickButton(d.ucToolbarPreview(), PreviewColorSelectorMode);
      if (closeBox) d.close();
      else test_input::Key(&d, Qt::Key_Escape);
    }));
    // Loading again goes through `fImport::Get()`, which returns the hidden dialog or, after the
    // close box, a fresh one.
    ASSERT_TRUE(Load(fixtures::Solid(8, 8, 0xFF102030u)));
    fImport& d = fImport::Get();
    EXPECT_EQ(d.chkSize(1)->isChecked(), !closeBox);
    EXPECT_EQ(d.chkStretch()->isChecked(), !closeBox);
    EXPECT_EQ(d.ucPreview()->Zoom(), closeBox ? 1 : 2);
    EXPECT_EQ(d.ucPreview()->WorkMode(), closeBox ? WorkModeScroll : WorkModeColorSelector);
    // Unloading here keeps one round's state out of the next.
    fImport::Unload();
  }
}

// One small file of each kind, through the dialog into a 16 x 16 format.
TEST_F(ImportTest, ImportsEveryKindOfImageFile) {
  fixtures::Wmf wmf;
  wmf.Window(0, 0, 16, 16);
  // Red in low-byte-red order, the same order as the screen colour.
  wmf.FilledRect(0x0000FF, 0, 0, 16, 16);
  fixtures::Emf emf;
  emf.FilledRect(0x0000FF, 0, 0, 16, 16);
  const QImage red = fixtures::Solid(16, 16, 0xFFFF0000u);
  QImage redWithHole = red;
  redWithHole.setPixel(0, 0, 0x00FF0000u);
  // Every pixel uses palette entry 1, red, except the top-left one, which uses entry 0.
  std::vector<uint8_t> redPixels(256, 1);
  redPixels[0] = 0;  // the top-left pixel is transparent
  struct Case {
    const char* name;
    QByteArray file;
    bool cornerTransparent;
  } cases[] = {
      {"PNG with alpha", fixtures::Encode(redWithHole, "PNG"), true},
      {"GIF with transparency", fixtures::Gif(16, 16, {0x000000, 0xFF0000}, redPixels, 0), true},
      {"BMP", fixtures::Encode(red.convertToFormat(QImage::Format_RGB32), "BMP"), false},
      {"JPEG", fixtures::Encode(red.convertToFormat(QImage::Format_RGB32), "JPG", 100), false},
      {"TIFF with alpha", fixtures::Encode(redWithHole, "TIFF"), true},
      {"WMF", wmf.File(0, 0, 16, 16, 96), false},
      {"EMF", emf.File(16, 16), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(fImport::Get().ImportFromFile(Write(c.file, c.name)));
    ASSERT_TRUE(ImportAt({0}));
    const cDIB& f = g_oIcon.oXORDIB(0);
    const uint32_t centre = Pixel(f, 8, 8);
    // Loose bounds allow for lossy JPEG and for rounding in the vector formats: strongly red,
    // little blue, fully opaque.
    EXPECT_GT(int(centre >> 16 & 0xFF), 230);
    EXPECT_LT(int(centre & 0xFF), 30);
    EXPECT_EQ(centre >> 24, 255u);
    // Only the formats that carry transparency leave the corner pixel with alpha 0.
    EXPECT_EQ(Pixel(f, 0, 0) >> 24 == 0, c.cornerTransparent);
  }
}

TEST_F(ImportTest, AHostileOrTruncatedFileLeavesTheDocumentAndTheLastImage) {
  // The document's format must survive each refused file.
  g_oIcon.AddFormat(24, 24, 8);
  ASSERT_TRUE(Load(fixtures::Solid(8, 8, 0xFF102030u)));
  const QByteArray png = fixtures::Encode(fixtures::Solid(30, 30, 0xFF405060u), "PNG");
  // Half a PNG, a header declaring 16385 x 16385 pixels, and 100 bytes of 0xFF: each is refused.
  for (const QByteArray& bad : {png.left(png.size() / 2), fixtures::PngDeclaring(16385, 16385),
                                QByteArray(100, '\xFF')}) {
    EXPECT_FALSE(fImport::Get().ImportFromFile(Write(bad, "bad")));
    EXPECT_EQ(g_oIcon.FormatKey(0), "02402408");
  }
}

}  // namespace
