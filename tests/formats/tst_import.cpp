/*
 * Feeds JSON, HTML and Meal-Master data to the importers in memory and compares what comes back:
 * candidates with their record, file name and notes, or the exact reason for a refusal. Each test
 * takes its rows from the function of the same name ending in _data, which QTest calls first. Some
 * tests call one format's importer, some call Import, which picks one by file name or content, and
 * two can do either through ByName. The later tests press on the limits for nesting, attributes
 * and references, several with input on both sides of a limit. Rows share no state, so their order
 * does not matter.
 */
#include "FormatsTestSupport.h"
#include "RecipeStore.h"

#include <QTest>

#include <functional>

using namespace Qt::StringLiterals;
using namespace larderwick;
using namespace larderwick::formats;
using formatstest::Fixture;
using formatstest::Lines;

// Makes the record known to Qt's meta types, which QTest needs to carry it as a data column and
// QFETCH to take it out again.
Q_DECLARE_METATYPE(larderwick::RecipeRecord)

namespace {

using Importer = std::function<Outcome<QList<Candidate>>(QByteArrayView, const ImportOptions&)>;

// Turns a row's importer column into a call. The three short words "json", "html" and "mm" go
// straight to one format's importer; any other text is taken as a file name and goes through
// Import. So "mm" tests the Meal-Master importer itself, while "huge.mmf" tests the choice by
// extension as well.
Importer ByName(const QString& name)
{
    if (name == "json"_L1)
        return [](QByteArrayView bytes, const ImportOptions& options) { return ImportJson(bytes, options); };
    if (name == "html"_L1)
        return [](QByteArrayView bytes, const ImportOptions& options) { return ImportHtml(bytes, options); };
    if (name == "mm"_L1)
        return [](QByteArrayView bytes, const ImportOptions& options) {
            return ImportMealMaster(bytes, options);
        };
    // The name is captured by copy, as the returned function can outlive the string the reference
    // stands for.
    return
        [name](QByteArrayView bytes, const ImportOptions& options) { return Import(bytes, name, options); };
}

} // namespace

// The slots come in pairs that QTest matches by name: a test and its _data function have to be
// renamed together, or the test runs without its rows and QFETCH finds no data.
class ImportTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void importsFixture_data();
    void importsFixture();
    void givenTypeWins_data();
    void givenTypeWins();
    void refuses_data();
    void refuses();
    void mealMasterRecipeCutShort_data();
    void mealMasterRecipeCutShort();
    void choosesImporter_data();
    void choosesImporter();
    void referencesStayBounded_data();
    void referencesStayBounded();
    void nestingCountedAsTheParserOpens_data();
    void nestingCountedAsTheParserOpens();
    void costlyPagesRefused_data();
    void costlyPagesRefused();
    void costlyFragmentsLoseTheirTags_data();
    void costlyFragmentsLoseTheirTags();
};

// Each row gives the whole expected outcome for one recipe of a fixture, so a change in how an
// importer joins lines, orders the closing facts or words a note shows up here.
void ImportTest::importsFixture_data()
{
    // clang-format off
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("importer");
    // The count is of all candidates in the file, the index picks the one this row describes. A
    // fixture with two recipes therefore has two rows, both with count 2, one with index 0 and one
    // with index 1.
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("index");
    QTest::addColumn<RecipeRecord>("record");
    QTest::addColumn<QString>("fileName");
    // The notes are compared as a complete list and in order, so an extra note fails a row as much
    // as a missing one.
    QTest::addColumn<QStringList>("notes");

    // Made before the export declared its own key's namespace: still read
    // back exactly, the lone CR and the file name's letter case kept.
    QTest::newRow("an export made before its key was declared")
        << u"exported-before.json"_s << u"json"_s << 1 << 0
        << RecipeRecord{.RecipeName = u"Green Beans"_s, .Ingredients = u"1 lb beans\n2 tbsp butter"_s, .Directions = u"Steam the beans.\rToss with butter."_s,
                        .TypeOfDish = u"Side Dish"_s}
        << u"Green Beans.SID"_s << QStringList();
    // Section names become lines of their own ahead of their steps. The facts a record has no
    // field for follow the last step in a set order: yield, prep, cook and total time, author,
    // source. Rows whose recipe lacks some of them keep the order of the rest.
    QTest::newRow("@graph, sections, author by @id, times, yield list")
        << u"graph.json"_s << u"json"_s << 1 << 0
        << RecipeRecord{.RecipeName = u"Deep Dish Apple Pie"_s,
                        .Ingredients = Lines({u"2 1/2 cups flour", u"1 cup cold butter, cubed", u"6 tart apples", u"3/4 cup sugar",
                               u"1 tsp cinnamon"}),
                        .Directions = Lines({u"Crust", u"Rub the butter into the flour.",
                               u"Add ice water until the dough holds; chill for an hour.", u"Filling",
                               u"Slice the apples and toss with sugar and cinnamon.",
                               u"Fill the crust, cover, and bake at 375°F for 75 minutes.", u"Serves: 8",
                               u"Prep time: 45 min", u"Cook time: 1 h 15 min", u"Total time: 2 h", u"Author: Ada Crumb",
                               u"Source: https://bakery.example/apple-pie/"}),
                        .TypeOfDish = u"Dessert"_s}
        << u"Deep Dish Apple Pie.des"_s
        << QStringList{u"The dish type Dessert comes from the category \"Desserts\"."_s};

    // With no category to go by, the dish type comes from the cuisine here and from a keyword in
    // the next row; the note names which of them decided. Two authors share one line, parted by a
    // comma.
    QTest::newRow("top-level array, @type list, one string of steps, legacy ingredients")
        << u"array-typelist.json"_s << u"json"_s << 2 << 0
        << RecipeRecord{.RecipeName = u"Pad Thai"_s, .Ingredients = Lines({u"8 oz rice noodles", u"2 tbsp fish sauce", u"1 lime"}),
                        .Directions = Lines({u"Soak the noodles in warm water.", u"Fry the garlic, add the noodles and sauce.",
                               u"Serve with lime.", u"Serves: 4", u"Author: Somchai Example, Lee Example",
                               u"Source: https://news.example/food/pad-thai"}),
                        .TypeOfDish = u"Ethnic"_s}
        << u"Pad Thai.eth"_s << QStringList{u"The dish type Ethnic comes from the cuisine \"Thai\"."_s};

    // A yield can end up under either label: "Serves: 4" in the row above, but "Yield: 1 pitcher"
    // here, where the amount is not a number of people.
    QTest::newRow("top-level array, second: ingredients as one string, keywords list")
        << u"array-typelist.json"_s << u"json"_s << 2 << 1
        << RecipeRecord{.RecipeName = u"Lemonade"_s, .Ingredients = Lines({u"6 lemons", u"1 cup sugar", u"5 cups water"}),
                        .Directions = Lines({u"Juice the lemons.", u"Stir in sugar and water.", u"Chill.", u"Yield: 1 pitcher",
                               u"Total time: 10 min"}),
                        .TypeOfDish = u"Drinks"_s}
        << u"Lemonade.dri"_s << QStringList{u"The dish type Drinks comes from the keyword \"Drinks\"."_s};

    QTest::newRow("HTML in strings, characters Windows-1252 lacks")
        << u"markup-and-characters.json"_s << u"json"_s << 1 << 0
        << RecipeRecord{.RecipeName = u"Mac & Cheese Deluxe"_s,
                        .Ingredients = Lines({u"1 1/3 cups macaroni", u"1/3 cup butter", u"2 cups cheddar – sharp",
                               u"1 tsp salt\u00A0& pepper", u"½ cup “good” milk"}),
                        .Directions = Lines({u"Boil the macaroni -> drain.", u"Melt the butter.", u"Bake 20 min until golden.",
                               u"Author: Kit Example"}),
                        .TypeOfDish = u"Entrees"_s}
        << u"Mac & Cheese Deluxe.ent"_s
        << QStringList{u"Ingredients: \"⅓\" (U+2153) became \"1/3\" (2 times)."_s,
                       u"Directions: \"→\" (U+2192) became \"->\"."_s,
                       u"Directions: \"\u2009\" (U+2009) became \" \"."_s,
                       u"Directions: \"\U0001F9C0\" (U+1F9C0) was dropped; Windows-1252 has no form for it."_s,
                       u"The dish type Entrees comes from the category \"Main Course\"."_s};

    QTest::newRow("saved page: second JSON-LD block, CDATA, entity, canonical address")
        << u"page.html"_s << u"html"_s << 1 << 0
        << RecipeRecord{.RecipeName = u"Banana Bread"_s,
                        .Ingredients = Lines({u"3 ripe bananas", u"1/3 cup melted butter", u"1 cup sugar", u"1 egg",
                               u"1 1/2 cups flour"}),
                        .Directions = Lines({u"Mash the bananas with the butter.", u"Mix in the sugar, egg and flour.",
                               u"Bake at 350°F for an hour. Don't open the oven early.", u"Prep time: 15 min",
                               u"Cook time: 1 h", u"Source: https://kitchen.example/banana-bread"}),
                        .TypeOfDish = u"Breads"_s}
        << u"Banana Bread.bre"_s << QStringList{u"The dish type Breads comes from the category \"Quick Breads\"."_s};

    // Only the full text of each step reaches the directions. The short name would say the same
    // thing twice, so it must not turn up as a line of its own.
    QTest::newRow("saved page: steps with a short name and the full text")
        << u"page-named-steps.html"_s << u"html"_s << 1 << 0
        << RecipeRecord{.RecipeName = u"Skillet Cornbread"_s,
                        .Ingredients = Lines({u"1 cup cornmeal", u"1 cup flour", u"1 tbsp baking powder", u"1 cup buttermilk",
                               u"2 eggs", u"4 tbsp butter"}),
                        .Directions = Lines({u"Put the butter in a cast-iron skillet and heat it in a 425°F oven until it foams.",
                               u"Whisk the cornmeal, flour and baking powder; stir in the buttermilk and eggs just "
                               u"until combined.",
                               u"Pour the batter into the hot skillet and bake for 20 minutes, until the top is golden.",
                               u"Yield: 8 wedges", u"Author: June Example",
                               u"Source: https://kitchen.example/skillet-cornbread/"}),
                        .TypeOfDish = u"Breads"_s}
        << u"Skillet Cornbread.bre"_s << QStringList{u"The dish type Breads comes from the category \"Bread\"."_s};

    // The page names its own encoding, so no note about it is expected. Compare the last
    // Meal-Master row, where Windows-1252 is what remains once the bytes prove not to be UTF-8,
    // and the user is told.
    QTest::newRow("saved page in Windows-1252 by its meta charset")
        << u"page-windows-1252.htm"_s << u"html"_s << 1 << 0
        << RecipeRecord{.RecipeName = u"Crème Brûlée"_s, .Ingredients = Lines({u"2 cups cream", u"5 yolks", u"½ cup sugar"}),
                        .Directions = u"Whisk, bake in a water bath, chill, then burn the sugar on top."_s, .TypeOfDish = u"Dessert"_s}
        << u"Crème Brûlée.des"_s << QStringList{u"The dish type Dessert comes from the category \"Dessert\"."_s};

    // Wrapped lines of a paragraph are joined into one line of the directions, and a continued
    // ingredient into one item. The line "Source: a church supper card" stands before "Serves: 6",
    // as the serving count is added after the recipe's own text.
    QTest::newRow("Meal-Master: sections, continuation, wrapped paragraphs")
        << u"classic.mmf"_s << u"mm"_s << 2 << 0
        << RecipeRecord{.RecipeName = u"Chicken Pot Pie"_s,
                        .Ingredients = Lines({u"FILLING", u"3 tb Butter", u"1 Onion, chopped", u"1/3 c Flour", u"2 c Chicken broth",
                               u"3 c Cooked chicken, cut into bite-size pieces", u"CRUST", u"1 Pie crust, unbaked"}),
                        .Directions = Lines({u"Melt the butter in a large saucepan and cook the onion until it is soft. Stir in "
                               u"the flour, then the broth, and cook until thick.",
                               u"Add the chicken and pour it into a baking dish. Top with the crust and bake at 400 "
                               u"degrees for 30 minutes.",
                               u"Source: a church supper card", u"Serves: 6"}),
                        .TypeOfDish = u"Entrees"_s}
        << u"Chicken Pot Pie.ent"_s << QStringList{u"The dish type Entrees comes from the category \"Main dish\"."_s};

    // The counterpart to the joining above: two short lines must not be run together into one
    // step.
    QTest::newRow("Meal-Master: second recipe, short lines stay steps")
        << u"classic.mmf"_s << u"mm"_s << 2 << 1
        << RecipeRecord{.RecipeName = u"Iced Tea"_s, .Ingredients = Lines({u"6 Tea bags", u"2 qt Water", u"1/2 c Sugar"}),
                        .Directions = Lines({u"Steep the tea in boiling water for five minutes.", u"Stir in the sugar and chill.",
                               u"Yield: 2 quarts"}),
                        .TypeOfDish = u"Drinks"_s}
        << u"Iced Tea.dri"_s << QStringList{u"The dish type Drinks comes from the category \"Beverages\"."_s};

    // The note on the encoding comes before the one on the dish type, and the order is part of
    // what is compared.
    QTest::newRow("Meal-Master: dash framing, two columns, Servings, Windows-1252")
        << u"dashes-two-columns.mmf"_s << u"mm"_s << 1 << 0
        << RecipeRecord{.RecipeName = u"Crème Caramel"_s,
                        .Ingredients = Lines({u"3/4 c Sugar", u"2 c Milk", u"1/4 ts Salt", u"4 Eggs", u"1 ts Vanilla",
                               u"2 tb Brandy; or rum", u"TOPPING", u"1/2 c Whipped cream"}),
                        .Directions = Lines({u"Caramelize the sugar and pour it into a warm mold.",
                               u"Scald the milk; beat the eggs with the salt and vanilla.", u"Serves: 8"}),
                        .TypeOfDish = u"Dessert"_s}
        << u"Crème Caramel.des"_s << QStringList{u"The file is read as Windows-1252 (it is not UTF-8)."_s,
                                                 u"The dish type Dessert comes from the category \"Desserts\"."_s};
    // clang-format on
}

// Runs each fixture through two ways in, the format's own importer and Import with the fixture's
// name, and holds both to the same expected values.
void ImportTest::importsFixture()
{
    QFETCH(QString, fixture);
    QFETCH(QString, importer);
    QFETCH(int, count);
    QFETCH(int, index);
    QFETCH(RecipeRecord, record);
    QFETCH(QString, fileName);
    QFETCH(QStringList, notes);

    const QByteArray bytes = Fixture(fixture);
    // An empty fixture stops the row here; otherwise it would go on and show up as the importer's
    // refusal of an empty file, which hides the real cause.
    QVERIFY(!bytes.isEmpty());
    // The chosen importer and the one the file name picks agree.
    for (const Importer& import : {ByName(importer), ByName(fixture)}) {
        // The empty options give no dish type, so the type and its note have to come from the
        // recipe data.
        const Outcome<QList<Candidate>> imported = import(bytes, {});
        QVERIFY2(imported.Ok(), qPrintable(imported.Reason()));
        // Has to come before the lookup below: QCOMPARE leaves the function on a mismatch, so the
        // index is not used on a list that is too short.
        QCOMPARE(imported.Value().size(), count);
        const Candidate& candidate = imported.Value()[index];
        QCOMPARE(candidate.Record, record);
        // Checked first because the next line reads the display name through this pointer.
        QVERIFY(candidate.Type != nullptr);
        QCOMPARE(QString(candidate.Type->DisplayName), record.TypeOfDish);
        QCOMPARE(candidate.FileName, fileName);
        QCOMPARE(NoteTexts(candidate.Notes), notes);
        // The suggested name must also pass the recipe store's own check, since a candidate under
        // a name the store turns down could not be saved.
        QVERIFY(RecipeStore::CheckFileName(candidate.FileName).Ok());
    }
}

// One row for each source a dish type was taken from above: category, cuisine and Meal-Master
// category. The type given differs from the one the data leads to, so the result shows which of
// them won: graph.json leads to Dessert (.des) by itself, and to .bre with Breads given.
void ImportTest::givenTypeWins_data()
{
    // clang-format off
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("fileName");

    QTest::newRow("over a category") << u"graph.json"_s << u"Breads"_s << u"Deep Dish Apple Pie.bre"_s;
    QTest::newRow("over a cuisine") << u"array-typelist.json"_s << u"Entrees"_s << u"Pad Thai.ent"_s;
    QTest::newRow("over Meal-Master categories") << u"classic.mmf"_s << u"Side Dish"_s << u"Chicken Pot Pie.sid"_s;
    // clang-format on
}

void ImportTest::givenTypeWins()
{
    QFETCH(QString, fixture);
    QFETCH(QString, type);
    QFETCH(QString, fileName);

    ImportOptions options;
    options.Type = FindDishType(type);
    const Outcome<QList<Candidate>> imported = Import(Fixture(fixture), fixture, options);
    QVERIFY2(imported.Ok(), qPrintable(imported.Reason()));
    const Candidate& candidate = imported.Value().first();
    // The pointers are compared, not the names: the candidate has to carry the very entry that was
    // passed in. The record's text and the extension are then checked to follow from it.
    QCOMPARE(candidate.Type, options.Type);
    QCOMPARE(candidate.Record.TypeOfDish, type);
    QCOMPARE(candidate.FileName, fileName);
    // Notes of other kinds are allowed. One on the dish type would tell where the type was found
    // in the data, which is untrue when the caller gave it.
    for (const Note& note : candidate.Notes)
        QVERIFY2(!note.Text.startsWith("The dish type"_L1), qPrintable(note.Text));
}

// The reasons are full texts, as a user reads them, with counts, line numbers and byte positions.
// A change to the wording of a refusal has to be made here too.
void ImportTest::refuses_data()
{
    // clang-format off
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("importer");
    QTest::addColumn<QString>("reason");

    QTest::newRow("malformed JSON") << Fixture(u"not-json.json"_s) << u"json"_s
        << u"The file is not valid JSON: unterminated array (at byte 108)."_s;
    QTest::newRow("JSON without a recipe") << Fixture(u"no-recipe.json"_s) << u"json"_s
        << u"The JSON holds no schema.org recipe: no object in it has \"@type\": \"Recipe\"."_s;
    // An empty array is valid JSON, so the reason is the missing recipe, the same as for a file
    // full of other data, and not a syntax error.
    QTest::newRow("empty JSON array") << QByteArray("[]") << u"json"_s
        << u"The JSON holds no schema.org recipe: no object in it has \"@type\": \"Recipe\"."_s;
    QTest::newRow("page without recipe data") << Fixture(u"page-no-data.html"_s) << u"html"_s
        << u"The page holds no recipe data: it has no <script type=\"application/ld+json\"> block. A recipe shown "
           "only as text on the page cannot be read."_s;
    // Differs from the row above in that a data block exists. The two reasons stay apart so that
    // the user learns whether the page has no data at all or just no recipe in it.
    QTest::newRow("page whose data is no recipe") << Fixture(u"page-no-recipe.html"_s) << u"html"_s
        << u"The page has 1 JSON-LD block, but none describes a schema.org recipe (\"@type\": \"Recipe\")."_s;
    QTest::newRow("page with broken data") << Fixture(u"page-broken.html"_s) << u"html"_s
        << u"The page's recipe data cannot be read: its JSON-LD block 1 of 1 is not valid JSON: object is missing after a comma (at "
           "byte 108)."_s;
    // The recipe sits complete in the head, ahead of the divs, and could be read. The page is
    // still refused, as the 1001 open divs are one more than the limit of 1000.
    const QByteArray deep = "<!doctype html><html><head><script type=\"application/ld+json\">{\"@type\": \"Recipe\", "
                            "\"name\": \"Deep\"}</script></head><body>" + QByteArray("<div>").repeated(1001) + "</body></html>";
    QTest::newRow("page nested deeper than a parse can take")
        << deep << u"html"_s
        << u"The page nests its elements more than 1000 levels deep, which no recipe page does; it was left unread, "
           "as reading it would take minutes."_s;
    // With no whole recipe in the file the entire import is refused. As soon as one recipe is
    // whole, the import succeeds and the cut one carries its own refusal, which
    // mealMasterRecipeCutShort checks.
    QTest::newRow("Meal-Master, its only recipe without its end line")
        << QByteArray("MMMMM----- Recipe via Meal-Master (tm) v8.05\n      Title: Half a Sandwich\n\n      2 sl Bread\n")
        << u"mm"_s
        << u"The Meal-Master recipe \"Half a Sandwich\" (from line 1) has no end line \"MMMMM\" before the file "
           "ends: the file seems cut short. If the recipe is whole, add the end line and import again."_s;
    QTest::newRow("Meal-Master, every recipe cut short by the next, the first said")
        << QByteArray("MMMMM----- Recipe via Meal-Master (tm) v8.05\n      Title: One\n\n      1    Egg\n"
                      "MMMMM----- Recipe via Meal-Master (tm) v8.05\n      Title: Two\n\n")
        << u"mm"_s
        << u"The Meal-Master recipe \"One\" (from line 1) has no end line \"MMMMM\" before the next recipe at line "
           "5: the file seems cut short. If the recipe is whole, add the end line and import again."_s;
    QTest::newRow("text without a Meal-Master recipe") << QByteArray("Just a shopping list:\neggs\nmilk\n") << u"mm"_s
        << u"The file holds no Meal-Master recipe: no line starts a recipe the way \"MMMMM----- Recipe via "
           "Meal-Master\" or \"---------- Recipe via Meal-Master\" does."_s;
    // The 00 bytes are what gets this refused. The same reason is expected from every way in, so
    // the check has to run before any parser sees the data; the JSON importer would otherwise
    // complain of bad syntax.
    const QByteArray binary = QByteArray::fromHex("89504e470d0a1a0a0000000d49484452");
    for (const QString& importer : {u"json"_s, u"html"_s, u"mm"_s, u"picture.json"_s})
        QTest::addRow("binary, %s", qPrintable(importer)) << binary << importer
            << u"The file holds NUL bytes, so it is binary data, not text; no recipe can be read from it."_s;
    // One byte over the limit: 16 x 1024 x 1024 is 16,777,216, and this is 16,777,217. Rounded,
    // the size reads as 16.0 MiB, the same as the limit, which is why the reason gives both in
    // bytes as well.
    for (const QString& importer : {u"json"_s, u"html"_s, u"mm"_s, u"huge.mmf"_s})
        QTest::addRow("too large, %s", qPrintable(importer)) << QByteArray(MaxImportBytes + 1, ' ') << importer
            << u"The file is 16.0 MiB (16777217 bytes); an import reads at most 16 MiB (16777216 bytes), so it was "
               "left unread."_s;
    // Goes through Import under a name it knows, so the extension is fine and only the lack of
    // content can be the reason.
    QTest::newRow("empty") << QByteArray() << u"recipe.json"_s << u"The file is empty; it holds no recipe."_s;
    // Neither the extension nor the content may be recognized here. A file with an unknown
    // extension but recipe data inside is still read, as choosesImporter shows with "recipes.eml".
    QTest::newRow("unknown format") << QByteArray("name,ingredients\nToast,bread\n") << u"recipes.csv"_s
        << u"\"recipes.csv\" is in no format the import reads (.json, .jsonld, .html, .htm, .xhtml, .mmf, .mm, .txt, "
           ".rk, .mxp, .mx2, .xml, .kreml, .grmt)."_s;
    // clang-format on
}

void ImportTest::refuses()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, importer);
    QFETCH(QString, reason);

    const Outcome<QList<Candidate>> imported = ByName(importer)(bytes, {});
    QVERIFY(!imported.Ok());
    QCOMPARE(imported.Reason(), reason);
}

// Each row is markup whose nesting depends on a rule of HTML parsing. Counting start tags against
// end tags would get many of them wrong, either refusing a flat page or letting a deep one
// through.
void ImportTest::nestingCountedAsTheParserOpens_data()
{
    // clang-format off
    QTest::addColumn<QByteArray>("markup");
    QTest::addColumn<bool>("tooDeep");

    // The recipe follows the markup in each row, so a count that loses its way in the markup, for
    // instance by staying inside a comment, also loses the recipe.
    const QByteArray ld = "<script type=\"application/ld+json\">{\"@type\": \"Recipe\", \"name\": \"Flat\", "
                          "\"recipeCategory\": \"Dessert\"}</script>";
    // The script, inside all the divs, is a level of its own.
    QTest::newRow("1000 levels") << QByteArray("<div>").repeated(999) + ld << false;
    // The html and body elements around the markup are not counted: 999 divs and the script make
    // 1000 levels and pass, 1000 divs and the script make 1001 and do not.
    QTest::newRow("1001 levels") << QByteArray("<div>").repeated(1000) + ld << true;
    // There are 10,000 elements here but no more than two levels at once; it is depth that counts,
    // not number.
    QTest::newRow("closed elements, one after the other") << QByteArray("<div><span>x</span></div>").repeated(5000) + ld
                                                          << false;
    QTest::newRow("end tags in capitals") << QByteArray("<DIV>x</DIV>").repeated(5000) + ld << false;
    // Elements such as br, img, hr and input have no content and never stay open. The svg is
    // different: it closes because a slash does count on SVG elements.
    QTest::newRow("void elements and self-closing tags")
        << QByteArray("<br><img src=a.jpg><hr/><svg/><input type=text>").repeated(2000) + ld << false;
    // A new li closes the one before along with the paragraph in it, so the depth stays at ul, li
    // and p however many items follow.
    QTest::newRow("paragraphs and list items left open")
        << QByteArray("<ul>") + QByteArray("<li><p>step").repeated(5000) + "</ul>" + ld << false;
    // What looks like a tag in a title, a script or a comment is text there, so none of the 6000
    // divs opens. The script's end tag is in capitals and must still end it.
    QTest::newRow("tags inside a script, a comment and a title")
        << "<title>" + QByteArray("<div>").repeated(2000) + "</title><script>var s = \"" +
               QByteArray("<div>").repeated(2000) + "\";</SCRIPT><!-- " + QByteArray("<div>").repeated(2000) + " -->" + ld
        << false;
    QTest::newRow("a slash closes no div") << QByteArray("<div/>").repeated(1001) + ld << true;
    // An end tag that matches nothing open is passed over. If it closed the innermost element
    // instead, the depth would seem to stay near zero while 1001 divs pile up.
    QTest::newRow("end tags of elements not open") << QByteArray("<div></x></span>").repeated(1001) + ld << true;
    // The search for the span to close stops at the div, so the end tag does nothing and both
    // elements stay open: 501 rounds of two make 1002 levels.
    QTest::newRow("an end tag behind a special element") << QByteArray("<span><div></span>").repeated(501) + ld << true;
    // The comment ends at its own >, so the divs behind it are markup. Read as an ordinary
    // opening, it would run on to the later --> and hide all of them.
    QTest::newRow("<!--> is a whole comment") << "<!-->" + QByteArray("<div>").repeated(1001) + "-->" + ld << true;
    QTest::newRow("<!---> is a whole comment") << "<!--->" + QByteArray("<div>").repeated(1001) + "-->" + ld << true;
    QTest::newRow("a quoted > inside a tag") << QByteArray("<div title='>'>").repeated(1001) + ld << true;
    // Inside svg the slash closes path and circle, and g has its end tag, so 5000 rounds leave
    // nothing open but the svg itself.
    QTest::newRow("SVG's own self-closing tags")
        << "<svg>" + QByteArray("<path d=\"M0 0L1 1\"/><g><circle r=2 /></g>").repeated(5000) + "</svg>" + ld << false;
    // Unlike the HTML title a few rows up, whose content is plain text, a title inside SVG takes
    // elements, so these divs do open.
    QTest::newRow("a title inside SVG holds markup") << "<svg><title>" + QByteArray("<div>").repeated(1001) + ld << true;
    // Closing the div also takes the b off the open elements, but the parser remembers it as
    // formatting and opens it again before the next content. The classes differ because only three
    // alike are remembered; with 1001 different ones, the text after the last div stands inside
    // 1001 elements.
    QByteArray reopened;
    for (int i = 0; i < 1001; ++i)
        reopened += "<div><b class=c" + QByteArray::number(i) + "></div>";
    QTest::newRow("formatting elements opened again") << reopened + "x" + ld << true;
    // This script is not an HTML one, whose content would be plain text. Within the math element
    // its content is read as markup, so the divs count.
    QTest::newRow("a script inside SVG holds markup")
        << "<math><svg><desc><script>" + QByteArray("<div>").repeated(1001) + ld << true;
    // The div tags are dropped inside a select and open nothing, so 2000 of them add no depth.
    QTest::newRow("tags a select passes over") << "<select>" + QByteArray("<div>").repeated(2000) + "</select>" + ld
                                               << false;
    // The end tag takes the form off the open elements but leaves its div open, and the next form
    // goes inside that div. So 501 rounds nest 1002 elements, although each form has its end tag.
    QTest::newRow("what a form holds stays open after its end")
        << QByteArray("<form><div></form>").repeated(501) + ld << true;
    // Without a table around them the tr tags are ignored, start and end alike. The end tag
    // therefore closes no div, and all 1001 stay open.
    QTest::newRow("table parts outside a table") << QByteArray("<tr><div></tr>").repeated(1001) + ld << true;
    // Inside a template the row and cell are accepted without a table, so each round adds three
    // levels: 334 x 3 = 1002.
    QTest::newRow("templates of table rows") << QByteArray("<template><tr><td>").repeated(334) + ld << true;
    // Any heading's end tag closes an open heading of another level, along with the span in it, so
    // each round ends where it began.
    QTest::newRow("headings closed by another heading's end tag")
        << QByteArray("<h1><span>x</h2>").repeated(2000) + ld << false;
    // A new p closes the p before it together with the span, and a span is not opened again the
    // way a b is.
    QTest::newRow("spans left open in paragraphs") << QByteArray("<p><span>x").repeated(5000) + ld << false;
    // A new cell closes the last one, and a new row the last row. The depth stays at a handful of
    // levels over 10,000 cells.
    QTest::newRow("cells and rows left open")
        << "<table>" + QByteArray("<tr><td><div>x</div><td>y").repeated(5000) + "</table>" + ld << false;
    // clang-format on
}

void ImportTest::nestingCountedAsTheParserOpens()
{
    QFETCH(QByteArray, markup);
    QFETCH(bool, tooDeep);

    const QByteArray page = "<!doctype html><html><head></head><body>" + markup + "</body></html>";
    const Outcome<QList<Candidate>> imported = ImportHtml(page, {});
    // Only whether the page is refused is compared here; the text of the reason is covered by
    // refuses and costlyPagesRefused.
    QCOMPARE(!imported.Ok(), tooDeep);
    // An accepted page must also give up its recipe, which shows that the script at its end was
    // seen as a script.
    if (imported.Ok())
        QCOMPARE(imported.Value().first().Record.RecipeName, u"Flat"_s);
}

// A Meal-Master recipe cut short is refused alone, in its place among the
// whole ones, which are read as they would be without it.
void ImportTest::mealMasterRecipeCutShort_data()
{
    // clang-format off
    QTest::addColumn<QByteArray>("bytes");
    // Names and refusals run in parallel, one entry for each recipe in file order, the refused
    // ones included. An empty refusal marks a recipe that is whole.
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("refusals");

    // The places are the title, the line of the recipe's header, the end line looked for, and what
    // came in its stead. The end line follows the framing: MMMMM after an MMMMM header, five
    // dashes after a header of dashes.
    const QString cutShort =
        u"The Meal-Master recipe \"%1\" (from line %2) has no end line \"%3\" %4: the file seems cut short. If the "
        "recipe is whole, add the end line and import again."_s;
    QTest::newRow("the last recipe, at the end of the file")
        << Fixture(u"truncated.mmf"_s) << QStringList{u"Toast"_s, u"Half a Sandwich"_s}
        << QStringList{QString(), cutShort.arg(u"Half a Sandwich", u"13", u"MMMMM", u"before the file ends")};
    QTest::newRow("the first recipe, by the next one's header")
        << QByteArray("MMMMM----- Recipe via Meal-Master (tm) v8.05\n      Title: One\n\n      1    Egg\n"
                      "MMMMM----- Recipe via Meal-Master (tm) v8.05\n      Title: Two\n Categories: Breads\n\n"
                      "      1    Roll\n\nMMMMM\n")
        << QStringList{u"One"_s, u"Two"_s}
        << QStringList{cutShort.arg(u"One", u"1", u"MMMMM", u"before the next recipe at line 5"), QString()};
    QTest::newRow("one between two, dash framing")
        << QByteArray("---------- Recipe via Meal-Master (tm) v8.05\r\n      Title: First\r\n Categories: Breads\r\n\r\n"
                      "      1    Roll\r\n-----\r\n"
                      "---------- Recipe via Meal-Master (tm) v8.05\r\n      Title: Middle\r\n\r\n      1    Egg\r\n"
                      "---------- Recipe via Meal-Master (tm) v8.05\r\n      Title: Last\r\n Categories: Drinks\r\n\r\n"
                      "      1 c  Tea\r\n-----\r\n")
        << QStringList{u"First"_s, u"Middle"_s, u"Last"_s}
        << QStringList{QString(), cutShort.arg(u"Middle", u"7", u"-----", u"before the next recipe at line 11"),
                       QString()};
    // clang-format on
}

void ImportTest::mealMasterRecipeCutShort()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, names);
    QFETCH(QStringList, refusals);

    const Outcome<QList<Candidate>> imported = ImportMealMaster(bytes);
    // The import as a whole succeeds although one recipe in it is refused; the refusal sits on
    // that candidate.
    QVERIFY2(imported.Ok(), qPrintable(imported.Reason()));
    QCOMPARE(imported.Value().size(), names.size());
    for (qsizetype i = 0; i < names.size(); ++i) {
        const Candidate& candidate = imported.Value()[i];
        QCOMPARE(candidate.Record.RecipeName, names[i]);
        QCOMPARE(candidate.Refusal, refusals[i]);
        if (refusals[i].isEmpty()) {
            // Whole: as if the file held it alone.
            QVERIFY(candidate.Type);
            // The file name is the recipe's name, a dot and the dish type's extension, so "Two"
            // under Breads becomes "Two.bre".
            QCOMPARE(candidate.FileName, names[i] + u'.' + QString(candidate.Type->Extension));
            QVERIFY(!candidate.Record.Ingredients.isEmpty());
        } else {
            // Nothing to save: no dish type, no file, no items.
            QCOMPARE(candidate.Type, nullptr);
            QCOMPARE(candidate.FileName, QString());
            QCOMPARE(candidate.Record.Ingredients, QString());
            QCOMPARE(candidate.Record.Directions, QString());
            QCOMPARE(candidate.Notes, QList<Note>());
        }
    }
}

// The same fixtures as above under other names, to show what decides. An extension the import
// knows picks the format in any letter case; with none, as in "download", or an unknown one, as in
// "recipes.eml", the content does.
void ImportTest::choosesImporter_data()
{
    // clang-format off
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("name");

    QTest::newRow("JSON by content") << u"graph.json"_s << u"download"_s << u"Deep Dish Apple Pie"_s;
    QTest::newRow("JSON-LD extension") << u"graph.json"_s << u"pie.jsonld"_s << u"Deep Dish Apple Pie"_s;
    QTest::newRow("page by content") << u"page.html"_s << u"banana-bread"_s << u"Banana Bread"_s;
    QTest::newRow("page, capital extension") << u"page.html"_s << u"BANANA.HTM"_s << u"Banana Bread"_s;
    QTest::newRow("Meal-Master by content") << u"classic.mmf"_s << u"recipes.eml"_s << u"Chicken Pot Pie"_s;
    QTest::newRow("Meal-Master as .txt") << u"dashes-two-columns.mmf"_s << u"mail.txt"_s << u"Crème Caramel"_s;
    // clang-format on
}

void ImportTest::choosesImporter()
{
    QFETCH(QString, fixture);
    QFETCH(QString, fileName);
    QFETCH(QString, name);

    const Outcome<QList<Candidate>> imported = Import(Fixture(fixture), fileName);
    QVERIFY2(imported.Ok(), qPrintable(imported.Reason()));
    QCOMPARE(imported.Value().first().Record.RecipeName, name);
}

// In JSON-LD an @id can stand for a node written elsewhere, so a small file can describe endless
// or huge text. A row either names the refusal, or leaves it empty and sets the most lines the
// directions may have.
void ImportTest::referencesStayBounded_data()
{
    // clang-format off
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<int>("most");
    QTest::addColumn<QString>("reason");

    // The section is its own only item. Following it without an end would never finish, so the
    // import has to stop, yet still return the recipe with few lines.
    QTest::newRow("a section that holds itself")
        << QByteArray(R"({"@graph": [{"@type": "Recipe", "name": "Loop", "recipeInstructions": {"@id": "#s"}},
                      {"@id": "#s", "@type": "HowToSection", "name": "Again", "itemListElement": [{"@id": "#s"}]}]})")
        << 100 << QString();
    // Three copies of a 1 MiB node stay below the limit of 4,194,304 characters, which is 4 x
    // 1,048,576, so plain repeated use is still allowed.
    QTest::newRow("one large node referred to a few times") << formatstest::ReferredTimes(3) << 3 << QString();
    QTest::newRow("one large node referred to 10,000 times")
        << formatstest::ReferredTimes(10000) << 0
        << u"The file's recipe data cannot be read: a recipe in it refers to its own parts so often that its text "
           "would come to more than 4,194,304 characters, four times what a recipe file may hold."_s;
    // Each section refers to the next one twice: 2^40 steps, were it not bounded.
    QByteArray doubling;
    // Round i writes section n(i) with two references to n(i+1), so n0 points twice to n1, and so
    // on up to n39, which points twice to n40.
    for (int i = 0; i < 40; ++i)
        doubling += QByteArray(R"(, {"@id": "#n%1", "@type": "HowToSection", "name": "Level %1", "itemListElement": [{"@id": "#n%2"}, {"@id": "#n%2"}]})")
                        .replace("%1", QByteArray::number(i))
                        .replace("%2", QByteArray::number(i + 1));
    // The chain has to end in a real step, or the last references would lead nowhere.
    doubling += R"(, {"@id": "#n40", "@type": "HowToStep", "text": "Stir."})";
    // No node is large here; the growth comes from the doubling alone. The reason is thus a
    // different one from the row above, with a limit of 65,536 characters set against the small
    // size of the file.
    QTest::newRow("references that double at each level")
        << R"({"@graph": [{"@type": "Recipe", "name": "Doubling", "recipeInstructions": [{"@id": "#n0"}]})" + doubling
            + "]}"
        << 0
        << u"The file's recipe data cannot be read: it refers to its own parts so often that their text would come "
           "to more than 65,536 characters, far more than its own size."_s;
    // clang-format on
}

void ImportTest::referencesStayBounded()
{
    QFETCH(QByteArray, json);
    QFETCH(int, most);
    QFETCH(QString, reason);

    const Outcome<QList<Candidate>> imported = Import(json, u"graph.json"_s);
    // The most column plays no part in a refused row, which is why those rows put 0 there.
    if (!reason.isEmpty()) {
        QVERIFY(!imported.Ok());
        QCOMPARE(imported.Reason(), reason);
        return;
    }
    QVERIFY2(imported.Ok(), qPrintable(imported.Reason()));
    const QStringList steps = imported.Value().first().Record.Directions.split(u'\n');
    // More than one line shows that the references were followed at all; dropping them would also
    // stay below the upper bound.
    QVERIFY(steps.size() > 1);
    QVERIFY2(steps.size() <= most, qPrintable(QString::number(steps.size())));
}

// One row or more for each limit on the work a page may cause. An empty reason means that the page
// is read. The bodies are built to break one limit while keeping to the others, so that the reason
// is sure to be the one meant.
void ImportTest::costlyPagesRefused_data()
{
    // clang-format off
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("reason");

    const QString unread = u", which no recipe page does; it was left unread, as reading it would take minutes."_s;
    QTest::newRow("'<div/>' 100,000 times") << QByteArray("<div/>").repeated(100000)
                                            << u"The page nests its elements more than 1000 levels deep"_s + unread;
    const QString oneTag = u"A tag on the page holds more than 1,000 attributes"_s + unread;
    // The limit itself is still allowed: 1,000 attributes pass, and the next row with 1,001 is
    // refused.
    QTest::newRow("1,000 attributes on one tag") << formatstest::WideTag(1000) << QString();
    QTest::newRow("1,001 attributes on one tag") << formatstest::WideTag(1001) << oneTag;
    QTest::newRow("100,000 attributes on one tag") << formatstest::WideTag(100000) << oneTag;
    QTest::newRow("1,000,000 attributes on one tag") << formatstest::WideTag(1000000) << oneTag;
    // A second body tag makes no new element but adds its attributes to the one there is. These
    // tags hold one attribute each, under names from a0 to a1000, so a count by tag alone would
    // miss the 1,001 that gather on the body.
    QByteArray merged;
    for (int i = 0; i < 1001; ++i)
        merged += "<body a" + QByteArray::number(i) + ">";
    QTest::newRow("1,001 attributes over many <body> tags") << merged << oneTag;
    // Each tag keeps to the limit of 1,000. But comparing every attribute with those before it
    // takes 1000 x 999 / 2 = 499,500 pairs a tag, and 40 tags make 19,980,000, more than the
    // 16,777,216 allowed.
    QTest::newRow("many tags of 1,000 attributes") << formatstest::WideTag(1000).repeated(40)
        << u"The page's tags hold so many attributes each that reading them would compare more than 16,777,216 pairs"_s
            + unread;
    // Each round is a start tag, a text and an end tag: 83,334 x 3 = 250,002, while one round
    // fewer would give 249,999. Nothing nests, so the depth limit does not come into it.
    QTest::newRow("250,001 tags and texts") << QByteArray("<i>x</i>").repeated(83334)
                                            << u"The page holds more than 250,000 tags and texts between them"_s + unread;
    // Here the danger is not time: the HTML parser would end the whole program, so the page has to
    // be recognized before the parser gets it.
    QTest::newRow("a select in a select of SVG, in a table")
        << QByteArray("<table><svg><select><desc><select><table>")
        << u"The page puts a <select> inside an SVG or MathML element named select, which no recipe page does; it "
           "was left unread, as the HTML parser stops the program on it."_s;
    // With no p open, each end tag is looked for through all the divs: 140,000 x 999 is
    // 139,860,000, about twice the limit. The 999 divs keep within the depth limit, and the number
    // of tags is well below 250,000.
    QTest::newRow("end tags looked for through 999 open elements")
        << QByteArray("<div>").repeated(999) + QByteArray("</p>").repeated(140000)
        << u"The page's tags are closed out of order or left open so often that reading it would look through more "
           "than 67,108,864 open elements"_s
            + unread;
    // clang-format on
}

void ImportTest::costlyPagesRefused()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, reason);

    const QByteArray page = formatstest::PageWith(body);
    // Keeps a row from being refused for its size, which would hide the limit it is meant to
    // reach.
    QVERIFY(page.size() <= MaxImportBytes);
    const Outcome<QList<Candidate>> imported = Import(page, u"page.html"_s);
    if (reason.isEmpty()) {
        QVERIFY2(imported.Ok(), qPrintable(imported.Reason()));
        QCOMPARE(imported.Value().first().Record.RecipeName, u"Wide"_s);
    } else {
        QVERIFY(!imported.Ok());
        QCOMPARE(imported.Reason(), reason);
    }
}

// Input that gets a page refused, now inside an ingredient. The fragments hold tags and no text,
// so nothing of them may be left in the result.
void ImportTest::costlyFragmentsLoseTheirTags_data()
{
    // clang-format off
    QTest::addColumn<QByteArray>("fragment");

    QTest::newRow("a select in a select of SVG, in a table") << QByteArray("<table><svg><select><desc><select><table>");
    QTest::newRow("1,001 levels") << QByteArray("<div>").repeated(1001);
    // The text and the end tag are cut off the helper's tag. Left in, the word "text" would stand
    // before the ingredient and the comparison would fail.
    QTest::newRow("1,001 attributes") << formatstest::WideTag(1001).replace(">text</div>", ">");
    // clang-format on
}

// Markup inside JSON strings too costly to parse has its tags taken out.
void ImportTest::costlyFragmentsLoseTheirTags()
{
    QFETCH(QByteArray, fragment);

    // Quotes in the fragment's attributes are escaped, or the first of them would end the JSON
    // string and the row would fail on bad syntax.
    const QByteArray json =
        R"({"@type": "Recipe", "name": "Rice", "recipeCategory": "Side Dish", "recipeIngredient": [")"
        + QByteArray(fragment).replace('"', "\\\"") + R"(1 cup <b>rice</b>"]})";
    const Outcome<QList<Candidate>> imported = ImportJson(json);
    QVERIFY2(imported.Ok(), qPrintable(imported.Reason()));
    // The recipe is kept, not refused as a page would be. The tags around "rice" go as well, while
    // the words between them stay.
    QCOMPARE(imported.Value().first().Record.Ingredients, u"1 cup rice"_s);
}

// Runs the tests with a core application and no GUI, so no display is needed. The moc file is
// included below because the class with Q_OBJECT is defined in a source file.
QTEST_GUILESS_MAIN(ImportTest)
#include "tst_import.moc"
