// The editor's main window: the format list, the editing canvas, the palette
// grid, the colour swatches, the alpha slider, the option strips of the
// drawing tools, the 1:1 preview, five toolbars, the menus and the status bar.
// Its handlers live in one source file per area: construction (fMain.cpp),
// documents and formats (fMainDocuments.cpp), layout (fMainLayout.cpp),
// palette records (fMainPalette.cpp), colours (fMainColors.cpp), tools
// (fMainTools.cpp), the edit, canvas and effect commands (fMainEdit.cpp) and
// the menus built from their tables (fMainMenus.cpp).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <QFrame>
#include <QImage>
#include <QMainWindow>
#include <QStringList>

#include "app/DrawToolOptions.h"
#include "app/DrawToolStrip.h"
#include "app/fMainCommands.h"
#include "widgets/ucColor.h"
#include "widgets/ucIconInfo.h"
#include "widgets/ucIconList.h"
#include "widgets/ucPalettePicker.h"
#include "widgets/ucSlider.h"
#include "widgets/ucToolbar.h"
#include "widgets/ucUpDownBox.h"
#include "editing/ucIconCanvas.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class cPalette;
class fImport;
struct tImagePalette;

// The document has a format at Index. Handlers can run before the first
// format exists, and lists report indexes of their own.
bool IsFormatIndex(int Index);
// The palette record of the current format; none before the first format.
tImagePalette* CurrentImagePalette();

// A picture box that keeps what was drawn on it: a surface cleared to its
// background colour and painted on by its host, shown as it stands.
class PictureBox : public QFrame {
  Q_OBJECT

 public:
  explicit PictureBox(QWidget* parent = nullptr);

  uint32_t BackColor() const { return m_backColor; }  // COLORREF
  // Clears the surface to the new colour, as a picture box does.
  void SetBackColor(uint32_t New_BackColor);
  // Clears the surface to the background colour.
  void Cls();
  // The drawing surface, the size of the inner area.
  QImage& Surface() { return m_surface; }
  const QImage& Surface() const { return m_surface; }
  int ScaleWidth() const { return contentsRect().width(); }
  int ScaleHeight() const { return contentsRect().height(); }

 signals:
  // The host draws again (the surface was resized and cleared).
  void Paint();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  uint32_t m_backColor = 0x8000000F;
  QImage m_surface;
};

class fMain : public QMainWindow {
  Q_OBJECT

 public:
  // Builds the controls and menus in their designed state, hidden, and
  // the empty option strips, which build their own controls when first
  // needed; the start-up runs in Form_Load.
  explicit fMain(QWidget* parent = nullptr);
  ~fMain() override;

  // The start-up of the window, once, before it is first shown. Arguments
  // are the command line after the program's own name; together they are
  // one file path (CommandLinePath), opened exactly as given.
  void Form_Load(const QStringList& Arguments);
  // The same with the arguments as the system passed them: their bytes are
  // the file's name, whether or not they are UTF-8.
  void Form_LoadArguments(const std::vector<std::string>& Arguments);
  // The shutdown: undo files, settings, the clipboard watch and the dialogs.
  // Runs once, when the window unloads.
  void Form_Unload();
  bool IsUnloaded() const { return m_bUnloaded; }

  // ---- Controls, by the names the handlers use ----
  ucToolbar* ucToolbarMain = nullptr;
  ucToolbar* ucToolbarFormat = nullptr;
  ucToolbar* ucToolbarDrawTools = nullptr;
  ucToolbar* ucToolbarPixelMask = nullptr;
  class ucIconList* ucIconList = nullptr;
  PictureBox* picPreview = nullptr;
  ucColor* ucColorScreen = nullptr;
  ucColor* ucColorA = nullptr;
  ucColor* ucColorB = nullptr;
  ucSlider* ucAlphaPicker = nullptr;
  class ucPalettePicker* ucPalettePicker = nullptr;
  class ucIconCanvas* ucIconCanvas = nullptr;
  class ucIconInfo* ucIconInfo = nullptr;

  // Option strips 1 to 10, one per drawing tool (index 0 unused).
  static constexpr int kDrawToolStrips = 10;
  DrawToolStrips fraDrawTools{};
  static_assert(std::tuple_size_v<DrawToolStrips> == kDrawToolStrips + 1);
  // The strip's Tag ("NoPixelMask" for the strips that hide the pixel-mask bar).
  std::string DrawToolsTag(int Index) const;
  // What the strips show of the current format and the clipboard.
  tStripState DrawToolsState() const;

  // The strips' controls by the names the handlers use. Each belongs to its
  // tool's options class (DrawToolOptions.h), which declares, builds, wires
  // and fills it and gives it its state; reaching one builds that strip only.
  StripControl<QCheckBox> chkImportColorBAsScreen = StripOf<&SelectionOptions::chkImportColorBAsScreen>(fraDrawTools);
  StripControl<QCheckBox> chkImport32bppOpaque = StripOf<&SelectionOptions::chkImport32bppOpaque>(fraDrawTools);
  StripControl<QCheckBox> chkExportScreenAsColorB = StripOf<&SelectionOptions::chkExportScreenAsColorB>(fraDrawTools);
  StripControl<QLabel> lblStraightLineWidth = StripOf<&StraightLineOptions::lblStraightLineWidth>(fraDrawTools);
  StripControl<QComboBox> cbStraightLineWidth = StripOf<&StraightLineOptions::cbStraightLineWidth>(fraDrawTools);
  StripControl<QLabel> lblBrushLineWidth = StripOf<&BrushOptions::lblBrushLineWidth>(fraDrawTools);
  StripControl<QComboBox> cbBrushLineWidth = StripOf<&BrushOptions::cbBrushLineWidth>(fraDrawTools);
  StripControl<QLabel> lblEraserBrushLineWidth = StripOf<&EraserOptions::lblEraserBrushLineWidth>(fraDrawTools);
  StripControl<QComboBox> cbEraserBrushLineWidth = StripOf<&EraserOptions::cbEraserBrushLineWidth>(fraDrawTools);
  StripControl<QLabel> lblEraserTolerance = StripOf<&EraserOptions::lblEraserTolerance>(fraDrawTools);
  StripControl<ucUpDownBox> ucEraserTolerance = StripOf<&EraserOptions::ucEraserTolerance>(fraDrawTools);
  StripControl<QLabel> lblShape = StripOf<&ShapeOptions::lblShape>(fraDrawTools);
  StripControl<QComboBox> cbShape = StripOf<&ShapeOptions::cbShape>(fraDrawTools);
  StripControl<QLabel> lblShapeLineWidth = StripOf<&ShapeOptions::lblShapeLineWidth>(fraDrawTools);
  StripControl<QComboBox> cbShapeLineWidth = StripOf<&ShapeOptions::cbShapeLineWidth>(fraDrawTools);
  StripControl<QLabel> lblTolerance = StripOf<&FloodFillOptions::lblTolerance>(fraDrawTools);
  std::array<StripControl<ucUpDownBox>, 4> ucARGBTolerance = {
      StripOf<&FloodFillOptions::ucARGBTolerance, 0>(fraDrawTools),
      StripOf<&FloodFillOptions::ucARGBTolerance, 1>(fraDrawTools),
      StripOf<&FloodFillOptions::ucARGBTolerance, 2>(fraDrawTools),
      StripOf<&FloodFillOptions::ucARGBTolerance, 3>(fraDrawTools)};
  StripControl<QLineEdit> txtText = StripOf<&TextOptions::txtText>(fraDrawTools);
  StripControl<QComboBox> cbFont = StripOf<&TextOptions::cbFont>(fraDrawTools);
  StripControl<QComboBox> cbFontSize = StripOf<&TextOptions::cbFontSize>(fraDrawTools);
  StripControl<ucToolbar> ucToolbarFont = StripOf<&TextOptions::ucToolbarFont>(fraDrawTools);
  StripControl<QCheckBox> chkPickAlpha = StripOf<&ColorSelectorOptions::chkPickAlpha>(fraDrawTools);
  StripControl<QLabel> lblHotSpot = StripOf<&HotSpotOptions::lblHotSpot>(fraDrawTools);
  StripControl<QLabel> lblHotSpotV = StripOf<&HotSpotOptions::lblHotSpotV>(fraDrawTools);

  // ---- Menus; separators are items too, as in the menu tables ----
  QMenu* mnuFileTop = nullptr;
  std::array<QAction*, FileItemCount> mnuFile{};
  QMenu* mnuEditTop = nullptr;
  std::array<QAction*, EditItemCount> mnuEdit{};
  QMenu* mnuPaletteTop = nullptr;
  std::array<QAction*, PaletteItemCount> mnuPalette{};
  std::array<QAction*, PredefinedItemCount> mnuPalettePredefined{};
  QMenu* mnuCanvasTop = nullptr;
  std::array<QAction*, CanvasItemCount> mnuCanvas{};
  QMenu* mnuEffectTop = nullptr;
  std::array<QAction*, EffectItemCount> mnuEffect{};
  std::array<QAction*, AlphaItemCount> mnuAlpha{};
  std::array<QAction*, ColorItemCount> mnuColor{};
  std::array<QAction*, EnhanceItemCount> mnuEnhance{};
  QMenu* mnuHelpTop = nullptr;
  std::array<QAction*, HelpItemCount> mnuHelp{};
  // The web-page items and their submenus.
  QAction* gov = nullptr;
  QMenu* wei = nullptr;
  QAction* t = nullptr;
  QAction* s = nullptr;
  QAction* ad = nullptr;
  QAction* mu = nullptr;
  QAction* go = nullptr;
  QMenu* gi = nullptr;
  QAction* g = nullptr;
  QAction* vi = nullptr;
  QMenu* up = nullptr;
  QAction* mo = nullptr;
  // The canvas's popup menu, never in the menu bar.
  QMenu* mnuFrameSelectionTop = nullptr;
  std::array<QAction*, FrameSelectionItemCount> mnuFrameSelection{};

  // The web-page items with the settings key that holds each address.
  struct LinkItem {
    QAction* item;
    const char* key;
  };
  std::array<LinkItem, 9> LinkItems() const;

  // ---- Close request and save prompt ----
  void Form_QueryUnload(bool& Cancel);

  // ---- Documents and formats ----
  // The File row Index's command; the main toolbar's buttons run these.
  void mnuFile_Click(int Index);
  void ucToolbarMain_ButtonClick(int Index);
  void ucToolbarFormat_ButtonClick(int Index);
  void ucIconList_Click();
  bool IsUntitled() const;
  // The row text of a format: "32x32 256 colors".
  static std::string FormatCaption(int Width, int Height, int BPP);
  // "1 image/s: 2,216 bytes", digits grouped by the locale.
  static std::string ImagesInfoText(int Count, int Bytes);

  // ---- Colours, tools and the canvas ----
  void ucAlphaPicker_Change(uint8_t Value);
  void ucToolbarDrawTools_ButtonClick(int Index);
  void ucIconCanvas_MouseDown(int Button, int Shift, int X, int Y, bool InSelection);
  void ucIconCanvas_IconChange();
  void picPreview_Paint();

  // ---- Colours and palettes (fMainColors.cpp) ----
  // Button: 1 left, 2 right; Shift as the swatch reports it.
  void ucColorScreen_Click(int Button, int Shift);
  void ucColorA_Click(int Button, int Shift);
  void ucColorB_Click(int Button, int Shift);
  void ucPalettePicker_ColorASelected(uint8_t r, uint8_t g, uint8_t B, uint8_t Index);
  void ucPalettePicker_ColorBSelected(uint8_t r, uint8_t g, uint8_t B, uint8_t Index);
  void ucPalettePicker_ColorOver(uint8_t r, uint8_t g, uint8_t B, uint8_t Index);
  // Edits the entry through the colour dialog; Button 1 makes it colour A, 2 colour B.
  void ucPalettePicker_ColorDblClick(int& Button, uint8_t r, uint8_t g, uint8_t B, uint8_t Index);
  void ucPalettePicker_MouseOut();
  // The Palette menu opens: its items follow the format's depth and the selection.
  void mnuPaletteTop_Click();

  // ---- Tools, options and canvas events (fMainTools.cpp) ----
  void ucToolbarPixelMask_ButtonClick(int Index);
  void ucIconCanvas_MouseMove(int Button, int Shift, int X, int Y, bool InSelection);
  void ucIconCanvas_MouseUp(int Button, int Shift, int X, int Y, bool InSelection);
  void ucIconCanvas_MouseOut();
  void ucIconCanvas_SelectionChange();

  // ---- Edit, canvas and effect commands (fMainEdit.cpp) ----
  // The Edit row Index's command, for the main toolbar's buttons too. The
  // other menus run their rows from their items and the window's keys.
  void mnuEdit_Click(int Index);
  void mnuEffectTop_Click();
  // Every key of the window, before the focused control gets it.
  void Form_KeyDown(int KeyCode, int Shift);

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  // The application's clipboard watch reports each change to the window.
  friend void HookMainWindow(fMain& Main);
  // The menu tables run the window's own commands.
  friend struct fMainMenus;

  // ---- Option strips ----
  // Gives the built strips the state of the current format and the clipboard.
  void pvShowStripState();

  // ---- Close request and save prompt ----
  // Asks whether to save a changed document; Cancel becomes true when the
  // waiting operation must not go on, and stays unchanged when nothing needs asking.
  void pvQuerySaveChanges(bool& Cancel);

  // ---- Documents and formats ----
  // The File commands; the save commands tell whether the document was written.
  void pvNew();
  void pvOpen();
  bool pvSave();
  bool pvSaveAs();
  void pvImportFromFile();
  void pvImportFromClipboard();
  void pvShowImport(fImport& dialog, bool Loaded);
  void pvAddFormat();
  void pvRemoveFormat();
  void pvOpenFile(const std::string& Filename);
  void pvEnsureExtension(std::string& Filename) const;
  void pvInitDocument(bool CreateDefault, bool Untitled);
  void pvFillIconList(int16_t SelectIndex, bool ResetPalettes);
  void pvSetItemText();
  void pvSetItemText(int Index);
  void pvInsertPaletteSlot(int16_t Index);
  void pvRemovePaletteSlot(int16_t Index);
  void pvUpdateFileInfo(bool Untitled);
  void pvUpdateUndoRedo();
  // ClipboardBitmap: whether the system clipboard holds a bitmap, so that a
  // caller that already asked need not ask again.
  void pvUpdateAlphaControls(bool ClipboardBitmap);
  // Makes colour A, or B, the screen colour or the given colour and entry, on
  // its swatch and in the engine, and has the engine draw with it.
  void pvSetDrawColor(bool IsB, bool Screen, uint32_t Color, uint8_t Index);
  // A palette entry chosen as colour A or B: the record, the swatch and the engine.
  void pvChooseEntry(bool IsB, uint8_t r, uint8_t g, uint8_t B, uint8_t Index);

  // ---- Palette records ----
  void pvInitImagePalette(int16_t Index);
  void pvShowImagePalette();
  void pvRestoreColorsFromPalette();
  void pvCheckPaletteColors();

  // ---- Colours, tools and the canvas ----
  void pvShowToolOptions();

  // ---- Colours and palettes (fMainColors.cpp) ----
  // Connects the swatches, the palette grid, the Palette menu and the screen
  // colour item to the handlers below.
  void pvConnectColorHandlers();
  // The Canvas menu's screen colour command (F11).
  void pvChooseScreenColor();
  // The Palette menu's Load and Save commands: a JASC palette file.
  void pvLoadPalette();
  void pvSavePalette();
  // A predefined palette that Make builds, applied to the current format;
  // Make answers false when it could build none.
  void pvApplyPredefinedPalette(bool (*Make)(cPalette& Palette));
  // Makes oPal the current format's palette, dithering the image to it
  // (above 8 bits only when the user agrees), and takes one snapshot.
  void pvApplyPalette(cPalette& oPal);
  // The mask repair of the Effects menu: shows the dialog over the current
  // 32-bit format and, when confirmed, takes the repaired format's snapshot.
  void pvShowMaskFix();

  // ---- Clipboard watch ----
  void pvClipboardChanged();

  // ---- Tools, options and canvas events (fMainTools.cpp) ----
  // True while the canvas holds a selection (with the text tool, the text box).
  bool pvHasSelection() const;
  void pvConnectToolHandlers();
  // "X,Y WxH" of the selection.
  std::string pvSelectionText() const;
  // With the selection and text tools the position panel names the selection
  // (or nothing without one) after a command moved or dropped it.
  void pvShowSelectionText();
  // The colour selector's text for a pixel; shows or hides the palette
  // grid's cursor on the pixel's entry.
  std::string pvPixelText(int X, int Y);
  // The colour selector's pick into colour A (left button) or B (right).
  void pvPickColor(int Button, int X, int Y);

  // ---- Edit, canvas and effect commands (fMainEdit.cpp) ----
  void pvConnectEditHandlers();
  void pvUndoRedo(bool Backward);
  void pvCutOrCopy(bool Cut);
  void pvPaste();
  void pvSelectAll();
  // Refreshes the canvas after the grid or antialiasing switch.
  void pvCanvasSwitched();
  // Shows the current format's hot spot after a flip or rotation, which
  // turns a cursor's hot spot with the whole format.
  void pvShowTurnedHotSpot();
  // One of the ten 32-bit effects on the floating selection or the format.
  void pvApplyEffect(void (*Filter)(cDIB& Target, const fMain& Window));
  void pvRotate(bool Left);

  // ---- Web pages, the about box and the screen capture ----
  void pvShellOpen(const std::string& Target);
  void pvShowAbout();
  void pvScreenCapture();

  // ---- Construction and layout ----
  void pvBuildControls();
  void pvBuildDrawToolStrips();
  void pvBuildMenus();
  void pvConnectHandlers();
  // Keeps the toolbar and the status bar aligned to the top and bottom edges.
  void pvAlignBars();
  // Aligns the bars, then places the controls between them.
  void pvLayout();
  // Shows the hot spot of the format at Index, the current one, in the
  // tool's label, as "x,y".
  void pvShowHotSpot(int Index);
  // Gives both colour swatches the alpha and repaints them.
  void pvSetSwatchAlpha(uint8_t Alpha);

  bool m_bLoaded = false;
  bool m_bUnloaded = false;
  // Whether the clipboard held another program's picture at the last report.
  bool m_bForeignBitmap = false;
};
