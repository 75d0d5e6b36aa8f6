#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTest>

#include <functional>
#include <optional>

// Calls a helper of the test that checks with QVERIFY, and ends the test
// function there when the helper failed, as its own QVERIFY would have: the
// steps after it would only drive a desktop in a state no one expects.
#define REQUIRE(call)                                                                                        \
    do {                                                                                                     \
        call;                                                                                                \
        if (QTest::currentTestFailed())                                                                      \
            return;                                                                                          \
    } while (false)

namespace larderwick::e2e {

// A rectangle in twips, as the windows are designed: left, top, width, height.
struct Twips {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
};

// Twips to screen pixels at 96 DPI, the logical DPI Qt uses on an X server
// that sets no Xft.dpi: 15 twips a pixel.
int Pixels(int twips);
QRect Pixels(const Twips& rect);

// The screen point at the centre of a control. `client` is the window's
// client area on the screen; `offset` is the top-left corner of the frame
// holding the control (zero for a control placed on the window itself).
QPoint CentreOf(const Twips& client, const Twips& control, QPoint offset = {});

// A top-level window of the program as the X server has it.
struct XWindow {
    QString Id;
    QString Name; // what a window manager shows in the title bar
    QRect Rect; // on the screen
};

// The X server of $DISPLAY, read with xwininfo and xdotool and driven with
// xdotool, as a user's pointer and keyboard would.
class Desktop {
public:
    // Why the desktop cannot be driven here, or empty when it can.
    static QString Unavailable();

    // The program's mapped top-level windows with the given WM_CLASS.
    QList<XWindow> Visible(const QString& windowClass = QStringLiteral("larderwick")) const;
    std::optional<XWindow> Named(const QString& name) const;
    std::optional<XWindow> At(const QRect& rect) const;

    // Polls `condition` about every 50 ms until it holds or `timeoutMs` pass.
    static bool WaitUntil(const std::function<bool()>& condition, int timeoutMs = 10000);

    // What a window manager says (EWMH): the active window, the program's
    // windows from bottom to top, and the frame's widths around a window
    // (left, right, top, bottom). Ids as xwininfo writes them (0x...).
    QString ActiveWindow() const;
    QStringList Stacking() const;
    QList<int> FrameExtents(const QString& id) const;
    // The place and size the program gave the window for its client area
    // (WM_NORMAL_HINTS), whatever the window manager made of them.
    std::optional<QRect> AskedPlace(const QString& id) const;
    // Asks the window manager to close the window, as its close box does
    // (_NET_CLOSE_WINDOW, which it turns into WM_DELETE_WINDOW).
    void CloseByWindowManager(const QString& id) const;

    void Click(QPoint point) const;
    void Type(const QString& text) const;
    void Key(const QString& keys) const;

    // Last failure of a helper command, for messages.
    QString LastError() const { return lastError_; }

private:
    QString Run(const QString& program, const QStringList& arguments) const;
    mutable QString lastError_;
};

} // namespace larderwick::e2e
