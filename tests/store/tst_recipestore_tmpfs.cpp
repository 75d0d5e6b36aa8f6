// A full disk and a read-only folder, on a real tmpfs that each test mounts
// for itself. Mounting needs root (CAP_SYS_ADMIN); without it the tests skip.
#include "RecipeFixtures.h"
#include "RecipeStore.h"
#include "StoreTestSupport.h"

#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <memory>

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using larderwick::RecipeRecord;
using larderwick::RecipeStore;
using storetest::AllEntries;
using storetest::Bytes;
using storetest::PutBytes;

namespace {

const RecipeRecord& ApplePie = larderwick::testing::ApplePieRecord;
// The file content a save of ApplePie must leave on disk; both tests compare the bytes with it
// after the refused saves.
const QByteArray& ApplePieBytes = larderwick::testing::ApplePieBytes;
// 64 KiB holds at most sixteen 4096-byte pages, so FillUp ends quickly and the 200 KiB recipe
// cannot fit. The remount in readOnlyFolder passes the same string.
const char* const Options = "size=64k,mode=0755";

// Fills the file system: whole pages first, then single bytes into the last one.
bool FillUp(const QString& path)
{
    const larderwick::FileDescriptor fd(
        ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (!fd.Valid())
        return false;
    const QByteArray page(4096, 'x');
    while (::write(fd.Get(), page.constData(), size_t(page.size())) > 0) {}
    // Read before the next loop, whose own failing write sets errno again. A page loop that
    // stopped for another reason than a full disk makes the result false.
    const bool full = errno == ENOSPC;
    while (::write(fd.Get(), "x", 1) > 0) {}
    return full && errno == ENOSPC;
}

} // namespace

// Qt Test runs init and cleanup around each data row, so a row starts on an empty file system of
// its own and a filled or read-only one never reaches the next.
class RecipeStoreTmpfsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void fullDisk_data();
    void fullDisk();
    void readOnlyFolder();

private:
    QString Path(const QString& name) const { return mountPoint_ + u'/' + name; }

    // Holds the folder that serves as mount point, so it has to outlive the mount.
    std::unique_ptr<QTemporaryDir> dir_;
    QString mountPoint_;
    // True only from a successful mount until cleanup, which thus never unmounts a folder where
    // nothing was mounted.
    bool mounted_ = false;
};

void RecipeStoreTmpfsTest::init()
{
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    mountPoint_ = dir_->filePath(u"mnt"_s);
    QVERIFY(QDir(dir_->path()).mkdir(u"mnt"_s));
    if (::mount("tmpfs", QFile::encodeName(mountPoint_).constData(), "tmpfs", MS_NOSUID | MS_NODEV, Options)
        != 0) {
        // Kept at once, since building the messages below may change errno.
        const int error = errno;
        // Only missing privileges skip the test; another mount error fails it, so that a broken
        // setup does not pass for a skip.
        if (error == EPERM || error == EACCES)
            QSKIP(qPrintable(
                u"Cannot mount a tmpfs here (%1; it needs root with CAP_SYS_ADMIN), so the full disk "
                "and the read-only folder are not tested."_s.arg(qt_error_string(error))));
        QFAIL(qPrintable(u"mounting a tmpfs failed: %1"_s.arg(qt_error_string(error))));
    }
    mounted_ = true;
}

void RecipeStoreTmpfsTest::cleanup()
{
    // Unmounting comes before dir_.reset(), which deletes the folder tree and would otherwise run
    // into the mounted file system. MNT_DETACH takes the mount out of the tree even if something
    // in it is still open.
    if (mounted_ && ::umount2(QFile::encodeName(mountPoint_).constData(), MNT_DETACH) != 0)
        qWarning("could not unmount %s: %s", qPrintable(mountPoint_), std::strerror(errno));
    mounted_ = false;
    dir_.reset();
}

void RecipeStoreTmpfsTest::fullDisk_data()
{
    // clang-format off
    QTest::addColumn<bool>("fillFirst");
    QTest::addColumn<int>("ingredientsLength");
    // 200 * 1024 is 204800 characters against 65536 bytes of disk, so space runs out during the
    // save itself. In the next row 100 characters would fit, but FillUp has left no room.
    QTest::newRow("recipe larger than the disk") << false << 200 * 1024;
    QTest::newRow("disk already full") << true << 100;
    // clang-format on
}

void RecipeStoreTmpfsTest::fullDisk()
{
    QFETCH(bool, fillFirst);
    QFETCH(int, ingredientsLength);

    const RecipeStore store(mountPoint_);
    // Saved while there is still room, because the refused save below needs an earlier file to
    // leave whole.
    QVERIFY(store.WriteRecipe(u"Apple Pie.des"_s, ApplePie).Ok());
    QStringList expectedEntries{u"Apple Pie.des"_s};
    if (fillFirst) {
        QVERIFY(FillUp(Path(u"filler"_s)));
        expectedEntries.append(u"filler"_s);
    }

    const RecipeRecord big{.RecipeName = u"Apple Pie"_s,
                           .Ingredients = QString(ingredientsLength, u'a'),
                           .Directions = u"Bake"_s,
                           .TypeOfDish = u"Dessert"_s};
    const QString reason = u"\"%1\" cannot be saved: No space left on device."_s;
    // Tried over an existing file and then under a new name; each refusal must name its own file.
    const auto replaced = store.WriteRecipe(u"Apple Pie.des"_s, big);
    QVERIFY(!replaced.Ok());
    QCOMPARE(replaced.Reason(), reason.arg(u"Apple Pie.des"_s));
    const auto fresh = store.WriteRecipe(u"Cake.des"_s, big);
    QVERIFY(!fresh.Ok());
    QCOMPARE(fresh.Reason(), reason.arg(u"Cake.des"_s));

    // The earlier file whole, no temporary file left, nothing new.
    QCOMPARE(Bytes(Path(u"Apple Pie.des"_s)), ApplePieBytes);
    QCOMPARE(AllEntries(mountPoint_), expectedEntries);
    QCOMPARE(store.ReadRecipe(u"Apple Pie.des"_s).Value(), ApplePie);

    // Room again, and the same save goes through.
    if (fillFirst)
        QVERIFY(QFile::remove(Path(u"filler"_s)));
    // Small enough for both rows. The first row frees nothing beforehand, so this save also
    // depends on the refused ones not holding on to the space they filled.
    const RecipeRecord fits{.RecipeName = u"Apple Pie"_s,
                            .Ingredients = QString(100, u'a'),
                            .Directions = u"Bake"_s,
                            .TypeOfDish = u"Dessert"_s};
    const auto retried = store.WriteRecipe(u"Apple Pie.des"_s, fits);
    QVERIFY2(retried.Ok(), qPrintable(retried.Reason()));
    QCOMPARE(store.ReadRecipe(u"Apple Pie.des"_s).Value(), fits);
}

void RecipeStoreTmpfsTest::readOnlyFolder()
{
    const RecipeStore store(mountPoint_);
    QVERIFY(store.WriteRecipe(u"Apple Pie.des"_s, ApplePie).Ok());
    // Remounting keeps the content, so the recipe saved above stays readable. The flags are given
    // in full because a remount replaces the old ones. A read-only mount stops root too, which
    // permission bits would not.
    QCOMPARE(::mount("tmpfs", QFile::encodeName(mountPoint_).constData(), "tmpfs",
                     MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV, Options),
             0);

    const RecipeRecord other{.RecipeName = u"Apple Pie"_s,
                             .Ingredients = u"Pears"_s,
                             .Directions = u"Bake"_s,
                             .TypeOfDish = u"Dessert"_s};
    const auto replaced = store.WriteRecipe(u"Apple Pie.des"_s, other);
    QVERIFY(!replaced.Ok());
    QCOMPARE(replaced.Reason(), u"\"Apple Pie.des\" cannot be saved: Read-only file system."_s);
    const auto fresh = store.WriteRecipe(u"Pear Pie.des"_s, other);
    QVERIFY(!fresh.Ok());
    QCOMPARE(fresh.Reason(), u"\"Pear Pie.des\" cannot be saved: Read-only file system."_s);
    // Deleting must be refused as well, with its own wording, and the checks below show the file
    // still there.
    const auto deleted = store.DeleteRecipeFile(u"Apple Pie.des"_s);
    QVERIFY(!deleted.Ok());
    QCOMPARE(deleted.Reason(), u"\"Apple Pie.des\" cannot be deleted: Read-only file system."_s);

    QCOMPARE(AllEntries(mountPoint_), QStringList{u"Apple Pie.des"_s});
    QCOMPARE(Bytes(Path(u"Apple Pie.des"_s)), ApplePieBytes);
    QCOMPARE(store.ReadRecipe(u"Apple Pie.des"_s).Value(), ApplePie);
    // Reading and listing need no write access, so they must go on working here.
    QCOMPARE(store.ListRecipeFiles(u"*.des"_s).Value(), QStringList{u"Apple Pie.des"_s});
}

QTEST_GUILESS_MAIN(RecipeStoreTmpfsTest)
#include "tst_recipestore_tmpfs.moc"
