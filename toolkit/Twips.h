#pragma once

#include <QRect>

namespace larderwick::toolkit {

// A place in twips (1440 to the inch): left, top, width, height.
struct TwipsRect {
    int Left;
    int Top;
    int Width;
    int Height;
};

// Twips to device-independent pixels through the screen's logical DPI:
// 15 twips a pixel at 96 DPI. Qt's own high-DPI scaling then scales
// geometry and point-sized fonts together.
int TwipsToPixels(int twips);
QRect TwipsToPixels(const TwipsRect& rect);

} // namespace larderwick::toolkit
