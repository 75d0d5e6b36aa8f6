// Writes the program's icon into the hicolor theme layout for installation:
//   larderwick-render-icons OUTDIR SIZE...   -> OUTDIR/<n>x<n>/apps/<id>.png
// where the size "scalable" gives OUTDIR/scalable/apps/<id>.svg, the same
// drawing as vectors; <id> is the program's component id.
// and, for looking the drawings over, every design on one enlarged sheet:
//   larderwick-render-icons --sheet FILE.png
#include "Icons.h"

#include <QBuffer>
#include <QDir>
#include <QGuiApplication>
#include <QPainter>
#include <QSaveFile>
#include <QStringList>
#include <QSvgGenerator>
#include <QTextStream>

#include <array>

namespace {

QTextStream& Err()
{
    static QTextStream err(stderr);
    return err;
}

const QString IconName = QStringLiteral("org.larderwick.recipefile");

// The drawing's own grid is 32 units; the SVG keeps it at 256, the largest
// PNG, so that both show the same picture at that size.
constexpr int SvgSize = 256;

bool WriteSvg(const QString& file)
{
    QBuffer svg;
    QSvgGenerator generator;
    generator.setOutputDevice(&svg);
    generator.setSize(QSize(SvgSize, SvgSize));
    generator.setViewBox(QRect(0, 0, SvgSize, SvgSize));
    generator.setResolution(96);
    generator.setTitle(QStringLiteral("Larderwick Recipe File"));
    generator.setDescription(QStringLiteral("An index card"));
    QPainter painter;
    if (!painter.begin(&generator)) {
        Err() << "cannot draw the SVG" << Qt::endl;
        return false;
    }
    larderwick::PaintIcon(painter, larderwick::IconDesign::IndexCard, SvgSize);
    painter.end();
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(svg.data()) != svg.size() || !out.commit()) {
        Err() << "cannot write " << file << ": " << out.errorString() << Qt::endl;
        return false;
    }
    return true;
}

bool WriteThemeIcons(const QString& outDir, const QStringList& sizes)
{
    for (const QString& text : sizes) {
        if (text == QStringLiteral("scalable")) {
            const QString dir = outDir + QStringLiteral("/scalable/apps");
            if (!QDir().mkpath(dir)) {
                Err() << "cannot create " << dir << Qt::endl;
                return false;
            }
            if (!WriteSvg(dir + QLatin1Char('/') + IconName + QStringLiteral(".svg"))) {
                return false;
            }
            continue;
        }
        bool ok = false;
        const int size = text.toInt(&ok);
        if (!ok || size <= 0) {
            Err() << "not a size: " << text << Qt::endl;
            return false;
        }
        const QString dir = QStringLiteral("%1/%2x%2/apps").arg(outDir).arg(size);
        if (!QDir().mkpath(dir)) {
            Err() << "cannot create " << dir << Qt::endl;
            return false;
        }
        const QString file = dir + QLatin1Char('/') + IconName + QStringLiteral(".png");
        if (!larderwick::DrawIcon(larderwick::IconDesign::IndexCard, size).save(file, "PNG")) {
            Err() << "cannot write " << file << Qt::endl;
            return false;
        }
    }
    return true;
}

bool WriteSheet(const QString& file)
{
    using larderwick::IconDesign;
    const std::array designs{IconDesign::IndexCard,   IconDesign::ClippedNote,  IconDesign::FilingDrawer,
                             IconDesign::WritingHand, IconDesign::EraserPencil, IconDesign::Exclamation};
    // Each row: 16 and 32 enlarged without smoothing to show their pixels,
    // then 24, 48 and 128 as they are.
    struct Cell {
        int size;
        int zoom;
    };
    const std::array cells{Cell{16, 8}, Cell{32, 4}, Cell{24, 1}, Cell{48, 1}, Cell{128, 1}};
    const int gap = 8, rowHeight = 128;
    int width = gap;
    for (const Cell& cell : cells) {
        width += cell.size * cell.zoom + gap;
    }
    QImage sheet(width, gap + int(designs.size()) * (rowHeight + gap), QImage::Format_ARGB32);
    sheet.fill(QColor(0xE0, 0xE0, 0xE0));
    QPainter painter(&sheet);
    int y = gap;
    for (IconDesign design : designs) {
        int x = gap;
        for (const Cell& cell : cells) {
            const QImage icon = larderwick::DrawIcon(design, cell.size);
            painter.drawImage(QRect(x, y, cell.size * cell.zoom, cell.size * cell.zoom), icon);
            x += cell.size * cell.zoom + gap;
        }
        y += rowHeight + gap;
    }
    painter.end();
    return sheet.save(file, "PNG");
}

} // namespace

int main(int argc, char* argv[])
{
    QGuiApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.size() == 2 && args.first() == QStringLiteral("--sheet")) {
        return WriteSheet(args.at(1)) ? 0 : 1;
    }
    if (args.size() < 2) {
        Err() << "usage: larderwick-render-icons OUTDIR SIZE|scalable... | --sheet FILE" << Qt::endl;
        return 2;
    }
    const QString outDir = args.takeFirst();
    return WriteThemeIcons(outDir, args) ? 0 : 1;
}
