/*
 * Builds the single brush a cTile holds, from a bitmap picture copied into 24-bit rows, a hatch
 * style or a solid colour, and fills rectangles with it. Each builder releases the old brush
 * before storing the new one. The picture path keeps the old brush when the input is not a bitmap
 * or the 24-bit copy cannot be made.
 */
#include "imaging/cTile.h"

#include "platform/SysColor.h"

using namespace platform;

bool cTile::CreatePatternFromStdPicture(const Picture* Image) {
  // A non-bitmap changes nothing, so the result only reports whether a brush already existed.
  if (GetObjectType(Image) != OBJ_BITMAP) return m_brush != nullptr;
  const DibSection& picture = *Image->bitmap;
  // The pattern holds the picture's rows as 24-bit pixels.
  auto rows = DibSection::Create(picture.Width(), picture.Height(), 24);
  if (!rows) return m_brush != nullptr;
  Dc src, dst;
  src.SelectObject(const_cast<DibSection*>(&picture));
  dst.SelectObject(rows.get());
  // The picture is copied into the 24-bit rows here, before the pattern brush is made from them.
  BitBlt(dst, 0, 0, picture.Width(), picture.Height(), src, 0, 0, SRCCOPY);
  DestroyPattern();
  m_brush = Brush::CreatePatternBrush(*rows);
  return m_brush != nullptr;
}

bool cTile::CreatePatternFromHatchBrush(int BrushStyle, uint32_t Color) {
  DestroyPattern();
  m_brush = Brush::CreateHatchBrush(BrushStyle, OleTranslateColor(Color));
  return m_brush != nullptr;
}

bool cTile::CreatePatternFromSolidColor(uint32_t Color) {
  DestroyPattern();
  m_brush = Brush::CreateSolidBrush(OleTranslateColor(Color));
  return m_brush != nullptr;
}

void cTile::Tile(Dc* hdc, int X, int Y, int Width, int Height, bool ResetBrushOrigin) {
  if (!m_brush || !hdc) return;
  if (ResetBrushOrigin) hdc->SetBrushOrgEx(X, Y);
  else hdc->SetBrushOrgEx(0, 0);
  FillRect(*hdc, RECT{X, Y, X + Width, Y + Height}, *m_brush);
}

void cTile::DestroyPattern() { m_brush.reset(); }
