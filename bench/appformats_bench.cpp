// The Paprika and Cooklang readers' throughput, each against reading the
// same bytes in the same run (medians of several rounds, the two
// interleaved so that a busy moment of the machine falls on both):
//  - a Paprika archive of N recipes against unpacking it, every member
//    unzipped and gunzipped (goal: the import at most 8 times that);
//  - N Cooklang files against decoding them from UTF-8 and splitting them
//    into lines (goal: at most 50 times that).
// Most of either import is the settling every import shares (tidying,
// characters for the code page, the dish type, the file name): some 50 µs
// a recipe, 30 to 45 times decoding it, as the JSON reader shows on the
// same recipes, from this program's JSON export without its exact records
// (a figure with no goal). The goals leave room for that and little more.
// The exports to both, against the JSON export, are figures with no goal.
// A missed goal makes the exit status 1.
//
// Usage: appformats_bench [--sizes=N,...] [--runs=N] [--benchmark_out=FILE]
#include "Archive.h"
#include "DriverSupport.h"
#include "Formats.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <cstdio>
#include <functional>
#include <vector>

using namespace larderwick;
using namespace larderwick::formats;
using namespace Qt::StringLiterals;

namespace {

// N recipes in the shapes of real ones: a dozen ingredients with amounts
// and units, eight steps of a sentence or two, the dish types in turn.
QList<ExportItem> MakeItems(int count)
{
    QList<ExportItem> items;
    items.reserve(count);
    static const QStringList ingredients{u"1 1/2 cups all-purpose flour, sifted"_s,
                                         u"2 tsp baking powder"_s,
                                         u"½ tsp salt"_s,
                                         u"3 eggs, beaten"_s,
                                         u"250 ml whole milk"_s,
                                         u"100 g butter, melted"_s,
                                         u"1 cup sugar"_s,
                                         u"2 Tbsp lemon juice"_s,
                                         u"Zest of 1 lemon"_s,
                                         u"1 (8 oz) package cream cheese"_s,
                                         u"Salt and pepper to taste"_s,
                                         u"Crème fraîche, to serve"_s};
    static const QStringList steps{
        u"Heat the oven to 180 °C and butter a 23 cm tin."_s,
        u"Whisk the flour, baking powder and salt together in a large bowl."_s,
        u"Beat the eggs with the milk and the melted butter until smooth; do not overwork it."_s,
        u"Fold the wet into the dry with a spatula, then stir in the sugar, the juice and the zest."_s,
        u"Pour into the tin and bake for 35 to 40 minutes, until a skewer comes out clean."_s,
        u"Cool in the tin for 10 minutes, then turn out onto a rack."_s,
        u"Beat the cream cheese smooth and spread it over the top once cold."_s,
        u"Serves 8; keeps three days in a tin."_s};
    for (int i = 0; i < count; ++i) {
        const DishType* type = &DishTypeTable[std::size_t(i) % DishTypeTable.size()];
        const QString name = u"Lemon Cake No. %1"_s.arg(i);
        items.append({type,
                      {name, ingredients.join(u'\n'), steps.join(u'\n'), QString(type->DisplayName)},
                      FileNames::RecipeFileName(name, type->Extension)});
    }
    return items;
}

double Milliseconds(const std::function<void()>& work)
{
    QElapsedTimer clock;
    clock.start();
    work();
    return double(clock.nsecsElapsed()) / 1e6;
}

struct Row {
    QString Name;
    qint64 Bytes = 0;
    std::vector<double> Work;
    std::vector<double> Floor;
    double Goal = 0; // the largest ratio that meets it; 0 for none
};

// Sums something of every result, so that no work is left out unseen.
qsizetype Seen = 0;

void Require(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "appformats_bench: %s failed\n", what);
        std::exit(1);
    }
}

} // namespace

int main(int argc, char** argv)
{
    const std::optional<bench::DriverOptions> options = bench::ParseDriverOptions(argc, argv, {1000, 5000});
    if (!options)
        return 2;
    bool allMet = true;
    QJsonArray summary;
    for (const int size : options->Sizes) {
        const QList<ExportItem> items = MakeItems(size);
        const Outcome<QByteArray> paprika = ExportArchive(ExportFormat::Paprika, items);
        Require(paprika.Ok(), "the Paprika export");
        QList<QByteArray> cooklang;
        qint64 cooklangBytes = 0;
        for (const ExportItem& item : items) {
            cooklang.append(ExportRecipe(ExportFormat::Cooklang, item).Value());
            cooklangBytes += cooklang.back().size();
        }
        // The JSON export without the exact records, so that its reader
        // reads the schema.org fields as it reads another program's.
        QJsonArray recipes = QJsonDocument::fromJson(ExportJson(items)).array();
        for (auto recipe = recipes.begin(); recipe != recipes.end(); ++recipe) {
            QJsonObject object = recipe->toObject();
            object.remove("larderwick:record"_L1);
            *recipe = object;
        }
        const QByteArray json = QJsonDocument(recipes).toJson(QJsonDocument::Compact);

        std::vector<Row> rows{
            {u"Paprika import, against unpacking"_s, paprika.Value().size(), {}, {}, 8.0},
            {u"Cooklang import, against decoding"_s, cooklangBytes, {}, {}, 50.0},
            {u"JSON import, against decoding"_s, json.size(), {}, {}, 0},
            {u"Paprika export, against JSON's"_s, paprika.Value().size(), {}, {}, 0},
            {u"Cooklang export, against JSON's"_s, cooklangBytes, {}, {}, 0},
        };
        for (int run = 0; run < options->Runs; ++run) {
            rows[0].Floor.push_back(Milliseconds([&] {
                const Outcome<qsizetype> read =
                    ForEachZipMember(paprika.Value(), DefaultArchiveLimits, [&](const ArchiveMember& member) {
                        Seen += Gunzip(member.Bytes, MaxImportBytes).Value().size();
                        return true;
                    });
                Require(read.Ok(), "unpacking");
            }));
            rows[0].Work.push_back(Milliseconds([&] {
                const Outcome<QList<Candidate>> read = ImportPaprika(paprika.Value());
                Require(read.Ok() && read.Value().size() == size, "the Paprika import");
                Seen += read.Value().size();
            }));
            rows[1].Floor.push_back(Milliseconds([&] {
                for (const QByteArray& file : cooklang)
                    Seen += QString::fromUtf8(file).split(u'\n').size();
            }));
            rows[1].Work.push_back(Milliseconds([&] {
                ImportOptions named;
                named.SourceName = u"Lemon Cake.cook"_s;
                for (const QByteArray& file : cooklang) {
                    const Outcome<QList<Candidate>> read = ImportCooklang(file, named);
                    Require(read.Ok(), "the Cooklang import");
                    Seen += read.Value().first().Record.Ingredients.size();
                }
            }));
            rows[2].Floor.push_back(
                Milliseconds([&] { Seen += QString::fromUtf8(json).split(u'\n').size(); }));
            rows[2].Work.push_back(Milliseconds([&] {
                const Outcome<QList<Candidate>> read = ImportJson(json);
                Require(read.Ok() && read.Value().size() == size, "the JSON import");
                Seen += read.Value().size();
            }));
            const double jsonExport = Milliseconds([&] { Seen += ExportJson(items).size(); });
            rows[3].Floor.push_back(jsonExport);
            rows[3].Work.push_back(
                Milliseconds([&] { Seen += ExportArchive(ExportFormat::Paprika, items).Value().size(); }));
            rows[4].Floor.push_back(jsonExport);
            rows[4].Work.push_back(
                Milliseconds([&] { Seen += ExportArchive(ExportFormat::Cooklang, items).Value().size(); }));
        }

        std::printf("%d recipes, %d runs\n", size, options->Runs);
        for (const Row& row : rows) {
            const bench::Spread work = bench::SpreadOf(row.Work);
            const bench::Spread floor = bench::SpreadOf(row.Floor);
            const double ratio = work.Median / std::max(floor.Median, 1e-6);
            const bool met = row.Goal == 0 || ratio <= row.Goal;
            allMet = allMet && met;
            const QByteArray verdict = row.Goal == 0 ? QByteArray("no goal")
                                                     : (met ? "PASS" : "FAIL") + QByteArray(" (goal ")
                    + QByteArray::number(row.Goal, 'f', 1) + ')';
            std::printf("  %-36s %8.1f ms (%.1f-%.1f), %6.1f MB/s; floor %7.1f ms; %5.2fx  %s\n",
                        qPrintable(row.Name), work.Median, work.Min, work.Max,
                        double(row.Bytes) / 1e6 / (work.Median / 1000), floor.Median, ratio,
                        verdict.constData());
            summary.append(QJsonObject{{u"name"_s, row.Name},
                                       {u"recipes"_s, size},
                                       {u"bytes"_s, row.Bytes},
                                       {u"median_ms"_s, work.Median},
                                       {u"floor_ms"_s, floor.Median},
                                       {u"ratio"_s, ratio},
                                       {u"goal"_s, row.Goal},
                                       {u"met"_s, met}});
        }
    }
    std::printf("%s (%lld)\n", allMet ? "PASS" : "FAIL", (long long)(Seen % 10));
    if (!options->Out.empty()) {
        QFile out(QString::fromStdString(options->Out));
        if (out.open(QIODevice::WriteOnly))
            out.write(QJsonDocument(QJsonObject{{u"benchmarks"_s, summary}}).toJson());
    }
    return allMet ? 0 : 1;
}
