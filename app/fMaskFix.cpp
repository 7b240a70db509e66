/*
 * Shows the mask repair dialog: FixMask clones the current format's XOR and AND bitmaps and
 * rebuilds the copy's mask from its alpha, paintEvent draws the format beside those copies, and OK
 * writes them back. The copies are the only state these steps share. Every way of closing destroys
 * them, so they exist only from FixMask until the dialog closes.
 */
#include "app/fMaskFix.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>

#include "app/AppState.h"
#include "app/fMain.h"
#include "platform/Edge.h"
#include "platform/QtBridge.h"

namespace {

// The inner side of each preview box: the box is 130 pixels wide (140 - 10), less a one-pixel edge
// on each side.
constexpr int kBoxInside = 128;

QLabel* MakeLabel(QWidget& parent, const char* caption, int left, int top) {
  auto* label = new QLabel(QString::fromUtf8(caption), &parent);
  label->setGeometry(left, top, 60, 15);
  return label;
}

}  // namespace

fMaskFix::fMaskFix() : cLoadedDialog("蒙板", 292, 208) {
  m_lblBefore = MakeLabel(*this, "之前", 10, 8);
  m_lblAfter = MakeLabel(*this, "之后", 150, 8);
  m_cmdOk = MakeDialogButton(*this, "确定", 134, 173);
  m_cmdCancel = MakeDialogButton(*this, "取消", 210, 173);
  m_cmdOk->resize(70, 25);
  m_cmdCancel->resize(70, 25);
  m_cmdOk->setDefault(true);
  connect(m_cmdOk, &QPushButton::clicked, this, &fMaskFix::cmdOk_Click);
  connect(m_cmdCancel, &QPushButton::clicked, this, &fMaskFix::reject);
  m_oTile.CreatePatternFromSolidColor(g_lColorScreen);
}

void fMaskFix::FixMask() {
  // The old copies are dropped first, so that a format index that fails the check below leaves no
  // copies of an earlier format and the after box stays empty.
  pvDestroyCopies();
  if (!IsFormatIndex(g_nImageIdx)) return;
  g_oIcon.oXORDIB(g_nImageIdx).CloneTo(m_oXOR);
  g_oIcon.oANDDIB(g_nImageIdx).CloneTo(m_oAND);
  m_oCanvasEx.RebuildMaskFromAlpha(m_oXOR, m_oAND);
}

void fMaskFix::cmdOk_Click() {
  // Without both copies there is nothing repaired to write.
  if (IsFormatIndex(g_nImageIdx) && m_oXOR.hDIB() && m_oAND.hDIB()) {
    m_oXOR.CloneTo(g_oIcon.oXORDIB(g_nImageIdx));
    m_oAND.CloneTo(g_oIcon.oANDDIB(g_nImageIdx));
  }
  pvDestroyCopies();
  OkClick();
}

void fMaskFix::reject() {
  pvDestroyCopies();
  cLoadedDialog::reject();
}

void fMaskFix::pvDestroyCopies() {
  m_oXOR.Destroy();
  m_oAND.Destroy();
}

void fMaskFix::showEvent(QShowEvent* event) {
  // The screen colour as it is now: it may have changed since the dialog was
  // loaded, and the preview is meant to show the format as the editor does.
  m_oTile.CreatePatternFromSolidColor(g_lColorScreen);
  cLoadedDialog::showEvent(event);
}

void fMaskFix::paintEvent(QPaintEvent* event) {
  cLoadedDialog::paintEvent(event);
  QPainter painter(this);
  if (IsFormatIndex(g_nImageIdx))
    pvPaintBox(painter, m_rcBefore, g_oIcon.oXORDIB(g_nImageIdx), g_oIcon.oANDDIB(g_nImageIdx));
  pvPaintBox(painter, m_rcAfter, m_oXOR, m_oAND);
}

void fMaskFix::pvPaintBox(QPainter& painter, const platform::RECT& box, const cDIB& oXOR, const cDIB& oAND) {
  const int w = box.right - box.left, h = box.bottom - box.top;
  cDIB surface;
  if (!surface.Create(w, h, 24)) return;
  platform::Dc* dc = surface.hdc();
  // The screen colour fills the inside and leaves the outer ring of pixels for the edge.
  m_oTile.Tile(dc, 1, 1, kBoxInside, kBoxInside);
  if (oXOR.hDIB() && oAND.hDIB()) {
    int x = 0, y = 0, fitW = 0, fitH = 0;
    cDIB::GetBestFitInfo(oXOR.Width(), oXOR.Height(), kBoxInside, kBoxInside, x, y, fitW, fitH);
    // The mask goes first: AND keeps the background where mask bits are 1 and clears it to black
    // where they are 0. The image that is ORed in next then shows its colours there unmixed.
    oAND.Stretch(dc, 1 + x, 1 + y, fitW, fitH, 0, 0, 0, 0, platform::SRCAND);
    oXOR.Stretch(dc, 1 + x, 1 + y, fitW, fitH, 0, 0, 0, 0, platform::SRCPAINT);
  }
  {
    QImage over = platform::RgbImageOver(*surface.hDIB());
    QPainter edge(&over);
    edge.setTransform(platform::ImageToMemoryTransform(h));
    platform::DrawEdge(edge, platform::RECT{0, 0, w, h}, platform::BDR_SUNKENOUTER, platform::BF_RECT);
  }
  painter.drawImage(box.left, box.top, platform::RgbCopyOf(*surface.hDIB()));
}
