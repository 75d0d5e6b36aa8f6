#include "OutputFile.h"

#include "Arguments.h"
#include "PosixFile.h"
#include "RecipeStore.h"

#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace larderwick::cli {

namespace {

QString Shown(const QByteArray& path)
{
    return FileNames::Quoted(ArgumentText(path));
}

QString CannotWrite(const QByteArray& path, int error)
{
    return u"%1 cannot be written: %2."_s.arg(Shown(path), ErrorText(error));
}

QString Exists(const QByteArray& path)
{
    return u"%1 already exists; it was left as it is (--force replaces it)."_s.arg(Shown(path));
}

// A file that was not there when the export began stands at the path now.
QString Taken(const QByteArray& path, Existing existing)
{
    return existing == Existing::Keep
        ? Exists(path)
        : u"%1 appeared while the export was written; it was left as it is."_s.arg(Shown(path));
}

// Why what stands at the path is not replaced, for anything but a regular file.
QString NotReplaced(const QByteArray& path, mode_t mode)
{
    if (S_ISDIR(mode))
        return u"%1 is a folder, not a file."_s.arg(Shown(path));
    const QString kind = S_ISLNK(mode) ? u"a symbolic link"_s
        : S_ISFIFO(mode)               ? u"a named pipe"_s
        : S_ISCHR(mode)                ? u"a character device"_s
        : S_ISBLK(mode)                ? u"a block device"_s
        : S_ISSOCK(mode)               ? u"a socket"_s
                                       : u"something other"_s;
    return u"%1 is %2, not a regular file; it was left as it is (--force replaces only a regular file)."_s
        .arg(Shown(path), kind);
}

// The same for every target, so any export can tell one left behind.
constexpr TemporaryNames ExportNames(".larderwick-export-", ".tmp");

// Calls `take` with fresh names while the one tried is taken: it makes an
// entry of that name, true, or sets errno. Gives the name, or nothing.
template <typename Take>
QByteArray FreshName(Take take)
{
    for (int tries = 0; tries < 8; ++tries) {
        QByteArray name = ExportNames.Draw();
        if (take(name))
            return name;
        if (errno != EEXIST)
            break;
    }
    return QByteArray();
}

UnnamedOpenFunction unnamedOpenFunction = nullptr;
WriteFunction writeFunction = nullptr;
WritebackFunction writebackFunction = nullptr;
ReserveFunction reserveFunction = nullptr;
TrimFunction trimFunction = nullptr;

int OpenUnnamed(int directory, mode_t mode)
{
    const int flags = O_TMPFILE | O_WRONLY | O_CLOEXEC;
    return unnamedOpenFunction ? unnamedOpenFunction(directory, flags, mode)
                               : ::openat(directory, ".", flags, mode);
}

bool Write(int fd, QByteArrayView bytes)
{
    return writeFunction ? writeFunction(fd, bytes) : WriteAll(fd, bytes);
}

// A named temporary file in the folder, removed on every way out but the
// one that put it in place.
class NamedTemporary {
public:
    explicit NamedTemporary(int directory) : directory_(directory) {}
    ~NamedTemporary()
    {
        if (!name_.isEmpty())
            ::unlinkat(directory_, name_.constData(), 0);
    }
    NamedTemporary(const NamedTemporary&) = delete;
    NamedTemporary& operator=(const NamedTemporary&) = delete;

    void Made(QByteArray name) { name_ = std::move(name); }
    const char* Name() const { return name_.constData(); }
    void Placed() { name_.clear(); }

private:
    int directory_;
    QByteArray name_;
};

// Removes the temporary files that exports cut short left in the folder:
// regular files of this user, named exactly as an export names them, last
// written more than StaleTemporaryAge ago. Gives a warning when one stays.
QString RemoveStaleTemporaries(int directory)
{
    FileDescriptor listing(::openat(directory, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    DIR* const stream = listing.Valid() ? ::fdopendir(listing.Get()) : nullptr;
    if (!stream)
        return u"The folder could not be searched for temporary files that earlier exports left: %1."_s.arg(
            ErrorText(errno));
    listing.Release();
    std::vector<QByteArray> candidates;
    const int readError = ReadEntries(stream, [&](const dirent& entry) {
        if (ExportNames.Matches(QByteArrayView(entry.d_name)))
            candidates.emplace_back(entry.d_name);
        return 0;
    });
    ::closedir(stream);

    // An export of another copy of the program now running wrote its file a
    // moment ago, so it is far younger.
    const time_t cutoff = ::time(nullptr) - time_t(StaleTemporaryAge.count());
    QStringList kept;
    for (const QByteArray& name : candidates) {
        struct stat status {};
        if (::fstatat(directory, name.constData(), &status, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (!S_ISREG(status.st_mode) || status.st_uid != ::geteuid() || status.st_mtim.tv_sec >= cutoff)
            continue;
        if (::unlinkat(directory, name.constData(), 0) != 0 && errno != ENOENT)
            kept.append(u"\"%1\" (%2)"_s.arg(QString::fromLocal8Bit(name), ErrorText(errno)));
    }
    if (readError != 0)
        kept.append(u"the rest of the folder (%1)"_s.arg(ErrorText(readError)));
    if (kept.isEmpty())
        return QString();
    return u"Temporary files that earlier exports left in the folder could not be removed: %1."_s.arg(
        kept.join(u", "_s));
}

// Starts the writeback of a file as it grows, on a thread of its own, so
// the disk takes the bytes while the rest are made and the fsync at the end
// has little left, and the writer does not wait for it.
class Writeback {
public:
    explicit Writeback(int fd) : fd_(fd) {}
    ~Writeback() { Finish(); }
    Writeback(const Writeback&) = delete;
    Writeback& operator=(const Writeback&) = delete;

    // The file holds `size` bytes now.
    void Written(off_t size)
    {
        if (size - told_ < Step)
            return;
        told_ = size;
        if (!thread_.joinable() && !Start())
            return;
        {
            const std::lock_guard lock(mutex_);
            size_ = size;
        }
        changed_.notify_one();
    }

    // Waits for the thread; gives the error of a writeback that could not
    // be started, or 0.
    int Finish()
    {
        if (thread_.joinable()) {
            {
                const std::lock_guard lock(mutex_);
                done_ = true;
            }
            changed_.notify_one();
            thread_.join();
        }
        return error_;
    }

private:
    static constexpr off_t Step = off_t(8) << 20;

    // The thread, at the first step: a small file needs none. Where none
    // can be started, the fsync at the end writes the bytes all the same.
    bool Start()
    {
        if (unstartable_)
            return false;
        try {
            thread_ = std::thread([this] { Run(); });
        } catch (const std::system_error&) {
            unstartable_ = true;
        }
        return !unstartable_;
    }

    void Run()
    {
        off_t started = 0;
        std::unique_lock lock(mutex_);
        while (true) {
            changed_.wait(lock, [&] { return done_ || size_ > started; });
            if (size_ == started)
                return;
            const off_t size = size_;
            lock.unlock();
            const bool ok = (writebackFunction ? writebackFunction : &::sync_file_range)(
                                fd_, started, size - started, SYNC_FILE_RANGE_WRITE)
                == 0;
            lock.lock();
            // Where the call is not supported, the bytes are written back at
            // the fsync all the same; any other failure is the disk's.
            if (!ok) {
                if (errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP && errno != ESPIPE)
                    error_ = errno;
                return;
            }
            started = size;
        }
    }

    const int fd_;
    // The size last told to the thread; the writer's own.
    off_t told_ = 0;
    std::mutex mutex_;
    std::condition_variable changed_;
    // Guarded by the mutex.
    off_t size_ = 0;
    bool done_ = false;
    int error_ = 0;
    bool unstartable_ = false;
    std::thread thread_;
};

// Reserves the file's blocks a step ahead of what is written (fallocate,
// the size kept), so a write only fills blocks already its own: on ext4 a
// large export's writes then take a third less time on the one thread that
// makes them. It is only a hint: once the call is refused, for want of
// room, of support or for any other reason, the writes go on without it,
// and they and the fsync tell whatever cannot be written.
class Reservation {
public:
    explicit Reservation(int fd) : fd_(fd) {}

    // The file is to hold `end` bytes.
    void Before(off_t end)
    {
        if (end <= reserved_ || stopped_)
            return;
        const off_t length = std::max(Step, end - reserved_);
        tried_ = true;
        if ((reserveFunction ? reserveFunction : &::fallocate)(fd_, FALLOC_FL_KEEP_SIZE, reserved_, length)
            != 0) {
            stopped_ = true;
            return;
        }
        reserved_ += length;
    }

    // Gives back the blocks reserved past `size`, the file's end: 0, or -1
    // with errno set.
    int Trim(off_t size) const
    {
        return tried_ ? (trimFunction ? trimFunction : &::ftruncate)(fd_, size) : 0;
    }

private:
    static constexpr off_t Step = off_t(8) << 20;

    const int fd_;
    off_t reserved_ = 0;
    bool tried_ = false;
    bool stopped_ = false;
};

// Renames the temporary file `name` to `base`, where a regular file stood a
// moment ago, unless something else stands there now.
Outcome<void> ReplaceRegular(int directory, const char* name, const QByteArray& base, const QByteArray& path)
{
    struct stat status {};
    if (::fstatat(directory, base.constData(), &status, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(status.st_mode))
        return Outcome<void>::Failure(NotReplaced(path, status.st_mode));
    if (::renameat(directory, name, directory, base.constData()) != 0)
        return Outcome<void>::Failure(CannotWrite(path, errno));
    return {};
}

// Renames the temporary file `name` to `base`, where nothing stood a moment
// ago, and never over anything that stands there now.
Outcome<void> PlaceNew(int directory, const char* name, const QByteArray& base, const QByteArray& path,
                       Existing existing)
{
    using Result = Outcome<void>;
    if (::renameat2(directory, name, directory, base.constData(), RENAME_NOREPLACE) == 0)
        return {};
    if (errno == EEXIST)
        return Result::Failure(Taken(path, existing));
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
        return Result::Failure(CannotWrite(path, errno));
    // A file system without RENAME_NOREPLACE: the name is claimed first,
    // exclusively, so no file of another is ever replaced.
    {
        const FileDescriptor claimed(
            ::openat(directory, base.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
        if (!claimed.Valid())
            return Result::Failure(errno == EEXIST ? Taken(path, existing) : CannotWrite(path, errno));
    }
    if (::renameat(directory, name, directory, base.constData()) != 0) {
        const int error = errno;
        ::unlinkat(directory, base.constData(), 0);
        return Result::Failure(CannotWrite(path, error));
    }
    return {};
}

} // namespace

Outcome<QString> WriteOutputFile(const QByteArray& path, const QByteArray& bytes, Existing existing)
{
    return WriteOutputFile(
        path,
        [&](const PartWriter& write) {
            // A failed write is reported by WriteOutputFile itself.
            write(bytes);
            return Outcome<void>();
        },
        existing);
}

Outcome<QString> WriteOutputFile(const QByteArray& path, const OutputProducer& produce, Existing existing)
{
    using Result = Outcome<QString>;
    const qsizetype slash = path.lastIndexOf('/');
    const QByteArray folder = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : path.first(slash);
    const QByteArray base = path.sliced(slash + 1);
    if (base.isEmpty() || base == "." || base == "..")
        return Result::Failure(u"%1 names a folder, not a file."_s.arg(Shown(path)));

    // O_PATH: a folder that may be written but not listed is written to.
    const FileDescriptor directory(::open(folder.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!directory.Valid())
        return Result::Failure(CannotWrite(path, errno));
    const int dir = directory.Get();

    bool replacing = false;
    mode_t mode = 0666;
    struct stat status {};
    if (::fstatat(dir, base.constData(), &status, AT_SYMLINK_NOFOLLOW) == 0) {
        if (S_ISDIR(status.st_mode))
            return Result::Failure(NotReplaced(path, status.st_mode));
        if (existing == Existing::Keep)
            return Result::Failure(Exists(path));
        if (!S_ISREG(status.st_mode))
            return Result::Failure(NotReplaced(path, status.st_mode));
        // The new file gets the replaced one's permission bits once it is
        // written; until then it is private.
        replacing = true;
        mode = status.st_mode & 0777;
    } else if (errno != ENOENT) {
        return Result::Failure(CannotWrite(path, errno));
    }

    QStringList warnings;
    if (const QString stale = RemoveStaleTemporaries(dir); !stale.isEmpty())
        warnings.append(stale);

    const mode_t openMode = replacing ? 0600 : 0666;
    NamedTemporary named(dir);
    FileDescriptor file(OpenUnnamed(dir, openMode));
    const bool unnamed = file.Valid();
    if (!unnamed) {
        // The errors of a file system or kernel without O_TMPFILE.
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
            return Result::Failure(CannotWrite(path, errno));
        QByteArray name = FreshName([&](const QByteArray& tried) {
            file = FileDescriptor(
                ::openat(dir, tried.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, openMode));
            return file.Valid();
        });
        if (name.isEmpty())
            return Result::Failure(CannotWrite(path, errno));
        named.Made(std::move(name));
    }

    int writeError = 0;
    Writeback writeback(file.Get());
    Reservation reservation(file.Get());
    off_t size = 0;
    const Outcome<void> produced = produce([&](QByteArrayView part) {
        if (writeError == 0)
            reservation.Before(size + part.size());
        if (writeError == 0 && !Write(file.Get(), part))
            writeError = errno != 0 ? errno : EIO;
        if (writeError == 0)
            writeback.Written(size += part.size());
        return writeError == 0;
    });
    if (const int error = writeback.Finish(); writeError == 0 && error != 0)
        writeError = error;
    if (writeError == 0 && !produced)
        return produced;
    errno = writeError;
    bool written = writeError == 0 && reservation.Trim(size) == 0
        && (!replacing || ::fchmod(file.Get(), mode) == 0) && ::fsync(file.Get()) == 0;
    // A named file is closed before it is put in place, as closing reports a
    // late write error on some file systems; those have no O_TMPFILE.
    if (written && !unnamed)
        written = file.Close() == 0;
    if (!written)
        return Result::Failure(
            u"%1 cannot be written: %2; nothing was written there."_s.arg(Shown(path), ErrorText(errno)));

    // The nameless file given a name in the folder.
    const auto linkAs = [&](const QByteArray& name) {
        const QByteArray link = "/proc/self/fd/" + QByteArray::number(file.Get());
        return ::linkat(AT_FDCWD, link.constData(), dir, name.constData(), AT_SYMLINK_FOLLOW) == 0;
    };
    if (unnamed && !replacing) {
        // A link never replaces anything: the file is in place, or not at all.
        if (!linkAs(base))
            return Result::Failure(errno == EEXIST ? Taken(path, existing) : CannotWrite(path, errno));
    } else {
        // Named first, to be renamed over the regular file in one step.
        if (unnamed) {
            QByteArray name = FreshName(linkAs);
            if (name.isEmpty())
                return Result::Failure(CannotWrite(path, errno));
            named.Made(std::move(name));
        }
        const Outcome<void> placed = replacing ? ReplaceRegular(dir, named.Name(), base, path)
                                               : PlaceNew(dir, named.Name(), base, path, existing);
        if (!placed)
            return placed;
        named.Placed();
    }

    // The link or rename is what makes the file; flushing the folder keeps it.
    const FileDescriptor flushed(::openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!flushed.Valid() || ::fsync(flushed.Get()) != 0)
        warnings.append(u"The export is in place, but its folder could not be flushed to disk: %1."_s.arg(
            ErrorText(errno)));
    return warnings.join(u' ');
}

void SetOutputFileStepsForTesting(UnnamedOpenFunction open, WriteFunction write, WritebackFunction writeback,
                                  ReserveFunction reserve, TrimFunction trim)
{
    unnamedOpenFunction = open;
    writeFunction = write;
    writebackFunction = writeback;
    reserveFunction = reserve;
    trimFunction = trim;
}

} // namespace larderwick::cli
