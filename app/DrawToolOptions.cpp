/*
 * Builds the controls of each drawing tool's option strip and ties each control to a getter and
 * setter pair of the drawing engine. A control starts at the engine's value and writes back to it
 * on every change. Every starting value is set before its signal is connected, so building a strip
 * never writes to the engine. The engine therefore needs its values, from SetStartOptions, before
 * any strip is built, because no control reads them again. ShowState methods then enable controls
 * by the format's bit depth and the clipboard, and leave them alone while there is no format.
 */
#include "app/DrawToolOptions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFontDatabase>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <string>

#include "app/DrawToolStrip.h"
#include "app/fMain.h"
#include "app/fMainCommands.h"
#include "app/mMain.h"
#include "app/mMisc.h"
#include "platform/NumericText.h"
#include "platform/Resources.h"
#include "widgets/ucToolbar.h"
#include "widgets/ucUpDownBox.h"

namespace {

// The lists, up-down boxes and text box share this height, so they fill one row of the strip at y
// 0.
constexpr int kComboHeight = 21;
// Item k of a width list is a width of 2k + 1 pixels, the number it shows.
const QStringList kWidths = {"1", "3", "5", "7", "9"};
// The size list runs from 5 to 72 inclusive, 68 entries, and the starting size 8 is one of them,
// so the list can show it.
constexpr int kFirstFontSize = 5, kLastFontSize = 72;
constexpr float kStartFontSize = 8;
constexpr char kStartFace[] = "Tahoma";

// The strip owns the box as its Qt parent; only its place is set here, and its size is fitted to
// the caption when the strip shows.
QCheckBox* Check(QFrame& strip, const char* caption, int x, int y) {
  auto* c = new QCheckBox(QString::fromUtf8(caption), &strip);
  c->move(x, y);
  return c;
}

QLabel* Label(QFrame& strip, const char* caption, int x, int y) {
  auto* l = new QLabel(QString::fromUtf8(caption), &strip);
  l->move(x, y);
  return l;
}

// A drop-down list that cannot be typed into.
QComboBox* List(QFrame& strip, int x, int width) {
  auto* c = new QComboBox(&strip);
  c->setEditable(false);
  c->setGeometry(x, 0, width, kComboHeight);
  return c;
}

// The box is made before any handler is connected, so even a SetValue here reaches no engine
// setter.
ucUpDownBox* UpDown(QFrame& strip, int x, int max, int value) {
  auto* u = new ucUpDownBox(&strip);
  u->setGeometry(x, 0, 50, kComboHeight);
  u->SetAlignment(2);
  u->SetMin(0);
  u->SetMax(max);
  if (u->Value() != value) u->SetValue(value);
  return u;
}

// A width list at the engine's width, which it sets and shows on the canvas.
QComboBox* WidthList(QFrame& strip, int x, ucIconCanvas& canvas, int (cIconCanvasEx::*width)() const,
                     void (cIconCanvasEx::*setWidth)(int)) {
  QComboBox* list = List(strip, x, 51);
  list->addItems(kWidths);
  // Width w shows at index (w - 1) / 2, clamped to the list: width 5 gives index 2 ("5"), width 4
  // gives 1 ("3") and width 20 gives 9, clamped to 4 ("9"). It is set before the connection below,
  // so it never writes back.
  list->setCurrentIndex(std::clamp(((canvas.CanvasEx.*width)() - 1) / 2, 0, int(kWidths.size()) - 1));
  // The list is the connection's context, so the connection ends with the list; the canvas is held
  // by reference and must outlive it.
  QObject::connect(list, &QComboBox::currentIndexChanged, list, [&canvas, list, setWidth] {
    (canvas.CanvasEx.*setWidth)(2 * list->currentIndex() + 1);
    canvas.Refresh(true);
  });
  return list;
}

// An up-down box at the engine's value, which it sets.
template <class V>
ucUpDownBox* ToleranceBox(QFrame& strip, int x, int max, cIconCanvasEx& engine, V (cIconCanvasEx::*value)() const,
                          void (cIconCanvasEx::*setValue)(V)) {
  // The engine's value goes to the box as an int and comes back converted to V, so each engine
  // value must fit between 0 and max.
  ucUpDownBox* box = UpDown(strip, x, max, int((engine.*value)()));
  QObject::connect(box, &ucUpDownBox::Change, box, [&engine, box, setValue] { (engine.*setValue)(V(box->Value())); });
  return box;
}

// A check box at the engine's switch, which it sets.
QCheckBox* SwitchBox(QFrame& strip, const char* caption, int x, cIconCanvasEx& engine,
                     bool (cIconCanvasEx::*on)() const, void (cIconCanvasEx::*setOn)(bool)) {
  QCheckBox* box = Check(strip, caption, x, 4);
  // toggled fires only on a change and is connected after this, so setting the starting state
  // calls no setter.
  box->setChecked((engine.*on)());
  QObject::connect(box, &QCheckBox::toggled, box, [&engine, setOn](bool checked) { (engine.*setOn)(checked); });
  return box;
}

// Selects the whole text whenever the box takes the focus.
class SelectAllOnFocus : public QObject {
 public:
  // Parented to the box, the filter is deleted with it and needs no other owner.
  explicit SelectAllOnFocus(QLineEdit* box) : QObject(box), m_box(box) { box->installEventFilter(this); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // Returning the base result lets the focus event go on to the box as usual; the filter only
    // adds the selection.
    if (watched == m_box && event->type() == QEvent::FocusIn) m_box->setSelection(0, int(m_box->text().size()));
    return QObject::eventFilter(watched, event);
  }

 private:
  QLineEdit* m_box;
};

// The size list holds whole numbers of points.
void TakeFontSize(StdFont& font, const QComboBox& sizes) {
  // When the text does not parse, the font keeps its size. A list entry "12" gives 12.0, exactly,
  // since the entries are whole numbers.
  double size = 0;
  if (platform::ParseNumber(sizes.currentText().toStdString(), size)) font.Size = float(size);
}

// The face list offers a family where one of its foundries has an outline face.
bool HasOutlineFace(const std::string& Face) {
  // Names are compared after PlainFamilyName, so any listed family whose plain name matches
  // counts. It returns true at the first non-private, smoothly scalable match and false when none
  // is found.
  for (const QString& family : QFontDatabase::families())
    if (!QFontDatabase::isPrivateFamily(family) && PlainFamilyName(family.toStdString()) == Face &&
        QFontDatabase::isSmoothlyScalable(family))
      return true;
  return false;
}

}  // namespace

// Width 1 puts every width list at index 0, and size 8 is one entry of the size list. When the
// face test fails, the engine's face name is left as it was.
void SetStartOptions(cIconCanvasEx& Engine) {
  Engine.SetStraightLineWidth(1);
  Engine.SetBrushLineWidth(1);
  Engine.SetEraserBrushLineWidth(1);
  Engine.SetShapeLineWidth(1);
  Engine.SetShape(ShapeRectangle);
  StdFont& font = *Engine.Font();
  font.Size = kStartFontSize;
  // Only the exact face, which the face list then shows: nothing claims the
  // platform's default face is Tahoma.
  if (HasOutlineFace(kStartFace)) font.Name = kStartFace;
}

// ---- Selection frame ----

SelectionOptions::SelectionOptions(QFrame& Strip, fMain& Window) {
  cIconCanvasEx& engine = Window.ucIconCanvas->CanvasEx;
  chkImportColorBAsScreen =
      SwitchBox(Strip, "导入 B 到屏幕", 0, engine, &cIconCanvasEx::MaskImport, &cIconCanvasEx::SetMaskImport);
  chkImport32bppOpaque = SwitchBox(Strip, "不透明的", 115, engine, &cIconCanvasEx::Import32bppOpaque,
                                   &cIconCanvasEx::SetImport32bppOpaque);
  chkExportScreenAsColorB =
      SwitchBox(Strip, "导出屏幕到 B", 190, engine, &cIconCanvasEx::MaskExport, &cIconCanvasEx::SetMaskExport);
}

void SelectionOptions::ShowState(const tStripState& State) {
  // With no format, the boxes keep their last enabling.
  if (!State.HasFormat) return;
  // Importing colour B as screen needs another program's picture on the clipboard; the opaque
  // import also needs a 32-bit format, and export to B is offered only for formats below 32 bits.
  chkImportColorBAsScreen->setEnabled(State.ForeignBitmap);
  chkImport32bppOpaque->setEnabled(State.ForeignBitmap && State.Is32);
  chkExportScreenAsColorB->setEnabled(!State.Is32);
}

// ---- Straight line, brush and eraser ----

StraightLineOptions::StraightLineOptions(QFrame& Strip, fMain& Window) {
  lblStraightLineWidth = Label(Strip, "线宽", 1, 4);
  cbStraightLineWidth = WidthList(Strip, 66, *Window.ucIconCanvas, &cIconCanvasEx::StraightLineWidth,
                                  &cIconCanvasEx::SetStraightLineWidth);
}

QWidget* StraightLineOptions::FirstOption() const { return cbStraightLineWidth; }

BrushOptions::BrushOptions(QFrame& Strip, fMain& Window) {
  lblBrushLineWidth = Label(Strip, "画笔宽度", 1, 4);
  cbBrushLineWidth =
      WidthList(Strip, 66, *Window.ucIconCanvas, &cIconCanvasEx::BrushLineWidth, &cIconCanvasEx::SetBrushLineWidth);
}

QWidget* BrushOptions::FirstOption() const { return cbBrushLineWidth; }

EraserOptions::EraserOptions(QFrame& Strip, fMain& Window) {
  cIconCanvasEx& engine = Window.ucIconCanvas->CanvasEx;
  lblEraserBrushLineWidth = Label(Strip, "橡皮宽度", 1, 4);
  cbEraserBrushLineWidth = WidthList(Strip, 66, *Window.ucIconCanvas, &cIconCanvasEx::EraserBrushLineWidth,
                                     &cIconCanvasEx::SetEraserBrushLineWidth);
  lblEraserTolerance = Label(Strip, "容差", 126, 4);
  // The eraser tolerance runs from 0 to 100.
  ucEraserTolerance =
      ToleranceBox(Strip, 178, 100, engine, &cIconCanvasEx::EraserTolerance, &cIconCanvasEx::SetEraserTolerance);
}

QWidget* EraserOptions::FirstOption() const { return cbEraserBrushLineWidth; }

// ---- Shape ----

ShapeOptions::ShapeOptions(QFrame& Strip, fMain& Window) {
  ucIconCanvas& canvas = *Window.ucIconCanvas;
  lblShape = Label(Strip, "形状类型", 1, 4);
  cbShape = List(Strip, 62, 106);
  // The ShapeKind values in order.
  cbShape->addItems({"Rectangle", "Rectangle solid", "Ellipse", "Ellipse solid"});
  // The index is the engine's ShapeKind value and is set before the connection, so it is not
  // written back.
  cbShape->setCurrentIndex(canvas.CanvasEx.Shape());
  // Capturing this holds, because the options object lives in place inside its strip for as long
  // as the strip exists.
  QObject::connect(cbShape, &QComboBox::currentIndexChanged, cbShape, [this, &canvas] {
    canvas.CanvasEx.SetShape(cbShape->currentIndex());
    canvas.Refresh(true);
  });
  lblShapeLineWidth = Label(Strip, "形状宽度", 176, 4);
  cbShapeLineWidth =
      WidthList(Strip, 240, canvas, &cIconCanvasEx::ShapeLineWidth, &cIconCanvasEx::SetShapeLineWidth);
}

QWidget* ShapeOptions::FirstOption() const { return cbShape; }

// ---- Flood fill ----

FloodFillOptions::FloodFillOptions(QFrame& Strip, fMain& Window) {
  cIconCanvasEx& engine = Window.ucIconCanvas->CanvasEx;
  lblTolerance = Label(Strip, "AHSL容差", 1, 4);
  // The boxes are in order alpha (0 to 255), hue (0 to 360), saturation and lightness (0 to 100
  // each); FirstOption gives the alpha box.
  ucARGBTolerance = {
      ToleranceBox(Strip, 80, 255, engine, &cIconCanvasEx::FillToleranceA, &cIconCanvasEx::SetFillToleranceA),
      ToleranceBox(Strip, 134, 360, engine, &cIconCanvasEx::FillToleranceH, &cIconCanvasEx::SetFillToleranceH),
      ToleranceBox(Strip, 188, 100, engine, &cIconCanvasEx::FillToleranceS, &cIconCanvasEx::SetFillToleranceS),
      ToleranceBox(Strip, 242, 100, engine, &cIconCanvasEx::FillToleranceL, &cIconCanvasEx::SetFillToleranceL)};
}

QWidget* FloodFillOptions::FirstOption() const { return ucARGBTolerance[0]; }

void FloodFillOptions::ShowState(const tStripState& State) {
  if (!State.HasFormat) return;
  lblTolerance->setEnabled(State.Is32);
  // Both the caption and all four boxes follow the bit depth together.
  for (ucUpDownBox* box : ucARGBTolerance) box->SetEnabled(State.Is32);
}

// ---- Text ----

TextOptions::TextOptions(QFrame& Strip, fMain& Window) : m_canvas(*Window.ucIconCanvas) {
  cIconCanvasEx& engine = m_canvas.CanvasEx;
  StdFont& font = *engine.Font();
  // The box takes the engine's text before textChanged is connected, so the starting text is not
  // set again.
  txtText = new QLineEdit(&Strip);
  txtText->setGeometry(0, 0, 57, kComboHeight);
  // Limits typed text to 25 characters.
  txtText->setMaxLength(25);
  txtText->setText(QString::fromStdString(engine.Text()));
  new SelectAllOnFocus(txtText);

  cbFont = List(Strip, 62, 132);
  EnumFontFamilies(*cbFont);
  // The start face, exactly, when the engine draws with it; otherwise the
  // engine keeps the platform's default face, which is no choice of the list.
  const int face = cbFont->findText(kStartFace, Qt::MatchExactly | Qt::MatchCaseSensitive);
  // The face shows only when the engine's name equals the start face and the list holds that
  // exact, case-matching name. In every other case the index is -1 and nothing is selected. The
  // connection at the end comes later, so this choice calls no handler.
  cbFont->setCurrentIndex(font.Name == kStartFace ? face : -1);
  SetComboDropSize(*cbFont, 200, 300);

  cbFontSize = List(Strip, 198, 47);
  QStringList sizes;
  for (int v = kFirstFontSize; v <= kLastFontSize; ++v) sizes << QString::number(v);
  cbFontSize->addItems(sizes);
  // lround rounds the size to a list entry, so 8.0 shows "8". A size outside 5 to 72, such as 100,
  // finds no entry and leaves the list without a selection.
  cbFontSize->setCurrentIndex(cbFontSize->findText(QString::number(std::lround(font.Size))));

  ucToolbarFont = new ucToolbar(&Strip, true, BarHorizontal, BarStyleFlat);
  ucToolbarFont->move(250, -1);
  ucToolbarFont->BuildToolbar(platform::LoadResourcePicture("TB_FONT"), 0xFF00FF, 11, 13, "CC");
  ucToolbarFont->SetTooltips("Bold|Italic");
  // Bold and italic are checked before ButtonCheck is connected, so mirroring the engine calls no
  // handler.
  if (font.Bold) ucToolbarFont->CheckButton(FontBold, true);
  if (font.Italic) ucToolbarFont->CheckButton(FontItalic, true);

  QObject::connect(txtText, &QLineEdit::textChanged, txtText, [this](const QString& text) {
    m_canvas.CanvasEx.SetText(text.toStdString());
    m_canvas.Refresh(false);
  });
  QObject::connect(cbFont, &QComboBox::currentIndexChanged, cbFont, [this] { cbFont_Click(); });
  QObject::connect(cbFontSize, &QComboBox::currentIndexChanged, cbFontSize, [this] { cbFontSize_Click(); });
  QObject::connect(ucToolbarFont, &ucToolbar::ButtonCheck, ucToolbarFont,
                   [this](int, int, int, int, int) { ucToolbarFont_ButtonCheck(); });
}

QWidget* TextOptions::FirstOption() const { return txtText; }

// Picking a face takes the whole font from the controls: name, size, bold and italic. What the
// strip shows is then what the engine draws with.
void TextOptions::cbFont_Click() {
  StdFont& font = *m_canvas.CanvasEx.Font();
  font.Name = cbFont->currentText().toStdString();
  TakeFontSize(font, *cbFontSize);
  font.Bold = ucToolbarFont->IsButtonChecked(FontBold);
  font.Italic = ucToolbarFont->IsButtonChecked(FontItalic);
  m_canvas.Refresh(false);
}

// Only the size is taken; a text that does not parse leaves the engine's size unchanged.
void TextOptions::cbFontSize_Click() {
  TakeFontSize(*m_canvas.CanvasEx.Font(), *cbFontSize);
  m_canvas.Refresh(false);
}

// Both flags are read again, whichever button changed.
void TextOptions::ucToolbarFont_ButtonCheck() {
  StdFont& font = *m_canvas.CanvasEx.Font();
  font.Bold = ucToolbarFont->IsButtonChecked(FontBold);
  font.Italic = ucToolbarFont->IsButtonChecked(FontItalic);
  m_canvas.Refresh(false);
}

// ---- Colour selector ----

// The colour selector reads the box when it picks.
ColorSelectorOptions::ColorSelectorOptions(QFrame& Strip, fMain& Window) {
  // No handler is connected: the box holds its state, and the engine is not told.
  chkPickAlpha = Check(Strip, "选择不透明度", 0, 4);
}

void ColorSelectorOptions::ShowState(const tStripState& State) {
  // With no format, the box keeps its last enabling.
  if (State.HasFormat) chkPickAlpha->setEnabled(State.Is32);
}

// ---- Hot spot ----

HotSpotOptions::HotSpotOptions(QFrame& Strip, fMain& Window) {
  lblHotSpot = Label(Strip, "Hot spot coord.:", 0, 5);
  // The value label stays empty until ShowState runs with a format.
  lblHotSpotV = Label(Strip, "", 84, 5);
}

void HotSpotOptions::ShowState(const tStripState& State) {
  // A hot spot of x 3 and y 7 shows as "3,7"; with no format the last text stays.
  if (State.HasFormat) lblHotSpotV->setText(QString("%1,%2").arg(State.HotSpotX).arg(State.HotSpotY));
}

void HotSpotOptions::CaptionsFitted() {
  // The value goes 2 pixels right of the caption, but never left of 84. A caption 95 pixels wide
  // at x 0 puts it at 97; one 70 wide leaves it at 84.
  lblHotSpotV->move(std::max(84, lblHotSpot->x() + lblHotSpot->width() + 2), 5);
  // The value is 80 pixels wide and as tall as the caption, so the two share a line.
  lblHotSpotV->resize(80, lblHotSpot->height());
}
