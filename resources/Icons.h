#pragma once

#include <QIcon>
#include <QImage>

class QPainter;

namespace larderwick {

// The program's own icon drawings, one a window design. Each is painted in
// 16 colours at 16 x 16 and 32 x 32 pixels (and larger for the desktop).
enum class IconDesign {
    IndexCard, // main menu, and the program's icon on the desktop
    ClippedNote, // adding a recipe
    FilingDrawer, // choosing a recipe
    WritingHand, // editing a recipe
    EraserPencil, // deleting a recipe
    Exclamation, // notices
};

QImage DrawIcon(IconDesign design, int size);

// Paints a design into the size x size square at the origin of the painter's
// device, as DrawIcon does before snapping small sizes to the palette; for
// devices other than images, such as the scalable icon's SVG.
void PaintIcon(QPainter& painter, IconDesign design, int size);

// The sizes a window icon offers: the 16 and 32 pixel drawings and the large
// ones a HiDPI desktop shows.
inline constexpr int WindowIconSizes[] = {16, 32, 48, 64, 128, 256};

// A window icon drawn at the size asked for when it is asked for; it lists
// WindowIconSizes.
QIcon WindowIcon(IconDesign design);

} // namespace larderwick
