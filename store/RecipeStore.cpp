#include "RecipeStore.h"

#include "CappedRead.h"
#include "PosixFile.h"

#include "FileNames.h"
#include "Renames.h"
#include "SaveSteps.h"
#include "TaskThreads.h"
#include "Trash.h"
#include "Windows1252.h"

#include <QCryptographicHash>

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cctype>
#include <cerrno>
#include <climits>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <deque>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <unordered_set>
#include <utility>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <linux/fs.h>
#include <linux/magic.h>
#include <sched.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace larderwick {

namespace {

using FileNames::Quoted;

QString NotARecipeFile(const QString& fileName, mode_t mode)
{
    return u"%1 is %2, not a recipe file."_s.arg(Quoted(fileName), KindOf(mode));
}

QString NoSuchFile(const QString& fileName)
{
    return u"There is no recipe file %1 in the recipe folder; it may have been deleted or renamed."_s.arg(
        Quoted(fileName));
}

QString WorkingDirectoryText()
{
    QByteArray path(PATH_MAX, Qt::Uninitialized);
    if (!::getcwd(path.data(), size_t(path.size())))
        return u"."_s;
    path.truncate(qsizetype(std::strlen(path.constData())));
    return RecipeStore::DisplayName(FileNames::FromBytes(path));
}

// The folder's descriptor for one operation; the store holds it, so it is
// never closed here.
class HeldFolder {
public:
    explicit HeldFolder(int fd) : fd_(fd) {}
    int Get() const { return fd_; }

private:
    int fd_;
};

} // namespace

namespace detail {

struct RecipeFolder {
    FileDescriptor fd;
    QString path;
    QString failure;
};

} // namespace detail

namespace {

Outcome<HeldFolder> OpenDirectory(const detail::RecipeFolder& folder)
{
    if (!folder.fd.Valid())
        return Outcome<HeldFolder>::Failure(folder.failure);
    // A folder removed while held still answers, but holds nothing and takes
    // nothing; saying so beats every operation's own puzzling error.
    struct stat status {};
    if (::fstat(folder.fd.Get(), &status) == 0 && status.st_nlink == 0)
        return Outcome<HeldFolder>::Failure(
            u"The recipe folder %1 has been deleted."_s.arg(Quoted(folder.path)));
    return HeldFolder(folder.fd.Get());
}

QString FolderUnreadable(const detail::RecipeFolder& folder, int error)
{
    return u"The recipe folder %1 cannot be read: %2."_s.arg(Quoted(folder.path), ErrorText(error));
}

// A stream of its own over the held folder, not a dup: a dup shares the read
// position, and two listings may run at once (a newer one supersedes one
// still going).
Outcome<FolderStream> OpenFolderStream(const detail::RecipeFolder& folder)
{
    Outcome<HeldFolder> opened = OpenDirectory(folder);
    if (!opened)
        return opened;
    FileDescriptor directory(::openat(opened.Value().Get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    DIR* stream = directory.Get() >= 0 ? ::fdopendir(directory.Get()) : nullptr;
    if (!stream)
        return Outcome<FolderStream>::Failure(FolderUnreadable(folder, errno));
    directory.Release();
    return FolderStream(stream);
}

// The same for reading the folder's entries a block at a time.
Outcome<FileDescriptor> OpenFolderDescriptor(const detail::RecipeFolder& folder)
{
    Outcome<HeldFolder> opened = OpenDirectory(folder);
    if (!opened)
        return opened;
    FileDescriptor directory(::openat(opened.Value().Get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!directory.Valid())
        return Outcome<FileDescriptor>::Failure(FolderUnreadable(folder, errno));
    return directory;
}

// Hidden, so no listing ever shows them.
constexpr TemporaryNames SaveNames(".larderwick-save-", ".tmp");

RecipeStore::TemporaryNameFunction temporaryNameFunction = nullptr;

QByteArray TemporaryName()
{
    return temporaryNameFunction ? temporaryNameFunction() : SaveNames.Draw();
}

RecipeStore::SyncFunction syncFunction = nullptr;

int Sync(int fd)
{
    return syncFunction ? syncFunction(fd) : ::fsync(fd);
}

SaveStepHook saveStepHook = nullptr;

} // namespace

void SetSaveStepHookForTesting(SaveStepHook hook)
{
    saveStepHook = hook;
}

void ReachSaveStep(SaveStep step)
{
    if (saveStepHook)
        saveStepHook(step);
}

RecipeStore::RecipeStore(const QString& directory)
{
    auto folder = std::make_shared<detail::RecipeFolder>();
    // An empty directory stands for the working directory, which is where
    // the program keeps its recipes.
    const QByteArray path = directory.isEmpty() ? QByteArray(".") : FileNames::ToBytes(directory);
    folder->path = directory.isEmpty() ? WorkingDirectoryText() : DisplayName(directory);
    folder->fd = FileDescriptor(::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder->fd.Valid())
        folder->failure =
            u"The recipe folder %1 cannot be opened: %2."_s.arg(Quoted(folder->path), ErrorText(errno));
    folder_ = std::move(folder);
}

RecipeStore RecipeStore::WorkingDirectory()
{
    return RecipeStore(QString());
}

const QString& RecipeStore::Directory() const
{
    return folder_->path;
}

namespace {

// Which rules a name is checked by: a name a user gave, or one a listing gave.
enum class NameFrom { User, Listing };

// One file of the folder, reached for one operation.
struct FolderEntry {
    HeldFolder Directory;
    QByteArray Name;
};

// What every operation on one file does first: the name checked by the
// rules for where it came from, the folder reached, the name in its bytes.
Outcome<FolderEntry> Reach(const detail::RecipeFolder& folder, const QString& fileName, NameFrom from)
{
    if (Outcome<void> checked = from == NameFrom::User ? FileNames::CheckFileName(fileName)
                                                       : FileNames::CheckListedName(fileName);
        !checked)
        return checked;
    Outcome<HeldFolder> opened = OpenDirectory(folder);
    if (!opened)
        return opened;
    return FolderEntry{opened.Value(), FileNames::ToBytes(fileName)};
}

} // namespace

namespace {

enum class Look { BeforeOpening, AfterOpeningOnly };

// The bytes of the folder's file `name` (NUL-terminated), read into
// `buffer`: a regular file only, never through a link, none larger than a
// recipe file may be. `fileName()` gives the name for messages; it is made
// only for one.
// `opened`, when given, takes the file's status.
template <typename FileName>
Outcome<QByteArrayView> ReadFileBytes(int directory, const char* name, Look look, QByteArray& buffer,
                                      const FileName& fileName, struct stat* opened = nullptr)
{
    using Result = Outcome<QByteArrayView>;
    const auto failure = [&](int error) {
        if (error == ENOENT)
            return Result::Failure(NoSuchFile(fileName()));
        return Result::Failure(u"%1 cannot be read: %2."_s.arg(Quoted(fileName()), ErrorText(error)));
    };

    struct stat status {};
    // Looked at before opening, so no device or pipe is ever opened.
    if (look == Look::BeforeOpening) {
        if (::fstatat(directory, name, &status, AT_SYMLINK_NOFOLLOW) != 0)
            return failure(errno);
        if (!S_ISREG(status.st_mode))
            return Result::Failure(NotARecipeFile(fileName(), status.st_mode));
    }
    // O_NOFOLLOW and O_NONBLOCK in case the entry was swapped since.
    FileDescriptor file(::openat(directory, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (file.Get() < 0) {
        if (errno == ELOOP)
            return Result::Failure(NotARecipeFile(fileName(), S_IFLNK));
        return failure(errno);
    }
    if (::fstat(file.Get(), &status) != 0)
        return failure(errno);
    if (!S_ISREG(status.st_mode))
        return Result::Failure(NotARecipeFile(fileName(), status.st_mode));
    if (status.st_size > MaxRecipeFileBytes)
        return Result::Failure(CheckRecipeFileSize(status.st_size, Quoted(fileName())).Reason());

    const qsizetype have =
        ReadCapped(file.Get(), qsizetype(MaxRecipeFileBytes), buffer, qsizetype(status.st_size));
    if (have < 0)
        return failure(errno);
    if (have > MaxRecipeFileBytes)
        return Result::Failure(u"%1 grew while it was read, past the %2 a recipe file may hold, so it was "
                               "not opened."_s.arg(Quoted(fileName()), MaxRecipeFileText()));
    if (opened)
        *opened = status;
    return QByteArrayView(buffer.constData(), have);
}

// What a listing gives, checked on its bytes as CheckListedName checks its
// text: not empty, no leading dot (so neither "." nor ".."), no "/" or NUL,
// a length the file system takes.
bool IsListedName(QByteArrayView name)
{
    return !name.isEmpty() && name.front() != '.' && name.size() <= FileNames::MaxBytes && !name.contains('/')
        && !name.contains('\0');
}

} // namespace

void RecipeStore::SetSyncFunctionForTesting(SyncFunction sync)
{
    syncFunction = sync;
}

void RecipeStore::SetTemporaryNameFunctionForTesting(TemporaryNameFunction name)
{
    temporaryNameFunction = name;
}

namespace {

// The parts SameFileNames spells a file name from: its stem, and again in
// Windows-1252 where that spelling is no UTF-8; its extension; whether the
// extension is taken in any letter case.
struct Spellings {
    std::vector<QByteArray> Stems;
    QByteArray Extension;
    bool HasDot = false;
    bool AnyCase = false;
};

Spellings SpellingsOf(const QString& fileName, const QByteArray& exact)
{
    const qsizetype dot = fileName.lastIndexOf(u'.');
    const QStringView stem = QStringView(fileName).first(dot < 0 ? fileName.size() : dot);
    Spellings spellings;
    spellings.Stems.push_back(FileNames::ToBytes(stem));
    spellings.HasDot = dot >= 0;
    if (spellings.HasDot)
        spellings.Extension = exact.sliced(spellings.Stems.front().size() + 1);
    QByteArray codePage;
    if (!Windows1252::Encode(stem, codePage) && !FileNames::IsValidUtf8(codePage))
        spellings.Stems.push_back(codePage);
    // A dish type's extension is three letters; a longer one is no dish
    // type's, and its spellings are not looked for.
    const QByteArray& extension = spellings.Extension;
    spellings.AnyCase = extension.size() <= 3 && std::all_of(extension.begin(), extension.end(), [](char c) {
                            return std::isalpha(uchar(c)) != 0;
                        });
    return spellings;
}

// The names that stand for the same recipe file as `fileName` on the
// program's original platform, the exact one first: the extension in any
// letter case, and the stem in Windows-1252 where that spelling is no UTF-8.
std::vector<QByteArray> SameFileNames(const QString& fileName)
{
    const QByteArray exact = FileNames::ToBytes(fileName);
    const Spellings spellings = SpellingsOf(fileName, exact);
    const QByteArray& extension = spellings.Extension;
    std::vector<QByteArray> names{exact};
    for (const QByteArray& each : spellings.Stems) {
        if (!spellings.HasDot) {
            if (each != exact)
                names.push_back(each);
            continue;
        }
        const unsigned variants = spellings.AnyCase ? 1u << extension.size() : 1u;
        for (unsigned variant = 0; variant < variants; ++variant) {
            QByteArray name = each + '.';
            for (qsizetype i = 0; i < extension.size(); ++i) {
                const char c = extension[i];
                name += (variant >> i & 1u) ? char(std::toupper(uchar(c))) : char(std::tolower(uchar(c)));
            }
            if (std::find(names.begin(), names.end(), name) == names.end())
                names.push_back(name);
        }
    }
    return names;
}

// What every name of SameFileNames(fileName) is known by: its stem, a dot
// and its extension in lower case. A name's own key is among those of
// every file name whose SameFileNames hold it.
std::size_t SpellingKey(QByteArrayView stem, QByteArrayView extension, bool hasDot)
{
    std::string key(stem.data(), std::size_t(stem.size()));
    if (hasDot) {
        key += '.';
        for (const char c : extension)
            key += char(std::tolower(uchar(c)));
    }
    return std::hash<std::string>{}(key);
}

std::size_t SpellingKeyOfName(QByteArrayView name)
{
    const qsizetype dot = name.lastIndexOf('.');
    return dot < 0 ? SpellingKey(name, {}, false) : SpellingKey(name.first(dot), name.sliced(dot + 1), true);
}

} // namespace

namespace detail {

// An entry of the folder that a save lands on.
struct SaveTarget {
    QByteArray Name;
    std::optional<struct stat> Existing;
};

// Every name the folder has held since it was listed: the listing's, and
// those inotify told of since, each kept as a hash. A look for a name not
// among them can go without a call to the disk, which for a save's eight
// or sixteen spellings is most of its time outside the fsync. A name
// removed since stays, and costs only a real look. Only on the file systems
// of this machine's own disks: inotify hears nothing another machine does on
// a network one.
class NamesSeen {
public:
    // Null when the folder cannot be watched or read; its looks then go to
    // the disk as before.
    static std::unique_ptr<NamesSeen> Watch(int directory)
    {
        struct statfs system {};
        if (::fstatfs(directory, &system) != 0 || !IsLocal(system.f_type))
            return nullptr;
        auto seen = std::unique_ptr<NamesSeen>(new NamesSeen);
        seen->events_ = FileDescriptor(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
        // The watch first, so what is made while the folder is read is told.
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(directory);
        if (!seen->events_.Valid()
            || ::inotify_add_watch(seen->events_.Get(), self.constData(),
                                   IN_CREATE | IN_MOVED_TO | IN_ONLYDIR)
                < 0)
            return nullptr;
        FileDescriptor again(::openat(directory, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        const FolderStream stream(again.Valid() ? ::fdopendir(again.Get()) : nullptr);
        if (!stream.Get())
            return nullptr;
        again.Release();
        if (ReadEntries(stream.Get(),
                        [&](const dirent& entry) {
                            seen->listed_.push_back(HashOf(entry.d_name));
                            return 0;
                        })
            != 0)
            return nullptr;
        std::sort(seen->listed_.begin(), seen->listed_.end());
        return seen;
    }

    // Takes in what inotify told since; false when it lost some, and what
    // is held can no longer be trusted.
    bool Update()
    {
        alignas(inotify_event) char buffer[64 * 1024];
        for (;;) {
            const ssize_t got = ::read(events_.Get(), buffer, sizeof buffer);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                return got == 0 || errno == EAGAIN;
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if (event->mask & (IN_Q_OVERFLOW | IN_IGNORED))
                    return false;
                if (event->len > 0)
                    added_.insert(HashOf(event->name));
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
    }

    bool MayHold(QByteArrayView name) const
    {
        const std::size_t hash = HashOf(std::string_view(name.data(), std::size_t(name.size())));
        return std::binary_search(listed_.begin(), listed_.end(), hash) || added_.contains(hash);
    }

private:
    NamesSeen() = default;

    static bool IsLocal(decltype(statfs::f_type) type)
    {
        switch (type) {
        case EXT4_SUPER_MAGIC: // ext2 and ext3 too
        case TMPFS_MAGIC:
        case XFS_SUPER_MAGIC:
        case BTRFS_SUPER_MAGIC:
        case F2FS_SUPER_MAGIC:
        case OVERLAYFS_SUPER_MAGIC:
            return true;
        default:
            return false;
        }
    }

    static std::size_t HashOf(std::string_view name) { return std::hash<std::string_view>{}(name); }

    FileDescriptor events_;
    std::vector<std::size_t> listed_;
    std::unordered_set<std::size_t> added_;
};

} // namespace detail

namespace {

using detail::SaveTarget;

// The first of SameFileNames that the folder holds, or the exact name
// when none; any error but a missing name stops it. A name that `seen`
// says the folder never held is not looked for.
Outcome<SaveTarget> FindSaveTarget(int directory, const QString& fileName,
                                   const detail::NamesSeen* seen = nullptr)
{
    const std::vector<QByteArray> names = SameFileNames(fileName);
    for (const QByteArray& name : names) {
        if (seen && !seen->MayHold(name))
            continue;
        struct stat status {};
        if (::fstatat(directory, name.constData(), &status, AT_SYMLINK_NOFOLLOW) == 0)
            return SaveTarget{name, status};
        if (errno != ENOENT && errno != ENAMETOOLONG)
            return Outcome<SaveTarget>::Failure(
                u"%1 cannot be saved: %2."_s.arg(Quoted(fileName), ErrorText(errno)));
    }
    return SaveTarget{names.front(), std::nullopt};
}

QByteArray Digest(QByteArrayView bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

qint64 ModifiedNs(const struct stat& status)
{
    return qint64(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
}

bool SameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

} // namespace

Outcome<QString> RecipeStore::ExistingFileFor(const QString& fileName) const
{
    Outcome<FolderEntry> reached = Reach(*folder_, fileName, NameFrom::Listing);
    if (!reached)
        return reached;
    const Outcome<SaveTarget> target = FindSaveTarget(reached.Value().Directory.Get(), fileName);
    if (!target)
        return target;
    return target.Value().Existing ? FileNames::FromBytes(target.Value().Name) : QString();
}

Outcome<WriteReport> RecipeStore::WriteRecipe(const QString& fileName, const RecipeRecord& record,
                                              const RecipeFileVersion& opened) const
{
    return Write(fileName, record, opened, false, FolderFlush::Now);
}

Outcome<WriteReport> RecipeStore::WriteRecipeAsListed(const QString& fileName,
                                                      const RecipeRecord& record) const
{
    return Write(fileName, record, RecipeFileVersion(), true, FolderFlush::Now);
}

SaveBatch::SaveBatch(const RecipeStore& store, unsigned threads) : store_(store), threads_(threads) {}

SaveBatch::~SaveBatch()
{
    if (pending_)
        (void)Finish();
}

// The names seen, once the looks made without them have cost about what
// reading the folder once does; null before that, and after a loss of
// inotify's events until that much again.
const detail::NamesSeen* SaveBatch::NamesSeen(int directory)
{
    if (seen_ && !seen_->Update()) {
        seen_.reset();
        looksUnseen_ = 0;
    }
    if (seen_ || !watchable_)
        return seen_.get();
    // One look, its eight spellings missing, takes about as long as reading
    // 8 KB of a folder's entries.
    constexpr qint64 FolderBytesALook = 8192;
    struct stat status {};
    if (::fstat(directory, &status) == 0 && ++looksUnseen_ * FolderBytesALook > status.st_size) {
        seen_ = detail::NamesSeen::Watch(directory);
        watchable_ = seen_ != nullptr;
    }
    return seen_.get();
}

Outcome<QString> SaveBatch::ExistingFileFor(const QString& fileName)
{
    looked_.reset();
    Outcome<FolderEntry> reached = Reach(*store_.folder_, fileName, NameFrom::Listing);
    if (!reached)
        return reached;
    const int directory = reached.Value().Directory.Get();
    Outcome<SaveTarget> target = FindSaveTarget(directory, fileName, NamesSeen(directory));
    if (!target)
        return target;
    looked_ = std::make_unique<SaveTarget>(std::move(target).Value());
    lookedFor_ = fileName;
    return looked_->Existing ? FileNames::FromBytes(looked_->Name) : QString();
}

Outcome<WriteReport> SaveBatch::WriteRecipe(const QString& fileName, const RecipeRecord& record)
{
    return Save(fileName, record, false);
}

Outcome<WriteReport> SaveBatch::WriteRecipeAsListed(const QString& fileName, const RecipeRecord& record)
{
    return Save(fileName, record, true);
}

Outcome<WriteReport> SaveBatch::Save(const QString& fileName, const RecipeRecord& record, bool asListed)
{
    pending_ = true;
    // A look serves the one save after it, and only of its own name.
    const std::unique_ptr<SaveTarget> looked = std::move(looked_);
    return store_.Write(fileName, record, RecipeFileVersion(), asListed, RecipeStore::FolderFlush::ByBatch,
                        looked && lookedFor_ == fileName ? looked.get() : nullptr);
}

// Whether the folder tells every two names apart byte by byte, so that
// saves of two names never meet in one file: the local file systems that
// do, unless the folder is marked to ignore letter case.
bool SaveBatch::Threaded()
{
    if (threaded_)
        return *threaded_;
    const int directory = store_.folder_->fd.Get();
    struct statfs system {};
    int flags = 0;
    threaded_ = ::fstatfs(directory, &system) == 0
        && (system.f_type == EXT4_SUPER_MAGIC || system.f_type == TMPFS_MAGIC
            || system.f_type == BTRFS_SUPER_MAGIC || system.f_type == F2FS_SUPER_MAGIC)
        && ::ioctl(directory, FS_IOC_GETFLAGS, &flags) == 0 && !(flags & FS_CASEFOLD_FL);
    return *threaded_;
}

void SaveBatch::Start(const QString& fileName, const RecipeRecord& record, bool asListed)
{
    std::unique_ptr<SaveTarget> looked = std::move(looked_);
    if (looked && lookedFor_ != fileName)
        looked.reset();
    if (threads_ > 1 && looked && !looked->Existing && Threaded()) {
        pending_ = true;
        const std::size_t key = SpellingKeyOfName(looked->Name);
        SaveThreads::Task save([store = store_, fileName, record, asListed, target = std::move(*looked)] {
            return store.Write(fileName, record, RecipeFileVersion(), asListed,
                               RecipeStore::FolderFlush::ByBatch, &target);
        });
        started_.push_back({save.get_future(), key});
        startedKeys_.insert(key);
        if (!saveThreads_)
            saveThreads_ = std::make_unique<SaveThreads>(threads_);
        saveThreads_->Run(std::move(save));
        return;
    }
    looked_ = std::move(looked);
    Outcome<WriteReport> saved = Save(fileName, record, asListed);
    const std::size_t key = SpellingKeyOfName(FileNames::ToBytes(saved ? saved.Value().FileName : fileName));
    std::promise<Outcome<WriteReport>> done;
    done.set_value(std::move(saved));
    started_.push_back({done.get_future(), key});
    startedKeys_.insert(key);
}

qsizetype SaveBatch::Started() const
{
    return qsizetype(started_.size());
}

bool SaveBatch::FirstDone() const
{
    using namespace std::chrono_literals;
    return started_.front().Result.wait_for(0s) == std::future_status::ready;
}

Outcome<WriteReport> SaveBatch::TakeFirst()
{
    StartedSave first = std::move(started_.front());
    started_.pop_front();
    startedKeys_.erase(startedKeys_.find(first.Key));
    return first.Result.get();
}

bool SaveBatch::MeetsStarted(const QString& fileName) const
{
    if (started_.empty())
        return false;
    const Spellings spellings = SpellingsOf(fileName, FileNames::ToBytes(fileName));
    return std::any_of(spellings.Stems.begin(), spellings.Stems.end(), [&](const QByteArray& stem) {
        return startedKeys_.contains(SpellingKey(stem, spellings.Extension, spellings.HasDot));
    });
}

Outcome<void> SaveBatch::Finish()
{
    for (const StartedSave& each : started_)
        each.Result.wait();
    if (!pending_)
        return {};
    pending_ = false;
    const detail::RecipeFolder& folder = *store_.folder_;
    Outcome<HeldFolder> opened = OpenDirectory(folder);
    if (!opened)
        return opened;
    if (Sync(opened.Value().Get()) != 0) {
        const int error = errno;
        return Outcome<void>::Failure(u"The recipe folder %1 could not be flushed to disk (%2), so the "
                                      "recipes just saved in it may not survive a power cut."_s.arg(
                                          Quoted(folder.path), ErrorText(error)));
    }
    return {};
}

Outcome<WriteReport> RecipeStore::Write(const QString& fileName, const RecipeRecord& record,
                                        const RecipeFileVersion& opened, bool asListed, FolderFlush flush,
                                        const SaveTarget* looked) const
{
    using Result = Outcome<WriteReport>;
    Outcome<FolderEntry> reached = Reach(*folder_, fileName, asListed ? NameFrom::Listing : NameFrom::User);
    if (!reached)
        return reached;
    const int directory = reached.Value().Directory.Get();
    // Refused here, before anything is written.
    const Outcome<QByteArray> bytes = EncodeRecipe(record, Quoted(fileName));
    if (!bytes)
        return bytes;
    const Outcome<SaveTarget> target = looked ? *looked : FindSaveTarget(directory, fileName);
    if (!target)
        return target;
    const QByteArray& name = target.Value().Name;
    const std::optional<struct stat>& existing = target.Value().Existing;
    const QString savedName = FileNames::FromBytes(name);
    const auto failure = [&](int error) {
        return Result::Failure(u"%1 cannot be saved: %2."_s.arg(Quoted(savedName), ErrorText(error)));
    };
    if (existing) {
        if (!S_ISREG(existing->st_mode))
            return Result::Failure(u"%1 is %2, so no recipe can be saved under that name."_s.arg(
                Quoted(savedName), KindOf(existing->st_mode)));
        // Root may write anyway; the mark is the user's, so it is honoured.
        if (!(existing->st_mode & S_IWUSR))
            return Result::Failure(u"%1 is read-only, so it was not replaced."_s.arg(Quoted(savedName)));
    }

    // The caller's own file, as the caller read it, is replaced in place;
    // any other version goes to the trash first.
    WriteReport report{QString(), savedName, RecipeFileVersion(), EarlierFile::None};
    if (existing) {
        const bool own = !opened.IsEmpty() && opened.name_ == name;
        bool unchanged = own && opened.device_ == existing->st_dev && opened.inode_ == existing->st_ino
            && opened.size_ == existing->st_size && opened.modifiedNs_ == ModifiedNs(*existing);
        if (own && !unchanged && existing->st_size == opened.size_) {
            QByteArray buffer;
            const Outcome<QByteArrayView> now = ReadFileBytes(
                directory, name.constData(), Look::BeforeOpening, buffer, [&] { return savedName; });
            unchanged = now && Digest(now.Value()) == opened.digest_;
        }
        if (!unchanged)
            report.Earlier = own ? EarlierFile::ChangedAndTrashed : EarlierFile::Trashed;
    }

    QByteArray temporaryName;
    FileDescriptor file;
    for (int attempt = 0; attempt < 16 && file.Get() < 0; ++attempt) {
        temporaryName = TemporaryName();
        file = FileDescriptor(::openat(directory, temporaryName.constData(),
                                       O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
        if (file.Get() < 0 && errno != EEXIST)
            return failure(errno);
    }
    if (file.Get() < 0)
        return failure(EEXIST);
    const char* const temporary = temporaryName.constData();
    const auto drop = [&] { ::unlinkat(directory, temporary, 0); };
    const auto abandon = [&](int error) {
        file = FileDescriptor();
        drop();
        return failure(error);
    };
    if (existing && ::fchmod(file.Get(), existing->st_mode & (S_IRWXU | S_IRWXG | S_IRWXO)) != 0)
        return abandon(errno);
    const QByteArray& content = bytes.Value();
    struct stat written {};
    if (!WriteAll(file.Get(), content))
        return abandon(errno);
    // A batch's report carries no version, so it needs no look at the file.
    const bool versioned = flush == FolderFlush::Now;
    if (Sync(file.Get()) != 0 || (versioned && ::fstat(file.Get(), &written) != 0))
        return abandon(errno);
    if (file.Close() != 0)
        return abandon(errno);
    ReachSaveStep(SaveStep::TemporaryWritten);

    if (!existing) {
        // Whatever another program puts under the name meanwhile stays.
        if (RenameNoReplace(directory, temporary, directory, name.constData()) != 0) {
            const int error = errno;
            drop();
            if (error == EEXIST)
                return Result::Failure(
                    u"%1 appeared in the recipe folder while the recipe was being saved "
                    "(another program made it), so nothing was saved over it."_s.arg(Quoted(savedName)));
            return failure(error);
        }
    } else {
        // The earlier version is in the trash before the new one takes its
        // name, so a crash at any moment leaves one of the two there.
        std::optional<TrashedCopy> kept;
        if (report.Earlier != EarlierFile::None) {
            Outcome<TrashedCopy> copied = CopyToTrash(directory, name, *existing, DisplayName(savedName));
            if (!copied) {
                drop();
                return copied;
            }
            kept.emplace(std::move(copied).Value());
        }
        const auto withdraw = [&] {
            if (kept)
                kept->Withdraw();
        };
        // One step, which also hands back what it replaced: only the version
        // looked at is replaced, and anything else put there meanwhile is
        // put back.
        if (Exchange(directory, temporary, name.constData()) == 0) {
            struct stat displaced {};
            if (::fstatat(directory, temporary, &displaced, AT_SYMLINK_NOFOLLOW) != 0
                || !SameFile(displaced, *existing)) {
                const bool restored = Exchange(directory, temporary, name.constData()) == 0;
                withdraw();
                if (!restored)
                    return Result::Failure(
                        u"%1 was changed by another program just as it was being replaced; "
                        "the recipe was saved, and that version is the hidden file %2 in "
                        "the recipe folder."_s.arg(Quoted(savedName),
                                                   Quoted(FileNames::FromBytes(temporaryName))));
                drop();
                return Result::Failure(ChangedWhileReplacing(DisplayName(savedName)));
            }
            // The trash has its copy, or the caller meant it to go.
            drop();
        } else if (errno == ENOENT) {
            // Gone meanwhile: nothing is lost by taking its name.
            if (RenameNoReplace(directory, temporary, directory, name.constData()) != 0) {
                const int error = errno;
                drop();
                withdraw();
                return failure(error);
            }
        } else if (errno == ENOTSUP) {
            // No swapping here: a look, then a rename.
            struct stat now {};
            if (::fstatat(directory, name.constData(), &now, AT_SYMLINK_NOFOLLOW) != 0
                || !SameFile(now, *existing)) {
                drop();
                withdraw();
                return Result::Failure(ChangedWhileReplacing(DisplayName(savedName)));
            }
            if (::renameat(directory, temporary, directory, name.constData()) != 0) {
                const int error = errno;
                drop();
                withdraw();
                return failure(error);
            }
        } else {
            const int error = errno;
            drop();
            withdraw();
            return failure(error);
        }
    }
    ReachSaveStep(SaveStep::Replaced);

    if (versioned) {
        report.Version.name_ = name;
        report.Version.device_ = written.st_dev;
        report.Version.inode_ = written.st_ino;
        report.Version.size_ = written.st_size;
        report.Version.modifiedNs_ = ModifiedNs(written);
        report.Version.digest_ = Digest(content);
    }
    // Without this the rename itself may not survive a power cut. The file
    // is in place all the same, so this is no failure of the save.
    if (flush == FolderFlush::Now && Sync(directory) != 0) {
        const int error = errno;
        report.Warning = u"%1 is in place, but the recipe folder could not be flushed to disk (%2), so "
                         "the save may not survive a power cut."_s.arg(Quoted(savedName), ErrorText(error));
    }
    return report;
}

Outcome<RecipeRecord> RecipeStore::ReadRecipe(const QString& fileName) const
{
    Outcome<OpenedRecipe> opened = OpenRecipe(fileName);
    if (!opened)
        return opened;
    return std::move(opened).Value().Record;
}

Outcome<OpenedRecipe> RecipeStore::OpenRecipe(const QString& fileName) const
{
    Outcome<FolderEntry> reached = Reach(*folder_, fileName, NameFrom::Listing);
    if (!reached)
        return reached;
    QByteArray buffer;
    struct stat status {};
    const Outcome<QByteArrayView> bytes = ReadFileBytes(
        reached.Value().Directory.Get(), reached.Value().Name.constData(), Look::BeforeOpening, buffer,
        [&] { return fileName; }, &status);
    if (!bytes)
        return bytes;
    Outcome<RecipeRecord> record = DecodeRecipe(bytes.Value(), Quoted(fileName));
    if (!record)
        return record;
    OpenedRecipe opened{std::move(record).Value(), RecipeFileVersion()};
    opened.Version.name_ = reached.Value().Name;
    opened.Version.device_ = status.st_dev;
    opened.Version.inode_ = status.st_ino;
    opened.Version.size_ = status.st_size;
    opened.Version.modifiedNs_ = ModifiedNs(status);
    opened.Version.digest_ = Digest(bytes.Value());
    return opened;
}

Outcome<int> RecipeStore::RemoveStaleSaves(std::chrono::seconds age) const
{
    using Result = Outcome<int>;
    Outcome<FolderStream> opened = OpenFolderStream(*folder_);
    if (!opened)
        return opened;
    const FolderStream folder = std::move(opened).Value();
    DIR* const stream = folder.Get();
    const int directoryFd = ::dirfd(stream);
    const auto unreadable = [this](int error) { return Result::Failure(FolderUnreadable(*folder_, error)); };

    // All names first, so no removal falls between two reads of the folder.
    std::vector<QByteArray> candidates;
    const int readError = ReadEntries(stream, [&](const dirent& entry) {
        if (SaveNames.Matches(QByteArrayView(entry.d_name)))
            candidates.emplace_back(entry.d_name);
        return 0;
    });

    // A save of another copy of the program now running wrote its file a
    // moment ago, so it is far younger than `age`.
    const time_t cutoff = ::time(nullptr) - time_t(age.count());
    int removed = 0;
    int removeError = 0;
    for (const QByteArray& name : candidates) {
        struct stat status {};
        if (::fstatat(directoryFd, name.constData(), &status, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (!S_ISREG(status.st_mode) || status.st_mtim.tv_sec >= cutoff)
            continue;
        if (::unlinkat(directoryFd, name.constData(), 0) == 0)
            ++removed;
        else if (errno != ENOENT && removeError == 0)
            removeError = errno;
    }
    if (readError != 0)
        return unreadable(readError);
    if (removeError != 0)
        return Result::Failure(u"A temporary file left by an earlier save cannot be removed from the recipe "
                               "folder %1: %2."_s.arg(Quoted(folder_->path), ErrorText(removeError)));
    return removed;
}

namespace {

// Letter case ignored: ASCII by a table, anything else by Unicode case folding.
constexpr std::array<char, 256> MakeAsciiLowerTable()
{
    std::array<char, 256> table{};
    for (int i = 0; i < 256; ++i)
        table[i] = char((i >= 'A' && i <= 'Z') ? i - 'A' + 'a' : i);
    return table;
}
constexpr std::array<char, 256> AsciiLower = MakeAsciiLowerTable();

void AppendFolded(std::string& out, const char* text, std::size_t size)
{
    bool ascii = true;
    for (std::size_t i = 0; i < size; ++i)
        ascii = ascii && (static_cast<unsigned char>(text[i]) < 0x80);
    if (ascii) {
        for (std::size_t i = 0; i < size; ++i)
            out.push_back(AsciiLower[static_cast<unsigned char>(text[i])]);
        return;
    }
    const QByteArray folded = QString::fromUtf8(text, qsizetype(size)).toCaseFolded().toUtf8();
    out.append(folded.constData(), std::size_t(folded.size()));
}

// The sort key of a name: its folded stem, a NUL, its folded extension. The
// NUL sorts below every character a name can hold, so "Cherry.des" comes
// before "Cherry Pie.des", as a person expects.
void AppendSortKey(std::string& out, const char* name, std::size_t size)
{
    const void* dot = ::memrchr(name, '.', size);
    if (!dot) {
        AppendFolded(out, name, size);
        return;
    }
    const std::size_t stem = std::size_t(static_cast<const char*>(dot) - name);
    AppendFolded(out, name, stem);
    out.push_back('\0');
    AppendFolded(out, name + stem + 1, size - stem - 1);
}

// "*.des" and the like need no fnmatch: a star and a literal tail is a
// suffix test, which is most of the time a listing takes otherwise. Its
// extension, from the tail's last dot on, matches in any ASCII letter case.
class NameMatcher {
public:
    explicit NameMatcher(QByteArray pattern) : pattern_(std::move(pattern))
    {
        const QByteArrayView tail = QByteArrayView(pattern_).sliced(std::min<qsizetype>(1, pattern_.size()));
        suffixOnly_ = pattern_.startsWith('*') && !tail.contains('*') && !tail.contains('?')
            && !tail.contains('[') && !tail.contains('\\');
        if (suffixOnly_) {
            suffix_ = tail;
            const qsizetype dot = tail.lastIndexOf('.');
            exact_ = std::size_t(dot < 0 ? tail.size() : dot);
        }
    }

    bool Matches(const char* name, std::size_t size) const
    {
        if (suffixOnly_) {
            const std::size_t length = std::size_t(suffix_.size());
            if (size < length)
                return false;
            const char* tail = name + size - length;
            if (std::memcmp(tail, suffix_.data(), exact_) != 0)
                return false;
            for (std::size_t i = exact_; i < length; ++i) {
                if (AsciiLower[static_cast<unsigned char>(tail[i])]
                    != AsciiLower[static_cast<unsigned char>(suffix_[i])])
                    return false;
            }
            return true;
        }
        return ::fnmatch(pattern_.constData(), name, 0) == 0;
    }

private:
    QByteArray pattern_;
    QByteArrayView suffix_;
    std::size_t exact_ = 0;
    bool suffixOnly_ = false;
};

// A block of memory mapped on its own, for a listing's names. Pages never
// touched cost nothing, so growing by doubling costs no memory, and mremap
// moves no bytes; freed, the block goes back to the system at once rather
// than into the malloc arena of the thread that listed, where it would stay.
class MappedBytes {
public:
    MappedBytes() = default;
    MappedBytes(MappedBytes&& other) noexcept
        : data_(std::exchange(other.data_, nullptr)),
          size_(std::exchange(other.size_, 0)),
          capacity_(std::exchange(other.capacity_, 0))
    {}
    MappedBytes& operator=(MappedBytes&& other) noexcept
    {
        std::swap(data_, other.data_);
        std::swap(size_, other.size_);
        std::swap(capacity_, other.capacity_);
        return *this;
    }
    MappedBytes(const MappedBytes&) = delete;
    MappedBytes& operator=(const MappedBytes&) = delete;
    ~MappedBytes()
    {
        if (data_)
            ::munmap(data_, capacity_);
    }

    unsigned char* Data() const { return data_; }
    std::size_t Size() const { return size_; }
    // Whether `more` bytes fit without the block moving.
    bool Fits(std::size_t more) const { return size_ + more <= capacity_; }

    // Room for `more` bytes after the ones in use; false when the system
    // gives no more memory.
    bool Reserve(std::size_t more)
    {
        if (size_ + more <= capacity_)
            return true;
        const std::size_t page = std::size_t(::sysconf(_SC_PAGESIZE));
        std::size_t wanted = std::max({capacity_ * 2, size_ + more, std::size_t(1) << 16});
        wanted = (wanted + page - 1) / page * page;
        void* block = data_
            ? ::mremap(data_, capacity_, wanted, MREMAP_MAYMOVE)
            : ::mmap(nullptr, wanted, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (block == MAP_FAILED)
            return false;
        data_ = static_cast<unsigned char*>(block);
        capacity_ = wanted;
        return true;
    }

    // The next `count` bytes, within what Reserve made room for.
    unsigned char* Take(std::size_t count)
    {
        unsigned char* at = data_ + size_;
        size_ += count;
        return at;
    }

    // Keeps the first `size` bytes and gives back the pages beyond them.
    void Shrink(std::size_t size)
    {
        size_ = size;
        if (!data_)
            return;
        const std::size_t page = std::size_t(::sysconf(_SC_PAGESIZE));
        const std::size_t kept = std::max(page, (size + page - 1) / page * page);
        if (kept < capacity_ && ::mremap(data_, capacity_, kept, 0) != MAP_FAILED)
            capacity_ = kept;
    }

private:
    unsigned char* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

// A listed name in its block: its length, then its bytes. A name beyond
// ASCII has a 0 before its length (no name is empty) and its sort key after
// its bytes, two bytes of length first; an ASCII name's key is the name
// itself, folded by the table and its last dot read as NUL, so it needs no
// room of its own.
struct ListedName {
    const unsigned char* at;

    bool HasStoredKey() const { return at[0] == 0; }
    std::size_t Length() const { return HasStoredKey() ? at[1] : at[0]; }
    const unsigned char* Bytes() const { return at + (HasStoredKey() ? 2 : 1); }
    std::size_t KeyLength() const
    {
        if (!HasStoredKey())
            return Length();
        const unsigned char* key = Bytes() + Length();
        return std::size_t(key[0]) | (std::size_t(key[1]) << 8);
    }

    // The bytes it takes in the block; the next name starts after them.
    std::size_t Size() const { return HasStoredKey() ? 4 + Length() + KeyLength() : 1 + Length(); }

    // Eight bytes of the sort key from `depth` on, NUL after its end, in an
    // integer that compares as the bytes do.
    std::uint64_t Chunk(std::size_t depth) const
    {
        std::uint64_t chunk = 0;
        if (HasStoredKey()) {
            const std::size_t length = KeyLength();
            const unsigned char* key = Bytes() + Length() + 2;
            for (std::size_t i = depth; i < depth + 8; ++i)
                chunk = (chunk << 8) | (i < length ? key[i] : 0u);
            return chunk;
        }
        const std::size_t length = Length();
        if (depth >= length)
            return 0;
        const unsigned char* bytes = Bytes();
        // The bytes there are, read at once: the block may end with the name.
        const std::size_t taken = std::min<std::size_t>(8, length - depth);
        std::memcpy(&chunk, bytes + depth, taken);
        if constexpr (std::endian::native == std::endian::little)
            chunk = __builtin_bswap64(chunk);
        // ASCII, so each byte's top bit is clear and no sum below carries
        // into the next byte: 0x20 added to each of A to Z.
        constexpr std::uint64_t Ones = 0x0101010101010101u;
        const std::uint64_t upper =
            (chunk + Ones * (0x80 - 'A')) & ~(chunk + Ones * (0x7f - 'Z')) & (Ones * 0x80);
        chunk |= upper >> 2;
        // A name never starts with a dot, so 0 stands for none.
        const void* found = ::memrchr(bytes, '.', length);
        const std::size_t dot = found ? std::size_t(static_cast<const unsigned char*>(found) - bytes) : 0;
        if (dot >= depth && dot < depth + 8 && dot != 0)
            chunk &= ~(std::uint64_t(0xFF) << (8 * (7 - (dot - depth))));
        return chunk;
    }
};

int CompareBytes(const unsigned char* a, std::size_t aLength, const unsigned char* b, std::size_t bLength)
{
    const int c = std::memcmp(a, b, std::min(aLength, bLength));
    return c != 0 ? c : (aLength < bLength ? -1 : (aLength > bLength ? 1 : 0));
}

// Of two names whose keys tie up to the end of either: the shorter key
// first, then the names' bytes.
bool SettledBefore(const ListedName& x, const ListedName& y)
{
    if (x.KeyLength() != y.KeyLength())
        return x.KeyLength() < y.KeyLength();
    return CompareBytes(x.Bytes(), x.Length(), y.Bytes(), y.Length()) < 0;
}

// What the sort moves: eight bytes of a name's key and where the name is.
#pragma pack(push, 4)
struct SortEntry {
    std::uint64_t chunk;
    std::uint32_t offset;
};
#pragma pack(pop)
static_assert(sizeof(SortEntry) == 12);

// Of a run of entries whose eight key bytes from `depth` on tie: puts the
// keys that end within them first, shorter before longer, a tie of whole
// keys by the names' bytes, and gives where the others start, their chunks
// now those from depth + 8.
SortEntry* SettleTiedRun(SortEntry* run, SortEntry* end, std::size_t depth, const unsigned char* base)
{
    SortEntry* going = std::partition(
        run, end, [&](const SortEntry& e) { return ListedName{base + e.offset}.KeyLength() <= depth + 8; });
    std::sort(run, going, [base](const SortEntry& a, const SortEntry& b) {
        return SettledBefore(ListedName{base + a.offset}, ListedName{base + b.offset});
    });
    for (SortEntry* e = going; e != end; ++e)
        e->chunk = ListedName{base + e->offset}.Chunk(depth + 8);
    return going;
}

// Sorts by key, then by the name's bytes, eight key bytes at a time: a run
// of entries whose eight bytes tie is sorted again by the next eight, so
// names with a long common start ("Recipe 0001...") cost no more than
// others, and each comparison is one of two integers.
void SortByKey(SortEntry* first, SortEntry* last, std::size_t depth, const unsigned char* base)
{
    std::sort(first, last, [](const SortEntry& a, const SortEntry& b) { return a.chunk < b.chunk; });
    for (SortEntry* run = first; run != last;) {
        SortEntry* end = run + 1;
        while (end != last && end->chunk == run->chunk)
            ++end;
        if (end - run > 1) {
            SortEntry* going = SettleTiedRun(run, end, depth, base);
            if (end - going > 1)
                SortByKey(going, end, depth + 8, base);
        }
        run = end;
    }
}

// The threads a listing of `count` names is merged on: one below 65,536
// names, else up to 16, as many as the cores this program may run on.
unsigned ListingThreads(std::size_t count)
{
    if (count < 65536)
        return 1;
    cpu_set_t cores;
    CPU_ZERO(&cores);
    const int allowed = ::sched_getaffinity(0, sizeof cores, &cores) == 0 ? CPU_COUNT(&cores) : 0;
    const unsigned usable = allowed > 0 ? unsigned(allowed) : std::thread::hardware_concurrency();
    return std::min(16u, std::max(1u, usable));
}

// Runs task(0) to task(tasks - 1) on up to `threads` threads, the calling
// one among them; with fewer threads than asked for, those there are do it
// all.
template <typename Task>
void RunTasks(std::size_t tasks, unsigned threads, const Task& task)
{
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
        for (std::size_t t = next++; t < tasks; t = next++)
            task(t);
    };
    std::vector<std::thread> helpers;
    for (unsigned t = 1; t < std::min<std::size_t>(threads, tasks); ++t) {
        try {
            helpers.emplace_back(work);
        } catch (const std::system_error&) {
            break;
        }
    }
    work();
    for (std::thread& helper : helpers)
        helper.join();
}

// The whole order of two names: by key, the shorter first where one key
// begins the other, then by the names' bytes, as SortByKey puts them.
bool NameBefore(const unsigned char* base, std::uint32_t a, std::uint32_t b)
{
    const ListedName x{base + a}, y{base + b};
    for (std::size_t depth = 0;; depth += 8) {
        const std::uint64_t cx = x.Chunk(depth), cy = y.Chunk(depth);
        if (cx != cy)
            return cx < cy;
        if (x.KeyLength() <= depth + 8 || y.KeyLength() <= depth + 8)
            return SettledBefore(x, y);
    }
}

// A run of names stored one after the other, sorted on its own while the
// folder is still read: its names are put in order where they are, and
// every MarkEvery-th of them is marked, so that a place in the run can be
// found without reading it all.
constexpr std::size_t RunNames = 4096;
constexpr std::size_t RunBytes = 0x10000;
constexpr std::size_t MarkEvery = 16;
struct NameRun {
    // Where its names start in the names' block, and its first mark.
    std::uint32_t Start = 0;
    std::uint32_t FirstMark = 0;
    std::uint32_t Count = 0;
    std::uint32_t Bytes = 0;
};

std::size_t MarksOf(const NameRun& run)
{
    return (run.Count + MarkEvery - 1) / MarkEvery;
}

// What sorting a run takes besides the names.
struct RunScratch {
    std::array<SortEntry, RunNames> Entries;
    std::array<unsigned char, RunBytes> Bytes;
    std::array<std::uint32_t, RunNames> Taken;
};

// Sorts the run where it is and marks it. When `ranks` is given, it gets
// each sorted name's place in the run as taken.
void SortRun(unsigned char* base, const NameRun& run, std::uint32_t* marks, std::uint16_t* ranks,
             RunScratch& scratch)
{
    std::uint32_t offset = run.Start;
    for (std::size_t i = 0; i < run.Count; ++i) {
        const ListedName name{base + offset};
        scratch.Entries[i] = SortEntry{name.Chunk(0), offset};
        if (ranks)
            scratch.Taken[i] = offset;
        offset += std::uint32_t(name.Size());
    }
    SortByKey(scratch.Entries.data(), scratch.Entries.data() + run.Count, 0, base);
    // A run of one name may be longer than the scratch; it is in order.
    if (run.Count < 2) {
        marks[0] = run.Start;
        if (ranks)
            ranks[0] = 0;
        return;
    }
    std::size_t at = 0;
    for (std::size_t i = 0; i < run.Count; ++i) {
        if (i % MarkEvery == 0)
            marks[i / MarkEvery] = run.Start + std::uint32_t(at);
        // The names were taken one after another, so their offsets rise.
        if (ranks)
            ranks[i] =
                std::uint16_t(std::lower_bound(scratch.Taken.begin(), scratch.Taken.begin() + run.Count,
                                               scratch.Entries[i].offset)
                              - scratch.Taken.begin());
        const unsigned char* name = base + scratch.Entries[i].offset;
        const std::size_t size = ListedName{name}.Size();
        std::memcpy(scratch.Bytes.data() + at, name, size);
        at += size;
    }
    std::memcpy(base + run.Start, scratch.Bytes.data(), at);
}

// Sorts the runs of a listing on a thread of its own as they are closed,
// while the folder is read on. The names' block and the marks may move
// only while no sort is under way: Drain comes first.
class RunSorter {
public:
    ~RunSorter() { Finish(); }

    // Sorts `run` of the names in `base` here, its marks going to
    // `marks`; false when there is no memory for it.
    bool SortHere(unsigned char* base, const NameRun& run, std::uint32_t* marks, std::uint16_t* ranks)
    {
        if (!Scratch())
            return false;
        SortRun(base, run, marks, ranks, *scratch_);
        return true;
    }

    // Sorts `run` on the sorting thread, started at the first, or here if
    // none can be started.
    bool SortAside(unsigned char* base, const NameRun& run, std::uint32_t* marks, std::uint16_t* ranks)
    {
        if (!started_) {
            started_ = true;
            theirs_.reset(new (std::nothrow) RunScratch);
            if (theirs_) {
                try {
                    sorter_ = std::thread([this] { Work(); });
                } catch (const std::system_error&) {
                    theirs_.reset();
                }
            }
        }
        if (!sorter_.joinable())
            return SortHere(base, run, marks, ranks);
        {
            const std::lock_guard lock(mutex_);
            queue_.push_back({base, run, marks, ranks});
        }
        changed_.notify_all();
        return true;
    }

    // Returns once every run given is sorted, helping with those left.
    void Drain()
    {
        std::unique_lock lock(mutex_);
        while (!queue_.empty() && Scratch())
            SortNext(lock, *scratch_);
        changed_.wait(lock, [this] { return queue_.empty() && busy_ == 0; });
    }

    void Finish()
    {
        Drain();
        {
            const std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        changed_.notify_all();
        if (sorter_.joinable())
            sorter_.join();
    }

private:
    struct Task {
        unsigned char* Base;
        NameRun Run;
        std::uint32_t* Marks;
        std::uint16_t* Ranks;
    };

    // This thread's scratch, made once.
    bool Scratch()
    {
        if (!scratch_)
            scratch_.reset(new (std::nothrow) RunScratch);
        return bool(scratch_);
    }

    // Sorts the first run queued, with the lock held only to take it.
    void SortNext(std::unique_lock<std::mutex>& lock, RunScratch& scratch)
    {
        const Task task = queue_.front();
        queue_.pop_front();
        ++busy_;
        lock.unlock();
        SortRun(task.Base, task.Run, task.Marks, task.Ranks, scratch);
        lock.lock();
        --busy_;
    }

    void Work()
    {
        std::unique_lock lock(mutex_);
        for (;;) {
            changed_.wait(lock, [this] { return !queue_.empty() || stopping_; });
            if (queue_.empty())
                return;
            SortNext(lock, *theirs_);
            changed_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Task> queue_;
    unsigned busy_ = 0;
    bool stopping_ = false;
    bool started_ = false;
    std::unique_ptr<RunScratch> scratch_, theirs_;
    std::thread sorter_;
};

// Merges the sorted runs into `rows`, where each name starts in `base`, in
// parts of the keys' range on up to 16 threads: a part's bounds are marked
// names taken at even steps through the runs, and each part merges what of
// each run lies between its bounds, starting where the names below its
// lower bound end. With `ranks`, SortRun's of every run one after another,
// each row's place among the names as taken goes to `taken`.
void MergeRuns(std::uint32_t* rows, const unsigned char* base, const std::uint32_t* marks,
               const std::vector<NameRun>& runs, unsigned threads, const std::uint16_t* ranks,
               std::uint32_t* taken)
{
    const std::size_t parts = threads == 1 ? 1 : std::size_t(threads) * 2;
    std::vector<std::uint32_t> bounds;
    if (parts > 1) {
        const std::size_t marked = runs.back().FirstMark + MarksOf(runs.back());
        const std::size_t step = std::max<std::size_t>(1, marked / (parts * 16));
        for (std::size_t m = step / 2; m < marked; m += step)
            bounds.push_back(marks[m]);
        std::sort(bounds.begin(), bounds.end(),
                  [base](std::uint32_t a, std::uint32_t b) { return NameBefore(base, a, b); });
        std::vector<std::uint32_t> picked;
        for (std::size_t p = 1; p < parts; ++p)
            picked.push_back(bounds[p * bounds.size() / parts]);
        bounds = std::move(picked);
    }
    // A place in a run: how many of its names come before it, and where
    // the name there starts.
    struct Place {
        std::uint32_t Rank = 0;
        std::uint32_t Offset = 0;
    };
    // Where the names below `bound` end in `run`: after the last mark
    // below it, a name at a time.
    const auto below = [&](const NameRun& run, std::uint32_t bound) {
        std::size_t low = 0, high = MarksOf(run);
        while (low < high) {
            const std::size_t middle = (low + high) / 2;
            if (NameBefore(base, marks[run.FirstMark + middle], bound))
                low = middle + 1;
            else
                high = middle;
        }
        if (low == 0)
            return Place{0, run.Start};
        Place place{std::uint32_t((low - 1) * MarkEvery), marks[run.FirstMark + low - 1]};
        while (place.Rank < run.Count && NameBefore(base, place.Offset, bound)) {
            place.Offset += std::uint32_t(ListedName{base + place.Offset}.Size());
            ++place.Rank;
        }
        return place;
    };
    RunTasks(parts, threads, [&](std::size_t part) {
        // The runs' next names, in a tree that keeps at each node the one
        // that lost there, so that a name out costs one comparison a level
        // on the way up. Each name's first sixteen key bytes are kept
        // beside it; a run's end is a name after every other.
        struct Cursor {
            std::uint32_t At;
            std::uint32_t Left;
            // The run's first name as taken, and the next name's rank in it.
            std::uint32_t First;
            std::uint32_t Rank;
        };
        std::vector<Cursor> cursors;
        std::size_t out = 0;
        std::uint32_t first = 0;
        for (const NameRun& run : runs) {
            const Place from = part == 0 ? Place{0, run.Start} : below(run, bounds[part - 1]);
            const std::uint32_t to = part + 1 == parts ? run.Count : below(run, bounds[part]).Rank;
            out += from.Rank;
            if (from.Rank < to)
                cursors.push_back({from.Offset, to - from.Rank, first, from.Rank});
            first += run.Count;
        }
        if (cursors.empty())
            return;
        constexpr std::uint32_t Done = UINT32_MAX;
        struct Head {
            std::uint64_t Key0, Key1;
            std::uint32_t Offset;
            std::uint32_t Taken = 0;
        };
        const std::size_t leaves = std::bit_ceil(cursors.size());
        std::vector<Head> heads(leaves, Head{UINT64_MAX, UINT64_MAX, Done});
        const auto before = [base](const Head& x, const Head& y) {
            if (x.Key0 != y.Key0)
                return x.Key0 < y.Key0;
            if (x.Key1 != y.Key1)
                return x.Key1 < y.Key1;
            if (x.Offset == Done || y.Offset == Done)
                return y.Offset == Done && x.Offset != Done;
            return NameBefore(base, x.Offset, y.Offset);
        };
        const auto load = [&](std::size_t leaf) {
            Cursor& cursor = cursors[leaf];
            Head& head = heads[leaf];
            if (cursor.Left == 0) {
                head = Head{UINT64_MAX, UINT64_MAX, Done};
                return;
            }
            const ListedName name{base + cursor.At};
            head = Head{name.Chunk(0), name.Chunk(8), cursor.At,
                        ranks ? cursor.First + ranks[cursor.First + cursor.Rank] : 0};
            cursor.At += std::uint32_t(name.Size());
            ++cursor.Rank;
            --cursor.Left;
            // The run's next names are wanted a turn of the runs later.
            __builtin_prefetch(base + cursor.At + 64);
        };
        for (std::size_t leaf = 0; leaf < cursors.size(); ++leaf)
            load(leaf);
        // Nodes 1 to leaves - 1 hold the losers; the winners, while the tree
        // is built, go where the leaves' parents find them.
        std::vector<std::uint32_t> losers(leaves), winners(2 * leaves);
        for (std::size_t leaf = 0; leaf < leaves; ++leaf)
            winners[leaves + leaf] = std::uint32_t(leaf);
        for (std::size_t node = leaves; node-- > 1;) {
            const std::uint32_t left = winners[2 * node], right = winners[2 * node + 1];
            const bool rightWins = before(heads[right], heads[left]);
            winners[node] = rightWins ? right : left;
            losers[node] = rightWins ? left : right;
        }
        std::uint32_t winner = winners[1];
        while (heads[winner].Offset != Done) {
            if (taken)
                taken[out] = heads[winner].Taken;
            rows[out++] = heads[winner].Offset;
            load(winner);
            // Which of two goes up is a coin toss a branch would guess
            // wrong half the time: it is picked by a mask instead, and
            // only keys alike in sixteen bytes branch.
            Head up = heads[winner];
            for (std::size_t node = (leaves + winner) / 2; node >= 1; node /= 2) {
                const std::uint32_t loser = losers[node];
                const Head& other = heads[loser];
                const bool same0 = other.Key0 == up.Key0, same1 = other.Key1 == up.Key1;
                const bool wins = same0 && same1 ? before(other, up)
                                                 : (other.Key0 < up.Key0) | (same0 & (other.Key1 < up.Key1));
                const std::uint32_t mask = 0u - std::uint32_t(wins);
                losers[node] = loser ^ ((loser ^ winner) & mask);
                winner ^= (loser ^ winner) & mask;
                const std::uint64_t mask64 = 0u - std::uint64_t(wins);
                up.Key0 ^= (up.Key0 ^ other.Key0) & mask64;
                up.Key1 ^= (up.Key1 ^ other.Key1) & mask64;
                up.Offset ^= (up.Offset ^ other.Offset) & mask;
            }
        }
    });
}

std::uint32_t RowOffset(const unsigned char* rows, qsizetype row)
{
    std::uint32_t offset = 0;
    std::memcpy(&offset, rows + std::size_t(row) * sizeof offset, sizeof offset);
    return offset;
}

// A folder's entries as the kernel gives them, read a block at a time on a
// thread of its own: the listing matches and keeps the names of one block
// while the kernel fills the next, so that it takes little longer than the
// folder's read alone.
class EntryBlocks {
public:
    static constexpr std::size_t BlockBytes = 256 * 1024;
    static constexpr std::size_t Blocks = 4;

    // 0, or why the system gives no memory for the blocks or no thread.
    int Start(int directory)
    {
        if (!blocks_.Reserve(BlockBytes * Blocks))
            return ENOMEM;
        blocks_.Take(BlockBytes * Blocks);
        try {
            reader_ = std::thread([this, directory] { Read(directory); });
        } catch (const std::system_error& failure) {
            return failure.code().value();
        }
        return 0;
    }

    ~EntryBlocks()
    {
        {
            const std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        changed_.notify_all();
        if (reader_.joinable())
            reader_.join();
    }

    // The next block's bytes, a run of dirent64 records, valid until the
    // next call; none at the folder's end or on an error, which Error then
    // gives.
    QByteArrayView Next()
    {
        std::unique_lock lock(mutex_);
        if (holding_) {
            holding_ = false;
            first_ = (first_ + 1) % Blocks;
            --filled_;
            changed_.notify_all();
        }
        changed_.wait(lock, [this] { return filled_ > 0 || ended_; });
        if (filled_ == 0)
            return {};
        holding_ = true;
        return QByteArrayView(Block(first_), qsizetype(sizes_[first_]));
    }

    int Error() const
    {
        const std::lock_guard lock(mutex_);
        return error_;
    }

private:
    char* Block(std::size_t index) const
    {
        return reinterpret_cast<char*>(blocks_.Data()) + index * BlockBytes;
    }

    void Read(int directory)
    {
        std::unique_lock lock(mutex_);
        for (;;) {
            changed_.wait(lock, [this] { return filled_ < Blocks || stopping_; });
            if (stopping_)
                break;
            // The blocks from first_ on are the listing's until it is done
            // with them; this one is nobody else's.
            const std::size_t index = (first_ + filled_) % Blocks;
            lock.unlock();
            ssize_t got;
            do
                got = ::getdents64(directory, Block(index), BlockBytes);
            while (got < 0 && errno == EINTR);
            const int error = errno;
            lock.lock();
            if (got <= 0) {
                error_ = got < 0 ? error : 0;
                break;
            }
            sizes_[index] = std::size_t(got);
            ++filled_;
            changed_.notify_all();
        }
        ended_ = true;
        changed_.notify_all();
    }

    MappedBytes blocks_;
    std::array<std::size_t, Blocks> sizes_{};
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::size_t first_ = 0;
    std::size_t filled_ = 0;
    bool holding_ = false;
    bool ended_ = false;
    bool stopping_ = false;
    int error_ = 0;
    std::thread reader_;
};

} // namespace

namespace detail {

// The names' block and, in listing order, where each name starts in it.
struct ListedNames {
    // The folder listed, so a reader knows its own listings.
    std::weak_ptr<const RecipeFolder> folder;
    MappedBytes names;
    MappedBytes rows;
    // For a listing that handed its names on, each row's place among them.
    MappedBytes taken;
    qsizetype count = 0;
};

} // namespace detail

qsizetype RecipeFileList::Count() const
{
    return names_ ? names_->count : 0;
}

QByteArrayView RecipeFileList::Bytes(qsizetype row) const
{
    const ListedName name{names_->names.Data() + RowOffset(names_->rows.Data(), row)};
    return QByteArrayView(reinterpret_cast<const char*>(name.Bytes()), qsizetype(name.Length()));
}

QString RecipeFileList::Name(qsizetype row) const
{
    return FileNames::FromBytes(Bytes(row));
}

QString RecipeFileList::Text(qsizetype row) const
{
    return RecipeStore::DisplayName(Name(row));
}

qsizetype RecipeFileList::IndexOf(const QString& fileName) const
{
    const QByteArray bytes = FileNames::ToBytes(fileName);
    const qsizetype count = Count();
    for (qsizetype row = 0; row < count; ++row) {
        if (Bytes(row) == QByteArrayView(bytes))
            return row;
    }
    return -1;
}

QStringList RecipeFileList::Names() const
{
    QStringList names;
    const qsizetype count = Count();
    names.reserve(count);
    for (qsizetype row = 0; row < count; ++row)
        names.append(Name(row));
    return names;
}

std::size_t RecipeFileList::HeldBytes() const
{
    return names_ ? names_->names.Size() + names_->rows.Size() + names_->taken.Size() : 0;
}

qsizetype RecipeFileList::HandedPlace(qsizetype row) const
{
    return qsizetype(RowOffset(names_->taken.Data(), row));
}

Outcome<QStringList> RecipeStore::ListRecipeFiles(const QString& pattern) const
{
    Outcome<RecipeFileList> listed = ListRecipeFilesCompactly(pattern);
    if (!listed)
        return listed;
    return listed.Value().Names();
}

Outcome<RecipeFileList> RecipeStore::ListRecipeFilesCompactly(
    const QString& pattern, const std::function<void(QByteArrayView name)>& handOn) const
{
    using Result = Outcome<RecipeFileList>;
    if (pattern.isEmpty())
        return RecipeFileList();
    Outcome<FileDescriptor> opened = OpenFolderDescriptor(*folder_);
    if (!opened)
        return opened;
    const FileDescriptor directory = std::move(opened).Value();
    const auto unreadable = [this](int error) { return Result::Failure(FolderUnreadable(*folder_, error)); };

    // Two blocks whatever the count: the names, then the rows in listing
    // order. While the folder is read, each run of names is sorted where
    // it is, with a mark every MarkEvery names, and the runs are merged
    // into the rows at the end. No allocation per name but for the sort
    // key of a name beyond ASCII.
    auto listed = std::make_shared<detail::ListedNames>();
    listed->folder = folder_;
    MappedBytes& names = listed->names;
    qsizetype count = 0;
    MappedBytes marks;
    // When names are handed on, each sorted name's rank in its run as taken.
    MappedBytes ranks;
    std::vector<NameRun> runs;
    NameRun run;
    RunSorter sorter;
    // The last run is sorted here, as nothing else is left to do.
    const auto closeRun = [&](bool last) {
        const std::size_t bytes = MarksOf(run) * sizeof(std::uint32_t);
        const std::size_t rankBytes = handOn ? run.Count * sizeof(std::uint16_t) : 0;
        if (!marks.Fits(bytes) || !ranks.Fits(rankBytes)) {
            sorter.Drain();
            if (!marks.Reserve(bytes) || !ranks.Reserve(rankBytes))
                return false;
        }
        auto* at = reinterpret_cast<std::uint32_t*>(marks.Take(bytes));
        auto* ranked = handOn ? reinterpret_cast<std::uint16_t*>(ranks.Take(rankBytes)) : nullptr;
        runs.push_back(run);
        return last ? sorter.SortHere(names.Data(), run, at, ranked)
                    : sorter.SortAside(names.Data(), run, at, ranked);
    };
    const NameMatcher matcher(FileNames::ToBytes(pattern));
    std::string key;
    const auto take = [&](const struct dirent64& entry) {
        const char* name = entry.d_name;
        if (name[0] == '.')
            return true;
        bool regular = entry.d_type == DT_REG;
        if (entry.d_type == DT_UNKNOWN) {
            struct stat status {};
            regular = ::fstatat(directory.Get(), name, &status, AT_SYMLINK_NOFOLLOW) == 0
                && S_ISREG(status.st_mode);
        }
        if (!regular)
            return true;
        const std::size_t length = std::strlen(name);
        if (length > FileNames::MaxBytes || !matcher.Matches(name, length))
            return true;
        const auto* bytes = reinterpret_cast<const unsigned char*>(name);
        const bool ascii = std::all_of(bytes, bytes + length, [](unsigned char b) { return b < 0x80; });
        key.clear();
        if (!ascii)
            AppendSortKey(key, name, length);
        const std::size_t header = ascii ? 1 : 2;
        const std::size_t size = header + length + (ascii ? 0 : 2 + key.size());
        if (key.size() > 0xFFFF || names.Size() + size > UINT32_MAX)
            return false;
        if (!names.Fits(size)) {
            sorter.Drain();
            if (!names.Reserve(size))
                return false;
        }
        if (run.Count == RunNames || (run.Count > 0 && run.Bytes + size > RunBytes)) {
            if (!closeRun(false))
                return false;
            run = NameRun{std::uint32_t(names.Size()), std::uint32_t(marks.Size() / sizeof(std::uint32_t)), 0,
                          0};
        }
        unsigned char* at = names.Take(size);
        if (!ascii)
            *at++ = 0;
        at[0] = static_cast<unsigned char>(length);
        std::memcpy(at + 1, name, length);
        if (!ascii) {
            unsigned char* stored = at + 1 + length;
            stored[0] = static_cast<unsigned char>(key.size() & 0xFF);
            stored[1] = static_cast<unsigned char>(key.size() >> 8);
            std::memcpy(stored + 2, key.data(), key.size());
        }
        ++run.Count;
        run.Bytes += std::uint32_t(size);
        ++count;
        if (handOn)
            handOn(QByteArrayView(name, qsizetype(length)));
        return true;
    };

    {
        // The blocks go before the rows come.
        EntryBlocks blocks;
        if (const int error = blocks.Start(directory.Get()); error != 0)
            return unreadable(error);
        bool taken = true;
        for (QByteArrayView block = blocks.Next(); taken && !block.isEmpty(); block = blocks.Next()) {
            for (qsizetype at = 0; taken && at < block.size();) {
                const auto* entry = reinterpret_cast<const struct dirent64*>(block.data() + at);
                at += entry->d_reclen;
                taken = take(*entry);
            }
        }
        if (taken && run.Count > 0)
            taken = closeRun(true);
        if (!taken)
            return unreadable(ENOMEM);
        if (const int error = blocks.Error(); error != 0)
            return unreadable(error);
    }
    sorter.Finish();
    names.Shrink(names.Size());

    MappedBytes& rows = listed->rows;
    MappedBytes& taken = listed->taken;
    if (count > 0) {
        const std::size_t rowBytes = std::size_t(count) * sizeof(std::uint32_t);
        const std::size_t takenBytes = handOn ? rowBytes : 0;
        if (!rows.Reserve(rowBytes) || !taken.Reserve(takenBytes))
            return unreadable(ENOMEM);
        auto* first = reinterpret_cast<std::uint32_t*>(rows.Take(rowBytes));
        auto* places = handOn ? reinterpret_cast<std::uint32_t*>(taken.Take(takenBytes)) : nullptr;
        MergeRuns(first, names.Data(), reinterpret_cast<const std::uint32_t*>(marks.Data()), runs,
                  ListingThreads(std::size_t(count)), reinterpret_cast<const std::uint16_t*>(ranks.Data()),
                  places);
        rows.Shrink(rowBytes);
        taken.Shrink(takenBytes);
    }
    listed->count = count;

    RecipeFileList list;
    list.names_ = std::move(listed);
    return list;
}

Outcome<void> RecipeStore::DeleteRecipeFile(const QString& fileName, Deleted deleted) const
{
    using Result = Outcome<void>;
    Outcome<FolderEntry> reached = Reach(*folder_, fileName, NameFrom::Listing);
    if (!reached)
        return reached;
    const HeldFolder& directory = reached.Value().Directory;
    const QByteArray& name = reached.Value().Name;
    struct stat status {};
    if (::fstatat(directory.Get(), name.constData(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT)
            return Result::Failure(NoSuchFile(fileName));
        return Result::Failure(u"%1 cannot be deleted: %2."_s.arg(Quoted(fileName), ErrorText(errno)));
    }
    if (!S_ISREG(status.st_mode))
        return Result::Failure(u"%1 is %2, not a recipe file, so it was not deleted."_s.arg(
            Quoted(fileName), KindOf(status.st_mode)));
    if (deleted == Deleted::ToTrash)
        return MoveToTrash(directory.Get(), name, DisplayName(fileName));
    // Without AT_REMOVEDIR this never removes a folder, even one swapped in since.
    if (::unlinkat(directory.Get(), name.constData(), 0) != 0) {
        if (errno == ENOENT)
            return Result::Failure(NoSuchFile(fileName));
        return Result::Failure(u"%1 cannot be deleted: %2."_s.arg(Quoted(fileName), ErrorText(errno)));
    }
    return {};
}

RecipeFileReader::RecipeFileReader(const RecipeStore& store) : store_(store) {}

Outcome<RecipeItemBytes> RecipeFileReader::ReadItems(const RecipeFileList& list, qsizetype row)
{
    const std::weak_ptr<const detail::RecipeFolder>& from = list.names_->folder;
    return ReadListed(list.Bytes(row),
                      !from.owner_before(store_.folder_) && !store_.folder_.owner_before(from));
}

Outcome<RecipeItemBytes> RecipeFileReader::ReadItemsAsTaken(QByteArrayView listed)
{
    return ReadListed(listed, true);
}

Outcome<RecipeItemBytes> RecipeFileReader::ReadListed(QByteArrayView listed, bool ownListing)
{
    using Result = Outcome<RecipeItemBytes>;
    const detail::RecipeFolder& folder = *store_.folder_;
    const auto fileName = [&] { return FileNames::FromBytes(listed); };

    Outcome<QByteArrayView> bytes = QByteArrayView();
    if (ownListing && folder.fd.Valid() && IsListedName(listed)) {
        char name[FileNames::MaxBytes + 1];
        std::memcpy(name, listed.data(), size_t(listed.size()));
        name[listed.size()] = '\0';
        bytes = ReadFileBytes(folder.fd.Get(), name, Look::AfterOpeningOnly, buffer_, fileName);
        // What ReadRecipe says first, once a file of the folder is missing.
        if (!bytes) {
            if (Outcome<HeldFolder> opened = OpenDirectory(folder); !opened)
                return opened;
        }
    } else {
        const QString text = fileName();
        Outcome<FolderEntry> reached = Reach(folder, text, NameFrom::Listing);
        if (!reached)
            return reached;
        bytes = ReadFileBytes(reached.Value().Directory.Get(), reached.Value().Name.constData(),
                              Look::BeforeOpening, buffer_, fileName);
    }
    if (!bytes)
        return bytes;
    if (const std::optional<RecipeItemBytes> items = SplitRecipe(bytes.Value()))
        return *items;
    return Result::Failure(DecodeRecipe(bytes.Value(), Quoted(fileName())).Reason());
}

Outcome<RecipeRecord> RecipeFileReader::Read(const RecipeFileList& list, qsizetype row)
{
    const Outcome<RecipeItemBytes> items = ReadItems(list, row);
    if (!items)
        return items;
    RecipeRecord record;
    for (std::size_t i = 0; i < RecipeItems.size(); ++i)
        record.*RecipeItems[i].Field = Windows1252::Decode(items.Value()[i]);
    return record;
}

} // namespace larderwick
