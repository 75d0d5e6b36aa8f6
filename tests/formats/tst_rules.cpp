/*
 * Runs Qt Test checks on the text and lookup rules behind recipe conversion: plain Windows-1252
 * text, blanks and lines, recipe names, dish types and durations. Most checks are table-driven: a
 * slot ending in _data fills rows, and the slot of the same name without that ending runs once per
 * row, fetching the columns by name. Where a rule alters text or names, the notes it leaves are
 * compared as well, in order, so their wording is part of what is pinned down. Two checks build on
 * other rules: the line splitter is compared with the single-line tidier, and mended names are
 * passed to the store's file name check.
 */
#include "FormatsTestSupport.h"
#include "RecipeStore.h"

#include "Foreign.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace larderwick;
using namespace larderwick::formats;

// Qt Test finds the private slots through the meta-object, so the class needs Q_OBJECT, and since
// it is defined in a .cpp file, the .moc include at the end. A slot with a data table must keep
// its name equal to the table's name without _data, or its QFETCH calls find no columns.
class RulesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void plainForm_data();
    void plainForm();
    void tidiesBlanks_data();
    void tidiesBlanks();
    void tidiesLines_data();
    void tidiesLines();
    void mendsNames_data();
    void mendsNames();
    void mendedNamesMakeFileNames();
    void findsDishType_data();
    void findsDishType();
    void dishTypeFromTerms_data();
    void dishTypeFromTerms();
    void durations_data();
    void durations();
};

// Columns are input, converted text and the notes in order of first appearance. The values
// streamed into a row must match the column types exactly, since QFETCH looks them up by name and
// type.
void RulesTest::plainForm_data()
{
    // clang-format off
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("plain");
    QTest::addColumn<QStringList>("notes");

    // These characters all exist in Windows-1252, though €, ™, the dashes and the curly quotes are
    // outside Latin-1. A check against Latin-1 would wrongly replace them and leave notes.
    QTest::newRow("storable text stays") << u"Crème brûlée, ½ cup, “quoted”, 5 €, a\u00A0b, ™ – —"_s
                                         << u"Crème brûlée, ½ cup, “quoted”, 5 €, a\u00A0b, ™ – —"_s << QStringList();
    QTest::newRow("vulgar fraction") << u"⅓ cup"_s << u"1/3 cup"_s
                                     << QStringList{u"Ingredients: \"⅓\" (U+2153) became \"1/3\"."_s};
    // A blank goes between a digit and the fraction, since "1⅓" would otherwise read "11/3". The
    // note tells of the fraction alone and does not mention the added blank.
    QTest::newRow("fraction after a whole number") << u"1⅓ cups, 2⅛ tsp"_s << u"1 1/3 cups, 2 1/8 tsp"_s
        << QStringList{u"Ingredients: \"⅓\" (U+2153) became \"1/3\"."_s,
                       u"Ingredients: \"⅛\" (U+215B) became \"1/8\"."_s};
    // Unicode gives the arrow no decomposition, so its replacement has to be listed explicitly.
    QTest::newRow("arrow, by the table") << u"mix → bake"_s << u"mix -> bake"_s
                                         << QStringList{u"Ingredients: \"→\" (U+2192) became \"->\"."_s};
    // Repeats of one character share a note with a count: U+2009 occurs twice, U+202F once, and a
    // single occurrence gets no count.
    QTest::newRow("thin and narrow spaces, counted") << u"1\u2009000 g, 2\u202Fkg, 3\u2009l"_s << u"1 000 g, 2 kg, 3 l"_s
        << QStringList{u"Ingredients: \"\u2009\" (U+2009) became \" \" (2 times)."_s,
                       u"Ingredients: \"\u202F\" (U+202F) became \" \"."_s};
    // The emoji lies outside the 16-bit range and takes two QChars, yet it must give one note with
    // its full code point. The blank before it stays, because the conversion does not tidy.
    QTest::newRow("emoji dropped") << u"Pie \U0001F967!"_s << u"Pie !"_s
        << QStringList{u"Ingredients: \"\U0001F967\" (U+1F967) was dropped; Windows-1252 has no form for it."_s};
    // The invisible selector is a code point of its own, so it is dropped and noted separately
    // from the heart.
    QTest::newRow("emoji with variation selector") << u"\u2764\uFE0F love"_s << u" love"_s
        << QStringList{u"Ingredients: \"\u2764\" (U+2764) was dropped; Windows-1252 has no form for it."_s,
                       u"Ingredients: \"\uFE0F\" (U+FE0F) was dropped; Windows-1252 has no form for it."_s};
    // The ó stays because Windows-1252 has it, while ź and Ō lose their accents. Đ, đ and Ł have
    // no Unicode decomposition, so decomposing alone cannot yield their D, d and L.
    QTest::newRow("accent stripped by decomposition") << u"Đurđevak, Łódź, Ōsaka"_s << u"Durdevak, Lódz, Osaka"_s
        << QStringList{u"Ingredients: \"Đ\" (U+0110) became \"D\"."_s, u"Ingredients: \"đ\" (U+0111) became \"d\"."_s,
                       u"Ingredients: \"Ł\" (U+0141) became \"L\"."_s, u"Ingredients: \"ź\" (U+017A) became \"z\"."_s,
                       u"Ingredients: \"Ō\" (U+014C) became \"O\"."_s};
    // Letter and mark are joined before anything is judged storable. Otherwise the mark would be
    // treated alone and the result would be "cafe". The note lists both code points.
    QTest::newRow("accent typed as a mark joins its letter") << u"cafe\u0301"_s << u"café"_s
        << QStringList{u"Ingredients: \"e\u0301\" (U+0065 U+0301) became \"é\"."_s};
    QTest::newRow("ligature and full-width") << u"ﬁne ＡＢ"_s << u"fine AB"_s
        << QStringList{u"Ingredients: \"ﬁ\" (U+FB01) became \"fi\"."_s, u"Ingredients: \"Ａ\" (U+FF21) became \"A\"."_s,
                       u"Ingredients: \"Ｂ\" (U+FF22) became \"B\"."_s};
    QTest::newRow("degrees Celsius sign") << u"180 ℃"_s << u"180 °C"_s
                                          << QStringList{u"Ingredients: \"℃\" (U+2103) became \"°C\"."_s};
    QTest::newRow("no plain form at all") << u"鸡 chicken"_s << u" chicken"_s
        << QStringList{u"Ingredients: \"鸡\" (U+9E21) was dropped; Windows-1252 has no form for it."_s};
    // clang-format on
}

void RulesTest::plainForm()
{
    QFETCH(QString, text);
    QFETCH(QString, plain);
    QFETCH(QStringList, notes);

    // A new collector per row keeps one row's notes out of the next. Take comes after the
    // conversion, which is what fills it.
    Notes collected;
    QCOMPARE(PlainForWindows1252(text, u"Ingredients", collected), plain);
    QCOMPARE(NoteTexts(collected.Take()), notes);
}

void RulesTest::tidiesBlanks_data()
{
    // clang-format off
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("tidy");

    QTest::newRow("runs and ends") << u"  2   cups \t flour  "_s << u"2 cups flour"_s;
    // The two neighbouring control characters, one from each control range, count as one run and
    // leave a single blank.
    QTest::newRow("control characters are blanks") << u"a\u0001\u0085b"_s << u"a b"_s;
    // The non-breaking space is not a blank here: it survives even at the start, while the
    // ordinary space at the end goes.
    QTest::newRow("non-breaking space stays") << u"\u00A0100\u00A0g "_s << u"\u00A0100\u00A0g"_s;
    QTest::newRow("only blanks") << u" \t "_s << QString();
    // clang-format on
}

void RulesTest::tidiesBlanks()
{
    QFETCH(QString, line);
    QFETCH(QString, tidy);
    QCOMPARE(TidyBlanks(line), tidy);
}

// Rows give just the text to insert. The expected lines are worked out in the test itself from
// TidyBlanks.
void RulesTest::tidiesLines_data()
{
    // clang-format off
    QTest::addColumn<QString>("inserted");

    QTest::newRow("two spaces") << u"  "_s;
    QTest::newRow("a space") << u" "_s;
    QTest::newRow("a tab") << u"\t"_s;
    QTest::newRow("a space and a tab") << u" \t"_s;
    QTest::newRow("a C1 control") << u"\u0085"_s;
    // U+007F and U+009F are the two ends of a control range, where an off-by-one in a range check
    // would show.
    QTest::newRow("the first C1 control") << u"\u007F"_s;
    QTest::newRow("the last C1 control") << u"\u009F"_s;
    QTest::newRow("CR LF") << u"\r\n"_s;
    QTest::newRow("LF") << u"\n"_s;
    QTest::newRow("a space before a CR") << u" \r"_s;
    QTest::newRow("a CR before a space") << u"\r "_s;
    QTest::newRow("lines of blanks alone") << u"\n \t\r\n\n"_s;
    // Direct neighbours of that range: "~" is U+007E, just below it, and U+00A0 is just above.
    QTest::newRow("non-blanks next to the blanks") << u"~\u00A0"_s;
    // Both values have the top bit set, so a signed 16-bit comparison would see them as negative
    // and take them for control characters.
    QTest::newRow("non-blanks far above them") << u"\u9E21\uFFFF"_s;
    // clang-format on
}

void RulesTest::tidiesLines()
{
    QFETCH(QString, inserted);

    // At every place in a line, so that whatever is inserted falls at each
    // place in a run of characters looked at together, and at both ends.
    const QString line = u"Stir the honey into the beans and bake it"_s;
    // The bound is inclusive so that the last round appends after the final character: 41
    // characters give 42 places.
    for (qsizetype at = 0; at <= line.size(); ++at) {
        const QString field = line.first(at) + inserted + line.sliced(at);
        QStringList expected;
        qsizetype start = 0;
        // Running to i == size treats the end of the text as a line end, which flushes the last
        // piece. The size test must come first, as field[i] would be out of range there.
        for (qsizetype i = 0; i <= field.size(); ++i) {
            if (i < field.size() && field[i] != u'\r' && field[i] != u'\n')
                continue;
            // Pieces that tidy to nothing are skipped. With CR LF inserted at 4, the pieces are
            // "Stir", an empty one between CR and LF, and " the honey…", so two lines are
            // expected.
            if (const QString tidy = TidyBlanks(QStringView(field).sliced(start, i - start)); !tidy.isEmpty())
                expected.append(tidy);
            start = i + 1;
        }
        // TidiedLines must equal splitting at each CR or LF, tidying the pieces and dropping empty
        // ones. A change to what counts as a blank has to be made in both functions.
        QCOMPARE(TidiedLines(field), expected);
    }
}

void RulesTest::mendsNames_data()
{
    // clang-format off
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("mended");
    QTest::addColumn<QStringList>("notes");

    QTest::newRow("plain name") << u"Apple Pie"_s << u"Apple Pie"_s << QStringList();
    QTest::newRow("slash") << u"Salt/Pepper Steak"_s << u"Salt-Pepper Steak"_s
                           << QStringList{u"The name's \"/\" became \"-\", since a file name cannot hold it."_s};
    QTest::newRow("leading dots") << u"...and Then Pie"_s << u"and Then Pie"_s
                                  << QStringList{u"The name's leading \".\" was dropped, so the file is not hidden."_s};
    // Removing the dots leaves nothing, so the fallback name applies afterwards, and both notes
    // appear in that order.
    QTest::newRow("dots alone") << u".."_s << u"Untitled"_s
                                << QStringList{u"The name's leading \".\" was dropped, so the file is not hidden."_s,
                                               u"The recipe had no name, so it is called \"Untitled\"."_s};
    QTest::newRow("empty") << QString() << u"Untitled"_s
                           << QStringList{u"The recipe had no name, so it is called \"Untitled\"."_s};
    QTest::newRow("control characters") << u"Pie\tof\rthe day"_s << u"Pie of the day"_s
        << QStringList{u"The name's line breaks, tabs and other control characters became blanks."_s};
    // 251 bytes leave 4 of the 255 for the dot and a three-letter extension.
    QTest::newRow("too long") << QString(300, u'x') << QString(251, u'x')
        << QStringList{u"The name was cut to 251 characters, so its file name fits the file system's 255 bytes."_s};
    // The limit counts UTF-8 bytes, the note counts characters. This name has 201 characters but
    // 401 bytes; "a" plus 125 two-byte letters is 1 + 250 = 251 bytes, hence 126 characters.
    QTest::newRow("too long, cut between characters") << (u"a"_s + QString(200, u'é')) << (u"a"_s + QString(125, u'é'))
        << QStringList{u"The name was cut to 126 characters, so its file name fits the file system's 255 bytes."_s};
    // clang-format on
}

void RulesTest::mendsNames()
{
    QFETCH(QString, name);
    QFETCH(QString, mended);
    QFETCH(QStringList, notes);

    Notes collected;
    QCOMPARE(MendRecipeName(name, collected), mended);
    QCOMPARE(NoteTexts(collected.Take()), notes);
}

// Checks that mending and the store's own rule agree: a mended name, joined with an extension from
// the dish type table, must pass CheckFileName.
void RulesTest::mendedNamesMakeFileNames()
{
    // Each name here needs mending, because the loop also demands at least one note per name. A
    // name that is already fine would fail that check. The 400 two-byte letters test the length
    // limit with real extensions.
    const QStringList names{
        u""_s, u"."_s, u"a/b/../c"_s, u".hidden"_s, QString(400, u'ß'), u"\u0001\u0002"_s, u"line\nbreak"_s};
    for (const QString& name : names) {
        Notes notes;
        const QString mended = MendRecipeName(name, notes);
        for (const DishType& row : DishTypeTable) {
            const Outcome<void> checked =
                RecipeStore::CheckFileName(RecipeStore::RecipeFileName(mended, row.Extension));
            QVERIFY2(checked.Ok(), qPrintable(name + u": "_s + checked.Reason()));
        }
        QVERIFY(!notes.Take().isEmpty());
    }
}

// A match is on the whole display name or the whole extension, ignoring case. An empty "found"
// stands for no row.
void RulesTest::findsDishType_data()
{
    // clang-format off
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("found");

    QTest::newRow("display name") << u"Side Dish"_s << u"Side Dish"_s;
    QTest::newRow("small letters") << u"side dish"_s << u"Side Dish"_s;
    QTest::newRow("extension") << u"sid"_s << u"Side Dish"_s;
    QTest::newRow("extension in capitals") << u"DES"_s << u"Dessert"_s;
    QTest::newRow("mixed case name") << u"vEgEtAbLe"_s << u"Vegetable"_s;
    QTest::newRow("pattern is no name") << u"*.des"_s << QString();
    // The lookup does not trim, so a caller has to tidy its text first.
    QTest::newRow("trailing blank") << u"Breads "_s << QString();
    QTest::newRow("empty") << QString() << QString();
    // clang-format on
}

void RulesTest::findsDishType()
{
    QFETCH(QString, given);
    QFETCH(QString, found);
    const DishType* row = FindDishType(given);
    // A null row becomes an empty string, so that hits and misses can share one comparison.
    QCOMPARE(row ? QString(row->DisplayName) : QString(), found);
}

// Categories are tried before keywords and cuisines, and "why" quotes the deciding item whole, as
// it was given.
void RulesTest::dishTypeFromTerms_data()
{
    // clang-format off
    QTest::addColumn<QStringList>("categories");
    QTest::addColumn<QStringList>("keywords");
    QTest::addColumn<QStringList>("cuisines");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("why");

    const QStringList none;
    QTest::newRow("dessert") << QStringList{u"Dessert"_s} << none << none << u"Dessert"_s << u"the category \"Dessert\""_s;
    QTest::newRow("plural, capitals") << QStringList{u"COOKIES"_s} << none << none << u"Dessert"_s
                                      << u"the category \"COOKIES\""_s;
    // "Pies" decides, not the word before it. The same rule makes "Side Salad" a Vegetable and not
    // a Side Dish.
    QTest::newRow("head noun last") << QStringList{u"Holiday Pies"_s} << none << none << u"Dessert"_s
                                    << u"the category \"Holiday Pies\""_s;
    QTest::newRow("starter") << QStringList{u"Starter"_s} << none << none << u"Appetizer"_s << u"the category \"Starter\""_s;
    QTest::newRow("snack") << QStringList{u"Snacks"_s} << none << none << u"Appetizer"_s << u"the category \"Snacks\""_s;
    QTest::newRow("quick bread") << QStringList{u"Quick Breads"_s} << none << none << u"Breads"_s
                                 << u"the category \"Quick Breads\""_s;
    QTest::newRow("beverage") << QStringList{u"Beverages"_s} << none << none << u"Drinks"_s
                              << u"the category \"Beverages\""_s;
    QTest::newRow("cocktail") << QStringList{u"Cocktail"_s} << none << none << u"Drinks"_s
                              << u"the category \"Cocktail\""_s;
    QTest::newRow("main course") << QStringList{u"Main Course"_s} << none << none << u"Entrees"_s
                                 << u"the category \"Main Course\""_s;
    QTest::newRow("entrée with its accent") << QStringList{u"Entrée"_s} << none << none << u"Entrees"_s
                                            << u"the category \"Entrée\""_s;
    QTest::newRow("dinner") << QStringList{u"Dinner"_s} << none << none << u"Entrees"_s << u"the category \"Dinner\""_s;
    QTest::newRow("side dish") << QStringList{u"side-dish"_s} << none << none << u"Side Dish"_s
                               << u"the category \"side-dish\""_s;
    QTest::newRow("salad") << QStringList{u"Salads"_s} << none << none << u"Vegetable"_s << u"the category \"Salads\""_s;
    QTest::newRow("side salad is a salad") << QStringList{u"Side Salad"_s} << none << none << u"Vegetable"_s
                                           << u"the category \"Side Salad\""_s;
    QTest::newRow("vegetables") << QStringList{u"Vegetables"_s} << none << none << u"Vegetable"_s
                                << u"the category \"Vegetables\""_s;
    // The item is split at "&". "Soups" maps to nothing, so "Salads" decides, yet the reason still
    // quotes the whole item.
    QTest::newRow("one item, two phrases") << QStringList{u"Soups & Salads"_s} << none << none << u"Vegetable"_s
                                           << u"the category \"Soups & Salads\""_s;
    // "Poultry" maps to nothing and is passed over. "Main dish" then wins over "Desserts" by its
    // place in the list.
    QTest::newRow("first mapped category wins") << QStringList{u"Poultry"_s, u"Main dish"_s, u"Desserts"_s} << none
                                                << none << u"Entrees"_s << u"the category \"Main dish\""_s;
    QTest::newRow("category before keyword") << QStringList{u"Breads"_s} << QStringList{u"dessert"_s} << none
                                             << u"Breads"_s << u"the category \"Breads\""_s;
    // One keyword string may hold several, parted by commas: "easy" is skipped and "cookies"
    // matches.
    QTest::newRow("keyword when no category maps") << QStringList{u"Christmas"_s} << QStringList{u"easy, cookies"_s}
                                                   << none << u"Dessert"_s << u"the keyword \"easy, cookies\""_s;
    QTest::newRow("course before cuisine") << QStringList{u"Main Course"_s} << none << QStringList{u"Mexican"_s}
                                           << u"Entrees"_s << u"the category \"Main Course\""_s;
    QTest::newRow("cuisine when no course") << QStringList{u"Noodles"_s} << none << QStringList{u"Thai"_s}
                                            << u"Ethnic"_s << u"the cuisine \"Thai\""_s;
    QTest::newRow("cuisine named as a category") << QStringList{u"Indian"_s} << none << none << u"Ethnic"_s
                                                 << u"the category \"Indian\""_s;
    // A cuisine needs no entry among the more usual names to count as Ethnic; the next row shows
    // that "American" does not.
    QTest::newRow("any foreign cuisine") << none << none << QStringList{u"Georgian"_s} << u"Ethnic"_s
                                         << u"the cuisine \"Georgian\""_s;
    QTest::newRow("home cuisine is not ethnic") << none << none << QStringList{u"American"_s} << QString() << QString();
    QTest::newRow("soup is no dish type") << QStringList{u"Soup"_s} << QStringList{u"winter"_s} << none << QString()
                                          << QString();
    QTest::newRow("nothing") << none << none << none << QString() << QString();
    // clang-format on
}

void RulesTest::dishTypeFromTerms()
{
    QFETCH(QStringList, categories);
    QFETCH(QStringList, keywords);
    QFETCH(QStringList, cuisines);
    QFETCH(QString, type);
    QFETCH(QString, why);

    // Starts empty, and must still be empty after the call when no term maps.
    QString told;
    const DishType* row = DishTypeFromTerms(categories, keywords, cuisines, &told);
    QCOMPARE(row ? QString(row->DisplayName) : QString(), type);
    QCOMPARE(told, why);
}

void RulesTest::durations_data()
{
    // clang-format off
    QTest::addColumn<QString>("iso");
    QTest::addColumn<QString>("readable"); // empty: no line at all

    QTest::newRow("hours and minutes") << u"PT1H30M"_s << u"1 h 30 min"_s;
    QTest::newRow("minutes only") << u"PT45M"_s << u"45 min"_s;
    // Amounts are carried into larger units: 90 minutes are 1 h 30 min. Units that come to zero
    // are left out, as in the zero days row.
    QTest::newRow("minutes over an hour") << u"PT90M"_s << u"1 h 30 min"_s;
    QTest::newRow("days and hours") << u"P1DT2H"_s << u"1 d 2 h"_s;
    QTest::newRow("zero days written out") << u"P0DT0H20M"_s << u"20 min"_s;
    QTest::newRow("seconds") << u"PT90S"_s << u"1 min 30 s"_s;
    QTest::newRow("fraction of an hour") << u"PT1.5H"_s << u"1 h 30 min"_s;
    QTest::newRow("small letters") << u"pt2h"_s << u"2 h"_s;
    QTest::newRow("zero") << u"PT0M"_s << QString();
    QTest::newRow("empty") << QString() << QString();
    // Text that is not an ISO duration is kept, but its run of blanks is tidied to one.
    QTest::newRow("words, as given") << u"about  30 minutes"_s << u"about 30 minutes"_s;
    // Before the T, M means months, which have no fixed length, so the text comes back unchanged.
    // After the T it means minutes.
    QTest::newRow("months have no length") << u"P1M"_s << u"P1M"_s;
    // The 30 has no unit letter, so the whole text is returned as given, without reading the 1H
    // alone.
    QTest::newRow("broken") << u"PT1H30"_s << u"PT1H30"_s;
    QTest::newRow("just P and T") << u"PT"_s << u"PT"_s;
    // clang-format on
}

void RulesTest::durations()
{
    QFETCH(QString, iso);
    QFETCH(QString, readable);
    // value_or makes "no value" and an empty string look alike, so the zero and empty rows do not
    // tell the two apart.
    QCOMPARE(ReadableDuration(iso).value_or(QString()), readable);
}

// The guiless main sets up a QCoreApplication, so the tests run without a display.
QTEST_GUILESS_MAIN(RulesTest)
#include "tst_rules.moc"
