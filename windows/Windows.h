#pragma once

#include "Shell.h"

#include <QColor>

namespace larderwick {

// Tells the shell how to build each of the program's windows.
void RegisterWindows(Shell& shell);

inline const QColor White{0xFF, 0xFF, 0xFF};
inline const QColor NoticeRed{0xC0, 0x00, 0x00};

} // namespace larderwick
