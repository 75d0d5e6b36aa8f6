// Recipes of other programs' own files: Paprika's archives and single
// recipes, Cooklang text and the recipe.json of a Nextcloud Cookbook
// folder; and the exports to Paprika and Cooklang, read back.
#include "Archive.h"
#include "Foreign.h"
#include "FormatsTestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace larderwick;
using namespace larderwick::formats;
using namespace Qt::StringLiterals;

// Feeds file contents to Import, with and without a telling file name, and compares the candidates
// that come back as one-line summaries; recipes also go out through ExportArchive or ExportRecipe
// and are read again. A test's rows are built in the function of the same name ending in _data,
// and the metatypes declared here let those rows carry such types as columns. PaprikaJson, Gzip
// and Zip nest to make an archive: JSON, gzip'd into a member, zipped with the others. The tests
// share no state; each builds its own input or loads a fixture.
Q_DECLARE_METATYPE(larderwick::formats::ArchiveMember)
Q_DECLARE_METATYPE(larderwick::formats::ExportItem)
Q_DECLARE_METATYPE(larderwick::formats::ExportFormat)
Q_DECLARE_METATYPE(const larderwick::DishType*)

namespace {

// A recipe as Paprika writes it, with the fields it fills in besides.
QByteArray PaprikaJson(const QString& name, const QString& ingredients, const QString& directions,
                       const QStringList& categories, const QJsonObject& more = {})
{
    // The uid, the zero rating, the null photo, the creation time and the empty texts are there to
    // be ignored: none of them may leave a line in the recipe read, as the Toast row below shows.
    QJsonObject recipe{{u"uid"_s, u"5E1F0C6A-2B7D-4C39-8E51-9A0F3D6B2C47"_s},
                       {u"name"_s, name},
                       {u"ingredients"_s, ingredients},
                       {u"directions"_s, directions},
                       {u"categories"_s, QJsonArray::fromStringList(categories)},
                       {u"notes"_s, u""_s},
                       {u"servings"_s, u""_s},
                       {u"rating"_s, 0},
                       {u"photo_data"_s, QJsonValue::Null},
                       {u"nutritional_info"_s, u""_s},
                       {u"created"_s, u"2024-03-02 18:04:11"_s}};
    // Inserting under a key that exists replaces its value, so a test can fill in a base field as
    // well as add one: the pie below puts "8" over the empty servings and adds prep_time.
    for (auto it = more.begin(); it != more.end(); ++it)
        recipe.insert(it.key(), it.value());
    return QJsonDocument(recipe).toJson(QJsonDocument::Compact);
}

// Ends the whole program when the archive cannot be written. QVERIFY is no help here, as it
// returns without a value and this function has to return the bytes.
QByteArray Zip(const QList<ArchiveMember>& members)
{
    const Outcome<QByteArray> zip = WriteZip(members);
    if (!zip)
        qFatal("%s", qPrintable(zip.Reason()));
    return zip.Value();
}

// What a test compares of a candidate: "name | type | ingredients |
// directions", lines joined by "/", or "refused: why".
QString Summary(const Candidate& candidate)
{
    // A refusal takes the place of all other fields, so an expected list can mix recipes read and
    // members refused, each at its own position.
    if (!candidate.Refusal.isEmpty())
        return u"refused: "_s + candidate.Refusal;
    // The fields are copied into new strings because replace() changes a string in place and the
    // candidate is const. A slash in the text itself, as in a link, looks the same here as a line
    // break.
    return QStringList{candidate.Record.RecipeName,
                       candidate.Type ? QString(candidate.Type->DisplayName) : u"(none)"_s,
                       QString(candidate.Record.Ingredients).replace(u'\n', u'/'),
                       QString(candidate.Record.Directions).replace(u'\n', u'/')}
        .join(u" | "_s);
}

// Turns a failure of the whole import into a list of one "failed: " entry, so that a single
// expected column covers all outcomes. "failed: " means that Import gave no list at all, "refused:
// " that one candidate within the list was turned down.
QStringList Summaries(const Outcome<QList<Candidate>>& read)
{
    if (!read)
        return {u"failed: "_s + read.Reason()};
    QStringList out;
    for (const Candidate& candidate : read.Value())
        out.append(Summary(candidate));
    return out;
}

// Gives the row of the dish type table itself, not a copy; roundTrip compares these pointers, not
// names.
const DishType* Type(QStringView name)
{
    return FindDishType(name);
}

// A recipe file's record of the given items, its file named after it.
ExportItem Item(const QString& name, const QString& ingredients, const QString& directions,
                QStringView type = u"Dessert")
{
    // The type has to be one that FindDishType knows, because the row is dereferenced just below.
    const DishType* row = Type(type);
    // Only the file name falls back to "Untitled"; the record keeps its empty name, so that a
    // round trip really starts from a recipe without one.
    return {row,
            {name, ingredients, directions, QString(row->DisplayName)},
            FileNames::RecipeFileName(name.isEmpty() ? u"Untitled"_s : name, row->Extension)};
}

// A record as it comes back from a format that tidies its lines, as every
// export but JSON's own record does.
RecipeRecord Tidied(const RecipeRecord& record)
{
    // A name must end up on one line, so its lines are joined by spaces, while ingredients and
    // directions keep one line for each entry. A name with nothing left becomes "Untitled", which
    // is what roundTrip then expects back.
    const QString name = TidiedLines(record.RecipeName).join(u' ');
    return {name.isEmpty() ? u"Untitled"_s : name, TidiedLines(record.Ingredients).join(u'\n'),
            TidiedLines(record.Directions).join(u'\n'), record.TypeOfDish};
}

// Every recipe of an export, read back as the user would: a Paprika archive
// as it is, a Cooklang archive a member at a time under the member's name.
Outcome<QList<Candidate>> ReadBack(ExportFormat format, const QByteArray& archive)
{
    // A Paprika archive is imported in one call, so splitting it into recipes is part of what is
    // tested. For Cooklang the walk over the members is done here.
    if (format == ExportFormat::Paprika)
        return Import(archive, u"export.paprikarecipes");
    QList<Candidate> all;
    QString failed;
    // The walk and the import of a member can fail separately. A walk stopped by its callback
    // still counts as a success, so the import's reason has to be carried out in a variable of its
    // own.
    const Outcome<qsizetype> read =
        ForEachZipMember(archive, DefaultArchiveLimits, [&](const ArchiveMember& member) {
            // The member's name goes along because its .cook ending tells Import the format, and
            // because a recipe without a title of its own takes it from the file name.
            const Outcome<QList<Candidate>> one = Import(member.Bytes, member.Name);
            if (one)
                all += one.Value();
            else
                failed = member.Name + u": "_s + one.Reason();
            // Stops at the first member that cannot be read, so the reason kept is that of the
            // first failure and is not overwritten by a later one.
            return one.Ok();
        });
    if (!read)
        return Outcome<QList<Candidate>>::Failure(read.Reason());
    // Checked after the walk's own result: a non-empty reason means that the list is incomplete,
    // so the recipes gathered so far are dropped.
    if (!failed.isEmpty())
        return Outcome<QList<Candidate>>::Failure(failed);
    return all;
}

} // namespace

// Qt Test runs each private slot as a test, except those ending in _data, which it calls first to
// fill the rows. Renaming a test without its _data slot would leave it without rows to fetch.
class AppFormatsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each row is run under the archive's own kind of name and, if it has members, under two names
    // that tell nothing; the expected list has to hold for all three.
    void paprikaArchive_data()
    {
        // The type and name of each column have to match the QFETCH in the test exactly; Qt Test
        // stops the run on a mismatch.
        QTest::addColumn<QList<ArchiveMember>>("members");
        QTest::addColumn<const DishType*>("given");
        QTest::addColumn<QStringList>("expected");

        // Covers the fields that have no place in a record. Notes, servings, preparation time and
        // source have to come back as labelled lines after the steps, in that order, and the blank
        // line between the ingredients has to vanish.
        const ArchiveMember pie{u"Plum Pie.paprikarecipe"_s,
                                Gzip(PaprikaJson(u"Plum Pie"_s, u"2 lb plums\n\n1 cup sugar\n"_s,
                                                 u"Stone the plums.\nBake for 40 minutes."_s, {u"Pies"_s},
                                                 {{u"servings"_s, u"8"_s},
                                                  {u"prep_time"_s, u"20 mins"_s},
                                                  {u"source"_s, u"Aunt May"_s},
                                                  {u"notes"_s, u"Best warm.\nKeeps two days."_s}})),
                                {}};
        // The first of its two categories does not settle the type: the expected Entrees fits
        // "Main Dish", the second. It has both a source and a source_url, and only the link is to
        // appear. Its ingredients are parted by CR LF, which must not leave a stray CR behind.
        const ArchiveMember stew{
            u"Lamb Stew.paprikarecipe"_s,
            Gzip(PaprikaJson(
                u"Lamb Stew"_s, u"1 kg lamb\r\n2 onions"_s, u"Simmer."_s, {u"Moroccan"_s, u"Main Dish"_s},
                {{u"source_url"_s, u"https://example.org/stew"_s}, {u"source"_s, u"example.org"_s}})),
            {}};
        // The second line of the notes follows without a label, since only the first line of a
        // field gets one.
        const QString pieRead = u"Plum Pie | Dessert | 2 lb plums/1 cup sugar | Stone the plums./Bake for 40 "
                                "minutes./Notes: Best warm./Keeps two days./Serves: 8/Prep time: 20 mins/"
                                "Source: Aunt May"_s;
        const QString stewRead =
            u"Lamb Stew | Entrees | 1 kg lamb/2 onions | Simmer./Source: https://example.org/stew"_s;

        // The cast is needed because the stream operator takes the column's type from its
        // argument, and a bare nullptr has a type of its own that does not match the column.
        QTest::newRow("two recipes, in archive order")
            << QList<ArchiveMember>{pie, stew} << (const DishType*)nullptr << QStringList{pieRead, stewRead};
        // The same stew as above would be Entrees by its categories; the type set in the options
        // has to replace that.
        QTest::newRow("the dish type given wins")
            << QList<ArchiveMember>{stew} << Type(u"Ethnic")
            << QStringList{
                   u"Lamb Stew | Ethnic | 1 kg lamb/2 onions | Simmer./Source: https://example.org/stew"_s};
        // A category that fits no dish type is no reason to refuse the recipe. The candidate comes
        // back whole with a null type, which Summary prints as "(none)".
        QTest::newRow("categories that name no type") << QList<ArchiveMember>{
            {u"Toast.paprikarecipe"_s,
             Gzip(PaprikaJson(u"Toast"_s, u"bread"_s, u"Toast it."_s, {u"Breakfast"_s})),
             {}}} << (const DishType*)nullptr << QStringList{u"Toast | (none) | bread | Toast it."_s};
        // The member holds bare JSON without the gzip layer, so the reader has to look at the
        // bytes and not rely on the member's name.
        QTest::newRow("a member left unzipped by hand is read as it is")
            << QList<ArchiveMember>{{u"Plain.paprikarecipe"_s,
                                     PaprikaJson(u"Plain"_s, u"rice"_s, u"Boil."_s, {u"Side Dish"_s}),
                                     {}}}
            << (const DishType*)nullptr << QStringList{u"Plain | Side Dish | rice | Boil."_s};
        // A gzip stream ends in 8 bytes of check sum and length, so dropping 9 also takes the last
        // byte of the compressed data. The third member unpacks and parses well but lacks a
        // recipe's fields. Each bad member yields a refusal in its own place, and the pie between
        // them is still read.
        QTest::newRow("a broken member is told, the others read")
            << QList<ArchiveMember>{{u"Cut.paprikarecipe"_s,
                                     Gzip(PaprikaJson(u"Cut"_s, u"x"_s, u"y"_s, {})).chopped(9),
                                     {}},
                                    pie,
                                    {u"Notes.paprikarecipe"_s, Gzip(R"({"title": "not a recipe"})"), {}}}
            << (const DishType*)nullptr
            << QStringList{
                   u"refused: The archive's member \"Cut.paprikarecipe\" cannot be read: the gzip stream is "
                   "cut short."_s,
                   pieRead,
                   u"refused: The archive's member \"Notes.paprikarecipe\" cannot be read: its JSON is no "
                   "Paprika recipe: it has no \"name\", \"ingredients\" or \"directions\" text."_s};
        // Each member unpacks to 15 MiB, so that the archive would to 150.
        QList<ArchiveMember> large;
        // Spaces between the last value and the closing brace are plain white space in JSON, so
        // the recipe stays valid while growing by 15 MiB. The packed bytes are made once and used
        // for all ten members.
        const QByteArray padded =
            Gzip(R"({"name": "Big", "ingredients": "x")" + QByteArray(15 << 20, ' ') + "}");
        for (int i = 1; i <= 10; ++i)
            large.append({u"Big %1.paprikarecipe"_s.arg(i), padded, {}});
        // Eight members make 120 MiB and the ninth brings the total to 135, past the bound of 128.
        // Nine recipes are expected all the same: the one that crosses the bound is kept, and a
        // single refusal at the end stands for what was not read. The recipes have no directions,
        // hence the empty last field.
        QTest::newRow("members that unpack to far too much") << large << Type(u"Dessert")
                                                             << QStringList(9, u"Big | Dessert | x | "_s)
                + QStringList{u"refused: The Paprika archive was read only in part: its recipes unpack to "
                              u"more than 128 MiB, far "
                              "more than recipes take."_s};
        // When not even one member can be read, the import fails as a whole instead of returning a
        // list of refusals. The JSON stops after its 9 bytes, which is the position in the
        // message.
        QTest::newRow("no member whole")
            << QList<ArchiveMember>{{u"Bad.paprikarecipe"_s, Gzip("{\"name\": "), {}}}
            << (const DishType*)nullptr
            << QStringList{
                   u"failed: The archive's member \"Bad.paprikarecipe\" cannot be read: its recipe is not "
                   "valid JSON: unterminated object (at byte 9)."_s};
        // An empty zip has no member to recognise it by, so this row is checked only under the
        // .paprikarecipes name.
        QTest::newRow("no member at all")
            << QList<ArchiveMember>{} << (const DishType*)nullptr
            << QStringList{u"failed: The Paprika archive holds no recipe: it has no members."_s};
    }
    void paprikaArchive()
    {
        QFETCH(QList<ArchiveMember>, members);
        QFETCH(const DishType*, given);
        QFETCH(QStringList, expected);
        // A null type leaves the choice to the recipe's categories; any other type overrides them.
        ImportOptions options;
        options.Type = given;
        const QByteArray zip = Zip(members);
        QCOMPARE(Summaries(Import(zip, u"Export 2024-03-02.paprikarecipes", options)), expected);
        // From here on only the content can tell the format, first under a general .zip name and
        // then with no name at all.
        if (!members.isEmpty()) {
            // The same bytes under a name that says nothing.
            QCOMPARE(Summaries(Import(zip, u"recipes.zip", options)), expected);
            QCOMPARE(Summaries(Import(zip, QString(), options)), expected);
        }
    }

    // Covers a single recipe outside an archive, and input that the file name announces as
    // Paprika's but that is something else or damaged. In those cases the message has to say at
    // which layer reading stopped: zip, gzip or JSON.
    void paprikaSingleAndDamaged_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QStringList>("expected");
        // Accents and the ½ sign take more than one byte in UTF-8, so a slip in decoding would
        // show in the name or the directions.
        const QByteArray one = PaprikaJson(u"Crème Brûlée"_s, u"2 cups cream\n5 yolks"_s,
                                           u"Bake, then burn the sugar ½ way."_s, {u"Desserts"_s});
        const QString oneRead =
            u"Crème Brûlée | Dessert | 2 cups cream/5 yolks | Bake, then burn the sugar ½ way."_s;
        QTest::newRow("one recipe, gzip'd")
            << Gzip(one) << u"Crème Brûlée.paprikarecipe"_s << QStringList{oneRead};
        // The name has no ending to go by, so the gzip'd data and the JSON in it have to identify
        // the recipe.
        QTest::newRow("one recipe, gzip'd, named as nothing")
            << Gzip(one) << u"download"_s << QStringList{oneRead};
        const QByteArray zip = Zip({{u"a.paprikarecipe"_s, Gzip(one), {}}});
        // A zip keeps its directory at the end, so the first half has lost it and not even the
        // members that are still whole can be listed.
        QTest::newRow("a zip cut short")
            << zip.first(zip.size() / 2) << u"x.paprikarecipes"_s
            << QStringList{
                   u"failed: The Paprika archive was not read: it cannot be read as a zip archive: Not a zip "
                   "archive."_s};
        // The text hints at another recipe format, but the ending .paprikarecipes decides, and the
        // answer is about Paprika.
        QTest::newRow("text under the name")
            << QByteArray("MMMMM----- Recipe via Meal-Master") << u"x.paprikarecipes"_s
            << QStringList{
                   u"failed: The file is neither a zip archive nor gzip'd data, so it holds no Paprika "
                   "recipe."_s};
        // Unpacking succeeds and the JSON parser stops at the first byte, the "<". With no archive
        // around it, the message speaks of the file and not of a member.
        QTest::newRow("a gzip'd page")
            << Gzip("<html><body>Pie</body></html>") << u"pie.paprikarecipe"_s
            << QStringList{
                   u"failed: The file holds no Paprika recipe: its recipe is not valid JSON: illegal value "
                   "(at byte 1)."_s};
        QTest::newRow("empty") << QByteArray() << u"x.paprikarecipes"_s
                               << QStringList{u"failed: The file is empty; it holds no recipe."_s};
        // A zip of other files is a folder of them, not a Paprika archive.
        QTest::newRow("a zip of pages is no Paprika archive")
            << Zip({{u"pie.html"_s, "<html></html>", {}}}) << u"pages.zip"_s
            << QStringList{
                   u"failed: The file holds NUL bytes, so it is binary data, not text; no recipe can be "
                   "read from it."_s};
    }
    void paprikaSingleAndDamaged()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, fileName);
        QFETCH(QStringList, expected);
        QCOMPARE(Summaries(Import(bytes, fileName)), expected);
    }

    // The committed archive was written by this program's own export of two
    // recipes; it reads back the same, by its name and by its bytes.
    void paprikaFixture()
    {
        const QByteArray bytes = formatstest::Fixture(u"paprika-two.paprikarecipes"_s);
        // Stops here if the fixture came back empty, before the comparison could blame the
        // importer for a file without content.
        QVERIFY(!bytes.isEmpty());
        const QStringList expected{
            u"Apple Pie | Dessert | 6 apples/1 crust | Peel and slice./Bake @ 425°F for "
            "50 min."_s,
            u"Pumpkin Soup | Side Dish | 1 pumpkin | Simmer; serve with crème fraîche"_s};
        QCOMPARE(Summaries(Import(bytes, u"paprika-two.paprikarecipes")), expected);
        QCOMPARE(Summaries(Import(bytes, u"paprika-two.bin")), expected);
    }

    // Rows go from the usual markup through text that only resembles it to content without a
    // telling name. Expected steps hold the plain names of ingredients, while amounts move to the
    // ingredient list.
    void cooklang_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QStringList>("expected");

        // Braces let a name run over several words, as in "large bowl"; without them it ends after
        // one, as with @salt. Lines next to each other form one step, even with a comment line
        // between, and a blank line starts the next. Of the two courses only "dessert" fits a dish
        // type. The timer "2 % minutes" reads as "2 minutes", blanks around the sign dropped.
        QTest::newRow("markup, metadata and comments")
            << QByteArray(">> title: Pancakes\n"
                          ">> servings: 4\n"
                          ">> course: breakfast, dessert\n"
                          "\n"
                          "Crack @eggs{3} into a #large bowl{} and whisk in @milk{300%ml}.\n"
                          "-- a comment on a line of its own\n"
                          "Sift in @plain flour{125%g} and a pinch of @salt. -- to taste\n"
                          "\n"
                          "[- a block comment\n"
                          "   over two lines -]\n"
                          "Rest for ~{30%minutes}, then fry in the #frying pan{} with @butter{} for ~{2 % "
                          "minutes} a side.\n")
            << u"pancakes.cook"_s
            << QStringList{
                   u"Pancakes | Dessert | 3 eggs/300 ml milk/125 g plain flour/salt/butter | Crack eggs into "
                   "a large bowl and whisk in milk. Sift in plain flour and a pinch of salt./Rest for 30 "
                   "minutes, then fry in the frying pan with butter for 2 minutes a side./Serves: 4"_s};
        // There is no course here, so the type has to come from the tags. A preparation such as
        // "(sifted)" belongs to the ingredient and is left out of the step. Section titles and the
        // note become lines of the directions, without their signs.
        QTest::newRow("YAML front matter, a section and a note")
            << QByteArray("---\n"
                          "title: \"Lemon Tart\"\n"
                          "tags:\n"
                          "  - baking\n"
                          "  - tart\n"
                          "source: https://example.org/tart\n"
                          "---\n"
                          "= Pastry\n"
                          "Rub @butter{100%g} into @flour{200%g}(sifted).\n"
                          "\n"
                          "== Filling ==\n"
                          "Whisk @lemons{2}(juiced) with @eggs{3}.\n"
                          "> Best the day after.\n")
            << u"tart.cook"_s
            << QStringList{
                   u"Lemon Tart | Dessert | 100 g butter/200 g flour (sifted)/2 lemons (juiced)/3 eggs | "
                   "Pastry/Rub butter into flour./Filling/Whisk lemons with eggs./Best the day "
                   "after./Source: "
                   "https://example.org/tart"_s};
        // The bytes E8 and EE are è and î in Windows-1252 but no valid UTF-8 here. The literal is
        // split after \xEE because a hex escape takes in every hex digit that follows, and the "c"
        // of "che" is one.
        QTest::newRow("the title from the file name, Windows-1252 bytes, CR LF")
            << QByteArray("Whisk @cr\xE8me fra\xEE"
                          "che{1%cup} smooth.\r\n\r\nChill.\r\n")
            << u"Dip for Chips.cook"_s
            << QStringList{
                   u"Dip for Chips | (none) | 1 cup crème fraîche | Whisk crème fraîche smooth./Chill."_s};
        // A sign followed by a blank or a digit stays text. The backslash goes before @, # and --,
        // where it prevents markup or a comment, but stays before the percent sign. No ingredient
        // is marked, so the third field of the summary is empty.
        QTest::newRow("signs that mark nothing and escapes")
            << QByteArray(">> title: Mail \\@ Home\n>> course: Drinks\n\nMix @ once; #1 on the list, ~5 min, "
                          "rate 100\\% \\@ \\#top \\-- still text.\n")
            << u"x.cook"_s
            << QStringList{
                   u"Mail @ Home | Drinks |  | Mix @ once; #1 on the list, ~5 min, rate 100\\% @ #top -- "
                   "still text."_s};
        // The paragraph made up of ingredients alone fills the list and adds no step. The later
        // @rice has no amount and is listed again as plain "rice": mentions are not merged.
        QTest::newRow("a list of ingredients alone is no step")
            << QByteArray(">> course: Side Dish\n\n@rice{1%cup}\n@water{2%cups}\n\nBoil the @rice.\n")
            << u"Rice.cook"_s
            << QStringList{u"Rice | Side Dish | 1 cup rice/2 cups water/rice | Boil the rice."_s};
        QTest::newRow("told by its content: metadata")
            << QByteArray(">> title: Toast\n>> course: breakfast\n\nToast the @bread{2%slices}.\n") << u""_s
            << QStringList{u"Toast | (none) | 2 slices bread | Toast the bread."_s};
        // There is neither an ending nor metadata, so the ingredient with its braces is the only
        // clue. The title falls back to the file name, "tea".
        QTest::newRow("told by its content: an ingredient")
            << QByteArray("Stir @sugar{1%tbsp} into the tea.\n") << u"tea"_s
            << QStringList{u"tea | (none) | 1 tbsp sugar | Stir sugar into the tea."_s};
        // Once the comments are gone nothing is left, and the file name alone is not enough to
        // make a recipe.
        QTest::newRow("only comments")
            << QByteArray("-- nothing\n[- at all -]\n") << u"x.cook"_s
            << QStringList{u"failed: The file holds no Cooklang recipe: it has no title, "
                           "no steps and no ingredients."_s};
        // The length is given because the constructor would otherwise stop at the NUL, and the row
        // would test the five bytes before it as ordinary text.
        QTest::newRow("binary")
            << QByteArray("@a{1}\0", 6) << u"x.cook"_s
            << QStringList{u"failed: The file holds NUL bytes, so it is binary data, not text; no "
                           "recipe can be read from it."_s};
    }
    void cooklang()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, fileName);
        QFETCH(QStringList, expected);
        QCOMPARE(Summaries(Import(bytes, fileName)), expected);
    }

    // A recipe folder's recipe.json, as the cookbook app writes it: the
    // folder import hands it to the JSON reader under its own name.
    void nextcloudRecipeJson_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QStringList>("expected");
        // Covers the full set of labelled lines after the steps: servings, then preparation,
        // cooking and total time, then the source.
        QTest::newRow("filled in")
            << u"nextcloud-recipe.json"_s
            << QStringList{u"Apple Crumble | Dessert | 6 apples, sliced/150 g flour/100 g butter/"
                           "80 g sugar | Heat the oven to 180 °C./Lay the apples in a dish./Rub "
                           "the flour, butter and sugar to crumbs and scatter them over./Bake "
                           "for 35 minutes./Serves: 6/Prep time: 20 min/Cook time: 35 min/"
                           "Total time: 55 min/Source: https://example.org/crumble"_s};
        // Here the times must not show up as lines such as "Prep time", and the single string of
        // steps has to be split into one line for each step.
        QTest::newRow("type from the keywords, zero times, one string of steps")
            << u"nextcloud-keywords.json"_s
            << QStringList{u"Spaghetti Carbonara | Entrees | 200 g spaghetti/2 eggs/50 g pecorino | Boil the "
                           "spaghetti./Whisk the eggs and cheese./Toss together off the heat./Serves: 2"_s};
    }
    void nextcloudRecipeJson()
    {
        QFETCH(QString, fixture);
        QFETCH(QStringList, expected);
        const QByteArray bytes = formatstest::Fixture(fixture);
        // An empty fixture ends the test here, so that it is not mistaken for a reader's failure.
        QVERIFY(!bytes.isEmpty());
        QCOMPARE(Summaries(Import(bytes, u"recipe.json")), expected);
    }

    // Every table runs through both formats, so 8 tables make 16 rows.
    void roundTrip_data()
    {
        QTest::addColumn<ExportFormat>("format");
        QTest::addColumn<QList<ExportItem>>("items");
        // The texts are chosen to break a writer that forgets to escape or tidy: lines that would
        // open a comment, section, note or metadata if written as they stand, backslashes at a
        // line's end, non-breaking spaces, CR LF and tabs. "quantities and units" has lines that
        // split into amount, unit and name beside some that do not, such as "12" and "3 cups";
        // joined again, each has to give the same line. "empty items" includes a recipe without a
        // name.
        const QList<std::pair<const char*, QList<ExportItem>>> tables{
            {"plain", {Item(u"Apple Pie"_s, u"6 apples\n1 crust"_s, u"Peel.\nBake."_s)}},
            {"blanks",
             {Item(u"  Two   Spaces  "_s, u"\t2 cups  flour \r\n\r\n\n 1 egg"_s,
                   u" Mix.  \r\n\t\r\n  Bake\tlong. "_s, u"Breads")}},
            {"accents and the code page's signs",
             {Item(
                 u"Crème Brûlée à l'ancienne"_s,
                 u"½ tsp vanilla\n2 cups crème fraîche\n1 ¾ cups milk\n\u00A0a non-breaking space at the ends\u00A0"_s,
                 u"Heat to 80 °C – no more.\n“Burn” the sugar; serves 4 at €2 each™.\nA\u00A0non-breaking "
                 "space."_s)}},
            {"markup signs in the text",
             {Item(
                 u"Mail @ Home #1 ~ Best -- ever"_s,
                 u"@flour{2%cups}\n#pan{}\n~{10%minutes}\n2 cups flour {sifted}\n1 tsp salt -- or less\n\\@ "
                 "\\\\ \\\n2% milk\n[- not -] a comment\n= not a section\n> not a note\n>> not: metadata"_s,
                 u"Add @salt, #2 on the ~list.\n-- not a comment\n[- nor this -]\n= Not a section\n== Nor "
                 u"this "
                 "==\n> not a note\n>> title: not metadata\n---\nC:\\path\\ and \\@ and \\\\ end\\\n{braces} "
                 "and %percent% and (parens)"_s,
                 u"Drinks")}},
            {"empty items",
             {Item(u"Nothing Yet"_s, QString(), QString(), u"Vegetable"),
              Item(u"Steps Only"_s, QString(), u"Stir."_s),
              Item(u"Only Ingredients"_s, u"1 egg"_s, u"\n\n"_s, u"Appetizer"),
              Item(QString(), u"x"_s, u"y"_s)}},
            {"quantities and units",
             {Item(u"Scone"_s,
                   u"1 1/2 cups milk\n2 eggs\n½ tsp salt\n1-2 cloves garlic, crushed\n3 cups\n0.5 kg "
                   u"flour\nSalt to "
                   "taste\n1 (8 oz) package cream cheese\n12\n2 Tbsp butter"_s,
                   u"Bake."_s, u"Breads")}},
            {"long lines",
             {Item(u"Long "_s + QString(200, u'n'),
                   QString(5000, u'i') + u"\n3 cups "_s + QString(3000, u'x'),
                   QStringList(400, u"word @ # ~ --"_s).join(u' '), u"Entrees")}},
            {"every dish type",
             {Item(u"A"_s, u"a"_s, u"a"_s, u"Appetizer"), Item(u"B"_s, u"b"_s, u"b"_s, u"Breads"),
              Item(u"C"_s, u"c"_s, u"c"_s, u"Dessert"), Item(u"D"_s, u"d"_s, u"d"_s, u"Drinks"),
              Item(u"E"_s, u"e"_s, u"e"_s, u"Entrees"), Item(u"F"_s, u"f"_s, u"f"_s, u"Ethnic"),
              Item(u"G"_s, u"g"_s, u"g"_s, u"Side Dish"), Item(u"H"_s, u"h"_s, u"h"_s, u"Vegetable")}},
        };
        // addRow builds the row's name from a format string, so one table appears as "paprika,
        // plain" and "cooklang, plain".
        for (const ExportFormat format : {ExportFormat::Paprika, ExportFormat::Cooklang})
            for (const auto& [name, items] : tables)
                QTest::addRow("%s, %s", format == ExportFormat::Paprika ? "paprika" : "cooklang", name)
                    << format << items;
    }
    // Holds an export to its promise that nothing is lost but stray blanks: the result is compared
    // with the tidied record, not the original.
    void roundTrip()
    {
        QFETCH(ExportFormat, format);
        QFETCH(QList<ExportItem>, items);
        const Outcome<QByteArray> archive = ExportArchive(format, items);
        QVERIFY2(archive.Ok(), qPrintable(archive.Reason()));
        const Outcome<QList<Candidate>> back = ReadBack(format, archive.Value());
        QVERIFY2(back.Ok(), qPrintable(back.Reason()));
        // The sizes have to agree before the loop, which uses one index for both lists and so also
        // checks that the order is kept.
        QCOMPARE(back.Value().size(), items.size());
        for (qsizetype i = 0; i < items.size(); ++i) {
            const Candidate& candidate = back.Value()[i];
            const RecipeRecord expected = Tidied(items[i].Record);
            QCOMPARE(candidate.Record, expected);
            QCOMPARE(candidate.Type, items[i].Type);
            // The suggested file name is built from the name as read back, so the item without a
            // name is expected under "Untitled".
            QCOMPARE(candidate.FileName,
                     FileNames::RecipeFileName(expected.RecipeName, items[i].Type->Extension));
            // The note on the dish type is expected for every recipe, while others tell of changes
            // to it; sorting them apart lets the second list be checked for being empty.
            QStringList typeNotes;
            QStringList changes;
            for (const Note& note : candidate.Notes)
                (note.Kind == NoteKind::DishType ? typeNotes : changes).append(note.Text);
            // The exports write the dish type as the category or course, so reading gives exactly
            // one such note. Both places of %1 are filled by the one arg() call, as in: The dish
            // type Dessert comes from the category "Dessert".
            QCOMPARE(
                typeNotes,
                QStringList{u"The dish type %1 comes from the category \"%1\"."_s.arg(expected.TypeOfDish)});
            // Only a recipe without a name needs one.
            if (!TidiedLines(items[i].Record.RecipeName).isEmpty())
                QCOMPARE(changes, QStringList());
        }
    }

    // A member a file: named after the recipe's file, told apart when two
    // would share a name, in any letter case.
    void archiveMembers()
    {
        // The first two differ in dish type, but a member's name ends in the format's extension,
        // so they would still clash. The dot in "Mrs. Smith's Pie" must not be taken for the start
        // of an extension and cut off.
        QList<ExportItem> items{Item(u"Pie"_s, u"a"_s, u"b"_s), Item(u"Pie"_s, u"a"_s, u"b"_s, u"Entrees"),
                                Item(u"PIE"_s, u"a"_s, u"b"_s), Item(u"Mrs. Smith's Pie"_s, u"a"_s, u"b"_s)};
        for (const auto& [format, extension] : {std::pair{ExportFormat::Paprika, u".paprikarecipe"_s},
                                                std::pair{ExportFormat::Cooklang, u".cook"_s}}) {
            QStringList names;
            const Outcome<QByteArray> archive = ExportArchive(format, items);
            QVERIFY(archive.Ok());
            // The callback returns true each time so that the walk reaches the last member; a
            // false would end it early and still count as a success.
            QVERIFY(ForEachZipMember(archive.Value(), DefaultArchiveLimits, [&](const ArchiveMember& member) {
                        names.append(member.Name);
                        return true;
                    }).Ok());
            // The number counts on across letter case: PIE is the third of its name, not a second
            // first. The extra parentheses keep the macro from splitting its arguments at the
            // commas within the braces.
            QCOMPARE(names,
                     (QStringList{u"Pie"_s + extension, u"Pie (2)"_s + extension, u"PIE (3)"_s + extension,
                                  u"Mrs. Smith's Pie"_s + extension}));
        }
    }

    // What other programs read: a Paprika member is gzip'd JSON with the
    // fields Paprika fills in, a Cooklang member is plain markup.
    void exportShapes()
    {
        // The ingredients cover a simple amount, a mixed fraction and a line without an amount,
        // with an @ to be escaped; the directions have a ~ and a blank line.
        const ExportItem item = Item(u"Plum Jam"_s, u"2 lb plums\n1 1/2 cups sugar\nZest of @1 lemon"_s,
                                     u"Boil for ~10 minutes.\n\nJar."_s);
        // Unpacking is bounded at 1 MiB, far above what this small recipe needs.
        const Outcome<QByteArray> json = Gunzip(ExportRecipe(ExportFormat::Paprika, item).Value(), 1 << 20);
        QVERIFY(json.Ok());
        const QJsonObject paprika = QJsonDocument::fromJson(json.Value()).object();
        QCOMPARE(paprika.value("name"_L1).toString(), u"Plum Jam"_s);
        QCOMPARE(paprika.value("ingredients"_L1).toString(),
                 u"2 lb plums\n1 1/2 cups sugar\nZest of @1 lemon"_s);
        QCOMPARE(paprika.value("directions"_L1).toString(), u"Boil for ~10 minutes.\nJar."_s);
        QCOMPARE(paprika.value("categories"_L1).toArray(), QJsonArray{u"Dessert"_s});
        // A UUID written without braces has 32 hex digits and 4 hyphens, 36 characters in all.
        QCOMPARE(paprika.value("uid"_L1).toString().size(), 36);
        // The same recipe file exported again is the same recipe to Paprika.
        QCOMPARE(ExportRecipe(ExportFormat::Paprika, item).Value(),
                 ExportRecipe(ExportFormat::Paprika, item).Value());

        // "2 lb plums" splits into name, amount 2 and unit lb. The zest line has no amount, so
        // empty braces mark where its name of several words ends. Each step is a paragraph of its
        // own, since lines next to each other would be read back as one step.
        QCOMPARE(ExportRecipe(ExportFormat::Cooklang, item).Value(),
                 QByteArray(">> title: Plum Jam\n"
                            ">> course: Dessert\n"
                            "\n"
                            "@plums{2%lb}\n"
                            "@sugar{1 1/2%cups}\n"
                            "@Zest of \\@1 lemon{}\n"
                            "\n"
                            "Boil for \\~10 minutes.\n"
                            "\n"
                            "Jar.\n"));
    }
};

// No window system is needed, so the test can run without a display. The moc output is included
// below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(AppFormatsTest)
#include "tst_appformats.moc"
