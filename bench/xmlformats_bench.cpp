// The import of other recipe programs' files: MasterCook text (.mxp) and
// XML (.mx2), RecipeML, KRecipes and Gourmet, each a file of some thousands
// of recipes (about 8 MiB, half the import's limit), read from a file as the
// import reads it and turned into recipes. Each against its floor in the
// same run (medians of several runs, warm page cache): reading the same
// bytes from the file and passing over them as the least a reader of the
// format must: Qt's XML tokenizer over every token for the XML formats,
// decoding to text and splitting it into lines for the text export. Goals:
// within 3 times the floor for the XML formats; 15 times for the text,
// whose floor is far cheaper than a tokenizer while every recipe's settling
// (characters, name, dish type: tens of microseconds a recipe, the same for
// every format) costs more than reading its 2 KB of lines; and 10 MiB/s for
// each, so that a file of the import's largest size is read in under two
// seconds. Reading the bytes alone is shown beside, without a goal. A missed
// goal makes the exit status 1.
//
// Usage: xmlformats_bench [--sizes=MIB] [--runs=N] [--benchmark_out=FILE];
// other --benchmark_* options of scripts/run-bench are ignored.
#include "DriverSupport.h"
#include "Formats.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

using namespace larderwick;
using namespace larderwick::bench;

namespace {

constexpr double XmlGoal = 3.0;
constexpr double TextGoal = 15.0;
constexpr double LeastMiBPerSecond = 10.0;

QByteArray Number(int i)
{
    return QByteArray::number(i);
}

// One recipe of each format, numbered; about 2 KB each, a dozen ingredients
// and five paragraphs of directions, as a family's recipes are.
const char* const Words =
    "Stir the butter and the sugar together until pale, then beat in the eggs one at a time "
    "and fold in the flour with a large spoon.";

QByteArray MasterCookText(int i)
{
    QByteArray recipe =
        "                     *  Exported from  MasterCook  *\r\n\r\n                            Cake "
        + Number(i)
        + "\r\n\r\nRecipe By     : Ada Crumb\r\nServing Size  : 8     Preparation Time :1:15\r\n"
          "Categories    : Desserts                         Cakes\r\n                Holiday\r\n\r\n"
          "  Amount  Measure       Ingredient -- Preparation Method\r\n"
          "--------  ------------  --------------------------------\r\n";
    for (int n = 0; n < 12; ++n)
        recipe += "   " + Number(n + 1).leftJustified(5) + "  cups          flour number " + Number(n)
            + " -- sifted\r\n";
    recipe += "\r\n";
    for (int n = 0; n < 5; ++n)
        recipe += Words + QByteArray("\r\n\r\n");
    return recipe
        + "                   - - - - - - - - - - - - - - - - - - - \r\n\r\nSource:\r\n  \"The Farmhouse "
          "Kitchen\"\r\nYield:\r\n  \"1 cake\"\r\n\r\nNOTES : Keeps three days.\r\n\r\n";
}

QByteArray MasterCookXml(int i)
{
    QByteArray recipe = "<RcpE name=\"Cake " + Number(i)
        + "\" author=\"Ada Crumb\">\r\n<Serv qty=\"8\"/>\r\n<PrpT "
          "elapsed=\"1:15\"/>\r\n<CatS>\r\n<CatT>\r\nDesserts</CatT>\r\n"
          "<CatT>\r\nCakes</CatT>\r\n</CatS>\r\n";
    for (int n = 0; n < 12; ++n)
        recipe += "<IngR name=\"flour number " + Number(n) + "\" unit=\"cups\" qty=\"" + Number(n + 1)
            + "\"><IPrp>\r\nsifted</IPrp><INtI>\r\n5520</INtI></IngR>\r\n";
    recipe += "<DirS>\r\n";
    for (int n = 0; n < 5; ++n)
        recipe += "<DirT>\r\n" + QByteArray(Words) + " \x93Gently\x94 \x96 now.</DirT>\r\n";
    return recipe
        + "</DirS>\r\n<Srce>\r\nThe Farmhouse Kitchen</Srce>\r\n<Note>\r\nKeeps three "
          "days.</Note>\r\n</RcpE>\r\n";
}

QByteArray RecipeMl(int i)
{
    QByteArray recipe = "  <recipe>\n    <head>\n      <title>Cake " + Number(i)
        + "</title>\n      <categories><cat>Desserts</cat><cat>Cakes</cat></categories>\n"
          "      <yield><qty>1</qty><unit>cake</unit></yield>\n    </head>\n    <ingredients>\n";
    for (int n = 0; n < 12; ++n)
        recipe += "      <ing><amt><qty>" + Number(n + 1) + "</qty><unit>cups</unit></amt><item>flour number "
            + Number(n) + "</item><prep>sifted</prep></ing>\n";
    recipe += "    </ingredients>\n    <directions>\n";
    for (int n = 0; n < 5; ++n)
        recipe += "      <step>" + QByteArray(Words) + "</step>\n";
    return recipe + "    </directions>\n  </recipe>\n";
}

QByteArray KRecipes(int i)
{
    QByteArray recipe = "<krecipe-recipe>\n<krecipe-description>\n<title>Cake " + Number(i)
        + "</title>\n<author>Ada "
          "Crumb</author>\n<category>\n<cat>Desserts</cat>\n<cat>Cakes</cat>\n</category>\n"
          "<yield><amount>8</amount><type>servings</type></yield>\n<preparation-time>01:15</"
          "preparation-time>\n"
          "</krecipe-description>\n<krecipe-ingredients>\n";
    for (int n = 0; n < 12; ++n)
        recipe += "<ingredient>\n<name>flour number " + Number(n) + "</name>\n<amount>" + Number(n + 1)
            + "</amount>\n<unit>cups</unit>\n<prep>sifted</prep>\n</ingredient>\n";
    recipe += "</krecipe-ingredients>\n<krecipe-instructions>";
    for (int n = 0; n < 5; ++n)
        recipe += QByteArray(Words) + '\n';
    return recipe + "</krecipe-instructions>\n</krecipe-recipe>\n";
}

QByteArray Gourmet(int i)
{
    QByteArray recipe = "  <recipe id=\"" + Number(i) + "\">\n    <title>Cake " + Number(i)
        + "</title>\n    <category>Dessert</category>\n    <source>Ada Crumb</source>\n"
          "    <yields>8 servings</yields>\n    <preptime>75 min</preptime>\n    <ingredient-list>\n";
    for (int n = 0; n < 12; ++n)
        recipe += "      <ingredient>\n        <amount>" + Number(n + 1)
            + "</amount>\n        <unit>cups</unit>\n        <item>flour number " + Number(n)
            + "</item>\n        <key>flour</key>\n      </ingredient>\n";
    recipe += "    </ingredient-list>\n    <instructions>";
    for (int n = 0; n < 5; ++n)
        recipe += QByteArray(Words) + '\n';
    return recipe + "</instructions>\n  </recipe>\n";
}

struct Source {
    const char* Name;
    const char* FileName;
    QByteArray Head;
    std::function<QByteArray(int)> Recipe;
    QByteArray Tail;
    bool Xml = true;
};

QByteArray Built(const Source& source, qsizetype bytes, int* recipes)
{
    QByteArray built = source.Head;
    int count = 0;
    while (built.size() < bytes)
        built += source.Recipe(count++);
    *recipes = count;
    return built + source.Tail;
}

QByteArray ReadWhole(const QByteArray& path)
{
    QByteArray bytes;
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        std::abort();
    char buffer[1 << 16];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0)
            std::abort();
        if (got == 0)
            break;
        bytes.append(buffer, got);
    }
    ::close(fd);
    return bytes;
}

// The least any reader of the format does with the bytes.
qsizetype Floor(const QByteArray& bytes, bool xml)
{
    if (xml) {
        QXmlStreamReader reader(bytes);
        qsizetype tokens = 0;
        while (!reader.atEnd()) {
            reader.readNext();
            ++tokens;
        }
        if (reader.hasError())
            std::abort();
        return tokens;
    }
    QStringDecoder decoder(QStringDecoder::Latin1);
    const QString text = decoder.decode(bytes);
    return text.split(u'\n').size();
}

double Milliseconds(const std::function<void()>& work)
{
    QElapsedTimer clock;
    clock.start();
    work();
    return double(clock.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char* argv[])
{
    const std::optional<DriverOptions> options = ParseDriverOptions(argc, argv, {8});
    if (!options)
        return 2;
    const qsizetype size = qsizetype(options->Sizes.front()) << 20;
    QTemporaryDir scratch;
    if (!scratch.isValid())
        return 1;

    const std::vector<Source> sources{
        {"MasterCook text", "cakes.mxp", "", MasterCookText, "", false},
        {"MasterCook XML", "cakes.mx2",
         "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" standalone=\"yes\" ?>\r\n<!DOCTYPE mx2 SYSTEM "
         "\"mx2.dtd\">\r\n"
         "<mx2 source=\"MasterCook\">\r\n",
         MasterCookXml, "</mx2>\r\n"},
        {"RecipeML", "cakes.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<recipeml version=\"0.5\">\n",
         RecipeMl, "</recipeml>\n"},
        {"KRecipes", "cakes.kreml",
         "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<krecipes version=\"2.0-beta2\" lang=\"en\" "
         "xmlns=\"http://www.krecipes.org/krecipes\">\n",
         KRecipes, "</krecipes>\n"},
        {"Gourmet", "cakes.grmt", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<gourmetDoc>\n", Gourmet,
         "</gourmetDoc>\n"},
    };

    std::printf("%-16s %8s %8s  %-24s %-24s %-24s %6s  %5s  %s\n", "", "MiB", "recipes",
                "import ms (low-high)", "floor ms (low-high)", "read ms (low-high)", "ratio", "MiB/s",
                "verdict");
    QJsonArray results;
    bool met = true;
    for (const Source& source : sources) {
        int recipes = 0;
        const QByteArray bytes = Built(source, size, &recipes);
        const QString fileName = QString::fromLatin1(source.FileName);
        const QString path = scratch.filePath(fileName);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return 1;
        file.close();
        const QByteArray encoded = QFile::encodeName(path);
        // Checked once: every recipe read whole.
        const Outcome<QList<formats::Candidate>> once = formats::Import(ReadWhole(encoded), fileName);
        if (!once || once.Value().size() != recipes || !once.Value().last().Refusal.isEmpty()) {
            std::fprintf(stderr, "%s: %s\n", source.Name,
                         once ? "not every recipe read" : qPrintable(once.Reason()));
            return 1;
        }

        std::vector<double> import, floor, read;
        for (int run = 0; run < options->Runs; ++run) {
            const auto timeImport = [&] {
                import.push_back(Milliseconds([&] {
                    if (formats::Import(ReadWhole(encoded), fileName).Value().size() != recipes)
                        std::abort();
                }));
        };
        const auto timeFloor = [&] {
            floor.push_back(Milliseconds([&] {
                if (Floor(ReadWhole(encoded), source.Xml) == 0)
                    std::abort();
            }));
        };
        // Interleaved, each starting in turn.
        if (run % 2 == 0) {
            timeImport();
            timeFloor();
        } else {
            timeFloor();
            timeImport();
        }
        read.push_back(Milliseconds([&] {
            if (ReadWhole(encoded).size() != bytes.size())
                std::abort();
        }));
    }
    const Spread importSpread = SpreadOf(import), floorSpread = SpreadOf(floor), readSpread = SpreadOf(read);
    const double ratio = importSpread.Median / floorSpread.Median;
    const double goal = source.Xml ? XmlGoal : TextGoal;
    const double mib = double(bytes.size()) / (1 << 20);
    const double throughput = mib / (importSpread.Median / 1000);
    const bool within = ratio <= goal && throughput >= LeastMiBPerSecond;
    met = met && within;
    const auto shown = [](const Spread& spread) {
        return QByteArray::number(spread.Median, 'f', 1) + " (" + QByteArray::number(spread.Min, 'f', 1) + '-'
            + QByteArray::number(spread.Max, 'f', 1) + ')';
    };
    std::printf("%-16s %8.1f %8d  %-24s %-24s %-24s %6.2f  %5.1f  %s (goals %.0f times, %.0f MiB/s)\n",
                source.Name, mib, recipes, shown(importSpread).constData(), shown(floorSpread).constData(),
                shown(readSpread).constData(), ratio, throughput, within ? "PASS" : "FAIL", goal,
                LeastMiBPerSecond);
    results.append(QJsonObject{{QStringLiteral("name"), QString::fromLatin1(source.Name)},
                               {QStringLiteral("bytes"), double(bytes.size())},
                               {QStringLiteral("recipes"), recipes},
                               {QStringLiteral("value"), importSpread.Median},
                               {QStringLiteral("low"), importSpread.Min},
                               {QStringLiteral("high"), importSpread.Max},
                               {QStringLiteral("unit"), QStringLiteral("ms")},
                               {QStringLiteral("floor_value"), floorSpread.Median},
                               {QStringLiteral("read_value"), readSpread.Median},
                               {QStringLiteral("ratio"), ratio},
                               {QStringLiteral("goal"), goal},
                               {QStringLiteral("mib_per_second"), throughput},
                               {QStringLiteral("met"), within}});
}
if (!options->Out.empty()) {
    QFile out(QString::fromStdString(options->Out));
    if (out.open(QIODevice::WriteOnly))
        out.write(QJsonDocument(results).toJson());
}
return met ? 0 : 1;
}
