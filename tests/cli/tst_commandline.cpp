// The built program's command line, with no X server and no Wayland
// compositor anywhere: what it prints, where, and with which exit code, and
// that answering it leaves the settings and the recipe folder alone.

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// Runs the built program as a child process and compares its two output streams and its exit code,
// to the byte, with tables of expected results. Qt Test takes the rows from each function ending
// in _data and runs the function of the same name once for each row. Before each run init() makes
// an empty home and an empty recipe folder; Environment() points the child at that home, and
// Leftovers() tells afterwards what the child left in either. The expected texts are spelled out
// here, so a change of the program's wording needs the same change in these tables.
const QByteArray Usage("Usage: larderwick [--help | --version]\n"
                       "       larderwick SUBCOMMAND [ARGUMENT...]\n"
                       "       larderwick help SUBCOMMAND\n"
                       "Opens Larderwick Recipe File on the recipes in the current folder.\n"
                       "\n"
                       "Options:\n"
                       "  -h, --help      show this help and exit\n"
                       "  --version       show the program's version and exit\n"
                       "\n"
                       "Subcommands, which need no display (SUBCOMMAND --help tells more):\n"
                       "  list            list the recipes: file name and recipe name\n"
                       "  show            show one recipe as text\n"
                       "  search          list the recipes that hold every word given\n"
                       "  export          write the recipes as JSON, Meal-Master, Markdown or PDF\n"
                       "  import          save recipes from JSON, web pages or Meal-Master files\n"
                       "  print           print whole recipes on the default printer\n"
                       "  duplicates      list the recipes that are likely the same as another\n");
// Follows the message of each usage error, the rows with exit code 2. The display and write
// failures, exit code 1, come without it.
const QByteArray HelpPointer("Try \"larderwick --help\" for more information.\n");

} // namespace

class CommandLineTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void answers_data();
    void answers();
    void unwritableOutput_data();
    void unwritableOutput();
    void offscreenNeedsNoDisplay();

private:
    // Everything a display or the settings could be found through, pointed
    // at this test's own empty folders or removed.
    QProcessEnvironment Environment(const QStringList& settings) const;
    QStringList Leftovers() const;

    // Both folders live for one run of a test function: init() makes them, and resetting the
    // pointers in cleanup() deletes them from the disk with all they hold.
    std::unique_ptr<QTemporaryDir> home_;
    std::unique_ptr<QTemporaryDir> recipes_;
};

// Called before each data row, so that nothing one run of the program writes can be seen by the
// next.
void CommandLineTest::init()
{
    home_ = std::make_unique<QTemporaryDir>();
    recipes_ = std::make_unique<QTemporaryDir>();
    // A failure here makes Qt Test pass over the row, so the test functions can use both pointers
    // without checking them.
    QVERIFY(home_->isValid() && recipes_->isValid());
}

// Called after a failed row too. Resetting a pointer that was never filled does nothing.
void CommandLineTest::cleanup()
{
    home_.reset();
    recipes_.reset();
}

// Takes the test's own environment, removes what leads to a display or to the user's settings, and
// lays the row's settings over the result. XDG_RUNTIME_DIR is not touched here; tests where a
// Wayland socket matters set it themselves.
QProcessEnvironment CommandLineTest::Environment(const QStringList& settings) const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // QT_QPA_PLATFORM is among them because the tests may themselves be run with it set, and the
    // program would inherit it.
    for (const char* name :
         {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XAUTHORITY"})
        environment.remove(QLatin1StringView(name));
    environment.insert(QStringLiteral("HOME"), home_->path());
    // The folder is named but not made. Should the program write settings, "config" turns up in
    // the home and Leftovers() reports it.
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home_->filePath(QStringLiteral("config")));
    // Comes last, so that a row can bring back a variable removed above. The split is at the first
    // equals sign: "DISPLAY=:65000" gives the name DISPLAY and the value ":65000", and further
    // equals signs would stay in the value.
    for (const QString& setting : settings)
        environment.insert(setting.section(u'=', 0, 0), setting.section(u'=', 1));
    return environment;
}

// Whatever the program left in its home, settings or recipe folder.
QStringList CommandLineTest::Leftovers() const
{
    QStringList found;
    for (const QString& path : {home_->path(), recipes_->path()}) {
        const QDir dir(path);
        // Hidden entries count, since programs often write dot files into a home, and so do
        // folders, even empty ones. The entries "." and ".." exist in every folder and would make
        // the list never empty.
        for (const QString& name : dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
            found.append(dir.filePath(name));
    }
    return found;
}

void CommandLineTest::answers_data()
{
    // clang-format off
    QTest::addColumn<QStringList>("arguments");
    // Each entry is NAME=value, as Environment() splits it.
    QTest::addColumn<QStringList>("settings");
    QTest::addColumn<int>("exitCode");
    // Qt Test checks each value streamed into a row against its column's type, so an empty output
    // has to be written as QByteArray() and not as "".
    QTest::addColumn<QByteArray>("standardOutput");
    QTest::addColumn<QByteArray>("standardError");

    const QStringList none;
    QTest::newRow("--help") << QStringList{"--help"} << none << 0 << Usage << QByteArray();
    QTest::newRow("-h") << QStringList{"-h"} << none << 0 << Usage << QByteArray();
    // The version number is fixed in this row and has to move along with the program's.
    QTest::newRow("--version") << QStringList{"--version"} << none << 0 << QByteArray("larderwick 1.0.0\n")
                               << QByteArray();
    // Answered before any display is looked for, so a dead one does not matter.
    QTest::newRow("--help with an unreachable display")
        << QStringList{"--help"} << QStringList{"DISPLAY=:65000"} << 0 << Usage << QByteArray();
    QTest::newRow("unknown option") << QStringList{"--frobnicate"} << none << 2 << QByteArray()
                                    << "larderwick: unknown option \"--frobnicate\"\n" + HelpPointer;
    // Qt would take this option for itself if it saw the arguments first. The program refuses it,
    // and the message names the first argument alone.
    QTest::newRow("Qt's own option") << QStringList{"-platform", "offscreen"} << none << 2 << QByteArray()
                                     << "larderwick: unknown option \"-platform\"\n" + HelpPointer;
    // A first argument without a dash is read as a subcommand, even when it looks like a recipe
    // file.
    QTest::newRow("a file name") << QStringList{"Apple Pie.des"} << none << 2 << QByteArray()
                                 << "larderwick: unknown subcommand \"Apple Pie.des\"\n" + HelpPointer;
    QTest::newRow("an unknown subcommand") << QStringList{"lsit"} << none << 2 << QByteArray()
                                           << "larderwick: unknown subcommand \"lsit\"\n" + HelpPointer;
    // Subcommands take no display either; an empty folder lists nothing.
    QTest::newRow("a subcommand") << QStringList{"list"} << none << 0 << QByteArray() << QByteArray();
    // The recipe folder is empty, so the search finds nothing. That is no error: nothing is
    // printed and the exit code is 0.
    QTest::newRow("a subcommand with an unreachable display")
        << QStringList{"search", "pie"} << QStringList{"DISPLAY=:65000"} << 0 << QByteArray() << QByteArray();
    // The extra argument spoils the whole command line: the version is not printed before the
    // error.
    QTest::newRow("something after --version")
        << QStringList{"--version", "now"} << none << 2 << QByteArray()
        << "larderwick: unexpected argument \"now\"\n" + HelpPointer;
    QTest::newRow("help") << QStringList{"help"} << none << 0 << Usage << QByteArray();
    QTest::newRow("help for a subcommand")
        << QStringList{"help", "show"} << none << 0
        << QByteArray("Usage: larderwick show NAME\n"
                      "Shows one recipe as text. NAME is a file name (\"Apple Pie.des\") or a\n"
                      "recipe name (\"Apple Pie\"), letter case and accents ignored when no name\n"
                      "matches exactly; a recipe name several recipes have lists them instead.\n"
                      "\n"
                      "Options:\n"
                      "  -h, --help      show this help and exit\n")
        << QByteArray();
    QTest::newRow("help for an unknown subcommand") << QStringList{"help", "lsit"} << none << 2 << QByteArray()
                                                    << "larderwick: unknown subcommand \"lsit\"\n" + HelpPointer;
    // The message names the first argument too many, here the second subcommand.
    QTest::newRow("help for two subcommands") << QStringList{"help", "list", "show"} << none << 2 << QByteArray()
                                              << "larderwick: unexpected argument \"show\"\n" + HelpPointer;
    // Without arguments the program wants to open its window, and Environment() has removed both
    // display variables.
    QTest::newRow("no display") << QStringList() << none << 1 << QByteArray()
                                << QByteArray("larderwick: no display: set DISPLAY or start it from the desktop\n");
    QTest::newRow("no display for the X11 platform asked for")
        << QStringList() << QStringList{"QT_QPA_PLATFORM=xcb"} << 1 << QByteArray()
        << QByteArray("larderwick: no display: set DISPLAY or start it from the desktop\n");
    // The display number is so high that no X server is likely to have it. The message quotes the
    // value of DISPLAY, unlike the one for a display not set at all.
    QTest::newRow("an X display nobody answers on")
        << QStringList() << QStringList{"DISPLAY=:65000"} << 1 << QByteArray()
        << QByteArray("larderwick: cannot reach the display \":65000\": set DISPLAY to a running one or "
                      "start it from the desktop\n");
    // Here the name quoted is that of WAYLAND_DISPLAY, the display the chosen platform would use.
    QTest::newRow("a Wayland display nobody answers on")
        << QStringList() << QStringList{"WAYLAND_DISPLAY=wayland-65000", "QT_QPA_PLATFORM=wayland"} << 1
        << QByteArray()
        << QByteArray("larderwick: cannot reach the display \"wayland-65000\": set DISPLAY to a running one "
                      "or start it from the desktop\n");
    // clang-format on
}

void CommandLineTest::answers()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, settings);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, standardOutput);
    QFETCH(QByteArray, standardError);

    QProcess program;
    // The program takes the current folder as the recipe folder.
    program.setWorkingDirectory(recipes_->path());
    QProcessEnvironment environment = Environment(settings);
    // A Wayland socket is looked for by name in this folder, so a real session's compositor stays
    // out of reach. Set after the row's settings, it cannot be changed by a row.
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home_->path());
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(LARDERWICK_PROGRAM), arguments);
    // A program that opened a window would run on until this time is up. On failure the QProcess
    // going out of scope kills it.
    QVERIFY2(program.waitForFinished(20000), "the program did not end by itself");
    // After a crash the exit code means nothing, so this is checked before it.
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    // The first comparison that fails ends the row. Standard error comes first because its text
    // says most about what went wrong.
    QCOMPARE(program.readAllStandardError(), standardError);
    QCOMPARE(program.readAllStandardOutput(), standardOutput);
    QCOMPARE(program.exitCode(), exitCode);
    QCOMPARE(Leftovers(), QStringList());
}

// Help and the version that cannot be written are a failure, told in one
// line; a usage error writes only to standard error and stays one.
void CommandLineTest::unwritableOutput_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("standardError");
    // The last part is the system's text for the error that every write to /dev/full gives.
    const QByteArray full("larderwick: standard output could not be written: No space left on device.\n");
    QTest::newRow("--help") << QStringList{"--help"} << 1 << full;
    QTest::newRow("-h") << QStringList{"-h"} << 1 << full;
    QTest::newRow("--version") << QStringList{"--version"} << 1 << full;
    QTest::newRow("help") << QStringList{"help"} << 1 << full;
    QTest::newRow("help for a subcommand") << QStringList{"help", "list"} << 1 << full;
    QTest::newRow("a usage error") << QStringList{"--frobnicate"} << 2
                                   << "larderwick: unknown option \"--frobnicate\"\n" + HelpPointer;
}

void CommandLineTest::unwritableOutput()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, standardError);
    // The device is a Linux one. Where it is missing, isWritable() is false as well and the row is
    // skipped.
    if (!QFileInfo(QStringLiteral("/dev/full")).isWritable())
        QSKIP("/dev/full is not here to be written");
    QProcess program;
    program.setWorkingDirectory(recipes_->path());
    program.setProcessEnvironment(Environment({}));
    // Has to be set before start(). Output may sit in a buffer until it is flushed, so exit code 1
    // shows that the program also notices a write that fails late.
    program.setStandardOutputFile(QStringLiteral("/dev/full"));
    program.start(QStringLiteral(LARDERWICK_PROGRAM), arguments);
    QVERIFY2(program.waitForFinished(20000), "the program did not end by itself");
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.readAllStandardError(), standardError);
    QCOMPARE(program.exitCode(), exitCode);
}

// A platform that needs no display is left to Qt: the program starts, which
// shows in the settings file it writes on its first start.
void CommandLineTest::offscreenNeedsNoDisplay()
{
    QProcess program;
    program.setWorkingDirectory(recipes_->path());
    QProcessEnvironment environment = Environment({QStringLiteral("QT_QPA_PLATFORM=offscreen")});
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home_->path());
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(LARDERWICK_PROGRAM), QStringList());
    // This is "config" in the home, as Environment() sets XDG_CONFIG_HOME, then the program's own
    // folder and file.
    const QString settings = home_->filePath(QStringLiteral("config/larderwick/larderwick.ini"));
    // Waiting also ends when the program does, so an early exit fails at once and not after 20
    // seconds. The macro keeps events running, which state() needs to follow the process.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(settings) || program.state() == QProcess::NotRunning, 20000);
    // The file alone is not enough: the program could have written it and ended afterwards.
    QVERIFY2(program.state() == QProcess::Running, program.readAllStandardError().constData());
    QCOMPARE(program.readAllStandardError(), QByteArray());
    // With its window open the program would not end by itself. Waiting for it to be gone keeps it
    // from writing into folders that cleanup() is about to delete.
    program.kill();
    program.waitForFinished(10000);
}

// The test gets an application object without a GUI, so it needs no display either. The class is
// defined in a .cpp file, which is why the generated moc file is included below.
QTEST_GUILESS_MAIN(CommandLineTest)
#include "tst_commandline.moc"
