// Deleting and replacing recipe files through the desktop's trash, on a real
// trash in a home folder of the test's own, and on file systems that have
// none that can take the file.
#include "RecipeFixtures.h"
#include "RecipeStore.h"
#include "StoreTestSupport.h"
#include "TrashHome.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <memory>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using larderwick::Deleted;
using larderwick::EarlierFile;
using larderwick::RecipeRecord;
using larderwick::RecipeStore;
using larderwick::testing::TrashHome;
using storetest::AllEntries;
using storetest::ByteEntries;
using storetest::Bytes;
using storetest::BytesAt;
using storetest::PutBytes;
using storetest::PutBytesAt;

namespace {

const RecipeRecord& ApplePie = larderwick::testing::ApplePieRecord;
const QByteArray& ApplePieBytes = larderwick::testing::ApplePieBytes;
const QByteArray& PearPieBytes = larderwick::testing::PearPieBytes;

struct Trashed {
    QString Name; // in the trash's files folder
    QByteArray Path; // the Path key of its information file, as written
    QByteArray Bytes; // what the trashed file holds
};

// Every entry of a trash, read from its information files, sorted by name.
QList<Trashed> Contents(const QString& trash)
{
    static const QRegularExpression info(u"^\\[Trash Info\\]\nPath=([^\n]+)\nDeletionDate=([^\n]+)\n$"_s);
    QList<Trashed> found;
    for (const QString& name : AllEntries(trash + u"/files"_s)) {
        const QByteArray text = Bytes(trash + u"/info/"_s + name + u".trashinfo"_s);
        const QRegularExpressionMatch match = info.match(QString::fromUtf8(text));
        // The date of the move, local time, as an ISO date and time.
        const QDateTime when = QDateTime::fromString(match.captured(2), Qt::ISODate);
        const bool dated = when.isValid() && qAbs(when.secsTo(QDateTime::currentDateTime())) <= 60;
        found.append({name,
                      match.hasMatch() && dated ? match.captured(1).toUtf8()
                                                : "<no valid information file: " + text + '>',
                      Bytes(trash + u"/files/"_s + name)});
    }
    return found;
}

// The file system's "immutable" mark, which stops even root from renaming
// or removing the file. False where it cannot be set.
bool SetImmutable(const QString& path, bool immutable)
{
    const larderwick::FileDescriptor file(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC));
    if (!file.Valid())
        return false;
    int flags = 0;
    if (::ioctl(file.Get(), FS_IOC_GETFLAGS, &flags) != 0)
        return false;
    flags = immutable ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    return ::ioctl(file.Get(), FS_IOC_SETFLAGS, &flags) == 0;
}

bool operator==(const Trashed& a, const Trashed& b)
{
    return a.Name == b.Name && a.Path == b.Path && a.Bytes == b.Bytes;
}

} // namespace

namespace QTest {
template <>
char* toString(const Trashed& t)
{
    return QTest::toString(
        u"{%1 | %2 | %3}"_s.arg(t.Name, QString::fromUtf8(t.Path), QString::fromLatin1(t.Bytes)));
}
} // namespace QTest

class TrashTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void deleteMovesToTrash_data();
    void deleteMovesToTrash();
    void twoDeletesOfOneNameKeepBoth();
    void trashKeepsNameBytes_data();
    void trashKeepsNameBytes();
    void refusalsMoveNothing_data();
    void refusalsMoveNothing();
    void failedMoveKeepsTheRecipe();
    void deleteForGoodKeepsNoCopy();
    void saveReplacing_data();
    void saveReplacing();
    void readOnlyFileIsNeitherTrashedNorReplaced();
    void failedMoveKeepsTheReplacedRecipe();
    void trashOfTheFolderFileSystem();
    void noTrashOnTheFolderFileSystem();

private:
    QString Path(const QString& name) const { return dir_->filePath(name); }
    RecipeStore Store() const { return RecipeStore(dir_->path()); }
    // Where the information file says a recipe of the folder came from.
    QByteArray InfoPath(const QByteArray& encodedName) const
    {
        return QFile::encodeName(dir_->path()) + '/' + encodedName;
    }
    // A fresh tmpfs, or a skip where this may not mount one.
    bool MountTmpfs(const QString& mountPoint);

    std::unique_ptr<TrashHome> home_;
    std::unique_ptr<QTemporaryDir> dir_;
    QString mounted_;
    QString immutable_;
};

void TrashTest::init()
{
    home_ = std::make_unique<TrashHome>();
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    // The Path key is percent-encoded; the folder part needs none here.
    QVERIFY(!QUrl::toPercentEncoding(dir_->path(), "/").contains('%'));
}

void TrashTest::cleanup()
{
    if (!immutable_.isEmpty())
        QVERIFY(SetImmutable(immutable_, false));
    immutable_.clear();
    if (!mounted_.isEmpty() && ::umount2(QFile::encodeName(mounted_).constData(), MNT_DETACH) != 0)
        qWarning("could not unmount %s: %s", qPrintable(mounted_), std::strerror(errno));
    mounted_.clear();
    dir_.reset();
    home_.reset();
}

bool TrashTest::MountTmpfs(const QString& mountPoint)
{
    if (!QDir().mkpath(mountPoint))
        return false;
    if (::mount("tmpfs", QFile::encodeName(mountPoint).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                "size=64k,mode=0755")
        != 0)
        return false;
    mounted_ = mountPoint;
    return true;
}

void TrashTest::deleteMovesToTrash_data()
{
    // clang-format off
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("encodedName");
    QTest::newRow("plain") << u"Apple Pie.des"_s << QByteArray("Apple%20Pie.des");
    QTest::newRow("accents and signs") << u"Crème brûlée 100%.des"_s
                                       << QByteArray("Cr%C3%A8me%20br%C3%BBl%C3%A9e%20100%25.des");
    // clang-format on
}

void TrashTest::deleteMovesToTrash()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, encodedName);
    QVERIFY(PutBytes(Path(name), ApplePieBytes));
    QVERIFY(PutBytes(Path(u"Brownies.des"_s), PearPieBytes));

    const auto deleted = Store().DeleteRecipeFile(name, Deleted::ToTrash);
    QVERIFY2(deleted.Ok(), qPrintable(deleted.Reason()));
    QCOMPARE(AllEntries(dir_->path()), QStringList{u"Brownies.des"_s});
    QCOMPARE(Contents(home_->Trash()), (QList<Trashed>{{name, InfoPath(encodedName), ApplePieBytes}}));
}

void TrashTest::twoDeletesOfOneNameKeepBoth()
{
    const RecipeStore store = Store();
    QVERIFY(PutBytes(Path(u"Apple Pie.des"_s), ApplePieBytes));
    QVERIFY(store.DeleteRecipeFile(u"Apple Pie.des"_s, Deleted::ToTrash).Ok());
    QVERIFY(PutBytes(Path(u"Apple Pie.des"_s), PearPieBytes));
    const auto again = store.DeleteRecipeFile(u"Apple Pie.des"_s, Deleted::ToTrash);
    QVERIFY2(again.Ok(), qPrintable(again.Reason()));

    QCOMPARE(AllEntries(dir_->path()), QStringList());
    const QList<Trashed> trashed = Contents(home_->Trash());
    QCOMPARE(trashed.size(), 2);
    // The second one under a name of its own, numbered before the extension,
    // saying where it came from (listed first: "." sorts before "d").
    QCOMPARE(trashed[0], (Trashed{u"Apple Pie.2.des"_s, InfoPath("Apple%20Pie.des"), PearPieBytes}));
    QCOMPARE(trashed[1], (Trashed{u"Apple Pie.des"_s, InfoPath("Apple%20Pie.des"), ApplePieBytes}));
}

// A name of any bytes goes to the trash as those bytes, and its note spells
// them escaped; a name too long to take ".trashinfo" is shortened there.
void TrashTest::trashKeepsNameBytes_data()
{
    // clang-format off
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("trashName");
    QTest::addColumn<QByteArray>("encodedName");
    QTest::newRow("Windows-1252") << QByteArray("Cr\xE8me.des") << QByteArray("Cr\xE8me.des")
                                  << QByteArray("Cr%E8me.des");
    const QByteArray stem(250, 'a');
    QTest::newRow("longest name") << stem + ".des" << QByteArray(241, 'a') + ".des" << stem + ".des";
    // clang-format on
}

void TrashTest::trashKeepsNameBytes()
{
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, trashName);
    QFETCH(QByteArray, encodedName);
    const QByteArray folder = QFile::encodeName(dir_->path());
    QVERIFY(PutBytesAt(folder + '/' + name, ApplePieBytes));
    const RecipeStore store = Store();
    const auto listed = store.ListRecipeFiles(u"*.des"_s);
    QVERIFY2(listed.Ok(), qPrintable(listed.Reason()));
    QCOMPARE(listed.Value().size(), 1);

    const auto deleted = store.DeleteRecipeFile(listed.Value().first(), Deleted::ToTrash);
    QVERIFY2(deleted.Ok(), qPrintable(deleted.Reason()));
    QCOMPARE(ByteEntries(folder), QList<QByteArray>());
    const QByteArray files = QFile::encodeName(home_->Files());
    QCOMPARE(ByteEntries(files), QList<QByteArray>{trashName});
    QCOMPARE(BytesAt(files + '/' + trashName), ApplePieBytes);
    const QByteArray info = BytesAt(QFile::encodeName(home_->Info()) + '/' + trashName + ".trashinfo");
    QVERIFY2(info.startsWith("[Trash Info]\nPath=" + InfoPath(encodedName) + "\nDeletionDate="),
             info.constData());
    // QTemporaryDir removes by name strings, which cannot spell these.
    ::unlink((files + '/' + trashName).constData());
    ::unlink((QFile::encodeName(home_->Info()) + '/' + trashName + ".trashinfo").constData());
}

void TrashTest::refusalsMoveNothing_data()
{
    // clang-format off
    QTest::addColumn<QString>("name");
    QTest::newRow("folder") << u"Folder.des"_s;
    QTest::newRow("symbolic link") << u"Link.des"_s;
    QTest::newRow("named pipe") << u"Pipe.des"_s;
    QTest::newRow("missing") << u"Missing.des"_s;
    QTest::newRow("a path") << u"../Apple Pie.des"_s;
    // clang-format on
}

void TrashTest::refusalsMoveNothing()
{
    QFETCH(QString, name);
    QVERIFY(PutBytes(Path(u"Apple Pie.des"_s), ApplePieBytes));
    QVERIFY(QDir(dir_->path()).mkdir(u"Folder.des"_s));
    QVERIFY(QFile::link(Path(u"Apple Pie.des"_s), Path(u"Link.des"_s)));
    QCOMPARE(::mkfifo(QFile::encodeName(Path(u"Pipe.des"_s)).constData(), 0644), 0);
    const QStringList before = AllEntries(dir_->path());

    QVERIFY(!Store().DeleteRecipeFile(name, Deleted::ToTrash).Ok());
    QCOMPARE(AllEntries(dir_->path()), before);
    QCOMPARE(Contents(home_->Trash()), QList<Trashed>());
}

// The trash is there but the move itself fails: the recipe stays.
void TrashTest::failedMoveKeepsTheRecipe()
{
    QVERIFY(PutBytes(Path(u"Apple Pie.des"_s), ApplePieBytes));
    if (!SetImmutable(Path(u"Apple Pie.des"_s), true))
        QSKIP("Cannot mark a file immutable here (it needs root and a file system that has the mark)");
    immutable_ = Path(u"Apple Pie.des"_s);

    const auto deleted = Store().DeleteRecipeFile(u"Apple Pie.des"_s, Deleted::ToTrash);
    QVERIFY(!deleted.Ok());
    QCOMPARE(deleted.Reason(),
             u"\"Apple Pie.des\" could not be moved to the trash (Operation not permitted), so it "
             "is still in the recipe folder."_s);
    QCOMPARE(Bytes(Path(u"Apple Pie.des"_s)), ApplePieBytes);
    QCOMPARE(AllEntries(dir_->path()), QStringList{u"Apple Pie.des"_s});
    QCOMPARE(Contents(home_->Trash()), QList<Trashed>());
    QCOMPARE(AllEntries(home_->Info()), QStringList());
}

// Delete as designed keeps no copy: the file goes for good, and no trash is
// made or touched.
void TrashTest::deleteForGoodKeepsNoCopy()
{
    QVERIFY(PutBytes(Path(u"Apple Pie.des"_s), ApplePieBytes));
    QVERIFY(PutBytes(Path(u"Brownies.des"_s), PearPieBytes));

    const auto deleted = Store().DeleteRecipeFile(u"Apple Pie.des"_s);
    QVERIFY2(deleted.Ok(), qPrintable(deleted.Reason()));
    QCOMPARE(AllEntries(dir_->path()), QStringList{u"Brownies.des"_s});
    QCOMPARE(AllEntries(home_->Data()), QStringList());
}

void TrashTest::saveReplacing_data()
{
    // clang-format off
    QTest::addColumn<bool>("existing");
    QTest::addColumn<bool>("opened");
    QTest::addColumn<bool>("trashed");
    QTest::newRow("another recipe file") << true << false << true;
    QTest::newRow("the file being edited") << true << true << false;
    QTest::newRow("a new file") << false << false << false;
    // clang-format on
}

void TrashTest::saveReplacing()
{
    QFETCH(bool, existing);
    QFETCH(bool, opened);
    QFETCH(bool, trashed);
    const RecipeStore store = Store();
    if (existing)
        QVERIFY(PutBytes(Path(u"Apple Pie.des"_s), ApplePieBytes));
    larderwick::RecipeFileVersion version;
    if (opened) {
        const auto read = store.OpenRecipe(u"Apple Pie.des"_s);
        QVERIFY2(read.Ok(), qPrintable(read.Reason()));
        version = read.Value().Version;
    }

    const auto written = store.WriteRecipe(u"Apple Pie.des"_s, larderwick::testing::PearPieRecord, version);
    QVERIFY2(written.Ok(), qPrintable(written.Reason()));
    QCOMPARE(written.Value().Earlier, trashed ? EarlierFile::Trashed : EarlierFile::None);
    QCOMPARE(AllEntries(dir_->path()), QStringList{u"Apple Pie.des"_s});
    QCOMPARE(Bytes(Path(u"Apple Pie.des"_s)), PearPieBytes);
    QList<Trashed> expected;
    if (trashed)
        expected.append({u"Apple Pie.des"_s, InfoPath("Apple%20Pie.des"), ApplePieBytes});
    QCOMPARE(Contents(home_->Trash()), expected);
}

void TrashTest::readOnlyFileIsNeitherTrashedNorReplaced()
{
    QVERIFY(PutBytes(Path(u"Apple Pie.des"_s), ApplePieBytes));
    QVERIFY(QFile::setPermissions(Path(u"Apple Pie.des"_s), QFile::ReadOwner));
    const RecipeRecord& pears = larderwick::testing::PearPieRecord;
    QVERIFY(!Store().WriteRecipe(u"Apple Pie.des"_s, pears).Ok());
    QCOMPARE(AllEntries(dir_->path()), QStringList{u"Apple Pie.des"_s});
    QCOMPARE(Bytes(Path(u"Apple Pie.des"_s)), ApplePieBytes);
    QCOMPARE(Contents(home_->Trash()), QList<Trashed>());
}

void TrashTest::failedMoveKeepsTheReplacedRecipe()
{
    QVERIFY(PutBytes(Path(u"Apple Pie.des"_s), ApplePieBytes));
    if (!SetImmutable(Path(u"Apple Pie.des"_s), true))
        QSKIP("Cannot mark a file immutable here (it needs root and a file system that has the mark)");
    immutable_ = Path(u"Apple Pie.des"_s);

    const RecipeRecord& pears = larderwick::testing::PearPieRecord;
    const auto written = Store().WriteRecipe(u"Apple Pie.des"_s, pears);
    QVERIFY(!written.Ok());
    QCOMPARE(written.Reason(), u"\"Apple Pie.des\" cannot be saved: Operation not permitted."_s);
    // The earlier recipe whole and no temporary file left.
    QCOMPARE(AllEntries(dir_->path()), QStringList{u"Apple Pie.des"_s});
    QCOMPARE(Bytes(Path(u"Apple Pie.des"_s)), ApplePieBytes);
    QCOMPARE(Contents(home_->Trash()), QList<Trashed>());
}

// A folder on a file system of its own has its trash at the top of it, and
// the information file names the file from there.
void TrashTest::trashOfTheFolderFileSystem()
{
    const QString top = dir_->filePath(u"mnt"_s);
    if (!MountTmpfs(top))
        QSKIP("Cannot mount a tmpfs here (it needs root with CAP_SYS_ADMIN)");
    QVERIFY(QDir(top).mkdir(u"recipes"_s));
    QVERIFY(PutBytes(top + u"/recipes/Apple Pie.des"_s, ApplePieBytes));

    const auto deleted =
        RecipeStore(top + u"/recipes"_s).DeleteRecipeFile(u"Apple Pie.des"_s, Deleted::ToTrash);
    QVERIFY2(deleted.Ok(), qPrintable(deleted.Reason()));
    QCOMPARE(AllEntries(top + u"/recipes"_s), QStringList());
    const QString trash = top + u"/.Trash-"_s + QString::number(::getuid());
    QCOMPARE(Contents(trash),
             (QList<Trashed>{{u"Apple Pie.des"_s, "recipes/Apple%20Pie.des", ApplePieBytes}}));
    QCOMPARE(AllEntries(trash + u"/info"_s), QStringList{u"Apple Pie.des.trashinfo"_s});
    QCOMPARE(Contents(home_->Trash()), QList<Trashed>());
}

// No trash can be made at the top (something else holds its name) and the
// home trash is on another file system: a replacing save and a Delete that
// asks for the trash are refused, and nothing is touched; Delete as designed
// still deletes.
void TrashTest::noTrashOnTheFolderFileSystem()
{
    const QString top = dir_->filePath(u"mnt"_s);
    if (!MountTmpfs(top))
        QSKIP("Cannot mount a tmpfs here (it needs root with CAP_SYS_ADMIN)");
    const QString blocker = top + u"/.Trash-"_s + QString::number(::getuid());
    QVERIFY(PutBytes(blocker, "not a trash"));
    QVERIFY(PutBytes(top + u"/Apple Pie.des"_s, ApplePieBytes));
    QVERIFY(PutBytes(top + u"/Brownies.des"_s, ApplePieBytes));
    const RecipeStore store(top);
    const QStringList before = AllEntries(top);

    const auto trashed = store.DeleteRecipeFile(u"Apple Pie.des"_s, Deleted::ToTrash);
    QVERIFY(!trashed.Ok());
    QVERIFY2(trashed.Reason().startsWith(
                 u"\"Apple Pie.des\" could not be moved to the trash (there is no trash that "
                 "can take it: "_s),
             qPrintable(trashed.Reason()));
    const auto replaced = store.WriteRecipe(u"Brownies.des"_s, larderwick::testing::PearPieRecord);
    QVERIFY(!replaced.Ok());
    QVERIFY2(replaced.Reason().contains(u"is not a folder"_s), qPrintable(replaced.Reason()));
    QCOMPARE(AllEntries(top), before);
    QCOMPARE(Bytes(top + u"/Brownies.des"_s), ApplePieBytes);
    QCOMPARE(Bytes(blocker), QByteArray("not a trash"));
    QCOMPARE(AllEntries(home_->Data()), QStringList());

    const auto deleted = store.DeleteRecipeFile(u"Apple Pie.des"_s);
    QVERIFY2(deleted.Ok(), qPrintable(deleted.Reason()));
    QCOMPARE(AllEntries(top), (QStringList{u".Trash-"_s + QString::number(::getuid()), u"Brownies.des"_s}));
}

QTEST_GUILESS_MAIN(TrashTest)
#include "tst_trash.moc"
