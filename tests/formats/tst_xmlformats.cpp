// MasterCook (text and XML), RecipeML, KRecipes and Gourmet: each read from
// files in the shapes those programs write, chosen by name and by content,
// and refused with its reason when broken, of another format or hostile.
#include "FormatsTestSupport.h"
#include "RecipeStore.h"

#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <functional>

using namespace Qt::StringLiterals;
using namespace larderwick;
using namespace larderwick::formats;
using formatstest::Fixture;
using formatstest::Lines;

Q_DECLARE_METATYPE(larderwick::RecipeRecord)

namespace {

using Importer = std::function<Outcome<QList<Candidate>>(QByteArrayView, const ImportOptions&)>;

Importer ByName(const QString& name)
{
    if (name == "mastercook"_L1)
        return [](QByteArrayView bytes, const ImportOptions& options) {
            return ImportMasterCook(bytes, options);
        };
    if (name == "recipeml"_L1)
        return
            [](QByteArrayView bytes, const ImportOptions& options) { return ImportRecipeMl(bytes, options); };
    if (name == "krecipes"_L1)
        return
            [](QByteArrayView bytes, const ImportOptions& options) { return ImportKRecipes(bytes, options); };
    if (name == "gourmet"_L1)
        return
            [](QByteArrayView bytes, const ImportOptions& options) { return ImportGourmet(bytes, options); };
    return
        [name](QByteArrayView bytes, const ImportOptions& options) { return Import(bytes, name, options); };
}

// A small MasterCook XML document around `recipes`, with its declaration.
QByteArray Mx2(const QByteArray& declaration, const QByteArray& recipes)
{
    return declaration + "\n<!DOCTYPE mx2 SYSTEM \"mx2.dtd\">\n<mx2 source=\"MasterCook\">\n" + recipes
        + "\n</mx2>\n";
}

} // namespace

class XmlFormatsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void readsFixture_data();
    void readsFixture();
    void choosesByContent_data();
    void choosesByContent();
    void givenTypeWins();
    void decodesAsWritten_data();
    void decodesAsWritten();
    void refuses_data();
    void refuses();
    void cutShort_data();
    void cutShort();
    void loadsNothingFromOutside();
};

void XmlFormatsTest::readsFixture_data()
{
    // clang-format off
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("importer");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("index");
    QTest::addColumn<RecipeRecord>("record");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QStringList>("notes");

    QTest::newRow("MasterCook text: columns, sections, nutrition left out, notes")
        << u"mastercook-two.mxp"_s << u"mastercook"_s << 2 << 0
        << RecipeRecord{.RecipeName = u"Chicken Marsala"_s,
                        .Ingredients = Lines({u"4 boneless chicken breast halves -- pounded thin", u"1/2 cup flour",
                               u"3 tablespoons butter", u"SAUCE", u"8 ounces mushrooms -- sliced", u"1 cup dry Marsala"}),
                        .Directions = Lines({u"Dredge the chicken in the flour and shake off what does not cling.",
                               u"Brown it in the butter, two minutes a side, and set it aside. Cook the mushrooms in the same "
                               "pan, pour in the Marsala and let it bubble for a minute; return the chicken and simmer ten "
                               "minutes.",
                               u"Notes: Veal scallops work as well.", u"Serves: 4", u"Prep time: 45 min", u"Author: Ada Crumb"}),
                        .TypeOfDish = u"Entrees"_s}
        << u"Chicken Marsala.ent"_s << QStringList{u"The dish type Entrees comes from the category \"Main Dish\"."_s};
    QTest::newRow("MasterCook text: a gap in the ingredients, quoted fields, zero times")
        << u"mastercook-two.mxp"_s << u"mastercook"_s << 2 << 1
        << RecipeRecord{.RecipeName = u"Oatmeal Bread"_s,
                        .Ingredients = Lines({u"1 cup rolled oats", u"2 cups boiling water", u"1 package dry yeast",
                               u"1/3 cup warm water -- 110°F", u"1/2 cup molasses", u"5 cups bread flour",
                               u"2 teaspoons salt"}),
                        .Directions = Lines({u"Pour the boiling water over the oats and let them stand until lukewarm.",
                               u"Dissolve the yeast in the warm water; stir it and the molasses into the oats, then the flour "
                               "and salt. Knead, let rise until doubled, shape into two loaves and bake at 350°F for 45 "
                               "minutes – until they sound hollow.",
                               u"Notes: Freezes well.", u"Slice it “thick” for toast.", u"Yield: 2 loaves",
                               u"Cook time: 45 min", u"Total time: 3 h 30 min",
                               u"Source: The Farmhouse Kitchen, http://farmhouse.example/oatmeal-bread"}),
                        .TypeOfDish = u"Breads"_s}
        << u"Oatmeal Bread.bre"_s << QStringList{u"The dish type Breads comes from the category \"Breads\"."_s};
    QTest::newRow("MasterCook XML declared ISO-8859-1, in Windows-1252")
        << u"mastercook.mx2"_s << u"mastercook"_s << 2 << 0
        << RecipeRecord{.RecipeName = u"Crème Brûlée"_s,
                        .Ingredients = Lines({u"2 cups heavy cream", u"5 egg yolks", u"1/2 cup sugar -- plus more for the tops",
                               u"1 vanilla bean -- split"}),
                        .Directions = Lines({u"Heat the cream with the vanilla bean until it steams; whisk it slowly into "
                               "the yolks and sugar.",
                               u"Bake in a water bath at 300°F for 40 minutes – until just set – then chill.",
                               u"Sprinkle with sugar and burn it with a torch; “crack” the top to serve.",
                               u"Notes: Make it a day ahead & keep it cold; it keeps three days.", u"Serves: 6",
                               u"Prep time: 30 min", u"Cook time: 40 min", u"Total time: 5 h", u"Author: Ada Crumb",
                               u"Source: Ada's recipe box, http://crumb.example/creme-brulee"}),
                        .TypeOfDish = u"Dessert"_s}
        << u"Crème Brûlée.des"_s << QStringList{u"The dish type Dessert comes from the category \"Desserts\"."_s};
    QTest::newRow("RecipeML: amounts, a division, a range, times, source")
        << u"recipeml.xml"_s << u"recipeml"_s << 2 << 0
        << RecipeRecord{.RecipeName = u"Banana Bread"_s,
                        .Ingredients = Lines({u"3 ripe bananas, mashed", u"1/3 cup butter, melted", u"1 cup sugar", u"Topping",
                               u"2-3 tbsp brown sugar"}),
                        .Directions = Lines({u"Mash the bananas with the butter.",
                               u"Mix in the sugar, pour into a loaf pan & sprinkle with the topping.", u"Bake at 350°F.",
                               u"Yield: 1 loaf", u"Prep time: 15 minutes", u"Cook time: 1 hour",
                               u"Source: Aunt Bea's kitchen"}),
                        .TypeOfDish = u"Breads"_s}
        << u"Banana Bread.bre"_s << QStringList{u"The dish type Breads comes from the category \"Breads\"."_s};
    QTest::newRow("RecipeML: laid out over lines, one step of several lines")
        << u"recipeml.xml"_s << u"recipeml"_s << 2 << 1
        << RecipeRecord{.RecipeName = u"Hot Cocoa"_s, .Ingredients = Lines({u"4 cups milk", u"1/4 cup cocoa"}),
                        .Directions = Lines({u"Warm the milk; whisk in the cocoa.", u"Serve hot.", u"Serves: 4"}),
                        .TypeOfDish = u"Drinks"_s}
        << u"Hot Cocoa.dri"_s << QStringList{u"The dish type Drinks comes from the category \"Beverages\"."_s};
    QTest::newRow("KRecipes: a namespace, a picture, a group, a range")
        << u"krecipes.kreml"_s << u"krecipes"_s << 2 << 0
        << RecipeRecord{.RecipeName = u"Buttermilk Pancakes"_s,
                        .Ingredients = Lines({u"2 cups flour, sifted", u"2 cups buttermilk", u"Topping",
                               u"2-4 tablespoons maple syrup"}),
                        .Directions = Lines({u"Whisk the flour with the buttermilk until just mixed.",
                               u"Fry on a hot griddle and serve with the syrup.", u"Serves: 4", u"Prep time: 25 min",
                               u"Author: Kit Example"}),
                        .TypeOfDish = u"Breads"_s}
        << u"Buttermilk Pancakes.bre"_s << QStringList{u"The dish type Breads comes from the category \"Breads\"."_s};
    QTest::newRow("KRecipes: a yield that is no count")
        << u"krecipes.kreml"_s << u"krecipes"_s << 2 << 1
        << RecipeRecord{.RecipeName = u"Spinach Salad"_s, .Ingredients = Lines({u"4 cups baby spinach", u"1 tablespoon lemon juice"}),
                        .Directions = Lines({u"Toss the spinach with the lemon juice.", u"Yield: 2 bowls"}),
                        .TypeOfDish = u"Vegetable"_s}
        << u"Spinach Salad.veg"_s << QStringList{u"The dish type Vegetable comes from the category \"Salads\"."_s};
    QTest::newRow("Gourmet: a cuisine, a group, an optional one, notes, source and link")
        << u"gourmet.grmt"_s << u"gourmet"_s << 2 << 0
        << RecipeRecord{.RecipeName = u"Green Curry"_s,
                        .Ingredients = Lines({u"Paste", u"4 green chilies", u"2 cloves garlic", u"1 can coconut milk",
                               u"1 handful Thai basil (optional)"}),
                        .Directions = Lines({u"Pound the paste.", u"Simmer it in the coconut milk.",
                               u"Notes: Less chili for the children.", u"Serves: 4", u"Prep time: 20 min", u"Cook time: 25 min",
                               u"Source: Somchai Example, https://curry.example/green"}),
                        .TypeOfDish = u"Ethnic"_s}
        << u"Green Curry.eth"_s << QStringList{u"The dish type Ethnic comes from the cuisine \"Thai\"."_s};
    QTest::newRow("Gourmet: servings of an older file")
        << u"gourmet.grmt"_s << u"gourmet"_s << 2 << 1
        << RecipeRecord{.RecipeName = u"Roasted Carrots"_s, .Ingredients = Lines({u"2 lb carrots", u"2 tbsp olive oil"}),
                        .Directions = Lines({u"Roast at 425°F for 30 minutes.", u"Serves: 4"}),
                        .TypeOfDish = u"Side Dish"_s}
        << u"Roasted Carrots.sid"_s << QStringList{u"The dish type Side Dish comes from the category \"Side Dish\"."_s};
    // clang-format on
}

void XmlFormatsTest::readsFixture()
{
    QFETCH(QString, fixture);
    QFETCH(QString, importer);
    QFETCH(int, count);
    QFETCH(int, index);
    QFETCH(RecipeRecord, record);
    QFETCH(QString, fileName);
    QFETCH(QStringList, notes);

    const QByteArray bytes = Fixture(fixture);
    QVERIFY(!bytes.isEmpty());
    // The reader itself and the one the file name picks agree.
    for (const Importer& import : {ByName(importer), ByName(fixture)}) {
        const Outcome<QList<Candidate>> imported = import(bytes, {});
        QVERIFY2(imported.Ok(), qPrintable(imported.Reason()));
        QCOMPARE(imported.Value().size(), count);
        const Candidate& candidate = imported.Value()[index];
        QCOMPARE(candidate.Refusal, QString());
        QCOMPARE(candidate.Record, record);
        QVERIFY(candidate.Type != nullptr);
        QCOMPARE(QString(candidate.Type->DisplayName), record.TypeOfDish);
        QCOMPARE(candidate.FileName, fileName);
        QCOMPARE(NoteTexts(candidate.Notes), notes);
        QVERIFY(RecipeStore::CheckFileName(candidate.FileName).Ok());
    }
}

void XmlFormatsTest::choosesByContent_data()
{
    // clang-format off
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("name");

    QTest::newRow("MasterCook text as .txt") << Fixture(u"mastercook-two.mxp"_s) << u"recipes.txt"_s << u"Chicken Marsala"_s;
    QTest::newRow("MasterCook text, no extension") << Fixture(u"mastercook-two.mxp"_s) << u"download"_s << u"Chicken Marsala"_s;
    QTest::newRow("MasterCook text as .mx2") << Fixture(u"mastercook-two.mxp"_s) << u"export.mx2"_s << u"Chicken Marsala"_s;
    QTest::newRow("MasterCook text with a Mac's line ends") << Fixture(u"mastercook-two.mxp"_s).replace("\r\n", "\r")
        << u"recipes.txt"_s << u"Chicken Marsala"_s;
    QTest::newRow("MasterCook text, a title with a colon, not centred")
        << Fixture(u"mastercook-two.mxp"_s).replace("                            Chicken Marsala", "Marsala: Chicken")
        << u"recipes.mxp"_s << u"Marsala: Chicken"_s;
    QTest::newRow("MasterCook XML as .xml") << Fixture(u"mastercook.mx2"_s) << u"export.xml"_s << u"Crème Brûlée"_s;
    QTest::newRow("MasterCook XML as .mxp") << Fixture(u"mastercook.mx2"_s) << u"export.MXP"_s << u"Crème Brûlée"_s;
    QTest::newRow("KRecipes as .xml") << Fixture(u"krecipes.kreml"_s) << u"backup.xml"_s << u"Buttermilk Pancakes"_s;
    QTest::newRow("Gourmet as .xml") << Fixture(u"gourmet.grmt"_s) << u"gourmet.xml"_s << u"Green Curry"_s;
    QTest::newRow("RecipeML, its <head> no page's") << Fixture(u"recipeml.xml"_s) << u"download"_s << u"Banana Bread"_s;
    QTest::newRow("RecipeML as .txt") << Fixture(u"recipeml.xml"_s) << u"bread.txt"_s << u"Banana Bread"_s;
    QTest::newRow("Meal-Master still read as .txt") << Fixture(u"classic.mmf"_s) << u"mail.txt"_s << u"Chicken Pot Pie"_s;
    QTest::newRow("a page still read without extension") << Fixture(u"page.html"_s) << u"banana-bread"_s << u"Banana Bread"_s;
    QTest::newRow("JSON as .xml") << Fixture(u"graph.json"_s) << u"pie.xml"_s << u"Deep Dish Apple Pie"_s;
    // clang-format on
}

void XmlFormatsTest::choosesByContent()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, fileName);
    QFETCH(QString, name);

    const Outcome<QList<Candidate>> imported = Import(bytes, fileName);
    QVERIFY2(imported.Ok(), qPrintable(imported.Reason()));
    QCOMPARE(imported.Value().first().Record.RecipeName, name);
}

// A recipe whose categories name no dish type takes the one given.
void XmlFormatsTest::givenTypeWins()
{
    const QByteArray bytes = Fixture(u"mastercook.mx2"_s);
    const Outcome<QList<Candidate>> untyped = ImportMasterCook(bytes);
    QVERIFY2(untyped.Ok(), qPrintable(untyped.Reason()));
    const Candidate& punch = untyped.Value()[1];
    QCOMPARE(punch.Record.RecipeName, u"Grandmother's Punch"_s);
    QCOMPARE(punch.Type, nullptr);
    QCOMPARE(punch.FileName, QString());
    QCOMPARE(punch.Record.Ingredients,
             Lines({u"2 quarts cranberry juice", u"1 liter ginger ale", u"1 orange -- sliced thin"}));
    QCOMPARE(punch.Record.Directions,
             Lines({u"Stir everything together in a punch bowl over a block of ice.", u"Yield: 1 gallon"}));

    ImportOptions options;
    options.Type = FindDishType(u"dri");
    const Outcome<QList<Candidate>> typed = ImportMasterCook(bytes, options);
    QVERIFY2(typed.Ok(), qPrintable(typed.Reason()));
    for (const Candidate& candidate : typed.Value()) {
        QCOMPARE(candidate.Type, options.Type);
        QCOMPARE(candidate.Record.TypeOfDish, u"Drinks"_s);
        QVERIFY(candidate.FileName.endsWith(u".dri"_s));
    }
}

void XmlFormatsTest::decodesAsWritten_data()
{
    // clang-format off
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("step");

    const QByteArray recipe = "<RcpE name=\"Cr\xE8" "me \x93" "Br\xFBl\xE9\x94\"><DirS><DirT>Burn \x96 then serve \x80 3</DirT></DirS></RcpE>";
    const QString name = u"Crème “Brûlé”"_s;
    const QString step = u"Burn – then serve € 3"_s;
    QTest::newRow("declared ISO-8859-1") << Mx2("<?xml version=\"1.0\" encoding=\"ISO-8859-1\" standalone=\"yes\" ?>", recipe) << name << step;
    QTest::newRow("declared latin1, any letter case") << Mx2("<?xml version=\"1.0\" encoding=\"Latin1\"?>", recipe) << name << step;
    QTest::newRow("declared Windows-1252") << Mx2("<?xml version=\"1.0\" encoding=\"windows-1252\"?>", recipe) << name << step;
    QTest::newRow("declared UTF-8 over bytes that are not") << Mx2("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", recipe) << name << step;
    QTest::newRow("no declaration, not UTF-8") << Mx2("", recipe) << name << step;
    QTest::newRow("UTF-8 with a byte order mark")
        << Mx2("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>",
               "<RcpE name=\"Cr\xC3\xA8me \xE2\x80\x9C" "Br\xC3\xBBl\xC3\xA9\xE2\x80\x9D\"><DirS><DirT>Burn \xE2\x80\x93 then serve \xE2\x82\xAC 3</DirT></DirS></RcpE>")
        << name << step;
    QTest::newRow("declared ISO-8859-15, read by its own table")
        << Mx2("<?xml version=\"1.0\" encoding=\"ISO-8859-15\"?>", "<RcpE name=\"Cr\xE8" "me\"><DirS><DirT>Serve \xA4 3</DirT></DirS></RcpE>")
        << u"Crème"_s << u"Serve € 3"_s;
    // clang-format on
}

void XmlFormatsTest::decodesAsWritten()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, name);
    QFETCH(QString, step);

    ImportOptions options;
    options.Type = FindDishType(u"des");
    for (const QString& fileName : {u"recipe.mx2"_s, u"recipe.xml"_s}) {
        const Outcome<QList<Candidate>> imported = Import(bytes, fileName, options);
        QVERIFY2(imported.Ok(), qPrintable(imported.Reason()));
        QCOMPARE(imported.Value().size(), 1);
        QCOMPARE(imported.Value()[0].Record.RecipeName, name);
        QCOMPARE(imported.Value()[0].Record.Directions, step);
        QCOMPARE(NoteTexts(imported.Value()[0].Notes), QStringList());
    }
}

void XmlFormatsTest::refuses_data()
{
    // clang-format off
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("importer");
    QTest::addColumn<QString>("reason");

    QTest::newRow("mismatched tags") << QByteArray("<?xml version=\"1.0\"?>\n<krecipes>\n<krecipe-recipe><title>A</krecipe-recipe>\n</krecipes>\n")
        << u"krecipes"_s << u"The file is not well-formed XML: Opening and ending tag mismatch (line 3, column 41)."_s;
    QTest::newRow("JSON under .kreml") << Fixture(u"graph.json"_s) << u"cake.kreml"_s
        << u"The file is not well-formed XML: Start tag expected (line 1, column 1)."_s;
    QTest::newRow("Meal-Master under .grmt") << Fixture(u"classic.mmf"_s) << u"cake.grmt"_s
        << u"The file is not well-formed XML: Start tag expected (line 1, column 1)."_s;
    QTest::newRow("RecipeML under .kreml") << Fixture(u"recipeml.xml"_s) << u"cake.kreml"_s
        << u"The file is XML, but its root element is <recipeml>, where a KRecipes file has <krecipes>."_s;
    QTest::newRow("KRecipes under .grmt") << Fixture(u"krecipes.kreml"_s) << u"cake.grmt"_s
        << u"The file is XML, but its root element is <krecipes>, where a Gourmet file has <gourmetDoc>."_s;
    QTest::newRow("a page under .mx2") << Fixture(u"page.html"_s) << u"cake.mx2"_s
        << u"The file is XML, but its root element is <html>, where a MasterCook XML file has <mx2>."_s;
    QTest::newRow("an XML file of something else") << QByteArray("<?xml version=\"1.0\"?><svg><g/></svg>") << u"drawing.xml"_s
        << u"The file is XML, but its root element is <svg>, where a RecipeML file has <recipeml>."_s;
    QTest::newRow("MasterCook XML without a recipe") << Mx2("<?xml version=\"1.0\"?>", "<Summ></Summ>") << u"mastercook"_s
        << u"The file holds no MasterCook XML recipe: it has no <RcpE> element."_s;
    QTest::newRow("text that is no MasterCook export") << QByteArray("Just a shopping list:\r\neggs\r\n") << u"list.mxp"_s
        << u"The file holds no MasterCook recipe: no line reads \"* Exported from MasterCook *\" as the text export starts "
           "each one, and it is not MasterCook XML (<mx2>)."_s;
    QTest::newRow("nested past the limit")
        << "<recipeml><recipe>" + QByteArray("<x>").repeated(300) + QByteArray("</x>").repeated(300) + "</recipe></recipeml>"
        << u"recipeml"_s
        << u"The file nests its elements more than 256 levels deep, which no recipe file does, at line 1, column 783."_s;
    QTest::newRow("a recipe of too many elements")
        << "<gourmetDoc><recipe>" + QByteArray("<x/>").repeated(100000) + "</recipe></gourmetDoc>" << u"gourmet"_s
        << u"A recipe of the file holds more than 100000 elements and texts, which no recipe does, at line 1, column 400020."_s;
    QByteArray laughs = "<?xml version=\"1.0\"?><!DOCTYPE gourmetDoc [<!ENTITY a \"" + QByteArray(4000, 'a') + "\">]>"
                        "<gourmetDoc><recipe><title>" + QByteArray("&a;").repeated(100) + "</title></recipe></gourmetDoc>";
    QTest::newRow("entities that multiply the text") << laughs << u"gourmet"_s
        << u"The file's own entities would expand to more than four times its size; it was left unread."_s;
    QTest::newRow("entities that multiply an attribute's value") << QByteArray(laughs).replace("<title>", "<title t=\"").replace("</title>", "\"/>")
        << u"gourmet"_s << u"The file's own entities would expand to more than four times its size; it was left unread."_s;
    QTest::newRow("entities of entities")
        << QByteArray("<?xml version=\"1.0\"?><!DOCTYPE gourmetDoc [<!ENTITY a \"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\">"
                      "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">]>"
                      "<gourmetDoc><recipe><title>") + QByteArray("&b;").repeated(20000) + "</title></recipe></gourmetDoc>"
        << u"gourmet"_s << u"The file's own entities would expand to more than four times its size; it was left unread."_s;
    QTest::newRow("binary") << QByteArray::fromHex("89504e470d0a1a0a0000000d49484452") << u"recipe.mx2"_s
        << u"The file holds NUL bytes, so it is binary data, not text; no recipe can be read from it."_s;
    QTest::newRow("empty") << QByteArray() << u"krecipes"_s << u"The file is empty; it holds no recipe."_s;
    // clang-format on
}

void XmlFormatsTest::refuses()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, importer);
    QFETCH(QString, reason);

    const Outcome<QList<Candidate>> imported = ByName(importer)(bytes, {});
    QVERIFY(!imported.Ok());
    QCOMPARE(imported.Reason(), reason);
}

void XmlFormatsTest::cutShort_data()
{
    // clang-format off
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("importer");
    QTest::addColumn<QStringList>("whole");
    QTest::addColumn<QString>("refused");
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<QByteArray>("recipeEnd");

    const QByteArray mx2 = Fixture(u"mastercook.mx2"_s);
    const qsizetype second = mx2.indexOf("<RcpE name=\"Grandmother");
    QTest::newRow("MasterCook XML, in its second recipe")
        << mx2.left(mx2.indexOf("<DirS>", second)) << u"mastercook"_s << QStringList{u"Crème Brûlée"_s}
        << u"Grandmother's Punch"_s
        << u"The file is not well-formed XML: Premature end of document (line 64, column 0). This recipe and anything "
           "after it were not read; the recipe before it was."_s << QByteArray("</RcpE>");
    QTest::newRow("MasterCook XML, between two recipes")
        << mx2.left(second) + "<RcpE name=\"Broken\" <Serv/>" << u"mastercook"_s << QStringList{u"Crème Brûlée"_s}
        << u"what follows line 51"_s
        << u"The file is not well-formed XML: Expected '>' or '/', but got '<' (line 52, column 21). What follows the last "
           "whole recipe was not read."_s << QByteArray("</RcpE>");
    const QByteArray gourmet = Fixture(u"gourmet.grmt"_s);
    QTest::newRow("Gourmet, in its second recipe, named by its title")
        << gourmet.left(gourmet.indexOf("<ingredient-list>", gourmet.indexOf("Roasted"))) << u"gourmet"_s
        << QStringList{u"Green Curry"_s} << u"Roasted Carrots"_s
        << u"The file is not well-formed XML: Premature end of document (line 50, column 4). This recipe and anything after "
           "it were not read; the recipe before it was."_s << QByteArray("</recipe>");
    const QByteArray recipeml = Fixture(u"recipeml.xml"_s);
    QTest::newRow("RecipeML, before its second recipe has a title")
        << recipeml.left(recipeml.lastIndexOf("<head>")) << u"recipeml"_s << QStringList{u"Banana Bread"_s}
        << u"recipe 2 of the file"_s
        << u"The file is not well-formed XML: Premature end of document (line 34, column 4). This recipe and anything after "
           "it were not read; the recipe before it was."_s << QByteArray("</recipe>");
    // clang-format on
}

// The whole recipes before a break are read; the one it falls in is refused
// alone, named, with the reason.
void XmlFormatsTest::cutShort()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, importer);
    QFETCH(QStringList, whole);
    QFETCH(QString, refused);
    QFETCH(QString, refusal);
    QFETCH(QByteArray, recipeEnd);

    const Outcome<QList<Candidate>> imported = ByName(importer)(bytes, {});
    QVERIFY2(imported.Ok(), qPrintable(imported.Reason()));
    QCOMPARE(imported.Value().size(), whole.size() + 1);
    for (qsizetype i = 0; i < whole.size(); ++i) {
        QCOMPARE(imported.Value()[i].Record.RecipeName, whole[i]);
        QCOMPARE(imported.Value()[i].Refusal, QString());
    }
    const Candidate& last = imported.Value().last();
    QCOMPARE(last.Record.RecipeName, refused);
    QCOMPARE(last.Refusal, refusal);
    QCOMPARE(last.Type, nullptr);
    QCOMPARE(last.FileName, QString());

    // With nothing whole before the break, the file is refused.
    QVERIFY(bytes.contains(recipeEnd));
    const Outcome<QList<Candidate>> alone = ByName(importer)(bytes.left(bytes.indexOf(recipeEnd)), {});
    QVERIFY(!alone.Ok());
    QVERIFY2(alone.Reason().startsWith(u"The file is not well-formed XML: Premature end of document"_s),
             qPrintable(alone.Reason()));
}

// An external entity or DTD is never read: not a file, not the network. An
// entity a DTD left unread would declare stays as written; one the file
// declares itself is expanded.
void XmlFormatsTest::loadsNothingFromOutside()
{
    const QByteArray secret = "a secret only the file holds";
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile file(dir.filePath(u"secret.txt"_s));
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(secret) == secret.size());
    file.close();
    const QByteArray url = QUrl::fromLocalFile(file.fileName()).toEncoded();
    const QByteArray bytes = "<?xml version=\"1.0\"?>\n<!DOCTYPE recipeml SYSTEM \"" + url
        + "\" [\n<!ENTITY mill \"Larder Mill\">\n<!ENTITY secret SYSTEM \"" + url
        + "\">\n<!ENTITY % outside SYSTEM \"" + url
        + "\">\n%outside;\n]>\n"
          "<recipeml><recipe><head><title>&mill; Toast &secret; "
          "&frac12;</title><categories><cat>Breads</cat></categories></head>"
          "<directions><step>Toast it.</step></directions></recipe></recipeml>\n";
    const Outcome<QList<Candidate>> imported = ImportRecipeMl(bytes);
    QVERIFY2(imported.Ok(), qPrintable(imported.Reason()));
    const RecipeRecord& record = imported.Value().first().Record;
    QCOMPARE(record.RecipeName, u"Larder Mill Toast &frac12;"_s);
    QCOMPARE(record.Directions, u"Toast it."_s);
    for (const RecipeItem& item : RecipeItems)
        QVERIFY(!(record.*item.Field).contains(QString::fromLatin1(secret)));
}

QTEST_GUILESS_MAIN(XmlFormatsTest)
#include "tst_xmlformats.moc"
