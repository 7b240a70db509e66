// The drawing-tool engine: holds every setting of the drawing tools and does
// every pixel edit of a format's colour bitmap (XOR) and mask (AND). It keeps
// no reference to the bitmaps it is handed, raises no events and validates no
// setting; callers pass the bitmaps to change in place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "imaging/cDIB.h"
#include "platform/Raster.h"

class cRect;

// A stroke point in image coordinates (fractions allowed).
struct PointF {
  float x = 0;
  float y = 0;
};

enum PaintTarget : int {
  PaintTargetColor = 0,  // colour bitmap below 32 bits per pixel; never antialiased
  PaintTargetARGB = 1,   // a 32-bit bitmap; the only target that antialiases and keeps alpha
  PaintTargetMask = 2,   // the 1-bit mask of a format below 32 bits per pixel
};

enum PixelMaskMode : int {
  PixelMaskAll = 0,   // "Paint all pixels"
  PixelMaskEven = 1,  // "Paint even pixels": only x + y odd
  PixelMaskOdd = 2,   // "Paint odd pixels": only x + y even
};

enum ShapeKind : int {
  ShapeRectangle = 0,       // "Rectangle"
  ShapeRectangleSolid = 1,  // "Rectangle solid"
  ShapeEllipse = 2,         // "Ellipse"
  ShapeEllipseSolid = 3,    // "Ellipse solid"
};

// The text tool's font; the main window changes it through the engine's getter.
struct StdFont {
  std::string Name;
  float Size = 8.25f;  // points
  bool Bold = false;
  bool Italic = false;
};

// Pixels of a bitmap addressed in place. View row r is image row Height - 1 - r;
// the view never owns or frees the memory.
struct tByteView {
  uint8_t* Bits = nullptr;
  int Stride = 0;
  int Width = 0;
  int Height = 0;
  int BPP = 0;

  explicit operator bool() const { return Bits != nullptr; }
  uint8_t* Row(int r) const { return Bits + size_t(r) * size_t(Stride); }
  uint8_t* ImageRow(int y) const { return Row(Height - 1 - y); }

  // Pixel value at image coordinates: index, 0x00RRGGBB at 24 bits, 0xAARRGGBB at 32.
  uint32_t Get(int x, int y) const { return platform::ReadRowValue(ImageRow(y), x, BPP); }
  void Set(int x, int y, uint32_t v) const { platform::WriteRowValue(ImageRow(y), x, BPP, v); }
};

// The colour (0x00RRGGBB) each pixel value of a bitmap shows, as reading the
// pixel through its drawing surface reports it: indexed values through the
// colour table (black beyond its end), 24- and 32-bit values without alpha.
// Built once per operation so that pixel loops look colours up in place.
class tValueColors {
 public:
  explicit tValueColors(const cDIB& oDIB) {
    const platform::DibSection* d = oDIB.hDIB();
    m_BPP = d ? d->BPP() : 0;
    if (m_BPP >= 1 && m_BPP <= 8)
      for (uint32_t v = 0; v < (1u << m_BPP); ++v) m_Table[v] = d->ColorOfValue(v) & 0xFFFFFFu;
  }
  uint32_t operator()(uint32_t v) const { return m_BPP <= 8 ? m_Table[v & 0xFFu] : v & 0xFFFFFFu; }

 private:
  int m_BPP = 0;
  uint32_t m_Table[256] = {};
};

class cIconCanvasEx {
 public:
  cIconCanvasEx();
  ~cIconCanvasEx();
  cIconCanvasEx(const cIconCanvasEx&) = delete;
  cIconCanvasEx& operator=(const cIconCanvasEx&) = delete;

  // ---- Settings (the setters store the value as it is) ----
  uint32_t ColorScreen() const { return m_ColorScreen; }
  void SetColorScreen(uint32_t New_ColorScreen) { m_ColorScreen = New_ColorScreen; }
  void SetIsAScreen(bool New_IsAScreen) { m_IsAScreen = New_IsAScreen; }
  bool IsAScreen() const { return m_IsAScreen; }
  void SetIsBScreen(bool New_IsBScreen) { m_IsBScreen = New_IsBScreen; }
  bool IsBScreen() const { return m_IsBScreen; }
  void SetColorLngA(uint32_t New_ColorLngA) { m_ColorLngA = New_ColorLngA; }
  uint32_t ColorLngA() const { return m_ColorLngA; }
  void SetColorLngB(uint32_t New_ColorLngB) { m_ColorLngB = New_ColorLngB; }
  uint32_t ColorLngB() const { return m_ColorLngB; }
  void SetColorIdxA(uint8_t New_ColorIdxA) { m_ColorIdxA = New_ColorIdxA; }
  uint8_t ColorIdxA() const { return m_ColorIdxA; }
  void SetColorIdxB(uint8_t New_ColorIdxB) { m_ColorIdxB = New_ColorIdxB; }
  uint8_t ColorIdxB() const { return m_ColorIdxB; }
  void SetSwapColors(bool New_SwapColors) { m_SwapColors = New_SwapColors; }
  bool SwapColors() const { return m_SwapColors; }
  void SetStraightLineWidth(int New_StraightLineWidth) { m_StraightLineWidth = New_StraightLineWidth; }
  int StraightLineWidth() const { return m_StraightLineWidth; }
  void SetPixelMask(int New_PixelMask) { m_PixelMask = New_PixelMask; }
  int PixelMask() const { return m_PixelMask; }
  void SetBrushLineWidth(int New_BrushLineWidth) { m_BrushLineWidth = New_BrushLineWidth; }
  int BrushLineWidth() const { return m_BrushLineWidth; }
  void SetEraserBrushLineWidth(int New_EraserBrushLineWidth) { m_EraserBrushLineWidth = New_EraserBrushLineWidth; }
  int EraserBrushLineWidth() const { return m_EraserBrushLineWidth; }
  void SetShapeLineWidth(int New_ShapeLineWidth) { m_ShapeLineWidth = New_ShapeLineWidth; }
  int ShapeLineWidth() const { return m_ShapeLineWidth; }
  void SetShape(int New_Shape) { m_Shape = New_Shape; }
  int Shape() const { return m_Shape; }
  void SetAlpha(uint8_t New_Alpha) { m_Alpha = New_Alpha; }
  uint8_t Alpha() const { return m_Alpha; }
  void SetEraserTolerance(uint8_t New_EraserTolerance) { m_EraserTolerance = New_EraserTolerance; }
  uint8_t EraserTolerance() const { return m_EraserTolerance; }
  void SetFillToleranceA(uint8_t New_FillToleranceA) { m_FillToleranceA = New_FillToleranceA; }
  uint8_t FillToleranceA() const { return m_FillToleranceA; }
  void SetFillToleranceH(int New_FillToleranceH) { m_FillToleranceH = New_FillToleranceH; }
  int FillToleranceH() const { return m_FillToleranceH; }
  void SetFillToleranceS(int New_FillToleranceS) { m_FillToleranceS = New_FillToleranceS; }
  int FillToleranceS() const { return m_FillToleranceS; }
  void SetFillToleranceL(int New_FillToleranceL) { m_FillToleranceL = New_FillToleranceL; }
  int FillToleranceL() const { return m_FillToleranceL; }
  void SetAntialias(bool New_Antialias) { m_Antialias = New_Antialias; }
  bool Antialias() const { return m_Antialias; }
  // The setter stores the object itself; callers change the font through the getter.
  void SetFont(std::shared_ptr<StdFont> New_Font) { m_Font = std::move(New_Font); }
  const std::shared_ptr<StdFont>& Font() const { return m_Font; }
  void SetText(const std::string& New_Text) { m_Text = New_Text; }
  const std::string& Text() const { return m_Text; }
  void SetMaskImport(bool New_MaskImport) { m_MaskImport = New_MaskImport; }
  bool MaskImport() const { return m_MaskImport; }
  void SetMaskExport(bool New_MaskExport) { m_MaskExport = New_MaskExport; }
  bool MaskExport() const { return m_MaskExport; }
  void SetImport32bppOpaque(bool New_Import32bppOpaque) { m_Import32bppOpaque = New_Import32bppOpaque; }
  bool Import32bppOpaque() const { return m_Import32bppOpaque; }

  // Whether colour-table entry Index may be redefined without losing the
  // format's only black or turning screen pixels into a colour.
  bool IsPaletteBlackEntryAvailable(cDIB& oXORDIB, cDIB& oANDDIB, uint8_t Index);

  // ---- Strokes ----
  void DrawPencil(cDIB& oDIB, const std::vector<PointF>& Points, PaintTarget Target);
  void DrawStraightLine(cDIB& oDIB, float x1, float y1, float x2, float y2, PaintTarget Target);
  void DrawBrush(cDIB& oDIB, const std::vector<PointF>& Points, PaintTarget Target);

  // ---- Eraser ----
  // Region: the pixels that resemble the primary colour, computed from the
  // format before the stroke; null draws without clipping.
  void DrawEraser(cDIB& oDIB, const std::vector<PointF>& Points, PaintTarget Target, const platform::Region* Region);
  void BuildEraserRegion(cDIB& oXORDIB, cDIB& oANDDIB, std::unique_ptr<platform::Region>& Region);
  // Turns painting with the screen colour on a 32-bit image into lowered alpha.
  void ApplyScreenLayer(cDIB& oImage, cDIB& oBefore, cDIB& oLayer);

  // ---- Shapes and text ----
  void DrawShape(cDIB& oDIB, float x1, float y1, float x2, float y2, PaintTarget Target);
  void MeasureText(cDIB& oDIB, float& Width, float& Height);
  void RenderText(cDIB& oDIB, float X, float Y, float W, float H, PaintTarget Target);

  // ---- Flood fill ----
  void FloodFill(cDIB& oXORDIB, cDIB& oANDDIB, int X, int Y);

  // ---- Flips, rotations and selection bitmaps ----
  void FlipDIBHorizontal(cDIB& oDIB);
  void FlipDIBVertical(cDIB& oDIB);
  void RotateDIBLeft(cDIB& oDIB);
  void RotateDIBRight(cDIB& oDIB);
  void CropSelection(cRect& oRect, cDIB& oXORDIB, cDIB& oANDDIB);
  void MergeRect(cRect& oDstRect, cRect& oSrcRect, cDIB& oDstXOR, cDIB& oDstAND, cDIB& oSrcXOR, cDIB& oSrcAND);
  void ClearRect(cRect& oRect, cDIB& oXORDIB, cDIB& oANDDIB);

  // ---- Clipboard and mask conversions ----
  void PasteFromPrivateClipboard(cDIB& oDstXOR, cDIB& oDstAND, cDIB& oSrcXOR, cDIB& oSrcAND, cRect& oRect);
  // False, with the destination and the rectangle unchanged, when the
  // clipboard holds no readable bitmap.
  bool PasteFromClipboard(cDIB& oDstXOR, cDIB& oDstAND, cRect& oRect);
  void CopySelectionToClipboard(cDIB& oXORDIB, cDIB& oANDDIB);
  void ApplyAlphaToMask(cDIB& oDstXOR, cDIB& oDstAND, cDIB& oSrc32);
  void ApplyMaskToAlpha(cDIB& oDst32, cDIB& oANDDIB);
  void MakeOpaque(cDIB& oDIB32);
  void RebuildMaskFromAlpha(cDIB& oXORDIB, cDIB& oANDDIB);
  // Nothing is written for a pixel outside the image.
  void ReadPixelInfo(int X, int Y, cDIB& oXORDIB, cDIB& oANDDIB, int& BPP, uint8_t& R, uint8_t& G, uint8_t& B,
                     uint8_t& A, uint8_t& Index, bool& IsScreen);

  // ---- Helpers shared by the engine's sources ----
  // The painted colour (0xAARRGGBB) for a target: Which 0 is the primary
  // colour, 1 the secondary, anything else black that is not the screen colour.
  uint32_t pvGetToolColor(int Target, int Which, uint8_t Alpha) const;
  bool pvIsPrimaryScreen() const { return (m_IsAScreen && !m_SwapColors) || (m_IsBScreen && m_SwapColors); }
  bool pvIsSecondaryScreen() const { return (m_IsBScreen && !m_SwapColors) || (m_IsAScreen && m_SwapColors); }
  static uint32_t pvColorToARGB(uint32_t Color, uint8_t Alpha);
  static uint32_t pvARGBToColor(uint32_t ARGB);
  // Hue 0 to 360, saturation and value 0 to 100.
  void pvRGBToHSV(uint8_t R, uint8_t G, uint8_t B, int& H, int& S, int& V);
  // Whether a pixel may be painted under the current pixel mask.
  bool pvMayPaint(int x, int y) const;
  static tByteView pvMapDIBBytes(cDIB& oDIB);
  static void pvUnmapArray(tByteView& View) { View = tByteView(); }

 private:
  // A pen width as the drawing layer reads it: 0 or less still draws the
  // thinnest line, one pixel wide.
  static float pvPenWidth(int Width) { return Width <= 0 ? 1.0f : float(Width); }
  // Restricts coverage to the pixels the pixel mask allows; false when the
  // mask value is none of the three modes, and then nothing is drawn.
  bool pvApplyPixelMask(platform::Coverage& Cov) const;
  // Paints coverage in a tool colour onto a bitmap for one target.
  void pvPaint(cDIB& oDIB, platform::Coverage& Cov, uint32_t ARGB, PaintTarget Target, float AlphaScale = 1.0f);
  void pvStroke(cDIB& oDIB, const std::vector<PointF>& Points, PaintTarget Target, int Which, int Width,
                const platform::Region* Region);
  void pvFloodFillIndexed(cDIB& oXORDIB, cDIB& oANDDIB, int X, int Y);
  void pvFloodFill32(cDIB& oXORDIB, int X, int Y);

  uint32_t m_ColorScreen = 0;
  bool m_IsAScreen = false;
  bool m_IsBScreen = false;
  uint32_t m_ColorLngA = 0;
  uint32_t m_ColorLngB = 0xFFFFFF;
  uint8_t m_ColorIdxA = 0;
  uint8_t m_ColorIdxB = 1;
  bool m_SwapColors = false;
  int m_StraightLineWidth = 1;
  int m_PixelMask = PixelMaskAll;
  int m_BrushLineWidth = 1;
  int m_EraserBrushLineWidth = 1;
  int m_ShapeLineWidth = 0;
  int m_Shape = ShapeRectangle;
  uint8_t m_Alpha = 255;
  uint8_t m_EraserTolerance = 0;
  uint8_t m_FillToleranceA = 0;
  int m_FillToleranceH = 0;
  int m_FillToleranceS = 0;
  int m_FillToleranceL = 0;
  bool m_Antialias = false;
  std::shared_ptr<StdFont> m_Font;
  std::string m_Text;
  bool m_MaskImport = false;
  bool m_MaskExport = false;
  bool m_Import32bppOpaque = false;

  uint32_t m_Pow2[32] = {};
  bool m_HSVReady = false;
  float m_HSV_V[256] = {};
  float m_HSV_D[256] = {};
  // Sub-pixel nudges chosen afresh by each line and shape call.
  float m_o1 = 0;
  float m_o2 = 0;
};
