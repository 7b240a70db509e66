// Pixel effects on 32-bit bitmaps (blue, green, red, alpha with straight
// alpha), applied in place: the enhance effects that look at each pixel's
// neighbours, the colour effects and the alpha effects. Every routine leaves
// alone a bitmap that holds no image or whose image is not 32 bits per pixel.
#pragma once

#include <cstdint>

class cDIB;

namespace mARGBFilter {

// Blurs blue, green and red with the pixel's six neighbours left, right,
// above, below, upper-left and lower-right; transparent neighbours do not
// count. The pixel itself weighs 101 - Amount (the menu passes 75). Does
// nothing for an Amount above 100, which would leave no weight to divide by.
void Soften(cDIB& oDIB, int Amount);
// Sharpens blue, green and red against the nine pixels of the 3 x 3
// neighbourhood, the pixel itself included; transparent ones do not count. The
// pixel weighs 109 - Amount (the menu passes 75). Does nothing unless that
// weight is above 9, since a smaller one can leave nothing to divide by.
void Sharpen(cDIB& oDIB, int Amount);
// Crimmins speckle removal: four in-place passes over the interior pixels
// (below/above, left/right, lower-left/upper-right, upper-left/lower-right).
void Despeckle(cDIB& oDIB);

// Gives every pixel, transparent ones included, the hue and saturation of
// Color (0x00BBGGRR) at the value of its own luma; alpha stays.
void Colorize(cDIB& oDIB, uint32_t Color);
// Red, green and blue become (299 R + 587 G + 114 B) \ 1000; alpha stays.
void GreyScale(cDIB& oDIB);
// Inverts the colours of every pixel that is not fully transparent.
void Negative(cDIB& oDIB);

// Puts a soft black shadow, made from the blurred alpha channel, under the
// image at (OffsetX, OffsetY) in image coordinates (x right, y down), its
// alpha scaled by Opacity / 100. "阴影" passes (1, 1, 75), "模糊阴影" (0, 0, 100).
void DropShadow(cDIB& oDIB, int OffsetX, int OffsetY, int Opacity);
// Alpha falls off linearly from the top row (kept) to the bottom row (fully
// transparent). An image one row high has no slope and is left unchanged.
void Fade(cDIB& oDIB);
// Halves the alpha of the bottom row and of every second row above it.
void Scanlines(cDIB& oDIB);

// Hue in degrees, saturation and value in percent. For a grey (max = min) H
// and S are left as they were; V is always set.
void pvRGBToHSV(int R, int G, int B, int& H, int& S, int& V);

}  // namespace mARGBFilter
