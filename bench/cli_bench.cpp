// The subcommands on a large collection, each against its floor in the same
// run (medians of several runs, warm page cache):
//  - search for one word and for three, over 100,000 recipe files of 0.5 to
//    2 KB, against reading every byte of those files with plain POSIX calls
//    on as many threads as the search uses (the floor), and against
//    `grep -rliF` for the one word; goal: within 1.5 times the floor;
//  - import of 10,000 recipes from one JSON file, against 10,000 bare saves
//    through the store;
//  - export of the 100,000 recipes as JSON, against reading them.
//
// Usage: cli_bench [--files=N] [--runs=N, 3 unless given] [--benchmark_out=FILE]; other
// --benchmark_* options of scripts/run-bench are ignored.
#include "Cli.h"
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
#include <functional>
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

double Time(const std::function<void()>& work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e6;
}

double MedianOf(int runs, const std::function<void()>& work)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i)
        times.push_back(Time(work));
    return Median(times);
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

bool MakeCollection(const QString& directory, int files)
{
    QRandomGenerator random(1234);
    static const std::pair<const char*, const char*> types[] = {
        {"des", "Dessert"}, {"ent", "Entrees"}, {"sid", "Side Dish"}, {"veg", "Vegetable"}};
    const QByteArray base = QFile::encodeName(directory) + '/';
    for (int i = 0; i < files; ++i) {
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
    std::vector<std::thread> pool;
    for (unsigned i = 1; i < threads; ++i)
        pool.emplace_back(work);
    work();
    for (std::thread& thread : pool)
        thread.join();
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
    double Milliseconds;
    const char* Floor;
    double FloorMilliseconds;
};

} // namespace

int main(int argc, char* argv[])
{
    int files = 100000;
    int runs = 3;
    QString out;
    for (int i = 1; i < argc; ++i) {
        const QString argument = QString::fromLocal8Bit(argv[i]);
        if (argument.startsWith(QLatin1StringView("--files=")))
            files = std::max(100, argument.mid(8).toInt());
        else if (argument.startsWith(QLatin1StringView("--runs=")))
            runs = std::max(1, argument.mid(7).toInt());
        else if (argument.startsWith(QLatin1StringView("--benchmark_out=")))
            out = argument.mid(16);
        else if (!argument.startsWith(QLatin1StringView("--benchmark_"))) {
            std::fprintf(stderr, "usage: %s [--files=N] [--runs=N] [--benchmark_out=FILE]\n", argv[0]);
            return 2;
        }
    }
    const int imports = std::max(10, files / 10);

    QTemporaryDir collection;
    QElapsedTimer made;
    made.start();
    if (!collection.isValid() || !MakeCollection(collection.path(), files)) {
        std::fprintf(stderr, "cli_bench: could not make the collection\n");
        return 1;
    }
    std::printf("%d recipe files made in %.1f s\n", files, double(made.elapsed()) / 1000);
    const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
    ReadEveryByte(collection.path(), threads); // warms the page cache

    std::vector<Row> rows;
    const double floor = MedianOf(runs, [&] { ReadEveryByte(collection.path(), threads); });
    const double floorOneThread = MedianOf(runs, [&] { ReadEveryByte(collection.path(), 1); });
    const QByteArray grep = "grep -rliF flour " + QFile::encodeName(collection.path()) + " > /dev/null";
    const double grepTime = MedianOf(runs, [&] {
        if (std::system(grep.constData()) != 0)
            std::abort();
    });
    const auto search = [&](std::vector<const char*> arguments) {
        return MedianOf(runs, [&] {
            if (RunIn(collection.path(), arguments) != 0)
                std::abort();
        });
    };
    const double oneWord = search({"search", "flour"});
    const double threeWords = search({"search", "flour", "CREME", "golden"});
    rows.push_back({"search, one word", oneWord, "reading every byte", floor});
    rows.push_back({"search, three words", threeWords, "reading every byte", floor});
    rows.push_back({"search, one word", oneWord, "grep -rliF", grepTime});
    rows.push_back({"reading every byte, threaded", floor, "reading every byte, one thread", floorOneThread});

    // Export of the whole collection, against reading it.
    QTemporaryDir exports;
    int exported = 0;
    const double exportTime = MedianOf(runs, [&] {
        const QByteArray path =
            QFile::encodeName(exports.filePath(QStringLiteral("all-%1.json").arg(exported++)));
        if (RunIn(collection.path(), {"export", "--format", "json", "--output", path.constData()}) != 0)
            std::abort();
    });
    rows.push_back({"export as JSON", exportTime, "reading every byte", floor});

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
    std::vector<double> importTimes;
    std::vector<double> saveTimes;
    for (int run = 0; run < runs; ++run) {
        QTemporaryDir into;
        importTimes.push_back(Time([&] {
            if (RunIn(into.path(), importArguments) != 0)
                std::abort();
        }));
        QTemporaryDir bare;
        const RecipeStore store(bare.path());
        saveTimes.push_back(Time([&] {
            for (const formats::ExportItem& item : items)
                if (!store.WriteRecipe(item.FileName, item.Record))
                    std::abort();
        }));
    }
    rows.push_back({"import", Median(importTimes), "bare saves", Median(saveTimes)});

    std::printf("%d files, %d imported, %u threads, medians of %d runs\n", files, imports, threads, runs);
    QJsonArray results;
    for (const Row& row : rows) {
        const double ratio = row.Milliseconds / row.FloorMilliseconds;
        std::printf("%-30s %9.1f ms   %-32s %9.1f ms   ratio %.2f\n", row.Name, row.Milliseconds, row.Floor,
                    row.FloorMilliseconds, ratio);
        results.append(QJsonObject{{QStringLiteral("name"), QString::fromLatin1(row.Name)},
                                   {QStringLiteral("ms"), row.Milliseconds},
                                   {QStringLiteral("floor"), QString::fromLatin1(row.Floor)},
                                   {QStringLiteral("floor_ms"), row.FloorMilliseconds},
                                   {QStringLiteral("ratio"), ratio}});
    }
    if (!out.isEmpty()) {
        QFile file(out);
        if (file.open(QIODevice::WriteOnly))
            file.write(QJsonDocument(results).toJson());
    }
    return 0;
}
