#pragma once

#include <QIcon>
#include <QImage>

namespace larderwick {

// The program's own icon drawings, one a window design. Each is painted in
// 16 colours at 16 x 16 and 32 x 32 pixels (and larger for the desktop).
enum class IconDesign {
    IndexCard,     // main menu, and the program's icon on the desktop
    ClippedNote,   // adding a recipe
    FilingDrawer,  // choosing a recipe
    WritingHand,   // editing a recipe
    EraserPencil,  // deleting a recipe
    Exclamation,   // notices
};

QImage DrawIcon(IconDesign design, int size);

// A window icon holding the 16 x 16 and 32 x 32 drawings.
QIcon WindowIcon(IconDesign design);

} // namespace larderwick
