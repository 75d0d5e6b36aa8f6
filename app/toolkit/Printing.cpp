/*
 * Prints a picture of a window, as large as fits, on the default printer, or returns a message
 * saying why it could not.
 */
#include "Printing.h"

#include <QPainter>
#include <QPixmap>
#include <QPrinter>
#include <QPrinterInfo>
#include <QWidget>

namespace larderwick::toolkit {

Outcome<void> PrintWindowImage(QWidget& window)
{
    const QPrinterInfo printerInfo = QPrinterInfo::defaultPrinter();
    if (printerInfo.isNull())
        return Outcome<void>::Failure(
            QStringLiteral("There is no default printer. Set one up in the system's printer "
                           "settings and try again."));

    const QPixmap image = window.grab();
    QPrinter printer(printerInfo, QPrinter::HighResolution);
    printer.setDocName(window.windowTitle());
    printer.setFullPage(false);

    QPainter painter;
    if (!painter.begin(&printer))
        return Outcome<void>::Failure(
            QStringLiteral("The printer \"%1\" could not be started.").arg(printerInfo.printerName()));

    const QRectF page = printer.pageLayout().paintRectPixels(printer.resolution());
    QSizeF size = image.deviceIndependentSize();
    // With full page off, the origin is the printable area's corner. An 800 by 600 window on a
    // 4800 by 6800 area grows six times, to 4800 by 3600.
    size.scale(page.size(), Qt::KeepAspectRatio);
    painter.drawPixmap(QRectF(QPointF(0, 0), size), image, QRectF(image.rect()));
    // Ending the painter finishes the job, so the printer's state is read after it.
    if (!painter.end() || printer.printerState() == QPrinter::Error)
        return Outcome<void>::Failure(
            QStringLiteral("The printer \"%1\" did not take the page.").arg(printerInfo.printerName()));
    return {};
}

} // namespace larderwick::toolkit
