// The main window's tools and canvas events: choosing a tool and showing its
// options, the option lists that the start-up fills, the hot spot, the undo
// snapshot after every completed change, and the 1:1 preview.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>

#include "app/AppState.h"
#include "app/fMain.h"
#include "app/mUndo.h"
#include "platform/NumericText.h"

void fMain::ucToolbarDrawTools_ButtonClick(int Index) {
  if (Index != ucIconCanvas->Tool()) {
    ucIconCanvas->SetTool(Index);
    if (Index == ToolColorSelector) ucIconCanvas->Refresh();
    else ucIconCanvas->Initialize();
  }
  if (Index != ToolColorSelector && Index != ToolSetHotSpot) g_lLastTool = Index;
  pvShowToolOptions();
}

void fMain::pvShowToolOptions() {
  const int tool = ucIconCanvas->Tool();
  for (int i = 1; i <= kDrawToolStrips; ++i) fraDrawTools[size_t(i)]->hide();
  if (tool < 1 || tool > kDrawToolStrips) return;
  fraDrawTools[size_t(tool)]->show();
  ucToolbarPixelMask->setVisible(DrawToolsTag(tool) != "NoPixelMask");
  QWidget* first = nullptr;
  switch (tool) {
    case ToolStraightLine: first = cbStraightLineWidth; break;
    case ToolBrush: first = cbBrushLineWidth; break;
    case ToolEraser: first = cbEraserBrushLineWidth; break;
    case ToolShape: first = cbShape; break;
    case ToolFloodFill: first = ucARGBTolerance[0]; break;
    case ToolText: first = txtText; break;
    default: break;
  }
  if (first) first->setFocus();
}

void fMain::pvSetLineWidth(QComboBox* List) {
  const int width = 2 * List->currentIndex() + 1;
  cIconCanvasEx& engine = ucIconCanvas->CanvasEx;
  if (List == cbStraightLineWidth) engine.StraightLineWidth(width);
  else if (List == cbBrushLineWidth) engine.BrushLineWidth(width);
  else if (List == cbEraserBrushLineWidth) engine.EraserBrushLineWidth(width);
  else if (List == cbShapeLineWidth) engine.ShapeLineWidth(width);
  ucIconCanvas->Refresh(true);
}

void fMain::cbShape_Click() {
  ucIconCanvas->CanvasEx.Shape(cbShape->currentIndex());
  ucIconCanvas->Refresh(true);
}

namespace {

// The size list holds whole numbers of points.
void TakeFontSize(StdFont& font, const QComboBox& sizes) {
  double size = 0;
  if (platform::ParseNumber(sizes.currentText().toStdString(), size)) font.Size = float(size);
}

}  // namespace

void fMain::cbFont_Click() {
  StdFont& font = *ucIconCanvas->CanvasEx.Font();
  font.Name = cbFont->currentText().toStdString();
  TakeFontSize(font, *cbFontSize);
  font.Bold = ucToolbarFont->IsButtonChecked(1);
  font.Italic = ucToolbarFont->IsButtonChecked(2);
  ucIconCanvas->Refresh(false);
}

void fMain::cbFontSize_Click() {
  TakeFontSize(*ucIconCanvas->CanvasEx.Font(), *cbFontSize);
  ucIconCanvas->Refresh(false);
}

void fMain::ucIconCanvas_MouseDown(int Button, int Shift, int X, int Y, bool InSelection) {
  // Only a cursor has a hot spot; an icon keeps the planes and bit count there.
  if (ucIconCanvas->Tool() != ToolSetHotSpot || g_oIcon.ResourceType() != rtCursor) return;
  if (g_nImageIdx < 0 || g_nImageIdx >= g_oIcon.Count()) return;
  g_oIcon.HotSpotX(g_nImageIdx, int16_t(X));
  g_oIcon.HotSpotY(g_nImageIdx, int16_t(Y));
  lblHotSpotV->setText(QString("%1,%2").arg(g_oIcon.HotSpotX(g_nImageIdx)).arg(g_oIcon.HotSpotY(g_nImageIdx)));
  // The hot spot is saved with the file: a moved one is a change to keep.
  SetSaved(false);
}

void fMain::ucIconCanvas_IconChange() {
  pvSetItemText();
  ucIconList->RefreshItem(g_nImageIdx);
  UndoSaveState(g_nImageIdx);
  pvUpdateUndoRedo();
}

void fMain::picPreview_Paint() {
  if (g_nImageIdx < 0 || g_nImageIdx >= g_oIcon.Count()) return;
  const int x = platform::RoundToInt((picPreview->ScaleWidth() - g_oIcon.Width(g_nImageIdx)) * 0.5);
  const int y = platform::RoundToInt((picPreview->ScaleHeight() - g_oIcon.Height(g_nImageIdx)) * 0.5);
  {
    QPainter painter(&picPreview->Surface());
    ucIconCanvas->PaintCanvas(painter, x, y);
  }
  picPreview->update();
}
