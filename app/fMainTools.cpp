// The main window's tools and canvas events: choosing a tool and showing its
// option strip (the strips' own controls are in DrawToolOptions.cpp), the
// pixel-mask bar, the status texts while the pointer moves,
// the selection popup, the colour selector and the hot spot, the undo
// snapshot after every completed change, and the 1:1 preview.
#include <QAction>
#include <QCheckBox>
#include <QCursor>
#include <QMenu>
#include <QPainter>

#include "app/AppState.h"
#include "app/fMain.h"
#include "app/mUndo.h"
#include "platform/Gdi.h"
#include "platform/Rounding.h"

void fMain::ucToolbarDrawTools_ButtonClick(int Index) {
  const int tool = ucIconCanvas->Tool();
  if (Index != tool) {
    ucIconCanvas->SetTool(Index);
    // A floating selection not yet merged waits under a one-shot tool and
    // comes back with its own tool; any other change of tool drops it.
    if (IsOneShotTool(Index) || (IsOneShotTool(tool) && pvHasSelection())) ucIconCanvas->Refresh();
    else ucIconCanvas->Initialize();
  }
  if (!IsOneShotTool(Index)) g_lLastTool = Index;
  pvShowToolOptions();
}

void fMain::pvShowToolOptions() {
  const int tool = ucIconCanvas->Tool();
  for (int i = 1; i <= kDrawToolStrips; ++i) fraDrawTools[size_t(i)]->hide();
  if (tool < 1 || tool > kDrawToolStrips) return;
  DrawToolStrip* strip = fraDrawTools[size_t(tool)];
  strip->show();
  ucToolbarPixelMask->setVisible(DrawToolsTag(tool) != "NoPixelMask");
  if (QWidget* first = strip->FirstOption()) first->setFocus();
}

namespace {

// A pixel of the current format; the canvas reports pixels outside the image too.
bool IsInFormat(int X, int Y) {
  return X >= 0 && Y >= 0 && X < g_oIcon.Width(g_nImageIdx) && Y < g_oIcon.Height(g_nImageIdx);
}

std::string PointText(int X, int Y) { return std::to_string(X) + "," + std::to_string(Y); }

struct PixelInfo {
  int BPP = 0;
  uint8_t r = 0, g = 0, B = 0, A = 255, Index = 0;
  bool IsScreen = false;
};

// The canvas fills in only what the pixel's depth has; the rest keeps the
// values given.
PixelInfo ReadPixel(ucIconCanvas& Canvas, int X, int Y, PixelInfo p = {}) {
  Canvas.GetPixelInfo(X, Y, p.BPP, p.r, p.g, p.B, p.A, p.Index, p.IsScreen);
  return p;
}

}  // namespace

void fMain::ucToolbarPixelMask_ButtonClick(int Index) {
  ucIconCanvas->CanvasEx.SetPixelMask(Index - 1);
  ucIconCanvas->Refresh();
}

void fMain::pvConnectToolHandlers() {
  connect(ucToolbarPixelMask, &ucToolbar::ButtonClick, this,
          [this](int Index, int, int, int, int) { ucToolbarPixelMask_ButtonClick(Index); });
  connect(ucIconCanvas, &::ucIconCanvas::MouseMove, this,
          [this](int Button, int Shift, int X, int Y, bool InSelection) {
            ucIconCanvas_MouseMove(Button, Shift, X, Y, InSelection);
          });
  connect(ucIconCanvas, &::ucIconCanvas::MouseUp, this,
          [this](int Button, int Shift, int X, int Y, bool InSelection) {
            ucIconCanvas_MouseUp(Button, Shift, X, Y, InSelection);
          });
  connect(ucIconCanvas, &::ucIconCanvas::MouseOut, this, [this] { ucIconCanvas_MouseOut(); });
  connect(ucIconCanvas, &::ucIconCanvas::SelectionChange, this, [this] { ucIconCanvas_SelectionChange(); });
}

void fMain::ucIconCanvas_MouseDown(int Button, int Shift, int X, int Y, bool InSelection) {
  const int tool = ucIconCanvas->Tool();
  if ((tool == ToolSelectionFrame || tool == ToolText) && Button == 2 && InSelection) {
    // With the text tool only Merge and Cancel apply.
    for (size_t i = FrameSelectionCut; i <= FrameSelectionSeparator2; ++i)
      mnuFrameSelection[i]->setVisible(tool == ToolSelectionFrame);
    mnuFrameSelectionTop->setDefaultAction(mnuFrameSelection[FrameSelectionMerge]);
    mnuFrameSelectionTop->popup(QCursor::pos());
    return;
  }
  // Only a cursor has a hot spot; an icon keeps the planes and bit count there.
  if (tool != ToolSetHotSpot || g_oIcon.ResourceType() != rtCursor || !IsFormatIndex(g_nImageIdx)) return;
  if (!IsInFormat(X, Y)) return;
  const bool moved = g_oIcon.HotSpotX(g_nImageIdx) != X || g_oIcon.HotSpotY(g_nImageIdx) != Y;
  g_oIcon.SetHotSpotX(g_nImageIdx, int16_t(X));
  g_oIcon.SetHotSpotY(g_nImageIdx, int16_t(Y));
  pvShowHotSpot(g_nImageIdx);
  // The hot spot is saved with the file and kept in every snapshot: a moved
  // one is a state of its own, so Undo and Redo bring back the right one.
  if (moved) {
    UndoSaveState(g_nImageIdx);
    pvUpdateUndoRedo();
  }
}

void fMain::ucIconCanvas_MouseMove(int Button, int Shift, int X, int Y, bool InSelection) {
  if (!IsFormatIndex(g_nImageIdx)) return;
  int xDwn = 0, yDwn = 0, xCur = 0, yCur = 0;
  ucIconCanvas->GetMouseInfo(xDwn, yDwn, xCur, yCur);
  const std::string dragText = PointText(xDwn, yDwn) + " " + std::to_string(std::abs(xCur - xDwn) + 1) + "x" +
                               std::to_string(std::abs(yCur - yDwn) + 1);
  if (!IsInFormat(xCur, yCur)) {
    ucIconInfo->SetTextInfo2(std::string());
  } else {
    switch (ucIconCanvas->Tool()) {
      case ToolSelectionFrame:
        ucIconInfo->SetTextInfo2(InSelection ? pvSelectionText() : Button == 1 ? dragText : PointText(xCur, yCur));
        break;
      case ToolStraightLine:
        ucIconInfo->SetTextInfo2(Button != 0 ? PointText(xDwn, yDwn) + " " + PointText(xCur, yCur)
                                             : PointText(xCur, yCur));
        break;
      case ToolEraser: break;
      case ToolShape: ucIconInfo->SetTextInfo2(Button != 0 ? dragText : PointText(xCur, yCur)); break;
      case ToolText: ucIconInfo->SetTextInfo2(InSelection ? pvSelectionText() : std::string()); break;
      case ToolColorSelector:
        ucIconInfo->SetTextInfo2(PointText(X, Y));
        ucIconInfo->SetTextInfo3(pvPixelText(X, Y));
        break;
      default: ucIconInfo->SetTextInfo2(PointText(X, Y)); break;
    }
  }
  ucIconInfo->Refresh();
}

std::string fMain::pvSelectionText() const {
  int x = 0, y = 0, w = 0, h = 0;
  ucIconCanvas->GetSelectionInfo(x, y, w, h);
  return PointText(x, y) + " " + std::to_string(w) + "x" + std::to_string(h);
}

std::string fMain::pvPixelText(int X, int Y) {
  const PixelInfo p = ReadPixel(*ucIconCanvas, X, Y);
  if (p.IsScreen) {
    ucPalettePicker->SetCursor(0, false);
    return "Screen";
  }
  std::string text = "RGB: " + std::to_string(p.r) + "," + std::to_string(p.g) + "," + std::to_string(p.B);
  if (p.BPP <= 8) {
    text += " Entry: " + std::to_string(p.Index);
    ucPalettePicker->SetCursor(p.Index, true);
  } else if (p.BPP == 32) {
    text += " Alpha: " + std::to_string(p.A);
  }
  return text;
}

void fMain::ucIconCanvas_MouseUp(int Button, int Shift, int X, int Y, bool InSelection) {
  const int tool = ucIconCanvas->Tool();
  if (tool == ToolColorSelector) {
    // A release outside the format has no pixel to pick.
    if (IsFormatIndex(g_nImageIdx) && IsInFormat(X, Y) && (Button == 1 || Button == 2)) pvPickColor(Button, X, Y);
    ucPalettePicker->SetCursor(0, false);
    ucIconInfo->SetTextInfo3(std::string());
    ucIconInfo->Refresh();
  }
  if (!IsOneShotTool(tool)) return;
  // A selection that waited goes on with the tool that holds it (a paste
  // floats with the selection tool whatever the last chosen tool was).
  const int back = pvHasSelection() ? ucIconCanvas->SelectionTool() : int(g_lLastTool);
  ucIconCanvas->SetTool(back);
  ucToolbarDrawTools->CheckButton(back, true);
  pvShowToolOptions();
  ucIconCanvas->Refresh(false);
}

void fMain::pvPickColor(int Button, int X, int Y) {
  cIconCanvasEx& engine = ucIconCanvas->CanvasEx;
  const bool isA = Button == 1;
  PixelInfo seed;
  // A pixel without an entry (24 and 32 bits) keeps the engine's entry of the colour.
  seed.Index = isA ? engine.ColorIdxA() : engine.ColorIdxB();
  const PixelInfo p = ReadPixel(*ucIconCanvas, X, Y, seed);
  const bool screen = p.IsScreen || (p.BPP == 32 && p.A == 0);
  pvSetDrawColor(!isA, screen, platform::RGB(p.r, p.g, p.B), p.Index);
  if (p.BPP == 32 && chkPickAlpha->isChecked()) {
    ucAlphaPicker->SetValue(p.A);
    ucPalettePicker->Refresh();
  }
}

void fMain::ucIconCanvas_MouseOut() {
  ucPalettePicker->SetCursor(0, false);
  ucIconInfo->SetTextInfo2(std::string());
  ucIconInfo->SetTextInfo3(std::string());
  ucIconInfo->Refresh();
}

bool fMain::pvHasSelection() const {
  int x = 0, y = 0, w = 0, h = 0;
  ucIconCanvas->GetSelectionInfo(x, y, w, h);
  return w > 0 && h > 0;
}

void fMain::ucIconCanvas_SelectionChange() {
  const bool selection = pvHasSelection();
  mnuEdit[EditCut]->setEnabled(selection);
  mnuEdit[EditClear]->setEnabled(selection);
  ucToolbarMain->EnableButton(MainCut, selection);
  pvShowSelectionText();
}

void fMain::pvShowSelectionText() {
  const int tool = ucIconCanvas->Tool();
  if (tool != ToolSelectionFrame && tool != ToolText) return;
  ucIconInfo->SetTextInfo2(pvHasSelection() ? pvSelectionText() : std::string());
  ucIconInfo->Refresh();
}

void fMain::ucIconCanvas_IconChange() {
  pvSetItemText();
  ucIconList->RefreshItem(g_nImageIdx);
  UndoSaveState(g_nImageIdx);
  pvUpdateUndoRedo();
  // A merged selection that turned over the whole cursor turned its hot spot too.
  pvShowHotSpot(g_nImageIdx);
}

void fMain::picPreview_Paint() {
  if (!IsFormatIndex(g_nImageIdx)) return;
  const int x = platform::RoundEven((picPreview->ScaleWidth() - g_oIcon.Width(g_nImageIdx)) * 0.5);
  const int y = platform::RoundEven((picPreview->ScaleHeight() - g_oIcon.Height(g_nImageIdx)) * 0.5);
  {
    QPainter painter(&picPreview->Surface());
    ucIconCanvas->PaintCanvas(painter, x, y);
  }
  picPreview->update();
}
