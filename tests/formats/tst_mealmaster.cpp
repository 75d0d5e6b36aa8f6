// Meal-Master text in its variants, RezKonv and the text export of Now
// You're Cooking!: column layouts, framings, sections, several recipes,
// recipes cut short and the code page each file is read in.
#include "FormatsTestSupport.h"
#include "RecipeStore.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace larderwick;
using namespace larderwick::formats;
using formatstest::Fixture;
using formatstest::Lines;

// The macro has to stand outside every namespace, hence the full name of the type. It lets
// readsFixture_data keep whole records in a table column.
Q_DECLARE_METATYPE(larderwick::RecipeRecord)

namespace {

// An ingredient in Meal-Master's columns: quantity in 7, unit in 2, text.
QByteArray Column(const char* quantity, const char* unit, const char* text)
{
    // The text starts in column 12: 7 for the quantity, a blank, 2 for the unit, a blank.
    // Column("1", "c", "Flour") gives six blanks, "1 c", two blanks and "Flour". If all three
    // parts are blank the result is empty and not a run of blanks. A longer quantity or unit is
    // not cut and would push the text to the right.
    return (QByteArray(quantity).rightJustified(7) + ' ' + QByteArray(unit).leftJustified(2) + ' ' + text)
               .trimmed()
               .isEmpty()
        ? QByteArray()
        : QByteArray(quantity).rightJustified(7) + ' ' + QByteArray(unit).leftJustified(2) + ' ' + text;
}

// Two columns on one line, the right one from column 42.
QByteArray Row(const QByteArray& left, const QByteArray& right)
{
    // The padding brings the left part to 41 characters, so the right one starts in column 42. A
    // left part longer than that is not cut, and would move the right column out of place.
    return left.leftJustified(41) + right;
}

// One recipe around the given ingredient lines, in MMMMM framing.
QByteArray Recipe(const QList<QByteArray>& ingredients,
                  const QByteArray& head = "MMMMM----- Recipe via Meal-Master (tm) v8.05",
                  const QByteArray& end = "MMMMM")
{
    // The blank lines matter: one ends the head, and one parts the ingredients from the
    // directions. The head and end lines are parameters so that the same recipe can be put in
    // either framing, and the two have to fit each other.
    QByteArray bytes = head + "\n      Title: Tart\n Categories: Desserts\n\n";
    for (const QByteArray& line : ingredients)
        bytes += line + '\n';
    return bytes + "\n  Bake it.\n\n" + end + '\n';
}

// Gives the first recipe's ingredients as a list to compare. A refused import comes back as a
// single entry with its reason, so that a failing QCOMPARE prints why nothing was read, and no
// test has to check for success first.
QStringList IngredientsOf(const Outcome<QList<Candidate>>& imported)
{
    // A refused import has no value to look at, so the order of the two conditions matters. An
    // import that succeeds with an empty list gives the same entry without a reason.
    if (!imported || imported.Value().isEmpty())
        return {u"(refused) "_s + (imported ? QString() : imported.Reason())};
    return imported.Value().first().Record.Ingredients.split(u'\n');
}

} // namespace

// The slots with a _data partner run once for each row of its table. Most tests build small texts
// with Column, Row and Recipe or as literals; readsFixture and several rows of choosesByContent
// read saved files.
class MealMasterTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void columns_data();
    void columns();
    void headLines_data();
    void headLines();
    void encodings_data();
    void encodings();
    void readsFixture_data();
    void readsFixture();
    void cutShort_data();
    void cutShort();
    void choosesByContent_data();
    void choosesByContent();
    void rezKonvHead_data();
    void rezKonvHead();
    void nowYoureCookingBlocks_data();
    void nowYoureCookingBlocks();
};

void MealMasterTest::columns_data()
{
    // clang-format off
    QTest::addColumn<QList<QByteArray>>("lines");
    // The expected list has one entry for each finished ingredient or heading, with the padding of
    // the columns reduced to single blanks.
    QTest::addColumn<QStringList>("ingredients");

    // The order is down the whole left column first: flour, sugar and salt, then eggs and vanilla
    // from the right. An ingredient without a unit leaves no gap: "2 Eggs".
    QTest::newRow("two columns, down the left, then the right")
        << QList<QByteArray>{Row(Column("1", "c", "Flour"), Column("2", "", "Eggs")),
                             Row(Column("1/2", "c", "Sugar"), Column("1", "ts", "Vanilla")),
                             Column("1", "pn", "Salt")}
        << QStringList{u"1 c Flour"_s, u"1/2 c Sugar"_s, u"1 pn Salt"_s, u"2 Eggs"_s, u"1 ts Vanilla"_s};
    // A text that begins with a dash carries on the ingredient above it in its own column. The
    // dash becomes a blank: "Butter, cut into" and "-small cubes" make "Butter, cut into small
    // cubes". The flour and salt in the next line are not touched by it.
    QTest::newRow("a continuation in each column joins the one above it there")
        << QList<QByteArray>{Row(Column("1", "c", "Butter, cut into"), Column("2", "tb", "Ice water,")),
                             Row(Column("", "", "-small cubes"), Column("", "", "-or more")),
                             Row(Column("1", "c", "Flour"), Column("1", "pn", "Salt"))}
        << QStringList{u"1 c Butter, cut into small cubes"_s, u"1 c Flour"_s, u"2 tb Ice water, or more"_s,
                       u"1 pn Salt"_s};
    // The second line holds a new ingredient on the left and a continuation on the right, so the
    // columns have to be judged apart and not line by line. The last line is padded with blanks
    // where its right column is empty.
    QTest::newRow("a continuation only in the right column")
        << QList<QByteArray>{Row(Column("2", "c", "Cream"), Column("1", "", "Vanilla bean,")),
                             Row(Column("5", "", "Yolks"), Column("", "", "-split")),
                             Row(Column("1/2", "c", "Sugar"), "")}
        << QStringList{u"2 c Cream"_s, u"5 Yolks"_s, u"1/2 c Sugar"_s, u"1 Vanilla bean, split"_s};
    // Nothing stands above "-sifted" in its column. As the left column is read first, the
    // ingredient before it is the rye flour in the line below, not the flour beside it.
    QTest::newRow("at the top of the right column it joins the left column's last")
        << QList<QByteArray>{Row(Column("1", "c", "Flour"), Column("", "", "-sifted")),
                             Row(Column("2", "c", "Rye flour,"), Column("1", "ts", "Salt"))}
        << QStringList{u"1 c Flour"_s, u"2 c Rye flour, sifted"_s, u"1 ts Salt"_s};
    // There is nothing to join, so the line is kept with its dash and no text of the recipe is
    // lost.
    QTest::newRow("with no ingredient before it, it stands as written")
        << QList<QByteArray>{Column("", "", "-for the pan"), Column("1", "tb", "Butter")}
        << QStringList{u"-for the pan"_s, u"1 tb Butter"_s};
    // The blank line ends the first pair of columns, so the eggs come before the milk. Read as one
    // group, the list would be flour, milk, eggs, oil.
    QTest::newRow("each group between blank lines read on its own")
        << QList<QByteArray>{Row(Column("1", "c", "Flour"), Column("2", "", "Eggs")), "",
                             Row(Column("1", "c", "Milk"), Column("1", "tb", "Oil"))}
        << QStringList{u"1 c Flour"_s, u"2 Eggs"_s, u"1 c Milk"_s, u"1 tb Oil"_s};
    // A heading may start with MMMMM or be set in dashes alone, and its name becomes a line among
    // the ingredients. A rule that holds no name adds no line, but the lemon after it is still an
    // ingredient. Neither kind of heading may be taken for the line that ends the recipe.
    QTest::newRow("section headings of both styles in MMMMM framing")
        << QList<QByteArray>{Column("1", "c", "Flour"), "MMMMM---SAUCE---", Column("1", "c", "Cream"),
                             "-----FOR THE TOP-----", Column("2", "tb", "Sugar"),
                             "MMMMM----------------------------------------------------------------",
                             Column("1", "", "Lemon")}
        << QStringList{u"1 c Flour"_s, u"SAUCE"_s, u"1 c Cream"_s, u"FOR THE TOP"_s, u"2 tb Sugar"_s, u"1 Lemon"_s};
    // A heading is no ingredient, so a continuation under it has nothing to carry on. It keeps its
    // dash, as it does at the top of a recipe.
    QTest::newRow("a continuation after a heading does not join the heading")
        << QList<QByteArray>{Column("1", "c", "Flour"), "MMMMM---SAUCE---", Column("", "", "-made ahead"),
                             Column("1", "c", "Cream")}
        << QStringList{u"1 c Flour"_s, u"SAUCE"_s, u"-made ahead"_s, u"1 c Cream"_s};
    // clang-format on
}

void MealMasterTest::columns()
{
    QFETCH(QList<QByteArray>, lines);
    QFETCH(QStringList, ingredients);

    // IngredientsOf turns a refusal into an entry of the list, so this comparison fails with the
    // reason in its output.
    QCOMPARE(IngredientsOf(ImportMealMaster(Recipe(lines))), ingredients);
    // The same in dash framing, where only the end line differs.
    QCOMPARE(IngredientsOf(
                 ImportMealMaster(Recipe(lines, "---------- Recipe via Meal-Master (tm) v8.02", "-----"))),
             ingredients);
}

void MealMasterTest::headLines_data()
{
    // clang-format off
    QTest::addColumn<QByteArray>("head");
    // The literals in the rows are wrapped in QByteArray because Qt Test stores a bare literal as
    // a QString, which would not match the type of this column.
    QTest::addColumn<QByteArray>("end");
    QTest::addColumn<bool>("read");

    // Five is the smallest count read, and the rows with four below are refused, so the limit is
    // tested from both sides. The loop gives fifteen rows.
    for (const int dashes : {5, 6, 8, 10, 20}) {
        const QByteArray rule(dashes, '-');
        QTest::addRow("MMMMM and %d dashes", dashes)
            << "MMMMM" + rule + " Recipe via Meal-Master (tm) v8.05" << QByteArray("MMMMM") << true;
        // The end line has as many dashes as the head line here, twenty for the longest.
        QTest::addRow("%d dashes", dashes) << rule + " Recipe via Meal-Master (tm) v8.01" << rule << true;
        // The end line need not be as long as the head: five dashes also close a recipe opened
        // with twenty.
        QTest::addRow("%d dashes, ended by five", dashes) << rule + " Recipe via Meal-Master" << QByteArray("-----") << true;
    }
    // The words "Recipe via" are there, but the program named is not Meal-Master, and the line
    // still opens a recipe.
    QTest::newRow("another program's name after the dashes")
        << QByteArray("----- Recipe via CookBook Plus v2") << QByteArray("-----") << true;
    // This head line has no "Recipe via" in it, and it is recognised all the same.
    QTest::newRow("Now You're Cooking!'s Meal-Master export")
        << QByteArray("MMMMM----- Now You're Cooking! v5.91 [Meal-Master Export Format]") << QByteArray("MMMMM") << true;
    QTest::newRow("four dashes are no head line")
        << QByteArray("---- Recipe via Meal-Master (tm) v8.01") << QByteArray("----") << false;
    QTest::newRow("MMMMM and four dashes are no head line")
        << QByteArray("MMMMM---- Recipe via Meal-Master (tm) v8.05") << QByteArray("MMMMM") << false;
    // There are enough dashes here, so the refusal rests on the words between them. Mail or plain
    // text may hold such a line, and it must not open a recipe.
    QTest::newRow("dashes without a program's name are no head line")
        << QByteArray("---------- Dinner tonight ----------") << QByteArray("-----") << false;
    // clang-format on
}

void MealMasterTest::headLines()
{
    QFETCH(QByteArray, head);
    QFETCH(QByteArray, end);
    QFETCH(bool, read);

    const Outcome<QList<Candidate>> imported =
        ImportMealMaster(Recipe({Column("1", "c", "Flour")}, head, end));
    QCOMPARE(imported.Ok(), read);
    if (read) {
        QCOMPARE(imported.Value().size(), 1);
        // A candidate may be listed and still be refused by itself, as cutShort shows, so a good
        // result needs an empty Refusal as well as an import that succeeds.
        QCOMPARE(imported.Value().first().Refusal, QString());
        QCOMPARE(imported.Value().first().Record.Ingredients, u"1 c Flour"_s);
        QCOMPARE(imported.Value().first().Record.Directions, u"Bake it."_s);
    } else {
        // Just the start of the reason is compared, so the rest of the sentence can change without
        // breaking the rows that are refused.
        QVERIFY(imported.Reason().startsWith(u"The file holds no Meal-Master recipe"_s));
    }
}

// The code page each file is read in, from its bytes; the title shows the
// letters read, the first note says which.
void MealMasterTest::encodings_data()
{
    // clang-format off
    QTest::addColumn<QByteArray>("title");
    QTest::addColumn<QByteArray>("directions");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("note");
    QTest::addColumn<bool>("byteOrderMark");

    // These four sentences are the possible first notes. Plain ASCII reads the same in all the
    // code pages, so it gets none of them.
    const QString utf8 = u"The file is read as UTF-8."_s;
    const QString windows = u"The file is read as Windows-1252 (it is not UTF-8)."_s;
    const QString dos437 = u"The file is read as DOS code page 437, which its letters and line drawing fit best."_s;
    const QString dos850 = u"The file is read as DOS code page 850, which its letters fit best."_s;

    QTest::newRow("ASCII, nothing to say") << QByteArray("Plain Tart") << QByteArray("Bake it.")
                                           << u"Plain Tart"_s << QString() << false;
    QTest::newRow("valid UTF-8") << QByteArray("Cr\xC3\xA8me Br\xC3\xBBl\xC3\xA9" "e") << QByteArray("Bake it.")
                                 << u"Crème Brûlée"_s << utf8 << false;
    // The mark is put before the head line, where it must not keep that line from being found. The
    // note is the same as for UTF-8 without a mark.
    QTest::newRow("UTF-8 with a byte order mark") << QByteArray("K\xC3\xA4sekuchen") << QByteArray("Bake it.")
                                                  << u"Käsekuchen"_s << utf8 << true;
    // E8, FB and E9 are è, û and é in Windows-1252. Bytes like these followed by plain letters are
    // not valid UTF-8, which rules that out first.
    QTest::newRow("Windows-1252 accented letters") << QByteArray("Cr\xE8me Br\xFBl\xE9" "e") << QByteArray("Bake it.")
                                                   << u"Crème Brûlée"_s << windows << false;
    // Byte 92 is the curly apostrophe in Windows-1252 and Æ in code page 437. A letter between
    // capitals looks plausible, so the choice cannot rest on letters alone.
    QTest::newRow("Windows-1252 apostrophe, not DOS's \xC3\x86") << QByteArray("GRANDMA\x92S TART")
                                                   << QByteArray("Don\x92t overbake it.")
                                                   << u"GRANDMA’S TART"_s << windows << false;
    // The single byte B0 is the degree sign in Windows-1252 and a shading block in code page 437.
    // It follows a digit, and nothing else in the text helps to decide.
    QTest::newRow("Windows-1252 degree sign") << QByteArray("Tart") << QByteArray("Bake at 350\xB0" "F.")
                                              << u"Tart"_s << windows << false;
    // C4 and DC are Ä and Ü in Windows-1252, but a line and a block in code page 437. Both stand
    // directly before small letters, where a word is likely and a drawing is not.
    QTest::newRow("Windows-1252 capitals at the start of words") << QByteArray("\xC4pfel \xDC" "berbacken")
                                                                 << QByteArray("Bake it.") << u"Äpfel Überbacken"_s << windows << false;
    // 8A, 96 and 82 are è, û and é in code page 437 and in 850 alike. Where both fit, 437 is the
    // one expected.
    QTest::newRow("DOS 437 accented letters") << QByteArray("Cr\x8Ame Br\x96l\x82" "e") << QByteArray("Bake it.")
                                              << u"Crème Brûlée"_s << dos437 << false;
    // Byte 81 is ü in the DOS code pages and has no character in Windows-1252, so one such byte is
    // enough to rule that code page out.
    QTest::newRow("DOS 437 by a byte Windows-1252 lacks") << QByteArray("Gr\x81" "ne Tart") << QByteArray("Bake it.")
                                                          << u"Grüne Tart"_s << dos437 << false;
    // The directions hold E9 and E8, which would read well as é and è in Windows-1252. The byte 81
    // in the title still decides for DOS, however many letters speak against it. The name is what
    // the test compares, and the directions are there to pull the other way.
    QTest::newRow("DOS 437 by a byte Windows-1252 lacks, over its letters") << QByteArray("Gr\x81n")
                                                          << QByteArray("Caf\xE9 au lait, caf\xE9 cr\xE8me.")
                                                          << u"Grün"_s << dos437 << false;
    // The degree sign is F8 in code page 437, a byte that is ø in Windows-1252. As in the row with
    // B0, the digits before it are the clue.
    QTest::newRow("DOS 437 degree sign") << QByteArray("Tart") << QByteArray("Bake at 350\xF8" "F.")
                                         << u"Tart"_s << dos437 << false;
    // D5 and B8 are corners of a frame in code page 437 and other characters in 850, while CD is
    // the double line in both. The corners settle it for 437.
    QTest::newRow("DOS 437 line drawing 850 lacks") << QByteArray("Tart") << QByteArray("\xD5\xCD\xCD\xCD\xB8 Bake it.")
                                                    << u"Tart"_s << dos437 << false;
    // C6 is ã in code page 850, a line-drawing sign in 437 and Æ in Windows-1252. Inside the words
    // Pão and Limão, 850 is the one that gives small letters.
    QTest::newRow("DOS 850 accented letters 437 lacks") << QByteArray("P\xC6o de Lim\xC6o") << QByteArray("Bake it.")
                                                        << u"Pão de Limão"_s << dos850 << false;
    // B6 is Â in code page 850 and a line-drawing sign in 437. 9B is ø in 850, so the expected
    // name has that small letter among its capitals: it shows what the bytes give, not how the
    // word is spelled.
    QTest::newRow("DOS 850 capitals") << QByteArray("P\xB6T\x90 EN CRO\x9BTE") << QByteArray("Bake it.")
                                      << u"PÂTÉ EN CROøTE"_s << dos850 << false;
    // clang-format on
}

void MealMasterTest::encodings()
{
    QFETCH(QByteArray, title);
    QFETCH(QByteArray, directions);
    QFETCH(QString, name);
    QFETCH(QString, note);
    QFETCH(bool, byteOrderMark);

    // The file is put together from bytes with CR LF line ends, so the title and directions arrive
    // in the code page of the row. All else in it is ASCII, and nothing but the row's own bytes
    // can sway the choice.
    QByteArray bytes = "MMMMM----- Recipe via Meal-Master (tm) v8.05\r\n      Title: " + title
        + "\r\n Categories: Desserts\r\n\r\n      1 c  Sugar\r\n\r\n  " + directions + "\r\n\r\nMMMMM\r\n";
    if (byteOrderMark)
        bytes.prepend("\xEF\xBB\xBF");
    const Outcome<QList<Candidate>> imported = ImportMealMaster(bytes);
    QVERIFY2(imported.Ok(), qPrintable(imported.Reason()));
    const Candidate& candidate = imported.Value().first();
    QCOMPARE(candidate.Record.RecipeName, name);
    // The category Desserts leaves a note on the dish type, so there is a first note to look at
    // even in the ASCII row, where none on the code page is expected.
    const QStringList notes = NoteTexts(candidate.Notes);
    if (note.isEmpty())
        QVERIFY(!notes.first().startsWith(u"The file is read as"_s));
    else
        QCOMPARE(notes.first(), note);
}

void MealMasterTest::readsFixture_data()
{
    // clang-format off
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("type");
    // The count is that of the whole file and the index picks one recipe in it, so a file with
    // three recipes is imported anew in each of its three rows.
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("index");
    QTest::addColumn<RecipeRecord>("record");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QStringList>("notes");

    // The frame around the text shows why the file is read as 437 and is then dropped, as the
    // record is kept to what Windows-1252 can hold. Each dropped character gets one note, with a
    // count if it came more than once. The notes run in a fixed order: code page, dropped
    // characters, dish type.
    QTest::newRow("Meal-Master, DOS 437, two columns, sections, line drawing")
        << u"mealmaster-two-columns-cp437.mmf"_s << QString() << 1 << 0
        << RecipeRecord{.RecipeName = u"Crème Brûlée Tart"_s,
                        .Ingredients = Lines({u"1 1/4 c Flour", u"1/2 c Butter, cold, cut into small cubes", u"2 tb Sugar",
                               u"1 Egg yolk", u"2 tb Ice water or as needed", u"1 pn Salt", u"CUSTARD",
                               u"2 c Heavy cream", u"5 Egg yolks", u"1 Vanilla bean, split and scraped",
                               u"1/2 c Sugar", u"FOR THE TOP", u"3 tb Brown sugar"}),
                        .Directions = Lines({u"Rub the butter into the flour, sugar and salt until it looks like coarse "
                               u"crumbs; bind with the yolk and the water. Chill one hour.",
                               u"Bake the shell blind at 375°F for 20 minutes.",
                               u"Heat the cream with the vanilla; whisk into the yolks and sugar.",
                               u"Pour into the shell and bake at 300°F until just set. Chill, then sprinkle with the "
                               u"brown sugar and burn it under the grill.",
                               u"Serves: 8"}),
                        .TypeOfDish = u"Dessert"_s}
        << u"Crème Brûlée Tart.des"_s
        << QStringList{u"The file is read as DOS code page 437, which its letters and line drawing fit best."_s,
                       u"Directions: \"╔\" (U+2554) was dropped; Windows-1252 has no form for it."_s,
                       u"Directions: \"═\" (U+2550) was dropped (16 times); Windows-1252 has no form for it."_s,
                       u"Directions: \"╗\" (U+2557) was dropped; Windows-1252 has no form for it."_s,
                       u"The dish type Dessert comes from the category \"Desserts\"."_s};
    // The mail text between the recipes must not end up in any of them. The code page is chosen
    // once for the file, and its note is repeated in each recipe.
    QTest::newRow("Meal-Master, DOS 850, the first of three between mail text")
        << u"mealmaster-collection-cp850.mmf"_s << QString() << 3 << 0
        << RecipeRecord{.RecipeName = u"Feijão Tropeiro"_s,
                        .Ingredients = Lines({u"500 g Feijão, cooked", u"200 g Bacon, diced", u"2 Cebolas, chopped",
                               u"1 Limão"}),
                        .Directions = Lines({u"Fry the bacon, then the onions; stir in the beans and the flour.",
                               u"Serves: 6"}),
                        .TypeOfDish = u"Entrees"_s}
        << u"Feijão Tropeiro.ent"_s
        << QStringList{u"The file is read as DOS code page 850, which its letters fit best."_s,
                       u"The dish type Entrees comes from the category \"Main dish\"."_s};
    // A yield of "24 rolls" names something other than servings and is told as Yield with its
    // words. The recipe above, with a plain number of servings, gives "Serves: 6".
    QTest::newRow("Meal-Master, the second, eight dashes")
        << u"mealmaster-collection-cp850.mmf"_s << QString() << 3 << 1
        << RecipeRecord{.RecipeName = u"Pão de Queijo"_s,
                        .Ingredients = Lines({u"2 c Tapioca flour", u"1 c Milk", u"1 c Cheese, grated"}),
                        .Directions = Lines({u"Scald the milk, pour it over the flour and beat in the cheese.",
                               u"Yield: 24 rolls"}),
                        .TypeOfDish = u"Breads"_s}
        << u"Pão de Queijo.bre"_s
        << QStringList{u"The file is read as DOS code page 850, which its letters fit best."_s,
                       u"The dish type Breads comes from the category \"Breads\"."_s};
    // Twenty dashes after MMMMM open this recipe. It states no yield, so the directions end with
    // their own text.
    QTest::newRow("Meal-Master, the third, MMMMM and twenty dashes")
        << u"mealmaster-collection-cp850.mmf"_s << QString() << 3 << 2
        << RecipeRecord{.RecipeName = u"Camarões na Moranga"_s,
                        .Ingredients = Lines({u"1 lb Shrimp", u"1 Pumpkin"}),
                        .Directions = u"Cook the shrimp in the pumpkin."_s, .TypeOfDish = u"Entrees"_s}
        << u"Camarões na Moranga.ent"_s
        << QStringList{u"The file is read as DOS code page 850, which its letters fit best."_s,
                       u"The dish type Entrees comes from the category \"Main dish\"."_s};
    // The amounts and units stay as written, with the decimal comma in "1,5 Essl.". The heading
    // BELAG stands among the ingredients as in Meal-Master files, and the source comes last in the
    // directions, after the yield.
    QTest::newRow("RezKonv, Windows-1252, a section, a continuation, the source")
        << u"rezkonv-two-recipes.rk"_s << QString() << 2 << 0
        << RecipeRecord{.RecipeName = u"Apfelkuchen vom Blech"_s,
                        .Ingredients = Lines({u"250 g Mehl", u"125 g Butter", u"1 Prise Salz", u"1,5 Essl. Zucker fein",
                               u"BELAG", u"1 kg Äpfel, säuerlich", u"2 Teel. Zimt"}),
                        .Directions = Lines({u"Mehl, Butter und Salz zu einem Mürbeteig verkneten und eine Stunde kühl "
                               u"stellen.",
                               u"Die Äpfel schälen, in Spalten schneiden und auf dem Teig verteilen. Bei 200 Grad 35 "
                               u"Minuten backen.",
                               u"Yield: 1 Blech",
                               u"Source: Eigenes Rezept Erfasst *RK* 03.10.2004 von Greta Beispiel"}),
                        .TypeOfDish = u"Dessert"_s}
        << u"Apfelkuchen vom Blech.des"_s
        << QStringList{u"The file is read as Windows-1252 (it is not UTF-8)."_s,
                       u"The dish type Dessert comes from the category \"Kuchen\"."_s};
    // The type passed in is used as the category gives none. The import adds a note on that after
    // the one listed here, which is why readsFixture compares the start of the notes.
    QTest::newRow("RezKonv, the second: its category names no type, the one given is taken")
        << u"rezkonv-two-recipes.rk"_s << u"Entrees"_s << 2 << 1
        << RecipeRecord{.RecipeName = u"Kartoffelsuppe"_s,
                        .Ingredients = Lines({u"1 kg Kartoffeln", u"1 Bund Suppengrün", u"1 Liter Brühe"}),
                        .Directions = Lines({u"Alles weich kochen und pürieren.", u"Serves: 4"}),
                        .TypeOfDish = u"Entrees"_s}
        << u"Kartoffelsuppe.ent"_s << QStringList{u"The file is read as Windows-1252 (it is not UTF-8)."_s};
    // The category is matched without regard to case, and the note quotes it as the file has it.
    // No note on a code page comes first.
    QTest::newRow("Now You're Cooking!, categories, yield and time")
        << u"nowyourecooking-export.txt"_s << QString() << 2 << 0
        << RecipeRecord{.RecipeName = u"Apple Crumble"_s,
                        .Ingredients = Lines({u"6 large apples, peeled and sliced", u"1 cup brown sugar",
                               u"1/2 cup butter", u"1 teaspoon cinnamon"}),
                        .Directions = Lines({u"Heat the oven to 375 degrees and butter a deep dish; lay the apples in "
                               u"it and scatter the cinnamon over them.",
                               u"Rub the butter into the sugar and scatter it over the apples. Bake 40 minutes.",
                               u"Serves: 6", u"Prep time: 1 hour"}),
                        .TypeOfDish = u"Dessert"_s}
        << u"Apple Crumble.des"_s << QStringList{u"The dish type Dessert comes from the category \"desserts\"."_s};
    QTest::newRow("Now You're Cooking!, the second")
        << u"nowyourecooking-export.txt"_s << QString() << 2 << 1
        << RecipeRecord{.RecipeName = u"Lemonade"_s,
                        .Ingredients = Lines({u"6 lemons", u"1 cup sugar", u"6 cups water"}),
                        .Directions = Lines({u"Squeeze the lemons; stir in the sugar and the water.", u"Yield: 6 cups"}),
                        .TypeOfDish = u"Drinks"_s}
        << u"Lemonade.dri"_s << QStringList{u"The dish type Drinks comes from the category \"beverages\"."_s};
    // clang-format on
}

void MealMasterTest::readsFixture()
{
    QFETCH(QString, fixture);
    QFETCH(QString, type);
    QFETCH(int, count);
    QFETCH(int, index);
    QFETCH(RecipeRecord, record);
    QFETCH(QString, fileName);
    QFETCH(QStringList, notes);

    const QByteArray bytes = Fixture(fixture);
    QVERIFY(!bytes.isEmpty());
    ImportOptions options;
    // An empty type in a row means that the caller gives none, which is a null pointer in the
    // options. The type is then left to the recipe's category.
    options.Type = type.isEmpty() ? nullptr : FindDishType(type);
    // Chosen by the content, under a name that says nothing.
    const Outcome<QList<Candidate>> imported = Import(bytes, u"recipes.txt", options);
    QVERIFY2(imported.Ok(), qPrintable(imported.Reason()));
    // The count is checked before the index is used, as an index past the end of the list is not
    // allowed.
    QCOMPARE(imported.Value().size(), count);
    const Candidate& candidate = imported.Value()[index];
    QCOMPARE(candidate.Refusal, QString());
    QCOMPARE(candidate.Record, record);
    QCOMPARE(candidate.FileName, fileName);
    // With fewer notes than expected, mid returns a shorter list and the comparison fails. Further
    // notes after the expected ones are let through.
    const QStringList texts = NoteTexts(candidate.Notes);
    // A type given is noted after these.
    QCOMPARE(texts.mid(0, notes.size()), notes);
}

// A recipe without its end line is refused alone; the whole ones are read.
void MealMasterTest::cutShort_data()
{
    // clang-format off
    QTest::addColumn<QString>("format");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("refusal");

    // The places are filled with the format, the title, the line of the head, the end line looked
    // for and where the search stopped. The line is counted from 1 in the whole file, not within
    // the recipe.
    const QString cutShort = u"The %1 recipe \"%2\" (from line %3) has no end line \"%4\" %5: the file seems cut short. If "
                             "the recipe is whole, add the end line and import again."_s;
    QTest::newRow("Meal-Master, five dashes, the last one")
        << u"mealmaster"_s
        << QByteArray("----- Recipe via Meal-Master (tm) v8.01\n      Title: Roll\n Categories: Breads\n\n"
                      "      1    Roll\n\n  Warm it.\n-----\n"
                      "----- Recipe via Meal-Master (tm) v8.01\n      Title: Soup\n\n      1 c  Broth\n\n  Heat it.\n")
        << QStringList{u"Roll"_s, u"Soup"_s}
        << cutShort.arg(u"Meal-Master", u"Soup", u"9", u"-----", u"before the file ends");
    // The second recipe breaks off after its ingredients and has no directions. The reason is
    // still the missing end line, written with equals signs as in RezKonv.
    QTest::newRow("RezKonv, the last one")
        << u"rezkonv"_s
        << QByteArray("========== REZKONV-Rezept - RezkonvSuite v1.4\n     Titel: Brot\nKategorien: Brot\n\n"
                      "    500 g          Mehl\n\nBacken.\n=====\n"
                      "========== REZKONV-Rezept - RezkonvSuite v1.4\n     Titel: Suppe\n\n      1 l          Br\xFC" "he\n")
        << QStringList{u"Brot"_s, u"Suppe"_s}
        << cutShort.arg(u"RezKonv", u"Suppe", u"9", u"=====", u"before the file ends");
    QTest::newRow("Now You're Cooking!, the last one")
        << u"nowyourecooking"_s
        << QByteArray("@@@@@ Now You're Cooking! Export Format\n\nToast\n\nbreads\n\n  1  slice  bread\n\nToast it.\n\n"
                      "** Exported from Now You're Cooking! v5.91 **\n"
                      "@@@@@ Now You're Cooking! Export Format\n\nTea\n\nbeverages\n\n  1  bag  tea\n\nSteep")
        << QStringList{u"Toast"_s, u"Tea"_s}
        << u"The Now You're Cooking! recipe \"Tea\" (from line 12) has no end line \"** Exported from Now You're "
           "Cooking! **\" before the file ends: the file seems cut short. If the recipe is whole, add the end line "
           "and import again."_s;
    // clang-format on
}

void MealMasterTest::cutShort()
{
    QFETCH(QString, format);
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, names);
    QFETCH(QString, refusal);

    const Format* reader = FindFormat(format.toLatin1());
    // The id must be known, and the format must have a read function before it is called through
    // the pointer.
    QVERIFY(reader && reader->Read);
    const Outcome<QList<Candidate>> imported = reader->Read(bytes, {});
    // One recipe cut short does not fail the file, as the other one is whole.
    QVERIFY2(imported.Ok(), qPrintable(imported.Reason()));
    QCOMPARE(imported.Value().size(), names.size());
    for (qsizetype i = 0; i < names.size(); ++i)
        QCOMPARE(imported.Value()[i].Record.RecipeName, names[i]);
    // Whole and ready to save, then refused with nothing to save.
    QCOMPARE(imported.Value().front().Refusal, QString());
    QVERIFY(!imported.Value().front().Record.Ingredients.isEmpty());
    // The refused recipe keeps its name, so the user can tell which one is meant. Its ingredients
    // and file name are empty, so a half recipe cannot be saved by mistake.
    QCOMPARE(imported.Value().back().Refusal, refusal);
    QCOMPARE(imported.Value().back().Record.Ingredients, QString());
    QCOMPARE(imported.Value().back().FileName, QString());

    // Alone in its file, it is the file's refusal.
    const qsizetype second = bytes.indexOf('\n' + bytes.first(10), 1) + 1;
    // The start of the second recipe was found by searching for a line break followed by the
    // text's own first ten bytes, and adding 1 steps over that break. Ten bytes are needed: in
    // RezKonv the end line has five equals signs, and a shorter search would stop there.
    const Outcome<QList<Candidate>> alone = reader->Read(bytes.sliced(second), {});
    QVERIFY(!alone.Ok());
    QVERIFY2(alone.Reason().contains(u"has no end line"_s), qPrintable(alone.Reason()));
}

void MealMasterTest::choosesByContent_data()
{
    // clang-format off
    QTest::addColumn<QByteArray>("bytes");
    // The file name is there to mislead or to say nothing. The expected name is that of the first
    // recipe, which shows which reader took the file.
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("name");

    QTest::newRow("RezKonv as .txt") << Fixture(u"rezkonv-two-recipes.rk"_s) << u"export.txt"_s << u"Apfelkuchen vom Blech"_s;
    QTest::newRow("RezKonv as .TXT") << Fixture(u"rezkonv-two-recipes.rk"_s) << u"EXPORT.TXT"_s << u"Apfelkuchen vom Blech"_s;
    // Here the extension agrees with the content, and the result must be the same as under the
    // other names.
    QTest::newRow("RezKonv by its extension") << Fixture(u"rezkonv-two-recipes.rk"_s) << u"kuchen.rk"_s << u"Apfelkuchen vom Blech"_s;
    QTest::newRow("RezKonv without an extension") << Fixture(u"rezkonv-two-recipes.rk"_s) << u"kuchen"_s << u"Apfelkuchen vom Blech"_s;
    QTest::newRow("Now You're Cooking! as .txt") << Fixture(u"nowyourecooking-export.txt"_s) << u"nyc.txt"_s << u"Apple Crumble"_s;
    QTest::newRow("Now You're Cooking! without an extension") << Fixture(u"nowyourecooking-export.txt"_s) << u"export"_s << u"Apple Crumble"_s;
    QTest::newRow("Meal-Master as .txt") << Fixture(u"mealmaster-collection-cp850.mmf"_s) << u"box.txt"_s << u"Feijão Tropeiro"_s;
    // A line that looks like a RezKonv head comes after the whole Meal-Master recipe. The format
    // that opens the file has to win, and the later mention must not draw the file to the other
    // reader.
    QTest::newRow("Meal-Master first, naming the others later")
        << QByteArray(Recipe({Column("1", "c", "Flour")}) + "\nNext time: =========== REZKONV-Rezept\n")
        << u"mail.txt"_s << u"Tart"_s;
    // JSON is recognised under .txt as well, so the choice by content is not limited to the plain
    // text formats.
    QTest::newRow("JSON as .txt")
        << QByteArray(R"({"@type": "Recipe", "name": "Jam", "recipeIngredient": ["plums"]})") << u"jam.txt"_s << u"Jam"_s;
    // clang-format on
}

void MealMasterTest::choosesByContent()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, fileName);
    QFETCH(QString, name);

    const Outcome<QList<Candidate>> imported = Import(bytes, fileName);
    QVERIFY2(imported.Ok(), qPrintable(imported.Reason()));
    QCOMPARE(imported.Value().first().Record.RecipeName, name);
}

// German categories and yields, as RezKonv gives them.
void MealMasterTest::rezKonvHead_data()
{
    // clang-format off
    QTest::addColumn<QByteArray>("categories");
    // The amount decides between the two wordings: a number alone or with Portionen or Personen
    // gives "Serves", and other words are kept after "Yield".
    QTest::addColumn<QByteArray>("amount");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("yield");

    QTest::newRow("main course, plural") << QByteArray("Hauptgerichte, Fleisch") << QByteArray("4 Portionen")
                                         << u"Entrees"_s << u"Serves: 4"_s;
    // The byte E4 is ä in Windows-1252, so the category reads Getränke. It has to match although
    // the umlaut is not plain ASCII.
    QTest::newRow("drinks, its umlaut folded") << QByteArray("Getr\xE4nke") << QByteArray("2 Personen")
                                               << u"Drinks"_s << u"Serves: 2"_s;
    QTest::newRow("side dish") << QByteArray("Beilagen") << QByteArray("1 Sch\xFC" "ssel")
                               << u"Side Dish"_s << u"Yield: 1 Schüssel"_s;
    // The first category settles the type. The pieces in "12 Stück" are not servings, so the yield
    // keeps the word.
    QTest::newRow("rolls") << QByteArray("Br\xF6tchen, Backen") << QByteArray("12 St\xFC" "ck")
                           << u"Breads"_s << u"Yield: 12 Stück"_s;
    // Suppe names no dish type, so the search goes on to the next category, Gemüse, and does not
    // stop at the first miss.
    QTest::newRow("vegetables after a soup, which names none") << QByteArray("Suppe, Gem\xFCse") << QByteArray("4")
                                                               << u"Vegetable"_s << u"Serves: 4"_s;
    // Neither word names a dish type. The candidate is left without one and is still imported,
    // with the choice open.
    QTest::newRow("no course at all") << QByteArray("Suppe, Kartoffel") << QByteArray("4 Portionen")
                                      << QString() << u"Serves: 4"_s;
    // clang-format on
}

void MealMasterTest::rezKonvHead()
{
    QFETCH(QByteArray, categories);
    QFETCH(QByteArray, amount);
    QFETCH(QString, type);
    QFETCH(QString, yield);

    const Outcome<QList<Candidate>> imported = ImportRezKonv(
        "========== REZKONV-Rezept - RezkonvSuite v1.4\r\n     Titel: Probe\r\nKategorien: " + categories
        + "\r\n     Menge: " + amount + "\r\n\r\n      1 l          Wasser\r\n\r\nKochen.\r\n=====\r\n");
    QVERIFY2(imported.Ok(), qPrintable(imported.Reason()));
    const Candidate& candidate = imported.Value().first();
    // A candidate without a type has a null pointer here, which is compared as an empty string.
    QCOMPARE(candidate.Type ? QString(candidate.Type->DisplayName) : QString(), type);
    // The yield has to be the last line, right after the recipe's own directions and with no blank
    // line between them.
    QCOMPARE(candidate.Record.Directions, u"Kochen.\n"_s + yield);
}

// Which block after the title is what, with and without a categories line.
void MealMasterTest::nowYoureCookingBlocks_data()
{
    // clang-format off
    QTest::addColumn<QByteArray>("blocks");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("ingredients");

    // A single word at the margin, with a block of ingredients after it, is the categories line.
    // The quantities in the next block show that the ingredients start there.
    QTest::newRow("categories, then ingredients at the margin")
        << QByteArray("breads\r\n\r\n2 cups flour\r\n1 cup water\r\n\r\nKnead.") << u"Breads"_s
        << u"2 cups flour\n1 cup water"_s;
    // The first block is indented, which marks it as ingredients, so no type is expected. The wide
    // gaps between quantity, unit and name become single blanks.
    QTest::newRow("no categories, ingredients indented")
        << QByteArray("  2  cups  flour\r\n  1  cup  water\r\n\r\nKnead.") << QString()
        << u"2 cups flour\n1 cup water"_s;
    // There is neither an indent nor a quantity here. Two lines in the block are what tells it
    // from a categories line, so "flour" must not be taken as a category.
    QTest::newRow("no categories, ingredients at the margin")
        << QByteArray("flour\r\nwater\r\n\r\nKnead.") << QString() << u"flour\nwater"_s;
    // One line could be a categories line, but the indent speaks for an ingredient.
    QTest::newRow("no categories, one ingredient indented")
        << QByteArray("  1  loaf  bread\r\n\r\nSlice.") << QString() << u"1 loaf bread"_s;
    // One line at the margin is the closest case to "breads" in the first row. The digit at its
    // start makes it an ingredient.
    QTest::newRow("no categories, one ingredient starting with its quantity")
        << QByteArray("1 loaf bread\r\n\r\nSlice.") << QString() << u"1 loaf bread"_s;
    // clang-format on
}

void MealMasterTest::nowYoureCookingBlocks()
{
    QFETCH(QByteArray, blocks);
    QFETCH(QString, type);
    QFETCH(QString, ingredients);

    // The title is the first block and is the same in all rows, so the row's text starts with the
    // block whose meaning is in question.
    const Outcome<QList<Candidate>> imported =
        ImportNowYoureCooking("@@@@@ Now You're Cooking! Export Format\r\n\r\nBread\r\n\r\n" + blocks
                              + "\r\n\r\n** Exported from Now You're Cooking! v5.91 **\r\n");
    QVERIFY2(imported.Ok(), qPrintable(imported.Reason()));
    const Candidate& candidate = imported.Value().first();
    QCOMPARE(candidate.Record.RecipeName, u"Bread"_s);
    QCOMPARE(candidate.Type ? QString(candidate.Type->DisplayName) : QString(), type);
    QCOMPARE(candidate.Record.Ingredients, ingredients);
    // If the blocks were shifted by one, the last of them would be used up as ingredients and
    // nothing would be left for the directions. Their wording is not compared.
    QVERIFY(!candidate.Record.Directions.isEmpty());
}

// As no row needs a window, the main function without a GUI is enough. The include below brings in
// the code moc writes for the class in this file.
QTEST_GUILESS_MAIN(MealMasterTest)
#include "tst_mealmaster.moc"
