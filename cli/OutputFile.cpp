#include "OutputFile.h"

#include "Arguments.h"
#include "PosixFile.h"
#include "RecipeStore.h"

#include <QString>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace larderwick::cli {

namespace {

QString Shown(const QByteArray& path)
{
    return u"\"%1\""_s.arg(RecipeStore::DisplayName(ArgumentText(path)));
}

QString ErrorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

QString Exists(const QByteArray& path)
{
    return u"%1 already exists; it was left as it is (--force replaces it)."_s.arg(Shown(path));
}

// Removes the temporary file on every way out but the one that renamed it.
class Temporary {
public:
    explicit Temporary(QByteArray path) : path_(std::move(path)) {}
    ~Temporary()
    {
        if (!path_.isEmpty())
            ::unlink(path_.constData());
    }
    const QByteArray& Path() const { return path_; }
    void Renamed() { path_.clear(); }

private:
    QByteArray path_;
};

} // namespace

Outcome<void> WriteOutputFile(const QByteArray& path, const QByteArray& bytes, Existing existing)
{
    using Result = Outcome<void>;
    const qsizetype slash = path.lastIndexOf('/');
    const QByteArray folder = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : path.first(slash);
    const QByteArray base = path.sliced(slash + 1);
    if (base.isEmpty() || base == "." || base == "..")
        return Result::Failure(u"%1 names a folder, not a file."_s.arg(Shown(path)));

    struct stat status {};
    if (::stat(path.constData(), &status) == 0) {
        if (S_ISDIR(status.st_mode))
            return Result::Failure(u"%1 is a folder, not a file."_s.arg(Shown(path)));
        if (existing == Existing::Keep)
            return Result::Failure(Exists(path));
    }

    QByteArray pattern = folder + '/' + '.' + base + ".XXXXXX";
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0)
        return Result::Failure(u"%1 cannot be written: %2."_s.arg(Shown(path), ErrorText(errno)));
    Temporary temporary(pattern);
    const bool written = WriteAll(fd, bytes) && ::fsync(fd) == 0;
    const int writeError = errno;
    // A new file gets the permissions a file made by open(2) would have.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    const bool permitted = ::fchmod(fd, 0666 & ~mask) == 0;
    if (::close(fd) != 0 || !written || !permitted)
        return Result::Failure(u"%1 cannot be written: %2; nothing was written there."_s.arg(
            Shown(path), ErrorText(written ? errno : writeError)));

    if (existing == Existing::Replace) {
        if (::rename(temporary.Path().constData(), path.constData()) != 0)
            return Result::Failure(u"%1 cannot be written: %2."_s.arg(Shown(path), ErrorText(errno)));
    } else if (::renameat2(AT_FDCWD, temporary.Path().constData(), AT_FDCWD, path.constData(),
                           RENAME_NOREPLACE)
               != 0) {
        if (errno == EEXIST)
            return Result::Failure(Exists(path));
        if (errno != EINVAL && errno != ENOSYS)
            return Result::Failure(u"%1 cannot be written: %2."_s.arg(Shown(path), ErrorText(errno)));
        // A file system without RENAME_NOREPLACE: the name is claimed first,
        // exclusively, so no file of another is ever replaced.
        const int claimed = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (claimed < 0)
            return Result::Failure(errno == EEXIST
                                       ? Exists(path)
                                       : u"%1 cannot be written: %2."_s.arg(Shown(path), ErrorText(errno)));
        ::close(claimed);
        if (::rename(temporary.Path().constData(), path.constData()) != 0) {
            const int error = errno;
            ::unlink(path.constData());
            return Result::Failure(u"%1 cannot be written: %2."_s.arg(Shown(path), ErrorText(error)));
        }
    }
    temporary.Renamed();
    // The rename is what makes the file; flushing the folder keeps it.
    if (const int dir = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return Result();
}

} // namespace larderwick::cli
