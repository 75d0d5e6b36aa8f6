// The subcommands on a large collection, each against its floor in the same
// run (medians of several runs, warm page cache), with a verdict a goal:
//  - search for one word and for three, over 100,000 recipe files of 0.5 to
//    2 KB, against reading every byte of those files with plain POSIX calls
//    on as many threads as the search uses (the floor; goal 1.3 times), and
//    against `rg -il` (or `grep -rliF` where there is no rg) for the one
//    word (goal: no slower);
//  - export of the 100,000 recipes to a file in each format, against
//    reading them (goal 3 times); the file is removed after each, outside
//    its timing;
//  - the peak resident memory of list and of export in each format, the
//    program run as a user runs it, at a fifth of the files and at all of
//    them: goal 1.25 times from the one to the other, and 64 MiB at most;
//  - import of 10,000 recipes from JSON files, against C saves of the same
//    bytes that fsync each file and rename it into place, and fsync the
//    folder once at the end (goal 1.10 times). The import saves on several
//    threads, so that the disk's waits for the fsyncs overlap; a second
//    floor, for information only, makes the same C saves on as many
//    threads, and its ratio is printed without a verdict.
// Every ratio has its goal and its verdict, the informational one aside; a
// missed goal makes the exit status 1. Each figure is the median of its
// runs, with the lowest and the highest beside it, every work taking its
// turn in each round.
//
// Usage: cli_bench [--files=N] [--runs=N, 7 unless given] [--only=import]
// [--benchmark_out=FILE]; other --benchmark_* options of scripts/run-bench are
// ignored. --only=import makes no collection and measures only the import,
// of a tenth of N recipes.
#include "Cli.h"
#include "DriverSupport.h"
#include "Formats.h"
#include "RecipeStore.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string_view>
#include <thread>
#include <vector>

using namespace larderwick;

namespace {

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// A figure of several runs: their median and their spread.
struct Figure {
    double Median = 0;
    double Low = 0;
    double High = 0;
};

Figure FigureOf(const std::vector<double>& values)
{
    return {Median(values), *std::min_element(values.begin(), values.end()),
            *std::max_element(values.begin(), values.end())};
}

const char* const Words[] = {"flour",    "sugar",   "butter", "onion", "garlic", "salt",
                             "pepper",   "cream",   "tomato", "basil", "lemon",  "ginger",
                             "rice",     "chicken", "beans",  "honey", "Crème",  "brûlée",
                             "Jalapeño", "Sauté",   "slowly", "until", "golden", "simmer"};

// A recipe of 0.5 to 2 KB: a name, ingredient lines, direction steps.
QByteArray RecipeBytes(int i, QRandomGenerator& random, const char* type)
{
    const auto word = [&] { return QByteArray(Words[random.bounded(int(std::size(Words)))]); };
    const QByteArray name = "Recipe " + QByteArray::number(i) + ' ' + word() + ' ' + word();
    const int target = 500 + random.bounded(1500);
    QByteArray ingredients;
    QByteArray directions;
    while (name.size() + ingredients.size() + directions.size() < target) {
        if (!ingredients.isEmpty())
            ingredients += '\n';
        ingredients += QByteArray::number(1 + random.bounded(4)) + " cups " + word();
        if (!directions.isEmpty())
            directions += '\n';
        directions += "Stir the " + word() + " into the " + word() + " and bake it " + word() + " for "
            + QByteArray::number(5 + random.bounded(60)) + " minutes.";
    }
    // The collection is Windows-1252, as recipe files are.
    return QString::fromUtf8(name + "\r\n" + ingredients + "\r\n" + directions + "\r\n" + type + "\r\n")
        .toLatin1();
}

// Recipes `first` to `last` of the collection, into the folder.
bool MakeCollection(const QString& directory, int first, int last)
{
    QRandomGenerator random(1234 + quint32(first));
    static const std::pair<const char*, const char*> types[] = {
        {"des", "Dessert"}, {"ent", "Entrees"}, {"sid", "Side Dish"}, {"veg", "Vegetable"}};
    const QByteArray base = QFile::encodeName(directory) + '/';
    for (int i = first; i < last; ++i) {
        const auto& [extension, type] = types[i % 4];
        const QByteArray bytes = RecipeBytes(i, random, type);
        // Named in UTF-8, as a save names a file.
        const QByteArray path =
            base + QString::fromLatin1(bytes.first(bytes.indexOf('\r'))).toUtf8() + '.' + extension;
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0 || ::write(fd, bytes.constData(), size_t(bytes.size())) != bytes.size()
            || ::close(fd) != 0)
            return false;
    }
    return true;
}

// Every byte of every file in the folder, with open/read/close relative to
// the folder's descriptor, on `threads` threads.
qint64 ReadEveryByte(const QString& directory, unsigned threads)
{
    const int folder = ::open(QFile::encodeName(directory).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    std::vector<std::string> names;
    DIR* dir = ::fdopendir(::dup(folder));
    while (const dirent* entry = ::readdir(dir))
        if (entry->d_name[0] != '.')
            names.emplace_back(entry->d_name);
    ::closedir(dir);
    std::atomic<size_t> next{0};
    std::atomic<qint64> total{0};
    const auto work = [&] {
        char buffer[65536];
        qint64 bytes = 0;
        for (size_t first; (first = next.fetch_add(64)) < names.size();) {
            for (size_t i = first; i < std::min(first + 64, names.size()); ++i) {
                const int fd = ::openat(folder, names[i].c_str(), O_RDONLY | O_CLOEXEC);
                for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;)
                    bytes += got;
                ::close(fd);
            }
        }
        total += bytes;
    };
    bench::OnThreads(threads, work);
    ::close(folder);
    return total;
}

const cli::Subcommand& Named(std::string_view name)
{
    for (const cli::Subcommand& subcommand : cli::Subcommands())
        if (subcommand.Name == name)
            return subcommand;
    std::abort();
}

// A subcommand run in the folder, as the program runs it, output discarded.
int RunIn(const QString& directory, std::vector<const char*> arguments)
{
    const QByteArray previous = QDir::currentPath().toLocal8Bit();
    if (::chdir(QFile::encodeName(directory).constData()) != 0)
        return -1;
    std::FILE* sink = std::fopen("/dev/null", "w");
    const int code = Named(arguments.front()).Run(int(arguments.size()), arguments.data(), sink, sink);
    std::fclose(sink);
    if (::chdir(previous.constData()) != 0)
        return -1;
    return code;
}

struct Row {
    const char* Name;
    Figure Value;
    const char* Floor;
    Figure FloorValue;
    double Goal; // the largest ratio that meets it; 0 for information only
    const char* Unit = "ms";
};

} // namespace

int main(int argc, char* argv[])
{
    int files = 100000;
    int runs = 7;
    QString out;
    bool importOnly = false;
    for (int i = 1; i < argc; ++i) {
        const QString argument = QString::fromLocal8Bit(argv[i]);
        if (argument.startsWith(QLatin1StringView("--files=")))
            files = std::max(100, argument.mid(8).toInt());
        else if (argument.startsWith(QLatin1StringView("--runs=")))
            runs = std::max(1, argument.mid(7).toInt());
        else if (argument.startsWith(QLatin1StringView("--benchmark_out=")))
            out = argument.mid(16);
        else if (argument == QLatin1StringView("--only=import"))
            importOnly = true;
        else if (!argument.startsWith(QLatin1StringView("--benchmark_"))) {
            std::fprintf(stderr, "usage: %s [--files=N] [--runs=N] [--only=import] [--benchmark_out=FILE]\n",
                         argv[0]);
            return 2;
        }
    }
    const int imports = std::max(10, files / 10);

    const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
    std::vector<Row> rows;
    Figure floor;
    Figure oneThread;
    // Kept to the end, so that its removal falls on none of the timings.
    QTemporaryDir collection;
    if (!importOnly) {
        // The peaks of list and export in every format: at a fifth of the
        // collection first, then, the rest added, at all of it.
        const std::vector<std::pair<const char*, std::vector<const char*>>> streaming{
            {"list", {"list"}},
            {"export as JSON", {"export", "--format", "json"}},
            {"export as Markdown", {"export", "--format", "markdown"}},
            {"export as Meal-Master", {"export", "--format", "mealmaster"}}};
        const auto peaks = [&](const QString& directory) {
            std::vector<Figure> found;
            for (const auto& [name, arguments] : streaming) {
                std::vector<double> each;
                for (int run = 0; run < runs; ++run)
                    each.push_back(bench::RunProgram(LARDERWICK_PROGRAM, directory, arguments).PeakMiB);
                if (*std::min_element(each.begin(), each.end()) < 0) {
                    std::fprintf(stderr, "cli_bench: %s failed\n", name);
                    std::exit(1);
                }
                found.push_back(FigureOf(each));
            }
            return found;
        };
        QElapsedTimer made;
        made.start();
        const int fifth = std::max(20, files / 5);
        if (!collection.isValid() || !MakeCollection(collection.path(), 0, fifth)) {
            std::fprintf(stderr, "cli_bench: could not make the collection\n");
            return 1;
        }
        const std::vector<Figure> smallPeaks = peaks(collection.path());
        if (!MakeCollection(collection.path(), fifth, files)) {
            std::fprintf(stderr, "cli_bench: could not make the collection\n");
            return 1;
        }
        const std::vector<Figure> largePeaks = peaks(collection.path());
        std::printf("%d recipe files made and measured in %.1f s\n", files, double(made.elapsed()) / 1000);
        ReadEveryByte(collection.path(), threads); // warms the page cache

        // Every timed work of a round, each round starting with the next one,
        // so that a busy moment of the machine falls on all of them alike.
        const bool haveRg = std::system("command -v rg > /dev/null 2>&1") == 0;
        const QByteArray grep = (haveRg ? "rg -il flour " : "grep -rliF flour ")
            + QFile::encodeName(collection.path()) + " > /dev/null";
        const auto run = [&](std::vector<const char*> arguments) {
            return [&collection, arguments] {
                if (RunIn(collection.path(), arguments) != 0)
                    std::abort();
            };
        };
        QTemporaryDir exports;
        const QByteArray exportPath = QFile::encodeName(exports.filePath(QStringLiteral("all")));
        const auto exportAs = [&](const char* format) -> std::function<void()> {
            return run({"export", "--format", format, "--output", exportPath.constData()});
        };
        const std::vector<std::function<void()>> works{
            [&] { ReadEveryByte(collection.path(), threads); },
            [&] { ReadEveryByte(collection.path(), 1); },
            [&] {
                if (std::system(grep.constData()) != 0)
                    std::abort();
            },
            run({"search", "flour"}),
            run({"search", "flour", "CREME", "golden"}),
            exportAs("json"),
            exportAs("markdown"),
            exportAs("mealmaster"),
        };
        std::vector<std::vector<double>> times(works.size());
        for (int round = 0; round < runs; ++round)
            for (std::size_t k = 0; k < works.size(); ++k) {
                const std::size_t w = (std::size_t(round) + k) % works.size();
                times[w].push_back(bench::Milliseconds(works[w]));
                // An export's file is removed between the timings: its
                // removal is no part of the export.
                ::unlink(exportPath.constData());
            }
        floor = FigureOf(times[0]);
        oneThread = FigureOf(times[1]);
        rows.push_back({"search, one word", FigureOf(times[3]), "reading every byte", floor, 1.3});
        rows.push_back({"search, three words", FigureOf(times[4]), "reading every byte", floor, 1.3});
        rows.push_back({"search, one word", FigureOf(times[3]), haveRg ? "rg -il" : "grep -rliF",
                        FigureOf(times[2]), 1.0});
        rows.push_back({"export as JSON to a file", FigureOf(times[5]), "reading every byte", floor, 3.0});
        rows.push_back(
            {"export as Markdown to a file", FigureOf(times[6]), "reading every byte", floor, 3.0});
        rows.push_back(
            {"export as Meal-Master to a file", FigureOf(times[7]), "reading every byte", floor, 3.0});
        for (std::size_t i = 0; i < streaming.size(); ++i) {
            rows.push_back(
                {streaming[i].first, largePeaks[i], "the same at a fifth", smallPeaks[i], 1.25, "MiB"});
            rows.push_back({streaming[i].first, largePeaks[i], "64 MiB", {64, 64, 64}, 1.0, "MiB"});
        }
    }

    // Import of `imports` recipes from one file, against as many bare saves.
    QList<formats::ExportItem> items;
    QRandomGenerator random(99);
    for (int i = 0; i < imports; ++i) {
        const QString bytes = QString::fromLatin1(RecipeBytes(i, random, "Dessert"));
        const QStringList lines = bytes.split(QStringLiteral("\r\n"));
        items.append({&DishTypeTable[2],
                      RecipeRecord{.RecipeName = lines[0],
                                   .Ingredients = lines[1],
                                   .Directions = lines[2],
                                   .TypeOfDish = lines[3]},
                      lines[0] + QStringLiteral(".des")});
    }
    // In files of 1,000 recipes, as an import takes at most 16 MiB a file.
    QTemporaryDir sources;
    std::vector<QByteArray> sourcePaths;
    for (qsizetype first = 0; first < items.size(); first += 1000) {
        const QString source = sources.filePath(QStringLiteral("recipes-%1.json").arg(first));
        QFile file(source);
        const QByteArray json = formats::ExportJson(items.mid(first, 1000));
        if (!file.open(QIODevice::WriteOnly) || file.write(json) != json.size())
            return 1;
        sourcePaths.push_back(QFile::encodeName(source));
    }
    std::vector<const char*> importArguments{"import"};
    for (const QByteArray& path : sourcePaths)
        importArguments.push_back(path.constData());
    // The floor saves the bytes a recipe file holds under the import's names.
    std::vector<std::pair<QByteArray, QByteArray>> bareFiles;
    for (const formats::ExportItem& item : items) {
        const Outcome<QByteArray> bytes = EncodeRecipe(item.Record, item.FileName);
        if (!bytes)
            return 1;
        bareFiles.emplace_back(item.FileName.toUtf8(), bytes.Value());
    }
    std::vector<double> importTimes;
    std::vector<double> saveTimes;
    std::vector<double> threadedSaveTimes;
    // Every run's folder stays until all are timed. Removed at once, its
    // files would slow the next run's: ext4 without a journal passes over
    // inodes freed in the last minute (six while unwritten) each time it
    // makes a file, so each of 10,000 new files would step over the 10,000
    // just freed, in the floor and the import alike.
    std::vector<std::unique_ptr<QTemporaryDir>> folders;
    const auto folder = [&] { return folders.emplace_back(std::make_unique<QTemporaryDir>())->path(); };
    const auto bare = [&](std::vector<double>& times, unsigned saveThreads) {
        const QString into = folder();
        times.push_back(bench::Milliseconds([&] {
            if (!bench::BareDurableSaves(into, bareFiles, saveThreads))
                std::abort();
        }));
    };
    const std::vector<std::function<void()>> importWorks{
        [&] {
            const QString into = folder();
            importTimes.push_back(bench::Milliseconds([&] {
                if (RunIn(into, importArguments) != 0)
                    std::abort();
            }));
        },
        [&] { bare(saveTimes, 1); },
        [&] { bare(threadedSaveTimes, SaveBatch::ThreadsForMany); },
    };
    // Interleaved, each starting in turn.
    for (int round = 0; round < runs; ++round)
        for (std::size_t k = 0; k < importWorks.size(); ++k)
            importWorks[(std::size_t(round) + k) % importWorks.size()]();
    rows.push_back({"import", FigureOf(importTimes), "C saves, fsync each", FigureOf(saveTimes), 1.10});
    const QByteArray threadedFloor =
        "the same on " + QByteArray::number(SaveBatch::ThreadsForMany) + " threads";
    rows.push_back(
        {"import", FigureOf(importTimes), threadedFloor.constData(), FigureOf(threadedSaveTimes), 0});
    // The disk's speed drifts over minutes; each round's own ratio shows
    // how much of the spread is the drift.
    std::vector<double> roundRatios;
    std::vector<double> threadedRoundRatios;
    for (std::size_t round = 0; round < importTimes.size(); ++round) {
        roundRatios.push_back(importTimes[round] / saveTimes[round]);
        threadedRoundRatios.push_back(importTimes[round] / threadedSaveTimes[round]);
    }
    const Figure perRound = FigureOf(roundRatios);
    const Figure threadedPerRound = FigureOf(threadedRoundRatios);

    std::printf("%d files, %d imported, %u threads, medians of %d runs\n", files, imports, threads, runs);
    std::printf("import against its floor round by round: %.2f (%.2f-%.2f); against the same on %u threads "
                "(information only): %.2f (%.2f-%.2f)\n",
                perRound.Median, perRound.Low, perRound.High, SaveBatch::ThreadsForMany,
                threadedPerRound.Median, threadedPerRound.Low, threadedPerRound.High);
    if (!importOnly)
        std::printf("reading every byte: %.1f ms (%.1f-%.1f) on %u threads, %.1f ms (%.1f-%.1f) on one\n",
                    floor.Median, floor.Low, floor.High, threads, oneThread.Median, oneThread.Low,
                    oneThread.High);
    QJsonArray results;
    bool met = true;
    std::printf("%-31s %-28s %-30s %-28s %s\n", "", "median (low-high)", "floor", "median (low-high)",
                "ratio of medians");
    for (const Row& row : rows) {
        const double ratio = row.Value.Median / row.FloorValue.Median;
        const bool informational = row.Goal == 0;
        const bool within = informational || ratio <= row.Goal;
        met = met && within;
        const QByteArray verdict = informational
            ? QByteArray("(information only)")
            : (within ? "PASS" : "FAIL") + QByteArray(" (goal ") + QByteArray::number(row.Goal, 'f', 2) + ')';
        const auto shown = [&](const Figure& figure) {
            return QByteArray::number(figure.Median, 'f', 1) + ' ' + row.Unit + " ("
                + QByteArray::number(figure.Low, 'f', 1) + '-' + QByteArray::number(figure.High, 'f', 1)
                + ')';
        };
        std::printf("%-31s %-28s %-30s %-28s %.2f  %s\n", row.Name, shown(row.Value).constData(), row.Floor,
                    shown(row.FloorValue).constData(), ratio, verdict.constData());
        results.append(QJsonObject{{QStringLiteral("name"), QString::fromLatin1(row.Name)},
                                   {QStringLiteral("value"), row.Value.Median},
                                   {QStringLiteral("low"), row.Value.Low},
                                   {QStringLiteral("high"), row.Value.High},
                                   {QStringLiteral("unit"), QString::fromLatin1(row.Unit)},
                                   {QStringLiteral("floor"), QString::fromLatin1(row.Floor)},
                                   {QStringLiteral("floor_value"), row.FloorValue.Median},
                                   {QStringLiteral("floor_low"), row.FloorValue.Low},
                                   {QStringLiteral("floor_high"), row.FloorValue.High},
                                   {QStringLiteral("ratio"), ratio},
                                   {QStringLiteral("goal"), row.Goal},
                                   {QStringLiteral("met"), within}});
    }
    if (!out.isEmpty()) {
        QFile file(out);
        if (file.open(QIODevice::WriteOnly))
            file.write(QJsonDocument(results).toJson());
    }
    return met ? 0 : 1;
}
