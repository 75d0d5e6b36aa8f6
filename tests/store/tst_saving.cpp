// How a save lands in the folder: which file it replaces and what goes to
// the trash, and that a kill, a crash or another program at any moment of it
// leaves a whole recipe under the name and loses none.
#include "OtherUser.h"
#include "RecipeFixtures.h"
#include "RecipeStore.h"
#include "Renames.h"
#include "SaveSteps.h"
#include "StoreTestSupport.h"
#include "SyncFault.h"
#include "TrashHome.h"

#include <QDateTime>
#include <QDir>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <memory>
#include <optional>

#include <fcntl.h>
#include <stdio.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using larderwick::EarlierFile;
using larderwick::RecipeFileVersion;
using larderwick::RecipeRecord;
using larderwick::RecipeStore;
using larderwick::SaveStep;
using larderwick::testing::TrashHome;
using storetest::AllEntries;
using storetest::ByteEntries;
using storetest::Bytes;
using storetest::BytesAt;
using storetest::PutBytes;
using storetest::PutBytesAt;

Q_DECLARE_METATYPE(SaveStep)
Q_DECLARE_METATYPE(EarlierFile)

namespace {

const QByteArray& OldBytes = larderwick::testing::ApplePieBytes;
const QByteArray& NewBytes = larderwick::testing::PearPieBytes;
const QByteArray OtherBytes("Apple Pie\r\nQuinces\r\nStew\r\nDessert\r\n");

// Puts `bytes` at `path` as an editor or a sync tool saves: a new file
// renamed over the old one.
bool ReplaceByRename(const QByteArray& path, const QByteArray& bytes)
{
    const QByteArray aside = path + ".other-program";
    return PutBytesAt(aside, bytes) && ::rename(aside.constData(), path.constData()) == 0;
}

// What the hooks below act on; a save runs on the test's thread, or in a
// forked child, so plain statics do.
struct HookTarget {
    SaveStep Step = SaveStep::TemporaryWritten;
    QByteArray Path;
};
HookTarget hookTarget;

// Another program drops its own file under the name at that moment.
void DropOtherFile(SaveStep step)
{
    if (step == hookTarget.Step)
        ReplaceByRename(hookTarget.Path, OtherBytes);
}

// How many of a batch's renames put a file under the name that had not been
// synced exactly once before.
int renamedUnsynced = 0;
void CountUnsyncedRenames(SaveStep step)
{
    if (step == SaveStep::Replaced
        && larderwick::testing::SyncLog::TimesSynced(hookTarget.Path.constData()) != 1)
        ++renamedUnsynced;
}

// How often a save put its file under its name while some name in the
// folder `hookTarget.Path` held a file never synced, the one file another
// program put there aside. (A file dropped after its sync may leave its
// inode to the next, so more than one sync is no fault.) Saves started in
// a batch reach this on its threads.
std::atomic<int> namesUnsynced = 0;
const QByteArray OtherProgramsName = "Tart 20.des";
void CountNamesUnsynced(SaveStep step)
{
    if (step != SaveStep::Replaced)
        return;
    for (const QByteArray& name : ByteEntries(hookTarget.Path))
        if (!name.startsWith('.') && name != OtherProgramsName
            && larderwick::testing::SyncLog::TimesSynced(hookTarget.Path + '/' + name) < 1)
            ++namesUnsynced;
}

void KillHere(SaveStep step)
{
    if (step == hookTarget.Step)
        ::raise(SIGKILL);
}

// Sets and takes away the store's step hook and the refused rename flags.
class Seams {
public:
    Seams(larderwick::SaveStepHook hook, bool flagsRefused)
    {
        larderwick::SetSaveStepHookForTesting(hook);
        larderwick::SetRenameFlagsRefusedForTesting(flagsRefused);
    }
    ~Seams()
    {
        larderwick::SetSaveStepHookForTesting(nullptr);
        larderwick::SetRenameFlagsRefusedForTesting(false);
    }
    Seams(const Seams&) = delete;
    Seams& operator=(const Seams&) = delete;
};

QByteArray TakenTemporaryName()
{
    static int calls = 0;
    return ++calls == 1 ? QByteArray(".larderwick-save-1.tmp")
                        : ".larderwick-save-" + QByteArray::number(calls) + ".tmp";
}

// How a save is made: over another recipe's file, over the caller's own as
// read, or under a name no file has.
enum class Over { AnotherRecipe, OwnFile, NoFile };

} // namespace

Q_DECLARE_METATYPE(Over)

class SavingTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void landsOnTheSameRecipeFile_data();
    void landsOnTheSameRecipeFile();
    void anotherProgramWroteMeanwhile_data();
    void anotherProgramWroteMeanwhile();
    void fileDroppedDuringTheSave_data();
    void fileDroppedDuringTheSave();
    void killedAtEachStep_data();
    void killedAtEachStep();
    void killedAtRandomMoments();
    void takenTemporaryNameIsLeftAlone();
    void renameFlagsRefused_data();
    void renameFlagsRefused();
    void onARealFuseMount();
    void trashThatRefusesKeepsEverything_data();
    void trashThatRefusesKeepsEverything();
    void fullTrashKeepsEverything();
    void deletionDateIsNow();
    void batchFlushesTheFolderOnce_data();
    void batchFlushesTheFolderOnce();
    void batchTellsAFolderThatCannotBeFlushed();
    void batchSavesWhereItsLookFound();
    void batchLooksSeeFilesMadeSince_data();
    void batchLooksSeeFilesMadeSince();
    void startedSavesKeepTheBatchsGuarantees();

private:
    QByteArray Folder() const { return QFile::encodeName(dir_->path()); }
    QByteArray PathOf(const QByteArray& name) const { return Folder() + '/' + name; }
    RecipeStore Store() const { return RecipeStore(dir_->path()); }
    // The folder's entries but for a save's own temporary files.
    QList<QByteArray> Recipes() const;
    // The trash's files and notes; none while there is no trash yet.
    QList<QByteArray> TrashFiles() const { return Listed(home_->Files()); }
    QList<QByteArray> TrashNotes() const { return Listed(home_->Info()); }
    static QList<QByteArray> Listed(const QString& folder)
    {
        return QDir(folder).exists() ? ByteEntries(QFile::encodeName(folder)) : QList<QByteArray>();
    }
    // Sets up the file a save of Apple Pie goes over, and the version to
    // save with.
    RecipeFileVersion Prepare(Over over);

    std::unique_ptr<TrashHome> home_;
    std::unique_ptr<QTemporaryDir> dir_;
    QString mounted_;
};

void SavingTest::init()
{
    home_ = std::make_unique<TrashHome>();
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
}

void SavingTest::cleanup()
{
    if (!mounted_.isEmpty())
        ::umount2(QFile::encodeName(mounted_).constData(), MNT_DETACH);
    mounted_.clear();
    RecipeStore::SetTemporaryNameFunctionForTesting(nullptr);
    dir_.reset();
    home_.reset();
}

QList<QByteArray> SavingTest::Recipes() const
{
    QList<QByteArray> names = ByteEntries(Folder());
    names.removeIf([](const QByteArray& name) { return name.startsWith(".larderwick-save-"); });
    return names;
}

RecipeFileVersion SavingTest::Prepare(Over over)
{
    if (over == Over::NoFile)
        return {};
    if (!PutBytesAt(PathOf("Apple Pie.des"), OldBytes))
        return {};
    if (over == Over::AnotherRecipe)
        return {};
    const auto read = Store().OpenRecipe(u"Apple Pie.des"_s);
    return read ? read.Value().Version : RecipeFileVersion();
}

// A name and dish type stand for one file, as on the platform the folders
// come from: the extension in any case, a Windows-1252 name that reads as
// the name. That file is replaced and keeps its own bytes; the earlier
// version goes to the trash like any replaced recipe.
void SavingTest::landsOnTheSameRecipeFile_data()
{
    QTest::addColumn<QList<QByteArray>>("present");
    QTest::addColumn<QString>("saved");
    QTest::addColumn<QByteArray>("landsOn");
    // clang-format off
    QTest::newRow("upper-case extension") << QList<QByteArray>{"SHOUT.DES"} << u"SHOUT.des"_s << QByteArray("SHOUT.DES");
    QTest::newRow("mixed-case extension") << QList<QByteArray>{"Pie.dEs"} << u"Pie.des"_s << QByteArray("Pie.dEs");
    QTest::newRow("Windows-1252 name") << QList<QByteArray>{"Cr\xE8me.des"} << u"Crème.des"_s << QByteArray("Cr\xE8me.des");
    QTest::newRow("Windows-1252 name, upper-case extension") << QList<QByteArray>{"Cr\xE8me.DES"} << u"Crème.des"_s << QByteArray("Cr\xE8me.DES");
    QTest::newRow("the exact name before another case") << QList<QByteArray>{"SHOUT.DES", "SHOUT.des"} << u"SHOUT.des"_s << QByteArray("SHOUT.des");
    QTest::newRow("the UTF-8 name before Windows-1252") << QList<QByteArray>{"Cr\xE8me.des", "Cr\xC3\xA8me.des"} << u"Crème.des"_s << QByteArray("Cr\xC3\xA8me.des");
    QTest::newRow("the name's own case counts") << QList<QByteArray>{"SHOUT.DES"} << u"Shout.des"_s << QByteArray("Shout.des");
    QTest::newRow("another dish type") << QList<QByteArray>{"SHOUT.BRE"} << u"SHOUT.des"_s << QByteArray("SHOUT.des");
    QTest::newRow("nothing there") << QList<QByteArray>{} << u"Crème.des"_s << QByteArray("Cr\xC3\xA8me.des");
    // clang-format on
}

void SavingTest::landsOnTheSameRecipeFile()
{
    QFETCH(QList<QByteArray>, present);
    QFETCH(QString, saved);
    QFETCH(QByteArray, landsOn);
    for (const QByteArray& name : present)
        QVERIFY(PutBytesAt(PathOf(name), OldBytes));
    const RecipeStore store = Store();
    const bool replacing = present.contains(landsOn);
    QCOMPARE(store.ExistingFileFor(saved).Value().isEmpty(), !replacing);

    const auto written = store.WriteRecipe(saved, larderwick::testing::PearPieRecord);
    QVERIFY2(written.Ok(), qPrintable(written.Reason()));
    QList<QByteArray> after = present;
    if (!replacing)
        after.append(landsOn);
    std::sort(after.begin(), after.end());
    QCOMPARE(ByteEntries(Folder()), after);
    QCOMPARE(BytesAt(PathOf(landsOn)), NewBytes);
    QCOMPARE(written.Value().Earlier, replacing ? EarlierFile::Trashed : EarlierFile::None);
    QCOMPARE(TrashFiles(), replacing ? QList<QByteArray>{landsOn} : QList<QByteArray>{});
    if (replacing)
        QCOMPARE(BytesAt(QFile::encodeName(home_->Files()) + '/' + landsOn), OldBytes);
    // The name the save gives back reads the very file.
    QCOMPARE(store.ReadRecipe(written.Value().FileName).Value(), larderwick::testing::PearPieRecord);
    for (const QByteArray& name : TrashFiles())
        ::unlink((QFile::encodeName(home_->Files()) + '/' + name).constData());
    for (const QByteArray& name : present + QList<QByteArray>{landsOn})
        ::unlink(PathOf(name).constData());
}

// The caller's own file, changed by another program after it was read: that
// version goes to the trash before the save replaces it, and the save says
// so. A file that holds what was read, however it got there, is no other
// version.
void SavingTest::anotherProgramWroteMeanwhile_data()
{
    // clang-format off
    QTest::addColumn<int>("change");
    QTest::addColumn<EarlierFile>("earlier");
    QTest::addColumn<QByteArray>("trashed");
    enum { None, InPlace, ByRename, SameBytesByRename, Touched, Deleted };
    QTest::newRow("nobody wrote") << int(None) << EarlierFile::None << QByteArray();
    QTest::newRow("rewritten in place, same size") << int(InPlace) << EarlierFile::ChangedAndTrashed << OtherBytes;
    QTest::newRow("replaced by a rename") << int(ByRename) << EarlierFile::ChangedAndTrashed << OtherBytes;
    QTest::newRow("synced back with the same bytes") << int(SameBytesByRename) << EarlierFile::None << QByteArray();
    QTest::newRow("only touched") << int(Touched) << EarlierFile::None << QByteArray();
    QTest::newRow("deleted") << int(Deleted) << EarlierFile::None << QByteArray();
    // clang-format on
}

void SavingTest::anotherProgramWroteMeanwhile()
{
    QFETCH(int, change);
    QFETCH(EarlierFile, earlier);
    QFETCH(QByteArray, trashed);
    const QByteArray path = PathOf("Apple Pie.des");
    const QByteArray sameSize = QByteArray(OldBytes).replace("sugar", "honey");
    const RecipeFileVersion opened = Prepare(Over::OwnFile);
    QVERIFY(!opened.IsEmpty());
    switch (change) {
    case 1: {
        // A second copy of this program, or an editor that writes in place;
        // a new modification time even on a coarse clock.
        trashed = sameSize;
        const larderwick::FileDescriptor file(::open(path.constData(), O_WRONLY | O_TRUNC | O_CLOEXEC));
        QVERIFY(file.Valid());
        QVERIFY(larderwick::WriteAll(file.Get(), sameSize));
        const struct timespec times[2] = {{0, UTIME_OMIT}, {1000000000, 0}};
        QCOMPARE(::futimens(file.Get(), times), 0);
        break;
    }
    case 2:
        QVERIFY(ReplaceByRename(path, OtherBytes));
        break;
    case 3:
        QVERIFY(ReplaceByRename(path, OldBytes));
        break;
    case 4: {
        const struct timespec times[2] = {{0, UTIME_OMIT}, {1000000000, 0}};
        QCOMPARE(::utimensat(AT_FDCWD, path.constData(), times, 0), 0);
        break;
    }
    case 5:
        QCOMPARE(::unlink(path.constData()), 0);
        break;
    }

    const auto written = Store().WriteRecipe(u"Apple Pie.des"_s, larderwick::testing::PearPieRecord, opened);
    QVERIFY2(written.Ok(), qPrintable(written.Reason()));
    QCOMPARE(written.Value().Earlier, earlier);
    QCOMPARE(ByteEntries(Folder()), QList<QByteArray>{"Apple Pie.des"});
    QCOMPARE(BytesAt(path), NewBytes);
    QCOMPARE(TrashFiles(), trashed.isEmpty() ? QList<QByteArray>{} : QList<QByteArray>{"Apple Pie.des"});
    if (!trashed.isEmpty())
        QCOMPARE(Bytes(home_->Files() + u"/Apple Pie.des"_s), trashed);

    // The next save over what this one wrote is over the caller's own file.
    const auto again =
        Store().WriteRecipe(u"Apple Pie.des"_s, larderwick::testing::ApplePieRecord, written.Value().Version);
    QVERIFY2(again.Ok(), qPrintable(again.Reason()));
    QCOMPARE(again.Value().Earlier, EarlierFile::None);
    QCOMPARE(BytesAt(path), OldBytes);
}

// Another program puts a file of its own under the name at a moment within
// the save: the save fails, that file stays as it is, and neither the
// folder nor the trash keeps anything of the save. The same holds where the
// file system refuses renameat2's flags and the fallbacks run.
void SavingTest::fileDroppedDuringTheSave_data()
{
    // clang-format off
    QTest::addColumn<Over>("over");
    QTest::addColumn<SaveStep>("step");
    QTest::addColumn<bool>("flagsRefused");
    for (const bool refused : {false, true}) {
        const char* fs = refused ? ", no rename flags" : "";
        QTest::addRow("new name, temporary written%s", fs) << Over::NoFile << SaveStep::TemporaryWritten << refused;
        QTest::addRow("another recipe, temporary written%s", fs)
            << Over::AnotherRecipe << SaveStep::TemporaryWritten << refused;
        QTest::addRow("another recipe, trash note written%s", fs)
            << Over::AnotherRecipe << SaveStep::TrashNoteWritten << refused;
        QTest::addRow("another recipe, kept in the trash%s", fs)
            << Over::AnotherRecipe << SaveStep::KeptInTrash << refused;
        QTest::addRow("own file, temporary written%s", fs) << Over::OwnFile << SaveStep::TemporaryWritten << refused;
    }
    // clang-format on
}

void SavingTest::fileDroppedDuringTheSave()
{
    QFETCH(Over, over);
    QFETCH(SaveStep, step);
    QFETCH(bool, flagsRefused);
    const RecipeFileVersion opened = Prepare(over);
    hookTarget = {step, PathOf("Apple Pie.des")};

    std::optional<larderwick::Outcome<larderwick::WriteReport>> written;
    {
        const Seams seams(&DropOtherFile, flagsRefused);
        written.emplace(Store().WriteRecipe(u"Apple Pie.des"_s, larderwick::testing::PearPieRecord, opened));
    }
    QVERIFY(!written->Ok());
    QVERIFY2(written->Reason().contains(u"another program"_s), qPrintable(written->Reason()));
    QCOMPARE(ByteEntries(Folder()), QList<QByteArray>{"Apple Pie.des"});
    QCOMPARE(BytesAt(PathOf("Apple Pie.des")), OtherBytes);
    QCOMPARE(TrashFiles(), QList<QByteArray>());
    QCOMPARE(TrashNotes(), QList<QByteArray>());
}

// A save killed at each of its moments, in a child process: the name holds
// the old recipe or the new one, whole, and at most an extra copy is left
// (in the trash, or as a save's temporary file, which the next start's
// sweep removes).
void SavingTest::killedAtEachStep_data()
{
    // clang-format off
    QTest::addColumn<Over>("over");
    QTest::addColumn<SaveStep>("step");
    QTest::addColumn<bool>("flagsRefused");
    const std::pair<const char*, SaveStep> steps[] = {{"temporary written", SaveStep::TemporaryWritten},
                                                      {"trash note written", SaveStep::TrashNoteWritten},
                                                      {"kept in the trash", SaveStep::KeptInTrash},
                                                      {"replaced", SaveStep::Replaced}};
    const std::pair<const char*, Over> overs[] = {
        {"another recipe", Over::AnotherRecipe}, {"own file", Over::OwnFile}, {"new name", Over::NoFile}};
    for (const bool refused : {false, true}) {
        for (const auto& [overTag, over] : overs) {
            for (const auto& [stepTag, step] : steps)
                QTest::addRow("%s, %s%s", overTag, stepTag, refused ? ", no rename flags" : "")
                    << over << step << refused;
        }
    }
    // clang-format on
}

void SavingTest::killedAtEachStep()
{
    QFETCH(Over, over);
    QFETCH(SaveStep, step);
    QFETCH(bool, flagsRefused);
    const RecipeFileVersion opened = Prepare(over);
    hookTarget = {step, PathOf("Apple Pie.des")};
    const RecipeStore store = Store();

    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        const Seams seams(&KillHere, flagsRefused);
        ::_exit(store.WriteRecipe(u"Apple Pie.des"_s, larderwick::testing::PearPieRecord, opened).Ok() ? 0
                                                                                                       : 1);
    }
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    const bool killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    // Each step this kind of save passes through is reached.
    const bool passes =
        step == SaveStep::TemporaryWritten || step == SaveStep::Replaced || over == Over::AnotherRecipe;
    QCOMPARE(killed, passes);
    if (!killed)
        QCOMPARE(WEXITSTATUS(status), 0);

    const bool newOne = !killed || step == SaveStep::Replaced;
    if (over == Over::NoFile && !newOne) {
        // Nothing was there, and nothing is.
        QCOMPARE(Recipes(), QList<QByteArray>());
        return;
    }
    QCOMPARE(Recipes(), QList<QByteArray>{"Apple Pie.des"});
    QCOMPARE(BytesAt(PathOf("Apple Pie.des")), newOne ? NewBytes : OldBytes);
    // The recipe it replaced, when it was another's, is in the trash.
    if (over == Over::AnotherRecipe && newOne)
        QCOMPARE(Bytes(home_->Files() + u"/Apple Pie.des"_s), OldBytes);
    for (const QByteArray& kept : TrashFiles())
        QCOMPARE(BytesAt(QFile::encodeName(home_->Files()) + '/' + kept), OldBytes);
}

// The probe a user's crash would be: replacing saves killed at random
// moments, again and again. The name is never without a whole recipe.
void SavingTest::killedAtRandomMoments()
{
    QVERIFY(PutBytesAt(PathOf("Apple Pie.des"), OldBytes));
    const RecipeStore store = Store();
    QRandomGenerator random(20261220);
    const RecipeRecord records[] = {larderwick::testing::ApplePieRecord, larderwick::testing::PearPieRecord};
    for (int round = 0; round < 120; ++round) {
        int ready[2];
        QCOMPARE(::pipe(ready), 0);
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            ::close(ready[0]);
            for (int save = 0;; ++save) {
                if (const auto written = store.WriteRecipe(u"Apple Pie.des"_s, records[save % 2]); !written) {
                    std::fprintf(stderr, "%s\n", qPrintable(written.Reason()));
                    ::_exit(1);
                }
                if (save == 0 && ::write(ready[1], "s", 1) != 1)
                    ::_exit(1);
            }
        }
        ::close(ready[1]);
        char byte = 0;
        QCOMPARE(::read(ready[0], &byte, 1), ssize_t(1));
        ::close(ready[0]);
        // Somewhere within the next few saves.
        const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(random.bounded(3000));
        while (std::chrono::steady_clock::now() < until) {}
        ::kill(child, SIGKILL);
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY2(WIFSIGNALED(status), "the saves stopped by themselves");

        QCOMPARE(Recipes(), QList<QByteArray>{"Apple Pie.des"});
        const QByteArray now = BytesAt(PathOf("Apple Pie.des"));
        QVERIFY2(now == OldBytes || now == NewBytes, now.constData());
        // What the next start's sweep does, and a fresh trash for the next
        // round: it takes 1000 of one name.
        for (const QByteArray& name : ByteEntries(Folder())) {
            if (name.startsWith(".larderwick-save-"))
                ::unlink(PathOf(name).constData());
        }
        for (const QByteArray& name : TrashFiles())
            ::unlink((QFile::encodeName(home_->Files()) + '/' + name).constData());
        for (const QByteArray& name : TrashNotes())
            ::unlink((QFile::encodeName(home_->Info()) + '/' + name).constData());
    }
}

// The temporary name a save first draws is taken: the save takes another
// and leaves that file as it was.
void SavingTest::takenTemporaryNameIsLeftAlone()
{
    const QByteArray leftover(300, 'x');
    QVERIFY(PutBytesAt(PathOf(".larderwick-save-1.tmp"), leftover));
    RecipeStore::SetTemporaryNameFunctionForTesting(&TakenTemporaryName);
    const auto written = Store().WriteRecipe(u"Apple Pie.des"_s, larderwick::testing::PearPieRecord);
    QVERIFY2(written.Ok(), qPrintable(written.Reason()));
    QCOMPARE(BytesAt(PathOf("Apple Pie.des")), NewBytes);
    QCOMPARE(BytesAt(PathOf(".larderwick-save-1.tmp")), leftover);
    QCOMPARE(ByteEntries(Folder()), (QList<QByteArray>{".larderwick-save-1.tmp", "Apple Pie.des"}));
}

// Where the file system refuses renameat2's flags (FUSE, NFS), Delete into
// the trash and every kind of save still work, through their fallbacks.
void SavingTest::renameFlagsRefused_data()
{
    // clang-format off
    QTest::addColumn<Over>("over");
    QTest::newRow("another recipe") << Over::AnotherRecipe;
    QTest::newRow("own file") << Over::OwnFile;
    QTest::newRow("new name") << Over::NoFile;
    // clang-format on
}

void SavingTest::renameFlagsRefused()
{
    QFETCH(Over, over);
    const RecipeFileVersion opened = Prepare(over);
    const Seams seams(nullptr, true);
    const RecipeStore store = Store();
    const auto written = store.WriteRecipe(u"Apple Pie.des"_s, larderwick::testing::PearPieRecord, opened);
    QVERIFY2(written.Ok(), qPrintable(written.Reason()));
    QCOMPARE(ByteEntries(Folder()), QList<QByteArray>{"Apple Pie.des"});
    QCOMPARE(BytesAt(PathOf("Apple Pie.des")), NewBytes);
    QCOMPARE(TrashFiles(),
             over == Over::AnotherRecipe ? QList<QByteArray>{"Apple Pie.des"} : QList<QByteArray>{});

    const auto deleted = store.DeleteRecipeFile(u"Apple Pie.des"_s, larderwick::Deleted::ToTrash);
    QVERIFY2(deleted.Ok(), qPrintable(deleted.Reason()));
    QCOMPARE(ByteEntries(Folder()), QList<QByteArray>());
    QList<QByteArray> trashed;
    for (const QByteArray& name : TrashFiles())
        trashed.append(BytesAt(QFile::encodeName(home_->Files()) + '/' + name));
    QVERIFY(trashed.contains(NewBytes));
    QCOMPARE(trashed.size(), over == Over::AnotherRecipe ? 2 : 1);
}

// The same on a real FUSE mount (bindfs, which refuses the flags), set up
// by scripts/with-test-services: its trash is at the mount's top.
void SavingTest::onARealFuseMount()
{
    const QByteArray mount = qgetenv("LARDERWICK_TEST_FUSE_DIR");
    if (mount.isEmpty()) {
        const QByteArray why = qgetenv("LARDERWICK_TEST_FUSE_SKIP");
        QSKIP(why.isEmpty() ? "No FUSE mount: run under scripts/with-test-services" : why.constData());
    }
    QTemporaryDir folder(QFile::decodeName(mount) + u"/saving-XXXXXX"_s);
    QVERIFY(folder.isValid());
    const QByteArray path = QFile::encodeName(folder.path());
    QVERIFY(PutBytesAt(path + "/Apple Pie.des", OldBytes));
    QVERIFY(PutBytesAt(path + "/probe", "x"));
    QCOMPARE(::renameat2(AT_FDCWD, (path + "/probe").constData(), AT_FDCWD, (path + "/probe2").constData(),
                         RENAME_NOREPLACE),
             -1);
    QCOMPARE(errno, EINVAL);
    QCOMPARE(::unlink((path + "/probe").constData()), 0);
    const RecipeStore store(folder.path());
    const QString trash =
        QFile::decodeName(mount) + u"/.Trash-"_s + QString::number(::getuid()) + u"/files"_s;
    const auto trashed = [&] {
        QList<QByteArray> held;
        for (const QString& name : AllEntries(trash))
            held.append(Bytes(trash + u'/' + name));
        return held;
    };
    const QList<QByteArray> before = QDir(trash).exists() ? trashed() : QList<QByteArray>();

    const auto replaced = store.WriteRecipe(u"Apple Pie.des"_s, larderwick::testing::PearPieRecord);
    QVERIFY2(replaced.Ok(), qPrintable(replaced.Reason()));
    QCOMPARE(BytesAt(path + "/Apple Pie.des"), NewBytes);
    QCOMPARE(trashed(), before + QList<QByteArray>{OldBytes});
    const auto fresh = store.WriteRecipe(u"Tart.des"_s, larderwick::testing::PearPieRecord);
    QVERIFY2(fresh.Ok(), qPrintable(fresh.Reason()));
    const auto deleted = store.DeleteRecipeFile(u"Apple Pie.des"_s, larderwick::Deleted::ToTrash);
    QVERIFY2(deleted.Ok(), qPrintable(deleted.Reason()));
    QCOMPARE(ByteEntries(path), QList<QByteArray>{"Tart.des"});
    QVERIFY(trashed().contains(NewBytes));

    // A file another program drops in mid-save is left alone there too.
    hookTarget = {SaveStep::TemporaryWritten, path + "/Crumble.des"};
    {
        const Seams seams(&DropOtherFile, false);
        QVERIFY(!store.WriteRecipe(u"Crumble.des"_s, larderwick::testing::PearPieRecord).Ok());
    }
    QCOMPARE(BytesAt(path + "/Crumble.des"), OtherBytes);
    QCOMPARE(ByteEntries(path), (QList<QByteArray>{"Crumble.des", "Tart.des"}));
}

// A trash that is there but will not take the file: a replacing save and a
// Delete into the trash are refused with the reason, and nothing changes.
void SavingTest::trashThatRefusesKeepsEverything_data()
{
    // clang-format off
    QTest::addColumn<QString>("trouble");
    QTest::addColumn<QString>("reason");
    QTest::newRow("trash not writable") << u"not writable"_s << u"Permission denied"_s;
    QTest::newRow("info folder a file") << u"info a file"_s << u"info\" is not a folder"_s;
    QTest::newRow("trash a symbolic link") << u"trash a link"_s << u"Trash\" is not a folder"_s;
    QTest::newRow("a thousand of the name") << u"thousand"_s << u"the trash holds 1000 files of that name already"_s;
    // clang-format on
}

void SavingTest::trashThatRefusesKeepsEverything()
{
    QFETCH(QString, trouble);
    QFETCH(QString, reason);
    QVERIFY(QDir().mkpath(home_->Files()));
    QVERIFY(QDir().mkpath(home_->Info()));
    QVERIFY(PutBytesAt(PathOf("Apple Pie.des"), OldBytes));
    bool asAnotherUser = false;
    if (trouble == u"not writable"_s) {
        // Root writes anyway; the folder is for anyone, the trash only its
        // owner's, and the way to it open to all.
        QCOMPARE(::chmod(Folder().constData(), 0777), 0);
        QCOMPARE(::chmod(QFile::encodeName(QFileInfo(home_->Home()).path()).constData(), 0755), 0);
        QCOMPARE(::chmod(PathOf("Apple Pie.des").constData(), 0666), 0);
        QCOMPARE(::chmod(QFile::encodeName(home_->Info()).constData(), 0555), 0);
        asAnotherUser = ::geteuid() == 0;
    } else if (trouble == u"info a file"_s) {
        QVERIFY(QDir(home_->Info()).removeRecursively());
        QVERIFY(PutBytes(home_->Info(), "not a folder"));
    } else if (trouble == u"trash a link"_s) {
        QVERIFY(QDir(home_->Trash()).removeRecursively());
        QVERIFY(QDir().mkpath(home_->Data() + u"/elsewhere"_s));
        QVERIFY(QFile::link(home_->Data() + u"/elsewhere"_s, home_->Trash()));
    } else {
        for (int n = 1; n <= 1000; ++n) {
            const QString name = n == 1 ? u"Apple Pie.des"_s : u"Apple Pie.%1.des"_s.arg(n);
            QVERIFY(PutBytes(home_->Files() + u'/' + name, "old"));
        }
    }
    const QList<QByteArray> trashBefore = TrashFiles();
    const RecipeStore store = Store();

    std::optional<larderwick::Outcome<larderwick::WriteReport>> written;
    std::optional<larderwick::Outcome<void>> deleted;
    const auto act = [&] {
        written.emplace(store.WriteRecipe(u"Apple Pie.des"_s, larderwick::testing::PearPieRecord));
        deleted.emplace(store.DeleteRecipeFile(u"Apple Pie.des"_s, larderwick::Deleted::ToTrash));
    };
    if (asAnotherUser) {
        if (const QString why = larderwick::testing::AsAnotherUserWhenRoot(act); !why.isEmpty())
            QSKIP(qPrintable(why));
    } else {
        act();
    }
    ::chmod(QFile::encodeName(home_->Info()).constData(), 0755);

    QVERIFY(!written->Ok());
    QVERIFY2(written->Reason().startsWith(u"\"Apple Pie.des\" could not be kept in the trash ("_s)
                 && written->Reason().contains(reason)
                 && written->Reason().endsWith(u"so it was not replaced."_s),
             qPrintable(written->Reason()));
    QVERIFY(!deleted->Ok());
    QVERIFY2(deleted->Reason().contains(reason)
                 && deleted->Reason().endsWith(u"so it is still in the recipe folder."_s),
             qPrintable(deleted->Reason()));
    QCOMPARE(ByteEntries(Folder()), QList<QByteArray>{"Apple Pie.des"});
    QCOMPARE(BytesAt(PathOf("Apple Pie.des")), OldBytes);
    QCOMPARE(TrashFiles(), trashBefore);
}

// A trash on a full disk: its note cannot be written, so the save over
// another recipe is refused, and the folder and the trash stay as they were.
void SavingTest::fullTrashKeepsEverything()
{
    const QString top = dir_->filePath(u"mnt"_s);
    QVERIFY(QDir().mkpath(top));
    if (::mount("tmpfs", QFile::encodeName(top).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                "size=64k,mode=0755")
        != 0)
        QSKIP("Cannot mount a tmpfs here (it needs root with CAP_SYS_ADMIN)");
    mounted_ = top;
    QVERIFY(PutBytes(top + u"/Apple Pie.des"_s, OldBytes));
    const QString trash = top + u"/.Trash-"_s + QString::number(::getuid());
    QVERIFY(QDir().mkpath(trash + u"/files"_s));
    QVERIFY(QDir().mkpath(trash + u"/info"_s));
    // Fill the disk to the last page, then free one: room for the new
    // recipe's temporary file and nothing more.
    {
        const larderwick::FileDescriptor filler(
            ::open(QFile::encodeName(top + u"/filler"_s).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
        QVERIFY(filler.Valid());
        const QByteArray page(4096, 'f');
        off_t size = 0;
        while (::write(filler.Get(), page.constData(), std::size_t(page.size())) == page.size())
            size += page.size();
        QCOMPARE(::ftruncate(filler.Get(), size - page.size()), 0);
    }
    const QStringList before = AllEntries(top);

    const auto written = RecipeStore(top).WriteRecipe(u"Apple Pie.des"_s, larderwick::testing::PearPieRecord);
    QVERIFY(!written.Ok());
    QVERIFY2(written.Reason().contains(u"No space left on device"_s), qPrintable(written.Reason()));
    QCOMPARE(AllEntries(top), before);
    QCOMPARE(Bytes(top + u"/Apple Pie.des"_s), OldBytes);
    QCOMPARE(AllEntries(trash + u"/files"_s), QStringList());
    QCOMPARE(AllEntries(trash + u"/info"_s), QStringList());
}

// The note's DeletionDate is the local time of the move, as the trash rules
// ask: a valid date and time, within a minute of now.
void SavingTest::deletionDateIsNow()
{
    QVERIFY(PutBytesAt(PathOf("Apple Pie.des"), OldBytes));
    const auto deleted = Store().DeleteRecipeFile(u"Apple Pie.des"_s, larderwick::Deleted::ToTrash);
    QVERIFY2(deleted.Ok(), qPrintable(deleted.Reason()));
    const QByteArray info = Bytes(home_->Info() + u"/Apple Pie.des.trashinfo"_s);
    const qsizetype at = info.indexOf("\nDeletionDate=");
    QVERIFY2(at >= 0 && info.endsWith('\n'), info.constData());
    const QString text = QString::fromLatin1(info.sliced(at + 14).chopped(1));
    const QDateTime when = QDateTime::fromString(text, Qt::ISODate);
    QVERIFY2(when.isValid(), qPrintable(text));
    QVERIFY2(qAbs(when.secsTo(QDateTime::currentDateTime())) <= 60, qPrintable(text));
}

// A batch of saves keeps every guarantee of a save but the folder's flush,
// which it makes once, at its end: each file is synced before it takes its
// name, the recipe it replaces is in the trash, and nothing is flushed twice.
void SavingTest::batchFlushesTheFolderOnce_data()
{
    QTest::addColumn<bool>("flagsRefused");
    QTest::newRow("renameat2 flags") << false;
    QTest::newRow("no renameat2 flags") << true;
}

void SavingTest::batchFlushesTheFolderOnce()
{
    QFETCH(bool, flagsRefused);
    QVERIFY(PutBytesAt(PathOf("Apple Pie.des"), OldBytes));
    const larderwick::testing::SyncLog log;
    const Seams seams(&CountUnsyncedRenames, flagsRefused);
    renamedUnsynced = 0;
    {
        larderwick::SaveBatch batch(Store());
        hookTarget.Path = PathOf("Apple Pie.des");
        const auto over = batch.WriteRecipe(u"Apple Pie.des"_s, larderwick::testing::PearPieRecord);
        QVERIFY2(over.Ok(), qPrintable(over.Reason()));
        QCOMPARE(over.Value().Earlier, EarlierFile::Trashed);
        hookTarget.Path = PathOf("Quince Tart.des");
        const auto added = batch.WriteRecipe(u"Quince Tart.des"_s, larderwick::testing::ApplePieRecord);
        QVERIFY2(added.Ok(), qPrintable(added.Reason()));
        hookTarget.Path = PathOf("odd.DES");
        const auto listed = batch.WriteRecipeAsListed(u"odd.DES"_s, larderwick::testing::ApplePieRecord);
        QVERIFY2(listed.Ok(), qPrintable(listed.Reason()));
        QVERIFY(over.Value().Warning.isEmpty() && added.Value().Warning.isEmpty());
        QCOMPARE(renamedUnsynced, 0);
        QCOMPARE(log.FoldersSynced(), 0);

        const auto finished = batch.Finish();
        QVERIFY2(finished.Ok(), qPrintable(finished.Reason()));
        QCOMPARE(log.FoldersSynced(), 1);
        QCOMPARE(log.TimesSynced(Folder().constData()), 1);
        // Nothing saved since: nothing more to flush, now or when it goes.
        QVERIFY(batch.Finish().Ok());
    }
    QCOMPARE(log.FoldersSynced(), 1);
    QCOMPARE(Recipes(), (QList<QByteArray>{"Apple Pie.des", "Quince Tart.des", "odd.DES"}));
    QCOMPARE(BytesAt(PathOf("Apple Pie.des")), NewBytes);
    QCOMPARE(BytesAt(PathOf("odd.DES")), OldBytes);
    QCOMPARE(TrashFiles(), QList<QByteArray>{"Apple Pie.des"});
    QCOMPARE(BytesAt(QFile::encodeName(home_->Files()) + "/Apple Pie.des"), OldBytes);
}

// A folder the disk will not flush fails the batch's end with the reason,
// while each save alone went through with its file in place; a batch left
// without its end still flushes when it goes.
void SavingTest::batchTellsAFolderThatCannotBeFlushed()
{
    {
        const larderwick::testing::SyncFault fault(larderwick::testing::SyncFault::Target::Folder);
        larderwick::SaveBatch batch(Store());
        const auto written = batch.WriteRecipe(u"Apple Pie.des"_s, larderwick::testing::ApplePieRecord);
        QVERIFY2(written.Ok(), qPrintable(written.Reason()));
        QVERIFY(written.Value().Warning.isEmpty());
        const auto finished = batch.Finish();
        QVERIFY(!finished.Ok());
        QCOMPARE(
            finished.Reason(),
            u"The recipe folder \"%1\" could not be flushed to disk (Input/output error), so the recipes "
            "just saved in it may not survive a power cut."_s.arg(dir_->path()));
    }
    QCOMPARE(BytesAt(PathOf("Apple Pie.des")), OldBytes);
    const larderwick::testing::SyncLog log;
    {
        larderwick::SaveBatch batch(Store());
        QVERIFY(batch.WriteRecipe(u"Pear Pie.des"_s, larderwick::testing::PearPieRecord).Ok());
        QCOMPARE(log.FoldersSynced(), 0);
    }
    QCOMPARE(log.TimesSynced(Folder().constData()), 1);
}

// A batch's look serves the one save after it of the same name: that save
// lands on the file the look found, a save of another name or a later one
// looks for itself, and a file put there since the look is never replaced
// unseen.
void SavingTest::batchSavesWhereItsLookFound()
{
    QVERIFY(PutBytesAt(PathOf("Apple Pie.DES"), OldBytes));
    larderwick::SaveBatch batch(Store());
    const auto found = batch.ExistingFileFor(u"Apple Pie.des"_s);
    QVERIFY2(found.Ok(), qPrintable(found.Reason()));
    QCOMPARE(found.Value(), u"Apple Pie.DES"_s);
    const auto other = batch.WriteRecipe(u"Quince Tart.des"_s, larderwick::testing::PearPieRecord);
    QVERIFY2(other.Ok(), qPrintable(other.Reason()));
    QCOMPARE(other.Value().FileName, u"Quince Tart.des"_s);
    QCOMPARE(other.Value().Earlier, EarlierFile::None);
    QCOMPARE(BytesAt(PathOf("Apple Pie.DES")), OldBytes);

    QCOMPARE(batch.ExistingFileFor(u"Apple Pie.des"_s).Value(), u"Apple Pie.DES"_s);
    const auto over = batch.WriteRecipe(u"Apple Pie.des"_s, larderwick::testing::PearPieRecord);
    QVERIFY2(over.Ok(), qPrintable(over.Reason()));
    QCOMPARE(over.Value().FileName, u"Apple Pie.DES"_s);
    QCOMPARE(over.Value().Earlier, EarlierFile::Trashed);
    QCOMPARE(BytesAt(PathOf("Apple Pie.DES")), NewBytes);

    QCOMPARE(batch.ExistingFileFor(u"Pear Pie.des"_s).Value(), QString());
    QVERIFY(batch.WriteRecipe(u"Pear Pie.des"_s, larderwick::testing::ApplePieRecord).Ok());
    // The look was spent on the first save: this one finds that file.
    const auto again = batch.WriteRecipe(u"Pear Pie.des"_s, larderwick::testing::PearPieRecord);
    QVERIFY2(again.Ok(), qPrintable(again.Reason()));
    QCOMPARE(again.Value().Earlier, EarlierFile::Trashed);

    QCOMPARE(batch.ExistingFileFor(u"Fig Tart.des"_s).Value(), QString());
    QVERIFY(PutBytesAt(PathOf("Fig Tart.des"), OldBytes));
    const auto raced = batch.WriteRecipe(u"Fig Tart.des"_s, larderwick::testing::PearPieRecord);
    QVERIFY(!raced.Ok());
    QVERIFY2(raced.Reason().contains(u"appeared in the recipe folder"_s), qPrintable(raced.Reason()));
    QCOMPARE(BytesAt(PathOf("Fig Tart.des")), OldBytes);
    QVERIFY(batch.Finish().Ok());
    QCOMPARE(Recipes(),
             (QList<QByteArray>{"Apple Pie.DES", "Fig Tart.des", "Pear Pie.des", "Quince Tart.des"}));
    QCOMPARE(BytesAt(PathOf("Pear Pie.des")), NewBytes);
    QCOMPARE(TrashFiles(), (QList<QByteArray>{"Apple Pie.DES", "Pear Pie.des"}));
}

// A batch that has read the folder's names still finds every spelling of a
// recipe's file made after that, by its own saves or by another program,
// however the file came: written there, renamed into the folder or linked.
void SavingTest::batchLooksSeeFilesMadeSince_data()
{
    QTest::addColumn<QByteArray>("how");
    QTest::newRow("written") << QByteArray("written");
    QTest::newRow("renamed in") << QByteArray("renamed");
    QTest::newRow("linked") << QByteArray("linked");
}

void SavingTest::batchLooksSeeFilesMadeSince()
{
    QFETCH(QByteArray, how);
    QVERIFY(PutBytesAt(PathOf("Apple Pie.Des"), OldBytes));
    // Beside the folder, on the same file system.
    const QTemporaryDir staging;
    QVERIFY(staging.isValid());
    larderwick::SaveBatch batch(Store());
    for (const QString& name : {u"Quince Tart.des"_s, u"Pear Pie.des"_s, u"Plum Cake.des"_s}) {
        QCOMPARE(batch.ExistingFileFor(name).Value(), QString());
        QVERIFY(batch.WriteRecipe(name, larderwick::testing::PearPieRecord).Ok());
    }
    QCOMPARE(batch.ExistingFileFor(u"Apple Pie.des"_s).Value(), u"Apple Pie.Des"_s);
    QCOMPARE(batch.ExistingFileFor(u"Pear Pie.DES"_s).Value(), u"Pear Pie.des"_s);

    const QByteArray staged = QFile::encodeName(staging.filePath(u"Fig Tart.DES"_s));
    QVERIFY(PutBytesAt(how == "written" ? PathOf("Fig Tart.DES") : staged, OldBytes));
    if (how == "renamed")
        QCOMPARE(::rename(staged.constData(), PathOf("Fig Tart.DES").constData()), 0);
    else if (how == "linked")
        QCOMPARE(::link(staged.constData(), PathOf("Fig Tart.DES").constData()), 0);
    QCOMPARE(batch.ExistingFileFor(u"Fig Tart.des"_s).Value(), u"Fig Tart.DES"_s);
    const auto over = batch.WriteRecipe(u"Fig Tart.des"_s, larderwick::testing::PearPieRecord);
    QVERIFY2(over.Ok(), qPrintable(over.Reason()));
    QCOMPARE(over.Value().FileName, u"Fig Tart.DES"_s);
    QCOMPARE(over.Value().Earlier, EarlierFile::Trashed);
    QVERIFY(batch.Finish().Ok());
    QCOMPARE(Recipes(),
             (QList<QByteArray>{"Apple Pie.Des", "Fig Tart.DES", "Pear Pie.des", "Plum Cake.des",
                                "Quince Tart.des"}));
    QCOMPARE(BytesAt(PathOf("Fig Tart.DES")), NewBytes);
    QCOMPARE(TrashFiles(), QList<QByteArray>{"Fig Tart.DES"});
}

// Saves started side by side keep every guarantee of a batch's save: no
// name ever holds a file that was not synced, each outcome comes back in
// the order the saves were started, a file put under a name since its look
// is left as it is, a recipe replaced is in the trash, and the folder is
// flushed once, after every file, though the last saves were never taken.
void SavingTest::startedSavesKeepTheBatchsGuarantees()
{
    QVERIFY(PutBytesAt(PathOf("Apple Pie.des"), OldBytes));
    const larderwick::testing::SyncLog log;
    hookTarget.Path = Folder();
    namesUnsynced = 0;
    const Seams seams(&CountNamesUnsynced, false);
    const auto tart = [](int i) { return u"Tart %1.des"_s.arg(i); };
    {
        larderwick::SaveBatch batch(Store(), larderwick::SaveBatch::ThreadsForMany);
        QCOMPARE(batch.ExistingFileFor(u"Apple Pie.des"_s).Value(), u"Apple Pie.des"_s);
        batch.Start(u"Apple Pie.des"_s, larderwick::testing::PearPieRecord, false);
        for (int i = 0; i < 40; ++i) {
            QCOMPARE(batch.ExistingFileFor(tart(i)).Value(), QString());
            if (i == 20)
                QVERIFY(PutBytesAt(PathOf(OtherProgramsName), OldBytes));
            batch.Start(tart(i), larderwick::testing::PearPieRecord, false);
        }
        QCOMPARE(batch.Started(), 41);
        const auto over = batch.TakeFirst();
        QVERIFY2(over.Ok(), qPrintable(over.Reason()));
        QCOMPARE(over.Value().FileName, u"Apple Pie.des"_s);
        QCOMPARE(over.Value().Earlier, EarlierFile::Trashed);
        for (int i = 0; i < 40; ++i) {
            const auto added = batch.TakeFirst();
            if (i == 20) {
                QVERIFY(!added.Ok());
                QVERIFY2(added.Reason().contains(u"appeared in the recipe folder"_s),
                         qPrintable(added.Reason()));
                continue;
            }
            QVERIFY2(added.Ok(), qPrintable(added.Reason()));
            QCOMPARE(added.Value().FileName, tart(i));
            QCOMPARE(added.Value().Earlier, EarlierFile::None);
        }
        for (int i = 40; i < 60; ++i) {
            QCOMPARE(batch.ExistingFileFor(tart(i)).Value(), QString());
            batch.Start(tart(i), larderwick::testing::PearPieRecord, false);
        }
        const auto finished = batch.Finish();
        QVERIFY2(finished.Ok(), qPrintable(finished.Reason()));
        QVERIFY(log.FolderSyncedLastAndOnce());
    }
    QVERIFY(log.FolderSyncedLastAndOnce());
    QCOMPARE(namesUnsynced.load(), 0);
    QList<QByteArray> expected{"Apple Pie.des"};
    for (int i = 0; i < 60; ++i)
        expected << tart(i).toUtf8();
    std::sort(expected.begin(), expected.end());
    QCOMPARE(Recipes(), expected);
    QCOMPARE(BytesAt(PathOf(OtherProgramsName)), OldBytes);
    QCOMPARE(BytesAt(PathOf("Tart 59.des")), NewBytes);
    QCOMPARE(TrashFiles(), QList<QByteArray>{"Apple Pie.des"});
}

QTEST_GUILESS_MAIN(SavingTest)
#include "tst_saving.moc"
