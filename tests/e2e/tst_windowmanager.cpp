// The built program under a real window manager (openbox) on an X server of
// this test's own: each window's client area where the design puts it, the
// window just shown active, the close box doing the window's own way out,
// and a notice stacked above the window it speaks for.
#include "ChildProcess.h"
#include "Design.h"
#include "Desktop.h"
#include "RecipeFixtures.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace larderwick::e2e;

class WindowManagerTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void placesFocusAndCloseBoxes();
    void noticesAboveTheirWindows();

private:
    void Start();
    // The one window of the program with this caption and client area that
    // has just been shown: there, and the active one.
    void ExpectShown(const QString& caption, const Twips& client, const char* what);
    std::optional<XWindow> At(const Twips& client) const { return desktop_.At(Pixels(client)); }
    // The id of the window there, or empty when there is none.
    QString IdAt(const Twips& client) const
    {
        const std::optional<XWindow> window = At(client);
        return window ? window->Id : QString();
    }
    bool FinishedWithExitCode(int code);
    QString Report() const;

    Desktop desktop_;
    // Ended in the reverse order: the program, the manager, the server.
    ChildProcess server_;
    ChildProcess manager_;
    std::unique_ptr<QTemporaryDir> session_;
    std::unique_ptr<QTemporaryDir> recipes_;
    std::unique_ptr<ChildProcess> program_;
};

void WindowManagerTest::initTestCase()
{
    for (const char* tool : {"Xvfb", "openbox", "wmctrl", "xprop", "xdotool", "xwininfo"}) {
        if (QStandardPaths::findExecutable(QLatin1StringView(tool)).isEmpty())
            QSKIP(qPrintable(QStringLiteral("%1 is missing (scripts/install-deps installs it)")
                                 .arg(QLatin1StringView(tool))));
    }
    session_ = std::make_unique<QTemporaryDir>();
    QVERIFY(session_->isValid());
    // A server of its own, so that the other end-to-end tests keep theirs
    // without a window manager; it writes its display number when it listens.
    server_.start(QStringLiteral("Xvfb"),
                  {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                   QStringLiteral("0"), QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"),
                   QStringLiteral("tcp"), QStringLiteral("-noreset")});
    QVERIFY2(server_.waitForStarted(10000), qPrintable(server_.errorString()));
    QTRY_VERIFY_WITH_TIMEOUT(server_.canReadLine() || server_.state() == QProcess::NotRunning, 30000);
    const QByteArray display = server_.readLine().trimmed();
    QVERIFY2(!display.isEmpty(), server_.readAllStandardError().constData());
    qputenv("DISPLAY", ":" + display);
    qunsetenv("WAYLAND_DISPLAY");

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), session_->path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), session_->filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), session_->filePath(QStringLiteral("cache")));
    manager_.setProcessEnvironment(environment);
    manager_.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
    QVERIFY2(manager_.waitForStarted(10000), qPrintable(manager_.errorString()));
    // It manages the screen once it has set its EWMH check window.
    QVERIFY2(Desktop::WaitUntil([] {
                 ChildProcess xprop;
                 xprop.start(QStringLiteral("xprop"),
                             {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")});
                 return xprop.waitForFinished(5000) && xprop.readAllStandardOutput().contains("window id");
             }),
             "openbox did not take over the screen");
}

void WindowManagerTest::cleanupTestCase()
{
    if (program_)
        program_->End();
    manager_.End();
    server_.End();
}

void WindowManagerTest::init()
{
    recipes_ = std::make_unique<QTemporaryDir>();
    QVERIFY(recipes_->isValid());
}

void WindowManagerTest::cleanup()
{
    if (QTest::currentTestFailed() && program_)
        qWarning().noquote() << Report();
    program_.reset();
    Desktop::WaitUntil([this] { return desktop_.Visible().isEmpty(); }, 5000);
}

void WindowManagerTest::Start()
{
    program_ = std::make_unique<ChildProcess>();
    program_->setProgram(QStringLiteral(LARDERWICK_PROGRAM));
    program_->setWorkingDirectory(recipes_->path());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"QT_QPA_PLATFORM", "QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS", "QT_FONT_DPI",
                             "QT_ENABLE_HIGHDPI_SCALING"})
        environment.remove(QLatin1StringView(name));
    environment.insert(QStringLiteral("HOME"), session_->path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), session_->filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), session_->filePath(QStringLiteral("share")));
    program_->setProcessEnvironment(environment);
    program_->start();
    QVERIFY2(program_->waitForStarted(10000), qPrintable(program_->errorString()));
}

void WindowManagerTest::ExpectShown(const QString& caption, const Twips& client, const char* what)
{
    const QRect place = Pixels(client);
    const bool shown = Desktop::WaitUntil([&] {
        const std::optional<XWindow> window = desktop_.At(place);
        return window && window->Name.trimmed() == caption && desktop_.ActiveWindow() == window->Id;
    });
    QVERIFY2(shown,
             qPrintable(QStringLiteral("%1: no active window \"%2\" with its client area at %3,%4 %5x%6")
                            .arg(QLatin1StringView(what), caption)
                            .arg(place.x())
                            .arg(place.y())
                            .arg(place.width())
                            .arg(place.height())));
    // The manager put its frame around the client area, not over it.
    const QList<int> frame = desktop_.FrameExtents(IdAt(client));
    QVERIFY2(frame.size() == 4 && frame[2] > 0,
             qPrintable(QStringLiteral("%1: no title bar").arg(QLatin1StringView(what))));
}

bool WindowManagerTest::FinishedWithExitCode(int code)
{
    return program_->waitForFinished(10000) && program_->exitStatus() == QProcess::NormalExit
        && program_->exitCode() == code;
}

QString WindowManagerTest::Report() const
{
    QString text = QStringLiteral("program state %1, exit code %2; active %3; stacking %4; windows:")
                       .arg(program_->state())
                       .arg(program_->exitCode())
                       .arg(desktop_.ActiveWindow(), desktop_.Stacking().join(u','));
    for (const XWindow& window : desktop_.Visible())
        text += QStringLiteral(" %1 \"%2\" %3x%4+%5+%6")
                    .arg(window.Id, window.Name)
                    .arg(window.Rect.width())
                    .arg(window.Rect.height())
                    .arg(window.Rect.x())
                    .arg(window.Rect.y());
    return text + QStringLiteral("; stderr: ") + QString::fromLocal8Bit(program_->readAllStandardError());
}

// Every window, reached as a user reaches it, then left by its close box:
// the close box is the window's own way out ("Cancel", "Close", "Okay!",
// and "Quit" on the menu).
void WindowManagerTest::placesFocusAndCloseBoxes()
{
    QFile recipe(recipes_->filePath(QStringLiteral("Apple Pie.des")));
    QVERIFY(recipe.open(QIODevice::WriteOnly));
    recipe.write(larderwick::testing::ApplePieBytes);
    recipe.close();
    REQUIRE(Start());
    REQUIRE(ExpectShown(Menu::Caption, Menu::Client, "start"));
    const QPoint dessert = CentreOf(Menu::Client, Menu::Dessert, Menu::Frame2);

    // The no-dish-type notice; its close box is its "Okay!".
    desktop_.Click(CentreOf(Menu::Client, Menu::AddButton, Menu::Frame1));
    REQUIRE(ExpectShown(QString(), DishNotice::Client, "Add with no dish type"));
    desktop_.CloseByWindowManager(IdAt(DishNotice::Client));
    REQUIRE(ExpectShown(Menu::Caption, Menu::Client, "the notice's close box"));
    QCOMPARE(desktop_.Visible().size(), 1);

    // Add; closed with Alt+F4, the manager's own key for the close box.
    desktop_.Click(dessert);
    desktop_.Click(CentreOf(Menu::Client, Menu::AddButton, Menu::Frame1));
    REQUIRE(ExpectShown(Add::Caption, Add::Client, "Add A Recipe"));
    QCOMPARE(desktop_.Visible().size(), 1);
    desktop_.Key(QStringLiteral("alt+F4"));
    REQUIRE(ExpectShown(Menu::Caption, Menu::Client, "Alt+F4 in the Add window"));
    QCOMPARE(desktop_.Visible().size(), 1);

    // Select, then Edit.
    desktop_.Click(dessert);
    desktop_.Click(CentreOf(Menu::Client, Menu::ViewEditButton, Menu::Frame1));
    REQUIRE(ExpectShown(Select::Caption, Select::Client, "Select A Recipe"));
    desktop_.Click(CentreOf(Select::Client, Select::FirstEntry));
    desktop_.Click(CentreOf(Select::Client, Select::SelectButton));
    REQUIRE(ExpectShown(Edit::Caption, Edit::Client, "Edit A Recipe"));
    QCOMPARE(desktop_.Visible().size(), 1);
    desktop_.CloseByWindowManager(IdAt(Edit::Client));
    REQUIRE(ExpectShown(Menu::Caption, Menu::Client, "the Edit window's close box"));

    desktop_.Click(dessert);
    desktop_.Click(CentreOf(Menu::Client, Menu::ViewEditButton, Menu::Frame1));
    REQUIRE(ExpectShown(Select::Caption, Select::Client, "Select A Recipe again"));
    desktop_.CloseByWindowManager(IdAt(Select::Client));
    REQUIRE(ExpectShown(Menu::Caption, Menu::Client, "the Select window's close box"));

    // Delete, and its file notice beside it; each close box closes its own.
    desktop_.Click(dessert);
    desktop_.Click(CentreOf(Menu::Client, Menu::DeleteButton, Menu::Frame1));
    REQUIRE(ExpectShown(Delete::Caption, Delete::Client, "Delete A Recipe"));
    desktop_.Click(CentreOf(Delete::Client, Delete::DeleteButton));
    REQUIRE(ExpectShown(QString(), FileNotice::Client, "Delete with no name"));
    desktop_.CloseByWindowManager(IdAt(FileNotice::Client));
    QVERIFY2(Desktop::WaitUntil([&] { return !At(FileNotice::Client) && desktop_.Visible().size() == 1; }),
             "the file notice's close box did not close it alone");
    QVERIFY(At(Delete::Client));
    desktop_.CloseByWindowManager(IdAt(Delete::Client));
    REQUIRE(ExpectShown(Menu::Caption, Menu::Client, "the Delete window's close box"));
    QVERIFY(QFile::exists(recipes_->filePath(QStringLiteral("Apple Pie.des"))));

    // The menu's close box is its "Quit".
    desktop_.CloseByWindowManager(IdAt(Menu::Client));
    QVERIFY2(FinishedWithExitCode(0), "the menu's close box did not end the program with exit code 0");
}

// A notice goes on top of the window it speaks for, and takes the focus.
void WindowManagerTest::noticesAboveTheirWindows()
{
    REQUIRE(Start());
    REQUIRE(ExpectShown(Menu::Caption, Menu::Client, "start"));
    const QPoint dessert = CentreOf(Menu::Client, Menu::Dessert, Menu::Frame2);

    desktop_.Click(dessert);
    desktop_.Click(CentreOf(Menu::Client, Menu::DeleteButton, Menu::Frame1));
    REQUIRE(ExpectShown(Delete::Caption, Delete::Client, "Delete A Recipe"));
    desktop_.Click(CentreOf(Delete::Client, Delete::DeleteButton));
    REQUIRE(ExpectShown(QString(), FileNotice::Client, "Delete with no name"));
    QCOMPARE(desktop_.Stacking(), (QStringList{IdAt(Delete::Client), IdAt(FileNotice::Client)}));
    // A click in the Delete window brings it up; a second press brings the
    // one notice up again, above it.
    desktop_.Click(CentreOf(Delete::Client, Delete::NameBox));
    REQUIRE(ExpectShown(Delete::Caption, Delete::Client, "a click in the Delete window"));
    QCOMPARE(desktop_.Stacking(), (QStringList{IdAt(FileNotice::Client), IdAt(Delete::Client)}));
    desktop_.Click(CentreOf(Delete::Client, Delete::DeleteButton));
    REQUIRE(ExpectShown(QString(), FileNotice::Client, "a second Delete with no name"));
    QCOMPARE(desktop_.Visible().size(), 2);
    QCOMPARE(desktop_.Stacking(), (QStringList{IdAt(Delete::Client), IdAt(FileNotice::Client)}));
    desktop_.CloseByWindowManager(IdAt(FileNotice::Client));
    QVERIFY(Desktop::WaitUntil([&] { return desktop_.Visible().size() == 1; }));
    desktop_.CloseByWindowManager(IdAt(Delete::Client));
    REQUIRE(ExpectShown(Menu::Caption, Menu::Client, "the Delete window's close box"));

    // A save refused (no name) brings the failure notice above the Add window.
    desktop_.Click(dessert);
    desktop_.Click(CentreOf(Menu::Client, Menu::AddButton, Menu::Frame1));
    REQUIRE(ExpectShown(Add::Caption, Add::Client, "Add A Recipe"));
    desktop_.Click(CentreOf(Add::Client, Add::Save));
    REQUIRE(ExpectShown(QString(), FailureNotice::Client, "a refused save"));
    QCOMPARE(desktop_.Stacking(), (QStringList{IdAt(Add::Client), IdAt(FailureNotice::Client)}));
    QVERIFY(QDir(recipes_->path()).isEmpty());
    desktop_.CloseByWindowManager(IdAt(FailureNotice::Client));
    REQUIRE(ExpectShown(Add::Caption, Add::Client, "the failure notice's close box"));
    desktop_.CloseByWindowManager(IdAt(Add::Client));
    REQUIRE(ExpectShown(Menu::Caption, Menu::Client, "the Add window's close box"));
    desktop_.Click(CentreOf(Menu::Client, Menu::QuitButton, Menu::Frame1));
    QVERIFY2(FinishedWithExitCode(0), "Quit did not end the program with exit code 0");
}

QTEST_GUILESS_MAIN(WindowManagerTest)
#include "tst_windowmanager.moc"
