// The icon drawings: every size asked for, the 16 colours alone where they
// are unsmoothed, and the main menu's card and the notice's disc as described.
#include "Icons.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QSet>
#include <QTest>

using larderwick::DrawIcon;
using larderwick::IconDesign;

Q_DECLARE_METATYPE(IconDesign)

namespace {

const QList<IconDesign> AllDesigns{IconDesign::IndexCard,   IconDesign::ClippedNote,
                                   IconDesign::FilingDrawer, IconDesign::WritingHand,
                                   IconDesign::EraserPencil, IconDesign::Exclamation};

const char *Name(IconDesign design)
{
    switch (design) {
    case IconDesign::IndexCard: return "IndexCard";
    case IconDesign::ClippedNote: return "ClippedNote";
    case IconDesign::FilingDrawer: return "FilingDrawer";
    case IconDesign::WritingHand: return "WritingHand";
    case IconDesign::EraserPencil: return "EraserPencil";
    case IconDesign::Exclamation: return "Exclamation";
    }
    return "?";
}

const QSet<QRgb> Palette16{
    qRgb(0x00, 0x00, 0x00), qRgb(0x80, 0x00, 0x00), qRgb(0x00, 0x80, 0x00), qRgb(0x80, 0x80, 0x00),
    qRgb(0x00, 0x00, 0x80), qRgb(0x80, 0x00, 0x80), qRgb(0x00, 0x80, 0x80), qRgb(0xC0, 0xC0, 0xC0),
    qRgb(0x80, 0x80, 0x80), qRgb(0xFF, 0x00, 0x00), qRgb(0x00, 0xFF, 0x00), qRgb(0xFF, 0xFF, 0x00),
    qRgb(0x00, 0x00, 0xFF), qRgb(0xFF, 0x00, 0xFF), qRgb(0x00, 0xFF, 0xFF), qRgb(0xFF, 0xFF, 0xFF)};

enum class Kind { Clear, Black, Yellow, Other };

Kind KindAt(const QImage &image, int x, int y)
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
QList<Kind> Runs(const QImage &image, bool alongRow, int fixed, int from, int to)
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
        QTest::addColumn<IconDesign>("design");
        QTest::addColumn<int>("size");
        for (IconDesign design : AllDesigns) {
            for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
                QTest::addRow("%s-%d", Name(design), size) << design << size;
            }
        }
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
        QTest::addColumn<IconDesign>("design");
        QTest::addColumn<int>("size");
        for (IconDesign design : AllDesigns) {
            for (int size : {16, 32}) {
                QTest::addRow("%s-%d", Name(design), size) << design << size;
            }
        }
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
                                        .arg(x).arg(y).arg(pixel, 8, 16, QLatin1Char('0'))));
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
        QTest::addColumn<int>("size");
        QTest::newRow("16") << 16;
        QTest::newRow("32") << 32;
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
        const QList<Kind> expectedDown{Kind::Clear, Kind::Black, Kind::Yellow, Kind::Black,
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
        const QList<Kind> expectedAcross{Kind::Clear, Kind::Black, Kind::Yellow, Kind::Black,
                                         Kind::Clear, Kind::Black, Kind::Yellow, Kind::Black,
                                         Kind::Clear, Kind::Black, Kind::Yellow, Kind::Black,
                                         Kind::Clear};
        QCOMPARE(across, expectedAcross);
    }

    // A black exclamation mark, its bar and its dot, on a yellow disc.
    void exclamation()
    {
        const QImage notice = DrawIcon(IconDesign::Exclamation, 32);
        const QList<Kind> down = Runs(notice, false, 16, 0, 31);
        const QList<Kind> expected{Kind::Clear, Kind::Black, Kind::Yellow, Kind::Black,
                                   Kind::Yellow, Kind::Black, Kind::Yellow, Kind::Black,
                                   Kind::Clear};
        QCOMPARE(down, expected);
        for (QPoint corner : {QPoint(0, 0), QPoint(31, 0), QPoint(0, 31), QPoint(31, 31)}) {
            QCOMPARE(KindAt(notice, corner.x(), corner.y()), Kind::Clear);
        }
        QCOMPARE(KindAt(notice, 8, 16), Kind::Yellow);
        QCOMPARE(KindAt(notice, 24, 16), Kind::Yellow);
    }

    void windowIcon_data()
    {
        QTest::addColumn<IconDesign>("design");
        for (IconDesign design : AllDesigns) {
            QTest::newRow(Name(design)) << design;
        }
    }

    // The window icon carries the 16 and 32 pixel drawings themselves, not
    // a scaled copy of one of them.
    void windowIcon()
    {
        QFETCH(IconDesign, design);
        const QIcon icon = larderwick::WindowIcon(design);
        const QList<QSize> sizes = icon.availableSizes();
        QVERIFY(sizes.contains(QSize(16, 16)));
        QVERIFY(sizes.contains(QSize(32, 32)));
        for (int size : {16, 32}) {
            const QImage shown = icon.pixmap(QSize(size, size)).toImage().convertToFormat(QImage::Format_ARGB32);
            QCOMPARE(shown, DrawIcon(design, size).convertToFormat(QImage::Format_ARGB32));
        }
    }
};

QTEST_MAIN(IconsTest)
#include "IconsTest.moc"
