#include "Twips.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>

namespace larderwick::toolkit {

namespace {
constexpr double TwipsPerInch = 1440.0;

double LogicalDpi()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->logicalDotsPerInchY() : 96.0;
}
} // namespace

int TwipsToPixels(int twips)
{
    return static_cast<int>(std::lround(twips * LogicalDpi() / TwipsPerInch));
}

QRect TwipsToPixels(const TwipsRect& rect)
{
    // Convert the edges, not the sizes, so that controls that touch in
    // twips still touch in pixels.
    const int left = TwipsToPixels(rect.Left);
    const int top = TwipsToPixels(rect.Top);
    return QRect(left, top, TwipsToPixels(rect.Left + rect.Width) - left,
                 TwipsToPixels(rect.Top + rect.Height) - top);
}

} // namespace larderwick::toolkit
