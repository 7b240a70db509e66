// The main window's menu items and toolbar buttons by name. Each menu
// enumerator is the item's index in its control array (fMain::mnuFile and
// the others; separators count) and in its menu's table (fMainMenus.h), and
// each menu's last, ...ItemCount, is the number of its items; each toolbar
// enumerator is the button's number on its bar, so a reader goes from a
// caption to its code without counting.
#pragma once

// fMain::mnuFile, the File menu ("文件").
enum FileItem : int {
  FileNew = 0,               // "新建..."
  FileOpen = 1,              // "打开..."
  FileSeparator1 = 2,        // "-"
  FileSave = 3,              // "保存"
  FileSaveAs = 4,            // "另存为..."
  FileSeparator2 = 5,        // "-"
  FileImport = 6,            // "导入文件..."
  FileImportClipboard = 7,   // "导入到剪切板..."
  FileResourceExplorer = 8,  // "资源管理器..." (hidden)
  FileSeparator3 = 9,        // "-"
  FileExit = 10,             // "退出"
  FileItemCount,
};

// fMain::mnuEdit, the Edit menu ("编辑").
enum EditItem : int {
  EditUndo = 0,        // "撤销"
  EditRedo = 1,        // "恢复"
  EditSeparator1 = 2,  // "-"
  EditCut = 3,         // "剪切"
  EditCopy = 4,        // "复制"
  EditPaste = 5,       // "粘贴"
  EditClear = 6,       // "清除"
  EditSeparator2 = 7,  // "-"
  EditSelectAll = 8,   // "全选"
  EditItemCount,
};

// fMain::mnuPalette, the Palette menu ("调色板").
enum PaletteItem : int {
  PaletteLoad = 0,        // "载入..."
  PaletteSave = 1,        // "保存..."
  PaletteSeparator1 = 2,  // "-"
  PalettePredefined = 3,  // "预定义", the submenu below
  PaletteItemCount,
};

// fMain::mnuPalettePredefined, the submenu "预定义".
enum PredefinedItem : int {
  PredefinedHalftone = 0,    // "灰度 216"
  PredefinedGreyScale = 1,   // "灰色标度"
  PredefinedSpectrum = 2,    // "光谱"
  PredefinedWindowsXP = 3,   // "Windows XP"
  PredefinedSeparator1 = 4,  // "-"
  PredefinedOptimal = 5,     // "最优的"
  PredefinedItemCount,
};

// fMain::mnuCanvas, the Canvas menu ("画布").
enum CanvasItem : int {
  CanvasScreenColor = 0,  // "屏幕色彩..."
  CanvasPixelGrid = 1,    // "像素网格"
  CanvasSeparator1 = 2,   // "-"
  CanvasAntialias = 3,    // "抗锯齿"
  CanvasItemCount,
};

// fMain::mnuEffect, the Effects menu ("特效").
enum EffectItem : int {
  EffectFlipHorizontal = 0,  // "水平旋转"
  EffectFlipVertical = 1,    // "垂直旋转"
  EffectSeparator1 = 2,      // "-"
  EffectRotateLeft = 3,      // "左旋90度"
  EffectRotateRight = 4,     // "右旋90度"
  EffectSeparator2 = 5,      // "-"
  EffectOpacity = 6,         // "不透明度", the submenu fMain::mnuAlpha
  EffectColor = 7,           // "颜色", the submenu fMain::mnuColor
  EffectEnhance = 8,         // "增益", the submenu fMain::mnuEnhance
  EffectSeparator3 = 9,      // "-"
  EffectMask = 10,           // "蒙板..."
  EffectItemCount,
};

// fMain::mnuAlpha, the submenu "不透明度".
enum AlphaItem : int {
  AlphaShadow = 0,         // "阴影"
  AlphaBlurredShadow = 1,  // "模糊阴影"
  AlphaFade = 2,           // "衰减"
  AlphaScanlines = 3,      // "扫描线"
  AlphaItemCount,
};

// fMain::mnuColor, the submenu "颜色".
enum ColorItem : int {
  ColorColorize = 0,   // "上色 A"
  ColorGreyScale = 1,  // "灰度"
  ColorNegative = 2,   // "负片"
  ColorItemCount,
};

// fMain::mnuEnhance, the submenu "增益".
enum EnhanceItem : int {
  EnhanceSoften = 0,     // "柔和"
  EnhanceSharpen = 1,    // "锐化"
  EnhanceDespeckle = 2,  // "去斑"
  EnhanceItemCount,
};

// fMain::mnuHelp, the first items of the Help menu ("帮助").
enum HelpItem : int {
  HelpAbout = 0,       // "关于"
  HelpSeparator1 = 1,  // "-"
  HelpItemCount,
};

// fMain::mnuFrameSelection, the canvas's popup menu ("选区").
enum FrameSelectionItem : int {
  FrameSelectionMerge = 0,       // "合并"
  FrameSelectionSeparator1 = 1,  // "-"
  FrameSelectionCut = 2,         // "剪切"
  FrameSelectionCopy = 3,        // "复制"
  FrameSelectionPaste = 4,       // "粘贴"
  FrameSelectionSeparator2 = 5,  // "-"
  FrameSelectionCancel = 6,      // "取消"
  FrameSelectionItemCount,
};

// fMain::ucToolbarMain; each button runs a File or Edit item.
enum MainButton : int {
  MainNew = 1,            // "New": "新建..."
  MainOpen = 2,           // "Load": "打开..."
  MainSaveAs = 3,         // "Save as...": "另存为..."
  MainUndo = 4,           // "Undo": "撤销"
  MainRedo = 5,           // "Redo": "恢复"
  MainCut = 6,            // "Cut": "剪切"
  MainCopy = 7,           // "Copy": "复制"
  MainPaste = 8,          // "Paste": "粘贴"
  MainScreenCapture = 9,  // "Screen capture"
};

// fMain::ucToolbarFormat.
enum FormatButton : int {
  FormatAdd = 1,     // "Add format"
  FormatRemove = 2,  // "Remove format"
};

// fMain::ucToolbarPixelMask; button i paints with PixelMaskMode i - 1.
enum PixelMaskButton : int {
  PixelMaskPaintAll = 1,   // "Paint all pixels"
  PixelMaskPaintEven = 2,  // "Paint even pixels"
  PixelMaskPaintOdd = 3,   // "Paint odd pixels"
};

// fMain::ucToolbarFont, the text tool's check buttons.
enum FontButton : int {
  FontBold = 1,    // "Bold"
  FontItalic = 2,  // "Italic"
};
