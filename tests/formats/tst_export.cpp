/*
 * Checks what recipes become when exported as JSON, Meal-Master text and Markdown, and whether the
 * first two can be read back. The JSON round trip goes through real files: a store writes records,
 * reads them back, exports and imports them, and a second store writes the result for a byte
 * comparison. The other tests build export items in memory and compare the output with literal
 * text, with Qt's own JSON writer or with the re-imported records. Data functions supply named
 * rows to the test of the same name, and Qt Test runs that test once per row.
 */
#include "FormatsTestSupport.h"
#include "RecipeStore.h"

#include "Windows1252.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace larderwick;
using namespace larderwick::formats;
using formatstest::Lines;

namespace {

// Keeps the file name beside the record because the two need not agree: one set below stores a
// recipe called "Pie" as "Pie (old).des".
struct StoredRecipe {
    QString FileName;
    RecipeRecord Record;
};

// Both ends are included, and a start above the end counts down: Bytes(255, 0) gives 255, 254 and
// so on to 0. The counter is an int because a byte could not step past 255 or below 0 to end the
// loop.
QString Bytes(int from, int to)
{
    QByteArray bytes;
    for (int b = from; from <= to ? b <= to : b >= to; b += from <= to ? 1 : -1)
        bytes.append(char(b));
    return Windows1252::Decode(bytes);
}

// The names tested here must match the row names in ownJsonRoundTrip_data() exactly. An unknown
// name gives an empty list, and the round trip would then compare 0 items with 0 items.
QList<StoredRecipe> RecipeSet(const QString& name)
{
    // The bytes run upwards in one field and downwards in the other, so each byte meets its
    // neighbours in both orders. The directions mix a lone CR, bare LFs, empty lines and trailing
    // blanks, which a tidying step would change.
    if (name == "every character"_L1)
        return {{u"Every byte.des"_s,
                 {.RecipeName = Bytes(0, 255),
                  .Ingredients = Bytes(255, 0),
                  .Directions = u"\rlone CR first\nbare LF\n\n\nempty lines, blanks at the end   \r"_s,
                  .TypeOfDish = u"Dessert"_s}}};
    // A default record: each text is empty, yet the recipe must still come back as a file of its
    // own.
    if (name == "empty fields"_L1)
        return {{u"Nothing.app"_s, {}}};
    // Blanks at the ends of the file name, the title and the ingredients have to survive, and so
    // does a dish text that is no plain type name.
    if (name == "blanks at the ends"_L1)
        return {{u"  Apple Pie  .des"_s,
                 {.RecipeName = u"  Apple Pie  "_s,
                  .Ingredients = u" 2 apples \n"_s,
                  .Directions = u"\n"_s,
                  .TypeOfDish = u"desserts, my own"_s}}};
    // The file name cannot be rebuilt from the title "Pie", so the import has to take it from the
    // export itself.
    if (name == "a file renamed by hand"_L1)
        return {{u"Pie (old).des"_s,
                 {.RecipeName = u"Pie"_s,
                  .Ingredients = u"flour"_s,
                  .Directions = u"bake"_s,
                  .TypeOfDish = u"Dessert"_s}}};
    if (name == "one of every dish type"_L1) {
        QList<StoredRecipe> set;
        // Walks the table itself, so a dish type added there is covered without a change here.
        for (const DishType& row : DishTypeTable)
            set.append({u"Toast "_s + QString(row.DisplayName) + u'.' + QString(row.Extension),
                        {.RecipeName = u"Toast "_s + QString(row.DisplayName),
                         .Ingredients = u"1 slice bread"_s,
                         .Directions = u"Toast it."_s,
                         .TypeOfDish = QString(row.DisplayName)}});
        return set;
    }
    return {};
}

// A file that cannot be opened gives a marker text instead of no bytes, so that a missing file
// does not compare equal to an empty one.
QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<cannot open>");
}

} // namespace

// Lets an ExportItem travel as a test data column, from addColumn() to QFETCH. The macro has to
// stand at global scope and name the type in full.
Q_DECLARE_METATYPE(larderwick::formats::ExportItem)

class ExportTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test pairs a slot with its data by name: the slot ending in "_data" runs first and fills
    // the table, and is not run as a test itself. Renaming one of a pair without the other
    // separates them.
    void ownJsonRoundTrip_data();
    void ownJsonRoundTrip();
    void jsonIsSchemaOrg();
    void jsonLaidOutAsQtLaysItOut_data();
    void jsonLaidOutAsQtLaysItOut();
    void damagedOwnRecordFallsBack();
    void mealMasterLayout();
    void mealMasterColumns_data();
    void mealMasterColumns();
    void mealMasterRoundTrip_data();
    void mealMasterRoundTrip();
    void mealMasterRefuses();
    void markdown();
    void markdownEscapesAnywhere_data();
    void markdownEscapesAnywhere();

private:
    static QList<ExportItem> Items(const QList<StoredRecipe>& recipes)
    {
        QList<ExportItem> items;
        for (const StoredRecipe& recipe : recipes)
            items.append({FindDishType(recipe.FileName.section(u'.', -1)), recipe.Record, recipe.FileName});
        return items;
    }
};

void ExportTest::ownJsonRoundTrip_data()
{
    // clang-format off
    QTest::addColumn<QString>("set");
    // The set's name serves both as the row's label and as the key handed to RecipeSet().
    for (const char* set : {"every character", "empty fields", "blanks at the ends", "a file renamed by hand",
                            "one of every dish type"})
        QTest::newRow(set) << QString::fromLatin1(set);
    // clang-format on
}

// Recipe files -> export -> import -> recipe files: the same names, the same bytes.
void ExportTest::ownJsonRoundTrip()
{
    QFETCH(QString, set);
    // Two directories keep the imported files apart from the originals. They are declared before
    // the stores that use their paths, so they are removed only after the stores are gone.
    QTemporaryDir from, to;
    QVERIFY(from.isValid() && to.isValid());
    const RecipeStore source(from.path()), target(to.path());
    for (const StoredRecipe& recipe : RecipeSet(set)) {
        const auto written = source.WriteRecipe(recipe.FileName, recipe.Record);
        QVERIFY2(written.Ok(), qPrintable(written.Reason()));
    }

    // The items come from what was read back from disk, in the order of the dish type table and
    // not in that of the set. The imported recipes are compared with this list by index.
    QList<ExportItem> items;
    for (const DishType& row : DishTypeTable) {
        const Outcome<QStringList> listed = source.ListRecipeFiles(row.ListPattern);
        QVERIFY(listed.Ok());
        for (const QString& fileName : listed.Value()) {
            Outcome<RecipeRecord> read = source.ReadRecipe(fileName);
            QVERIFY2(read.Ok(), qPrintable(read.Reason()));
            // The row is a reference into the table, so its address stays valid after the loop and
            // can be compared with the imported type. A copy of the row would leave a dangling
            // pointer.
            items.append({&row, std::move(read).Value(), fileName});
        }
    }
    // Catches a file that no pattern lists, or one that two patterns list.
    QCOMPARE(items.size(), RecipeSet(set).size());

    const Outcome<QList<Candidate>> imported = ImportJson(ExportJson(items));
    QVERIFY2(imported.Ok(), qPrintable(imported.Reason()));
    QCOMPARE(imported.Value().size(), items.size());
    for (qsizetype i = 0; i < items.size(); ++i) {
        const Candidate& candidate = imported.Value()[i];
        // An intact entry of the exporter's own leaves nothing to report.
        // damagedOwnRecordFallsBack() shows the notes that appear when it is incomplete.
        QCOMPARE(candidate.Notes, QList<Note>());
        QCOMPARE(candidate.Record, items[i].Record);
        QCOMPARE(candidate.FileName, items[i].FileName);
        QCOMPARE(candidate.Type, items[i].Type);
        const auto written = target.WriteRecipe(candidate.FileName, candidate.Record);
        QVERIFY2(written.Ok(), qPrintable(written.Reason()));
    }
    // Hidden files are listed too, so a name starting with a dot is not overlooked. The name lists
    // must be equal before the contents are compared, because the loop takes its names from the
    // source alone and would miss an extra file in the target.
    const QStringList names = QDir(from.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    QCOMPARE(QDir(to.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name), names);
    for (const QString& name : names)
        QCOMPARE(FileBytes(to.filePath(name)), FileBytes(from.filePath(name)));
}

// Compares parsed JSON, so blanks and the order of keys play no part here;
// jsonLaidOutAsQtLaysItOut() checks the bytes.
void ExportTest::jsonIsSchemaOrg()
{
    // Row 6 has to be the Side Dish row, as the expected category is that row's display name. The
    // texts mix CRLF, a lone CR, an empty line and stray blanks.
    const QList<ExportItem> items{{&DishTypeTable[6],
                                   {.RecipeName = u"Green Beans"_s,
                                    .Ingredients = u"1 lb beans  \r\n\n  2 tbsp butter"_s,
                                    .Directions = u"Steam the beans.\rToss with butter.\n"_s,
                                    .TypeOfDish = u"Side Dish"_s},
                                   u"Green Beans.sid"_s}};
    QJsonParseError error;
    const QJsonDocument json = QJsonDocument::fromJson(ExportJson(items), &error);
    QCOMPARE(error.error, QJsonParseError::NoError);
    // Its own key in a namespace of its own, its value a JSON literal: no
    // schema.org terms inside.
    const QJsonArray context{u"https://schema.org"_s,
                             QJsonObject{{u"larderwick"_s, u"https://larderwick.org/ns#"_s},
                                         {u"larderwick:record"_s, QJsonObject{{u"@type"_s, u"@json"_s}}}}};
    // The same text appears in two forms. The schema.org lists hold trimmed lines without the
    // empty ones, so the ingredients become "1 lb beans" and "2 tbsp butter". The
    // "larderwick:record" object holds the texts unchanged, with their line ends and blanks, and
    // that is what makes an exact import possible.
    const QJsonObject expected{
        {u"@context"_s, context},
        {u"@type"_s, u"Recipe"_s},
        {u"name"_s, u"Green Beans"_s},
        {u"recipeCategory"_s, u"Side Dish"_s},
        {u"recipeIngredient"_s, QJsonArray{u"1 lb beans"_s, u"2 tbsp butter"_s}},
        {u"recipeInstructions"_s,
         QJsonArray{QJsonObject{{u"@type"_s, u"HowToStep"_s}, {u"text"_s, u"Steam the beans."_s}},
                    QJsonObject{{u"@type"_s, u"HowToStep"_s}, {u"text"_s, u"Toss with butter."_s}}}},
        {u"larderwick:record"_s,
         QJsonObject{{u"name"_s, u"Green Beans"_s},
                     {u"ingredients"_s, u"1 lb beans  \r\n\n  2 tbsp butter"_s},
                     {u"directions"_s, u"Steam the beans.\rToss with butter.\n"_s},
                     {u"typeOfDish"_s, u"Side Dish"_s},
                     {u"fileName"_s, u"Green Beans.sid"_s}}},
    };
    QCOMPARE(json.array(), QJsonArray{expected});
}

// The export's JSON is written directly, byte for byte as Qt's own writer
// lays out the same recipe: exports keep their bytes from one version to
// the next, every escape included.
void ExportTest::jsonLaidOutAsQtLaysItOut_data()
{
    QTest::addColumn<ExportItem>("item");
    QTest::addColumn<QStringList>("ingredients");
    QTest::addColumn<QStringList>("steps");
    // The units ascend, so the high surrogates come just before the low ones. Only 0xDBFF followed
    // by 0xDC00 forms a valid pair, and the other surrogates stand alone. The counter is 32 bits
    // wide because a 16-bit one would wrap at 0xFFFF and never leave the loop.
    QString everyUnit;
    for (char32_t u = 1; u <= 0xFFFF; ++u)
        everyUnit.append(QChar(char16_t(u)));
    // In order: a valid pair between letters, a lone high and a lone low surrogate around "x", the
    // pair 0xDBFF 0xDFFF (U+10FFFF, the last code point), and a high surrogate that ends the
    // string with no partner to look at.
    const QString surrogates = u"a\U0001F600b"_s + QChar(0xD800) + u'x' + QChar(0xDC00) + QChar(0xDBFF)
        + QChar(0xDFFF) + QChar(0xD83D);
    // clang-format off
    QTest::newRow("every UTF-16 unit") << ExportItem{&DishTypeTable[2], {.RecipeName = everyUnit, .Ingredients = u"flour"_s, .Directions = u"bake"_s, .TypeOfDish = everyUnit}, everyUnit}
        << QStringList{u"flour"_s} << QStringList{u"bake"_s};
    // The file name holds the single unit 0xDCE8, a lone low surrogate: the hex escape takes four
    // digits and stops at the "m".
    QTest::newRow("pairs and lone surrogates") << ExportItem{&DishTypeTable[2], {.RecipeName = surrogates, .Ingredients = surrogates, .Directions = surrogates, .TypeOfDish = surrogates}, u"Cr\xDCE8me.des"_s}
        << QStringList{surrogates} << QStringList{surrogates};
    // CRLF, a lone CR and LF each end a line, and empty lines give no entry. Control characters at
    // the ends go, so "\x01Stir\x1f" becomes "Stir", but a no-break space at the end of an
    // ingredient stays.
    QTest::newRow("lines and blanks") << ExportItem{&DishTypeTable[0], {.RecipeName = u"\t\"Pie\" \\ 1/2 "_s, .Ingredients = u"  2 apples \r\n\r\n\t1\x85pear\x7f \u00a0 \rx\ny"_s, .Directions = u"\x01Stir\x1f\r\rBake"_s, .TypeOfDish = u"Appetizers"_s}, u"Pie.app"_s}
        << QStringList{u"2 apples"_s, u"1 pear \u00a0"_s, u"x"_s, u"y"_s} << QStringList{u"Stir"_s, u"Bake"_s};
    // No lines at all must give empty arrays, laid out as Qt lays them out.
    QTest::newRow("empty fields") << ExportItem{&DishTypeTable[1], {}, u"Nothing.bev"_s} << QStringList{} << QStringList{};
    // clang-format on
}

void ExportTest::jsonLaidOutAsQtLaysItOut()
{
    QFETCH(ExportItem, item);
    QFETCH(QStringList, ingredients);
    QFETCH(QStringList, steps);
    QJsonArray instructions;
    for (const QString& step : steps)
        instructions.append(QJsonObject{{u"@type"_s, u"HowToStep"_s}, {u"text"_s, step}});
    const RecipeRecord& record = item.Record;
    // QJsonObject keeps its keys sorted, so the order of the entries here does not affect the
    // expected bytes. The category is the table's display name, while "typeOfDish" keeps the
    // record's own text; in the first row the two differ.
    const QJsonObject recipe{
        {u"@context"_s,
         QJsonArray{u"https://schema.org"_s,
                    QJsonObject{{u"larderwick"_s, u"https://larderwick.org/ns#"_s},
                                {u"larderwick:record"_s, QJsonObject{{u"@type"_s, u"@json"_s}}}}}},
        {u"@type"_s, u"Recipe"_s},
        {u"name"_s, record.RecipeName},
        {u"recipeCategory"_s, QString(item.Type->DisplayName)},
        {u"recipeIngredient"_s, QJsonArray::fromStringList(ingredients)},
        {u"recipeInstructions"_s, instructions},
        {u"larderwick:record"_s,
         QJsonObject{{u"name"_s, record.RecipeName},
                     {u"ingredients"_s, record.Ingredients},
                     {u"directions"_s, record.Directions},
                     {u"typeOfDish"_s, record.TypeOfDish},
                     {u"fileName"_s, item.FileName}}},
    };
    const QByteArray expected = QJsonDocument(QJsonArray{recipe}).toJson(QJsonDocument::Indented);
    const QByteArray written = ExportJson({item});
    if (written != expected) {
        // Finds the first differing byte and reports 40 bytes from there on each side in hex,
        // since the row with every UTF-16 unit is far too long to print. If one text is the start
        // of the other, the search stops at the shorter one's end and that side prints as empty.
        qsizetype at = 0;
        while (at < written.size() && at < expected.size() && written[at] == expected[at])
            ++at;
        QFAIL(qPrintable(u"differs from byte %1: %2 against %3"_s.arg(at).arg(
            QString::fromLatin1(written.mid(at, 40).toHex()),
            QString::fromLatin1(expected.mid(at, 40).toHex()))));
    }
    // Two recipes must form one array. Chopping 3 bytes takes off the closing "\n]\n", slicing 2
    // takes off the opening "[\n", and ",\n" joins what is left.
    QCOMPARE(ExportJson({item, item}), expected.chopped(3) + ",\n" + expected.sliced(2));
}

// An edited export whose own entry lost a text is read as any schema.org recipe.
void ExportTest::damagedOwnRecordFallsBack()
{
    QJsonObject recipe = QJsonDocument::fromJson(ExportJson({{&DishTypeTable[2],
                                                              {.RecipeName = u"Fudge"_s,
                                                               .Ingredients = u"sugar\nbutter"_s,
                                                               .Directions = u"Boil.\nBeat."_s,
                                                               .TypeOfDish = u"Dessert"_s},
                                                              u"Fudge.des"_s}}))
                             .array()
                             .first()
                             .toObject();
    // toObject() returns a copy, so the shortened entry has to be inserted again to replace the
    // whole one.
    QJsonObject own = recipe.value("larderwick:record"_L1).toObject();
    own.remove(u"directions"_s);
    recipe.insert(u"larderwick:record"_s, own);
    // The document is now a bare object and not an array of recipes, a form the import must accept
    // as well.
    const Outcome<QList<Candidate>> imported = ImportJson(QJsonDocument(recipe).toJson());
    QVERIFY2(imported.Ok(), qPrintable(imported.Reason()));
    const Candidate& candidate = imported.Value().first();
    QCOMPARE(candidate.Record,
             (RecipeRecord{.RecipeName = u"Fudge"_s,
                           .Ingredients = u"sugar\nbutter"_s,
                           .Directions = u"Boil.\nBeat."_s,
                           .TypeOfDish = u"Dessert"_s}));
    // The order of the notes counts: first why the own entry was passed over, then where the dish
    // type came from.
    QCOMPARE(
        NoteTexts(candidate.Notes),
        (QStringList{
            u"Its \"larderwick:record\" entry lacks its text \"directions\", so the recipe was read from "
            "its schema.org fields instead."_s,
            u"The dish type Dessert comes from the category \"Dessert\"."_s}));
}

// Covers one recipe from header to end mark. "Serves: 8" leaves the directions and becomes the
// header's yield, while "Source: my aunt" stays a paragraph. The empty ingredient line is dropped,
// and each line of the directions becomes a paragraph followed by an empty line.
void ExportTest::mealMasterLayout()
{
    const QList<ExportItem> items{
        {&DishTypeTable[1],
         {.RecipeName = u"Soda Bread"_s,
          .Ingredients =
              u"4 c flour\n1 1/2 ts baking soda\n\nbuttermilk, enough to make a soft dough that holds"_s,
          .Directions = u"Mix the dry things, then stir in the buttermilk until the dough just holds "
                        u"together; do not knead it "
                        "much.\nBake at 425°F.\nServes: 8\nSource: my aunt"_s,
          .TypeOfDish = u"Breads"_s},
         u"Soda Bread.bre"_s}};
    // The degree sign is the single Windows-1252 byte 0xB0. The literal is split after it because
    // the "F" that follows would otherwise be read as another hex digit.
    const QByteArray expected =
        "MMMMM----- Recipe via Meal-Master (tm) v8.05\r\n"
        "\r\n"
        "      Title: Soda Bread\r\n"
        " Categories: Breads\r\n"
        "      Yield: 8 servings\r\n"
        "\r\n"
        "      4 c  flour\r\n"
        "  1 1/2 ts baking soda\r\n"
        "           buttermilk, enough to make a\r\n"
        "           -soft dough that holds\r\n"
        "\r\n"
        "  Mix the dry things, then stir in the buttermilk until the dough just holds\r\n"
        "  together; do not knead it much.\r\n"
        "\r\n"
        "  Bake at 425\xB0"
        "F.\r\n"
        "\r\n"
        "  Source: my aunt\r\n"
        "\r\n"
        "MMMMM\r\n"
        "\r\n";
    const Outcome<QByteArray> exported = ExportMealMaster(items);
    QVERIFY2(exported.Ok(), qPrintable(exported.Reason()));
    QCOMPARE(exported.Value(), expected);
}

void ExportTest::mealMasterColumns_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("ingredients");
    QTest::addColumn<QString>("directions");
    QTest::addColumn<QByteArray>("expected");

    const QByteArray head = "MMMMM----- Recipe via Meal-Master (tm) v8.05\r\n\r\n";
    const QByteArray end = "MMMMM\r\n\r\n";
    // An ingredient line has a quantity set to the right in 7 columns, a blank, a unit in 2
    // columns, a blank, then the text. "1234 5678" would need 9 columns, so only 1234 is the
    // quantity and 5678 starts the text. A capital "C" is not taken as the unit, "2,5" is not
    // taken as a quantity, and "12" with nothing after it stays text.
    QTest::newRow("quantities and units, or text when they do not fit")
        << u"Test"_s << u"2 c\n12\n2 3 4 eggs\n1234 5678 flour\n2,5 c milk\n2 C flour\n\u00BD c sugar\n3 x"_s
        << QString()
        << head
            + "      Title: Test\r\n Categories: Dessert\r\n\r\n"
              "      2 c\r\n"
              "           12\r\n"
              "    2 3    4 eggs\r\n"
              "   1234    5678 flour\r\n"
              "           2,5 c milk\r\n"
              "      2    C flour\r\n"
              "      \xBD c  sugar\r\n"
              "      3 x\r\n"
              "\r\n"
            + end;
    // Ingredient text has 28 columns, but the 43-character word is kept whole on a line of its
    // own. Directions have 74 columns: the text up to "thick," takes 73, and "2." brings it to 76.
    // It stays there all the same, because at the start of the next line it would look like the
    // number of a step.
    QTest::newRow("a long word keeps a line, a step number stays where it is")
        << u"Test"_s << u"1 lb supercalifragilisticexpialidocious-and-more apples"_s
        << u"Whisk the eggs with the sugar and the melted butter until pale and thick, 2. then fold in the "
           "flour."_s
        << head
            + "      Title: Test\r\n Categories: Dessert\r\n\r\n"
              "      1 lb supercalifragilisticexpialidocious-and-more\r\n"
              "           -apples\r\n"
              "\r\n"
              "  Whisk the eggs with the sugar and the melted butter until pale and thick, 2.\r\n"
              "  then fold in the flour.\r\n"
              "\r\n"
            + end;
    // Pins both widths to the character. "flour sifted with the baking" is 28 long and fits, and
    // the comma makes 29, so the last word wraps behind a "-". In the directions, 74 characters
    // fit and 75 wrap, there without a dash.
    QTest::newRow("lines just as wide as their column, and one wider")
        << u"Test"_s << u"1 c flour sifted with the baking\n1 c flour, sifted with the baking"_s
        << u"Stir the flour into the butter and the sugar, then bake it for an hour now\n"
           "Stir the flour into the butter and the sugar, then bake it for an hour more"_s
        << head
            + "      Title: Test\r\n Categories: Dessert\r\n\r\n"
              "      1 c  flour sifted with the baking\r\n"
              "      1 c  flour, sifted with the\r\n"
              "           -baking\r\n"
              "\r\n"
              "  Stir the flour into the butter and the sugar, then bake it for an hour now\r\n"
              "\r\n"
              "  Stir the flour into the butter and the sugar, then bake it for an hour\r\n"
              "  more\r\n"
              "\r\n"
            + end;
    // Line breaks and tabs in a title become single blanks, since the title has one line. Only the
    // first yield moves to the header; "Serves: 4" stays in the directions. With no ingredients,
    // two empty lines follow the header.
    QTest::newRow("the name's blanks tidied, the first yield only")
        << u"  Two\r\nLines\t here "_s << QString() << u"Yield: 2 loaves\nMix.\nServes: 4"_s
        << head
            + "      Title: Two Lines here\r\n Categories: Dessert\r\n      Yield: 2 loaves\r\n\r\n\r\n"
              "  Mix.\r\n"
              "\r\n"
              "  Serves: 4\r\n"
              "\r\n"
            + end;
}

void ExportTest::mealMasterColumns()
{
    QFETCH(QString, name);
    QFETCH(QString, ingredients);
    QFETCH(QString, directions);
    QFETCH(QByteArray, expected);

    // Rows vary only the title and the two texts. The expected texts rely on the dish type fixed
    // here for their "Categories: Dessert" line.
    const Outcome<QByteArray> exported = ExportMealMaster({{&DishTypeTable[2],
                                                            {.RecipeName = name,
                                                             .Ingredients = ingredients,
                                                             .Directions = directions,
                                                             .TypeOfDish = u"Dessert"_s},
                                                            u"Test.des"_s}});
    QVERIFY2(exported.Ok(), qPrintable(exported.Reason()));
    QCOMPARE(exported.Value(), expected);
}

void ExportTest::mealMasterRoundTrip_data()
{
    // clang-format off
    QTest::addColumn<QString>("ingredients");
    QTest::addColumn<QString>("directions");
    QTest::addColumn<QString>("importedIngredients");
    QTest::addColumn<QString>("importedDirections");

    // "Serves: 4" passes through the header's yield on its way and must return as the last line of
    // the directions.
    QTest::newRow("tidy lines come back as they were")
        << Lines({u"2 c flour", u"1 egg", u"salt to taste"}) << Lines({u"Mix.", u"Bake.", u"Serves: 4"})
        << Lines({u"2 c flour", u"1 egg", u"salt to taste"}) << Lines({u"Mix.", u"Bake.", u"Serves: 4"});
    // Wrapped pieces must join into the original line, without the "-" that marks a continued
    // ingredient and without a break in a paragraph.
    QTest::newRow("long lines wrap and join again")
        << Lines({u"3 lb tart apples, peeled, cored and sliced thin for the filling"})
        << Lines({u"Toss the apples with the sugar, the cinnamon and the lemon juice, then let them stand "
                  u"for half an hour while the crust chills in the refrigerator.",
                  u"Bake at 400 for 50 minutes, until the juices bubble up through the vents."})
        << Lines({u"3 lb tart apples, peeled, cored and sliced thin for the filling"})
        << Lines({u"Toss the apples with the sugar, the cinnamon and the lemon juice, then let them stand "
                  u"for half an hour while the crust chills in the refrigerator.",
                  u"Bake at 400 for 50 minutes, until the juices bubble up through the vents."});
    // The format's columns cannot keep extra blanks or empty lines, so the expected import is the
    // tidied text and not the input.
    QTest::newRow("blanks tidied, empty lines gone, yield after the source")
        << u"  2   c flour \n\n\n1 egg"_s << u"\rMix.  \n\nSource: a card\nYield: 1 loaf"_s
        << Lines({u"2 c flour", u"1 egg"}) << Lines({u"Mix.", u"Source: a card", u"Yield: 1 loaf"});
    // clang-format on
}

void ExportTest::mealMasterRoundTrip()
{
    QFETCH(QString, ingredients);
    QFETCH(QString, directions);
    QFETCH(QString, importedIngredients);
    QFETCH(QString, importedDirections);

    const RecipeRecord record{.RecipeName = u"Test Recipe"_s,
                              .Ingredients = ingredients,
                              .Directions = directions,
                              .TypeOfDish = u"Dessert"_s};
    // The second recipe has neither ingredients nor directions. It shows that the first one's text
    // ends at its end mark and that an almost empty recipe is not dropped.
    const Outcome<QByteArray> exported = ExportMealMaster(
        {{&DishTypeTable[2], record, u"Test Recipe.des"_s},
         {&DishTypeTable[3],
          {.RecipeName = u"Water"_s, .Ingredients = {}, .Directions = {}, .TypeOfDish = u"Drinks"_s},
          u"Water.dri"_s}});
    QVERIFY2(exported.Ok(), qPrintable(exported.Reason()));
    const Outcome<QList<Candidate>> imported = ImportMealMaster(exported.Value());
    QVERIFY2(imported.Ok(), qPrintable(imported.Reason()));
    QCOMPARE(imported.Value().size(), 2);
    QCOMPARE(imported.Value()[0].Record,
             (RecipeRecord{.RecipeName = u"Test Recipe"_s,
                           .Ingredients = importedIngredients,
                           .Directions = importedDirections,
                           .TypeOfDish = u"Dessert"_s}));
    // The exported text carries no file name, so the import builds one from the title and the dish
    // type's extension.
    QCOMPARE(imported.Value()[0].FileName, u"Test Recipe.des"_s);
    QCOMPARE(imported.Value()[1].Record,
             (RecipeRecord{
                 .RecipeName = u"Water"_s, .Ingredients = {}, .Directions = {}, .TypeOfDish = u"Drinks"_s}));
}

// One character outside Windows-1252 fails the whole export instead of being replaced. The reason
// has to name the recipe, the character and its code point so that the user can find it.
void ExportTest::mealMasterRefuses()
{
    const Outcome<QByteArray> exported = ExportMealMaster({{&DishTypeTable[4],
                                                            {.RecipeName = u"Pierogi z łososiem"_s,
                                                             .Ingredients = {},
                                                             .Directions = {},
                                                             .TypeOfDish = u"Entrees"_s},
                                                            u"Pierogi.ent"_s}});
    QVERIFY(!exported.Ok());
    QCOMPARE(exported.Reason(),
             u"The recipe \"Pierogi z łososiem\" holds \"ł\" (U+0142), which Meal-Master text "
             "in Windows-1252 cannot store."_s);
}

// A mark that would start a list inside an entry is escaped: the "-" before the oats and the "2."
// of the second step, which then follows the list's own number. Empty lines give no entry, an
// empty title becomes "Untitled", and a recipe without ingredients gets no heading for them.
void ExportTest::markdown()
{
    const QList<ExportItem> items{
        {&DishTypeTable[2],
         {.RecipeName = u"Apple *Crumble* #1"_s,
          .Ingredients = u"4 apples\n\n- 1 c oats\r1/2 c sugar"_s,
          .Directions = u"Slice the apples.\n2. Bake [covered]."_s,
          .TypeOfDish = u"Dessert"_s},
         u"Apple Crumble.des"_s},
        {&DishTypeTable[3],
         {.RecipeName = {}, .Ingredients = {}, .Directions = u"Pour."_s, .TypeOfDish = u"Drinks"_s},
         u".dri"_s},
    };
    const QString expected = uR"(# Apple \*Crumble\* \#1

Dish type: Dessert

## Ingredients

- 4 apples
- \- 1 c oats
- 1/2 c sugar

## Directions

1. Slice the apples.
2. 2\. Bake \[covered\].

# Untitled

Dish type: Drinks

## Directions

1. Pour.
)"_s;
    QCOMPARE(QString::fromUtf8(ExportMarkdown(items)), expected);
}

void ExportTest::markdownEscapesAnywhere_data()
{
    QTest::addColumn<QString>("character");
    QTest::addColumn<QString>("written");

    // Each of these marks must gain one backslash wherever it stands, unlike "-" or "2.", which
    // markdown() checks at the start of an entry.
    for (const QString& mark :
         {u"\\"_s, u"`"_s, u"*"_s, u"_"_s, u"["_s, u"]"_s, u"<"_s, u">"_s, u"#"_s, u"|"_s, u"~"_s, u"&"_s})
        QTest::newRow(qPrintable(mark)) << mark << u'\\' + mark;
    // These must pass unchanged: ASCII signs that are not escaped, and letters that take two and
    // three bytes in UTF-8.
    for (const QString& plain : {u"$"_s, u"^"_s, u"{"_s, u"\u00E9"_s, u"\u9E21"_s})
        QTest::newRow(qPrintable(plain)) << plain << plain;
}

void ExportTest::markdownEscapesAnywhere()
{
    QFETCH(QString, character);
    QFETCH(QString, written);

    // At every place in a line, so that it falls at each place in a run of
    // characters looked at together.
    const QString line = u"Stir the honey into the beans and bake it"_s;
    // The bound is inclusive, so the character also lands behind the last letter: the 41
    // characters of the line give 42 places. The line itself holds nothing that needs escaping, so
    // a backslash can only come from the inserted character.
    for (qsizetype at = 0; at <= line.size(); ++at) {
        const ExportItem item{&DishTypeTable[2],
                              {.RecipeName = u"Pie"_s,
                               .Ingredients = line.first(at) + character + line.sliced(at),
                               .Directions = u"Bake."_s,
                               .TypeOfDish = u"Dessert"_s},
                              u"Pie.des"_s};
        // The leading "- " and the closing line feed tie the match to a whole list entry, so a
        // stray character at either end fails too.
        const QString expected = u"- "_s + line.first(at) + written + line.sliced(at) + u'\n';
        const QString text = QString::fromUtf8(ExportMarkdown({item}));
        QVERIFY2(text.contains(expected), qPrintable(text));
    }
}

// Runs the slots with a QCoreApplication, so no display is needed. The moc output is included
// below because the class with Q_OBJECT is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(ExportTest)
#include "tst_export.moc"
