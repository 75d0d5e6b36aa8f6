#include "Printing.h"

#include <QPainter>
#include <QPixmap>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTemporaryDir>
#include <QWidget>

#include <dlfcn.h>

namespace larderwick::toolkit {

namespace {

// Qt's CUPS print engine reports success even when the queue refuses the
// job. So the page is rendered to a PDF here and handed to CUPS, which
// answers with a job number or the reason it took none. The library is
// the one Qt's print support has loaded already to find the printer; it is
// looked up at print time so that start-up links nothing more.
struct Cups {
    using PrintFile = int (*)(const char* printer, const char* file, const char* title, int optionCount,
                              void* options);
    using LastErrorString = const char* (*)();

    PrintFile Print = nullptr;
    LastErrorString LastError = nullptr;

    static Cups Load()
    {
        Cups cups;
        void* library = dlopen("libcups.so.2", RTLD_NOW | RTLD_NOLOAD);
        if (!library)
            library = dlopen("libcups.so.2", RTLD_NOW);
        if (library) {
            cups.Print = reinterpret_cast<PrintFile>(dlsym(library, "cupsPrintFile"));
            cups.LastError = reinterpret_cast<LastErrorString>(dlsym(library, "cupsLastErrorString"));
        }
        return cups;
    }
};

bool RenderPage(const QPixmap& image, const QPrinterInfo& printerInfo, const QString& title,
                const QString& pdfPath)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdfPath);
    printer.setDocName(title);
    printer.setPageSize(printerInfo.defaultPageSize());

    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    const QRectF page = printer.pageLayout().paintRectPixels(printer.resolution());
    QSizeF size = image.deviceIndependentSize();
    size.scale(page.size(), Qt::KeepAspectRatio);
    painter.drawPixmap(QRectF(QPointF(0, 0), size), image, QRectF(image.rect()));
    return painter.end();
}

} // namespace

QString PrintWindowImage(QWidget& window)
{
    const QPrinterInfo printerInfo = QPrinterInfo::defaultPrinter();
    if (printerInfo.isNull())
        return QStringLiteral("There is no default printer. Set one up in the system's printer "
                              "settings and try again.");
    const QString printerName = printerInfo.printerName();
    const Cups cups = Cups::Load();
    if (!cups.Print || !cups.LastError)
        return QStringLiteral("The printing system (CUPS) cannot be reached, so nothing went to \"%1\".")
            .arg(printerName);

    const QTemporaryDir spool;
    const QString pdfPath = spool.filePath(QStringLiteral("page.pdf"));
    if (!spool.isValid() || !RenderPage(window.grab(), printerInfo, window.windowTitle(), pdfPath))
        return QStringLiteral("The page for \"%1\" could not be made ready.").arg(printerName);

    if (cups.Print(printerName.toUtf8().constData(), QFile::encodeName(pdfPath).constData(),
                   window.windowTitle().toUtf8().constData(), 0, nullptr)
        == 0) {
        QString reason = QString::fromUtf8(cups.LastError()).trimmed();
        if (!reason.endsWith(u'.'))
            reason += u'.';
        return QStringLiteral("The printer \"%1\" did not take the page: %2").arg(printerName, reason);
    }
    return QString();
}

} // namespace larderwick::toolkit
