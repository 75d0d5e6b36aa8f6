#include "Printing.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QLocale>
#include <QPainter>
#include <QPdfWriter>
#include <QPixmap>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QWidget>

#include <functional>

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

// Hands a PDF to the default printer's queue through CUPS. `render` writes
// the pages to the path given for a printer of that page size; `what`
// names them in the messages ("the page", "the pages").
QString SubmitToDefaultPrinter(const QString& title, const QString& what,
                               const std::function<bool(const QPrinterInfo&, const QString&)>& render)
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
    const QString pdfPath = spool.filePath(QStringLiteral("pages.pdf"));
    if (!spool.isValid() || !render(printerInfo, pdfPath))
        return QStringLiteral("The %1 for \"%2\" could not be made ready.").arg(what, printerName);

    if (cups.Print(printerName.toUtf8().constData(), QFile::encodeName(pdfPath).constData(),
                   title.toUtf8().constData(), 0, nullptr)
        == 0) {
        QString reason = QString::fromUtf8(cups.LastError()).trimmed();
        if (!reason.endsWith(u'.'))
            reason += u'.';
        return QStringLiteral("The printer \"%1\" did not take the %2: %3").arg(printerName, what, reason);
    }
    return QString();
}

// The document laid out on pages of the printer's paint area, each drawn
// by the text document itself; a line of text is never cut by a page's end.
// A page number stands below the text when there is more than one page.
bool PaintPages(QTextDocument& document, QPagedPaintDevice& device)
{
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    const QRectF area = device.pageLayout().paintRectPixels(device.logicalDpiY());
    const QFontMetricsF footer(document.defaultFont(), &device);
    const qreal footerHeight = 2 * footer.height();
    document.documentLayout()->setPaintDevice(&device);
    document.setPageSize(QSizeF(area.width(), area.height() - footerHeight));
    const int pages = document.pageCount();
    for (int page = 0; page < pages; ++page) {
        if (page > 0 && !device.newPage())
            return false;
        painter.save();
        const QRectF shown(0, page * document.pageSize().height(), area.width(),
                           document.pageSize().height());
        painter.translate(0, -shown.top());
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = shown;
        context.palette.setColor(QPalette::Text, Qt::black);
        document.documentLayout()->draw(&painter, context);
        painter.restore();
        if (pages > 1) {
            painter.setFont(document.defaultFont());
            painter.setPen(Qt::black);
            painter.drawText(QRectF(0, area.height() - footer.height(), area.width(), footer.height()),
                             Qt::AlignHCenter | Qt::AlignBottom,
                             QStringLiteral("Page %1 of %2").arg(page + 1).arg(pages));
        }
    }
    return painter.end();
}

// The printer's default paper; with no printer, A4 or Letter by the locale.
QPageSize PaperOf(const QPrinterInfo& printer)
{
    if (!printer.isNull() && printer.defaultPageSize().isValid())
        return printer.defaultPageSize();
    return QPageSize(QLocale().measurementSystem() == QLocale::ImperialUSSystem ? QPageSize::Letter
                                                                                : QPageSize::A4);
}

bool WritePages(QTextDocument& document, const QString& title, const QPageSize& paper, QPdfWriter& writer)
{
    writer.setTitle(title);
    writer.setPageSize(paper);
    writer.setPageMargins(QMarginsF(20, 20, 20, 20), QPageLayout::Millimeter);
    return PaintPages(document, writer);
}

} // namespace

QString PrintWindowImage(QWidget& window)
{
    return SubmitToDefaultPrinter(window.windowTitle(), QStringLiteral("page"),
                                  [image = window.grab(), title = window.windowTitle()](
                                      const QPrinterInfo& printer, const QString& pdfPath) {
                                      return RenderPage(image, printer, title, pdfPath);
                                  });
}

QString PrintDocument(QTextDocument& document, const QString& title)
{
    return SubmitToDefaultPrinter(title, QStringLiteral("pages"),
                                  [&document, &title](const QPrinterInfo& printer, const QString& pdfPath) {
                                      QPdfWriter writer(pdfPath);
                                      return WritePages(document, title, PaperOf(printer), writer);
                                  });
}

QByteArray DocumentPdf(QTextDocument& document, const QString& title)
{
    QBuffer buffer;
    if (!buffer.open(QIODevice::WriteOnly))
        return QByteArray();
    {
        QPdfWriter writer(&buffer);
        if (!WritePages(document, title, PaperOf(QPrinterInfo::defaultPrinter()), writer))
            return QByteArray();
    }
    return buffer.data();
}

} // namespace larderwick::toolkit
