// Saved recipe pages read per second, each figure against its floor in the
// same run (medians of several runs, warm page cache), with a verdict a goal:
//  - pages of about 34 KB whose recipe is microdata, read from their files
//    and imported, against reading the same files' bytes alone (goal: 500
//    times at most; the HTML parse every page takes sets the pace, and on
//    the build machine that is over 200 pages a second, a folder of 10,000
//    saved pages in under a minute);
//  - the same against reading the bytes and parsing them with Gumbo alone
//    (goal 1.40 times): what the import does besides the parse, the judging
//    pass, decoding, the walks for JSON-LD and items and the mapping;
//  - against the same recipes as JSON-LD on otherwise the same pages (goal
//    1.30 times), so that walking the tree for items costs little;
//  - pages whose recipe is RDFa Lite, against the JSON-LD pages (goal 1.30).
// A missed goal makes the exit status 1.
//
// Usage: markup_bench [--sizes=PAGES, 400 unless given] [--runs=N, 5 unless
// given] [--benchmark_out=FILE]; other --benchmark_* options of
// scripts/run-bench are ignored.
#include "DriverSupport.h"
#include "Formats.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gumbo.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace larderwick;
using namespace Qt::StringLiterals;

namespace {

enum class Markup { JsonLd, Microdata, Rdfa };

const char* const Words[] = {"flour",  "sugar", "butter", "onion",  "garlic", "salt",  "pepper", "cream",
                             "tomato", "basil", "lemon",  "ginger", "rice",   "beans", "honey",  "thyme"};

// The markup of one property, as each kind writes it; empty for JSON-LD,
// whose page shows the recipe with no markup of its own.
QByteArray Prop(Markup markup, const char* name)
{
    switch (markup) {
    case Markup::JsonLd:
        return {};
    case Markup::Microdata:
        return QByteArray(" itemprop=\"") + name + '"';
    case Markup::Rdfa:
        return QByteArray(" property=\"") + name + '"';
    }
    return {};
}

QByteArray Item(Markup markup, const char* type)
{
    switch (markup) {
    case Markup::JsonLd:
        return {};
    case Markup::Microdata:
        return QByteArray(" itemscope itemtype=\"https://schema.org/") + type + '"';
    case Markup::Rdfa:
        return QByteArray(" typeof=\"") + type + '"';
    }
    return {};
}

// A saved recipe page of about 34 KB, as sites make them: a head of styles,
// scripts and metadata, navigation, the recipe with 12 to 20 ingredients
// and 6 to 12 steps, reader comments and a footer. The recipe is in the
// markup, or in a JSON-LD block with the same text shown on the page.
QByteArray PageBytes(int n, Markup markup)
{
    const auto word = [&](int i) { return QByteArray(Words[(n * 7 + i * 3) % int(std::size(Words))]); };
    const QByteArray name = "Recipe " + QByteArray::number(n) + ' ' + word(1) + " and " + word(2);
    QByteArrayList ingredients;
    for (int i = 0; i < 12 + n % 9; ++i)
        ingredients.append(QByteArray::number(1 + i % 4) + " cups " + word(i) + ", chopped");
    QByteArrayList steps;
    for (int i = 0; i < 6 + n % 7; ++i)
        steps.append("Stir the " + word(i) + " into the " + word(i + 1) + " and simmer it for "
                     + QByteArray::number(5 + i * 3) + " minutes, until golden.");

    QByteArray page = "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">\n<title>" + name
        + " | Example Kitchen</title>\n<meta name=\"viewport\" content=\"width=device-width\">\n"
          "<meta property=\"og:title\" content=\""
        + name + "\">\n<link rel=\"canonical\" href=\"https://kitchen.example/r/" + QByteArray::number(n)
        + "\">\n<style>" + QByteArray(".card{margin:0 auto;padding:1em;color:#333}\n").repeated(150)
        + "</style>\n<script>"
        + QByteArray("window.ads=window.ads||[];ads.push({slot:'top',size:[728,90]});\n").repeated(150)
        + "</script>\n";
    if (markup == Markup::JsonLd) {
        QJsonArray jsonIngredients;
        for (const QByteArray& line : ingredients)
            jsonIngredients.append(QString::fromUtf8(line));
        QJsonArray jsonSteps;
        for (const QByteArray& step : steps)
            jsonSteps.append(QJsonObject{{u"@type"_s, u"HowToStep"_s}, {u"text"_s, QString::fromUtf8(step)}});
        const QJsonObject recipe{
            {u"@context"_s, u"https://schema.org"_s},
            {u"@type"_s, u"Recipe"_s},
            {u"name"_s, QString::fromUtf8(name)},
            {u"recipeCategory"_s, u"Main Course"_s},
            {u"recipeYield"_s, u"4 servings"_s},
            {u"prepTime"_s, u"PT15M"_s},
            {u"author"_s, QJsonObject{{u"@type"_s, u"Person"_s}, {u"name"_s, u"June Example"_s}}},
            {u"recipeIngredient"_s, jsonIngredients},
            {u"recipeInstructions"_s, jsonSteps}};
        page += "<script type=\"application/ld+json\">" + QJsonDocument(recipe).toJson(QJsonDocument::Compact)
            + "</script>\n";
    }
    page += "</head>\n<body";
    if (markup == Markup::Rdfa)
        page += " vocab=\"https://schema.org/\"";
    page += ">\n<header><nav><ul>";
    for (int i = 0; i < 120; ++i)
        page += "<li><a href=\"/c/" + QByteArray::number(i) + "\">" + word(i) + " recipes</a></li>";
    page += "</ul></nav></header>\n<main><article class=\"recipe\"" + Item(markup, "Recipe") + ">\n<h1"
        + Prop(markup, "name") + ">" + name + "</h1>\n";
    if (markup != Markup::JsonLd)
        page += "<meta" + Prop(markup, "recipeCategory") + " content=\"Main Course\">\n";
    page += "<p class=\"byline\">By <span" + Prop(markup, "author") + Item(markup, "Person") + "><span"
        + Prop(markup, "name") + ">June Example</span></span></p>\n<p>Serves <span"
        + Prop(markup, "recipeYield") + ">4 servings</span>, ready in <time" + Prop(markup, "prepTime")
        + " datetime=\"PT15M\">15 minutes</time>.</p>\n<h2>Ingredients</h2><ul class=\"ingredients\">\n";
    for (const QByteArray& line : ingredients)
        page += "<li" + Prop(markup, "recipeIngredient") + "><span class=\"amount\">"
            + line.first(line.indexOf(' ')) + "</span> " + line.sliced(line.indexOf(' ') + 1) + "</li>\n";
    page += "</ul>\n<h2>Directions</h2><ol class=\"steps\">\n";
    for (const QByteArray& step : steps)
        page += "<li" + Prop(markup, "recipeInstructions") + Item(markup, "HowToStep") + "><p"
            + Prop(markup, "text") + ">" + step + "</p></li>\n";
    page += "</ol>\n</article>\n<section class=\"comments\">";
    for (int i = 0; i < 60; ++i)
        page += "<div class=\"comment\"><p class=\"who\">Reader " + QByteArray::number(i)
            + "</p><p>I made this with more " + word(i) + " and it was <em>lovely</em>; next time less "
            + word(i + 5) + ".</p></div>\n";
    page += "</section></main>\n<footer><p>&copy; Example Kitchen</p>"
        + QByteArray("<a href=\"/about\">About</a> ").repeated(30) + "</footer>\n</body></html>\n";
    return page;
}

// Reads the file whole with plain POSIX calls.
QByteArray ReadAll(const QByteArray& path)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        std::abort();
    struct stat status {};
    if (::fstat(fd, &status) != 0)
        std::abort();
    QByteArray bytes(qsizetype(status.st_size), Qt::Uninitialized);
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t got = ::read(fd, bytes.data() + done, size_t(bytes.size() - done));
        if (got <= 0)
            std::abort();
        done += got;
    }
    ::close(fd);
    return bytes;
}

// The files of a folder of pages of one kind.
std::vector<QByteArray> MakePages(const QString& directory, int pages, Markup markup, qint64& bytes)
{
    std::vector<QByteArray> paths;
    if (!QDir().mkpath(directory))
        std::abort();
    bytes = 0;
    for (int n = 0; n < pages; ++n) {
        const QString path = directory + u"/page-"_s + QString::number(n) + u".html"_s;
        QFile file(path);
        const QByteArray page = PageBytes(n, markup);
        if (!file.open(QIODevice::WriteOnly) || file.write(page) != page.size())
            std::abort();
        bytes += page.size();
        paths.push_back(QFile::encodeName(path));
    }
    return paths;
}

double Milliseconds(const std::function<void()>& work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e6;
}

struct Row {
    const char* Name;
    bench::Spread Value;
    const char* Floor;
    bench::Spread FloorValue;
    double Goal;
};

} // namespace

int main(int argc, char* argv[])
{
    const std::optional<bench::DriverOptions> options = bench::ParseDriverOptions(argc, argv, {400});
    if (!options)
        return 2;
    const int pages = options->Sizes.front();
    const int runs = options->Runs;

    QTemporaryDir folder;
    if (!folder.isValid())
        return 1;
    qint64 jsonBytes = 0, microdataBytes = 0, rdfaBytes = 0;
    const std::vector<QByteArray> json =
        MakePages(folder.filePath(u"json"_s), pages, Markup::JsonLd, jsonBytes);
    const std::vector<QByteArray> microdata =
        MakePages(folder.filePath(u"microdata"_s), pages, Markup::Microdata, microdataBytes);
    const std::vector<QByteArray> rdfa =
        MakePages(folder.filePath(u"rdfa"_s), pages, Markup::Rdfa, rdfaBytes);

    // Every page gives its one recipe whole, or the figures mean nothing.
    for (const std::vector<QByteArray>* kind : {&json, &microdata, &rdfa}) {
        const Outcome<QList<formats::Candidate>> read = formats::ImportHtml(ReadAll(kind->front()));
        if (!read || read.Value().size() != 1 || read.Value().first().Record.Directions.count(u'\n') < 6
            || !read.Value().first().Type) {
            std::fprintf(stderr, "%s: not read whole: %s\n", kind->front().constData(),
                         qPrintable(read ? read.Value().first().Record.Directions : read.Reason()));
            return 1;
        }
    }

    const auto import = [](const std::vector<QByteArray>& paths) {
        return Milliseconds([&] {
            for (const QByteArray& path : paths)
                if (!formats::ImportHtml(ReadAll(path)))
                    std::abort();
        });
    };
    const auto read = [](const std::vector<QByteArray>& paths) {
        return Milliseconds([&] {
            qint64 sum = 0;
            for (const QByteArray& path : paths)
                sum += ReadAll(path).size();
            if (sum == 0)
                std::abort();
        });
    };
    const auto parse = [](const std::vector<QByteArray>& paths) {
        return Milliseconds([&] {
            for (const QByteArray& path : paths) {
                const QByteArray bytes = ReadAll(path);
                GumboOutput* output =
                    gumbo_parse_with_options(&kGumboDefaultOptions, bytes.constData(), size_t(bytes.size()));
                if (!output->root)
                    std::abort();
                gumbo_destroy_output(&kGumboDefaultOptions, output);
            }
        });
    };
    std::vector<double> microdataTimes, rdfaTimes, jsonTimes, readTimes, parseTimes;
    // Interleaved, each starting in turn.
    const std::vector<std::function<void()>> works{
        [&] { microdataTimes.push_back(import(microdata)); }, [&] { rdfaTimes.push_back(import(rdfa)); },
        [&] { jsonTimes.push_back(import(json)); }, [&] { readTimes.push_back(read(microdata)); },
        [&] { parseTimes.push_back(parse(microdata)); }};
    import(microdata); // warm: page cache, allocator
    for (int round = 0; round < runs; ++round)
        for (size_t w = 0; w < works.size(); ++w)
            works[(w + size_t(round)) % works.size()]();

    // As pages a second.
    const auto rate = [&](const std::vector<double>& times) {
        std::vector<double> rates;
        for (const double ms : times)
            rates.push_back(pages * 1000.0 / ms);
        return bench::SpreadOf(rates);
    };
    const std::vector<Row> rows{
        {"microdata pages", rate(microdataTimes), "reading their bytes", rate(readTimes), 500},
        {"microdata pages", rate(microdataTimes), "reading, Gumbo's parse", rate(parseTimes), 1.40},
        {"microdata pages", rate(microdataTimes), "JSON-LD pages", rate(jsonTimes), 1.30},
        {"RDFa pages", rate(rdfaTimes), "JSON-LD pages", rate(jsonTimes), 1.30},
    };

    std::printf("%d pages of each kind, %.1f KB a microdata page on average, medians of %d runs\n", pages,
                double(microdataBytes) / pages / 1024.0, runs);
    std::printf("%-18s %-30s %-22s %-30s %s\n", "", "pages/s median (low-high)", "floor",
                "pages/s median (low-high)", "time ratio of medians");
    bool met = true;
    QJsonArray results;
    for (const Row& row : rows) {
        const double ratio = row.FloorValue.Median / row.Value.Median;
        const bool within = ratio <= row.Goal;
        met = met && within;
        const auto shown = [](const bench::Spread& spread) {
            return QByteArray::number(spread.Median, 'f', 0) + " (" + QByteArray::number(spread.Min, 'f', 0)
                + '-' + QByteArray::number(spread.Max, 'f', 0) + ')';
        };
        std::printf("%-18s %-30s %-22s %-30s %.2f  %s (goal %.2f)\n", row.Name, shown(row.Value).constData(),
                    row.Floor, shown(row.FloorValue).constData(), ratio, within ? "PASS" : "FAIL", row.Goal);
        results.append(QJsonObject{{u"name"_s, QString::fromLatin1(row.Name)},
                                   {u"value"_s, row.Value.Median},
                                   {u"low"_s, row.Value.Min},
                                   {u"high"_s, row.Value.Max},
                                   {u"unit"_s, u"pages/s"_s},
                                   {u"floor"_s, QString::fromLatin1(row.Floor)},
                                   {u"floor_value"_s, row.FloorValue.Median},
                                   {u"ratio"_s, ratio},
                                   {u"goal"_s, row.Goal},
                                   {u"met"_s, within}});
    }
    if (!options->Out.empty()) {
        QFile file(QString::fromStdString(options->Out));
        if (file.open(QIODevice::WriteOnly))
            file.write(QJsonDocument(results).toJson());
    }
    return met ? 0 : 1;
}
