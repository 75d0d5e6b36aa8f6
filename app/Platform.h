#pragma once

#include <QString>

namespace larderwick {

// Why no window can be shown here, as one line for the user, or empty when
// the display Qt is going to use can be reached. Platforms other than X11
// and Wayland (offscreen, vnc, ...) are taken as they are.
QString DisplayUnavailable();

// When the user has chosen no platform (QT_QPA_PLATFORM unset): on a Wayland
// desktop with an X server beside it (XWayland) the X11 one, because a
// Wayland compositor places windows itself and the windows' places would not
// hold; on Wayland alone the Wayland one. Sets QT_QPA_PLATFORM to it. Gives
// why the program cannot start, in one line, when Qt's Wayland support that
// it needs is not installed; an empty text otherwise.
QString ChoosePlatform();

} // namespace larderwick
