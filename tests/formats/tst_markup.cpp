// Recipes of saved pages beyond plain JSON-LD: microdata, RDFa Lite, JSON-LD
// blocks wrapped or ended as browsers forgive, a broken block beside good
// ones, JSON-LD without directions; and markup built to cost a reader time.
#include "FormatsTestSupport.h"

using namespace larderwick;
using namespace larderwick::formats;
using namespace formatstest;
using namespace Qt::StringLiterals;

namespace {

// The two arguments go in unescaped, so a row's head and body must be HTML as they stand.
// costlyMarkupBounded finds the place for a further script by searching for the plain text
// "<head>", so that tag has to stay here without attributes.
QByteArray Page(const QByteArray& head, const QByteArray& body)
{
    return "<!doctype html><html><head><meta charset=\"utf-8\"><title>T</title>" + head + "</head><body>"
        + body + "</body></html>";
}

QByteArray Script(const QByteArray& json)
{
    // HTML takes a script's content as raw text, so an entity such as &amp; in a recipe's name
    // reaches the JSON reader still encoded. The JSON must not hold "</script", which would end
    // the element early.
    return "<script type=\"application/ld+json\">" + json + "</script>";
}

// The recipe has a category, ingredients and directions, so an import of it needs nothing from the
// page's markup. The raw string keeps its line breaks, which makes the block three lines long
// before a row wraps it in anything.
const QByteArray PlumJam = R"({"@context": "https://schema.org", "@type": "Recipe", "name": "Plum Jam",
"recipeCategory": "Dessert", "recipeIngredient": ["2 lb plums", "1 cup sugar"],
"recipeInstructions": [{"@type": "HowToStep", "text": "Boil until it sets."}]})";

// Expected where the caller gives no dish type, as in forgivingJsonLd. readsPage passes a type,
// and its row with this same recipe expects no note.
const QString PlumJamNote = u"The dish type Dessert comes from the category \"Dessert\"."_s;

} // namespace

// Qt Test runs the private slots in the order of their declaration. Before a slot it calls the one
// of the same name ending in _data, whose rows the slot then fetches one at a time, so the two
// names have to be changed together. jsonWithoutDirectionsSaysSo has no table and runs once.
class MarkupTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void readsFixture_data();
    void readsFixture();
    void forgivingJsonLd_data();
    void forgivingJsonLd();
    void readsPage_data();
    void readsPage();
    void refusesPage_data();
    void refusesPage();
    void jsonWithoutDirectionsSaysSo();
    void costlyMarkupBounded_data();
    void costlyMarkupBounded();
};

// A row holds the whole record, the file name and the notes in their order. The record has no
// fields of its own for yield, times, author and source: they are expected as further lines at the
// end of the directions, in that order. The file name is the recipe's name with an ending for the
// dish type, such as .ent for Entrees.
void MarkupTest::readsFixture_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<RecipeRecord>("record");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QStringList>("notes");

    // clang-format off
    QTest::newRow("microdata: nested items, meta, link, time, HowToStep, blanks of the source")
        << u"microdata-page.html"_s
        << RecipeRecord{.RecipeName = u"Lentil Soup with Lemon"_s,
                        .Ingredients = Lines({u"1 cup red lentils", u"1 onion, chopped", u"6 cups broth & water", u"½ lemon"}),
                        .Directions = Lines({u"Soften the onion in a little oil.", u"Add the lentils and broth;",
                               u"simmer 30 minutes.", u"Squeeze in the lemon – serve hot.", u"Serves: 6",
                               u"Prep time: 10 min", u"Cook time: 40 min", u"Author: Rosa Example",
                               u"Source: https://hillside.example/recipes/lentil-soup"}),
                        .TypeOfDish = u"Entrees"_s}
        << u"Lentil Soup with Lemon.ent"_s
        << QStringList{u"The dish type Entrees comes from the category \"Main Course\"."_s};
    // The name, ingredients and steps are expected as one recipe although part of them stands
    // outside the item's element. The section names Pastry and Filling become lines of their own
    // before their steps. A yield of "1 tart (8 slices)" is told as Yield, where the plain 6 of
    // the row above is told as Serves.
    QTest::newRow("microdata: itemref, HowToSection, values outside the item")
        << u"microdata-sections-itemref.html"_s
        << RecipeRecord{.RecipeName = u"Layered Apricot Tart"_s,
                        .Ingredients = Lines({u"200 g flour", u"100 g cold butter", u"8 apricots, halved", u"3 tbsp apricot jam"}),
                        .Directions = Lines({u"Pastry", u"Rub the butter into the flour and chill.", u"Roll out and line a tart tin.",
                               u"Filling", u"Lay the apricots cut side up; bake at 190°C for 35 minutes.",
                               u"Brush with warm jam.", u"Yield: 1 tart (8 slices)", u"Total time: 1 h 15 min",
                               u"Source: https://family.example/cards/apricot-tart"}),
                        .TypeOfDish = u"Dessert"_s}
        << u"Layered Apricot Tart.des"_s
        << QStringList{u"The dish type Dessert comes from the category \"Desserts\"."_s};
    // The category is spelled just as the dish type is, and the note that tells where the type
    // came from is still expected. No text of the Open Graph tags may reach the record.
    QTest::newRow("RDFa Lite: vocab, typeof, property, content, href; Open Graph beside it")
        << u"rdfa-page.html"_s
        << RecipeRecord{.RecipeName = u"Ginger Lemonade"_s,
                        .Ingredients = Lines({u"4 lemons", u"2 inches fresh ginger, sliced", u"½ cup honey"}),
                        .Directions = Lines({u"Simmer the ginger in two cups of water for ten minutes.",
                               u"Stir in the honey, cool, and add the lemon juice.", u"Top up with cold water and ice.",
                               u"Yield: 8 glasses", u"Total time: 20 min", u"Author: Al Example",
                               u"Source: https://porch.example/ginger-lemonade"}),
                        .TypeOfDish = u"Drinks"_s}
        << u"Ginger Lemonade.dri"_s
        << QStringList{u"The dish type Drinks comes from the category \"Drinks\"."_s};
    // Blocks are counted from 1 in page order, good ones included, so the broken first block is "1
    // of 2". A broken block costs a note and not the import, and its note comes after the one on
    // the dish type.
    QTest::newRow("a broken JSON-LD block beside a good one in a comment, ended with \";\"")
        << u"page-broken-beside-good.html"_s
        << RecipeRecord{.RecipeName = u"Oat Biscuits"_s,
                        .Ingredients = Lines({u"1 cup oats", u"1/2 cup flour", u"1/2 cup butter", u"1/3 cup golden syrup"}),
                        .Directions = Lines({u"Melt the butter with the syrup.", u"Stir in the oats and flour.",
                               u"Bake in spoonfuls at 350°F for 12 minutes."}),
                        .TypeOfDish = u"Dessert"_s}
        << u"Oat Biscuits.des"_s
        << QStringList{u"The dish type Dessert comes from the category \"Cookies\"."_s,
                       u"The page holds more data that was skipped: its JSON-LD block 1 of 2 is not valid JSON: "
                       "object is missing after a comma (at byte 169)."_s};
    // The microdata fills just the gap in the JSON-LD recipe, and the two together still make one
    // candidate. The note on where the directions come from stands before the one on the dish
    // type.
    QTest::newRow("JSON-LD without directions, in CDATA after a BOM; microdata gives them")
        << u"page-directions-in-microdata.html"_s
        << RecipeRecord{.RecipeName = u"Quick Pickles"_s,
                        .Ingredients = Lines({u"2 cucumbers", u"1 cup vinegar", u"1 tbsp salt"}),
                        .Directions = Lines({u"Slice the cucumbers thin.", u"Pour over the hot vinegar & salt; chill an hour."}),
                        .TypeOfDish = u"Side Dish"_s}
        << u"Quick Pickles.sid"_s
        << QStringList{u"The directions come from the page's microdata, as its JSON-LD gives none."_s,
                       u"The dish type Side Dish comes from the category \"Side Dish\"."_s};
    // clang-format on
}

void MarkupTest::readsFixture()
{
    // The names fetched here must match the column names of readsFixture_data, and the types too,
    // as Qt Test looks them up by string while the test runs.
    QFETCH(QString, fixture);
    QFETCH(RecipeRecord, record);
    QFETCH(QString, fileName);
    QFETCH(QStringList, notes);

    const QByteArray bytes = Fixture(fixture);
    // An empty fixture fails here, where the cause is plain, and not further down as a refused
    // import.
    QVERIFY(!bytes.isEmpty());
    // As a page, and as a file whose name says nothing of its format.
    for (const QString& name : {fixture, u"saved"_s}) {
        const Outcome<QList<Candidate>> imported = Import(bytes, name);
        QVERIFY2(imported.Ok(), qPrintable(imported.Reason()));
        // The size is checked before first() is called, which must not be used on an empty list.
        // QCOMPARE returns from the slot when it fails, so the lines below it may rely on what it
        // compared.
        QCOMPARE(imported.Value().size(), 1);
        const Candidate& candidate = imported.Value().first();
        QCOMPARE(candidate.Record, record);
        QCOMPARE(candidate.FileName, fileName);
        QCOMPARE(NoteTexts(candidate.Notes), notes);
    }
}

void MarkupTest::forgivingJsonLd_data()
{
    // The one column is the text inside the script element. The twelve rows carry the same recipe,
    // so what forgivingJsonLd expects does not depend on the row.
    QTest::addColumn<QByteArray>("block");

    // The bare recipe comes first as a measure for the rest: if this row fails too, the fault is
    // not in the unwrapping.
    QTest::newRow("as it stands") << PlumJam;
    QTest::newRow("ended with \";\"") << PlumJam + ";";
    // More than one semicolon may follow the object, with blanks and line breaks between them, so
    // taking off a single one at the very end would not be enough.
    QTest::newRow("ended with \" ; ;\" and blanks") << "\n  " + PlumJam + " ;\n ;\n";
    QTest::newRow("byte-order mark") << "\xEF\xBB\xBF" + PlumJam;
    // The three bytes EF BB BF are the byte-order mark in UTF-8. Here a line break stands before
    // them, so a check of the block's first bytes alone would miss the mark.
    QTest::newRow("byte-order mark after blanks, and \";\"") << "\n\xEF\xBB\xBF" + PlumJam + ";";
    QTest::newRow("HTML comment") << "<!--" + PlumJam + "-->";
    // The closing mark sits behind a script line comment, so the two slashes have to go along with
    // it; left in place they would follow the object and make the JSON invalid.
    QTest::newRow("HTML comment closed after //") << "<!--\n" + PlumJam + "\n//-->";
    QTest::newRow("CDATA") << "<![CDATA[" + PlumJam + "]]>";
    QTest::newRow("CDATA in line comments") << "//<![CDATA[\n" + PlumJam + "\n//]]>";
    // Both CDATA marks are hidden in block comments with blanks inside them, and the semicolon
    // shows at the end only after the closing mark is off.
    QTest::newRow("CDATA in block comments, spaced") << "/* <![CDATA[ */\n" + PlumJam + ";\n/* ]]> */";
    // Two wrappers lie one inside the other. With the HTML comment taken off, the text starts with
    // the slashes of the CDATA line, so unwrapping has to go on after the first success.
    QTest::newRow("CDATA inside an HTML comment") << "<!--//<![CDATA[\n" + PlumJam + "\n//]]>-->";
    // Three things are peeled in turn: the mark before the comment can be recognised, the comment,
    // then the semicolon that stood inside it.
    QTest::newRow("byte-order mark, comment, \";\" inside it") << "\xEF\xBB\xBF<!-- " + PlumJam + "; -->";
}

// Each is read as the bare JSON is, on a page where it is the one recipe
// block, beside another block, and beside a broken one (which a note tells).
void MarkupTest::forgivingJsonLd()
{
    QFETCH(QByteArray, block);

    // A valid block that describes no recipe. It adds no note, so the page with it expects the
    // same notes as the page without it.
    const QByteArray site = Script(R"({"@context": "https://schema.org", "@type": "WebSite", "name": "S"})");
    // The array opens with byte 48 and the stray brace is byte 49 of the block, which is the
    // position the note gives. Any change to this text moves that number.
    const QByteArray broken = Script(R"({"@type": "BreadcrumbList", "itemListElement": [}])");
    const QString skipped =
        u"The page holds more data that was skipped: its JSON-LD block 1 of 2 is not valid "
        "JSON: object is missing after a comma (at byte 49)."_s;
    // Each row is imported on three pages, 36 imports in all. The block under test stands last, so
    // the broken one is block 1 of 2 and its note follows the recipe's own.
    for (const auto& [head, notes] : {std::pair{Script(block), QStringList{PlumJamNote}},
                                      std::pair{site + Script(block), QStringList{PlumJamNote}},
                                      std::pair{broken + Script(block), QStringList{PlumJamNote, skipped}}}) {
        const Outcome<QList<Candidate>> imported = ImportHtml(Page(head, "<p>Plum jam</p>"));
        QVERIFY2(imported.Ok(), qPrintable(imported.Reason()));
        QCOMPARE(imported.Value().size(), 1);
        const Candidate& candidate = imported.Value().first();
        // The parentheses around the record keep the commas inside its braces from being taken as
        // further arguments of the macro. The fields are given by position here: name,
        // ingredients, directions, dish type.
        QCOMPARE(candidate.Record,
                 (RecipeRecord{u"Plum Jam"_s, u"2 lb plums\n1 cup sugar"_s, u"Boil until it sets."_s,
                               u"Dessert"_s}));
        QCOMPARE(NoteTexts(candidate.Notes), notes);
    }
}

// The names, ingredients and directions run side by side with an entry for each expected recipe,
// and QString() stands where a recipe gives none. The notes are one flat list over all recipes, so
// its length need not match theirs.
void MarkupTest::readsPage_data()
{
    QTest::addColumn<QByteArray>("page");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("ingredients");
    QTest::addColumn<QStringList>("directions");
    QTest::addColumn<QStringList>("notes");

    // The opening tag alone: a row that uses it has to end its item with a closing div. Two items
    // put one after the other without it would nest, and the second would no longer be a recipe
    // beside the first.
    const QByteArray recipe = R"(<div itemscope itemtype="https://schema.org/Recipe">)";
    // clang-format off
    QTest::newRow("microdata: two recipes, in page order")
        << Page("", recipe + R"(<b itemprop="name">Toast</b><i itemprop="recipeIngredient">bread</i></div>)"
                    + recipe + R"(<b itemprop="name">Tea</b><i itemprop="recipeIngredient">leaves</i></div>)")
        << QStringList{u"Toast"_s, u"Tea"_s} << QStringList{u"bread"_s, u"leaves"_s} << QStringList{QString(), QString()}
        << QStringList{u"Its recipe data gives no directions."_s, u"Its recipe data gives no directions."_s};
    // Gumbo drops the doctype in a noscript without freeing it.
    QTest::newRow("microdata after a doctype in a noscript, which the parser drops")
        << Page("<noscript><!doctype html></noscript>",
                recipe + R"(<b itemprop="name">Toast</b><p itemprop="recipeInstructions">Toast it.</p></div>)")
        << QStringList{u"Toast"_s} << QStringList{QString()} << QStringList{u"Toast it."_s} << QStringList{};
    // The list stands before the item, so the egg comes before the milk although the item reaches
    // it by reference. In "early missing early" the unknown id is passed over and the repeated one
    // counts once, so "1 egg" appears a single time.
    QTest::newRow("microdata: itemref before the item keeps page order")
        << Page("", R"(<ul id="early"><li itemprop="recipeIngredient">1 egg</li></ul>)"
                    R"(<div itemscope itemtype="http://schema.org/Recipe" itemref="early missing early">)"
                    R"(<h1 itemprop="name">Eggnog</h1><ul><li itemprop="recipeIngredient">1 cup milk</li></ul>)"
                    R"(<p itemprop="recipeInstructions">Whisk.</p></div>)")
        << QStringList{u"Eggnog"_s} << QStringList{u"1 egg\n1 cup milk"_s} << QStringList{u"Whisk."_s} << QStringList{};
    // A property may be a plain name or a full schema.org address, with http or https. The second
    // term on each element is not needed for the record and must not disturb the first. The br in
    // the directions becomes a line break: "Bake." and "Split." are two lines.
    QTest::newRow("microdata: property names as schema.org addresses, several on one element")
        << Page("", R"(<div itemscope itemtype="https://schema.org/Recipe"><h1 itemprop="http://schema.org/name headline">Scones</h1>)"
                    R"(<p itemprop="https://schema.org/recipeIngredient http://example.org/thing">flour</p>)"
                    R"(<p itemprop="recipeInstructions">Bake.<br>Split.</p></div>)")
        << QStringList{u"Scones"_s} << QStringList{u"flour"_s} << QStringList{u"Bake.\nSplit."_s} << QStringList{};
    // The item refers to the element that contains it, so following references without a record of
    // what was visited would never end. The item is also marked as a property, though no item owns
    // it, and it still counts as a recipe of the page.
    QTest::newRow("microdata: an item that lists itself through itemref")
        << Page("", R"(<div id="wrap"><div itemprop="hasPart isPartOf" itemscope itemtype="https://schema.org/Recipe" itemref="wrap">)"
                    R"(<span itemprop="name">Loop</span><span itemprop="recipeInstructions">Stir.</span></div></div>)")
        << QStringList{u"Loop"_s} << QStringList{QString()} << QStringList{u"Stir."_s} << QStringList{};
    // The inner recipe is the value of the outer one's property, so one candidate named Pie is
    // expected, and the name Crust must not replace or join its name.
    QTest::newRow("microdata: a recipe inside a recipe is a part of it, not one of its own")
        << Page("", recipe + R"(<b itemprop="name">Pie</b><div itemprop="hasPart" itemscope itemtype="https://schema.org/Recipe">)"
                    R"(<b itemprop="name">Crust</b></div><p itemprop="recipeInstructions">Bake.</p></div>)")
        << QStringList{u"Pie"_s} << QStringList{QString()} << QStringList{u"Bake."_s} << QStringList{};
    // The terms og:title and dc:title have other prefixes, so "Nope" must not show up in the
    // record. The directions paragraph is empty and its content attribute gives the text.
    QTest::newRow("RDFa: schema: prefix without vocab; another vocabulary's terms left out")
        << Page("", R"(<div typeof="schema:Recipe"><h1 property="schema:name">Broth</h1><meta property="og:title" content="Nope">)"
                    R"(<p property="schema:recipeIngredient">bones</p><p property="dc:title">Nope</p>)"
                    R"(<p property="schema:recipeInstructions" content="Simmer all day."></p></div>)")
        << QStringList{u"Broth"_s} << QStringList{u"bones"_s} << QStringList{u"Simmer all day."_s} << QStringList{};
    // The comma is byte 37 and the closing brace byte 38, where the parser misses another member.
    // The name "Broken" is lost with the block, and the microdata recipe is taken with a note on
    // what was skipped.
    QTest::newRow("a broken JSON-LD block, the recipe in microdata")
        << Page(Script(R"({"@type": "Recipe", "name": "Broken",})"),
                recipe + R"(<b itemprop="name">Fudge</b><p itemprop="recipeInstructions">Boil to soft ball.</p></div>)")
        << QStringList{u"Fudge"_s} << QStringList{QString()} << QStringList{u"Boil to soft ball."_s}
        << QStringList{u"The page holds more data that was skipped: its JSON-LD block 1 of 1 is not valid JSON: "
                       "object is missing after a comma (at byte 38)."_s};
    // Both sources describe Plum Jam with directions. The JSON-LD ones are kept, and neither a
    // second candidate nor the text "Other." may appear.
    QTest::newRow("JSON-LD with directions wins over microdata")
        << Page(Script(PlumJam), recipe + R"(<b itemprop="name">Plum Jam</b><p itemprop="recipeInstructions">Other.</p></div>)")
        << QStringList{u"Plum Jam"_s} << QStringList{u"2 lb plums\n1 cup sugar"_s} << QStringList{u"Boil until it sets."_s}
        << QStringList{};
    // The field is present, but an empty string and a paragraph with one blank hold no text, so it
    // counts as no directions. The list item "Toss." carries no recipe markup and is not taken in
    // their place.
    QTest::newRow("JSON-LD without directions, none in the page's markup")
        << Page(Script(R"({"@type": "Recipe", "name": "Salad", "recipeIngredient": ["leaves"], "recipeInstructions": ["", "<p> </p>"]})"),
                "<ol><li>Toss.</li></ol>")
        << QStringList{u"Salad"_s} << QStringList{u"leaves"_s} << QStringList{QString()}
        << QStringList{u"Its recipe data gives no directions."_s};
    // The names meet after entities are decoded, and neither case nor runs of blanks count: "Mac
    // &amp; Cheese" in the JSON and "mac  & CHEESE" on the page are one recipe. Greens finds no
    // partner and keeps its own note. The decoded "<then>" must stay as text and not be stripped
    // as a tag.
    QTest::newRow("JSON-LD without directions: RDFa of the same name, told apart by name")
        << Page(Script(R"([{"@type": "Recipe", "name": "Mac &amp; Cheese"}, {"@type": "Recipe", "name": "Greens"}])"),
                R"(<div vocab="https://schema.org/" typeof="Recipe"><h2 property="name">mac  &amp; CHEESE</h2>)"
                R"(<p property="recipeInstructions">Boil &lt;then&gt; bake.</p></div>)")
        << QStringList{u"Mac & Cheese"_s, u"Greens"_s} << QStringList{QString(), QString()}
        << QStringList{u"Boil <then> bake."_s, QString()}
        << QStringList{u"The directions come from the page's RDFa, as its JSON-LD gives none."_s,
                       u"Its recipe data gives no directions."_s};
    // With a single recipe on either side the names need not agree. The record keeps the JSON-LD
    // name and takes just the directions.
    QTest::newRow("JSON-LD without directions: one microdata recipe of another name stands for the one")
        << Page(Script(R"({"@type": "Recipe", "name": "Best Brownies"})"),
                recipe + R"(<b itemprop="name">Brownies</b><p itemprop="recipeInstructions">Bake 25 minutes.</p></div>)")
        << QStringList{u"Best Brownies"_s} << QStringList{QString()} << QStringList{u"Bake 25 minutes."_s}
        << QStringList{u"The directions come from the page's microdata, as its JSON-LD gives none."_s};
    // With two recipes to choose from, a name that matches neither gives no ground for a choice,
    // so both stay without directions and "Stir." is dropped.
    QTest::newRow("JSON-LD without directions: two recipes, one microdata recipe of neither name")
        << Page(Script(R"([{"@type": "Recipe", "name": "A"}, {"@type": "Recipe", "name": "B"}])"),
                recipe + R"(<b itemprop="name">C</b><p itemprop="recipeInstructions">Stir.</p></div>)")
        << QStringList{u"A"_s, u"B"_s} << QStringList{QString(), QString()} << QStringList{QString(), QString()}
        << QStringList{u"Its recipe data gives no directions."_s, u"Its recipe data gives no directions."_s};
    // clang-format on
}

// The recipes a page gives: names, ingredients and directions a recipe, and
// the notes of all of them in turn (no dish type is named, so none is told).
void MarkupTest::readsPage()
{
    QFETCH(QByteArray, page);
    QFETCH(QStringList, names);
    QFETCH(QStringList, ingredients);
    QFETCH(QStringList, directions);
    QFETCH(QStringList, notes);

    // The type is given to the import, so no candidate takes one from its category, and each has
    // to carry this same pointer.
    const DishType* type = FindDishType(u"Side Dish");
    const Outcome<QList<Candidate>> imported = ImportHtml(page, {.Type = type, .SourceName = {}});
    QVERIFY2(imported.Ok(), qPrintable(imported.Reason()));
    QStringList gotNames, gotIngredients, gotDirections, gotNotes;
    for (const Candidate& candidate : imported.Value()) {
        gotNames.append(candidate.Record.RecipeName);
        gotIngredients.append(candidate.Record.Ingredients);
        gotDirections.append(candidate.Record.Directions);
        gotNotes += NoteTexts(candidate.Notes);
        QCOMPARE(candidate.Type, type);
    }
    // The lists are compared after the loop, so a recipe too many or too few fails here with the
    // names in the message.
    QCOMPARE(gotNames, names);
    QCOMPARE(gotIngredients, ingredients);
    QCOMPARE(gotDirections, directions);
    QCOMPARE(gotNotes, notes);
}

// The rows cover the kinds of refusal: no recipe data at all, data that describes no recipe, data
// that cannot be parsed, and a page too costly to parse as HTML. The full sentence is expected
// each time.
void MarkupTest::refusesPage_data()
{
    QTest::addColumn<QByteArray>("page");
    QTest::addColumn<QString>("reason");

    const QString none =
        u"The page holds no recipe data: it has no <script type=\"application/ld+json\"> block, "
        "and no schema.org recipe in microdata or RDFa. A recipe shown only as text on the page "
        "cannot be read."_s;
    // clang-format off
    QTest::newRow("microdata of another vocabulary")
        << Page("", R"(<div itemscope itemtype="http://data-vocabulary.org/Recipe"><b itemprop="name">Old</b></div>)") << none;
    // The type and property words are the ones schema.org uses. The vocabulary address alone makes
    // the difference, so a match on the bare word Recipe would wrongly read this page.
    QTest::newRow("RDFa of another vocabulary")
        << Page("", R"(<div vocab="http://example.org/terms/" typeof="Recipe"><b property="name">Other</b></div>)") << none;
    // HTML keeps a template's content apart from the page's own elements, so a recipe in it is not
    // part of what a reader sees.
    QTest::newRow("a recipe in a template, which the page does not show")
        << Page("", R"(<template><div itemscope itemtype="https://schema.org/Recipe"><b itemprop="name">T</b></div></template>)")
        << none;
    // The tag is part of a script's raw text and never becomes an element. A search of the page's
    // bytes for the item type would find it all the same.
    QTest::newRow("a recipe in a script's text")
        << Page("<script>document.write('<div itemscope itemtype=\"https://schema.org/Recipe\">')</script>", "") << none;
    // The reason differs from the one above: a block was found and counted, but it is a WebSite,
    // and the microdata is an Article.
    QTest::newRow("JSON-LD that is no recipe, microdata that is none either")
        << Page(Script(R"({"@type": "WebSite", "name": "S"})"),
                R"(<div itemscope itemtype="https://schema.org/Article"><b itemprop="name">News</b></div>)")
        << u"The page has 1 JSON-LD block, but none describes a schema.org recipe (\"@type\": \"Recipe\"), nor does "
           "microdata or RDFa on it."_s;
    // The opening marks alone come to 500,000 bytes, and none of them is ever closed. The refusal
    // has to be the ordinary one for invalid JSON, so peeling wrappers must neither recurse this
    // deep nor copy the block for each mark.
    QTest::newRow("a block wrapped 100,000 times")
        << Page(Script(QByteArray("<!-- ").repeated(100000) + PlumJam), "")
        << u"The page's recipe data cannot be read: its JSON-LD block 1 of 1 is not valid JSON: illegal value (at "
           "byte 1)."_s;
    // HTML keeps at most three equal formatting elements to be opened again. The numbered class
    // makes the hundred tags differ, so all of them are carried on: 5,000 paragraphs times 100
    // tags are 500,000 copies, before the attributes are counted, against a limit of 262,144.
    QByteArray openFormatting;
    for (int i = 0; i < 100; ++i)
        openFormatting += "<i class=\"c" + QByteArray::number(i) + "\">";
    // Closed with the first paragraph, opened again in each after it.
    QTest::newRow("formatting left open across thousands of paragraphs")
        << Page(Script(PlumJam), "<p>" + openFormatting + "x</p>" + QByteArray("<p>x</p>").repeated(5000))
        << u"The page leaves formatting tags (b, i, a, font, ...) open across so many others that reading it would "
           "copy them and their attributes more than 262,144 times, which no recipe page does; it was left unread, as "
           "reading it would take minutes."_s;
    // With no good block to fall back on, the errors become the refusal itself, one for each block
    // in page order. The first text breaks off after 18 bytes, and in the second the closing
    // bracket is byte 4.
    QTest::newRow("every block broken, no markup recipe")
        << Page(Script("{\"@type\": \"Recipe\"") + Script("[1,]"), "")
        << u"The page's recipe data cannot be read: its JSON-LD block 1 of 2 is not valid JSON: unterminated string "
           "(at byte 18); its JSON-LD block 2 of 2 is not valid JSON: object is missing after a comma (at byte 4)."_s;
    // clang-format on
}

void MarkupTest::refusesPage()
{
    QFETCH(QByteArray, page);
    QFETCH(QString, reason);

    const Outcome<QList<Candidate>> imported = ImportHtml(page);
    // A page that is read by mistake fails here, before its reason is asked for.
    QVERIFY(!imported.Ok());
    QCOMPARE(imported.Reason(), reason);
}

// A JSON-LD file is held to the same rule as a page: no directions is told.
void MarkupTest::jsonWithoutDirectionsSaysSo()
{
    // The yield of 4 puts "Serves: 4" into the directions, so the field is not empty, and still
    // the note is expected. The rule looks at the recipe's own instructions, not at the finished
    // field.
    const Outcome<QList<Candidate>> imported = ImportJson(
        R"({"@type": "Recipe", "name": "Plain Rice", "recipeIngredient": ["1 cup rice"], "recipeYield": "4"})",
        {.Type = FindDishType(u"sid"), .SourceName = {}});
    QVERIFY2(imported.Ok(), qPrintable(imported.Reason()));
    QCOMPARE(imported.Value().first().Record.Directions, u"Serves: 4"_s);
    QCOMPARE(NoteTexts(imported.Value().first().Notes),
             QStringList{u"Its recipe data gives no directions."_s});
}

void MarkupTest::costlyMarkupBounded_data()
{
    QTest::addColumn<QByteArray>("page");
    QTest::addColumn<QString>("reason"); // empty: read

    const QByteArray recipe = R"(<div itemscope itemtype="https://schema.org/Recipe">)";
    // 3,000 items that each name one element of 3,000 elements: 9 million
    // visits, and as many properties when the elements are properties.
    const auto fanOut = [](const QByteArray& element) {
        // One wrapper holds 3,000 elements and each empty item refers to it by id. The limit of
        // 262,144 visits is less than 88 such items would need (88 times 3,000 is 264,000), so the
        // work must stop long before the last one.
        QByteArray page = "<div id=\"all\">" + element.repeated(3000) + "</div>";
        for (int i = 0; i < 3000; ++i)
            page += R"(<div itemscope itemtype="https://schema.org/Recipe" itemref="all"></div>)";
        return page;
    };
    // 900 properties, each inside the last, around 100 KB of text: each one's
    // text holds all the others'.
    const QByteArray nestedText = recipe + R"(<b itemprop="name">Nest</b>)"
        + QByteArray(R"(<div itemprop="description">)").repeated(900) + QByteArray(100000, 'y')
        + QByteArray("</div>").repeated(900) + "</div>";
    // Items 900 deep: read down to a depth, the rest left out.
    const QByteArray deepItems = recipe + R"(<b itemprop="name">Deep</b>)"
        + QByteArray(
              R"(<div itemprop="recipeInstructions" itemscope itemtype="https://schema.org/HowToSection">)")
              .repeated(900)
        + "<span itemprop=\"text\">Stir.</span>" + QByteArray("</div>").repeated(901);
    // RDFa the same way, through typeof.
    const QByteArray deepRdfa =
        R"(<div vocab="https://schema.org/" typeof="Recipe"><b property="name">Deep</b>)"
        + QByteArray(R"(<div property="recipeInstructions" typeof="HowToSection">)").repeated(900)
        + "<span property=\"text\">Stir.</span>" + QByteArray("</div>").repeated(901);

    // Shared by the two rows below: in one the elements are plain, in the other each is a
    // property, and both have to run into the same limit.
    const QString visits =
        u"The page's recipe data cannot be read: its microdata or RDFa names its own parts so "
        "often that reading them would visit more than 262,144 elements and properties."_s;
    QTest::newRow("many items naming one large element") << Page("", fanOut("<i>x</i>")) << visits;
    QTest::newRow("many items naming one element of many properties")
        << Page("", fanOut(R"(<i itemprop="recipeIngredient">x</i>)")) << visits;
    // 900 copies of 100,000 characters would be 90 million. The page itself is about 131,000 bytes
    // and the limit is four times that, about 523,000, which six levels already pass. %L1 writes
    // the number with the digit grouping of the default locale.
    QTest::newRow("properties nested in properties")
        << Page("", nestedText)
        << u"The page's recipe data cannot be read: its microdata or RDFa names its own parts so often that "
           u"their "
           "text would come to more than %L1 characters, far more than its own size."_s.arg(
               4 * Page("", nestedText).size());
    // The 901 closing tags end the 900 sections and the recipe around them. The step at the bottom
    // lies too deep to count on, so costlyMarkupBounded looks at the recipe's name and not at its
    // directions.
    QTest::newRow("microdata items 900 deep") << Page("", deepItems) << QString();
    QTest::newRow("RDFa items 900 deep") << Page("", deepRdfa) << QString();
}

// Refused with the reason, or read: the bound on the work stops a page
// before the work grows.
void MarkupTest::costlyMarkupBounded()
{
    QFETCH(QByteArray, page);
    QFETCH(QString, reason);

    const Outcome<QList<Candidate>> imported =
        ImportHtml(page, {.Type = FindDishType(u"des"), .SourceName = {}});
    // The rows with no reason are the two deep ones, and both name their recipe "Deep", which is
    // why the name can be fixed here.
    if (reason.isEmpty()) {
        QVERIFY2(imported.Ok(), qPrintable(imported.Reason()));
        QCOMPARE(imported.Value().size(), 1);
        QCOMPARE(imported.Value().first().Record.RecipeName, u"Deep"_s);
    } else {
        QVERIFY(!imported.Ok());
        QCOMPARE(imported.Reason(), reason);
    }
    // A JSON-LD recipe beside it is read whatever the markup costs.
    const Outcome<QList<Candidate>> beside = ImportHtml(page.replace("<head>", "<head>" + Script(PlumJam)));
    // The script went in at the start of the head of the fetched copy, after the first import was
    // done with it. PlumJam brings its own directions, so the page must be read even in the rows
    // whose markup was refused just above.
    QVERIFY2(beside.Ok(), qPrintable(beside.Reason()));
    QCOMPARE(beside.Value().first().Record.RecipeName, u"Plum Jam"_s);
}

// This main function starts a QCoreApplication, so the test needs no display. The moc file is
// included because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(MarkupTest)
#include "tst_markup.moc"
