#pragma once

#include "toolkit/Controls.h"

#include <QColor>
#include <QFont>

namespace larderwick {

inline const QColor White{0xFF, 0xFF, 0xFF};
inline const QColor NoticeRed{0xC0, 0x00, 0x00};
inline const toolkit::Colours OnWhite{QColor(), White};

// The bold fonts of the windows' controls. Frame captions take the
// window's own font, toolkit::WindowFont().
QFont CourierNew(qreal points, toolkit::FontSlant slant = toolkit::FontSlant::Upright);
QFont ButtonFont();

} // namespace larderwick
