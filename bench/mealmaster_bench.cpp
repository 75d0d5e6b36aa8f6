// The readers of Meal-Master text, RezKonv and the Now You're Cooking! text
// export, each on files of many recipes in the shapes real ones take,
// against its floor in the same run: reading the same bytes from the file
// and splitting them into lines of text, the least a reader of lines does.
// Goals: each reader within 20 times its floor (a reader makes a dozen
// strings a line and settles every recipe's text for the store, where the
// floor makes one), and at least 10 MiB/s, so that a file as large as an
// import takes (16 MiB) is read within 1.6 s.
// Medians of several runs, warm page cache; a missed goal makes the exit
// status 1.
//
// Usage: mealmaster_bench [--sizes=MiB,...] [--runs=N] [--benchmark_out=FILE]
#include "DriverSupport.h"
#include "Formats.h"
#include "Windows1252.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

using namespace larderwick;
using namespace larderwick::bench;

namespace {

// Highest allowed quotient of the floor's median speed over the reader's. Both pass over the same
// bytes, so it is also how many times longer the reader takes.
constexpr double RatioGoal = 20;
constexpr double SpeedGoal = 10; // MiB/s

// One row of the table main walks: the name printed and written out, the reader timed, and the
// maker of its input. Recipe must return text that Read turns into exactly one candidate, since
// main compares the number of recipes it joined with the number read.
struct Shape {
    const char* Name;
    Outcome<QList<formats::Candidate>> (*Read)(QByteArrayView, const formats::ImportOptions&);
    QByteArray (*Recipe)(int number);
};

// The accent and the box arrive as raw bytes of some code page and are pasted in unconverted, so
// one template serves both Meal-Master shapes. The number goes into the title, which makes
// otherwise equal recipes differ.
QByteArray MealMasterRecipe(int number, const char* accent, const char* box)
{
    const QByteArray n = QByteArray::number(number);
    // Wrapping the accent in a QByteArray makes this a byte array concatenation; the bare literal
    // and the const char* could not be added to each other.
    return "MMMMM----- Recipe via Meal-Master (tm) v8.05\r\n\r\n      Title: Cr" + QByteArray(accent)
        + "me Tart " + n
        + "\r\n Categories: Desserts, Pies\r\n      Yield: 8 servings\r\n\r\n"
          "  1 1/4 c  Flour                              1    Egg yolk\r\n"
          "    1/2 c  Butter, cold, cut into             2 tb Ice water\r\n"
          "           -small cubes                          -or as needed\r\n"
          "      2 tb Sugar                              1 pn Salt\r\n"
          "\r\nMMMMM---------------------------CUSTARD------------------------------\r\n"
          "      2 c  Heavy cream                           -and scraped\r\n"
          "      5    Egg yolks                        1/2 c  Sugar\r\n"
          "      1    Vanilla bean, split\r\n\r\n"
          "  "
        + QByteArray(box)
        + "\r\n"
          "  Rub the butter into the flour, sugar and salt until it looks like\r\n"
          "  coarse crumbs; bind with the yolk and the water. Chill one hour.\r\n\r\n"
          "  Heat the cream with the vanilla; whisk into the yolks and sugar and\r\n"
          "  bake until just set.\r\n\r\nMMMMM\r\n\r\n";
}

QByteArray Windows1252Recipe(int number)
{
    // The literal is split after \xB0 because a hex escape takes in all the hex digits that
    // follow, and F is one: written together it would be read as \xB0F, too large for a char.
    return MealMasterRecipe(number, "\xE8",
                            "Bake at 300\xB0"
                            "F.");
}

QByteArray Dos437Recipe(int number)
{
    // Here the accent and the box use other bytes than in the Windows-1252 shape, while main
    // passes the same default options for both. The call itself therefore doesn't tell the reader
    // which code page it has been given.
    return MealMasterRecipe(number, "\x8A", "\xC9\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBB");
}

QByteArray RezKonvRecipe(int number)
{
    // The umlauts are single bytes written as hex escapes. None is followed directly by a letter
    // from a to f or a digit, so the literals need no splitting here; changed wording has to keep
    // to that or split the literal.
    return "=========== REZKONV-Rezept - RezkonvSuite v1.4\r\n\r\n     Titel: Apfelkuchen "
        + QByteArray::number(number)
        + "\r\nKategorien: Kuchen, Backen\r\n     Menge: 1 Blech\r\n\r\n"
          "    250 g          Mehl\r\n    125 g          Butter\r\n      1 Prise      Salz\r\n"
          "    1,5 Essl.      Zucker\r\n                   -fein\r\n\r\n"
          "============================== BELAG ==============================\r\n"
          "      1 kg         \xC4pfel, s\xE4uerlich\r\n      2 Teel.      Zimt\r\n\r\n"
          "Mehl, Butter und Salz zu einem M\xFCrbeteig verkneten und eine Stunde k\xFChl\r\nstellen.\r\n\r\n"
          "Die \xC4pfel sch\xE4len, in Spalten schneiden und auf dem Teig verteilen. Bei\r\n200 Grad "
          "backen.\r\n\r\n"
          "============================== QUELLE ==============================\r\n"
          "                 -- Erfasst *RK* 03.10.2004 von\r\n                 -- Greta "
          "Beispiel\r\n\r\n=====\r\n\r\n";
}

// Plain ASCII throughout, so this shape puts no code page question to the reader. Blank lines set
// off the title, the categories, the ingredients, the paragraphs of directions and the closing
// fields.
QByteArray NowYoureCookingRecipe(int number)
{
    return "@@@@@ Now You're Cooking! Export Format\r\n\r\nApple Crumble " + QByteArray::number(number)
        + "\r\n\r\ndesserts, fruit\r\n\r\n"
          "  6  large  apples, peeled and sliced\r\n  1  cup  brown sugar\r\n  1/2  cup  butter\r\n"
          "  1  teaspoon  cinnamon\r\n\r\n"
          "Heat the oven to 375 degrees and butter a deep dish; lay the apples in it\r\n"
          "and scatter the cinnamon over them.\r\n\r\n"
          "Rub the butter into the sugar and scatter it over the apples. Bake 40 minutes.\r\n\r\n"
          "Yield: 6 servings\r\n\r\nPreparation Time: 1 hour\r\n\r\n"
          "                                    ** Exported from Now You're Cooking! v5.91 **\r\n\r\n";
}

// The two Meal-Master rows share a reader and differ only in the bytes of the accent and the box,
// so a gap between their speeds comes from the text and not from another parser.
const Shape Shapes[] = {
    {"Meal-Master, Windows-1252", &formats::ImportMealMaster, &Windows1252Recipe},
    {"Meal-Master, DOS 437", &formats::ImportMealMaster, &Dos437Recipe},
    {"RezKonv", &formats::ImportRezKonv, &RezKonvRecipe},
    {"Now You're Cooking!", &formats::ImportNowYoureCooking, &NowYoureCookingRecipe},
};

// Runs the work once and returns its wall time: 250,000,000 ns become 0.25. Locals of the callable
// are destroyed before it returns, so freeing the decoded text or the imported recipes is part of
// the time.
double Seconds(const std::function<void()>& work)
{
    QElapsedTimer clock;
    clock.start();
    work();
    return double(clock.nsecsElapsed()) / 1e9;
}

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    // The timed callables have no way to report a failure, and an empty array would be measured as
    // a very fast run, so the process ends here instead.
    if (!file.open(QIODevice::ReadOnly))
        std::abort();
    return file.readAll();
}

} // namespace

int main(int argc, char* argv[])
{
    const std::optional<DriverOptions> options = ParseDriverOptions(argc, argv, {1, 15});
    // Status 2 stands for a benchmark that could not be carried out, apart from 1 for a goal that
    // was missed.
    if (!options)
        return 2;
    QTemporaryDir scratch;
    if (!scratch.isValid())
        return 2;
    QJsonArray results;
    bool met = true;
    std::printf("%-28s %6s %8s  %-26s %-26s %6s  %s\n", "reader", "MiB", "recipes", "reader MiB/s (low-high)",
                "floor MiB/s (low-high)", "ratio", "verdict");
    for (const Shape& shape : Shapes) {
        for (const int mib : options->Sizes) {
            QByteArray bytes;
            int recipes = 0;
            // Whole recipes are joined until the size is reached, so the file ends at most one
            // recipe beyond it. The cast comes before the shift, which keeps the byte count out of
            // int: 2048 MiB would already be 2^31.
            while (bytes.size() < qsizetype(mib) << 20) {
                const QByteArray recipe = shape.Recipe(recipes);
                // A file over the import limit is never built. A size asked for above it yields a
                // smaller file, and the speeds below still hold because they use the bytes really
                // joined.
                if (bytes.size() + recipe.size() > formats::MaxImportBytes)
                    break;
                bytes += recipe;
                ++recipes;
            }
            const QString path = scratch.filePath(QStringLiteral("recipes.txt"));
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
                return 2;
            // QFile buffers what it writes, so the file is closed before it is read back;
            // otherwise its tail might not be there yet.
            file.close();
            std::vector<double> readerSpeeds, floorSpeeds;
            const double size = double(bytes.size()) / (1 << 20);
            for (int run = 0; run < options->Runs; ++run) {
                qsizetype read = 0, lines = 0;
                // The floor and the reader take turns within a run, so a slow spell of the machine
                // tends to touch both. Each opens and reads the file inside its own timing, which
                // puts the same file cost on both sides.
                floorSpeeds.push_back(size / Seconds([&] {
                                          const QString text = Windows1252::Decode(ReadAll(path));
                                          lines = text.split(u'\n').size();
                                      }));
                readerSpeeds.push_back(size / Seconds([&] {
                                           const Outcome<QList<formats::Candidate>> imported =
                                               shape.Read(ReadAll(path), {});
                                           // A failed import becomes -1, which no recipe count can
                                           // equal, so the check below catches it as well.
                                           read = imported ? imported.Value().size() : -1;
                                       }));
                // A reader that drops or splits recipes could look fast, so a wrong count ends the
                // benchmark before any verdict is given on that shape and size.
                if (read != recipes || lines == 0) {
                    std::fprintf(stderr, "%s: read %lld of %d recipes\n", shape.Name, qlonglong(read),
                                 recipes);
                    return 2;
                }
            }
            const Spread reader = SpreadOf(readerSpeeds), floor = SpreadOf(floorSpeeds);
            // For the same bytes, speed over speed equals time over time. With medians of 400
            // MiB/s for the floor and 25 for the reader it is 16, within the goal; at 15 MiB/s it
            // is 26.7 and fails, though the speed goal is met.
            const double ratio = floor.Median / reader.Median;
            const bool within = ratio <= RatioGoal && reader.Median >= SpeedGoal;
            // One miss is remembered to the end, while the loop goes on so that the remaining
            // shapes and sizes are still measured and printed.
            met = met && within;
            const auto shown = [](const Spread& spread) {
                return QByteArray::number(spread.Median, 'f', 1) + " ("
                    + QByteArray::number(spread.Min, 'f', 1) + '-' + QByteArray::number(spread.Max, 'f', 1)
                    + ')';
            };
            // The arrays returned by shown are temporaries that live until the end of this
            // statement, so their constData may be handed to printf here but not kept.
            std::printf("%-28s %6.1f %8d  %-26s %-26s %6.2f  %s\n", shape.Name, size, recipes,
                        shown(reader).constData(), shown(floor).constData(), ratio, within ? "PASS" : "FAIL");
            // The goal field holds the ratio goal alone, while met also takes in the speed goal:
            // an entry can have a ratio under its goal and still be false.
            results.append(QJsonObject{{QStringLiteral("name"), QString::fromUtf8(shape.Name)},
                                       {QStringLiteral("mib"), size},
                                       {QStringLiteral("value"), reader.Median},
                                       {QStringLiteral("low"), reader.Min},
                                       {QStringLiteral("high"), reader.Max},
                                       {QStringLiteral("unit"), QStringLiteral("MiB/s")},
                                       {QStringLiteral("floor"), QStringLiteral("read and split into lines")},
                                       {QStringLiteral("floor_value"), floor.Median},
                                       {QStringLiteral("ratio"), ratio},
                                       {QStringLiteral("goal"), RatioGoal},
                                       {QStringLiteral("met"), within}});
        }
    }
    std::printf("goals: within %.0f times the floor and at least %.0f MiB/s; medians of %d runs\n", RatioGoal,
                SpeedGoal, options->Runs);
    if (!options->Out.empty()) {
        QFile out(QString::fromStdString(options->Out));
        if (out.open(QIODevice::WriteOnly))
            out.write(QJsonDocument(results).toJson());
    }
    return met ? 0 : 1;
}
