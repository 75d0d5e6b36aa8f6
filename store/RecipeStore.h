#pragma once

#include "FileNames.h"
#include "Outcome.h"
#include "RecipeFormat.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <chrono>
#include <cstddef>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <unordered_set>
#include <vector>

namespace larderwick {

template <typename Result>
class TaskThreads;

// What becomes of a recipe file that DeleteRecipeFile removes.
enum class Deleted { ForGood, ToTrash };

// Which file a caller read, and what it held then, so that a save can tell
// whether another program has written the file since: the same file (device
// and inode) with the same size and modification time, or the same bytes.
// An empty version stands for no file.
class RecipeFileVersion {
public:
    RecipeFileVersion() = default;
    bool IsEmpty() const { return name_.isEmpty(); }

private:
    friend class RecipeStore;
    QByteArray name_;
    quint64 device_ = 0;
    quint64 inode_ = 0;
    qint64 size_ = -1;
    qint64 modifiedNs_ = 0;
    QByteArray digest_;
};

// A recipe as read, with the version of the file it was read from.
struct OpenedRecipe {
    RecipeRecord Record;
    RecipeFileVersion Version;
};

namespace detail {
struct RecipeFolder;
struct ListedNames;
class NamesSeen;
struct SaveTarget;
} // namespace detail

// The names of one listing, in listing order, held as their bytes in one
// block: a folder of a million recipes costs little more than its names'
// bytes, and a name becomes text only when it is asked for. Copies share the
// block; it is never changed once made, so any thread may read it.
class RecipeFileList {
public:
    RecipeFileList() = default;

    qsizetype Count() const;
    // The file name in the store's spelling (see RecipeStore), as
    // ListRecipeFiles gives it.
    QString Name(qsizetype row) const;
    // The name as DisplayName shows it.
    QString Text(qsizetype row) const;
    // The file name's own bytes.
    QByteArrayView Bytes(qsizetype row) const;
    // The row of the file of that name, or -1.
    qsizetype IndexOf(const QString& fileName) const;
    // Of a listing that handed its names on as it took them: how many names
    // it handed on before the row's.
    qsizetype HandedPlace(qsizetype row) const;
    QStringList Names() const;
    // The memory the list holds, in bytes.
    std::size_t HeldBytes() const;

private:
    friend class RecipeStore;
    friend class RecipeFileReader;
    std::shared_ptr<const detail::ListedNames> names_;
};

// What became of the file that stood under a save's name before.
enum class EarlierFile {
    None, // there was none, or it was the caller's own, replaced in place
    Trashed, // another recipe's file: it is in the trash
    ChangedAndTrashed // the caller's own, changed by another program since: that version is in the trash
};

// What a save that went through has to say. The file is in place either way;
// `Warning` is empty, or says why the save may not survive a power cut.
struct WriteReport {
    QString Warning;
    // The file that holds the recipe now, in the store's spelling: an
    // existing file kept its own name.
    QString FileName;
    // That file as written, for the next save over it.
    RecipeFileVersion Version;
    EarlierFile Earlier = EarlierFile::None;
};

// Recipe files in one directory: one file a recipe, named "<name>.<ext>",
// in the format of RecipeFormat.h. The store holds no open file between
// calls and takes every file name as one plain name inside its directory;
// nothing it does reaches outside that directory.
//
// It works through POSIX calls relative to the held folder (openat,
// renameat2, fsync) rather than QSaveFile: a save syncs the folder after the
// rename, so the rename itself outlasts a power cut; no link is ever
// followed, neither in reading nor in replacing; a replaced file keeps its
// mode; and every name is taken inside the one folder opened at start,
// which QSaveFile, working on paths, could not promise.
//
// The directory is opened once, when the store is made, and held open by the
// store and all its copies (they share it; the last one closes it). Every
// operation works relative to it, so a folder renamed while the program runs,
// or another one put at its old path, changes nothing. A store whose folder
// could not be opened gives that reason from every operation.
//
// File names are texts that keep their bytes, as FileNames.h tells.
class RecipeStore {
public:
    static constexpr qint64 MaxRecipeFileBytes = larderwick::MaxRecipeFileBytes;

    // `directory` in the file name spelling above; empty for the working
    // directory.
    explicit RecipeStore(const QString& directory);
    // The working directory, opened as ".", so no path string stands between
    // the program and the folder it was started in.
    static RecipeStore WorkingDirectory();

    // The folder's path as messages show it, as it was when opened.
    const QString& Directory() const;

    // The name rules of FileNames.h, here too for the store's callers.
    static QString RecipeFileName(const QString& recipeName, const QString& extension)
    {
        return FileNames::RecipeFileName(recipeName, extension);
    }
    static Outcome<void> CheckFileName(const QString& fileName) { return FileNames::CheckFileName(fileName); }
    static Outcome<void> CheckListedName(const QString& fileName)
    {
        return FileNames::CheckListedName(fileName);
    }
    static QString DisplayName(const QString& fileName) { return FileNames::DisplayName(fileName); }

    // The existing file a save under `fileName` lands on, in the store's
    // spelling: on the program's original platform an extension's letter
    // case did not count and names were Windows-1252, so a file whose name
    // is `fileName` with the extension in any case, or whose name is not
    // UTF-8 and reads so in Windows-1252, is the same recipe file. The exact
    // name comes first. Empty when there is none.
    Outcome<QString> ExistingFileFor(const QString& fileName) const;

    // Saves the record to the file ExistingFileFor gives, keeping its name,
    // or to a new file of `fileName`. The name must pass CheckFileName.
    //
    // The file is replaced in one step: on failure the earlier file is left
    // whole, and at no moment is the name without a recipe. An earlier file
    // goes to the desktop's trash first, a copy kept there before the new
    // file takes its place, unless it is `opened`'s file as the caller read
    // it. When the trash cannot take it, nothing is saved and the reason
    // says why. A file that another program puts under the name while the
    // save runs is never replaced unseen: the save fails and leaves it.
    //
    // When the folder cannot be flushed after the rename, the new file is in
    // place: a success, with a warning. A record whose file would exceed
    // MaxRecipeFileBytes is refused before anything is written.
    Outcome<WriteReport> WriteRecipe(const QString& fileName, const RecipeRecord& record,
                                     const RecipeFileVersion& opened = {}) const;
    // The same for a name as a listing gave it, kept by an export: any name
    // that passes CheckListedName, so a folder restored from an export has
    // every file back under its own name bytes.
    Outcome<WriteReport> WriteRecipeAsListed(const QString& fileName, const RecipeRecord& record) const;

    // The name must pass CheckListedName. A file larger than
    // MaxRecipeFileBytes is refused unread.
    Outcome<RecipeRecord> ReadRecipe(const QString& fileName) const;
    // The same, with the version of the file, for a later save over it.
    Outcome<OpenedRecipe> OpenRecipe(const QString& fileName) const;

    // Names of the regular, visible files matching `pattern`, sorted
    // alphabetically with letter case ignored. A pattern "*.<ext>" (a dish
    // type's) matches its extension in any ASCII letter case, as the
    // program's original platform did; other patterns match as fnmatch does.
    Outcome<QStringList> ListRecipeFiles(const QString& pattern) const;
    // The same names as one compact list, for listings of any size. Each
    // name is handed to `handOn`, when given, as soon as the listing takes
    // it, before they are sorted: the names' bytes, in the order read. Such
    // a list gives each row's place in that order (HandedPlace).
    Outcome<RecipeFileList> ListRecipeFilesCompactly(
        const QString& pattern, const std::function<void(QByteArrayView name)>& handOn = {}) const;

    // Removes the one regular file of exactly that name, which must pass
    // CheckListedName, from the folder: for good, or into the desktop's
    // trash. When the trash cannot take it, nothing is deleted and the reason
    // says why.
    Outcome<void> DeleteRecipeFile(const QString& fileName, Deleted deleted = Deleted::ForGood) const;

    // How old a save's temporary file must be before it is taken for one
    // left by a save cut short. A save holds it for milliseconds, seconds on
    // a slow disk; an hour leaves a wide margin for a stalled network disk or
    // a machine suspended mid-save, and a file so left does no harm meanwhile.
    static constexpr std::chrono::seconds StaleSaveAge = std::chrono::hours(1);

    // Removes the temporary files that saves cut short (the program killed
    // mid-write) left in the folder: regular files named exactly as a save
    // names them, last written more than `age` ago. Nothing else, and no
    // link, is ever touched. Gives how many were removed.
    Outcome<int> RemoveStaleSaves(std::chrono::seconds age) const;

    // The fsync(2) of every save, on the written file and on the folder after
    // the rename. Only tests set another, to cause failures a disk gives
    // rarely and never on demand; null puts fsync back.
    using SyncFunction = int (*)(int fd);
    static void SetSyncFunctionForTesting(SyncFunction sync);
    // The temporary names of saves. Only tests set another, to give a name
    // that is taken already; null puts the random names back.
    using TemporaryNameFunction = QByteArray (*)();
    static void SetTemporaryNameFunctionForTesting(TemporaryNameFunction name);

private:
    friend class RecipeFileReader;
    friend class SaveBatch;
    // When the folder is flushed after a save's rename: at once, or by the
    // SaveBatch the save belongs to.
    enum class FolderFlush { Now, ByBatch };
    // `looked`, when given, is where the save lands, found by a look just
    // before; null looks here.
    Outcome<WriteReport> Write(const QString& fileName, const RecipeRecord& record,
                               const RecipeFileVersion& opened, bool asListed, FolderFlush flush,
                               const detail::SaveTarget* looked = nullptr) const;

    std::shared_ptr<const detail::RecipeFolder> folder_;
};

// Many saves into one store, as durable as its own saves once Finish has
// succeeded, at the cost of one flush of the folder instead of one a save.
// Each save is the store's: its file written and synced before it takes
// the name, whatever it replaces in the trash first, a failure told as
// there. Only the renames wait for Finish to reach the disk: a power cut
// before it may take back some of them, each then leaving the earlier file
// or none under its name, never a name without a whole recipe. So a caller
// tells the saves done only once Finish has succeeded.
class SaveBatch {
public:
    // How many threads a batch of many saves is given: the disk's waits for
    // their syncs overlap, while each file is still synced before its name.
    static constexpr unsigned ThreadsForMany = 8;

    // Start saves on up to `threads` threads of the batch's own.
    explicit SaveBatch(const RecipeStore& store, unsigned threads = 1);
    // A batch given up without Finish (an early return) still flushes the
    // folder; only Finish tells whether that worked.
    ~SaveBatch();
    SaveBatch(const SaveBatch&) = delete;
    SaveBatch& operator=(const SaveBatch&) = delete;

    // As RecipeStore's. The next save of the same `fileName` lands where
    // this look found, rather than looking again: a file put there or taken
    // away in between is caught by the save as ever. Once a batch has
    // looked often enough for reading the folder to cost less, it reads the
    // folder once and keeps its names current through inotify, and looks on
    // the disk only for a spelling among them.
    Outcome<QString> ExistingFileFor(const QString& fileName);

    // As RecipeStore's, but for the flush; the report never warns of one.
    // Nor does it carry the file's version: a batch's saves are not saved
    // over by their caller, and the version's digest would cost each save.
    Outcome<WriteReport> WriteRecipe(const QString& fileName, const RecipeRecord& record);
    Outcome<WriteReport> WriteRecipeAsListed(const QString& fileName, const RecipeRecord& record);

    // The same save, going on while the caller does. A new file, where the
    // look just before found none, is saved on one of the batch's threads
    // when the folder tells every two names apart byte by byte (a folder
    // that ignores letter case could take two of them for one file); any
    // other save is made here, before this returns. Its outcome waits for
    // TakeFirst, in the order the saves were started.
    void Start(const QString& fileName, const RecipeRecord& record, bool asListed);
    // How many saves started wait to be taken.
    qsizetype Started() const;
    // Whether the first of them is done, so that TakeFirst would not wait.
    bool FirstDone() const;
    // The first one's outcome, once it is done.
    Outcome<WriteReport> TakeFirst();
    // Whether a save started and not taken may land on a name that a look or
    // a save of `fileName` would meet.
    bool MeetsStarted(const QString& fileName) const;

    // Flushes the folder, once, when a save has been tried since the last
    // flush, after every save started is done; the reason when the disk
    // refuses.
    Outcome<void> Finish();

private:
    Outcome<WriteReport> Save(const QString& fileName, const RecipeRecord& record, bool asListed);
    const detail::NamesSeen* NamesSeen(int directory);
    bool Threaded();

    using SaveThreads = TaskThreads<Outcome<WriteReport>>;

    struct StartedSave {
        std::future<Outcome<WriteReport>> Result;
        std::size_t Key;
    };

    RecipeStore store_;
    bool pending_ = false;
    // The folder's names, and the looks made since there were none.
    std::unique_ptr<detail::NamesSeen> seen_;
    qint64 looksUnseen_ = 0;
    bool watchable_ = true;
    // The last look, until the next save takes it.
    QString lookedFor_;
    std::unique_ptr<detail::SaveTarget> looked_;
    // The saves started and not taken, first first, and the keys of their
    // names (see MeetsStarted).
    std::deque<StartedSave> started_;
    std::unordered_multiset<std::size_t> startedKeys_;
    const unsigned threads_;
    std::optional<bool> threaded_;
    // Last, so that its threads stop before what they use goes.
    std::unique_ptr<SaveThreads> saveThreads_;
};

// Reads the files of the store's listings one after another, for reading a
// whole collection: each as ReadRecipe reads it, with the same checks and
// the same reasons, at the cost of open, fstat, read and close. The
// listing's own look at each entry (a regular file, not a link) stands for
// the look ReadRecipe takes before it opens one, so no device or pipe that
// was in the folder is ever opened; one swapped in since is caught after
// opening, as ReadRecipe catches one swapped in between its look and its
// open. One buffer serves every file, so a reader belongs to one thread.
class RecipeFileReader {
public:
    explicit RecipeFileReader(const RecipeStore& store);

    // The row's file, as ReadRecipe(list.Name(row)) gives it. A row of a
    // listing of another folder is read by ReadRecipe itself.
    Outcome<RecipeRecord> Read(const RecipeFileList& list, qsizetype row);
    // The same file's items as bytes, valid until the next read.
    Outcome<RecipeItemBytes> ReadItems(const RecipeFileList& list, qsizetype row);
    // The same for a name that a listing of this store handed on as it took
    // it, read as ReadItems reads that listing's row of the name.
    Outcome<RecipeItemBytes> ReadItemsAsTaken(QByteArrayView listed);

private:
    Outcome<RecipeItemBytes> ReadListed(QByteArrayView listed, bool ownListing);

    RecipeStore store_;
    QByteArray buffer_;
};

} // namespace larderwick
