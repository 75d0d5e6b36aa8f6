/*
 * Lets a test look at and operate the windows on an X display by running command-line tools and
 * reading what they print. Every call to a tool goes through Run, which waits for it to end.
 * Visible joins two tools' answers into a list of windows, and Named, At and Stacking pick from
 * that list. Input is sent without checking what it did, so a test has to poll for the effect, for
 * which WaitUntil is there. Designed sizes in twips are turned into screen pixels by the functions
 * at the top.
 */
#include "Desktop.h"

#include "ChildProcess.h"

#include <QDeadlineTimer>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTest>

#include <cmath>

namespace larderwick::e2e {

// An inch has 1440 twips, so 15 to a pixel means 96 pixels to the inch: 7095 twips are 473 pixels.
int Pixels(int twips)
{
    return static_cast<int>(std::lround(twips / 15.0));
}

// Rounds the edges, not the size, so that rectangles which touch in twips also touch in pixels.
// Left 20 and width 20 give edges 1 and 3 and so a width of 2, where the width rounded alone would
// be 1.
QRect Pixels(const Twips& rect)
{
    const int left = Pixels(rect.Left);
    const int top = Pixels(rect.Top);
    return QRect(left, top, Pixels(rect.Left + rect.Width) - left, Pixels(rect.Top + rect.Height) - top);
}

// The offset is the origin, in twips, of the frame a control sits in, added before rounding.
// "Save" of the Add window, with no offset, has its centre at (144, 448) in a window at (115, 80),
// which gives (259, 528) on the screen.
QPoint CentreOf(const Twips& client, const Twips& control, QPoint offset)
{
    const QRect window = Pixels(client);
    const QRect box =
        Pixels(Twips{offset.x() + control.Left, offset.y() + control.Top, control.Width, control.Height});
    return window.topLeft() + box.center();
}

// An empty string means that the tests can run; otherwise it is the reason to show.
QString Desktop::Unavailable()
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return QStringLiteral("DISPLAY is not set: run under scripts/with-test-services, which "
                              "starts Xvfb (make test does)");
    for (const char* tool : {"xdotool", "xwininfo"}) {
        if (QStandardPaths::findExecutable(QLatin1StringView(tool)).isEmpty())
            return QStringLiteral("%1 is missing (scripts/install-deps installs it)")
                .arg(QLatin1StringView(tool));
    }
    return QString();
}

// Blocks for up to 10 s. A tool that cannot start or finish gives an empty string; one that
// crashed gives what it had printed, and both set lastError_. A non-zero exit code is not treated
// as an error, and a later success does not clear lastError_.
QString Desktop::Run(const QString& program, const QStringList& arguments) const
{
    ChildProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(10000)) {
        process.End();
        lastError_ = QStringLiteral("%1 %2 did not finish").arg(program, arguments.join(u' '));
        return QString();
    }
    if (process.exitStatus() != QProcess::NormalExit)
        lastError_ = QStringLiteral("%1 crashed").arg(program);
    return QString::fromUtf8(process.readAllStandardOutput());
}

QList<XWindow> Desktop::Visible(const QString& windowClass) const
{
    // xdotool knows which windows are viewable; xwininfo gives their names
    // (_NET_WM_NAME, as a window manager shows it) and places in one call.
    QSet<quint64> viewable;
    // The anchors make the search, which takes a regular expression, match the whole name and not
    // a part of it.
    const QString ids = Run(QStringLiteral("xdotool"),
                            {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                             QStringLiteral("--classname"), QStringLiteral("^%1$").arg(windowClass)});
    for (const QString& line : ids.split(u'\n', Qt::SkipEmptyParts))
        viewable.insert(line.trimmed().toULongLong());

    // The groups are id, name, instance name, width, height, x and y. In "473x302+0+0  +141+215"
    // the first offsets, relative to the parent, are skipped and the last pair, the place on the
    // screen, is kept. A window without a name gets an empty one.
    static const QRegularExpression row(QString::fromLatin1(
        R"re(^\s*(0x[0-9a-fA-F]+) (?:"(.*)"|\(has no name\)): \("([^"]*)" "[^"]*"\)\s+(\d+)x(\d+)\S*\s+([-+]-?\d+)([-+]-?\d+)\s*$)re"));
    QList<XWindow> windows;
    const QString tree = Run(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-tree")});
    for (const QString& line : tree.split(u'\n')) {
        const QRegularExpressionMatch match = row.match(line);
        if (!match.hasMatch() || match.captured(3) != windowClass)
            continue;
        bool ok = false;
        const quint64 id = match.captured(1).toULongLong(&ok, 16);
        // Both ids are compared as numbers, since one tool prints decimal and the other
        // hexadecimal. A window that appeared between the two runs is left out until the next
        // call.
        if (!ok || !viewable.contains(id))
            continue;
        windows.append({match.captured(1), match.captured(2),
                        QRect(match.captured(6).toInt(), match.captured(7).toInt(), match.captured(4).toInt(),
                              match.captured(5).toInt())});
    }
    return windows;
}

std::optional<XWindow> Desktop::Named(const QString& name) const
{
    for (const XWindow& window : Visible()) {
        if (window.Name == name)
            return window;
    }
    return std::nullopt;
}

// Matches only a window whose place and size are exact to the pixel.
std::optional<XWindow> Desktop::At(const QRect& rect) const
{
    for (const XWindow& window : Visible()) {
        if (window.Rect == rect)
            return window;
    }
    return std::nullopt;
}

// Tests the condition before the deadline, so it is tried at least once even with a timeout of 0.
// The time the condition itself takes can carry the wait past the limit.
bool Desktop::WaitUntil(const std::function<bool()>& condition, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(50);
    }
    return true;
}

namespace {

// Gives ids one spelling, so that they can be compared as text: 4194314 and 0x0040000a both become
// "0x40000a".
QString HexId(quint64 id)
{
    return QStringLiteral("0x") + QString::number(id, 16);
}

// The window ids of a root window property such as "NAME(WINDOW): window id # 0x1, 0x2".
QStringList WindowIds(const QString& text)
{
    QStringList ids;
    static const QRegularExpression id(QStringLiteral("0x[0-9a-fA-F]+"));
    // Reads only what follows the first "#"; a property that is not set has none and gives an
    // empty list.
    for (const QRegularExpressionMatch& match : id.globalMatch(text.section(u'#', 1)))
        ids.append(HexId(match.captured().toULongLong(nullptr, 0)));
    return ids;
}

} // namespace

QString Desktop::ActiveWindow() const
{
    const QString id = Run(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow")}).trimmed();
    bool ok = false;
    const quint64 value = id.toULongLong(&ok);
    return ok ? HexId(value) : QString();
}

// Keeps the property's order, bottom window first, and drops windows of other programs.
QStringList Desktop::Stacking() const
{
    QSet<QString> ours;
    for (const XWindow& window : Visible())
        ours.insert(HexId(window.Id.toULongLong(nullptr, 0)));
    QStringList stacking;
    for (const QString& id :
         WindowIds(Run(QStringLiteral("xprop"),
                       {QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST_STACKING")}))) {
        if (ours.contains(id))
            stacking.append(id);
    }
    return stacking;
}

// The order is left, right, top, bottom. The list is empty when the window has no such property.
QList<int> Desktop::FrameExtents(const QString& id) const
{
    const QString text =
        Run(QStringLiteral("xprop"), {QStringLiteral("-id"), id, QStringLiteral("_NET_FRAME_EXTENTS")});
    QList<int> extents;
    for (const QString& part : text.section(u'=', 1).split(u',', Qt::SkipEmptyParts))
        extents.append(part.trimmed().toInt());
    return extents;
}

// This is what the window requested; Visible tells where it really is. Both hints must be present,
// or there is no answer.
std::optional<QRect> Desktop::AskedPlace(const QString& id) const
{
    // "user specified location: 141, 215" and "user specified size: 473 by 302"
    static const QRegularExpression location(QStringLiteral("specified location: (-?\\d+), (-?\\d+)"));
    static const QRegularExpression size(QStringLiteral("specified size: (\\d+) by (\\d+)"));
    const QString text =
        Run(QStringLiteral("xprop"), {QStringLiteral("-id"), id, QStringLiteral("WM_NORMAL_HINTS")});
    const QRegularExpressionMatch at = location.match(text);
    const QRegularExpressionMatch extent = size.match(text);
    if (!at.hasMatch() || !extent.hasMatch())
        return std::nullopt;
    return QRect(at.captured(1).toInt(), at.captured(2).toInt(), extent.captured(1).toInt(),
                 extent.captured(2).toInt());
}

// Asks for the window to be closed as its title bar button would, so the program can still respond
// or refuse.
void Desktop::CloseByWindowManager(const QString& id) const
{
    Run(QStringLiteral("wmctrl"), {QStringLiteral("-i"), QStringLiteral("-c"), id});
}

void Desktop::Click(QPoint point) const
{
    // A user's pointer arrives before it presses: move there, nudge so the
    // window sees motion inside itself, and let it take the enter event.
    const QString x = QString::number(point.x());
    const QString y = QString::number(point.y());
    // Starting one pixel to the right makes the second move a real one even if the pointer already
    // rested on the point.
    Run(QStringLiteral("xdotool"),
        {QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(point.x() + 1), y});
    Run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("--sync"), x, y});
    QTest::qWait(60);
    Run(QStringLiteral("xdotool"), {QStringLiteral("click"), QStringLiteral("1")});
}

// The keys go to whichever window has the focus. At 20 ms a character, about 500 characters use up
// the 10 s Run allows.
void Desktop::Type(const QString& text) const
{
    Run(QStringLiteral("xdotool"),
        {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), text});
}

void Desktop::Key(const QString& keys) const
{
    Run(QStringLiteral("xdotool"),
        {QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("20"), keys});
}

} // namespace larderwick::e2e
