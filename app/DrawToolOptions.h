// The options of each drawing tool, one class per tool strip. Each builds its
// controls in the strip, fills them with the drawing engine's values, wires
// them to the engine and shows the current format's state in them: the
// engine holds every option, so a strip built at any time shows what the
// tool will do.
#pragma once

#include <array>

#include "editing/ucIconCanvas.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QWidget;
class cIconCanvasEx;
class fMain;
class ucToolbar;
class ucUpDownBox;
struct tStripState;

// The options' values before anyone changes them: every width 1, the
// rectangle, text of 8 points in Tahoma where an outline Tahoma is
// installed. The strips only show these values; building one changes none.
void SetStartOptions(cIconCanvasEx& Engine);

// What a paste brings in and a copy takes out with the screen colour.
class SelectionOptions {
 public:
  static constexpr int kTool = ToolSelectionFrame;
  SelectionOptions(QFrame& Strip, fMain& Window);
  QWidget* FirstOption() const { return nullptr; }
  // The import options need another program's picture on the clipboard.
  void ShowState(const tStripState& State);

  QCheckBox* chkImportColorBAsScreen = nullptr;
  QCheckBox* chkImport32bppOpaque = nullptr;
  QCheckBox* chkExportScreenAsColorB = nullptr;
};

// The pencil has no options.
class PencilOptions {
 public:
  static constexpr int kTool = ToolPencil;
  PencilOptions(QFrame& Strip, fMain& Window) {}
  QWidget* FirstOption() const { return nullptr; }
  void ShowState(const tStripState& State) {}
};

class StraightLineOptions {
 public:
  static constexpr int kTool = ToolStraightLine;
  StraightLineOptions(QFrame& Strip, fMain& Window);
  QWidget* FirstOption() const;
  void ShowState(const tStripState& State) {}

  QLabel* lblStraightLineWidth = nullptr;
  QComboBox* cbStraightLineWidth = nullptr;
};

class BrushOptions {
 public:
  static constexpr int kTool = ToolBrush;
  BrushOptions(QFrame& Strip, fMain& Window);
  QWidget* FirstOption() const;
  void ShowState(const tStripState& State) {}

  QLabel* lblBrushLineWidth = nullptr;
  QComboBox* cbBrushLineWidth = nullptr;
};

class EraserOptions {
 public:
  static constexpr int kTool = ToolEraser;
  EraserOptions(QFrame& Strip, fMain& Window);
  QWidget* FirstOption() const;
  void ShowState(const tStripState& State) {}

  QLabel* lblEraserBrushLineWidth = nullptr;
  QComboBox* cbEraserBrushLineWidth = nullptr;
  QLabel* lblEraserTolerance = nullptr;
  ucUpDownBox* ucEraserTolerance = nullptr;
};

class ShapeOptions {
 public:
  static constexpr int kTool = ToolShape;
  ShapeOptions(QFrame& Strip, fMain& Window);
  QWidget* FirstOption() const;
  void ShowState(const tStripState& State) {}

  QLabel* lblShape = nullptr;
  QComboBox* cbShape = nullptr;
  QLabel* lblShapeLineWidth = nullptr;
  QComboBox* cbShapeLineWidth = nullptr;
};

// The alpha, hue, saturation and lightness tolerances of the flood fill.
class FloodFillOptions {
 public:
  static constexpr int kTool = ToolFloodFill;
  FloodFillOptions(QFrame& Strip, fMain& Window);
  QWidget* FirstOption() const;
  // Only a 32-bit format has alpha and colours to compare this way.
  void ShowState(const tStripState& State);

  QLabel* lblTolerance = nullptr;
  std::array<ucUpDownBox*, 4> ucARGBTolerance{};
};

class TextOptions {
 public:
  static constexpr int kTool = ToolText;
  TextOptions(QFrame& Strip, fMain& Window);
  QWidget* FirstOption() const;
  void ShowState(const tStripState& State) {}

  QLineEdit* txtText = nullptr;
  QComboBox* cbFont = nullptr;
  QComboBox* cbFontSize = nullptr;
  ucToolbar* ucToolbarFont = nullptr;

 private:
  void cbFont_Click();
  void cbFontSize_Click();
  void ucToolbarFont_ButtonCheck();

  ucIconCanvas& m_canvas;
};

class ColorSelectorOptions {
 public:
  static constexpr int kTool = ToolColorSelector;
  ColorSelectorOptions(QFrame& Strip, fMain& Window);
  QWidget* FirstOption() const { return nullptr; }
  // Only a 32-bit pixel has an alpha to pick.
  void ShowState(const tStripState& State);

  QCheckBox* chkPickAlpha = nullptr;
};

class HotSpotOptions {
 public:
  static constexpr int kTool = ToolSetHotSpot;
  HotSpotOptions(QFrame& Strip, fMain& Window);
  QWidget* FirstOption() const { return nullptr; }
  // The current format's hot spot as "x,y".
  void ShowState(const tStripState& State);
  // The value sits beside the caption, which the interface font may make
  // wider than its designed 84 pixels.
  void CaptionsFitted();

  QLabel* lblHotSpot = nullptr;
  QLabel* lblHotSpotV = nullptr;
};
