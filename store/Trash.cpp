#include "Trash.h"

#include "PosixFile.h"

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

QString Quoted(const QString& text)
{
    return u'"' + text + u'"';
}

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
// only one of this user's on the right device.
FileDescriptor OwnFolder(int parent, const char* name, dev_t device)
{
    if (::mkdirat(parent, name, 0700) != 0 && errno != EEXIST)
        return FileDescriptor();
    FileDescriptor folder(::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat status {};
    if (!folder.Valid() || ::fstat(folder.Get(), &status) != 0 || status.st_uid != ::getuid()
        || status.st_dev != device)
        return FileDescriptor();
    return folder;
}

struct TrashFolder {
    FileDescriptor Files;
    FileDescriptor Info;
    QByteArray Top; // the top of the file system it serves; empty for the home trash
};

std::optional<TrashFolder> WithParts(FileDescriptor trash, QByteArray top, dev_t device)
{
    if (!trash.Valid())
        return std::nullopt;
    TrashFolder chosen{OwnFolder(trash.Get(), "files", device), OwnFolder(trash.Get(), "info", device),
                       std::move(top)};
    if (!chosen.Files.Valid() || !chosen.Info.Valid())
        return std::nullopt;
    return chosen;
}

// The trash of the freedesktop.org rules for a file on `device` in the
// folder at `folderPath`: the home trash ($XDG_DATA_HOME/Trash) when it is on
// the same file system; else $topdir/.Trash/$uid when $topdir/.Trash is a
// sticky folder and no link, else $topdir/.Trash-$uid. None when no such
// trash can be had: a move to another file system would be a copy.
std::optional<TrashFolder> ChosenTrash(const QByteArray& folderPath, dev_t device)
{
    const QByteArray data =
        QFile::encodeName(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
    if (!data.isEmpty() && DeviceOf(data) == device) {
        if (!QDir().mkpath(QFile::decodeName(data)))
            return std::nullopt;
        FileDescriptor home(::open(data.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!home.Valid())
            return std::nullopt;
        return WithParts(OwnFolder(home.Get(), "Trash", device), QByteArray(), device);
    }
    const QByteArray top = TopOf(folderPath, device);
    FileDescriptor topFolder(::open(top.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!topFolder.Valid())
        return std::nullopt;
    const QByteArray user = QByteArray::number(::getuid());
    if (const std::optional<struct stat> shared = StatusAt(topFolder.Get(), ".Trash");
        shared && S_ISDIR(shared->st_mode) && (shared->st_mode & S_ISVTX)) {
        FileDescriptor sharedFolder(
            ::openat(topFolder.Get(), ".Trash", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (sharedFolder.Valid()) {
            if (std::optional<TrashFolder> chosen =
                    WithParts(OwnFolder(sharedFolder.Get(), user.constData(), device), top, device))
                return chosen;
        }
    }
    return WithParts(OwnFolder(topFolder.Get(), (".Trash-" + user).constData(), device), top, device);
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

} // namespace

Outcome<Trashing> MoveToTrash(int folderFd, const QByteArray& name, const QString& shownName)
{
    using Result = Outcome<Trashing>;
    const std::optional<struct stat> before = StatusAt(folderFd, name.constData());
    if (!before)
        return Result::Failure(
            u"%1 cannot be moved to the trash: %2."_s.arg(Quoted(shownName), qt_error_string(errno)));
    if (!S_ISREG(before->st_mode))
        return Result::Failure(
            u"%1 is not a regular file, so it was not moved to the trash."_s.arg(Quoted(shownName)));
    const std::optional<QByteArray> folderPath = PathOf(folderFd);
    if (!folderPath)
        return Trashing::NoTrash;
    std::optional<TrashFolder> trash = ChosenTrash(*folderPath, before->st_dev);
    if (!trash)
        return Trashing::NoTrash;

    // The note is made first, under a name no other trashing takes (O_EXCL),
    // as the trash rules ask; a trash whose info folder takes no note cannot
    // take the file either.
    QByteArray trashName;
    FileDescriptor info;
    for (int attempt = 0; attempt < 1000 && !info.Valid(); ++attempt) {
        trashName = TrashName(name, attempt);
        if (StatusAt(trash->Files.Get(), trashName.constData()))
            continue;
        info = FileDescriptor(::openat(trash->Info.Get(), (trashName + ".trashinfo").constData(),
                                       O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!info.Valid() && errno != EEXIST)
            return Trashing::NoTrash;
    }
    if (!info.Valid())
        return Trashing::NoTrash;
    const QByteArray infoName = trashName + ".trashinfo";
    const auto dropInfo = [&] { ::unlinkat(trash->Info.Get(), infoName.constData(), 0); };
    if (!WriteAll(info.Get(), InfoText(*folderPath + '/' + name, trash->Top)) || ::fsync(info.Get()) != 0
        || ::close(info.Release()) != 0) {
        dropInfo();
        return Trashing::NoTrash;
    }

    if (::renameat2(folderFd, name.constData(), trash->Files.Get(), trashName.constData(), RENAME_NOREPLACE)
        != 0) {
        const int error = errno;
        dropInfo();
        if (error == EXDEV)
            return Trashing::NoTrash;
        if (error == ENOENT)
            return Result::Failure(
                u"%1 went from the recipe folder just as it was being moved to the trash."_s.arg(
                    Quoted(shownName)));
        return Result::Failure(
            u"%1 could not be moved to the trash (%2), so it is still in the recipe folder."_s.arg(
                Quoted(shownName), qt_error_string(error)));
    }

    // The name may have been given to something else between the look above
    // and the move; only a regular file stays in the trash.
    const std::optional<struct stat> moved = StatusAt(trash->Files.Get(), trashName.constData());
    if (!moved || !S_ISREG(moved->st_mode)) {
        if (::renameat2(trash->Files.Get(), trashName.constData(), folderFd, name.constData(),
                        RENAME_NOREPLACE)
            != 0)
            return Result::Failure(
                u"%1 was replaced by something that is not a recipe file just as it was being "
                "moved to the trash; that is now in the trash."_s.arg(Quoted(shownName)));
        dropInfo();
        return Result::Failure(u"%1 was replaced by something that is not a recipe file just as it was being "
                               "moved to the trash, so it was left where it was."_s.arg(Quoted(shownName)));
    }
    ::fsync(trash->Files.Get());
    return Trashing::Moved;
}

} // namespace larderwick
