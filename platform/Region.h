// Window regions: the shape a control's window takes on screen, given to the
// widget as its mask. Outside the region the window shows what lies behind it
// and takes no mouse input.
#pragma once

#include <QRegion>

class QWidget;

namespace platform {

// The pixels from (left, top) up to but not including (right, bottom).
QRegion CreateRectRgn(int left, int top, int right, int bottom);

// A rectangle with corners rounded by an ellipse of ellipseWidth x
// ellipseHeight pixels. As with the classic call, the region stops one pixel
// short of right and bottom: it covers left to right - 2 and top to bottom - 2.
// A corner pixel belongs to it when its centre lies within the ellipse whose
// radii are one pixel short of half the ellipse's sides, so an ellipse of 3
// cuts the one outermost pixel of each corner and larger ones cut more.
QRegion CreateRoundRectRgn(int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight);

// Gives the window its region (an empty region shows the whole window).
void SetWindowRgn(QWidget& window, const QRegion& region);

}  // namespace platform
