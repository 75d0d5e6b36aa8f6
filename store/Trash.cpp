#include "Trash.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QUrl>

#include <cerrno>
#include <optional>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace larderwick {

namespace {

QString Quoted(const QString& text)
{
    return u'"' + text + u'"';
}

std::optional<struct stat> StatusOf(const QString& path, bool followLinks)
{
    struct stat status {};
    const QByteArray native = QFile::encodeName(path);
    const int result = followLinks ? ::stat(native.constData(), &status) : ::lstat(native.constData(), &status);
    if (result != 0)
        return std::nullopt;
    return status;
}

// The device a path is on, or would be on once made: that of its nearest
// existing ancestor.
std::optional<dev_t> DeviceOf(QString path)
{
    for (;;) {
        if (const std::optional<struct stat> status = StatusOf(path, true))
            return status->st_dev;
        const QString parent = QFileInfo(path).absolutePath();
        if (parent == path)
            return std::nullopt;
        path = parent;
    }
}

// Made if missing, as Qt does it: a directory there afterwards counts.
bool MakeDirectory(const QString& path)
{
    if (::mkdir(QFile::encodeName(path).constData(), 0700) == 0)
        return true;
    const std::optional<struct stat> status = StatusOf(path, true);
    return status && S_ISDIR(status->st_mode);
}

struct TrashFolder {
    QString Path;
    QString Top; // the top of the file system it serves; empty for the home trash
};

// The trash QFile::moveToTrash picks for `path`, by the same rules: on
// another file system than the home folder (as QStorageInfo tells them
// apart), $topdir/.Trash/$uid when $topdir/.Trash is a sticky folder and no
// link, else $topdir/.Trash-$uid; failing those, $XDG_DATA_HOME/Trash.
// None when that cannot be made or lies on another device than the file.
std::optional<TrashFolder> ChosenTrash(const QString& path, dev_t device)
{
    const QString user = QString::number(::getuid());
    const QStorageInfo storage(QFileInfo(path).absolutePath());
    if (storage != QStorageInfo(QDir::home())) {
        const QString top = storage.rootPath();
        const QString shared = top + u"/.Trash"_s;
        if (const std::optional<struct stat> status = StatusOf(shared, false);
            status && S_ISDIR(status->st_mode) && (status->st_mode & S_ISVTX) && MakeDirectory(shared + u'/' + user))
            return TrashFolder{shared + u'/' + user, top};
        if (const QString own = top + u"/.Trash-"_s + user; MakeDirectory(own))
            return TrashFolder{own, top};
    }
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    // A home trash on another device cannot take the file, so it is not made.
    if (data.isEmpty() || DeviceOf(data) != device)
        return std::nullopt;
    QDir().mkpath(data);
    const QString trash = data + u"/Trash"_s;
    if (!MakeDirectory(trash))
        return std::nullopt;
    return TrashFolder{trash, QString()};
}

// Whether the trash can take the file at all. Qt tries new names for the
// information file for as long as creating one fails, so a trash whose
// info folder takes no file (read-only, full) would hang it: one is made
// and removed here first.
bool TakesFiles(const QString& trash, dev_t device)
{
    const QString files = trash + u"/files"_s;
    const QString info = trash + u"/info"_s;
    if (!MakeDirectory(files) || !MakeDirectory(info))
        return false;
    for (const QString& folder : {files, info}) {
        const std::optional<struct stat> status = StatusOf(folder, true);
        if (!status || status->st_dev != device
            || ::faccessat(AT_FDCWD, QFile::encodeName(folder).constData(), W_OK | X_OK, AT_EACCESS) != 0)
            return false;
    }
    const QByteArray probe = QFile::encodeName(info) + "/.larderwick-probe-"
                             + QByteArray::number(QRandomGenerator::global()->generate64(), 16);
    const int fd = ::open(probe.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    ::close(fd);
    ::unlink(probe.constData());
    return true;
}

QString InfoFileOf(const QString& inTrash)
{
    const QFileInfo trashed(inTrash);
    return QDir::cleanPath(trashed.absolutePath() + u"/../info/"_s + trashed.fileName() + u".trashinfo"_s);
}

// Qt 6.4 writes the original path unescaped, and absolute also in a trash at
// the top of a file system, where it is to be relative; a file manager then
// cannot put back a name holding "%", or a file from a disk mounted
// elsewhere. So the information file is written anew, keeping Qt's date.
bool WriteInfo(const QString& infoFile, const QString& original, const TrashFolder& trash)
{
    QString path = original;
    if (!trash.Top.isEmpty())
        path = QDir(trash.Top).relativeFilePath(original);
    QByteArray date;
    QFile written(infoFile);
    if (written.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : written.readAll().split('\n')) {
            if (line.startsWith("DeletionDate="))
                date = line;
        }
        written.close();
    }
    if (date.isEmpty())
        date = "DeletionDate=" + QDateTime::currentDateTime().toString(Qt::ISODate).toUtf8();
    const QByteArray info = "[Trash Info]\nPath=" + QUrl::toPercentEncoding(path, "/") + '\n' + date + '\n';
    // Beside it under a name no file manager reads, then renamed over it.
    const QString temporary = infoFile + u".larderwick-new"_s;
    QFile file(temporary);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly) || file.write(info) != info.size() || !file.flush()
        || ::fsync(file.handle()) != 0) {
        file.remove();
        return false;
    }
    file.close();
    if (::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(infoFile).constData()) != 0) {
        QFile::remove(temporary);
        return false;
    }
    return true;
}

} // namespace

Outcome<Trashing> MoveToTrash(const QString& directory, const QString& fileName)
{
    using Result = Outcome<Trashing>;
    const QString path = QDir(directory.isEmpty() ? u"."_s : directory).absoluteFilePath(fileName);
    const std::optional<struct stat> before = StatusOf(path, false);
    if (!before)
        return Result::Failure(u"%1 cannot be moved to the trash: %2."_s.arg(Quoted(fileName), qt_error_string(errno)));
    if (!S_ISREG(before->st_mode))
        return Result::Failure(u"%1 is not a regular file, so it was not moved to the trash."_s.arg(Quoted(fileName)));

    const std::optional<TrashFolder> trash = ChosenTrash(path, before->st_dev);
    if (!trash || !TakesFiles(trash->Path, before->st_dev))
        return Trashing::NoTrash;

    QFile file(path);
    if (!file.moveToTrash()) {
        if (!StatusOf(path, false))
            return Result::Failure(u"%1 went from the recipe folder while it was being moved to the trash; "
                                   "it is in neither."_s.arg(Quoted(fileName)));
        return Result::Failure(u"%1 could not be moved to the trash (%2), so it is still in the recipe folder."_s.arg(
            Quoted(fileName), file.errorString()));
    }

    // The name may have been given to something else between the look above
    // and the move; only a regular file stays in the trash.
    const QString inTrash = file.fileName();
    const std::optional<struct stat> moved = StatusOf(inTrash, false);
    if (!moved || !S_ISREG(moved->st_mode)) {
        if (::renameat2(AT_FDCWD, QFile::encodeName(inTrash).constData(), AT_FDCWD,
                        QFile::encodeName(path).constData(), RENAME_NOREPLACE)
            != 0)
            return Result::Failure(u"%1 was replaced by something that is not a recipe file just as it was being "
                                   "moved to the trash; that is now in the trash as %2."_s.arg(Quoted(fileName),
                                                                                               Quoted(inTrash)));
        QFile::remove(InfoFileOf(inTrash));
        return Result::Failure(u"%1 was replaced by something that is not a recipe file just as it was being "
                               "moved to the trash, so it was left where it was."_s.arg(Quoted(fileName)));
    }
    if (!WriteInfo(InfoFileOf(inTrash), path, *trash))
        return Result::Failure(u"%1 was moved to the trash as %2, but the note of where it came from could not be "
                               "written, so a file manager cannot put it back by itself."_s.arg(Quoted(fileName),
                                                                                               Quoted(inTrash)));
    return Trashing::Moved;
}

} // namespace larderwick
