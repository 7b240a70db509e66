/*
 * Builds the import dialog's controls and loads one picture from a file or the clipboard into two
 * 32-bit images fitted to the preview canvas: an untouched original and a working copy. The
 * working copy is drawn onto the canvas over the screen colour and redrawn each time it changes.
 * In colour-selector mode, a left press or move on the preview picks a pixel of the original, and
 * every pixel of that exact value is cleared in a fresh working copy. m_bBusy blocks new loads,
 * Cancel and the close box, and a failed load or a cancel frees both images.
 */
#include "app/fImport.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <cstring>

#include "app/AppState.h"
#include "imaging/mGDIp.h"
#include "platform/BusyCursor.h"
#include "platform/Clipboard.h"
#include "platform/ImageFile.h"
#include "platform/Resources.h"
#include "widgets/ucCanvas32.h"
#include "widgets/ucToolbar.h"
#include "widgets/ucUpDownBox.h"

namespace {

// Zoom in stops here and zoom out stops at 1, so zoom 6 stays 6 on zoom in.
constexpr int kMaxZoom = 6;

QCheckBox* MakeCheckBox(QWidget* parent, const char* caption, int left, int top, int width, int height) {
  auto* box = new QCheckBox(QString::fromUtf8(caption), parent);
  box->setGeometry(left, top, width, height);
  return box;
}

}  // namespace

fImport::fImport() : cLoadedDialog("导入", 500, 340) {
  m_ucCanvas32 = new ucCanvas32(this);
  m_ucCanvas32->setGeometry(13, 13, 250, 250);
  SetBorderStyle(*m_ucCanvas32, 1);
  m_ucCanvas32->SetUserIcon(platform::LoadResourceCursor("CURSOR_COLORSELECTOR"));

  m_ucToolbarPreview = new ucToolbar(this, true, BarHorizontal, BarStyleFlat);
  m_ucToolbarPreview->setGeometry(53, 271, 204, 27);
  m_ucToolbarPreview->BuildToolbar(platform::LoadResourcePicture("TB_PREVIEW"), 0xFF00FF, 16, 16, "BBB|OO|B");
  m_ucToolbarPreview->SetTooltips("Zoom in|Zoom out|1:1|Scroll mode|Color selector mode|Restore transparency");
  m_ucToolbarPreview->CheckButton(PreviewScrollMode, true);

  m_fraSize = new QGroupBox("ARGB格式/s", this);
  m_fraSize->setGeometry(279, 7, 207, 125);
  const char* const sizeCaptions[4] = {"&16 x 16", "&24 x 24", "&32 x 32", "&48 x 48"};
  // The four fixed sizes stack 23 pixels apart (tops 26, 49, 72, 95); the custom box starts a
  // second column at the first row.
  for (int i = 0; i < 4; ++i) m_chkSize[i] = MakeCheckBox(m_fraSize, sizeCaptions[i], 14, 26 + 23 * i, 63, 19);
  m_chkSize[4] = MakeCheckBox(m_fraSize, "自定义", 90, 26, 61, 19);
  const char* const tags[5] = {"16", "24", "32", "48", "Custom"};
  for (int i = 0; i < 5; ++i) m_chkSize[i]->setProperty("Tag", tags[i]);
  m_lblWidth = new QLabel("宽度", m_fraSize);
  m_lblWidth->move(109, 54);
  m_lblHeight = new QLabel("高度", m_fraSize);
  m_lblHeight->move(109, 78);
  m_ucWidth = new ucUpDownBox(m_fraSize);
  m_ucWidth->setGeometry(144, 50, 47, 21);
  m_ucHeight = new ucUpDownBox(m_fraSize);
  m_ucHeight->setGeometry(144, 74, 47, 21);
  // The custom width and height range from 1 to 64, start at 64, and stay disabled until
  // pvCustomSizeClick sees the custom box checked.
  for (ucUpDownBox* box : {m_ucWidth, m_ucHeight}) {
    box->SetMin(1);
    box->SetMax(64);
    box->SetValue(64);
    box->SetEnabled(false);
  }
  m_lblWidth->setEnabled(false);
  m_lblHeight->setEnabled(false);

  m_fraOptions = new QGroupBox("Options", this);
  m_fraOptions->setGeometry(279, 138, 207, 125);
  m_chkImport8bit = MakeCheckBox(m_fraOptions, "导入&8-bit", 14, 26, 90, 17);
  m_chkImport4bit = MakeCheckBox(m_fraOptions, "导入 &4-bit", 14, 49, 90, 17);
  m_chkImport1bit = MakeCheckBox(m_fraOptions, "导入 &1-bit", 14, 72, 90, 17);
  m_chkDiffuseError = MakeCheckBox(m_fraOptions, "溢出错误", 14, 95, 90, 17);
  // Diffusion starts disabled; pvImportBitsClick enables it once any 1-, 4- or 8-bit box is
  // checked.
  m_chkDiffuseError->setEnabled(false);
  m_chkResample = MakeCheckBox(m_fraOptions, "重取样", 118, 26, 73, 17);
  m_chkStretch = MakeCheckBox(m_fraOptions, "展开", 118, 49, 73, 17);

  m_cmdOk = MakeDialogButton(*this, "确定", 340, 303);
  m_cmdCancel = MakeDialogButton(*this, "取消", 416, 303);
  m_cmdOk->setDefault(true);

  // Presses and moves both go to pvPick, which ignores everything but button 1 in colour-selector
  // mode.
  connect(m_ucCanvas32, &ucCanvas32::MouseDown, this, [this](int& b, int&, int& x, int& y) { pvPick(b, x, y); });
  connect(m_ucCanvas32, &ucCanvas32::MouseMove, this, [this](int& b, int&, int& x, int& y) { pvPick(b, x, y); });
  connect(m_ucToolbarPreview, &ucToolbar::ButtonClick, this, [this](int i, int, int, int, int) { pvToolbarClick(i); });
  for (QCheckBox* box : {m_chkImport8bit, m_chkImport4bit, m_chkImport1bit})
    connect(box, &QCheckBox::clicked, this, &fImport::pvImportBitsClick);
  connect(m_chkSize[4], &QCheckBox::clicked, this, &fImport::pvCustomSizeClick);
  connect(m_cmdOk, &QPushButton::clicked, this, &fImport::pvOkClick);
  connect(m_cmdCancel, &QPushButton::clicked, this, &fImport::reject);
}

bool fImport::ImportFromFile(const std::string& sFilename) {
  // An empty name or a busy dialog returns false before anything loads; an unreadable file also
  // returns false and leaves the images already loaded in place.
  if (sFilename.empty() || m_bBusy) return false;
  platform::BusyCursor busy;
  const std::unique_ptr<platform::GpImage> image = platform::LoadImageFromFile(sFilename);
  return image && pvLoad(*image);
}

bool fImport::ImportFromClipboad() {
  if (m_bBusy || !platform::IsClipboardDibAvailable()) return false;
  platform::BusyCursor busy;
  // The picture file on the clipboard is read as the same file on disk would
  // be, with the same limits, so both imports take the same pictures (the
  // clipboard's smaller limit for pastes does not apply here).
  for (const platform::ClipboardBytes kind : platform::kClipboardFileOrder) {
    std::vector<uint8_t> bytes;
    if (!platform::GetClipboardFile(kind, bytes)) continue;
    // The status starts as Unreadable, so a decoder that does not set it is never taken for
    // TooLarge.
    platform::ImageStatus status = platform::ImageStatus::Unreadable;
    const std::unique_ptr<platform::GpImage> image = platform::LoadImageFromMemory(bytes.data(), bytes.size(), &status);
    if (image) return pvLoad(*image);
    // The same picture in another kind is no smaller.
    if (status == platform::ImageStatus::TooLarge) return false;
  }
  return false;
}

bool fImport::pvLoad(const platform::GpImage& image) {
  // A failed fit can leave one image created and the other not, so both are destroyed together.
  if (!pvLoadSourceImage(image)) {
    pvDestroyImages();
    return false;
  }
  pvRefreshPreview();
  return true;
}

bool fImport::pvLoadSourceImage(const platform::GpImage& image) {
  int x = 0, y = 0, w = 0, h = 0;
  cDIB::GetBestFitInfo(image.Width(), image.Height(), m_ucCanvas32->CanvasWidth(), m_ucCanvas32->CanvasHeight(), x,
                       y, w, h);
  // A very thin image still keeps a row or a column.
  w = std::max(w, 1);
  h = std::max(h, 1);
  // The fitted bitmap fills both images, so the original and the working copy start equal and
  // share pixel positions.
  const std::unique_ptr<platform::GpBitmap> fitted = image.Thumbnail(w, h);
  return fitted && m_oDIBOriginal.Create(w, h, 32) && m_oDIBWork.Create(w, h, 32) &&
         mGDIp::CopyBitmapToDIB32(m_oDIBOriginal, fitted.get()) && mGDIp::CopyBitmapToDIB32(m_oDIBWork, fitted.get());
}

void fImport::pvRefreshPreview() {
  cDIB& view = m_ucCanvas32->DIB;
  // With no working image, or a view that cannot be created, the canvas keeps its previous
  // picture.
  if (!m_oDIBWork.hDIB() || !view.Create(m_oDIBWork.Width(), m_oDIBWork.Height(), 32)) return;
  view.Cls(g_lColorScreen);
  // The fill is opaque colour: the preview canvas shows its checkerboard
  // through transparent pixels, and here the screen colour is to show.
  m_oCanvasEx.MakeOpaque(view);
  // The view has the working image's own size, so this draws it over the opaque fill pixel for
  // pixel.
  m_oDIBWork.Stretch32(view.hdc(), 0, 0, view.Width(), view.Height());
  // Resize first, so the canvas takes the new image size and current zoom before it repaints.
  m_ucCanvas32->Resize();
  m_ucCanvas32->Repaint();
}

void fImport::pvPick(int Button, int X, int Y) {
  if (Button != 1 || m_ucCanvas32->WorkMode() != WorkModeColorSelector) return;
  const cDIB& view = m_ucCanvas32->DIB;
  // The view is created at the working image's size, which after a load equals the original's; the
  // second check guards the original's rows before they are read.
  if (X < 0 || Y < 0 || X >= view.Width() || Y >= view.Height()) return;
  if (!m_oDIBOriginal.hDIB() || X >= m_oDIBOriginal.Width() || Y >= m_oDIBOriginal.Height()) return;
  // Copies the pixel's four bytes as they lie in memory, alpha included, without an aligned 32-bit
  // read.
  std::memcpy(&m_lPickedColor, m_oDIBOriginal.hDIB()->ImageRow(Y) + size_t(X) * 4, 4);
  pvMakeColorTransparent(m_lPickedColor);
}

void fImport::pvMakeColorTransparent(uint32_t lColor) {
  if (!m_oDIBOriginal.hDIB() || !m_oDIBWork.hDIB()) return;
  platform::BusyCursor busy;
  // Each pick starts again from the original, so one colour, alpha included,
  // is transparent at a time.
  m_oDIBWork.Reset();
  const int w = std::min(m_oDIBOriginal.Width(), m_oDIBWork.Width());
  const int h = std::min(m_oDIBOriginal.Height(), m_oDIBWork.Height());
  for (int y = 0; y < h; ++y) {
    const auto* in = reinterpret_cast<const uint32_t*>(m_oDIBOriginal.hDIB()->ImageRow(y));
    auto* out = reinterpret_cast<uint32_t*>(m_oDIBWork.hDIB()->ImageRow(y));
    // Only an exact match of all 32 bits is cleared to 0: picking 0xFF00FF00 clears that value but
    // keeps 0x8000FF00.
    for (int x = 0; x < w; ++x) out[x] = in[x] == lColor ? 0u : in[x];
  }
  pvRefreshPreview();
}

void fImport::pvToolbarClick(int Index) {
  switch (Index) {
    case PreviewZoomIn:
    case PreviewZoomOut:
    case PreviewActualSize: {
      const int zoom = m_ucCanvas32->Zoom();
      // From zoom 1, zoom out stays 1; 1:1 always sets 1.
      m_ucCanvas32->SetZoom(Index == PreviewZoomIn    ? std::min(zoom + 1, kMaxZoom)
                            : Index == PreviewZoomOut ? std::max(zoom - 1, 1)
                                                      : 1);
      m_ucCanvas32->Resize();
      m_ucCanvas32->Repaint();
      break;
    }
    case PreviewScrollMode: m_ucCanvas32->SetWorkMode(WorkModeScroll); break;
    case PreviewColorSelectorMode: m_ucCanvas32->SetWorkMode(WorkModeColorSelector); break;
    case PreviewRestoreTransparency:
      // Restoring copies the original back over every pick; m_lPickedColor still holds the last
      // picked value.
      m_oDIBOriginal.CloneTo(m_oDIBWork);
      pvRefreshPreview();
      break;
    default: break;
  }
}

void fImport::pvImportBitsClick() {
  // Unchecking all three indexed formats disables diffusion but keeps its checked state.
  m_chkDiffuseError->setEnabled(m_chkImport8bit->isChecked() || m_chkImport4bit->isChecked() ||
                                m_chkImport1bit->isChecked());
}

void fImport::pvCustomSizeClick() {
  const bool custom = m_chkSize[4]->isChecked();
  m_ucWidth->SetEnabled(custom);
  m_ucHeight->SetEnabled(custom);
  // Focus goes to the width box's text field so a size can be typed at once.
  if (custom) m_ucWidth->txtValue()->setFocus();
}

void fImport::pvDestroyImages() {
  m_oDIBOriginal.Destroy();
  m_oDIBWork.Destroy();
}

void fImport::reject() {
  // Cancel is ignored while OK is at work; otherwise both images are freed, so the next showing
  // imports nothing until another load.
  if (m_bBusy) return;
  pvDestroyImages();
  cLoadedDialog::reject();
}

void fImport::closeEvent(QCloseEvent* e) {
  // The close box is refused while busy, so the images under use are not torn down.
  if (m_bBusy) {
    e->ignore();
    return;
  }
  cLoadedDialog::closeEvent(e);
}
