// Import of a folder of saved recipe pages, the program run as a user runs
// it, each figure against its floor in the same run (medians of several
// runs, warm page cache), with a verdict a goal:
//  - pages imported a second, into an empty recipe folder, against reading
//    the same bytes with plain POSIX calls on one thread (no goal: parsing
//    HTML and the saves' fsyncs decide it; the figure says what a page
//    costs beside its bytes);
//  - the same, against reading and parsing the pages with the page reader
//    on as many threads as the import uses, then the durable saves of the
//    recipe files it writes as C does them, fsync each and the folder once
//    (goal 1.3 times: the walk, the duplicate check and the messages cost
//    little beside a parse and a save);
//  - the same folder imported a second time, every recipe a duplicate,
//    against reading and parsing it (goal 1.3 times: the folder's
//    fingerprints and the look-ups cost little beside a parse);
//  - the peak resident memory of the import at the largest size against the
//    smallest (goal 1.25 times: what the import holds does not grow with
//    the pages; only the folder's names and a few bytes a recipe do).
// A missed goal makes the exit status 1.
//
// Usage: import_bench [--sizes=N,...] [--runs=N] [--benchmark_out=FILE]
#include "DriverSupport.h"
#include "Formats.h"
#include "Pieces.h"
#include "RecipeFormat.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

using namespace larderwick;

namespace {

constexpr int PagesAFolder = 500;

const char* const Words[] = {"flour",  "sugar", "butter", "onion",  "garlic", "salt",  "pepper", "cream",
                             "tomato", "basil", "lemon",  "ginger", "rice",   "beans", "honey",  "Crème",
                             "brûlée", "Sauté", "slowly", "until",  "golden", "simmer"};
const char* const Categories[] = {"Dessert", "Main Course", "Side Dish", "Breads", "Appetizer", "Drinks"};

// A saved page of about 40 KB, as a browser saves one: styles and scripts
// around one JSON-LD recipe, and the recipe again as text.
QByteArray Page(int i, QRandomGenerator& random)
{
    const auto word = [&] { return QByteArray(Words[random.bounded(int(std::size(Words)))]); };
    const QByteArray name = "Recipe " + QByteArray::number(i) + ' ' + word() + ' ' + word();
    QByteArrayList ingredients;
    for (int n = 4 + random.bounded(10); n > 0; --n)
        ingredients.append('"' + QByteArray::number(1 + random.bounded(4)) + " cups " + word() + '"');
    QByteArrayList steps;
    for (int n = 3 + random.bounded(6); n > 0; --n)
        steps.append("{\"@type\": \"HowToStep\", \"text\": \"Stir the " + word() + " into the " + word()
                     + " and bake it for " + QByteArray::number(5 + random.bounded(60)) + " minutes.\"}");
    const QByteArray json = "{\"@context\": \"https://schema.org\", \"@type\": \"Recipe\", \"name\": \""
        + name + "\", \"recipeCategory\": \"" + Categories[i % std::size(Categories)]
        + "\", \"recipeIngredient\": [" + ingredients.join(", ") + "], \"recipeInstructions\": ["
        + steps.join(", ") + "]}";
    QByteArray page = "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"><title>" + name
        + "</title>\n<style>";
    while (page.size() < 16000)
        page += ".c" + QByteArray::number(page.size()) + "{margin:0 auto;padding:4px;color:#333}\n";
    page += "</style>\n<script>";
    while (page.size() < 30000)
        page += "window.q" + QByteArray::number(page.size()) + "=function(a){return a&&a.length>1};\n";
    page += "</script>\n<script type=\"application/ld+json\">" + json + "</script>\n</head><body><h1>" + name
        + "</h1>\n";
    while (page.size() < 40000)
        page += "<p class=\"c\">A paragraph of the story before the recipe, " + word() + " and " + word()
            + ".</p>\n";
    return page + "</body></html>\n";
}

// `count` pages in folders of PagesAFolder; the recipe files an import
// makes of them, for the floor's saves.
bool MakePages(const QString& directory, int count, std::vector<std::pair<QByteArray, QByteArray>>& recipes)
{
    QRandomGenerator random(4321);
    for (int i = 0; i < count; ++i) {
        const QString folder = directory + QStringLiteral("/part-%1").arg(i / PagesAFolder);
        if (i % PagesAFolder == 0 && !QDir().mkpath(folder))
            return false;
        const QByteArray page = Page(i, random);
        QFile file(folder + QStringLiteral("/page-%1.html").arg(i));
        if (!file.open(QIODevice::WriteOnly) || file.write(page) != page.size())
            return false;
        const Outcome<QList<formats::Candidate>> read = formats::Import(page, u"page.html");
        if (!read || read.Value().size() != 1 || read.Value().first().FileName.isEmpty())
            return false;
        const formats::Candidate& candidate = read.Value().first();
        const Outcome<QByteArray> bytes = EncodeRecipe(candidate.Record, candidate.FileName);
        if (!bytes)
            return false;
        recipes.emplace_back(candidate.FileName.toUtf8(), bytes.Value());
    }
    return true;
}

// Every byte of every file under the folder, its folders walked as they
// come, with open/read/close.
qint64 ReadTree(const std::string& directory)
{
    qint64 total = 0;
    DIR* dir = ::opendir(directory.c_str());
    if (!dir)
        return 0;
    std::vector<char> buffer(1 << 16);
    while (const dirent* entry = ::readdir(dir)) {
        if (entry->d_name[0] == '.')
            continue;
        const std::string path = directory + '/' + entry->d_name;
        if (entry->d_type == DT_DIR) {
            total += ReadTree(path);
            continue;
        }
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        for (ssize_t got; fd >= 0 && (got = ::read(fd, buffer.data(), buffer.size())) > 0;)
            total += got;
        if (fd >= 0)
            ::close(fd);
    }
    ::closedir(dir);
    return total;
}

// Every page under the folder read and parsed as the import parses it, on
// the import's threads; false when one holds no recipe.
bool ReadAndParse(const QString& directory)
{
    std::vector<QString> paths;
    for (const QString& part : QDir(directory).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        for (const QString& page : QDir(directory + u'/' + part).entryList(QDir::Files))
            paths.push_back(directory + u'/' + part + u'/' + page);
    std::atomic<bool> ok{true};
    formats::ForEachBatch(qsizetype(paths.size()), [&] {
        return [&](qsizetype i) {
            QFile file(paths[std::size_t(i)]);
            if (!file.open(QIODevice::ReadOnly) || !formats::Import(file.readAll(), u"page.html"))
                ok = false;
        };
    });
    return ok;
}

// The durable floor of a save: the file written under a temporary name,
// fsync'd and renamed into place; the folder fsync'd once after the last.
bool BareDurableSaves(const QString& directory, const std::vector<std::pair<QByteArray, QByteArray>>& files)
{
    const int folder = ::open(QFile::encodeName(directory).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return false;
    bool ok = true;
    for (const auto& [name, bytes] : files) {
        const QByteArray temporary = "." + name + ".tmp";
        const int fd = ::openat(folder, temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        ok = ok && fd >= 0 && ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size()
            && ::fsync(fd) == 0;
        ok = (fd < 0 || ::close(fd) == 0) && ok;
        ok = ok && ::renameat(folder, temporary.constData(), folder, name.constData()) == 0;
        if (!ok)
            break;
    }
    ok = ok && ::fsync(folder) == 0;
    ::close(folder);
    return ok;
}

struct Outcomes {
    double Ms = -1;
    double PeakMiB = -1;
};

// `larderwick import SOURCE` run in the folder, output discarded: its time
// and peak resident memory (wait4's ru_maxrss); negative when it failed.
Outcomes ImportInto(const QString& directory, const QString& source)
{
    QElapsedTimer clock;
    clock.start();
    const QByteArray path = QFile::encodeName(source);
    const pid_t pid = ::fork();
    if (pid < 0)
        return {};
    if (pid == 0) {
        const int devNull = ::open("/dev/null", O_WRONLY);
        if (::chdir(QFile::encodeName(directory).constData()) != 0 || devNull < 0)
            ::_exit(127);
        ::dup2(devNull, STDOUT_FILENO);
        ::dup2(devNull, STDERR_FILENO);
        const char* argv[] = {LARDERWICK_PROGRAM, "import", path.constData(), nullptr};
        ::execv(LARDERWICK_PROGRAM, const_cast<char**>(argv));
        ::_exit(127);
    }
    int status = 0;
    rusage usage{};
    while (::wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {}
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return {};
    return {double(clock.nsecsElapsed()) / 1e6, double(usage.ru_maxrss) / 1024};
}

double Time(const std::function<bool()>& work)
{
    QElapsedTimer clock;
    clock.start();
    return work() ? double(clock.nsecsElapsed()) / 1e6 : -1;
}

struct Row {
    std::string Name;
    bench::Spread Value;
    std::string Floor;
    bench::Spread FloorValue;
    double Goal; // the largest ratio that meets it; 0 for none
    const char* Unit;
};

} // namespace

int main(int argc, char* argv[])
{
    std::optional<bench::DriverOptions> options = bench::ParseDriverOptions(argc, argv, {2000, 10000});
    if (!options)
        return 2;
    std::vector<Row> rows;
    std::vector<double> peaks;
    for (const int size : options->Sizes) {
        QTemporaryDir sources;
        std::vector<std::pair<QByteArray, QByteArray>> recipes;
        if (!MakePages(sources.path(), size, recipes)) {
            std::fprintf(stderr, "the pages could not be made\n");
            return 1;
        }
        const std::string tree = QFile::encodeName(sources.path()).toStdString();
        ReadTree(tree);
        std::vector<double> imports, again, reads, parses, parseAndSaves, sizePeaks;
        for (int run = 0; run < options->Runs; ++run) {
            QTemporaryDir into;
            const Outcomes first = ImportInto(into.path(), sources.path());
            const Outcomes second = ImportInto(into.path(), sources.path());
            QTemporaryDir bare;
            const double read = Time([&] { return ReadTree(tree) > 0; });
            const double parse = Time([&] { return ReadAndParse(sources.path()); });
            const double saves = Time([&] { return BareDurableSaves(bare.path(), recipes); });
            if (first.Ms < 0 || second.Ms < 0 || read < 0 || parse < 0 || saves < 0
                || QDir(into.path()).entryList(QDir::Files).size() != size) {
                std::fprintf(stderr, "a run failed\n");
                return 1;
            }
            imports.push_back(first.Ms);
            again.push_back(second.Ms);
            reads.push_back(read);
            parses.push_back(parse);
            parseAndSaves.push_back(parse + saves);
            sizePeaks.push_back(first.PeakMiB);
        }
        const std::string pages = std::to_string(size) + " pages";
        rows.push_back({"import, " + pages, bench::SpreadOf(imports), "reading their bytes",
                        bench::SpreadOf(reads), 0, "ms"});
        rows.push_back({"import, " + pages, bench::SpreadOf(imports), "parsing + C durable saves",
                        bench::SpreadOf(parseAndSaves), 1.3, "ms"});
        rows.push_back({"again, all duplicates", bench::SpreadOf(again), "parsing them",
                        bench::SpreadOf(parses), 1.3, "ms"});
        const double median = bench::SpreadOf(imports).Median;
        std::printf("%d pages of 40 KB: %.0f pages a second imported, %.0f read\n", size,
                    size / median * 1000, size / bench::SpreadOf(reads).Median * 1000);
        peaks.push_back(bench::SpreadOf(sizePeaks).Median);
    }
    if (peaks.size() > 1) {
        const std::string name = "peak memory, " + std::to_string(options->Sizes.back()) + " pages";
        const std::string floor = "at " + std::to_string(options->Sizes.front()) + " pages";
        rows.push_back({name,
                        {peaks.back(), peaks.back(), peaks.back()},
                        floor,
                        {peaks.front(), peaks.front(), peaks.front()},
                        1.25,
                        "MiB"});
    }

    std::printf("medians of %d runs\n%-30s %-26s %-28s %-26s %s\n", options->Runs, "", "median (low-high)",
                "floor", "median (low-high)", "ratio");
    QJsonArray results;
    bool met = true;
    for (const Row& row : rows) {
        const double ratio = row.Value.Median / row.FloorValue.Median;
        const bool within = row.Goal == 0 || ratio <= row.Goal;
        met = met && within;
        const std::string verdict = row.Goal == 0 ? "no goal"
                                                  : std::string(within ? "PASS" : "FAIL") + " (goal "
                + QByteArray::number(row.Goal, 'f', 2).toStdString() + ')';
        const auto shown = [&](const bench::Spread& s) {
            return QByteArray::number(s.Median, 'f', 1) + ' ' + row.Unit + " ("
                + QByteArray::number(s.Min, 'f', 1) + '-' + QByteArray::number(s.Max, 'f', 1) + ')';
        };
        std::printf("%-30s %-26s %-28s %-26s %.2f  %s\n", row.Name.c_str(), shown(row.Value).constData(),
                    row.Floor.c_str(), shown(row.FloorValue).constData(), ratio, verdict.c_str());
        results.append(QJsonObject{{QStringLiteral("name"), QString::fromStdString(row.Name)},
                                   {QStringLiteral("value"), row.Value.Median},
                                   {QStringLiteral("unit"), QString::fromLatin1(row.Unit)},
                                   {QStringLiteral("floor"), QString::fromStdString(row.Floor)},
                                   {QStringLiteral("floor_value"), row.FloorValue.Median},
                                   {QStringLiteral("ratio"), ratio},
                                   {QStringLiteral("goal"), row.Goal},
                                   {QStringLiteral("met"), within}});
    }
    if (!options->Out.empty()) {
        QFile file(QString::fromStdString(options->Out));
        if (file.open(QIODevice::WriteOnly))
            file.write(QJsonDocument(results).toJson());
    }
    return met ? 0 : 1;
}
