// The built program on a Wayland desktop: a headless weston of the test's
// own, with XWayland beside it and without. The compositor's own account of
// what it shows (its scene graph, through weston-debug) tells which windows
// are Wayland toplevels of the program; XWayland's X server tells which are
// X windows.
#include "ChildProcess.h"
#include "Design.h"
#include "Desktop.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <unistd.h>

using namespace larderwick::e2e;

namespace {

const QString SocketName = QStringLiteral("wayland-test");

// The program's one line where the Wayland plugin it needs is not there.
const QByteArray NoWaylandSupport(
    "larderwick: this Wayland desktop has no X server and Qt's Wayland support is "
    "not installed: install qt6-wayland, or run XWayland and set DISPLAY\n");

} // namespace

class WaylandTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void withXWaylandUsesX();
    void waylandAloneUsesTheWaylandPlugin();
    void waylandAloneWithoutThePluginSaysSo();

private:
    // Starts weston, with XWayland or without; skips the test when weston
    // cannot run here at all.
    void StartWeston(bool xwayland);
    QProcessEnvironment ProgramEnvironment() const;
    void StartProgram(const QProcessEnvironment& environment);
    // What the compositor shows, as weston-debug writes its scene graph.
    QString SceneGraph() const;
    // Whether the scene graph holds a Wayland toplevel of the program with
    // this title.
    bool ShowsToplevel(const QString& title) const;
    QString Report() const;

    std::unique_ptr<QTemporaryDir> runtime_;
    std::unique_ptr<QTemporaryDir> home_;
    std::unique_ptr<QTemporaryDir> recipes_;
    // Ended in the reverse order: the program, then the compositor.
    std::unique_ptr<ChildProcess> weston_;
    std::unique_ptr<ChildProcess> program_;
    QByteArray westonLog_;
    QString xDisplay_;
};

void WaylandTest::initTestCase()
{
    for (const char* tool : {"weston", "weston-debug"}) {
        if (QStandardPaths::findExecutable(QLatin1StringView(tool)).isEmpty())
            QSKIP(qPrintable(QStringLiteral("%1 is missing (scripts/install-deps installs weston)")
                                 .arg(QLatin1StringView(tool))));
    }
}

void WaylandTest::init()
{
    // The compositor's socket goes in a runtime folder of its own, 0700 as
    // the desktop's is (as QTemporaryDir makes it).
    runtime_ = std::make_unique<QTemporaryDir>();
    home_ = std::make_unique<QTemporaryDir>();
    recipes_ = std::make_unique<QTemporaryDir>();
    QVERIFY(runtime_->isValid() && home_->isValid() && recipes_->isValid());
    westonLog_.clear();
    xDisplay_.clear();
}

void WaylandTest::cleanup()
{
    if (QTest::currentTestFailed())
        qWarning().noquote() << Report();
    program_.reset();
    weston_.reset();
}

void WaylandTest::StartWeston(bool xwayland)
{
    weston_ = std::make_unique<ChildProcess>();
    weston_->setProcessChannelMode(QProcess::MergedChannels);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime_->path());
    environment.insert(QStringLiteral("HOME"), home_->path());
    for (const char* name : {"WAYLAND_DISPLAY", "WAYLAND_SOCKET", "DISPLAY"})
        environment.remove(QLatin1StringView(name));
    weston_->setProcessEnvironment(environment);
    // No rendering and no input devices: headless. --debug lets weston-debug
    // read the scene graph; --idle-time=0 keeps the screen from locking.
    QStringList arguments{QStringLiteral("--backend=headless-backend.so"),
                          QStringLiteral("--socket=") + SocketName,
                          QStringLiteral("--no-config"),
                          QStringLiteral("--debug"),
                          QStringLiteral("--idle-time=0"),
                          QStringLiteral("--width=1280"),
                          QStringLiteral("--height=1024")};
    if (xwayland)
        arguments.append(QStringLiteral("--xwayland"));
    weston_->start(QStringLiteral("weston"), arguments);
    if (!weston_->waitForStarted(10000))
        QSKIP(qPrintable(QStringLiteral("weston does not start here: %1").arg(weston_->errorString())));

    // Ready once its socket is there and, with XWayland, once it has said
    // which X display it listens on; it starts Xwayland itself on the first
    // X client.
    static const QRegularExpression listening(QStringLiteral("xserver listening on display (:\\d+)"));
    const QString socket = QDir(runtime_->path()).filePath(SocketName);
    const bool ready = Desktop::WaitUntil(
        [&] {
            westonLog_ += weston_->readAll();
            if (weston_->state() == QProcess::NotRunning)
                return true;
            if (xwayland && xDisplay_.isEmpty()) {
                const QRegularExpressionMatch match = listening.match(QString::fromLocal8Bit(westonLog_));
                if (match.hasMatch())
                    xDisplay_ = match.captured(1);
            }
            return QFileInfo::exists(socket) && (!xwayland || !xDisplay_.isEmpty());
        },
        20000);
    if (weston_->state() == QProcess::NotRunning)
        QSKIP(qPrintable(QStringLiteral("weston cannot run here: %1")
                             .arg(QString::fromLocal8Bit(westonLog_.trimmed().split('\n').last()))));
    QVERIFY2(ready, "weston did not start listening within 20 s");
}

QProcessEnvironment WaylandTest::ProgramEnvironment() const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // No platform chosen, as on a desktop, and the desktop's own scale.
    for (const char* name : {"QT_QPA_PLATFORM", "QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS", "QT_FONT_DPI",
                             "QT_ENABLE_HIGHDPI_SCALING", "QT_PLUGIN_PATH", "QT_QPA_PLATFORM_PLUGIN_PATH",
                             "DISPLAY", "XAUTHORITY", "WAYLAND_SOCKET"})
        environment.remove(QLatin1StringView(name));
    environment.insert(QStringLiteral("WAYLAND_DISPLAY"), SocketName);
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime_->path());
    environment.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland"));
    environment.insert(QStringLiteral("HOME"), home_->path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home_->filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home_->filePath(QStringLiteral("share")));
    if (!xDisplay_.isEmpty())
        environment.insert(QStringLiteral("DISPLAY"), xDisplay_);
    return environment;
}

void WaylandTest::StartProgram(const QProcessEnvironment& environment)
{
    program_ = std::make_unique<ChildProcess>();
    program_->setProgram(QStringLiteral(LARDERWICK_PROGRAM));
    program_->setWorkingDirectory(recipes_->path());
    program_->setProcessEnvironment(environment);
    program_->start();
    QVERIFY2(program_->waitForStarted(10000), qPrintable(program_->errorString()));
}

QString WaylandTest::SceneGraph() const
{
    ChildProcess debug;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("WAYLAND_DISPLAY"), SocketName);
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime_->path());
    debug.setProcessEnvironment(environment);
    debug.start(QStringLiteral("weston-debug"), {QStringLiteral("scene-graph")});
    if (!debug.waitForFinished(10000))
        return QString();
    return QString::fromUtf8(debug.readAllStandardOutput());
}

bool WaylandTest::ShowsToplevel(const QString& title) const
{
    // "View 0 (role xdg_toplevel, PID 1234, surface ID 7, top-level window
    // 'Larderwick Recipe File Menu' of org.larderwick.recipefile, ...)"
    const QString view = QStringLiteral("role xdg_toplevel, PID %1, ").arg(program_->processId());
    for (const QString& line : SceneGraph().split(u'\n')) {
        if (line.contains(view) && line.contains(QStringLiteral("top-level window '%1'").arg(title)))
            return true;
    }
    return false;
}

QString WaylandTest::Report() const
{
    QString text = QStringLiteral("weston: ") + QString::fromLocal8Bit(westonLog_.right(2000));
    if (program_)
        text += QStringLiteral("\nprogram state %1, exit code %2, stderr: %3")
                    .arg(program_->state())
                    .arg(program_->exitCode())
                    .arg(QString::fromLocal8Bit(program_->readAllStandardError()));
    if (weston_ && weston_->state() == QProcess::Running)
        text += QStringLiteral("\nscene graph:\n") + SceneGraph();
    return text;
}

// With XWayland the program's windows are X windows, which are given the
// design's places. Weston's own X window manager then places them as it
// likes; other compositors keep the places X clients give.
void WaylandTest::withXWaylandUsesX()
{
    REQUIRE(StartWeston(true));
    qputenv("DISPLAY", xDisplay_.toLocal8Bit());
    if (const QString why = Desktop::Unavailable(); !why.isEmpty())
        QSKIP(qPrintable(why));
    REQUIRE(StartProgram(ProgramEnvironment()));

    const Desktop desktop;
    QVERIFY2(Desktop::WaitUntil([&] { return desktop.Named(Menu::Caption).has_value(); }),
             "the main menu did not appear on XWayland's X server");
    const std::optional<XWindow> menu = desktop.Named(Menu::Caption);
    QVERIFY(menu);
    QCOMPARE(desktop.AskedPlace(menu->Id).value_or(QRect()), Pixels(Menu::Client));
    QCOMPARE(menu->Rect.size(), Pixels(Menu::Client).size());
    // And only there: no Wayland window of the program's own beside it.
    const QString scene = SceneGraph();
    QVERIFY2(scene.contains(QStringLiteral("Weston scene graph")), qPrintable(scene));
    QVERIFY2(!scene.contains(QStringLiteral("role xdg_toplevel, PID %1, ").arg(program_->processId())),
             "the program showed a Wayland window too");
    QCOMPARE(program_->state(), QProcess::Running);
}

// Wayland alone: the program's menu is a Wayland toplevel of its own.
void WaylandTest::waylandAloneUsesTheWaylandPlugin()
{
    REQUIRE(StartWeston(false));
    REQUIRE(StartProgram(ProgramEnvironment()));
    QVERIFY2(Desktop::WaitUntil(
                 [&] { return ShowsToplevel(Menu::Caption) || program_->state() == QProcess::NotRunning; }),
             "the main menu did not appear on the compositor");
    QVERIFY2(program_->state() == QProcess::Running, "the program ended");
    QVERIFY2(ShowsToplevel(Menu::Caption), "the main menu did not appear on the compositor");
    QCOMPARE(program_->readAllStandardError(), QByteArray());
}

// Wayland alone where qt6-wayland is not installed: the program is run in a
// private view of the file system whose Qt platform plugins lack Qt's
// Wayland ones, as on a system without the package. Nothing outside the
// test changes.
void WaylandTest::waylandAloneWithoutThePluginSaysSo()
{
    const QString platforms = QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms");
    const QTemporaryDir view;
    QVERIFY(view.isValid());
    for (const QFileInfo& plugin : QDir(platforms).entryInfoList(QDir::Files)) {
        if (!plugin.fileName().startsWith(QStringLiteral("libqwayland")))
            QVERIFY(QFile::copy(plugin.filePath(), QDir(view.path()).filePath(plugin.fileName())));
    }
    // A mount namespace of its own; one of a user namespace of its own too
    // where the test is not root.
    const QStringList inPrivate = ::geteuid() != 0
        ? QStringList{QStringLiteral("--user"), QStringLiteral("--map-root-user"), QStringLiteral("--mount")}
        : QStringList{QStringLiteral("--mount")};
    const QString mountThenRun = QStringLiteral("mount --bind \"$1\" \"$2\" && shift 2 && exec \"$@\"");
    const QStringList wrapper =
        inPrivate + QStringList{QStringLiteral("sh"), QStringLiteral("-c"), mountThenRun,
                                QStringLiteral("sh"), view.path(),          platforms};
    {
        ChildProcess probe;
        probe.start(QStringLiteral("unshare"), wrapper + QStringList{QStringLiteral("ls"), platforms});
        QVERIFY(probe.waitForFinished(10000));
        if (probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0)
            QSKIP(qPrintable(QStringLiteral("no private mount namespace here: %1")
                                 .arg(QString::fromLocal8Bit(probe.readAllStandardError().trimmed()))));
        const QByteArray seen = probe.readAllStandardOutput();
        QVERIFY2(!seen.contains("libqwayland") && seen.contains("libqxcb"), seen.constData());
    }

    REQUIRE(StartWeston(false));
    program_ = std::make_unique<ChildProcess>();
    program_->setWorkingDirectory(recipes_->path());
    program_->setProcessEnvironment(ProgramEnvironment());
    program_->start(QStringLiteral("unshare"), wrapper + QStringList{QStringLiteral(LARDERWICK_PROGRAM)});
    QVERIFY2(program_->waitForFinished(20000), "the program did not end by itself");
    QCOMPARE(program_->exitStatus(), QProcess::NormalExit);
    QCOMPARE(program_->readAllStandardError(), NoWaylandSupport);
    QCOMPARE(program_->exitCode(), 1);
    QCOMPARE(QDir(recipes_->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList());
}

QTEST_GUILESS_MAIN(WaylandTest)
#include "tst_wayland.moc"
