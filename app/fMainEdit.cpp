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

#include "app/AppState.h"
#include "app/fMain.h"
#include "app/fMainMenus.h"
#include "app/mUndo.h"
#include "imaging/mARGBFilter.h"
#include "platform/Clipboard.h"
#include "platform/KeyCodes.h"

namespace {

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

// The ten effects at the strengths their items give them.
void Shadow(cDIB& Target, const fMain&) { mARGBFilter::DropShadow(Target, 1, 1, 75); }
void BlurredShadow(cDIB& Target, const fMain&) { mARGBFilter::DropShadow(Target, 0, 0, 100); }
void Fade(cDIB& Target, const fMain&) { mARGBFilter::Fade(Target); }
void Scanlines(cDIB& Target, const fMain&) { mARGBFilter::Scanlines(Target); }
void ColorizeA(cDIB& Target, const fMain& Window) { mARGBFilter::Colorize(Target, Window.ucColorA->Color()); }
void GreyScale(cDIB& Target, const fMain&) { mARGBFilter::GreyScale(Target); }
void Negative(cDIB& Target, const fMain&) { mARGBFilter::Negative(Target); }
void Soften(cDIB& Target, const fMain&) { mARGBFilter::Soften(Target, 75); }
void Sharpen(cDIB& Target, const fMain&) { mARGBFilter::Sharpen(Target, 75); }
void Despeckle(cDIB& Target, const fMain&) { mARGBFilter::Despeckle(Target); }

}  // namespace

// ---- The menu tables ----

const std::array<MenuRow, EditItemCount>& fMainMenus::Edit() {
  static constexpr std::array<MenuRow, EditItemCount> rows{{
      Item(EditUndo, "撤销", [](fMain& m) { m.pvUndoRedo(true); }, "Ctrl+Z"),
      Item(EditRedo, "恢复", [](fMain& m) { m.pvUndoRedo(false); }, "Ctrl+Y"),
      Separator(EditSeparator1),
      Item(EditCut, "剪切", [](fMain& m) { m.pvCutOrCopy(true); }, "Ctrl+X"),
      Item(EditCopy, "复制", [](fMain& m) { m.pvCutOrCopy(false); }, "Ctrl+C"),
      Item(EditPaste, "粘贴", [](fMain& m) { m.pvPaste(); }, "Ctrl+V"),
      Item(EditClear, "清除", [](fMain& m) { m.ucIconCanvas->ClearSelection(); }, "Del"),
      Separator(EditSeparator2),
      Item(EditSelectAll, "全选", [](fMain& m) { m.pvSelectAll(); }, "Ctrl+A"),
  }};
  static_assert(InItemOrder(rows));
  return rows;
}

// The canvas's popup menu; Cancel only closes it.
const std::array<MenuRow, FrameSelectionItemCount>& fMainMenus::FrameSelection() {
  static constexpr std::array<MenuRow, FrameSelectionItemCount> rows{{
      Item(FrameSelectionMerge, "合并", [](fMain& m) { m.ucIconCanvas->MergeSelection(); }),
      Separator(FrameSelectionSeparator1),
      Item(FrameSelectionCut, "剪切", [](fMain& m) { m.pvCutOrCopy(true); }),
      Item(FrameSelectionCopy, "复制", [](fMain& m) { m.pvCutOrCopy(false); }),
      Item(FrameSelectionPaste, "粘贴", [](fMain& m) { m.pvPaste(); }),
      Separator(FrameSelectionSeparator2),
      Item(FrameSelectionCancel, "取消", nullptr),
  }};
  static_assert(InItemOrder(rows));
  return rows;
}

// The grid and antialiasing items are check items: the menu has inverted
// the check mark when their handler runs.
const std::array<MenuRow, CanvasItemCount>& fMainMenus::Canvas() {
  static constexpr std::array<MenuRow, CanvasItemCount> rows{{
      Item(CanvasScreenColor, "屏幕色彩...", [](fMain& m) { m.pvChooseScreenColor(); }, "F11"),
      Item(CanvasPixelGrid, "像素网格",
           [](fMain& m) {
             m.ucIconCanvas->SetShowGrid(m.mnuCanvas[CanvasPixelGrid]->isChecked());
             m.pvCanvasSwitched();
           },
           "F12"),
      Separator(CanvasSeparator1),
      ShiftItem(CanvasAntialias, "抗锯齿", 'A',
                [](fMain& m) {
                  m.ucIconCanvas->CanvasEx.SetAntialias(m.mnuCanvas[CanvasAntialias]->isChecked());
                  m.pvCanvasSwitched();
                }),
  }};
  static_assert(InItemOrder(rows));
  return rows;
}

const std::array<MenuRow, EffectItemCount>& fMainMenus::Effect() {
  static constexpr std::array<MenuRow, EffectItemCount> rows{{
      Item(EffectFlipHorizontal, "水平旋转",
           [](fMain& m) {
             m.ucIconCanvas->FlipHorizontaly();
             m.pvShowTurnedHotSpot();
           }),
      Item(EffectFlipVertical, "垂直旋转",
           [](fMain& m) {
             m.ucIconCanvas->FlipVerticaly();
             m.pvShowTurnedHotSpot();
           }),
      Separator(EffectSeparator1),
      Item(EffectRotateLeft, "左旋90度",
           [](fMain& m) {
             m.pvRotate(true);
             m.pvShowTurnedHotSpot();
           }),
      Item(EffectRotateRight, "右旋90度",
           [](fMain& m) {
             m.pvRotate(false);
             m.pvShowTurnedHotSpot();
           }),
      Separator(EffectSeparator2),
      Submenu(EffectOpacity, "不透明度"),
      Submenu(EffectColor, "颜色"),
      Submenu(EffectEnhance, "增益"),
      Separator(EffectSeparator3),
      Item(EffectMask, "蒙板...", [](fMain& m) { m.pvShowMaskFix(); }),
  }};
  static_assert(InItemOrder(rows));
  return rows;
}

const std::array<MenuRow, AlphaItemCount>& fMainMenus::Alpha() {
  static constexpr std::array<MenuRow, AlphaItemCount> rows{{
      ShiftItem(AlphaShadow, "阴影", 'S', [](fMain& m) { m.pvApplyEffect(Shadow); }),
      ShiftItem(AlphaBlurredShadow, "模糊阴影", 'B', [](fMain& m) { m.pvApplyEffect(BlurredShadow); }),
      ShiftItem(AlphaFade, "衰减", 'F', [](fMain& m) { m.pvApplyEffect(Fade); }),
      ShiftItem(AlphaScanlines, "扫描线", 'L', [](fMain& m) { m.pvApplyEffect(Scanlines); }),
  }};
  static_assert(InItemOrder(rows));
  return rows;
}

const std::array<MenuRow, ColorItemCount>& fMainMenus::Color() {
  static constexpr std::array<MenuRow, ColorItemCount> rows{{
      ShiftItem(ColorColorize, "上色 A", 'C', [](fMain& m) { m.pvApplyEffect(ColorizeA); }),
      ShiftItem(ColorGreyScale, "灰度", 'G', [](fMain& m) { m.pvApplyEffect(GreyScale); }),
      ShiftItem(ColorNegative, "负片", 'N', [](fMain& m) { m.pvApplyEffect(Negative); }),
  }};
  static_assert(InItemOrder(rows));
  return rows;
}

const std::array<MenuRow, EnhanceItemCount>& fMainMenus::Enhance() {
  static constexpr std::array<MenuRow, EnhanceItemCount> rows{{
      ShiftItem(EnhanceSoften, "柔和", 'O', [](fMain& m) { m.pvApplyEffect(Soften); }),
      ShiftItem(EnhanceSharpen, "锐化", 'H', [](fMain& m) { m.pvApplyEffect(Sharpen); }),
      ShiftItem(EnhanceDespeckle, "去斑", 'D', [](fMain& m) { m.pvApplyEffect(Despeckle); }),
  }};
  static_assert(InItemOrder(rows));
  return rows;
}

void fMain::pvConnectEditHandlers() {
  connect(mnuEffectTop, &QMenu::aboutToShow, this, [this] { mnuEffectTop_Click(); });
  new KeyPreview(*this);
}

// ---- Edit ----

void fMain::mnuEdit_Click(int Index) { fMainMenus::Run(fMainMenus::Edit(), Index, *this); }

void fMain::pvUndoRedo(bool Backward) {
  if (!IsFormatIndex(g_nImageIdx)) return;
  // The saved flag follows the step, back to the state the file holds or away from it.
  if (!(Backward ? Undo(g_nImageIdx) : Redo(g_nImageIdx))) return;
  pvSetItemText();
  ucIconList->SetListIndex(g_nImageIdx);
  // The restored format has placed the text box anew.
  pvShowSelectionText();
}

void fMain::pvCutOrCopy(bool Cut) {
  if (Cut) ucIconCanvas->Cut();
  else ucIconCanvas->Copy();
  if (platform::IsClipboardDibAvailable()) ucToolbarMain->EnableButton(MainPaste, true);
}

void fMain::pvPaste() {
  if (!platform::IsClipboardDibAvailable()) return;
  ucIconCanvas->Paste();
  // The pasted image floats with the selection tool; a bitmap that could
  // not be read leaves the tool as it was.
  ucToolbarDrawTools->CheckButton(ucIconCanvas->Tool(), true);
  pvShowToolOptions();
}

void fMain::pvSelectAll() {
  ucToolbarDrawTools->CheckButton(ToolSelectionFrame, true);
  ucIconCanvas->SelectAll();
  pvShowToolOptions();
}

// ---- Canvas ----

void fMain::pvCanvasSwitched() {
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

void fMain::pvShowTurnedHotSpot() {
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

void fMain::pvApplyEffect(void (*Filter)(cDIB& Target, const fMain& Window)) {
  // The filters work on 32-bit colour only; below that nothing changes and no
  // snapshot is taken.
  if (!IsCurrent32()) return;
  cDIB* floating = ucIconCanvas->oFrameSelectionXOR();
  cDIB& target = floating ? *floating : g_oIcon.oXORDIB(g_nImageIdx);
  Filter(target, *this);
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
    // A hot spot turned with the dropped selection has gone back.
    pvShowTurnedHotSpot();
    return;
  }
  if (!IsCurrent32() || !(Shift & 1)) return;
  if (KeyCode < 'A' || KeyCode > 'Z') return;
  const char letter = char(KeyCode);
  if (letter == fMainMenus::Canvas()[CanvasAntialias].shiftLetter) {
    // As the menu does, but whether or not the item is enabled.
    mnuCanvas[CanvasAntialias]->setChecked(!mnuCanvas[CanvasAntialias]->isChecked());
    fMainMenus::Run(fMainMenus::Canvas(), CanvasAntialias, *this);
    return;
  }
  // The letters go to the text box.
  if (tool == ToolText) return;
  if (const MenuRow* effect = fMainMenus::EffectOfShiftLetter(letter)) effect->run(*this);
}
