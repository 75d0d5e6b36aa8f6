// Zip archives and gzip streams read within their bounds.
#include "Archive.h"

#include <QTemporaryFile>
#include <QTest>

#include <fcntl.h>
#include <unistd.h>

using namespace larderwick;
using namespace larderwick::formats;
using namespace Qt::StringLiterals;

namespace {

// Writes small archives in memory, reads them back through ForEachZipMember and checks which
// members arrive, which are refused and when the whole walk fails. Read collects the members that
// the walk hands over, refused ones included, and puts the walk's own failure in a separate
// string. Noise supplies content that hardly compresses, so that a size bound can be tested
// without tripping the bound on the compression ratio. Gzip streams are tested directly through
// Gzip and Gunzip, without a zip around them.
QList<ArchiveMember> Read(QByteArrayView zip, const ArchiveLimits& limits, QString* failure = nullptr)
{
    QList<ArchiveMember> members;
    const Outcome<qsizetype> read = ForEachZipMember(zip, limits, [&](const ArchiveMember& member) {
        members.append(member);
        return true;
    });
    // A caller that passes a string gets the reason, or an empty string on success. Without one a
    // failure is only logged, and the test has to notice it by the members.
    if (failure)
        *failure = read ? QString() : read.Reason();
    else if (!read)
        qWarning() << read.Reason();
    // Members handed over before a failure are returned too; the rows on too many members and too
    // much in all depend on that.
    return members;
}

// Aborts the program on failure, since rows built from a missing archive would test nothing.
QByteArray Zip(const QList<ArchiveMember>& members)
{
    const Outcome<QByteArray> zip = WriteZip(members);
    if (!zip)
        qFatal("%s", qPrintable(zip.Reason()));
    return zip.Value();
}

// Bytes that deflate poorly, so that a member is not taken for a bomb.
QByteArray Noise(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    // The start value must not be zero, because shifts and XORs of zero give zero forever. As it
    // is fixed, every run gets the same bytes.
    quint32 state = 2463534242u;
    for (char& byte : bytes) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        byte = char(state);
    }
    return bytes;
}

} // namespace

class ArchiveTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void membersComeBackInOrderWithTheirNames()
    {
        // Names have to come back exactly as written, the folder, the accents and the leading
        // "../" included, so a caller must not take a name for a plain file name. An empty member
        // is a member like the others, not a refusal.
        const QList<ArchiveMember> written{
            {u"Apple Pie.json"_s, "{\"name\": \"Apple Pie\"}", {}},
            {u"pages/Crème brûlée.html"_s, "<html></html>", {}},
            {u"../x"_s, "outside", {}},
            {u"empty.txt"_s, "", {}},
        };
        const QByteArray zip = Zip(written);
        QVERIFY(LooksLikeZip(zip));
        const QList<ArchiveMember> read = Read(zip, DefaultArchiveLimits);
        QCOMPARE(read.size(), written.size());
        for (qsizetype i = 0; i < read.size(); ++i) {
            QCOMPARE(read[i].Name, written[i].Name);
            QCOMPARE(read[i].Bytes, written[i].Bytes);
            QVERIFY(read[i].Refusal.isEmpty());
        }
    }

    void anOpenFileIsReadAndLeftOpen()
    {
        QTemporaryFile file;
        QVERIFY(file.open());
        file.write(Zip({{u"a.txt"_s, "alpha", {}}, {u"b.txt"_s, "beta", {}}}));
        // The file is read through a second descriptor, which does not see bytes still held in
        // QTemporaryFile's buffer.
        file.flush();
        const int fd = ::open(file.fileName().toLocal8Bit().constData(), O_RDONLY | O_CLOEXEC);
        QVERIFY(fd >= 0);
        QStringList names;
        const Outcome<qsizetype> read =
            ForEachZipMember(fd, DefaultArchiveLimits, [&](const ArchiveMember& m) {
                names.append(m.Name + u'=' + QString::fromUtf8(m.Bytes));
                return true;
            });
        QVERIFY2(read, qPrintable(read.Reason()));
        QCOMPARE(read.Value(), 2);
        QCOMPARE(names, QStringList({u"a.txt=alpha"_s, u"b.txt=beta"_s}));
        // F_GETFD returns -1 for a closed descriptor, so this shows that the walk left closing to
        // its caller.
        QVERIFY(::fcntl(fd, F_GETFD) >= 0);
        ::close(fd);
    }

    void takeStopsTheWalk()
    {
        const QByteArray zip = Zip({{u"a"_s, "1", {}}, {u"b"_s, "2", {}}, {u"c"_s, "3", {}}});
        int seen = 0;
        // The callback answers true for "a" (1 < 2) and false for "b" (2 < 2), so "c" is not
        // visited. Stopping this way is a success, not a failure.
        const Outcome<qsizetype> read =
            ForEachZipMember(zip, DefaultArchiveLimits, [&](const ArchiveMember&) { return ++seen < 2; });
        QVERIFY(read);
        QCOMPARE(seen, 2);
    }

    // A bound on one member gives a refusal and the walk goes on; a bound on the whole archive
    // ends the walk with a failure. Each row fills in only one of the two expected texts.
    void limitsRefuseWithAReason_data()
    {
        QTest::addColumn<QByteArray>("zip");
        QTest::addColumn<qsizetype>("maxMembers");
        QTest::addColumn<qsizetype>("maxMemberBytes");
        QTest::addColumn<qint64>("maxTotal");
        QTest::addColumn<QStringList>("readNames");
        QTest::addColumn<QString>("refusalHas");
        QTest::addColumn<QString>("failureHas");

        // 8 MiB are 8,388,608 bytes, so the zeros exceed 1000 to 1 if they pack into fewer than
        // 8,389. The bound of 16 MiB for a member is not reached, which leaves the ratio as the
        // only reason.
        const QByteArray bomb = Zip(
            {{u"before"_s, "ok", {}}, {u"zeros"_s, QByteArray(8 << 20, '\0'), {}}, {u"after"_s, "ok", {}}});
        QTest::newRow("compressed like a bomb")
            << bomb << qsizetype(100) << qsizetype(16 << 20) << (qint64(1) << 30)
            << QStringList({u"before"_s, u"after"_s}) << u"compressed more than 1000 to 1"_s << QString();
        const QByteArray large = Zip({{u"big"_s, Noise(3 << 20), {}}, {u"small"_s, "ok", {}}});
        QTest::newRow("a member too large")
            << large << qsizetype(100) << qsizetype(2 << 20) << (qint64(1) << 30) << QStringList({u"small"_s})
            << u"more than 2 MiB"_s << QString();
        const QByteArray many = Zip({{u"1"_s, "a", {}}, {u"2"_s, "b", {}}, {u"3"_s, "c", {}}});
        QTest::newRow("too many members")
            << many << qsizetype(2) << qsizetype(16 << 20) << (qint64(1) << 30)
            << QStringList({u"1"_s, u"2"_s}) << QString() << u"more than 2 files"_s;
        // Two members of 2 MiB make 4, over the 3 allowed in all: "x" arrives, and "y" ends the
        // walk without appearing as a refused member.
        const QByteArray total = Zip({{u"x"_s, Noise(2 << 20), {}}, {u"y"_s, Noise(2 << 20), {}}});
        QTest::newRow("too much in all")
            << total << qsizetype(100) << qsizetype(16 << 20) << (qint64(3) << 20) << QStringList({u"x"_s})
            << QString() << u"more than 3 MiB in all"_s;
    }

    void limitsRefuseWithAReason()
    {
        QFETCH(QByteArray, zip);
        QFETCH(qsizetype, maxMembers);
        QFETCH(qsizetype, maxMemberBytes);
        QFETCH(qint64, maxTotal);
        QFETCH(QStringList, readNames);
        QFETCH(QString, refusalHas);
        QFETCH(QString, failureHas);
        const ArchiveLimits limits{maxMembers, maxMemberBytes, maxTotal, 1000};
        QString failure;
        const QList<ArchiveMember> members = Read(zip, limits, &failure);
        QStringList read;
        QStringList refusals;
        for (const ArchiveMember& member : members) {
            if (member.Refusal.isEmpty())
                read.append(member.Name);
            else
                refusals.append(member.Refusal);
        }
        QCOMPARE(read, readNames);
        if (refusalHas.isEmpty())
            QVERIFY(refusals.isEmpty());
        else
            QVERIFY2(refusals.size() == 1 && refusals[0].contains(refusalHas),
                     qPrintable(refusals.join(u'|')));
        if (failureHas.isEmpty())
            QVERIFY2(failure.isEmpty(), qPrintable(failure));
        else
            QVERIFY2(failure.contains(failureHas), qPrintable(failure));
    }

    void brokenArchivesAreRefused_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray zip = Zip({{u"a.txt"_s, Noise(4096), {}}});
        QTest::newRow("cut short") << zip.first(zip.size() / 2);
        // Begins with the signature of a zip's local header, so a check of the first bytes alone
        // would let it pass.
        QTest::newRow("not a zip") << QByteArray("PK\x03\x04 but nothing after");
        QTest::newRow("empty") << QByteArray();
    }

    void brokenArchivesAreRefused()
    {
        QFETCH(QByteArray, bytes);
        QString failure;
        const QList<ArchiveMember> members = Read(bytes, DefaultArchiveLimits, &failure);
        QVERIFY(members.isEmpty());
        QVERIFY2(failure.startsWith(u"It cannot be read as a zip archive: "_s), qPrintable(failure));
    }

    void aDamagedMemberIsRefusedAlone()
    {
        // 4096 bytes of noise stay long when compressed, so the byte changed below lies within the
        // data of "a" and does not touch "b".
        const QByteArray content = Noise(4096);
        QByteArray zip = Zip({{u"a"_s, content, {}}, {u"b"_s, "fine", {}}});
        // Flip a byte of a's compressed data (after its 30-byte local header
        // and one-letter name); its check sum no longer holds.
        zip[31 + 100] = char(zip[31 + 100] ^ 0x5A);
        const QList<ArchiveMember> members = Read(zip, DefaultArchiveLimits);
        QCOMPARE(members.size(), 2);
        QVERIFY(!members[0].Refusal.isEmpty());
        // A refused member must not hand over the part that was unpacked before the damage showed.
        QVERIFY(members[0].Bytes.isEmpty());
        QCOMPARE(members[1].Bytes, QByteArray("fine"));
    }

    void gzipComesBackAndIsBounded()
    {
        const QByteArray content = "{\"name\": \"Pear Pie\"}" + Noise(10000);
        const QByteArray packed = Gzip(content);
        QVERIFY(LooksLikeGzip(packed));
        const Outcome<QByteArray> unpacked = Gunzip(packed, 1 << 20);
        QVERIFY2(unpacked, qPrintable(unpacked.Reason()));
        QCOMPARE(unpacked.Value(), content);
        // Two members back to back are one content.
        const Outcome<QByteArray> joined = Gunzip(Gzip("ab") + Gzip("cd"), 100);
        QVERIFY(joined);
        QCOMPARE(joined.Value(), QByteArray("abcd"));

        // The content is twice the bound; the result is a failure with a reason, not the first 1
        // MiB.
        const Outcome<QByteArray> tooLarge = Gunzip(Gzip(QByteArray(2 << 20, 'a')), 1 << 20);
        QVERIFY(!tooLarge);
        QCOMPARE(tooLarge.Reason(), u"The gzip stream holds more than 1 MiB."_s);
        // Takes the 8 bytes of check sum and length and 12 bytes of data before them.
        const Outcome<QByteArray> cut = Gunzip(packed.first(packed.size() - 20), 1 << 20);
        QVERIFY(!cut);
        QCOMPARE(cut.Reason(), u"The gzip stream is cut short."_s);
        const Outcome<QByteArray> notGzip = Gunzip("plain text", 1 << 20);
        QVERIFY(!notGzip);
        QVERIFY2(notGzip.Reason().startsWith(u"The gzip stream is damaged: "_s),
                 qPrintable(notGzip.Reason()));
    }
};

QTEST_GUILESS_MAIN(ArchiveTest)
#include "tst_archive.moc"
