#include "Icons.h"

#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygonF>
#include <QTransform>

#include <algorithm>
#include <climits>
#include <initializer_list>
#include <iterator>

namespace larderwick {

namespace {

// The classic 16-colour palette; every drawing uses these alone.
namespace Palette {
const QColor Black{0x00, 0x00, 0x00};
const QColor Maroon{0x80, 0x00, 0x00};
const QColor Green{0x00, 0x80, 0x00};
const QColor Olive{0x80, 0x80, 0x00};
const QColor Navy{0x00, 0x00, 0x80};
const QColor Purple{0x80, 0x00, 0x80};
const QColor Teal{0x00, 0x80, 0x80};
const QColor Silver{0xC0, 0xC0, 0xC0};
const QColor Gray{0x80, 0x80, 0x80};
const QColor Red{0xFF, 0x00, 0x00};
const QColor Lime{0x00, 0xFF, 0x00};
const QColor Yellow{0xFF, 0xFF, 0x00};
const QColor Blue{0x00, 0x00, 0xFF};
const QColor Fuchsia{0xFF, 0x00, 0xFF};
const QColor Aqua{0x00, 0xFF, 0xFF};
const QColor White{0xFF, 0xFF, 0xFF};

const QColor All[] = {Black, Maroon, Green, Olive,  Navy, Purple,  Teal, Silver,
                      Gray,  Red,    Lime,  Yellow, Blue, Fuchsia, Aqua, White};
} // namespace Palette

// Unsmoothed drawing still leaves the odd pixel a shade off (Qt's aliased
// stroker under rotation gives coverage 254), so small icons are snapped to
// the palette: each pixel fully transparent or one full palette colour.
void SnapToPalette(QImage& image)
{
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = qUnpremultiply(line[x]);
            if (qAlpha(pixel) < 128) {
                line[x] = 0;
                continue;
            }
            int best = 0;
            int bestDistance = INT_MAX;
            for (const QColor& colour : Palette::All) {
                const int dr = qRed(pixel) - colour.red();
                const int dg = qGreen(pixel) - colour.green();
                const int db = qBlue(pixel) - colour.blue();
                const int distance = dr * dr + dg * dg + db * db;
                if (distance < bestDistance) {
                    bestDistance = distance;
                    best = int(&colour - Palette::All);
                }
            }
            line[x] = Palette::All[best].rgb();
        }
    }
}

// Every design is drawn on a 32 x 32 grid of units. Outlines run along
// half-unit coordinates so that at 32 pixels each is exactly one pixel wide;
// at 16 pixels the pen is widened to two units so it stays one pixel wide.
class Sketch {
public:
    Sketch(QPainter& painter, int size) : p(painter), line(std::max(1.0, 32.0 / size)) {}

    QPainter& p;
    const qreal line; // width of an outline, in units

    QPen Outline(const QColor& colour = Palette::Black, qreal width = 0) const
    {
        QPen pen(colour, width > 0 ? std::max(width, line) : line);
        pen.setJoinStyle(Qt::MiterJoin);
        pen.setCapStyle(Qt::SquareCap);
        return pen;
    }

    // A filled shape with a black outline.
    void Shape(const QPainterPath& path, const QColor& fill) const
    {
        p.setPen(Outline());
        p.setBrush(fill);
        p.drawPath(path);
    }

    void Shape(const QPolygonF& polygon, const QColor& fill) const
    {
        p.setPen(Outline());
        p.setBrush(fill);
        p.drawPolygon(polygon);
    }

    // A filled rectangle without outline, for lines and details: its height or
    // width never falls below one pixel.
    void Bar(qreal x, qreal y, qreal w, qreal h, const QColor& colour) const
    {
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawRect(QRectF(x, y, std::max(w, line), std::max(h, line)));
    }

    // A rounded bar from a to b, filled and outlined: a finger.
    void Capsule(QPointF a, QPointF b, qreal width, const QColor& fill) const
    {
        QPainterPath path;
        path.moveTo(a);
        path.lineTo(b);
        QPen pen(Palette::Black, width + 2 * line, Qt::SolidLine, Qt::RoundCap);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawPath(path);
        pen.setColor(fill);
        pen.setWidthF(width);
        p.setPen(pen);
        p.drawPath(path);
    }

    void Stroke(const QPainterPath& path, const QColor& colour, qreal width = 0) const
    {
        QPen pen = Outline(colour, width);
        pen.setJoinStyle(Qt::RoundJoin);
        pen.setCapStyle(Qt::RoundCap);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawPath(path);
    }
};

QPolygonF Polygon(std::initializer_list<QPointF> points)
{
    return QPolygonF(QList<QPointF>(points));
}

QPainterPath Polyline(std::initializer_list<QPointF> points)
{
    QPainterPath path;
    bool first = true;
    for (const QPointF& point : points) {
        if (first) {
            path.moveTo(point);
            first = false;
        } else {
            path.lineTo(point);
        }
    }
    return path;
}

// A pencil lying along +x from its eraser end at the origin to its point at
// x = length, 5 units thick.
void DrawPencil(const Sketch& s, qreal length)
{
    const qreal eraser = 3.5, ferrule = 2.5, wood = 5.0;
    const qreal body = length - eraser - ferrule - wood;
    const qreal h = 2.5;
    s.Shape(Polygon({{0, -h}, {eraser, -h}, {eraser, h}, {0, h}}), Palette::Fuchsia);
    s.Shape(Polygon({{eraser, -h}, {eraser + ferrule, -h}, {eraser + ferrule, h}, {eraser, h}}),
            Palette::Silver);
    const qreal b0 = eraser + ferrule, b1 = b0 + body;
    s.Shape(Polygon({{b0, -h}, {b1, -h}, {b1, h}, {b0, h}}), Palette::Yellow);
    s.Bar(b0 + 1, -0.5, body - 2, 1, Palette::Olive);
    s.Shape(Polygon({{b1, -h}, {length, 0}, {b1, h}}), Palette::White);
    // The lead: the last third of the sharpened wood.
    const qreal lead = wood / 3;
    s.p.setPen(Qt::NoPen);
    s.p.setBrush(Palette::Black);
    s.p.drawPolygon(Polygon({{length - lead, -h / 3}, {length, 0}, {length - lead, h / 3}}));
}

// A white hand with a sleeve, fingers together, pointing along +y from the
// wrist at the origin.
void DrawReachingHand(const Sketch& s)
{
    QPainterPath hand;
    hand.addRoundedRect(QRectF(-4, 0, 8, 7), 1.5, 1.5);
    QPainterPath fingers;
    fingers.addRoundedRect(QRectF(-4, 4, 7.5, 8), 2, 2);
    QPainterPath thumb;
    thumb.addEllipse(QRectF(2.5, 2, 4, 6.5));
    hand = hand.united(fingers).united(thumb).simplified();
    s.Shape(hand, Palette::White);
    s.Bar(-1.5, 7.5, 0.5, 4, Palette::Black);
    s.Bar(0.75, 7.5, 0.5, 4, Palette::Black);
    s.Shape(Polygon({{-4.5, -9}, {4.5, -9}, {4.5, -1}, {-4.5, -1}}), Palette::Blue);
    s.Shape(Polygon({{-5, -2}, {5, -2}, {5, 0.5}, {-5, 0.5}}), Palette::White);
}

void DrawIndexCard(const Sketch& s)
{
    s.Shape(Polygon({{2.5, 27.5},
                     {2.5, 4.5},
                     {11.5, 4.5},
                     {13.5, 8.5},
                     {29.5, 8.5},
                     {29.5, 27.5},
                     {23.5, 27.5},
                     {23.5, 23.5},
                     {19.5, 23.5},
                     {19.5, 27.5},
                     {12.5, 27.5},
                     {12.5, 23.5},
                     {8.5, 23.5},
                     {8.5, 27.5}}),
            Palette::Yellow);
    for (qreal y : {12.0, 16.0, 20.0}) {
        s.Bar(5, y, 22, 1, Palette::Black);
    }
}

void DrawClippedNote(const Sketch& s)
{
    s.Shape(Polygon({{5.5, 6.5}, {27.5, 6.5}, {27.5, 23.5}, {21.5, 29.5}, {5.5, 29.5}}), Palette::Yellow);
    // The turned-up corner.
    s.Shape(Polygon({{27.5, 23.5}, {21.5, 23.5}, {21.5, 29.5}}), Palette::Olive);
    for (qreal y : {13.0, 17.0, 21.0}) {
        s.Bar(9, y, 15, 1, Palette::Navy);
    }
    s.Bar(9, 25, 9, 1, Palette::Navy);
    // The paper clip: a wire bent into two nested loops over the top edge.
    // Its wires lie on pixel centres at 16 and at 32 pixels.
    QPainterPath clip;
    clip.moveTo(14.5, 13.5);
    clip.lineTo(14.5, 3.5);
    clip.arcTo(QRectF(14.5, 1.5, 4, 4), 180, -180);
    clip.lineTo(18.5, 16.5);
    clip.arcTo(QRectF(10.5, 12.5, 8, 8), 0, -180);
    clip.lineTo(10.5, 5.5);
    s.Stroke(clip, Palette::Gray);
}

void DrawFilingDrawer(const Sketch& s)
{
    // The cabinet, its top drawer shut.
    s.Shape(Polygon({{4.5, 1.5}, {22.5, 1.5}, {22.5, 29.5}, {4.5, 29.5}}), Palette::Silver);
    s.Shape(Polygon({{6.5, 3.5}, {20.5, 3.5}, {20.5, 10.5}, {6.5, 10.5}}), Palette::Silver);
    s.Bar(11, 6, 5, 1.5, Palette::Black);
    // The middle drawer pulled out: seen from above, its inside with the
    // folders, then its front, nearer and so lower and wider.
    s.Shape(Polygon({{6.5, 12.5}, {20.5, 12.5}, {24.5, 20.5}, {2.5, 20.5}}), Palette::Gray);
    for (qreal y : {14.0, 16.5, 19.0}) {
        const qreal spread = (y - 12.5) / 2;
        s.Bar(7 - spread + 1, y, 12 + 2 * spread, 1, Palette::Yellow);
    }
    s.Shape(Polygon({{2.5, 20.5}, {24.5, 20.5}, {24.5, 27.5}, {2.5, 27.5}}), Palette::Silver);
    s.Bar(11, 23, 5, 1.5, Palette::Black);
    // The hand reaches down into it from the upper right.
    QTransform place;
    place.translate(24, 3);
    place.rotate(35);
    s.p.save();
    s.p.setTransform(place, true);
    DrawReachingHand(s);
    s.p.restore();
}

void DrawWritingHand(const Sketch& s)
{
    s.Shape(Polygon({{2.5, 1.5}, {23.5, 1.5}, {23.5, 29.5}, {2.5, 29.5}}), Palette::White);
    for (qreal y : {6.0, 10.0, 14.0}) {
        s.Bar(5, y, 16, 1, Palette::Gray);
    }
    s.Bar(5, 18, 6, 1, Palette::Gray);
    // What has been written so far, ending at the pencil's point.
    s.Stroke(Polyline({{5, 24}, {6.5, 21.5}, {8, 24}, {9.5, 21.5}, {11, 24}}), Palette::Navy);
    // The pencil, point down at the end of the writing.
    QTransform pencil;
    pencil.translate(28, 5);
    pencil.rotate(135);
    s.p.save();
    s.p.setTransform(pencil, true);
    DrawPencil(s, 24);
    s.p.restore();
    // The hand holding it, the arm leaving at the lower right: a palm, the
    // thumb under the pencil and the forefinger along it.
    s.Shape(Polygon({{22, 23}, {31.5, 26}, {31.5, 31.5}, {20, 31.5}}), Palette::Blue);
    QPainterPath palm;
    palm.addEllipse(QRectF(17.5, 15.5, 9, 9));
    s.Shape(palm, Palette::White);
    s.Capsule({24, 22}, {16.5, 22.5}, 3.5, Palette::White);
    s.Capsule({23, 15.5}, {16.5, 19}, 3.5, Palette::White);
}

void DrawEraserPencil(const Sketch& s)
{
    // The scribble, whole to the left of the eraser and rubbed out under it.
    s.Stroke(Polyline({{2, 27}, {4, 24}, {6, 28}, {8, 24}, {10, 28}, {12, 25}}), Palette::Navy, 1.5);
    s.Stroke(Polyline({{17, 27}, {29, 27}}), Palette::Silver, 2);
    for (QPointF crumb : {QPointF(18, 29.5), QPointF(21, 24), QPointF(24, 29.5), QPointF(27, 24.5)}) {
        s.Bar(crumb.x(), crumb.y(), 1, 1, Palette::Fuchsia);
    }
    QTransform pencil;
    pencil.translate(14, 27);
    pencil.rotate(-45);
    s.p.save();
    s.p.setTransform(pencil, true);
    DrawPencil(s, 22);
    s.p.restore();
}

void DrawExclamation(const Sketch& s)
{
    QPainterPath disc;
    disc.addEllipse(QRectF(1.5, 1.5, 29, 29));
    s.Shape(disc, Palette::Yellow);
    s.p.setPen(Qt::NoPen);
    s.p.setBrush(Palette::Black);
    s.p.drawPolygon(Polygon({{13, 5}, {19, 5}, {17.5, 20}, {14.5, 20}}));
    s.p.drawRect(QRectF(14, 22, 4, 4));
}

// A window icon at one of its listed sizes, drawn once: X11 reads every size
// each time a window is shown, and windows are shown afresh on every opening.
// Other sizes are drawn as asked. Used from the windows' thread only.
QImage CachedIcon(IconDesign design, int size)
{
    constexpr int Sizes = int(std::size(WindowIconSizes));
    const auto listed = std::find(std::begin(WindowIconSizes), std::end(WindowIconSizes), size);
    if (listed == std::end(WindowIconSizes))
        return DrawIcon(design, size);
    static QHash<int, QImage> drawn;
    const int key = int(design) * Sizes + int(listed - std::begin(WindowIconSizes));
    auto found = drawn.find(key);
    if (found == drawn.end())
        found = drawn.insert(key, DrawIcon(design, size));
    return *found;
}

// Draws a window icon's pixmaps only when asked: a window icon lists sizes up
// to 256 pixels, which only a desktop reading them all (X11's _NET_WM_ICON)
// needs, so windows under other platforms pay for none of them.
class WindowIconEngine : public QIconEngine {
public:
    explicit WindowIconEngine(IconDesign design) : design_(design) {}

    QIconEngine* clone() const override { return new WindowIconEngine(design_); }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override
    {
        const int side = std::min(size.width(), size.height());
        return {side, side};
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode, QIcon::State) override
    {
        return QPixmap::fromImage(CachedIcon(design_, std::min(size.width(), size.height())));
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode, QIcon::State) override
    {
        const int side = std::min(rect.width(), rect.height());
        QRect square(0, 0, side, side);
        square.moveCenter(rect.center());
        // Drawn at the device's own pixels, so a HiDPI screen gets no blur.
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        painter->drawImage(square, DrawIcon(design_, qRound(side * ratio)));
    }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
    {
        QList<QSize> sizes;
        for (int size : WindowIconSizes) {
            sizes.append(QSize(size, size));
        }
        return sizes;
    }

private:
    const IconDesign design_;
};

} // namespace

void PaintIcon(QPainter& painter, IconDesign design, int size)
{
    if (size <= 0) {
        return;
    }
    painter.save();
    // Small sizes stay crisp in their 16 colours; larger ones are smoothed.
    painter.setRenderHint(QPainter::Antialiasing, size > 32);
    painter.scale(size / 32.0, size / 32.0);
    const Sketch sketch(painter, size);
    switch (design) {
    case IconDesign::IndexCard:
        DrawIndexCard(sketch);
        break;
    case IconDesign::ClippedNote:
        DrawClippedNote(sketch);
        break;
    case IconDesign::FilingDrawer:
        DrawFilingDrawer(sketch);
        break;
    case IconDesign::WritingHand:
        DrawWritingHand(sketch);
        break;
    case IconDesign::EraserPencil:
        DrawEraserPencil(sketch);
        break;
    case IconDesign::Exclamation:
        DrawExclamation(sketch);
        break;
    }
    painter.restore();
}

QImage DrawIcon(IconDesign design, int size)
{
    if (size <= 0) {
        return {};
    }
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    PaintIcon(painter, design, size);
    painter.end();
    if (size <= 32) {
        SnapToPalette(image);
    }
    return image;
}

QIcon WindowIcon(IconDesign design)
{
    return QIcon(new WindowIconEngine(design));
}

} // namespace larderwick
