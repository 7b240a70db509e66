// The main window's Edit, Canvas and Effects commands: undo and redo, the
// selection and clipboard commands and the canvas's popup menu, the grid and
// antialiasing switches, flips, rotations and the ten 32-bit effects with
// their Shift keys, and Escape.
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QSignalBlocker>
#include <QWindow>

#include <cstring>

#include "app/AppState.h"
#include "app/fMain.h"
#include "app/mUndo.h"
#include "imaging/mARGBFilter.h"
#include "platform/Clipboard.h"
#include "platform/KeyCodes.h"

namespace {

// The Shift letters of the ten effects, in the order of pvApplyEffect.
constexpr char kEffectKeys[] = "SBFLCGNOHD";
constexpr int kColorizeEffect = 4;

bool IsCurrent32() { return IsFormatIndex(g_nImageIdx) && g_oIcon.BPP(g_nImageIdx) == 32; }

// Hands every key of the main window to its key handler before the focused
// control sees it. The window system delivers a key to the top-level window
// first and the window passes it on, so the key is seen exactly once and
// goes on to the control. A key that a menu shortcut took never arrives.
class KeyPreview : public QObject {
 public:
  explicit KeyPreview(fMain& Window) : QObject(&Window), m_window(Window) { qApp->installEventFilter(this); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress || !watched->isWindowType() || watched != m_window.windowHandle())
      return false;
    const auto& key = static_cast<const QKeyEvent&>(*event);
    if (pvRunEditKey(QKeySequence(key.keyCombination()))) return true;
    m_window.Form_KeyDown(platform::VirtualKeyOf(key), platform::ShiftStateCode(int(key.modifiers())));
    return false;
  }

 private:
  // The Edit menu's keys reach the window only when the focused control kept
  // them for itself (a text box undoes, copies and pastes its own text), and
  // the choice of a tool puts the focus in its first option, unasked. Undo
  // and Redo act on the document whatever holds the focus; the others too,
  // while they have something to do, unless the text tool's box has the
  // focus, where they edit the text typed in it. The control does not see a
  // key that acted.
  bool pvRunEditKey(const QKeySequence& pressed) {
    for (size_t i = 0; i < m_window.mnuEdit.size(); ++i) {
      QAction* item = m_window.mnuEdit[i];
      if (item->shortcut() != pressed) continue;
      const bool history = i == EditUndo || i == EditRedo;
      const bool ready = i == EditPaste ? platform::IsClipboardDibAvailable() : item->isEnabled();
      if (!history && (!ready || m_window.focusWidget() == m_window.txtText)) return false;
      item->trigger();
      return true;
    }
    return false;
  }

  fMain& m_window;
};

}  // namespace

void fMain::pvConnectEditHandlers() {
  for (size_t i = 0; i < mnuEdit.size(); ++i)
    connect(mnuEdit[i], &QAction::triggered, this, [this, i] { mnuEdit_Click(int(i)); });
  for (size_t i = 0; i < mnuFrameSelection.size(); ++i)
    connect(mnuFrameSelection[i], &QAction::triggered, this, [this, i] { mnuFrameSelection_Click(int(i)); });
  for (int i : {CanvasPixelGrid, CanvasAntialias})
    connect(mnuCanvas[size_t(i)], &QAction::triggered, this, [this, i] { mnuCanvas_Click(i); });
  connect(mnuEffectTop, &QMenu::aboutToShow, this, [this] { mnuEffectTop_Click(); });
  for (size_t i = 0; i < mnuEffect.size(); ++i)
    connect(mnuEffect[i], &QAction::triggered, this, [this, i] { mnuEffect_Click(int(i)); });
  for (size_t i = 0; i < mnuAlpha.size(); ++i)
    connect(mnuAlpha[i], &QAction::triggered, this, [this, i] { mnuAlpha_Click(int(i)); });
  for (size_t i = 0; i < mnuColor.size(); ++i)
    connect(mnuColor[i], &QAction::triggered, this, [this, i] { mnuColor_Click(int(i)); });
  for (size_t i = 0; i < mnuEnhance.size(); ++i)
    connect(mnuEnhance[i], &QAction::triggered, this, [this, i] { mnuEnhance_Click(int(i)); });
  new KeyPreview(*this);
}

// ---- Edit ----

void fMain::mnuEdit_Click(int Index) {
  switch (Index) {
    case EditUndo:
    case EditRedo: {
      if (!IsFormatIndex(g_nImageIdx)) return;
      // The saved flag follows the step, back to the state the file holds or away from it.
      if (!(Index == EditUndo ? Undo(g_nImageIdx) : Redo(g_nImageIdx))) return;
      pvSetItemText();
      ucIconList->SetListIndex(g_nImageIdx);
      // The restored format has placed the text box anew.
      pvShowSelectionText();
      break;
    }
    case EditCut:
    case EditCopy:
      if (Index == EditCut) ucIconCanvas->Cut();
      else ucIconCanvas->Copy();
      if (platform::IsClipboardDibAvailable()) ucToolbarMain->EnableButton(MainPaste, true);
      break;
    case EditPaste:
      if (!platform::IsClipboardDibAvailable()) return;
      ucIconCanvas->Paste();
      // The pasted image floats with the selection tool; a bitmap that could
      // not be read leaves the tool as it was.
      ucToolbarDrawTools->CheckButton(ucIconCanvas->Tool(), true);
      pvShowToolOptions();
      break;
    case EditClear: ucIconCanvas->ClearSelection(); break;
    case EditSelectAll:
      ucToolbarDrawTools->CheckButton(ToolSelectionFrame, true);
      ucIconCanvas->SelectAll();
      pvShowToolOptions();
      break;
    default: break;
  }
}

void fMain::mnuFrameSelection_Click(int Index) {
  switch (Index) {
    case FrameSelectionMerge: ucIconCanvas->MergeSelection(); break;
    case FrameSelectionCut: mnuEdit_Click(EditCut); break;
    case FrameSelectionCopy: mnuEdit_Click(EditCopy); break;
    case FrameSelectionPaste: mnuEdit_Click(EditPaste); break;
    default: break;
  }
}

// ---- Canvas ----

void fMain::mnuCanvas_Click(int Index) {
  if (Index == CanvasPixelGrid) ucIconCanvas->SetShowGrid(mnuCanvas[CanvasPixelGrid]->isChecked());
  else if (Index == CanvasAntialias) ucIconCanvas->CanvasEx.SetAntialias(mnuCanvas[CanvasAntialias]->isChecked());
  else return;
  const int tool = ucIconCanvas->Tool();
  ucIconCanvas->Refresh(tool != ToolText && tool != ToolSelectionFrame);
}

// ---- Effects ----

void fMain::mnuEffectTop_Click() {
  const bool notText = ucIconCanvas->Tool() != ToolText;
  const bool is32 = IsCurrent32();
  for (int i : {EffectFlipHorizontal, EffectFlipVertical, EffectRotateLeft, EffectRotateRight})
    mnuEffect[size_t(i)]->setEnabled(notText);
  for (int i : {EffectOpacity, EffectColor, EffectEnhance, EffectMask})
    mnuEffect[size_t(i)]->setEnabled(notText && is32);
  mnuColor[ColorColorize]->setEnabled(!ucColorA->IsColorScreen());
}

void fMain::mnuEffect_Click(int Index) {
  switch (Index) {
    case EffectFlipHorizontal: ucIconCanvas->FlipHorizontaly(); break;
    case EffectFlipVertical: ucIconCanvas->FlipVerticaly(); break;
    case EffectRotateLeft: pvRotate(true); break;
    case EffectRotateRight: pvRotate(false); break;
    case EffectMask: pvShowMaskFix(); return;
    default: return;
  }
  // A cursor's hot spot turns with the whole format.
  if (IsFormatIndex(g_nImageIdx)) pvShowHotSpot(g_nImageIdx);
}

void fMain::pvRotate(bool Left) {
  // The preview loses what a rotated non-square format no longer covers.
  picPreview->Cls();
  if (!IsFormatIndex(g_nImageIdx)) return;
  const int16_t before = g_nImageIdx;
  const int width = g_oIcon.Width(before), height = g_oIcon.Height(before);
  if (ucIconCanvas->oFrameSelectionXOR() || width == height) {
    // The canvas raises IconChange for a whole format, which takes the snapshot.
    Left ? ucIconCanvas->RotateLeft() : ucIconCanvas->RotateRight();
    return;
  }
  {
    // A format of swapped sides is handled below, not as an ordinary change.
    const QSignalBlocker quiet(ucIconCanvas);
    Left ? ucIconCanvas->RotateLeft() : ucIconCanvas->RotateRight();
  }
  const int16_t after = ucIconCanvas->IconImageIndex();
  if (after < 0 || after >= g_oIcon.Count() || g_oIcon.Width(after) != height) {
    // Refused: another format already has the rotated size.
    ucIconCanvas->Initialize();
    return;
  }
  // Its earlier states have the old size and can no longer be restored, and
  // the format may have moved in the sorted list: it starts a new history at
  // its new place, and its palette record moves with it.
  const tImagePalette record = g_aImagePalette[size_t(before)];
  pvRemovePaletteSlot(before);
  UndoRemoveImage(before);
  pvInsertPaletteSlot(after);
  g_aImagePalette[size_t(after)] = record;
  UndoInsertImage(after);
  g_nImageIdx = after;
  pvFillIconList(after, false);
  pvUpdateUndoRedo();
}

void fMain::mnuAlpha_Click(int Index) { pvApplyEffect(Index); }
void fMain::mnuColor_Click(int Index) { pvApplyEffect(kColorizeEffect + Index); }
void fMain::mnuEnhance_Click(int Index) { pvApplyEffect(kColorizeEffect + 3 + Index); }

void fMain::pvApplyEffect(int Effect) {
  // The filters work on 32-bit colour only; below that nothing changes and no
  // snapshot is taken.
  if (!IsCurrent32()) return;
  cDIB* floating = ucIconCanvas->oFrameSelectionXOR();
  cDIB& target = floating ? *floating : g_oIcon.oXORDIB(g_nImageIdx);
  using namespace mARGBFilter;
  switch (Effect) {
    case 0: DropShadow(target, 1, 1, 75); break;
    case 1: DropShadow(target, 0, 0, 100); break;
    case 2: Fade(target); break;
    case 3: Scanlines(target); break;
    case 4: Colorize(target, ucColorA->Color()); break;
    case 5: GreyScale(target); break;
    case 6: Negative(target); break;
    case 7: Soften(target, 75); break;
    case 8: Sharpen(target, 75); break;
    case 9: Despeckle(target); break;
    default: return;
  }
  // A floating selection takes its snapshot when it is merged.
  if (floating) {
    ucIconCanvas->Refresh();
    return;
  }
  ucIconCanvas->Initialize();
  ucIconCanvas_IconChange();
}

// ---- Keys ----

void fMain::Form_KeyDown(int KeyCode, int Shift) {
  const int tool = ucIconCanvas->Tool();
  if (KeyCode == platform::VK_ESCAPE) {
    if (tool != ToolSelectionFrame && tool != ToolText) return;
    // Drops a floating selection or a text not yet merged.
    ucIconCanvas->SetTool(tool);
    ucIconCanvas->Initialize();
    pvShowSelectionText();
    return;
  }
  if (!IsCurrent32() || !(Shift & 1)) return;
  if (KeyCode == 'A') {
    mnuCanvas[CanvasAntialias]->setChecked(!mnuCanvas[CanvasAntialias]->isChecked());
    mnuCanvas_Click(CanvasAntialias);
    return;
  }
  // The letters go to the text box.
  if (tool == ToolText || KeyCode < 'A' || KeyCode > 'Z') return;
  if (const char* at = std::strchr(kEffectKeys, KeyCode)) pvApplyEffect(int(at - kEffectKeys));
}
