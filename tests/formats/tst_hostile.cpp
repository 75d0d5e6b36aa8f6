// Sources built to hold a reader for minutes or take all memory, imported
// through the built program as a user imports them: each is read or refused
// with its reason, and a refused one leaves the recipe folder as it was.
#include "FormatsTestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

using namespace Qt::StringLiterals;
using namespace larderwick::formats;

class HostileTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void readOrRefused_data();
    void readOrRefused();
};

void HostileTest::readOrRefused_data()
{
    // clang-format off
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason"); // empty: imported

    const QString unread = u", which no recipe page does; it was left unread, as reading it would take minutes."_s;
    // HTML ignores the slash on a div, so these are 100,000 start tags without an end, each inside
    // the one before, in only 600,000 bytes.
    QTest::newRow("'<div/>' 100,000 times after a recipe")
        << u"slashes.html"_s << formatstest::PageWith(QByteArray("<div/>").repeated(100000))
        << u"The page nests its elements more than 1000 levels deep"_s + unread;
    QTest::newRow("100,000 attributes on one tag")
        << u"wide.html"_s << formatstest::PageWith(formatstest::WideTag(100000))
        << u"A tag on the page holds more than 1,000 attributes"_s + unread;
    QTest::newRow("1,000,000 attributes on one tag")
        << u"wider.html"_s << formatstest::PageWith(formatstest::WideTag(1000000))
        << u"A tag on the page holds more than 1,000 attributes"_s + unread;
    // Written out in full, 10,000 copies of 1 MiB come to nearly 10 GiB, so the refusal has to
    // come before that text is built.
    QTest::newRow("a recipe that refers 10,000 times to one 1 MiB node")
        << u"echo.json"_s << formatstest::ReferredTimes(10000)
        << u"The file's recipe data cannot be read: a recipe in it refers to its own parts so often that its text "
           "would come to more than 4,194,304 characters, four times what a recipe file may hold."_s;
    // The counterpart to the first row: just as many divs, but none inside another, so their
    // number alone must not get the page refused.
    QTest::newRow("100,000 divs, each closed") << u"flat.html"_s
                                               << formatstest::PageWith(QByteArray("<div></div>").repeated(100000))
                                               << QString();
    // clang-format on
}

void HostileTest::readOrRefused()
{
    QFETCH(QString, fileName);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    // A source over the limit would be refused for its size and never reach the check its row is
    // about.
    QVERIFY(bytes.size() <= MaxImportBytes);

    QTemporaryDir home;
    // The source lies in a folder of its own, so whatever turns up in the recipe folder was put
    // there by the program.
    QTemporaryDir recipes;
    QTemporaryDir sources;
    QVERIFY(home.isValid() && recipes.isValid() && sources.isValid());
    QFile source(sources.filePath(fileName));
    QVERIFY(source.open(QIODevice::WriteOnly) && source.write(bytes) == bytes.size());
    source.close();

    // Without the display variables the import has to work with no screen, and HOME and
    // XDG_DATA_HOME point it to a temporary place instead of the user's own folders.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XAUTHORITY"})
        environment.remove(QLatin1StringView(name));
    environment.insert("HOME", home.path());
    environment.insert("XDG_DATA_HOME", home.filePath("data"));
    environment.insert("LC_ALL", "C.UTF-8");
    QProcess program;
    program.setWorkingDirectory(recipes.path());
    program.setProcessEnvironment(environment);
    program.start(LARDERWICK_PROGRAM, {u"import"_s, source.fileName()});
    QVERIFY(program.waitForStarted());
    // Waits two minutes at most (120,000 ms); a source that still keeps the program busy then
    // fails its row.
    const bool finished = program.waitForFinished(120000);
    if (!finished)
        ::kill(pid_t(program.processId()), SIGKILL); // by its id, so no reader is left running
    QVERIFY2(finished, "the import did not end");
    // A crash also ends the wait, so this comes before the exit code, which means something only
    // after a normal exit.
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);

    // Hidden entries count too: a dot file left behind fails the row just as a saved recipe would.
    const QStringList saved =
        QDir(recipes.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    const QString err = QString::fromUtf8(program.readAllStandardError());
    if (reason.isEmpty()) {
        QCOMPARE(program.exitCode(), 0);
        QCOMPARE(saved, QStringList{u"Wide.des"_s});
        return;
    }
    QCOMPARE(program.exitCode(), 1);
    QCOMPARE(saved, QStringList());
    // Both arguments go in at once, so a percent sign in the path is not taken for a place to
    // fill. More text may follow the reason.
    QVERIFY2(err.startsWith(u"larderwick: %1: %2\n"_s.arg(source.fileName(), reason)), qPrintable(err));
}

QTEST_GUILESS_MAIN(HostileTest)
#include "tst_hostile.moc"
