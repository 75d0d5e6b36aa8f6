#include "Archive.h"
#include "CappedRead.h"
#include "Console.h"
#include "Formats.h"
#include "Pieces.h"
#include "PosixFile.h"
#include "SameRecipe.h"
#include "TaskThreads.h"

#include <QHash>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <unordered_set>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace larderwick::cli {

namespace {

const char* const ImportUsage =
    "Usage: larderwick import [--type TYPE] [--replace] [--allow-duplicates] FILE...\n"
    "Saves the recipes of each FILE (\"-\" is standard input) in the current\n"
    "folder, one recipe file each. It reads schema.org Recipe JSON-LD (.json),\n"
    "saved web pages (.html, .htm), Meal-Master (.mmf, .txt), RezKonv (.rk),\n"
    "Now You're Cooking! text, MasterCook (.mxp, .mx2), RecipeML (.xml),\n"
    "KRecipes (.kreml), Gourmet (.grmt), Paprika (.paprikarecipes,\n"
    ".paprikarecipe) and Cooklang (.cook); a .txt or .xml file is read by its\n"
    "content. A folder is read with the folders in it, a zip archive with the\n"
    "archives in it. A recipe whose file is already in the folder is left out,\n"
    "and one the folder holds already (the same name and ingredients, letter\n"
    "case, accents and blanks aside, under the same dish type) is skipped as a\n"
    "duplicate. Every change a recipe needed on the way is said, every file or\n"
    "recipe refused with the reason, and at the end how many were imported,\n"
    "skipped and refused.\n"
    "\n"
    "Options:\n"
    "  -t, --type TYPE save every recipe under this dish type, by name or\n"
    "                  extension in any letter case; without it the files' own\n"
    "                  categories decide\n"
    "  --replace       a recipe already in the folder is replaced; its old file\n"
    "                  goes to the trash\n"
    "  --allow-duplicates\n"
    "                  save a recipe the folder holds already all the same\n"
    "  -h, --help      show this help and exit\n";

// How deep an import goes: folders inside the one named, and archives
// inside an archive. Deeper ones are refused with the reason.
constexpr int MaxFolderDepth = 32;
constexpr int MaxArchiveDepth = 3;

QString CannotRead(int error)
{
    return u"it cannot be read: %1."_s.arg(ErrorText(error));
}

QString TooLarge(qint64 size)
{
    return TooLargeText(u"The file"_s, size, u"an import reads", formats::MaxImportBytes) + u'.';
}

// What is left to read at `fd`, `size` bytes expected, up to what an import
// takes.
Outcome<QByteArray> ReadToEnd(int fd, qint64 size)
{
    QByteArray bytes;
    const qsizetype got = ReadCapped(fd, formats::MaxImportBytes, bytes,
                                     qsizetype(std::min<qint64>(size, formats::MaxImportBytes)));
    if (got < 0)
        return Outcome<QByteArray>::Failure(CannotRead(errno));
    if (got > formats::MaxImportBytes)
        return Outcome<QByteArray>::Failure(TooLarge(got));
    bytes.truncate(got);
    return bytes;
}

bool Hidden(QByteArrayView name)
{
    return name.startsWith('.');
}

// An archive's member that no one put there as a recipe: a hidden file, or
// what an archiver of another system adds beside each file (__MACOSX/).
bool ArchiversOwn(const QString& member)
{
    for (const QStringView part : QStringView(member).split(u'/'))
        if ((part.startsWith(u'.') && part != u"." && part != u"..") || part == u"__MACOSX")
            return true;
    return false;
}

// The folder a browser saves a page's images and scripts in, "Pie_files"
// beside "Pie.html": it holds no recipe.
bool PagesOwnFolder(QByteArrayView name, const std::vector<QByteArray>& siblings)
{
    if (!name.endsWith("_files"))
        return false;
    const QByteArrayView page = name.chopped(6);
    return std::any_of(siblings.begin(), siblings.end(), [&](const QByteArray& sibling) {
        if (!sibling.startsWith(page) || sibling.size() <= page.size() || sibling[page.size()] != '.')
            return false;
        const QByteArray extension = sibling.sliced(page.size() + 1).toLower();
        return extension == "html" || extension == "htm" || extension == "xhtml";
    });
}

// The photos a cookbook app keeps beside a recipe's recipe.json, in a
// folder a recipe (full.jpg, thumb.jpg and the like): they hold no recipe.
bool RecipesOwnImage(QByteArrayView name, const std::vector<QByteArray>& siblings)
{
    const QByteArray lower = name.toByteArray().toLower();
    return std::any_of(siblings.begin(), siblings.end(),
                       [](const QByteArray& sibling) { return sibling.toLower() == "recipe.json"; })
        && (lower.endsWith(".jpg") || lower.endsWith(".jpeg") || lower.endsWith(".png")
            || lower.endsWith(".webp") || lower.endsWith(".gif"));
}

// What the import has done, as the summary and the progress line count it.
struct Counts {
    qsizetype Files = 0;
    qsizetype Imported = 0;
    qsizetype Duplicates = 0;
    qsizetype Refused = 0;
};

// A line on standard error that says how far the import has come, when it
// is a terminal and the work takes more than a second. It is redrawn a few
// times a second, from a thread of its own so that it shows while the
// import waits on a slow file too, and cleared before any other line is
// written, so it never stands among them.
class Progress {
public:
    explicit Progress(std::FILE* err) : err_(err)
    {
        if (::isatty(::fileno(err)))
            thread_ = std::thread([this] { Run(); });
    }
    ~Progress() { Stop(); }
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    void Update(const Counts& counts)
    {
        const std::lock_guard lock(mutex_);
        counts_ = counts;
    }

    // Writes the text, the progress line out of its way.
    void Write(std::FILE* stream, const QString& text)
    {
        const std::lock_guard lock(mutex_);
        Clear();
        Print(stream, text);
        // The next redraw must find the text out, not in a buffer behind it.
        if (thread_.joinable())
            std::fflush(stream);
    }

    void Stop()
    {
        {
            const std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        if (thread_.joinable())
            thread_.join();
        const std::lock_guard lock(mutex_);
        Clear();
    }

private:
    void Run()
    {
        using namespace std::chrono_literals;
        std::unique_lock lock(mutex_);
        auto next = std::chrono::steady_clock::now() + 1s;
        while (!wake_.wait_until(lock, next, [this] { return stopping_; })) {
            const QString line = u"\rImporting: %1 files read, %2 imported, %3 duplicates, %4 refused\x1b[K"_s
                                     .arg(counts_.Files)
                                     .arg(counts_.Imported)
                                     .arg(counts_.Duplicates)
                                     .arg(counts_.Refused);
            Print(err_, line);
            std::fflush(err_);
            shown_ = true;
            next = std::chrono::steady_clock::now() + 250ms;
        }
    }

    void Clear()
    {
        if (!shown_)
            return;
        std::fputs("\r\x1b[K", err_);
        std::fflush(err_);
        shown_ = false;
    }

    std::FILE* err_;
    std::mutex mutex_;
    std::condition_variable wake_;
    Counts counts_;
    bool stopping_ = false;
    bool shown_ = false;
    std::thread thread_;
};

// What one archive and every archive inside it may read in all, so that
// archives nested in each other cannot multiply the limits of one.
struct ArchiveBudget {
    qint64 Bytes = formats::DefaultArchiveLimits.MaxTotalBytes;
    qsizetype Members = formats::DefaultArchiveLimits.MaxMembers;
};

// What a file or an archive's member came to: its recipes, or why it has
// none. `File` is false for a refusal of a whole folder or archive.
struct Parsed {
    QString Source;
    Outcome<QList<formats::Candidate>> Candidates;
    bool File = true;
};

// Files read and parsed on worker threads while the recipes of those before
// them are saved on this one, handed back in the order they were given. At
// most a bounded number of them, and of their bytes, wait at once, so that
// the memory held does not grow with the folder.
class Lookahead {
public:
    static constexpr qsizetype MaxWaiting = 64;
    static constexpr qint64 MaxWaitingBytes = qint64(64) << 20;

    explicit Lookahead(unsigned threads) : threads_(threads) {}

    bool Full() const { return qsizetype(waiting_.size()) >= MaxWaiting || waitingBytes_ >= MaxWaitingBytes; }
    bool Empty() const { return waiting_.empty(); }

    void Push(qint64 bytes, std::function<Parsed()> work)
    {
        std::packaged_task<Parsed()> task(std::move(work));
        waiting_.push_back({task.get_future(), bytes});
        waitingBytes_ += bytes;
        threads_.Run(std::move(task));
    }

    // The first given, once it is done.
    Parsed Pop()
    {
        auto [future, bytes] = std::move(waiting_.front());
        waiting_.pop_front();
        waitingBytes_ -= bytes;
        return future.get();
    }

private:
    std::deque<std::pair<std::future<Parsed>, qint64>> waiting_;
    qint64 waitingBytes_ = 0;
    // Last, so that its threads end before what their tasks use goes.
    TaskThreads<Parsed> threads_;
};

using FolderId = std::pair<dev_t, ino_t>;

class Importer {
public:
    Importer(const formats::ImportOptions& options, bool replace, bool allowDuplicates, std::FILE* out,
             std::FILE* err)
        : options_(options),
          replace_(replace),
          allowDuplicates_(allowDuplicates),
          out_(out),
          err_(err),
          store_(RecipeStore::WorkingDirectory()),
          batch_(store_, SaveBatch::ThreadsForMany),
          contents_(store_),
          progress_(err),
          lookahead_(formats::WorkerThreads())
    {
        struct stat status {};
        if (::stat(".", &status) == 0)
            recipeFolder_ = {status.st_dev, status.st_ino};
    }

    // One argument: a file, a folder or an archive.
    void Path(const QByteArray& path) { Entry(AT_FDCWD, path, path, 0); }

    void StandardInput()
    {
        const QString source = u"standard input"_s;
        const Outcome<QByteArray> bytes = ReadToEnd(STDIN_FILENO, 0);
        if (!bytes)
            Later(source, bytes.Reason());
        else
            Bytes(bytes.Value(), source, QString(), nullptr, 0);
    }

    // The summary; the exit code.
    int Finish()
    {
        while (!lookahead_.Empty())
            Handle(lookahead_.Pop());
        TellWaiting(Waits::All);
        progress_.Stop();
        // The folder is flushed once, after the last save.
        const Outcome<void> flushed = batch_.Finish();
        if (!flushed)
            Error(err_, flushed.Reason());
        const auto recipes = [](qsizetype n) { return n == 1 ? u"recipe"_s : u"recipes"_s; };
        PrintLine(out_,
                  u"Imported %1 %2, skipped %3 as %4, refused %5."_s.arg(counts_.Imported)
                      .arg(recipes(counts_.Imported))
                      .arg(counts_.Duplicates)
                      .arg(counts_.Duplicates == 1 ? u"a duplicate"_s : u"duplicates"_s)
                      .arg(counts_.Refused));
        return counts_.Refused == 0 && flushed ? 0 : 1;
    }

private:
    // Parsing that can start now, its outcome handled in its turn.
    void Queue(qint64 bytes, std::function<Parsed()> work)
    {
        while (lookahead_.Full())
            Handle(lookahead_.Pop());
        lookahead_.Push(bytes, std::move(work));
    }

    // A refusal found while the files are looked for, told in its turn.
    void Later(const QString& source, const QString& why, bool file = true)
    {
        Queue(0, [source, why, file] {
            return Parsed{source, Outcome<QList<formats::Candidate>>::Failure(why), file};
        });
    }

    void Handle(const Parsed& parsed)
    {
        if (parsed.File) {
            ++counts_.Files;
            progress_.Update(counts_);
        }
        if (!parsed.Candidates) {
            Refuse(parsed.Source, parsed.Candidates.Reason());
            return;
        }
        for (const formats::Candidate& candidate : parsed.Candidates.Value())
            Save(candidate, parsed.Source);
    }

    // Told after every save started before, or at once when none waits.
    void Tell(std::function<void()> what)
    {
        if (waiting_.empty()) {
            what();
            return;
        }
        waiting_.push_back({{}, std::move(what)});
        TellWaiting(Waits::Done);
    }

    enum class Waits { Done, All };

    // What waits to be told, in order: up to the first save not done yet,
    // or all of it. A bounded number of saves and lines wait at once.
    void TellWaiting(Waits waits)
    {
        constexpr qsizetype MostStarted = 4 * SaveBatch::ThreadsForMany;
        constexpr std::size_t MostWaiting = 1024;
        while (!waiting_.empty()) {
            if (waiting_.front().Saved && waits == Waits::Done && !batch_.FirstDone()
                && batch_.Started() < MostStarted && waiting_.size() < MostWaiting)
                return;
            const Told told = std::move(waiting_.front());
            waiting_.pop_front();
            if (told.Saved)
                told.Saved(batch_.TakeFirst());
            else
                told.Said();
        }
    }

    void Refuse(const QString& source, const QString& why)
    {
        Tell([this, source, why] { RefuseNow(source, why); });
    }

    void RefuseNow(const QString& source, const QString& why)
    {
        ++counts_.Refused;
        progress_.Update(counts_);
        progress_.Write(err_, u"larderwick: %1: %2\n"_s.arg(source, why));
    }

    // The entry `name` of the folder `folder` (AT_FDCWD for a path given),
    // shown as `path`, `depth` folders below the one named. A link is
    // followed; a folder reached before, through a link or by another name,
    // is not read again.
    void Entry(int folder, const QByteArray& name, const QByteArray& path, int depth)
    {
        const QString source = ShownArgument(path);
        // O_NONBLOCK: a pipe or device is not waited on.
        FileDescriptor file(::openat(folder, name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
        struct stat status {};
        if (!file.Valid() || ::fstat(file.Get(), &status) != 0) {
            Later(source, CannotRead(errno));
            return;
        }
        if (S_ISDIR(status.st_mode)) {
            const FolderId id{status.st_dev, status.st_ino};
            if (id == recipeFolder_)
                Later(source, u"it is the recipe folder itself; its recipes are in it already."_s, false);
            else if (depth > MaxFolderDepth)
                Later(source,
                      u"it lies more than %1 folders deep in the folder named, so it was not read."_s.arg(
                          MaxFolderDepth),
                      false);
            else if (visited_.insert(id).second)
                Folder(std::move(file), path, depth);
            return;
        }
        if (!S_ISREG(status.st_mode)) {
            Later(source,
                  u"it is %1, not a regular file, so it was left unread."_s.arg(KindOf(status.st_mode)));
            return;
        }
        File(std::move(file), status, path, source);
    }

    // Every entry but the hidden ones, in the order of their names.
    void Folder(FileDescriptor file, const QByteArray& path, int depth)
    {
        const QString source = ShownArgument(path);
        FolderStream stream(::fdopendir(file.Get()));
        if (!stream.Get()) {
            Later(source, CannotRead(errno), false);
            return;
        }
        file.Release();
        std::vector<QByteArray> names;
        const int error = ReadEntries(stream.Get(), [&](const dirent& entry) {
            if (!Hidden(entry.d_name))
                names.emplace_back(entry.d_name);
            return 0;
        });
        if (error != 0) {
            Later(source, CannotRead(error), false);
            return;
        }
        std::sort(names.begin(), names.end());
        const QByteArray prefix = path.endsWith('/') ? path : path + '/';
        for (const QByteArray& name : names)
            if (!PagesOwnFolder(name, names) && !RecipesOwnImage(name, names))
                Entry(::dirfd(stream.Get()), name, prefix + name, depth + 1);
    }

    // A regular file: a zip archive when its name or its first bytes say
    // so and no format takes it by name, read from the file a member at a
    // time; any other file whole.
    void File(FileDescriptor file, const struct stat& status, const QByteArray& path, const QString& source)
    {
        const int fd = file.Get();
        const QString name = ArgumentText(path.sliced(path.lastIndexOf('/') + 1));
        char head[4];
        const ssize_t got = ::pread(fd, head, sizeof head, 0);
        const bool zip = got > 0 && formats::LooksLikeZip(QByteArrayView(head, got));
        // A zip of a format of its own too large to read whole (a Paprika
        // archive with its photos) is read a member at a time as well.
        if ((!formats::ReadableByName(name) && (name.endsWith(u".zip"_s, Qt::CaseInsensitive) || zip))
            || (zip && status.st_size > formats::MaxImportBytes)) {
            ArchiveBudget budget;
            Archive(source, 1, budget,
                    [&](const formats::ArchiveLimits& limits, const formats::TakeMember& take) {
                        return formats::ForEachZipMember(fd, limits, take);
                    });
            return;
        }
        if (status.st_size > formats::MaxImportBytes) {
            Later(source, TooLarge(status.st_size));
            return;
        }
        // Read where it is parsed; a function is copied, so the file is shared.
        const auto opened = std::make_shared<FileDescriptor>(std::move(file));
        const qint64 size = status.st_size;
        Queue(size, [opened, size, source, name, options = options_] {
            const Outcome<QByteArray> bytes = ReadToEnd(opened->Get(), size);
            if (!bytes)
                return Parsed{source, Outcome<QList<formats::Candidate>>::Failure(bytes.Reason())};
            return Parsed{source, formats::Import(bytes.Value(), name, options)};
        });
    }

    using EachMember =
        std::function<Outcome<qsizetype>(const formats::ArchiveLimits&, const formats::TakeMember&)>;

    // The members of one archive, `level` archives deep, each as a file of
    // its own, shown as the archive and the member's name in quotes. The
    // name only tells the format; it never names a file here.
    void Archive(const QString& source, int level, ArchiveBudget& budget, const EachMember& each)
    {
        bool spent = false;
        const Outcome<qsizetype> read =
            each(formats::DefaultArchiveLimits, [&](const formats::ArchiveMember& member) {
                budget.Bytes -= member.Bytes.size();
                budget.Members -= 1;
                if (budget.Bytes < 0 || budget.Members < 0) {
                    spent = true;
                    return false;
                }
                if (ArchiversOwn(member.Name))
                    return true;
                const QString shown = u"%1 \"%2\""_s.arg(source, Shown(member.Name));
                if (!member.Refusal.isEmpty()) {
                    Later(shown, member.Refusal + u'.');
                    return true;
                }
                const qsizetype slash = member.Name.lastIndexOf(u'/');
                Bytes(member.Bytes, shown, member.Name.sliced(slash + 1), &budget, level);
                return true;
            });
        if (spent)
            Later(source,
                  u"it and the archives in it hold more than %1 files or %2 in all; the rest was not read."_s
                      .arg(formats::DefaultArchiveLimits.MaxMembers)
                      .arg(SizeText(formats::DefaultArchiveLimits.MaxTotalBytes, 0)),
                  false);
        else if (!read)
            Later(source, read.Reason(), false);
    }

    // A file's bytes, `level` archives deep: an archive, read here, or
    // recipes, parsed on a worker.
    void Bytes(const QByteArray& bytes, const QString& source, const QString& fileName, ArchiveBudget* budget,
               int level)
    {
        if (!formats::ReadableByName(fileName) && formats::LooksLikeZip(bytes)) {
            if (level >= MaxArchiveDepth) {
                Later(source,
                      u"it is an archive inside %1 others; archives are read %1 deep at most."_s.arg(
                          MaxArchiveDepth));
                return;
            }
            ArchiveBudget own;
            Archive(source, level + 1, budget ? *budget : own,
                    [&](const formats::ArchiveLimits& limits, const formats::TakeMember& take) {
                        return formats::ForEachZipMember(bytes, limits, take);
                    });
            return;
        }
        Queue(bytes.size(), [bytes, source, fileName, options = options_] {
            return Parsed{source, formats::Import(bytes, fileName, options)};
        });
    }

    void Save(const formats::Candidate& candidate, const QString& source)
    {
        using FileNames::Quoted;
        if (!candidate.Refusal.isEmpty()) {
            Refuse(source, candidate.Refusal + u" It was not imported."_s);
            return;
        }
        if (!candidate.Type) {
            QStringList names;
            for (const DishType& row : DishTypeTable)
                names.append(row.DisplayName);
            Refuse(source,
                   u"\"%1\" says no dish type this program knows; give --type with one of %2. It was not "
                   "imported."_s.arg(Shown(candidate.Record.RecipeName), names.join(u", "_s)));
            return;
        }
        const QString& fileName = candidate.FileName;
        const QStringList notes = NoteTexts(candidate.Notes);
        std::string key = ContentKeyOf(candidate.Type, candidate.Record);
        // What a save started and not yet told may change is known only
        // once it is told: the files of its names, what this run saved and
        // what the folder holds.
        const bool findsSame = !allowDuplicates_ && !candidate.ExactName;
        if (batch_.MeetsStarted(fileName) || (findsSame && startedKeys_.contains(key)))
            TellWaiting(Waits::All);
        // An existing file of the recipe keeps its own name.
        const Outcome<QString> existing = batch_.ExistingFileFor(fileName);
        if (!existing) {
            Refuse(source, existing.Reason());
            return;
        }
        const QString target = existing.Value().isEmpty() ? fileName : existing.Value();
        if (!allowDuplicates_) {
            // A recipe of this program's own export carries its file's name,
            // and a folder restored from it has every file back, however
            // alike: it is the same recipe only as the file of that name.
            const Outcome<QString> same = !candidate.ExactName ? contents_.Find(key)
                : !existing.Value().isEmpty() && contents_.Holds(target, candidate.Type, key)
                ? Outcome<QString>(target)
                : Outcome<QString>(QString());
            if (!same) {
                Refuse(source, same.Reason());
                return;
            }
            if (!same.Value().isEmpty()) {
                Tell([this, name = candidate.Record.RecipeName, source, same = same.Value()] {
                    ++counts_.Duplicates;
                    progress_.Update(counts_);
                    progress_.Write(out_,
                                    u"Skipped \"%1\" from %2: the same recipe is in %3.\n"_s.arg(
                                        Shown(name), source, Quoted(same)));
                });
                return;
            }
        }
        if (const auto earlier = importedFrom_.constFind(target); earlier != importedFrom_.cend()) {
            Refuse(source,
                   u"%1 was imported from %2 before in this run; this one was not imported."_s.arg(
                       Quoted(target), *earlier));
            return;
        }
        if (!existing.Value().isEmpty() && !replace_) {
            Refuse(source,
                   u"%1 is already in the recipe folder; it was left as it is and this one "
                   "was not imported (--replace replaces it)."_s.arg(Quoted(target)));
            return;
        }
        // Even without --replace, a file that appeared since the look
        // goes to the trash rather than being lost.
        batch_.Start(fileName, candidate.Record, candidate.ExactName);
        startedKeys_.insert(key);
        waiting_.push_back({[this, source, notes, key = std::move(key),
                             type = candidate.Type](const Outcome<WriteReport>& written) {
                                startedKeys_.erase(startedKeys_.find(key));
                                Saved(written, source, notes, key, type);
                            },
                            {}});
        TellWaiting(Waits::Done);
    }

    void Saved(const Outcome<WriteReport>& written, const QString& source, const QStringList& notes,
               const std::string& key, const DishType* type)
    {
        using FileNames::Quoted;
        if (!written) {
            RefuseNow(source, written.Reason() + u" It was not imported."_s);
            return;
        }
        importedFrom_.insert(written.Value().FileName, source);
        contents_.Add(key, written.Value().FileName, type);
        ++counts_.Imported;
        progress_.Update(counts_);
        QString lines = u"Imported %1 from %2.\n"_s.arg(Quoted(written.Value().FileName), source);
        for (const QString& note : notes)
            lines += u"  "_s + note + u'\n';
        if (!written.Value().Warning.isEmpty())
            lines += u"  "_s + written.Value().Warning + u'\n';
        progress_.Write(out_, lines);
    }

    const formats::ImportOptions options_;
    const bool replace_;
    const bool allowDuplicates_;
    std::FILE* out_;
    std::FILE* err_;
    const RecipeStore store_;
    SaveBatch batch_;
    FolderContents contents_;
    Progress progress_;
    Counts counts_;
    // Last, so that its threads stop before anything they use goes.
    Lookahead lookahead_;
    // What this run saved, with where it came from.
    QHash<QString, QString> importedFrom_;
    // What waits to be told behind a save not told yet: a save, whose
    // outcome is taken from the batch in turn, or what was said.
    struct Told {
        std::function<void(const Outcome<WriteReport>&)> Saved;
        std::function<void()> Said;
    };
    std::deque<Told> waiting_;
    // The content keys of the saves waiting.
    std::unordered_multiset<std::string> startedKeys_;
    std::set<FolderId> visited_;
    FolderId recipeFolder_{};
};

} // namespace

int RunImport(int argc, const char* const argv[], std::FILE* out, std::FILE* err)
{
    Arguments arguments;
    if (const auto stop = Start(argc, argv, {Help, Type, {"--replace", false}, {"--allow-duplicates", false}},
                                ImportUsage, out, err, arguments))
        return *stop;
    const Outcome<const DishType*> type = TypeOption(arguments);
    if (!type)
        return UsageError(err, u"import: "_s + type.Reason(), "import");
    if (arguments.Rest().isEmpty())
        return UsageError(err, u"import: give at least one file to import"_s, "import");
    if (arguments.Rest().count("-") > 1)
        return UsageError(err, u"import: standard input (\"-\") can be read once"_s, "import");
    formats::ImportOptions options;
    options.Type = type.Value();

    Importer importer(options, arguments.Has("--replace"), arguments.Has("--allow-duplicates"), out, err);
    for (const QByteArray& path : arguments.Rest()) {
        if (path == "-")
            importer.StandardInput();
        else
            importer.Path(path);
    }
    return importer.Finish();
}

} // namespace larderwick::cli
