// A whole file read up to a limit: real files, some grown since their size
// was taken, and a buffer used again for a smaller file.
#include "CappedRead.h"
#include "PosixFile.h"
#include "StoreTestSupport.h"

#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>

using namespace Qt::StringLiterals;
using larderwick::FileDescriptor;
using larderwick::ReadCapped;
using storetest::PutBytesAt;

// Writes a file of known content, then reads it back through a descriptor with a limit and an
// expected size. The expected size is a hint that may be too small, so the rows vary it apart from
// the real one.
class CappedReadTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void readsUpToTheLimit_data();
    void readsUpToTheLimit();
    void bufferUsedAgainGivesOnlyTheNewBytes();
};

void CappedReadTest::readsUpToTheLimit_data()
{
    // clang-format off
    QTest::addColumn<qsizetype>("size");
    QTest::addColumn<qsizetype>("expected"); // what fstat said before the read
    QTest::addColumn<qsizetype>("limit");
    // What the read must return: the file's size, but at most one byte past the limit, which is
    // how a caller learns that the file is too large. Size 70000 with limit 50 gives 51.
    QTest::addColumn<qsizetype>("count");

    QTest::newRow("empty") << qsizetype(0) << qsizetype(0) << qsizetype(50) << qsizetype(0);
    QTest::newRow("under the limit") << qsizetype(30) << qsizetype(30) << qsizetype(50) << qsizetype(30);
    QTest::newRow("at the limit") << qsizetype(50) << qsizetype(50) << qsizetype(50) << qsizetype(50);
    QTest::newRow("past the limit") << qsizetype(51) << qsizetype(51) << qsizetype(50) << qsizetype(51);
    QTest::newRow("far past the limit: one byte past is read") << qsizetype(70000) << qsizetype(70000)
                                                                << qsizetype(50) << qsizetype(51);
    // Nothing grows while the test runs: the file has its 45 bytes from the start, and the hint of
    // 40 plays the part of an older size.
    QTest::newRow("grown since, still within the limit") << qsizetype(45) << qsizetype(40) << qsizetype(50)
                                                         << qsizetype(45);
    QTest::newRow("grown since, past the limit") << qsizetype(9000) << qsizetype(40) << qsizetype(5000)
                                                 << qsizetype(5001);
    QTest::newRow("size unknown, many buffers") << qsizetype(20000) << qsizetype(0) << qsizetype(1 << 20)
                                                << qsizetype(20000);
    // clang-format on
}

void CappedReadTest::readsUpToTheLimit()
{
    QFETCH(qsizetype, size);
    QFETCH(qsizetype, expected);
    QFETCH(qsizetype, limit);
    QFETCH(qsizetype, count);

    QTemporaryDir folder;
    const QByteArray path = QFile::encodeName(folder.filePath(u"file"_s));
    QByteArray bytes(size, '\0');
    // The letters repeat every 26 bytes, which does not divide a block of 4096: byte 4096 is 'o',
    // not 'a', so a block read twice or put in the wrong place shows.
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char('a' + i % 26);
    QVERIFY(PutBytesAt(path, bytes));

    const FileDescriptor file(::open(path.constData(), O_RDONLY | O_CLOEXEC));
    QVERIFY(file.Valid());
    QByteArray buffer;
    QCOMPARE(ReadCapped(file.Get(), limit, buffer, expected), count);
    // The buffer may be longer than the count; its first `count` bytes are the file's.
    QVERIFY(buffer.size() >= count);
    QCOMPARE(buffer.first(count), bytes.first(count));
}

void CappedReadTest::bufferUsedAgainGivesOnlyTheNewBytes()
{
    QTemporaryDir folder;
    const QByteArray large = QFile::encodeName(folder.filePath(u"large"_s));
    const QByteArray small = QFile::encodeName(folder.filePath(u"small"_s));
    QVERIFY(PutBytesAt(large, QByteArray(10000, 'L')));
    QVERIFY(PutBytesAt(small, "short"));

    QByteArray buffer;
    // The large file must come first: its 10000 bytes are then in the buffer when the five of
    // "short" are read, and a wrong count would let some of the L's through.
    for (const auto& [path, want] :
         {std::pair{large, QByteArray(10000, 'L')}, std::pair{small, QByteArray("short")}}) {
        const FileDescriptor file(::open(path.constData(), O_RDONLY | O_CLOEXEC));
        QVERIFY(file.Valid());
        const qsizetype got = ReadCapped(file.Get(), 1 << 20, buffer, want.size());
        QCOMPARE(got, want.size());
        QCOMPARE(buffer.first(got), want);
    }
}

QTEST_GUILESS_MAIN(CappedReadTest)
#include "tst_cappedread.moc"
