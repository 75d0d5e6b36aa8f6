/*
 * Makes the controls' fonts through the toolkit's DesignFont; callers choose size and slant for
 * Courier New only.
 */
#include "WindowLook.h"

namespace larderwick {

QFont CourierNew(qreal points, toolkit::FontSlant slant)
{
    return toolkit::DesignFont(QStringLiteral("Courier New"), points, toolkit::FontWeight::Bold, slant);
}

QFont ButtonFont()
{
    return toolkit::DesignFont(QStringLiteral("MS Sans Serif"), 12);
}

} // namespace larderwick
