// The writing of an export file, step by step: a temporary file without a
// name where the file system makes one and a named one where it refuses, an
// export killed midway, what turns up at the path while it is written, a
// writeback that fails, and blocks reserved ahead of the writes.
#include "OutputFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <csignal>
#include <ctime>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace larderwick;
using cli::Existing;

namespace {

// The error the nameless open is refused with, as a file system without
// O_TMPFILE gives it; 0 lets it through.
int refusedWith = 0;

int OpenOrRefuse(int directory, int flags, mode_t mode)
{
    if (refusedWith != 0) {
        errno = refusedWith;
        return -1;
    }
    return ::openat(directory, ".", flags, mode);
}

bool WriteAllOf(int fd, QByteArrayView bytes)
{
    while (!bytes.isEmpty()) {
        const ssize_t written = ::write(fd, bytes.data(), size_t(bytes.size()));
        if (written < 0)
            return false;
        bytes = bytes.sliced(written);
    }
    return true;
}

// Half the bytes written, then the parent is told and the export waits to
// be killed.
int toldFd = -1;

bool WriteHalfAndWait(int fd, QByteArrayView bytes)
{
    if (!WriteAllOf(fd, bytes.first(bytes.size() / 2)) || ::write(toldFd, "w", 1) != 1)
        return false;
    for (;;)
        ::pause();
}

// While the export writes, `appears` takes the place of whatever is at the
// path: a file of another, a pipe or a link.
QByteArray appearsAt;
QByteArray appears;

bool WriteWhileSomethingAppears(int fd, QByteArrayView bytes)
{
    ::unlink(appearsAt.constData());
    if (appears == "file") {
        const int other = ::open(appearsAt.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (other < 0 || !WriteAllOf(other, "theirs") || ::close(other) != 0)
            return false;
    } else if (appears == "pipe") {
        if (::mkfifo(appearsAt.constData(), 0644) != 0)
            return false;
    } else if (::symlink("elsewhere", appearsAt.constData()) != 0) {
        return false;
    }
    return WriteAllOf(fd, bytes);
}

// A writeback that cannot be started, failing with this error.
int writebackError = 0;
int WritebackFails(int, off_t, off_t, unsigned int)
{
    errno = writebackError;
    return -1;
}

// A reservation of blocks that takes `reservesLeft` more calls, then
// fails with this error, after reserving half of what it is asked for when
// `halfReserved`.
int reserveError = 0;
int reservesLeft = 0;
bool halfReserved = false;
int ReserveFails(int fd, int mode, off_t offset, off_t length)
{
    if (reservesLeft-- > 0)
        return ::fallocate(fd, mode, offset, length);
    if (halfReserved && ::fallocate(fd, mode, offset, length / 2) != 0)
        return -1;
    errno = reserveError;
    return -1;
}

// The return of blocks past the end, failing with this error.
int trimError = 0;
int TrimFails(int, off_t)
{
    errno = trimError;
    return -1;
}

// The steps put back on every way out of a test.
struct Steps {
    Steps(cli::WriteFunction write, int refused)
    {
        refusedWith = refused;
        cli::SetOutputFileStepsForTesting(&OpenOrRefuse, write);
    }
    ~Steps()
    {
        cli::SetOutputFileStepsForTesting(nullptr, nullptr);
        refusedWith = 0;
    }
};

// A forked export, killed and reaped on every way out.
struct Child {
    pid_t Pid = -1;
    ~Child()
    {
        if (Pid > 0) {
            ::kill(Pid, SIGKILL);
            ::waitpid(Pid, nullptr, 0);
        }
    }
};

QStringList Entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

QByteArray Read(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

bool MakesNamelessFiles(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

bool Age(const QString& path, time_t seconds)
{
    const timespec times[2] = {{::time(nullptr) - seconds, 0}, {::time(nullptr) - seconds, 0}};
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW) == 0;
}

const QByteArray Export = QByteArray("{\"recipe\": \"x\"}\n").repeated(1 << 20);

} // namespace

class OutputFileTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void killedMidWrite_data();
    void killedMidWrite();
    void namelessFileRefused_data();
    void namelessFileRefused();
    void somethingTurnsUpWhileWriting_data();
    void somethingTurnsUpWhileWriting();
    void writebackFails_data();
    void writebackFails();
    void blocksReservedAhead_data();
    void blocksReservedAhead();
};

void OutputFileTest::killedMidWrite_data()
{
    // clang-format off
    QTest::addColumn<QString>("under");
    QTest::addColumn<int>("refused");

    QTest::newRow("a nameless temporary file") << QDir::tempPath() << 0;
    QTest::newRow("a nameless temporary file on tmpfs") << QStringLiteral("/dev/shm") << 0;
    QTest::newRow("a named temporary file, where O_TMPFILE is refused") << QDir::tempPath() << int(EOPNOTSUPP);
    // clang-format on
}

void OutputFileTest::killedMidWrite()
{
    QFETCH(QString, under);
    QFETCH(int, refused);

    if (!QFileInfo(under).isDir())
        QSKIP("There is no such folder here.");
    QTemporaryDir dir(under + QStringLiteral("/tst_outputfile-XXXXXX"));
    QVERIFY(dir.isValid());
    if (refused == 0 && !MakesNamelessFiles(dir.path()))
        QSKIP("The file system of the folder makes no O_TMPFILE file.");
    const QByteArray path = QFile::encodeName(dir.filePath("all.json"));

    int told[2];
    QVERIFY(::pipe2(told, O_CLOEXEC) == 0);
    Child child;
    child.Pid = ::fork();
    QVERIFY(child.Pid >= 0);
    if (child.Pid == 0) {
        ::close(told[0]);
        toldFd = told[1];
        refusedWith = refused;
        // The program's own open, unless it is to be refused.
        cli::SetOutputFileStepsForTesting(refused == 0 ? nullptr : &OpenOrRefuse, &WriteHalfAndWait);
        (void)cli::WriteOutputFile(path, Export, Existing::Keep);
        ::_exit(1);
    }
    ::close(told[1]);
    char signal = 0;
    const ssize_t got = ::read(told[0], &signal, 1);
    ::close(told[0]);
    QCOMPARE(got, ssize_t(1));
    QVERIFY(::kill(child.Pid, SIGKILL) == 0);
    int status = 0;
    QCOMPARE(::waitpid(child.Pid, &status, 0), child.Pid);
    child.Pid = -1;
    QVERIFY(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

    const QStringList left = Entries(dir.path());
    if (refused == 0) {
        QCOMPARE(left, QStringList());
        return;
    }
    // The half-written file stays until it is old enough to be surely dead.
    QCOMPARE(left.size(), 1);
    QVERIFY2(left.first().startsWith(".larderwick-export-") && left.first().endsWith(".tmp"),
             qPrintable(left.first()));
    QCOMPARE(QFileInfo(dir.filePath(left.first())).size(), Export.size() / 2);

    const Steps steps(nullptr, refused);
    Outcome<QString> written =
        cli::WriteOutputFile(QFile::encodeName(dir.filePath("one.json")), "[]\n", Existing::Keep);
    QVERIFY2(written.Ok(), qPrintable(written.Reason()));
    QCOMPARE(written.Value(), QString());
    QCOMPARE(Entries(dir.path()), (QStringList{left.first(), "one.json"}));

    QVERIFY(Age(dir.filePath(left.first()), 2 * 3600));
    written = cli::WriteOutputFile(QFile::encodeName(dir.filePath("two.json")), "[]\n", Existing::Keep);
    QVERIFY2(written.Ok(), qPrintable(written.Reason()));
    QCOMPARE(written.Value(), QString());
    QCOMPARE(Entries(dir.path()), (QStringList{"one.json", "two.json"}));
}

void OutputFileTest::namelessFileRefused_data()
{
    // clang-format off
    QTest::addColumn<int>("error");
    QTest::addColumn<QByteArray>("existing");
    QTest::addColumn<bool>("force");
    QTest::addColumn<QString>("reason");

    QTest::newRow("not supported: a new file") << int(EOPNOTSUPP) << QByteArray() << false << QString();
    QTest::newRow("a kernel without it: a private file replaced, still private")
        << int(EISDIR) << QByteArray("mine") << true << QString();
    QTest::newRow("invalid: an existing file kept")
        << int(EINVAL) << QByteArray("mine") << false
        << QStringLiteral("\"%1\" already exists; it was left as it is (--force replaces it).");
    QTest::newRow("any other error refuses the export")
        << int(ENOSPC) << QByteArray() << false << QStringLiteral("\"%1\" cannot be written: No space left on device.");
    // clang-format on
}

void OutputFileTest::namelessFileRefused()
{
    QFETCH(int, error);
    QFETCH(QByteArray, existing);
    QFETCH(bool, force);
    QFETCH(QString, reason);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("all.json");
    if (!existing.isNull()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(existing) == existing.size());
        QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner));
    }
    const mode_t umask = ::umask(022);
    const Steps steps(nullptr, error);
    const Outcome<QString> written =
        cli::WriteOutputFile(QFile::encodeName(path), Export, force ? Existing::Replace : Existing::Keep);
    ::umask(umask);

    if (reason.isEmpty()) {
        QVERIFY2(written.Ok(), qPrintable(written.Reason()));
        QCOMPARE(Read(path), Export);
        struct stat status {};
        QVERIFY(::stat(QFile::encodeName(path).constData(), &status) == 0);
        QCOMPARE(status.st_mode & 07777, mode_t(existing.isNull() ? 0644 : 0600));
        QCOMPARE(Entries(dir.path()), QStringList{"all.json"});
    } else {
        QVERIFY(!written.Ok());
        QCOMPARE(written.Reason(), reason.arg(path));
        QCOMPARE(Entries(dir.path()), existing.isNull() ? QStringList() : QStringList{"all.json"});
        if (!existing.isNull())
            QCOMPARE(Read(path), existing);
    }
}

void OutputFileTest::somethingTurnsUpWhileWriting_data()
{
    // clang-format off
    QTest::addColumn<int>("refused");
    QTest::addColumn<bool>("existed");
    QTest::addColumn<bool>("force");
    QTest::addColumn<QByteArray>("appearing");
    QTest::addColumn<QString>("reason");

    const QString notRegular =
        QStringLiteral("\"%1\" is %2, not a regular file; it was left as it is (--force replaces only a regular file).");
    for (const int refused : {0, int(EOPNOTSUPP)}) {
        const char* const temporary = refused == 0 ? "nameless" : "named";
        QTest::addRow("%s: a file of another, kept", temporary)
            << refused << false << false << QByteArray("file")
            << QStringLiteral("\"%1\" already exists; it was left as it is (--force replaces it).");
        QTest::addRow("%s: a file of another, kept even with --force", temporary)
            << refused << false << true << QByteArray("file")
            << QStringLiteral("\"%1\" appeared while the export was written; it was left as it is.");
        QTest::addRow("%s: a pipe in the place of the file --force replaces", temporary)
            << refused << true << true << QByteArray("pipe") << notRegular.arg("%1", "a named pipe");
        QTest::addRow("%s: a link in the place of the file --force replaces", temporary)
            << refused << true << true << QByteArray("link") << notRegular.arg("%1", "a symbolic link");
    }
    // clang-format on
}

void OutputFileTest::somethingTurnsUpWhileWriting()
{
    QFETCH(int, refused);
    QFETCH(bool, existed);
    QFETCH(bool, force);
    QFETCH(QByteArray, appearing);
    QFETCH(QString, reason);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    if (refused == 0 && !MakesNamelessFiles(dir.path()))
        QSKIP("The file system of the folder makes no O_TMPFILE file.");
    const QString path = dir.filePath("all.json");
    if (existed) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("mine") == 4);
    }
    appearsAt = QFile::encodeName(path);
    appears = appearing;
    const Steps steps(&WriteWhileSomethingAppears, refused);
    const Outcome<QString> written =
        cli::WriteOutputFile(QFile::encodeName(path), Export, force ? Existing::Replace : Existing::Keep);

    QVERIFY(!written.Ok());
    QCOMPARE(written.Reason(), reason.arg(path));
    QCOMPARE(Entries(dir.path()), QStringList{"all.json"});
    const QFileInfo left(path);
    if (appearing == "file") {
        QCOMPARE(Read(path), "theirs");
    } else if (appearing == "pipe") {
        struct stat status {};
        QVERIFY(::lstat(QFile::encodeName(path).constData(), &status) == 0 && S_ISFIFO(status.st_mode));
    } else {
        QCOMPARE(left.symLinkTarget(), dir.filePath("elsewhere"));
    }
}

void OutputFileTest::writebackFails_data()
{
    QTest::addColumn<int>("error");
    QTest::addColumn<bool>("fails");

    // A failing disk fails the export; a kernel or file system without the
    // call leaves the bytes to the fsync.
    QTest::newRow("the disk fails") << int(EIO) << true;
    QTest::newRow("the call is not there") << int(ENOSYS) << false;
    QTest::newRow("the file system does not take it") << int(EOPNOTSUPP) << false;
}

void OutputFileTest::writebackFails()
{
    QFETCH(int, error);
    QFETCH(bool, fails);

    // Enough bytes for the writeback of some to be started while the rest
    // are written.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("all.json");
    const QByteArray part(1 << 20, 'x');
    writebackError = error;
    cli::SetOutputFileStepsForTesting(nullptr, nullptr, &WritebackFails);
    const Outcome<QString> written = cli::WriteOutputFile(
        QFile::encodeName(path),
        [&](const cli::PartWriter& write) {
            bool writing = true;
            for (int i = 0; i < 32 && writing; ++i)
                writing = write(part);
            return Outcome<void>();
        },
        Existing::Keep);
    cli::SetOutputFileStepsForTesting(nullptr, nullptr);

    if (fails) {
        QVERIFY(!written.Ok());
        QCOMPARE(written.Reason(),
                 QStringLiteral("\"%1\" cannot be written: Input/output error; nothing was written there.")
                     .arg(path));
        QCOMPARE(Entries(dir.path()), QStringList());
    } else {
        QVERIFY2(written.Ok(), qPrintable(written.Reason()));
        QCOMPARE(Entries(dir.path()), QStringList{QStringLiteral("all.json")});
        QCOMPARE(QFileInfo(path).size(), qint64(32) * part.size());
    }
}

void OutputFileTest::blocksReservedAhead_data()
{
    QTest::addColumn<int>("error");
    QTest::addColumn<int>("reserves");
    QTest::addColumn<bool>("half");
    QTest::addColumn<int>("untrimmed");

    // The reservation is a hint: whatever refuses it, the file is written
    // whole, and no block reserved is left past its end. Blocks that cannot
    // be given back fail the export.
    QTest::newRow("reserved") << 0 << 0 << false << 0;
    QTest::newRow("no room at all") << int(ENOSPC) << 0 << false << 0;
    QTest::newRow("room for a step and a half") << int(ENOSPC) << 1 << true << 0;
    QTest::newRow("the file system does not take it") << int(EOPNOTSUPP) << 0 << false << 0;
    QTest::newRow("the disk fails after a step") << int(EIO) << 1 << false << 0;
    QTest::newRow("the blocks past the end stay") << 0 << 0 << false << int(EIO);
}

void OutputFileTest::blocksReservedAhead()
{
    QFETCH(int, error);
    QFETCH(int, reserves);
    QFETCH(bool, half);
    QFETCH(int, untrimmed);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("all.json");
    // Parts that end off a block's edge, past the first step of reservation
    // and short of the second's end.
    QByteArray part(1 << 20, 'x');
    part += "y\n";
    constexpr int Parts = 9;
    reserveError = error;
    reservesLeft = reserves;
    halfReserved = half;
    trimError = untrimmed;
    cli::SetOutputFileStepsForTesting(nullptr, nullptr, nullptr, error == 0 ? nullptr : &ReserveFails,
                                      untrimmed == 0 ? nullptr : &TrimFails);
    const Outcome<QString> written = cli::WriteOutputFile(
        QFile::encodeName(path),
        [&](const cli::PartWriter& write) {
            bool writing = true;
            for (int i = 0; i < Parts && writing; ++i)
                writing = write(part);
            return Outcome<void>();
        },
        Existing::Keep);
    cli::SetOutputFileStepsForTesting(nullptr, nullptr);

    if (untrimmed != 0) {
        QVERIFY(!written.Ok());
        QCOMPARE(written.Reason(),
                 QStringLiteral("\"%1\" cannot be written: Input/output error; nothing was written there.")
                     .arg(path));
        QCOMPARE(Entries(dir.path()), QStringList());
        return;
    }
    QVERIFY2(written.Ok(), qPrintable(written.Reason()));
    QCOMPARE(written.Value(), QString());
    QCOMPARE(Entries(dir.path()), QStringList{QStringLiteral("all.json")});
    QCOMPARE(Read(path), part.repeated(Parts));
    struct stat status {};
    QVERIFY(::stat(QFile::encodeName(path).constData(), &status) == 0);
    // Blocks of 512 bytes; a file system may keep up to a few of its own
    // blocks beyond the last byte, far short of a step of reservation.
    QVERIFY2(qint64(status.st_blocks) * 512 < status.st_size + (1 << 20),
             qPrintable(QStringLiteral("%1 bytes in %2 blocks").arg(status.st_size).arg(status.st_blocks)));
}

QTEST_GUILESS_MAIN(OutputFileTest)
#include "tst_outputfile.moc"
