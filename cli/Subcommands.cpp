#include "Arguments.h"
#include "Cli.h"
#include "Console.h"
#include "Folding.h"
#include "Formats.h"
#include "OutputFile.h"
#include "Paper.h"
#include "Pieces.h"
#include "Recipes.h"
#include "Windows1252.h"

#include <QSet>

#include <algorithm>
#include <array>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include <sched.h>
#include <string.h>

using namespace Qt::StringLiterals;

namespace larderwick::cli {

namespace {

// One line of list and search: the file name, a tab, the recipe name, each
// as one line of visible characters.
QString RecipeLine(const QString& fileName, const QString& recipeName)
{
    return Shown(fileName) + u'\t' + (recipeName.isEmpty() ? QString() : Shown(recipeName));
}

// RecipeLine of a listed file's name and its recipe name's bytes, as a
// line of UTF-8 put after `to`, made straight from the bytes when both show
// as they are, as most names do: a file name that is UTF-8 with no control
// character, a recipe name with none of the code page's controls or the
// letters between 0x80 and 0x9F, each byte of which is its own character.
void AppendRecipeLine(QByteArray& to, QByteArrayView fileName, QByteArrayView recipeName)
{
    const auto* name = reinterpret_cast<const unsigned char*>(fileName.data());
    bool plain = FileNames::IsValidUtf8(fileName);
    for (qsizetype i = 0; plain && i < fileName.size(); ++i)
        plain = name[i] >= 0x20 && name[i] != 0x7F
            && !(name[i] == 0xC2 && i + 1 < fileName.size() && name[i + 1] < 0xA0);
    for (const char c : recipeName)
        plain = plain && ((c >= 0x20 && c < 0x7F) || static_cast<unsigned char>(c) >= 0xA0);
    if (!plain) {
        to += (RecipeLine(FileNames::FromBytes(fileName), Windows1252::Decode(recipeName)) + u'\n').toUtf8();
        return;
    }
    const qsizetype start = to.size();
    to.resize(start + fileName.size() + 2 * recipeName.size() + 2);
    char* at = std::copy(fileName.begin(), fileName.end(), to.data() + start);
    *at++ = '\t';
    for (const char c : recipeName) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            *at++ = c;
        } else {
            *at++ = char(0xC0 | (byte >> 6));
            *at++ = char(0x80 | (byte & 0x3F));
        }
    }
    *at++ = '\n';
    to.truncate(at - to.data());
}

// The records of the listed files, in their order; a file that cannot be
// read has its reason written to `err` and is left out.
struct ReadRecipes {
    std::vector<std::optional<RecipeRecord>> Records;
    bool AllRead = true;
};

ReadRecipes ReadAll(const RecipeStore& store, const RecipeFiles& files, std::FILE* err)
{
    ReadRecipes read;
    read.Records.resize(size_t(files.size()));
    std::vector<QString> failures(size_t(files.size()));
    ReadEach(store, files, [&](qsizetype i, Outcome<RecipeRecord> record) {
        if (record)
            read.Records[size_t(i)] = std::move(record).Value();
        else
            failures[size_t(i)] = record.Reason();
    });
    read.AllRead = SayFailures(err, failures);
    return read;
}

// --- list ---------------------------------------------------------------

const char* const ListUsage = "Usage: larderwick list [--type TYPE]\n"
                              "Lists the recipes in the current folder, one a line: the file name, a tab\n"
                              "and the recipe name, dish type by dish type.\n"
                              "\n"
                              "Options:\n";

std::string ListHelpText()
{
    return std::string(ListUsage) + TypeHelp + HelpHelp;
}

int RunList(int argc, const char* const argv[], std::FILE* out, std::FILE* err)
{
    static const std::string usage = ListHelpText();
    Arguments arguments;
    if (const auto stop = Start(argc, argv, {Help, Type}, usage.c_str(), out, err, arguments))
        return *stop;
    const Outcome<const DishType*> type = TypeOption(arguments);
    if (!type)
        return UsageError(err, u"list: "_s + type.Reason(), "list");
    if (!arguments.Rest().isEmpty())
        return UsageError(
            err, u"list: unexpected argument \"%1\""_s.arg(ShownArgument(arguments.Rest().first())), "list");

    const RecipeStore store = RecipeStore::WorkingDirectory();
    const Outcome<RecipeFiles> listed = ListFiles(store, type.Value());
    if (!listed) {
        Error(err, listed.Reason());
        return 1;
    }
    const RecipeFiles& files = listed.Value();
    // A block of files at a time, read side by side and printed in order,
    // so the memory held does not grow with the folder. Only the recipe
    // name becomes text.
    constexpr qsizetype Block = 4096;
    std::vector<QByteArray> lines(std::size_t(std::min(Block, files.size())));
    std::vector<QString> failures(lines.size());
    bool allRead = true;
    for (qsizetype first = 0; first < files.size(); first += Block) {
        const qsizetype count = std::min(Block, files.size() - first);
        InParallel(count, [&]() -> std::function<void(qsizetype)> {
            return [&, reader = RecipeFileReader(store)](qsizetype k) mutable {
                const RecipeFile file = files[first + k];
                const Outcome<RecipeItemBytes> read = reader.ReadItems(*file.Listing, file.Row);
                if (read)
                    lines[std::size_t(k)] =
                        (RecipeLine(file.FileName(), Windows1252::Decode(read.Value()[0])) + u'\n').toUtf8();
                else
                    failures[std::size_t(k)] = read.Reason();
            };
        });
        for (qsizetype k = 0; k < count; ++k) {
            if (QString& failure = failures[std::size_t(k)]; !failure.isEmpty()) {
                Error(err, std::exchange(failure, QString()));
                allRead = false;
            } else {
                const QByteArray line = std::exchange(lines[std::size_t(k)], QByteArray());
                std::fwrite(line.constData(), 1, size_t(line.size()), out);
            }
        }
    }
    return allRead ? 0 : 1;
}

// --- show ---------------------------------------------------------------

const char* const ShowUsage = "Usage: larderwick show NAME\n"
                              "Shows one recipe as text. NAME is a file name (\"Apple Pie.des\") or a\n"
                              "recipe name (\"Apple Pie\"), letter case and accents ignored when no name\n"
                              "matches exactly; a recipe name several recipes have lists them instead.\n"
                              "\n"
                              "Options:\n"
                              "  -h, --help      show this help and exit\n";

// A field's line breaks, a bare LF or a lone CR, as lines.
QString AsLines(const QString& field)
{
    QString text = field;
    text.replace(u'\r', u'\n');
    return text;
}

void PrintRecipe(std::FILE* out, const RecipeFile& file, const RecipeRecord& record)
{
    QString text = Shown(record.RecipeName) + u'\n';
    text +=
        u"Dish type: %1\nFile: %2\n\nIngredients:\n"_s.arg(Shown(record.TypeOfDish), Shown(file.FileName()));
    if (!record.Ingredients.isEmpty())
        text += AsLines(record.Ingredients) + u'\n';
    text += u"\nDirections:\n"_s;
    if (!record.Directions.isEmpty())
        text += AsLines(record.Directions) + u'\n';
    Print(out, text);
}

int RunShow(int argc, const char* const argv[], std::FILE* out, std::FILE* err)
{
    Arguments arguments;
    if (const auto stop = Start(argc, argv, {Help}, ShowUsage, out, err, arguments))
        return *stop;
    if (arguments.Rest().size() != 1)
        return UsageError(err,
                          arguments.Rest().isEmpty()
                              ? u"show: give the name of one recipe"_s
                              : u"show: unexpected argument \"%1\""_s.arg(ShownArgument(arguments.Rest()[1])),
                          "show");
    const QString name = ArgumentText(arguments.Rest().first());

    const RecipeStore store = RecipeStore::WorkingDirectory();
    const Outcome<RecipeFiles> listed = ListFiles(store, nullptr);
    if (!listed) {
        Error(err, listed.Reason());
        return 1;
    }
    const RecipeFiles& files = listed.Value();
    for (qsizetype i = 0; i < files.size(); ++i) {
        const RecipeFile file = files[i];
        if (const QString fileName = file.FileName(); fileName == name || Shown(fileName) == name) {
            const Outcome<RecipeRecord> record = store.ReadRecipe(fileName);
            if (!record) {
                Error(err, record.Reason());
                return 1;
            }
            PrintRecipe(out, file, record.Value());
            return 0;
        }
    }

    // By recipe name: exactly, else letter case and accents ignored.
    const ReadRecipes read = ReadAll(store, files, err);
    const QString folded = FoldForSearch(name);
    QList<qsizetype> exact;
    QList<qsizetype> loose;
    for (qsizetype i = 0; i < files.size(); ++i) {
        const auto& record = read.Records[size_t(i)];
        if (!record)
            continue;
        if (record->RecipeName == name)
            exact.append(i);
        else if (FoldForSearch(record->RecipeName) == folded)
            loose.append(i);
    }
    const QList<qsizetype>& found = exact.isEmpty() ? loose : exact;
    if (found.isEmpty()) {
        Error(err, u"no recipe file or recipe is named \"%1\"."_s.arg(Shown(name)));
        return 1;
    }
    if (found.size() > 1) {
        Error(
            err,
            u"%1 recipes are named \"%2\"; show one by its file name:"_s.arg(found.size()).arg(Shown(name)));
        for (const qsizetype i : found)
            PrintLine(err, RecipeLine(files[i].FileName(), read.Records[size_t(i)]->RecipeName));
        return 1;
    }
    PrintRecipe(out, files[found.first()], *read.Records[size_t(found.first())]);
    return read.AllRead ? 0 : 1;
}

// --- search -------------------------------------------------------------

enum class Match : char { None, Text, Name };

// Names as a listing takes them, a batch at a time in the order taken, and
// what a search found in their files.
struct SearchBatch {
    static constexpr std::size_t Size = 64;
    // Room made at once for names and lines of the usual lengths, not grown
    // a step at a time.
    SearchBatch()
    {
        Names.reserve(Size * 40);
        Listed.reserve(Size);
        Matches.reserve(Size);
        LineEnds.reserve(Size);
        Lines.reserve(Size * 64);
    }
    // Each name's bytes after a byte that counts them, and whether it is
    // one of the files searched.
    std::string Names;
    std::vector<char> Listed;
    std::vector<Match> Matches;
    // The lines of the matches one after another, and where each name's
    // line ends, at the last one's end for a name that has none.
    QByteArray Lines;
    std::vector<qsizetype> LineEnds;
    // The batch's files that could not be read: the name's place, why.
    std::vector<std::pair<std::size_t, QString>> Failures;
};
static_assert(FileNames::MaxBytes <= 0xFF);

// The batches handed from the listing to the threads that search them.
class SearchQueue {
public:
    void Put(std::unique_ptr<SearchBatch> batch)
    {
        const std::lock_guard lock(mutex_);
        batches_.push_back(std::move(batch));
        added_.notify_one();
    }

    // No more batches come; when `drop`, none that are left is searched.
    void Close(bool drop)
    {
        const std::lock_guard lock(mutex_);
        closed_ = true;
        dropped_ = drop;
        added_.notify_all();
    }

    // The next batch not yet taken, once there is one; null when all are.
    SearchBatch* Next()
    {
        std::unique_lock lock(mutex_);
        added_.wait(lock, [this] { return next_ < batches_.size() || closed_; });
        if (dropped_ || next_ == batches_.size())
            return nullptr;
        return batches_[next_++].get();
    }

    // Every batch, once all are searched.
    const std::vector<std::unique_ptr<SearchBatch>>& All() const { return batches_; }

private:
    std::mutex mutex_;
    std::condition_variable added_;
    std::vector<std::unique_ptr<SearchBatch>> batches_;
    std::size_t next_ = 0;
    bool closed_ = false;
    bool dropped_ = false;
};

// Gives this thread a table of descriptors of its own, a copy of the
// process's: threads that open and close files in one table wait on its
// lock for each, which costs more than reading a small file. Descriptors
// opened before are in the copy. Refused, the shared table serves, only
// slower. The thread sanitizer takes a descriptor's number for one file on
// every thread, so under it the table stays shared.
void OwnDescriptorTable()
{
#ifndef __SANITIZE_THREAD__
    ::unshare(CLONE_FILES);
#endif
}

const char* const SearchUsage = "Usage: larderwick search WORD... [--type TYPE]\n"
                                "Lists the recipes whose name, ingredients or directions hold every word,\n"
                                "letter case and accents ignored (\"creme\" finds \"Crème brûlée\"): those\n"
                                "whose name holds them all first, then the others, one a line as list gives\n"
                                "them. A word in quotes with blanks in it is found as a whole.\n"
                                "\n"
                                "Options:\n";

std::string SearchHelpText()
{
    return std::string(SearchUsage) + TypeHelp + HelpHelp;
}

int RunSearch(int argc, const char* const argv[], std::FILE* out, std::FILE* err)
{
    static const std::string usage = SearchHelpText();
    Arguments arguments;
    if (const auto stop = Start(argc, argv, {Help, Type}, usage.c_str(), out, err, arguments))
        return *stop;
    const Outcome<const DishType*> type = TypeOption(arguments);
    if (!type)
        return UsageError(err, u"search: "_s + type.Reason(), "search");
    if (arguments.Rest().isEmpty())
        return UsageError(err, u"search: give at least one word"_s, "search");
    QStringList words;
    for (const QByteArray& argument : arguments.Rest()) {
        const QString word = FoldForSearch(ArgumentText(argument));
        if (word.isEmpty())
            return UsageError(
                err, u"search: \"%1\" holds nothing to search for"_s.arg(ShownArgument(argument)), "search");
        words.append(word);
    }

    // The words in UTF-8, sought in each file's bytes as they fold to UTF-8.
    // A word with a lone surrogate in it is in no file's text.
    std::vector<FoldedWord> sought;
    bool findable = true;
    for (const QString& word : words) {
        findable = findable && word.isValidUtf16();
        sought.emplace_back(word.toUtf8());
    }
    // Each word in the name, else in another item searched; no word is
    // found across two items.
    const auto matchOf = [&](const RecipeItemBytes& items, std::string& scratch) {
        constexpr std::size_t NameItem = ItemOf(&RecipeRecord::RecipeName);
        Match match = Match::Name;
        for (const FoldedWord& word : sought) {
            if (word.FoundIn(items[NameItem], scratch))
                continue;
            bool found = false;
            for (std::size_t item = 0; item < RecipeItems.size() && !found; ++item)
                found = item != NameItem && RecipeItems[item].Searched && word.FoundIn(items[item], scratch);
            if (!found)
                return Match::None;
            match = Match::Text;
        }
        return match;
    };

    // The files are read on several threads as the listing takes their
    // names, while it goes on and while it sorts them; each match's line is
    // made on the thread that read its file.
    const RecipeStore store = RecipeStore::WorkingDirectory();
    SearchQueue queue;
    const auto search = [&] {
        RecipeFileReader reader(store);
        std::string scratch;
        while (SearchBatch* batch = queue.Next()) {
            std::size_t at = 0;
            for (std::size_t j = 0; j < batch->Listed.size(); ++j) {
                const QByteArrayView name(batch->Names.data() + at + 1,
                                          static_cast<unsigned char>(batch->Names[at]));
                at += 1 + std::size_t(name.size());
                Match match = Match::None;
                if (batch->Listed[j]) {
                    const Outcome<RecipeItemBytes> read = reader.ReadItemsAsTaken(name);
                    if (!read)
                        batch->Failures.emplace_back(j, read.Reason());
                    else if (findable)
                        match = matchOf(read.Value(), scratch);
                    if (match != Match::None)
                        AppendRecipeLine(batch->Lines, name, read.Value()[ItemOf(&RecipeRecord::RecipeName)]);
                }
                batch->Matches.push_back(match);
                batch->LineEnds.push_back(batch->Lines.size());
            }
        }
    };
    std::vector<std::thread> helpers;
    const unsigned threads = formats::WorkerThreads();
    for (unsigned t = 1; t < threads; ++t)
        helpers.emplace_back([&] {
            OwnDescriptorTable();
            search();
        });
    auto batch = std::make_unique<SearchBatch>();
    const Outcome<RecipeFiles> listed =
        ListFiles(store, type.Value(), [&](QByteArrayView name, bool searched) {
            batch->Names += char(name.size());
            batch->Names.append(name.data(), std::size_t(name.size()));
            batch->Listed.push_back(searched);
            if (batch->Listed.size() == SearchBatch::Size) {
                queue.Put(std::move(batch));
                batch = std::make_unique<SearchBatch>();
            }
        });
    if (!batch->Listed.empty())
        queue.Put(std::move(batch));
    queue.Close(!listed);
    search();
    for (std::thread& helper : helpers)
        helper.join();
    if (!listed) {
        Error(err, listed.Reason());
        return 1;
    }

    // Each file's batch and place in it, by its place among the names
    // handed on. Every batch but the last is full.
    const RecipeFiles& files = listed.Value();
    const std::vector<std::unique_ptr<SearchBatch>>& batches = queue.All();
    bool allRead = true;
    if (std::any_of(batches.begin(), batches.end(), [](const auto& b) { return !b->Failures.empty(); })) {
        std::vector<qsizetype> fileAt(batches.size() * SearchBatch::Size);
        for (qsizetype i = 0; i < files.size(); ++i)
            fileAt[std::size_t(files.HandedPlace(i))] = i;
        std::vector<QString> failures(std::size_t(files.size()));
        for (std::size_t b = 0; b < batches.size(); ++b)
            for (const auto& [place, reason] : batches[b]->Failures)
                failures[std::size_t(fileAt[b * SearchBatch::Size + place])] = reason;
        allRead = SayFailures(err, failures);
    }
    // The lines in parts of the files' order, those whose recipe name holds
    // every word first, each part's block made on a worker and written as
    // soon as those before it are: copying lines from all over memory is
    // mostly waiting on it. Parts are large, as each one handed over waits
    // for a thread to wake, which on a busy machine takes longer than the
    // copying.
    constexpr qsizetype Part = 8192;
    constexpr qsizetype Window = 16;
    const qsizetype parts = (files.size() + Part - 1) / Part;
    std::vector<QByteArray> blocks(static_cast<std::size_t>(Window));
    InOrder(
        2 * parts, Window,
        [&]() -> std::function<void(qsizetype)> {
            return [&](qsizetype b) {
                const Match wanted = b < parts ? Match::Name : Match::Text;
                QByteArray& block = blocks[std::size_t(b % Window)];
                const qsizetype first = b % parts * Part;
                for (qsizetype i = first; i < std::min(first + Part, files.size()); ++i) {
                    const std::size_t place = std::size_t(files.HandedPlace(i));
                    const SearchBatch& found = *batches[place / SearchBatch::Size];
                    const std::size_t j = place % SearchBatch::Size;
                    if (found.Matches[j] != wanted)
                        continue;
                    const qsizetype start = j > 0 ? found.LineEnds[j - 1] : 0;
                    block.append(found.Lines.constData() + start, found.LineEnds[j] - start);
                }
            };
        },
        [&](qsizetype b) {
            QByteArray& block = blocks[std::size_t(b % Window)];
            std::fwrite(block.constData(), 1, std::size_t(block.size()), out);
            block.resize(0);
            return true;
        });
    return allRead ? 0 : 1;
}

// --- export -------------------------------------------------------------

// An export made and handed on a batch of files at a time, so the memory
// held does not grow with the folder: batches read and put in the format
// side by side, and passed to the writer in the files' order. A file that
// cannot be read is told once, however many runs read it, and left out.
class ExportPass {
public:
    ExportPass(const RecipeStore& store, const RecipeFiles& files, formats::ExportFormat format,
               std::FILE* err)
        : store_(store),
          files_(files),
          format_(format),
          err_(err),
          told_(std::size_t(files.size()))
    {}

    // Every recipe to `write`, or to none when null, to see whether the
    // format takes them all. Gives the first recipe the format refuses; the
    // rest are still read, so every unreadable file is told.
    Outcome<void> Run(const PartWriter* write)
    {
        // Batches of recipes, each made into one run of bytes on a worker
        // and written as soon as those before it are: the writing overlaps
        // the making, and at most Window batches are held. The window is a
        // few batches a worker deep, so one slow batch does not stop the rest.
        constexpr qsizetype Batch = 64;
        constexpr qsizetype Window = 48;
        struct Made {
            // Each recipe's text after a separator.
            QByteArray Bytes;
            qsizetype Count = 0;
            // The files that could not be read: their index and why.
            std::vector<std::pair<qsizetype, QString>> Failures;
            // The first recipe the format refuses; Bytes holds those before it.
            std::optional<QString> Refusal;
        };
        const formats::ExportFraming framing = formats::FramingOf(format_);
        std::vector<Made> slots(static_cast<std::size_t>(Window));
        std::optional<QString> refused;
        bool gaveUp = false;
        exported_ = 0;
        bool writing = write && (*write)(framing.Head);
        InOrder((files_.size() + Batch - 1) / Batch, Window,
                [&]() -> std::function<void(qsizetype)> {
                    return [&, reader = RecipeFileReader(store_)](qsizetype b) mutable {
                        Made& made = slots[std::size_t(b % Window)];
                        for (qsizetype i = b * Batch; i < std::min((b + 1) * Batch, files_.size()); ++i) {
                            const RecipeFile file = files_[i];
                            Outcome<RecipeRecord> record = Read(reader, file);
                            if (!record) {
                                made.Failures.emplace_back(i, record.Reason());
                                continue;
                            }
                            if (made.Refusal)
                                continue;
                            const Outcome<QByteArray> piece = formats::ExportRecipe(
                                format_, {file.Type, std::move(record).Value(), file.FileName()});
                            if (!piece) {
                                made.Refusal = piece.Reason();
                                continue;
                            }
                            made.Bytes += framing.Separator;
                            made.Bytes += piece.Value();
                            ++made.Count;
                        }
                    };
                },
                [&](qsizetype b) {
                    Made& made = slots[std::size_t(b % Window)];
                    for (const auto& [index, reason] : made.Failures) {
                        if (!told_[std::size_t(index)]) {
                            Error(err_, reason);
                            told_[std::size_t(index)] = true;
                        }
                        allRead_ = false;
                    }
                    if (!refused && made.Count > 0) {
                        const QByteArrayView bytes =
                            QByteArrayView(made.Bytes).sliced(exported_ == 0 ? framing.Separator.size() : 0);
                        writing = writing && (*write)(bytes);
                        exported_ += made.Count;
                    }
                    if (made.Refusal && !refused) {
                        refused = made.Refusal;
                        writing = false;
                    }
                    // Its room kept for the batch that takes the slot next.
                    made.Bytes.resize(0);
                    made.Count = 0;
                    made.Failures.clear();
                    made.Refusal.reset();
                    // A write that failed has given the file up.
                    gaveUp = write && !writing && !refused;
                    return !gaveUp;
                });
        if (gaveUp)
            return {};
        if (refused) {
            refused_ = true;
            return Outcome<void>::Failure(*refused);
        }
        if (writing)
            (*write)(exported_ > 0 ? framing.Tail : framing.EmptyTail);
        return {};
    }

    qsizetype Exported() const { return exported_; }
    bool AllRead() const { return allRead_; }
    bool Refused() const { return refused_; }

private:
    const RecipeStore& store_;
    const RecipeFiles& files_;
    formats::ExportFormat format_;
    std::FILE* err_;
    std::vector<bool> told_;
    qsizetype exported_ = 0;
    bool allRead_ = true;
    bool refused_ = false;
};

const char* const ExportUsage =
    "Usage: larderwick export --format FORMAT [--type TYPE] [--output FILE [--force]]\n"
    "Writes the recipes of the current folder in another format, to standard\n"
    "output or to FILE (\"-\" is standard output):\n";

const char* const ExportOptions = "  -o, --output FILE\n"
                                  "                  write to FILE, which must not exist yet\n"
                                  "  --force         replace FILE when it is a regular file; it keeps its\n"
                                  "                  permissions\n";

// The formats an export writes, as "json, mealmaster, markdown or pdf".
std::string ExportedNames()
{
    std::vector<std::string_view> names;
    for (const formats::Format& format : formats::Formats())
        if (!format.ExportSummary.empty())
            names.push_back(format.Name);
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i)
        text.append(i == 0 ? "" : i + 1 == names.size() ? " or " : ", ").append(names[i]);
    return text;
}

std::string ExportHelpText()
{
    std::string text(ExportUsage);
    for (const formats::Format& format : formats::Formats()) {
        if (format.ExportSummary.empty())
            continue;
        std::string name(format.Name);
        name.resize(std::max<std::size_t>(name.size() + 1, 16), ' ');
        text.append("  ").append(name).append(format.ExportSummary).append("\n");
    }
    return text + "\nOptions:\n  -f, --format FORMAT\n                  " + ExportedNames() + "\n"
        + ExportOptions + TypeHelp + HelpHelp;
}

// Pages are laid out whole, a page break needing the recipes around it, and
// an archive has its directory at the end, so these are made from every
// record at once rather than streamed.
int ExportWhole(const RecipeStore& store, const RecipeFiles& files, const std::optional<QByteArray>& path,
                bool force, std::FILE* out, std::FILE* err,
                const std::function<Outcome<QByteArray>(const QList<formats::ExportItem>&)>& make)
{
    ReadRecipes read = ReadAll(store, files, err);
    QList<formats::ExportItem> items;
    items.reserve(files.size());
    for (qsizetype i = 0; i < files.size(); ++i)
        if (auto& record = read.Records[size_t(i)])
            items.append({files[i].Type, std::move(*record), files[i].FileName()});
    read.Records.clear();
    const Outcome<QByteArray> made = make(items);
    if (!made) {
        Error(err, made.Reason() + u" Nothing was exported."_s);
        return 1;
    }
    const QByteArray& bytes = made.Value();
    if (path) {
        const Outcome<QString> written =
            WriteOutputFile(*path, bytes, force ? Existing::Replace : Existing::Keep);
        if (!written) {
            Error(err, written.Reason());
            return 1;
        }
        if (!written.Value().isEmpty())
            Error(err, written.Value());
        PrintLine(out,
                  u"Exported %1 %2 to %3."_s.arg(items.size())
                      .arg(items.size() == 1 ? u"recipe"_s : u"recipes"_s, ShownArgument(*path)));
        return read.AllRead ? 0 : 1;
    }
    // A write that failed is told when the program ends.
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), out);
    return read.AllRead ? 0 : 1;
}

int RunExport(int argc, const char* const argv[], std::FILE* out, std::FILE* err)
{
    static const std::string usage = ExportHelpText();
    Arguments arguments;
    if (const auto stop = Start(
            argc, argv, {Help, Type, {"--format", true, "-f"}, {"--output", true, "-o"}, {"--force", false}},
            usage.c_str(), out, err, arguments))
        return *stop;
    const Outcome<const DishType*> type = TypeOption(arguments);
    if (!type)
        return UsageError(err, u"export: "_s + type.Reason(), "export");
    if (!arguments.Rest().isEmpty())
        return UsageError(
            err, u"export: unexpected argument \"%1\""_s.arg(ShownArgument(arguments.Rest().first())),
            "export");
    const QString names = QString::fromStdString(ExportedNames());
    if (!arguments.Has("--format"))
        return UsageError(err, u"export: give --format "_s + names, "export");
    const formats::Format* format = formats::FindFormat(arguments.Value("--format"));
    if (!format || format->ExportSummary.empty())
        return UsageError(err,
                          u"export: \"%1\" is not a format; give %2"_s.arg(
                              ShownArgument(arguments.Value("--format")), names),
                          "export");
    const bool toFile = arguments.Has("--output") && arguments.Value("--output") != "-";
    if (arguments.Has("--force") && !arguments.Has("--output"))
        return UsageError(err, u"export: --force goes with --output"_s, "export");
    if (toFile && arguments.Value("--output").isEmpty())
        return UsageError(err, u"export: --output needs a file name"_s, "export");

    const RecipeStore store = RecipeStore::WorkingDirectory();
    const Outcome<RecipeFiles> listed = ListFiles(store, type.Value());
    if (!listed) {
        Error(err, listed.Reason());
        return 1;
    }
    const RecipeFiles& files = listed.Value();
    const std::optional<QByteArray> wholePath =
        toFile ? std::optional(arguments.Value("--output")) : std::nullopt;
    // The one format without a writer of its own: pages, made by printing.
    if (!format->Writer)
        return ExportWhole(store, files, wholePath, arguments.Has("--force"), out, err,
                           [](const QList<formats::ExportItem>& items) -> Outcome<QByteArray> {
                               QByteArray bytes = RecipesPdf(items);
                               if (bytes.isEmpty())
                                   return Outcome<QByteArray>::Failure(u"the pages could not be made."_s);
                               return bytes;
                           });
    const formats::ExportFormat exportFormat = *format->Writer;
    if (formats::IsArchive(exportFormat))
        return ExportWhole(store, files, wholePath, arguments.Has("--force"), out, err,
                           [&](const QList<formats::ExportItem>& items) {
                               return formats::ExportArchive(exportFormat, items);
                           });
    ExportPass pass(store, files, exportFormat, err);

    if (toFile) {
        const QByteArray path = arguments.Value("--output");
        const Outcome<QString> written = WriteOutputFile(
            path, [&](const PartWriter& write) { return pass.Run(&write); },
            arguments.Has("--force") ? Existing::Replace : Existing::Keep);
        if (!written) {
            Error(err, written.Reason() + (pass.Refused() ? u" Nothing was exported."_s : QString()));
            return 1;
        }
        if (!written.Value().isEmpty())
            Error(err, written.Value());
        PrintLine(out,
                  u"Exported %1 %2 to %3."_s.arg(pass.Exported())
                      .arg(pass.Exported() == 1 ? u"recipe"_s : u"recipes"_s, ShownArgument(path)));
        return pass.AllRead() ? 0 : 1;
    }

    // Standard output cannot take back what it was given, so a format that
    // can refuse a recipe is first made without a byte written.
    if (exportFormat == formats::ExportFormat::MealMaster) {
        if (const Outcome<void> checked = pass.Run(nullptr); !checked) {
            Error(err, checked.Reason() + u" Nothing was exported."_s);
            return 1;
        }
    }
    // An empty part may have no bytes at all to point to, which fwrite may not be given.
    const PartWriter write = [&](QByteArrayView part) {
        return part.isEmpty() || std::fwrite(part.data(), 1, size_t(part.size()), out) == size_t(part.size());
    };
    // A write that failed is told when the program ends.
    const Outcome<void> exported = pass.Run(&write);
    if (!exported && !std::ferror(out)) {
        // A recipe changed since the check.
        Error(err, exported.Reason() + u" The export stopped before it."_s);
        return 1;
    }
    return pass.AllRead() ? 0 : 1;
}

constexpr std::array<Subcommand, 7> Table{{
    {"list", "list the recipes: file name and recipe name", &RunList},
    {"show", "show one recipe as text", &RunShow},
    {"search", "list the recipes that hold every word given", &RunSearch},
    {"export", "write the recipes in another format, or as a PDF", &RunExport},
    {"import", "save recipes from web pages and other programs' files", &RunImport},
    {"print", "print whole recipes on the default printer", &RunPrint},
    {"duplicates", "list the recipes that are likely the same as another", &RunDuplicates},
}};

} // namespace

std::span<const Subcommand> Subcommands()
{
    return Table;
}

} // namespace larderwick::cli
