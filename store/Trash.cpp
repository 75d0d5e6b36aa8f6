#include "Trash.h"

#include "FileNames.h"
#include "PosixFile.h"
#include "Renames.h"
#include "SaveSteps.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <cerrno>
#include <climits>
#include <optional>
#include <utility>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

// The trash is reached by descriptors, like the recipe folder: the folder's
// path is asked of the kernel (it follows a rename), the file goes by its
// own bytes, and every step is an *at() call. QFile::moveToTrash takes a path
// string, which cannot spell every file name, writes the note of where a file
// came from unescaped, and in Qt 6.4 retries for ever when the trash's info
// folder takes no file; so it is not used.

namespace larderwick {

namespace {

// The names given here are already as a person reads them, so quoting
// them as file names changes nothing else.
using FileNames::Quoted;

std::optional<struct stat> StatusAt(int folder, const char* name, int flags = AT_SYMLINK_NOFOLLOW)
{
    struct stat status {};
    if (::fstatat(folder, name, &status, flags) != 0)
        return std::nullopt;
    return status;
}

// Where the open folder is now, as the kernel tells it.
std::optional<QByteArray> PathOf(int folderFd)
{
    char buffer[PATH_MAX];
    const QByteArray link = "/proc/self/fd/" + QByteArray::number(folderFd);
    const ssize_t length = ::readlink(link.constData(), buffer, sizeof buffer);
    if (length <= 0 || std::size_t(length) >= sizeof buffer || buffer[0] != '/')
        return std::nullopt;
    return QByteArray(buffer, length);
}

QByteArray ParentOf(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    return slash <= 0 ? QByteArray("/") : path.left(slash);
}

// The top of the file system `path` (on `device`) lies on.
QByteArray TopOf(QByteArray path, dev_t device)
{
    while (path != "/") {
        const QByteArray parent = ParentOf(path);
        const std::optional<struct stat> status = StatusAt(AT_FDCWD, parent.constData(), 0);
        if (!status || status->st_dev != device)
            break;
        path = parent;
    }
    return path;
}

// The device a path is on, or would be on once made: that of its nearest
// existing ancestor.
std::optional<dev_t> DeviceOf(QByteArray path)
{
    for (;;) {
        if (const std::optional<struct stat> status = StatusAt(AT_FDCWD, path.constData(), 0))
            return status->st_dev;
        if (path == "/" || path.isEmpty())
            return std::nullopt;
        path = ParentOf(path);
    }
}

// The folder `name` of `parent`, made (0700) if missing; never a link, and
// only one of this user's on the right device. Gives the reason when not.
Outcome<FileDescriptor> OwnFolder(int parent, const char* name, dev_t device, const QByteArray& shownPath)
{
    using Result = Outcome<FileDescriptor>;
    const auto failure = [&](const QString& why) {
        return Result::Failure(u"%1 %2"_s.arg(Quoted(QFile::decodeName(shownPath)), why));
    };
    if (::mkdirat(parent, name, 0700) != 0 && errno != EEXIST)
        return failure(u"cannot be made (%1)"_s.arg(qt_error_string(errno)));
    FileDescriptor folder(::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!folder.Valid()) {
        if (errno == ELOOP || errno == ENOTDIR)
            return failure(u"is not a folder"_s);
        return failure(u"cannot be opened (%1)"_s.arg(qt_error_string(errno)));
    }
    struct stat status {};
    if (::fstat(folder.Get(), &status) != 0)
        return failure(u"cannot be opened (%1)"_s.arg(qt_error_string(errno)));
    if (status.st_uid != ::getuid())
        return failure(u"belongs to another user"_s);
    if (status.st_dev != device)
        return failure(u"is on another file system"_s);
    return folder;
}

struct TrashFolder {
    FileDescriptor Files;
    FileDescriptor Info;
    QByteArray Top; // the top of the file system it serves; empty for the home trash
};

Outcome<TrashFolder> WithParts(const QByteArray& path, Outcome<FileDescriptor> trash, QByteArray top,
                               dev_t device)
{
    if (!trash)
        return trash;
    Outcome<FileDescriptor> files = OwnFolder(trash.Value().Get(), "files", device, path + "/files");
    if (!files)
        return files;
    Outcome<FileDescriptor> info = OwnFolder(trash.Value().Get(), "info", device, path + "/info");
    if (!info)
        return info;
    return TrashFolder{std::move(files).Value(), std::move(info).Value(), std::move(top)};
}

// The trash of the freedesktop.org rules for a file on `device` in the
// folder at `folderPath`: the home trash ($XDG_DATA_HOME/Trash) when it is on
// the same file system; else $topdir/.Trash/$uid when $topdir/.Trash is a
// sticky folder and no link, else $topdir/.Trash-$uid. None when no such
// trash can be had: a move to another file system would be a copy.
Outcome<TrashFolder> ChosenTrash(const QByteArray& folderPath, dev_t device)
{
    using Result = Outcome<TrashFolder>;
    const QByteArray data =
        QFile::encodeName(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
    if (!data.isEmpty() && DeviceOf(data) == device) {
        if (!QDir().mkpath(QFile::decodeName(data)))
            return Result::Failure(u"%1 cannot be made"_s.arg(Quoted(QFile::decodeName(data))));
        FileDescriptor home(::open(data.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!home.Valid())
            return Result::Failure(
                u"%1 cannot be opened (%2)"_s.arg(Quoted(QFile::decodeName(data)), qt_error_string(errno)));
        return WithParts(data + "/Trash", OwnFolder(home.Get(), "Trash", device, data + "/Trash"),
                         QByteArray(), device);
    }
    const QByteArray top = TopOf(folderPath, device);
    FileDescriptor topFolder(::open(top.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!topFolder.Valid())
        return Result::Failure(
            u"%1 cannot be opened (%2)"_s.arg(Quoted(QFile::decodeName(top)), qt_error_string(errno)));
    const QByteArray user = QByteArray::number(::getuid());
    const QByteArray topPath = top == "/" ? QByteArray() : top;
    if (const std::optional<struct stat> shared = StatusAt(topFolder.Get(), ".Trash");
        shared && S_ISDIR(shared->st_mode) && (shared->st_mode & S_ISVTX)) {
        FileDescriptor sharedFolder(
            ::openat(topFolder.Get(), ".Trash", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (sharedFolder.Valid()) {
            const QByteArray path = topPath + "/.Trash/" + user;
            if (Outcome<TrashFolder> chosen = WithParts(
                    path, OwnFolder(sharedFolder.Get(), user.constData(), device, path), top, device))
                return chosen;
        }
    }
    const QByteArray path = topPath + "/.Trash-" + user;
    return WithParts(path, OwnFolder(topFolder.Get(), (".Trash-" + user).constData(), device, path), top,
                     device);
}

// "Apple Pie.des", then "Apple Pie.2.des", "Apple Pie.3.des" ..., short
// enough that ".trashinfo" still fits a file name.
QByteArray TrashName(const QByteArray& name, int attempt)
{
    constexpr qsizetype Room = NAME_MAX - qsizetype(sizeof ".trashinfo" - 1);
    const qsizetype dot = name.lastIndexOf('.');
    QByteArray stem = dot > 0 ? name.left(dot) : name;
    const QByteArray extension = dot > 0 ? name.mid(dot) : QByteArray();
    const QByteArray number = attempt == 0 ? QByteArray() : "." + QByteArray::number(attempt + 1);
    const qsizetype room = Room - number.size() - extension.size();
    if (stem.size() > room) {
        stem.truncate(std::max<qsizetype>(room, 1));
        // Not in the middle of a UTF-8 character.
        while (stem.size() > 1 && (static_cast<unsigned char>(stem.back()) & 0xC0) == 0x80)
            stem.chop(1);
    }
    return stem + number + extension;
}

// The note beside a trashed file: where it came from, percent-escaped, and
// when. In a trash at the top of a file system the path is relative to that
// top, so the disk may be mounted elsewhere later.
QByteArray InfoText(const QByteArray& original, const QByteArray& top)
{
    QByteArray path = original;
    if (!top.isEmpty())
        path = top == "/" ? original.mid(1) : original.mid(top.size() + 1);
    return "[Trash Info]\nPath=" + path.toPercentEncoding("/")
        + "\nDeletionDate=" + QDateTime::currentDateTime().toString(u"yyyy-MM-ddTHH:mm:ss"_s).toUtf8() + '\n';
}

// A place in the trash for one file of the folder: its note written and
// synced first, under a name no other trashing takes (O_EXCL), as the trash
// rules ask, and the name the file is to have beside it.
struct TrashSlot {
    TrashFolder Trash;
    QByteArray Name;

    int Files() const { return Trash.Files.Get(); }
    void DropNote() const { ::unlinkat(Trash.Info.Get(), (Name + ".trashinfo").constData(), 0); }
};

// Gives the reason, in words that follow "(…" in a message, when no slot
// can be had.
Outcome<TrashSlot> ReserveSlot(int folderFd, const QByteArray& name, dev_t device)
{
    using Result = Outcome<TrashSlot>;
    const std::optional<QByteArray> folderPath = PathOf(folderFd);
    if (!folderPath)
        return Result::Failure(u"the recipe folder's place on disk cannot be told"_s);
    Outcome<TrashFolder> trash = ChosenTrash(*folderPath, device);
    if (!trash)
        return Result::Failure(u"there is no trash that can take it: %1"_s.arg(trash.Reason()));
    TrashSlot slot{std::move(trash).Value(), QByteArray()};

    constexpr int Attempts = 1000;
    FileDescriptor info;
    for (int attempt = 0; attempt < Attempts && !info.Valid(); ++attempt) {
        slot.Name = TrashName(name, attempt);
        if (StatusAt(slot.Files(), slot.Name.constData()))
            continue;
        info = FileDescriptor(::openat(slot.Trash.Info.Get(), (slot.Name + ".trashinfo").constData(),
                                       O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!info.Valid() && errno != EEXIST)
            return Result::Failure(u"its note in the trash cannot be made: %1"_s.arg(qt_error_string(errno)));
    }
    if (!info.Valid())
        return Result::Failure(u"the trash holds %1 files of that name already"_s.arg(Attempts));
    if (!WriteAll(info.Get(), InfoText(*folderPath + '/' + name, slot.Trash.Top)) || ::fsync(info.Get()) != 0
        || info.Close() != 0) {
        const int error = errno;
        slot.DropNote();
        return Result::Failure(u"its note in the trash cannot be written: %1"_s.arg(qt_error_string(error)));
    }
    return slot;
}

// Copies the file `name` of `folderFd`, as long as it is the file
// `expected` describes, to the new file `copyName` of `toFolder`, its bytes,
// mode and times, synced. Gives the reason when not, and leaves no copy.
Outcome<void> CopyFile(int folderFd, const QByteArray& name, const struct stat& expected, int toFolder,
                       const QByteArray& copyName)
{
    using Result = Outcome<void>;
    const auto failure = [](int error) { return Result::Failure(qt_error_string(error)); };
    FileDescriptor from(::openat(folderFd, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat status {};
    if (!from.Valid() || ::fstat(from.Get(), &status) != 0)
        return failure(errno);
    if (status.st_ino != expected.st_ino || status.st_dev != expected.st_dev)
        return Result::Failure(u"it was replaced just now"_s);
    FileDescriptor to(
        ::openat(toFolder, copyName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!to.Valid())
        return failure(errno);
    const auto abandon = [&](int error) {
        to = FileDescriptor();
        ::unlinkat(toFolder, copyName.constData(), 0);
        return failure(error);
    };
    QByteArray buffer(1 << 16, Qt::Uninitialized);
    for (;;) {
        const ssize_t got = ::read(from.Get(), buffer.data(), std::size_t(buffer.size()));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return abandon(errno);
        }
        if (got == 0)
            break;
        if (!WriteAll(to.Get(), QByteArrayView(buffer.constData(), got)))
            return abandon(errno);
    }
    const struct timespec times[2] = {status.st_atim, status.st_mtim};
    if (::fchmod(to.Get(), status.st_mode & 07777) != 0 || ::futimens(to.Get(), times) != 0
        || ::fsync(to.Get()) != 0 || to.Close() != 0)
        return abandon(errno);
    return {};
}

} // namespace

QString ChangedWhileReplacing(const QString& shownName)
{
    return u"%1 was changed by another program just as it was being replaced; that version was left as it "
           "is and nothing was saved over it."_s.arg(Quoted(shownName));
}

Outcome<void> MoveToTrash(int folderFd, const QByteArray& name, const QString& shownName)
{
    using Result = Outcome<void>;
    const auto notMoved = [&](const QString& why) {
        return Result::Failure(
            u"%1 could not be moved to the trash (%2), so it is still in the recipe folder."_s.arg(
                Quoted(shownName), why));
    };
    const std::optional<struct stat> before = StatusAt(folderFd, name.constData());
    if (!before)
        return Result::Failure(
            u"%1 cannot be moved to the trash: %2."_s.arg(Quoted(shownName), qt_error_string(errno)));
    if (!S_ISREG(before->st_mode))
        return Result::Failure(
            u"%1 is not a regular file, so it was not moved to the trash."_s.arg(Quoted(shownName)));
    Outcome<TrashSlot> reserved = ReserveSlot(folderFd, name, before->st_dev);
    if (!reserved)
        return notMoved(reserved.Reason());
    const TrashSlot& slot = reserved.Value();

    if (RenameNoReplace(folderFd, name.constData(), slot.Files(), slot.Name.constData()) != 0) {
        const int error = errno;
        slot.DropNote();
        if (error == ENOENT)
            return Result::Failure(
                u"%1 went from the recipe folder just as it was being moved to the trash."_s.arg(
                    Quoted(shownName)));
        return notMoved(qt_error_string(error));
    }

    // The name may have been given to something else between the look above
    // and the move; only a regular file stays in the trash.
    const std::optional<struct stat> moved = StatusAt(slot.Files(), slot.Name.constData());
    if (!moved || !S_ISREG(moved->st_mode)) {
        if (RenameNoReplace(slot.Files(), slot.Name.constData(), folderFd, name.constData()) != 0)
            return Result::Failure(
                u"%1 was replaced by something that is not a recipe file just as it was being "
                "moved to the trash; that is now in the trash."_s.arg(Quoted(shownName)));
        slot.DropNote();
        return Result::Failure(u"%1 was replaced by something that is not a recipe file just as it was being "
                               "moved to the trash, so it was left where it was."_s.arg(Quoted(shownName)));
    }
    ::fsync(slot.Files());
    return {};
}

TrashedCopy::TrashedCopy(FileDescriptor files, FileDescriptor info, QByteArray trashName)
    : files_(std::move(files)),
      info_(std::move(info)),
      trashName_(std::move(trashName))
{}

void TrashedCopy::Withdraw()
{
    ::unlinkat(files_.Get(), trashName_.constData(), 0);
    ::unlinkat(info_.Get(), (trashName_ + ".trashinfo").constData(), 0);
}

Outcome<TrashedCopy> CopyToTrash(int folderFd, const QByteArray& name, const struct stat& expected,
                                 const QString& shownName)
{
    using Result = Outcome<TrashedCopy>;
    const auto notKept = [&](const QString& why) {
        return Result::Failure(
            u"%1 could not be kept in the trash (%2), so it was not replaced."_s.arg(Quoted(shownName), why));
    };
    Outcome<TrashSlot> reserved = ReserveSlot(folderFd, name, expected.st_dev);
    if (!reserved)
        return notKept(reserved.Reason());
    TrashSlot slot = std::move(reserved).Value();
    ReachSaveStep(SaveStep::TrashNoteWritten);

    // A second link costs nothing and is the file itself; where the trash
    // cannot link to it (a file system without links, another user's file
    // under protected_hardlinks), its bytes are copied.
    if (::linkat(folderFd, name.constData(), slot.Files(), slot.Name.constData(), 0) == 0) {
        const std::optional<struct stat> linked = StatusAt(slot.Files(), slot.Name.constData());
        if (!linked || linked->st_ino != expected.st_ino || linked->st_dev != expected.st_dev) {
            ::unlinkat(slot.Files(), slot.Name.constData(), 0);
            slot.DropNote();
            return Result::Failure(ChangedWhileReplacing(shownName));
        }
    } else {
        const int error = errno;
        if (!(error == EPERM || error == EMLINK || error == EXDEV || IsRefusedByFileSystem(error))) {
            slot.DropNote();
            return notKept(qt_error_string(error));
        }
        if (const Outcome<void> copied = CopyFile(folderFd, name, expected, slot.Files(), slot.Name);
            !copied) {
            slot.DropNote();
            return notKept(copied.Reason());
        }
    }
    if (::fsync(slot.Files()) != 0) {
        const int error = errno;
        ::unlinkat(slot.Files(), slot.Name.constData(), 0);
        slot.DropNote();
        return notKept(qt_error_string(error));
    }
    ReachSaveStep(SaveStep::KeptInTrash);
    return TrashedCopy(std::move(slot.Trash.Files), std::move(slot.Trash.Info), std::move(slot.Name));
}

} // namespace larderwick
