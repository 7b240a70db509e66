// The names of the main window's menu items and toolbar buttons: each name
// stands for the item that carries its caption and its key, and each item
// can be found by its control name.
#include <QAction>
#include <QKeySequence>
#include <QMenu>

#include <functional>
#include <utility>

#include "tests/app/fMainFixture.h"

using namespace mainfx;

namespace {

// One row of the menu table: the control name the item must be found under, a getter that picks
// the item out of one of the window's menu arrays by its enum, the expected caption and the
// expected key. A std::function getter lets every row index a different array with its own enum
// type.
struct ItemCase {
  const char* objectName;
  std::function<QAction*(fMain&)> item;
  const char* caption;  // nullptr for a separator
  const char* shortcut;  // the item's key as the menu shows it; "" for none
};

}  // namespace

// Walks every menu item the window builds, in menu order. Each control name is the menu's name
// plus the item's position, so "mnuFile_3" is the fourth entry of the File menu and is looked up
// through the FileSave index.
TEST_F(MainWindow, EveryMenuItemHasItsNameItsKeyAndItsControlName) {
  Load();
  // Rows whose caption carries a tab and key text, such as the Canvas antialias item, expect an
  // empty shortcut. For those rows the key is only part of the caption text and is not set as a
  // key sequence on the action.
  const ItemCase cases[] = {
      {"mnuFile_0", [](fMain& m) { return m.mnuFile[FileNew]; }, "新建...", "Ctrl+N"},
      {"mnuFile_1", [](fMain& m) { return m.mnuFile[FileOpen]; }, "打开...", "Ctrl+O"},
      {"mnuFile_2", [](fMain& m) { return m.mnuFile[FileSeparator1]; }, nullptr, ""},
      {"mnuFile_3", [](fMain& m) { return m.mnuFile[FileSave]; }, "保存", "Ctrl+S"},
      {"mnuFile_4", [](fMain& m) { return m.mnuFile[FileSaveAs]; }, "另存为...", ""},
      {"mnuFile_5", [](fMain& m) { return m.mnuFile[FileSeparator2]; }, nullptr, ""},
      {"mnuFile_6", [](fMain& m) { return m.mnuFile[FileImport]; }, "导入文件...", ""},
      {"mnuFile_7", [](fMain& m) { return m.mnuFile[FileImportClipboard]; }, "导入到剪切板...", ""},
      {"mnuFile_8", [](fMain& m) { return m.mnuFile[FileResourceExplorer]; }, "资源管理器...", ""},
      {"mnuFile_9", [](fMain& m) { return m.mnuFile[FileSeparator3]; }, nullptr, ""},
      {"mnuFile_10", [](fMain& m) { return m.mnuFile[FileExit]; }, "退出", ""},
      {"mnuEdit_0", [](fMain& m) { return m.mnuEdit[EditUndo]; }, "撤销", "Ctrl+Z"},
      {"mnuEdit_1", [](fMain& m) { return m.mnuEdit[EditRedo]; }, "恢复", "Ctrl+Y"},
      {"mnuEdit_2", [](fMain& m) { return m.mnuEdit[EditSeparator1]; }, nullptr, ""},
      {"mnuEdit_3", [](fMain& m) { return m.mnuEdit[EditCut]; }, "剪切", "Ctrl+X"},
      {"mnuEdit_4", [](fMain& m) { return m.mnuEdit[EditCopy]; }, "复制", "Ctrl+C"},
      {"mnuEdit_5", [](fMain& m) { return m.mnuEdit[EditPaste]; }, "粘贴", "Ctrl+V"},
      {"mnuEdit_6", [](fMain& m) { return m.mnuEdit[EditClear]; }, "清除", "Del"},
      {"mnuEdit_7", [](fMain& m) { return m.mnuEdit[EditSeparator2]; }, nullptr, ""},
      {"mnuEdit_8", [](fMain& m) { return m.mnuEdit[EditSelectAll]; }, "全选", "Ctrl+A"},
      {"mnuPalette_0", [](fMain& m) { return m.mnuPalette[PaletteLoad]; }, "载入...", ""},
      {"mnuPalette_1", [](fMain& m) { return m.mnuPalette[PaletteSave]; }, "保存...", ""},
      {"mnuPalette_2", [](fMain& m) { return m.mnuPalette[PaletteSeparator1]; }, nullptr, ""},
      {"mnuPalette_3", [](fMain& m) { return m.mnuPalette[PalettePredefined]; }, "预定义", ""},
      {"mnuPalettePredefined_0", [](fMain& m) { return m.mnuPalettePredefined[PredefinedHalftone]; }, "灰度 216", ""},
      {"mnuPalettePredefined_1", [](fMain& m) { return m.mnuPalettePredefined[PredefinedGreyScale]; }, "灰色标度", ""},
      {"mnuPalettePredefined_2", [](fMain& m) { return m.mnuPalettePredefined[PredefinedSpectrum]; }, "光谱", ""},
      {"mnuPalettePredefined_3", [](fMain& m) { return m.mnuPalettePredefined[PredefinedWindowsXP]; }, "Windows XP",
       ""},
      {"mnuPalettePredefined_4", [](fMain& m) { return m.mnuPalettePredefined[PredefinedSeparator1]; }, nullptr, ""},
      {"mnuPalettePredefined_5", [](fMain& m) { return m.mnuPalettePredefined[PredefinedOptimal]; }, "最优的", ""},
      {"mnuCanvas_0", [](fMain& m) { return m.mnuCanvas[CanvasScreenColor]; }, "屏幕色彩...", "F11"},
      {"mnuCanvas_1", [](fMain& m) { return m.mnuCanvas[CanvasPixelGrid]; }, "像素网格", "F12"},
      {"mnuCanvas_2", [](fMain& m) { return m.mnuCanvas[CanvasSeparator1]; }, nullptr, ""},
      {"mnuCanvas_3", [](fMain& m) { return m.mnuCanvas[CanvasAntialias]; }, "抗锯齿\tShift+A", ""},
      {"mnuEffect_0", [](fMain& m) { return m.mnuEffect[EffectFlipHorizontal]; }, "水平旋转", ""},
      {"mnuEffect_1", [](fMain& m) { return m.mnuEffect[EffectFlipVertical]; }, "垂直旋转", ""},
      {"mnuEffect_2", [](fMain& m) { return m.mnuEffect[EffectSeparator1]; }, nullptr, ""},
      {"mnuEffect_3", [](fMain& m) { return m.mnuEffect[EffectRotateLeft]; }, "左旋90度", ""},
      {"mnuEffect_4", [](fMain& m) { return m.mnuEffect[EffectRotateRight]; }, "右旋90度", ""},
      {"mnuEffect_5", [](fMain& m) { return m.mnuEffect[EffectSeparator2]; }, nullptr, ""},
      {"mnuEffect_6", [](fMain& m) { return m.mnuEffect[EffectOpacity]; }, "不透明度", ""},
      {"mnuEffect_7", [](fMain& m) { return m.mnuEffect[EffectColor]; }, "颜色", ""},
      {"mnuEffect_8", [](fMain& m) { return m.mnuEffect[EffectEnhance]; }, "增益", ""},
      {"mnuEffect_9", [](fMain& m) { return m.mnuEffect[EffectSeparator3]; }, nullptr, ""},
      {"mnuEffect_10", [](fMain& m) { return m.mnuEffect[EffectMask]; }, "蒙板...", ""},
      {"mnuAlpha_0", [](fMain& m) { return m.mnuAlpha[AlphaShadow]; }, "阴影\tShift+S", ""},
      {"mnuAlpha_1", [](fMain& m) { return m.mnuAlpha[AlphaBlurredShadow]; }, "模糊阴影\tShift+B", ""},
      {"mnuAlpha_2", [](fMain& m) { return m.mnuAlpha[AlphaFade]; }, "衰减\tShift+F", ""},
      {"mnuAlpha_3", [](fMain& m) { return m.mnuAlpha[AlphaScanlines]; }, "扫描线\tShift+L", ""},
      {"mnuColor_0", [](fMain& m) { return m.mnuColor[ColorColorize]; }, "上色 A\tShift+C", ""},
      {"mnuColor_1", [](fMain& m) { return m.mnuColor[ColorGreyScale]; }, "灰度\tShift+G", ""},
      {"mnuColor_2", [](fMain& m) { return m.mnuColor[ColorNegative]; }, "负片\tShift+N", ""},
      {"mnuEnhance_0", [](fMain& m) { return m.mnuEnhance[EnhanceSoften]; }, "柔和\tShift+O", ""},
      {"mnuEnhance_1", [](fMain& m) { return m.mnuEnhance[EnhanceSharpen]; }, "锐化\tShift+H", ""},
      {"mnuEnhance_2", [](fMain& m) { return m.mnuEnhance[EnhanceDespeckle]; }, "去斑\tShift+D", ""},
      {"mnuHelp_0", [](fMain& m) { return m.mnuHelp[HelpAbout]; }, "关于", ""},
      {"mnuHelp_1", [](fMain& m) { return m.mnuHelp[HelpSeparator1]; }, nullptr, ""},
      {"mnuFrameSelection_0", [](fMain& m) { return m.mnuFrameSelection[FrameSelectionMerge]; }, "合并", ""},
      {"mnuFrameSelection_1", [](fMain& m) { return m.mnuFrameSelection[FrameSelectionSeparator1]; }, nullptr, ""},
      {"mnuFrameSelection_2", [](fMain& m) { return m.mnuFrameSelection[FrameSelectionCut]; }, "剪切", ""},
      {"mnuFrameSelection_3", [](fMain& m) { return m.mnuFrameSelection[FrameSelectionCopy]; }, "复制", ""},
      {"mnuFrameSelection_4", [](fMain& m) { return m.mnuFrameSelection[FrameSelectionPaste]; }, "粘贴", ""},
      {"mnuFrameSelection_5", [](fMain& m) { return m.mnuFrameSelection[FrameSelectionSeparator2]; }, nullptr, ""},
      {"mnuFrameSelection_6", [](fMain& m) { return m.mnuFrameSelection[FrameSelectionCancel]; }, "取消", ""},
  };
  // Every row is checked in full before the next. SCOPED_TRACE adds the control name to each
  // failure so a bad row can be found in the table.
  for (const ItemCase& c : cases) {
    SCOPED_TRACE(c.objectName);
    // The getter reads straight from the window's arrays, so this is the item the rest of the
    // window code uses.
    QAction* item = c.item(*w);
    // ASSERT rather than EXPECT: a null item would be dereferenced by every later check in this
    // row.
    ASSERT_NE(item, nullptr);
    // findChild searches all descendants of the window for the first object with that name. If two
    // children shared a name, it could return the other one and this check would fail.
    EXPECT_EQ(w->findChild<QAction*>(QString::fromLatin1(c.objectName)), item);
    // A null caption selects the separator check instead of a text comparison. The caption text is
    // compared byte for byte as UTF-8.
    if (c.caption) EXPECT_EQ(item->text().toStdString(), c.caption);
    else EXPECT_TRUE(item->isSeparator());
    // PortableText renders the key the same way on every platform, for example "Ctrl+N". An action
    // with no shortcut renders as an empty string, which matches the "" rows.
    EXPECT_EQ(item->shortcut().toString(QKeySequence::PortableText).toStdString(), c.shortcut);
  }
  // Each link pairs a key with an item, and the key must find that same item by control name.
  // Streaming the key labels the failure with the name that went wrong.
  for (const fMain::LinkItem& link : w->LinkItems())
    EXPECT_EQ(w->findChild<QAction*>(QString::fromLatin1(link.key)), link.item) << link.key;

  // The top-level menus are checked by QMenu lookup. Their names are used exactly as the window
  // sets them, including "wei".
  const std::pair<const char*, QMenu*> menus[] = {
      {"mnuFileTop", w->mnuFileTop}, {"mnuEditTop", w->mnuEditTop}, {"mnuEffectTop", w->mnuEffectTop},
      {"wei", w->wei},               {"mnuFrameSelectionTop", w->mnuFrameSelectionTop}};
  // A wrong or missing object name makes findChild return another menu or null, and the streamed
  // name shows which one.
  for (const auto& [name, menu] : menus) EXPECT_EQ(w->findChild<QMenu*>(QString::fromLatin1(name)), menu) << name;
}

// Each toolbar name stands for the button with its tooltip.
TEST_F(MainWindow, EveryToolbarButtonHasItsName) {
  Load();
  // One row per button: the toolbar that owns it, its button constant and the tooltip it must
  // show. The font toolbar is held through a smart pointer, hence .get().
  const struct {
    ucToolbar* bar;
    int button;
    const char* tooltip;
  } cases[] = {
      {w->ucToolbarMain, MainNew, "New"},
      {w->ucToolbarMain, MainOpen, "Load"},
      {w->ucToolbarMain, MainSaveAs, "Save as..."},
      {w->ucToolbarMain, MainUndo, "Undo"},
      {w->ucToolbarMain, MainRedo, "Redo"},
      {w->ucToolbarMain, MainCut, "Cut"},
      {w->ucToolbarMain, MainCopy, "Copy"},
      {w->ucToolbarMain, MainPaste, "Paste"},
      {w->ucToolbarMain, MainScreenCapture, "Screen capture"},
      {w->ucToolbarFormat, FormatAdd, "Add format"},
      {w->ucToolbarFormat, FormatRemove, "Remove format"},
      {w->ucToolbarPixelMask, PixelMaskPaintAll, "Paint all pixels"},
      {w->ucToolbarPixelMask, PixelMaskPaintEven, "Paint even pixels"},
      {w->ucToolbarPixelMask, PixelMaskPaintOdd, "Paint odd pixels"},
      {w->ucToolbarFont.get(), FontBold, "Bold"},
      {w->ucToolbarFont.get(), FontItalic, "Italic"},
  };
  // GetTooltip is called with the button constant minus one, so MainNew is read from position
  // MainNew - 1. The failure message prints the unshifted constant.
  for (const auto& c : cases) EXPECT_EQ(c.bar->GetTooltip(c.button - 1), c.tooltip) << c.button;
}
