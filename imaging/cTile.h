// One brush made from a bitmap picture (a repeating pattern), a hatch style or
// a solid colour, that fills rectangles of a drawing context from a chosen
// brush origin.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/Gdi.h"
#include "platform/Picture.h"

class cTile {
 public:
  cTile() = default;
  ~cTile() { DestroyPattern(); }
  cTile(const cTile&) = delete;
  cTile& operator=(const cTile&) = delete;

  // A pattern of the picture's pixels as 24-bit colour; a picture that is not
  // a bitmap changes nothing. True when a brush exists afterwards.
  bool CreatePatternFromStdPicture(const platform::Picture* Image);
  // Colours may be system colour values (high bit set); they are translated.
  bool CreatePatternFromHatchBrush(int BrushStyle, uint32_t Color);
  bool CreatePatternFromSolidColor(uint32_t Color);
  // Fills (X, Y) to (X + Width, Y + Height), right and bottom exclusive. The
  // pattern starts at (X, Y) when ResetBrushOrigin, else at the context's
  // origin; the origin set stays in the context.
  void Tile(platform::Dc* hdc, int X, int Y, int Width, int Height, bool ResetBrushOrigin = true);
  void DestroyPattern();

  const platform::Brush* hBrush() const { return m_brush.get(); }

 private:
  std::shared_ptr<platform::Brush> m_brush;
};
