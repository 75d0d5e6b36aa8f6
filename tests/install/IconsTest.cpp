// The icon drawings: every size asked for, the 16 colours alone where they
// are unsmoothed, the main menu's card and the notice's disc as described,
// the window icons at every size a desktop asks for, and the scalable icon
// the build writes showing the same picture as its PNGs.
#include "Icons.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QSet>
#include <QSvgRenderer>
#include <QTest>

#include <algorithm>
#include <cstdlib>

using larderwick::DrawIcon;
using larderwick::IconDesign;

Q_DECLARE_METATYPE(IconDesign)

namespace {

const QList<IconDesign> AllDesigns{IconDesign::IndexCard,    IconDesign::ClippedNote,
                                   IconDesign::FilingDrawer, IconDesign::WritingHand,
                                   IconDesign::EraserPencil, IconDesign::Exclamation};

const char* Name(IconDesign design)
{
    switch (design) {
    case IconDesign::IndexCard:
        return "IndexCard";
    case IconDesign::ClippedNote:
        return "ClippedNote";
    case IconDesign::FilingDrawer:
        return "FilingDrawer";
    case IconDesign::WritingHand:
        return "WritingHand";
    case IconDesign::EraserPencil:
        return "EraserPencil";
    case IconDesign::Exclamation:
        return "Exclamation";
    }
    return "?";
}

const QSet<QRgb> Palette16{
    qRgb(0x00, 0x00, 0x00), qRgb(0x80, 0x00, 0x00), qRgb(0x00, 0x80, 0x00), qRgb(0x80, 0x80, 0x00),
    qRgb(0x00, 0x00, 0x80), qRgb(0x80, 0x00, 0x80), qRgb(0x00, 0x80, 0x80), qRgb(0xC0, 0xC0, 0xC0),
    qRgb(0x80, 0x80, 0x80), qRgb(0xFF, 0x00, 0x00), qRgb(0x00, 0xFF, 0x00), qRgb(0xFF, 0xFF, 0x00),
    qRgb(0x00, 0x00, 0xFF), qRgb(0xFF, 0x00, 0xFF), qRgb(0x00, 0xFF, 0xFF), qRgb(0xFF, 0xFF, 0xFF)};

enum class Kind { Clear, Black, Yellow, Other };

Kind KindAt(const QImage& image, int x, int y)
{
    const QRgb pixel = image.pixel(x, y);
    if (qAlpha(pixel) == 0) {
        return Kind::Clear;
    }
    if ((pixel & 0xFFFFFF) == 0x000000) {
        return Kind::Black;
    }
    if ((pixel & 0xFFFFFF) == 0xFFFF00) {
        return Kind::Yellow;
    }
    return Kind::Other;
}

// The kinds met walking along a row or column, with repeats folded.
QList<Kind> Runs(const QImage& image, bool alongRow, int fixed, int from, int to)
{
    QList<Kind> runs;
    for (int i = from; i <= to; ++i) {
        const Kind kind = alongRow ? KindAt(image, i, fixed) : KindAt(image, fixed, i);
        if (runs.isEmpty() || runs.last() != kind) {
            runs.append(kind);
        }
    }
    return runs;
}

} // namespace

class IconsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void everySize_data()
    {
        // clang-format off
        QTest::addColumn<IconDesign>("design");
        QTest::addColumn<int>("size");
        for (IconDesign design : AllDesigns) {
            for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
                QTest::addRow("%s-%d", Name(design), size) << design << size;
            }
        }
        // clang-format on
    }

    void everySize()
    {
        QFETCH(IconDesign, design);
        QFETCH(int, size);
        const QImage image = DrawIcon(design, size);
        QCOMPARE(image.size(), QSize(size, size));
        QVERIFY(image.hasAlphaChannel());
        int drawn = 0, clear = 0;
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                const int alpha = qAlpha(image.pixel(x, y));
                drawn += alpha >= 128;
                clear += alpha == 0;
            }
        }
        // A drawing, on a transparent ground, filling a good part of its square.
        QVERIFY2(drawn > size * size / 8, qPrintable(QString::number(drawn)));
        QVERIFY2(clear > 0, "no transparent pixel");
    }

    void sixteenColours_data()
    {
        // clang-format off
        QTest::addColumn<IconDesign>("design");
        QTest::addColumn<int>("size");
        for (IconDesign design : AllDesigns) {
            for (int size : {16, 32}) {
                QTest::addRow("%s-%d", Name(design), size) << design << size;
            }
        }
        // clang-format on
    }

    // Unsmoothed, every pixel is transparent or a full palette colour.
    void sixteenColours()
    {
        QFETCH(IconDesign, design);
        QFETCH(int, size);
        const QImage image = DrawIcon(design, size).convertToFormat(QImage::Format_ARGB32);
        QSet<QRgb> used;
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                const QRgb pixel = image.pixel(x, y);
                if (qAlpha(pixel) == 0) {
                    continue;
                }
                QVERIFY2(qAlpha(pixel) == 255 && Palette16.contains(pixel | 0xFF000000),
                         qPrintable(QStringLiteral("pixel %1,%2 is #%3")
                                        .arg(x)
                                        .arg(y)
                                        .arg(pixel, 8, 16, QLatin1Char('0'))));
                used.insert(pixel);
            }
        }
        QVERIFY2(used.size() >= 2, "a drawing needs at least two colours");
    }

    void designsDiffer()
    {
        for (int i = 0; i < AllDesigns.size(); ++i) {
            for (int j = i + 1; j < AllDesigns.size(); ++j) {
                QVERIFY2(DrawIcon(AllDesigns[i], 32) != DrawIcon(AllDesigns[j], 32),
                         qPrintable(QStringLiteral("%1 and %2 look alike")
                                        .arg(QLatin1String(Name(AllDesigns[i])),
                                             QLatin1String(Name(AllDesigns[j])))));
            }
        }
    }

    void noSize()
    {
        QVERIFY(DrawIcon(IconDesign::IndexCard, 0).isNull());
        QVERIFY(DrawIcon(IconDesign::IndexCard, -16).isNull());
    }

    void indexCard_data()
    {
        // clang-format off
        QTest::addColumn<int>("size");
        QTest::newRow("16") << 16;
        QTest::newRow("32") << 32;
        // clang-format on
    }

    // A yellow card outlined in black with three black lines across it, a tab
    // at its top-left corner only, and two notches in its bottom edge.
    void indexCard()
    {
        QFETCH(int, size);
        const QImage card = DrawIcon(IconDesign::IndexCard, size);
        const int mid = size / 2;
        // Down the middle: outline, then three lines between yellow, then outline.
        const QList<Kind> down = Runs(card, false, mid, 0, size - 1);
        const QList<Kind> expectedDown{Kind::Clear,  Kind::Black, Kind::Yellow, Kind::Black,
                                       Kind::Yellow, Kind::Black, Kind::Yellow, Kind::Black,
                                       Kind::Yellow, Kind::Black, Kind::Clear};
        QCOMPARE(down, expectedDown);
        // The tab: the top quarter holds the card on the left, nothing on the right.
        const int high = size * 6 / 32;
        QCOMPARE(KindAt(card, size / 4, high), Kind::Yellow);
        QCOMPARE(KindAt(card, size * 3 / 4, high), Kind::Clear);
        // The bottom edge: two gaps cut into it, so a row just above the edge
        // goes card, notch, card, notch, card.
        const QList<Kind> across = Runs(card, true, size * 25 / 32, 0, size - 1);
        const QList<Kind> expectedAcross{Kind::Clear,  Kind::Black,  Kind::Yellow, Kind::Black, Kind::Clear,
                                         Kind::Black,  Kind::Yellow, Kind::Black,  Kind::Clear, Kind::Black,
                                         Kind::Yellow, Kind::Black,  Kind::Clear};
        QCOMPARE(across, expectedAcross);
    }

    // A black exclamation mark, its bar and its dot, on a yellow disc.
    void exclamation()
    {
        const QImage notice = DrawIcon(IconDesign::Exclamation, 32);
        const QList<Kind> down = Runs(notice, false, 16, 0, 31);
        const QList<Kind> expected{Kind::Clear, Kind::Black,  Kind::Yellow, Kind::Black, Kind::Yellow,
                                   Kind::Black, Kind::Yellow, Kind::Black,  Kind::Clear};
        QCOMPARE(down, expected);
        for (QPoint corner : {QPoint(0, 0), QPoint(31, 0), QPoint(0, 31), QPoint(31, 31)}) {
            QCOMPARE(KindAt(notice, corner.x(), corner.y()), Kind::Clear);
        }
        QCOMPARE(KindAt(notice, 8, 16), Kind::Yellow);
        QCOMPARE(KindAt(notice, 24, 16), Kind::Yellow);
    }

    void windowIcon_data()
    {
        // clang-format off
        QTest::addColumn<IconDesign>("design");
        for (IconDesign design : AllDesigns) {
            QTest::newRow(Name(design)) << design;
        }
        // clang-format on
    }

    // The window icon offers the 16 and 32 pixel drawings and the large ones
    // a HiDPI desktop shows, each the drawing of its own size, not a scaled
    // copy of another.
    void windowIcon()
    {
        QFETCH(IconDesign, design);
        const QIcon icon = larderwick::WindowIcon(design);
        const QList<QSize> sizes = icon.availableSizes();
        for (int size : {16, 32, 48, 64, 128, 256}) {
            QVERIFY2(sizes.contains(QSize(size, size)), qPrintable(QString::number(size)));
            const QImage shown =
                icon.pixmap(QSize(size, size)).toImage().convertToFormat(QImage::Format_ARGB32);
            QCOMPARE(shown, DrawIcon(design, size).convertToFormat(QImage::Format_ARGB32));
        }
    }

    // On a screen of two device pixels a pixel, a 32 pixel icon is drawn at
    // 64 device pixels, smoothed, rather than the pixel art blown up.
    void windowIconHiDpi()
    {
        const QIcon icon = larderwick::WindowIcon(IconDesign::IndexCard);
        const QPixmap pixmap = icon.pixmap(QSize(32, 32), 2.0);
        QCOMPARE(pixmap.deviceIndependentSize(), QSizeF(32, 32));
        QImage shown = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(shown.size(), QSize(64, 64));
        shown.setDevicePixelRatio(1);
        QCOMPARE(shown, DrawIcon(IconDesign::IndexCard, 64).convertToFormat(QImage::Format_ARGB32));
    }

    // The installed scalable icon is valid SVG and, rendered at 256 pixels,
    // shows the installed 256 pixel PNG: the same drawing, up to the odd
    // shade where two renderers smooth an edge differently.
    void scalableIcon()
    {
        const QString theme = QStringLiteral(LARDERWICK_THEME_DIR);
        const QString id = QStringLiteral("org.larderwick.recipefile");
        QSvgRenderer svg(theme + QStringLiteral("/scalable/apps/") + id + QStringLiteral(".svg"));
        QVERIFY(svg.isValid());
        QCOMPARE(svg.viewBox(), QRect(0, 0, 256, 256));
        const QImage png = QImage(theme + QStringLiteral("/256x256/apps/") + id + QStringLiteral(".png"))
                               .convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(png.size(), QSize(256, 256));
        QCOMPARE(png, DrawIcon(IconDesign::IndexCard, 256).convertToFormat(QImage::Format_ARGB32));

        QImage rendered(256, 256, QImage::Format_ARGB32_Premultiplied);
        rendered.fill(Qt::transparent);
        QPainter painter(&rendered);
        svg.render(&painter);
        painter.end();
        rendered = rendered.convertToFormat(QImage::Format_ARGB32);

        int off = 0, worst = 0;
        for (int y = 0; y < 256; ++y) {
            for (int x = 0; x < 256; ++x) {
                const QRgb a = rendered.pixel(x, y), b = png.pixel(x, y);
                const int difference =
                    std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                              std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
                worst = std::max(worst, difference);
                off += difference > 8;
            }
        }
        const QString figures = QStringLiteral("%1 pixels off by more than 8, worst %2").arg(off).arg(worst);
        // Edges only: a shape, line or colour missing would be thousands off.
        QVERIFY2(off <= 256, qPrintable(figures));
        qInfo("%s", qPrintable(figures));
    }
};

QTEST_MAIN(IconsTest)
#include "IconsTest.moc"
