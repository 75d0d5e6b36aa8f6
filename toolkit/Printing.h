#pragma once

#include <QString>

class QWidget;

namespace larderwick::toolkit {

// Prints an image of the window's client area, as it shows now, on the
// system's default printer without a dialog, scaled to fit the page with its
// proportions kept and placed at the top of the page. Gives why nothing was
// printed, or an empty text when the printer took the page.
[[nodiscard]] QString PrintWindowImage(QWidget& window);

} // namespace larderwick::toolkit
