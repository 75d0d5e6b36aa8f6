// The recipe file format on bytes alone: no folder, no file.
#include "RecipeFixtures.h"
#include "RecipeFormat.h"
#include "RecipeFormatCases.h"

#include <QTest>

#include <optional>

using namespace Qt::StringLiterals;
using larderwick::DecodeRecipe;
using larderwick::EncodeRecipe;
using larderwick::RecipeRecord;
using larderwick::testing::ApplePieBytes;
using larderwick::testing::CodePageCharacters;
using larderwick::testing::RandomRecords;
using larderwick::testing::RecipeFileOfSize;
using larderwick::testing::RecordOf;

namespace {

// A short name for the shared record; ApplePieBytes holds the same recipe as the bytes of its
// file.
const RecipeRecord& ApplePie = larderwick::testing::ApplePieRecord;

// How the reasons name the file in these tests.
const QString Shown = u"\"Recipe.des\""_s;

} // namespace

// Runs EncodeRecipe and DecodeRecipe against each other and against bytes written out by hand. The
// hand-written bytes matter: an encoder and a decoder that shared one mistake would still agree
// with each other.
class RecipeFormatTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void itemsInFileOrder();
    void writesFieldsExactly_data();
    void writesFieldsExactly();
    void lineBreaksInFields_data();
    void lineBreaksInFields();
    void readsPlainFiles_data();
    void readsPlainFiles();
    void refusesFilesOfOtherThanFourItems_data();
    void refusesFilesOfOtherThanFourItems();
    void codePageRefusal_data();
    void codePageRefusal();
    void sizeLimit_data();
    void sizeLimit();
    void roundTripProperty();
};

// One letter per field makes a swap of two fields visible at once. The same order holds for the
// RecipeItems table, whose first and last subjects are checked against the name and the type of
// dish.
void RecipeFormatTest::itemsInFileOrder()
{
    const RecipeRecord record{
        .RecipeName = u"N"_s, .Ingredients = u"I"_s, .Directions = u"D"_s, .TypeOfDish = u"T"_s};
    const auto encoded = EncodeRecipe(record, Shown);
    QVERIFY2(encoded.Ok(), qPrintable(encoded.Reason()));
    QCOMPARE(encoded.Value(), QByteArray("N\r\nI\r\nD\r\nT\r\n"));
    QCOMPARE(larderwick::RecipeItems.size(), std::size_t(4));
    QCOMPARE(larderwick::RecipeItems[0].Subject, "The recipe name holds"_L1);
    QCOMPARE(larderwick::RecipeItems[3].Subject, "The type of dish holds"_L1);
}

void RecipeFormatTest::writesFieldsExactly_data()
{
    // clang-format off
    QTest::addColumn<RecipeRecord>("record");
    QTest::addColumn<QByteArray>("bytes");

    // An empty field still takes its line, so two line ends follow each other. Left out, the items
    // after it would move up by one and the file would hold three.
    QTest::newRow("empty ingredients")
        << RecipeRecord{.RecipeName = u"Toast"_s, .Ingredients = QString(), .Directions = u"Toast it"_s, .TypeOfDish = u"Breads"_s}
        << QByteArray("Toast\r\n\r\nToast it\r\nBreads\r\n");
    QTest::newRow("empty directions")
        << RecipeRecord{.RecipeName = u"Toast"_s, .Ingredients = u"Bread"_s, .Directions = QString(), .TypeOfDish = u"Breads"_s}
        << QByteArray("Toast\r\nBread\r\n\r\nBreads\r\n");
    QTest::newRow("all empty") << RecipeRecord{} << QByteArray("\r\n\r\n\r\n\r\n");
    QTest::newRow("commas")
        << RecipeRecord{.RecipeName = u"Pie, apple"_s, .Ingredients = u"apples, sugar, butter"_s,
                        .Directions = u"mix, bake"_s, .TypeOfDish = u"Dessert"_s}
        << QByteArray("Pie, apple\r\napples, sugar, butter\r\nmix, bake\r\nDessert\r\n");
    // Quotation marks are plain characters of the field: none are added around it, doubled or
    // stripped, and the commas of the row above separate nothing.
    QTest::newRow("quotation marks")
        << RecipeRecord{.RecipeName = u"\"Grandma's\" pie"_s, .Ingredients = u"\"2\" apples"_s,
                        .Directions = u"bake \"well\""_s, .TypeOfDish = u"\"Dessert\""_s}
        << QByteArray("\"Grandma's\" pie\r\n\"2\" apples\r\nbake \"well\"\r\n\"Dessert\"\r\n");
    // Blanks and tabs at the ends belong to the field, so neither direction may trim.
    QTest::newRow("blanks at both ends")
        << RecipeRecord{.RecipeName = u"  Pie "_s, .Ingredients = u" apples  "_s, .Directions = u"\tbake\t"_s,
                        .TypeOfDish = u" Dessert "_s}
        << QByteArray("  Pie \r\n apples  \r\n\tbake\t\r\n Dessert \r\n");
    // One byte per character, as in Windows-1252: è is E8, the euro sign is 80, the dash is 96.
    // The byte literals are split where a letter or digit follows an escape, since "\xE9e" would
    // be read as one longer hex number.
    QTest::newRow("characters of the code page")
        << RecipeRecord{.RecipeName = u"Crème brûlée"_s, .Ingredients = u"€2 of cream – “fresh”"_s,
                        .Directions = u"Œufs ½ ×3"_s, .TypeOfDish = u"Dessert"_s}
        << QByteArray("Cr\xE8me br\xFBl\xE9" "e\r\n\x80" "2 of cream \x96 \x93" "fresh\x94\r\n\x8C" "ufs \xBD \xD7" "3\r\nDessert\r\n");
    // The type of dish is plain text to the format; "Soup" is in no row of the dish type table and
    // is still written and read.
    QTest::newRow("type of dish naming no row")
        << RecipeRecord{.RecipeName = u"Borscht"_s, .Ingredients = u"Beets"_s, .Directions = u"Boil"_s, .TypeOfDish = u"Soup"_s}
        << QByteArray("Borscht\r\nBeets\r\nBoil\r\nSoup\r\n");
    QTest::newRow("apple pie") << ApplePie << ApplePieBytes;
    // clang-format on
}

// Runs both ways from the row's own values: the record must give the bytes and the bytes must give
// the record. Decoding starts from the expected bytes, not from the encoder's result.
void RecipeFormatTest::writesFieldsExactly()
{
    QFETCH(RecipeRecord, record);
    QFETCH(QByteArray, bytes);

    const auto encoded = EncodeRecipe(record, Shown);
    QVERIFY2(encoded.Ok(), qPrintable(encoded.Reason()));
    QCOMPARE(encoded.Value(), bytes);
    const auto decoded = DecodeRecipe(bytes, Shown);
    QVERIFY2(decoded.Ok(), qPrintable(decoded.Reason()));
    QCOMPARE(decoded.Value(), record);
}

// CR LF ends an item, so the pair must not appear inside one. The encoder drops the CRs in front
// of an LF and keeps the LF, which is why `readBack` can differ from `ingredients`.
void RecipeFormatTest::lineBreaksInFields_data()
{
    // clang-format off
    QTest::addColumn<QString>("ingredients");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("readBack");

    QTest::newRow("LF") << u"apples\nsugar"_s << QByteArray("P\r\napples\nsugar\r\nD\r\nT\r\n") << u"apples\nsugar"_s;
    QTest::newRow("CR LF becomes LF") << u"apples\r\nsugar"_s << QByteArray("P\r\napples\nsugar\r\nD\r\nT\r\n")
                                      << u"apples\nsugar"_s;
    // The whole run of CRs goes. Dropping just one would leave CR LF inside the item, and the
    // reader would end the item there.
    QTest::newRow("CR CR LF becomes LF") << u"apples\r\r\nsugar"_s << QByteArray("P\r\napples\nsugar\r\nD\r\nT\r\n")
                                         << u"apples\nsugar"_s;
    QTest::newRow("lone CR kept") << u"apples\rsugar"_s << QByteArray("P\r\napples\rsugar\r\nD\r\nT\r\n")
                                  << u"apples\rsugar"_s;
    // The file then holds CR CR LF. The item ends at the last CR and its LF, so the first CR stays
    // part of the text.
    QTest::newRow("CR at the end kept") << u"apples\r"_s << QByteArray("P\r\napples\r\r\nD\r\nT\r\n") << u"apples\r"_s;
    QTest::newRow("LF at both ends") << u"\napples\n"_s << QByteArray("P\r\n\napples\n\r\nD\r\nT\r\n") << u"\napples\n"_s;
    // Two LFs and a CR LF become three LFs; the CR LF after them ends the item.
    QTest::newRow("only line breaks") << u"\n\n\r\n"_s << QByteArray("P\r\n\n\n\n\r\nD\r\nT\r\n") << u"\n\n\n"_s;
    // clang-format on
}

void RecipeFormatTest::lineBreaksInFields()
{
    QFETCH(QString, ingredients);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, readBack);

    // The other three fields are fixed single letters, so a field cut in two shows as a wrong
    // count of items or as text in the wrong field.
    const auto encoded = EncodeRecipe(
        RecipeRecord{
            .RecipeName = u"P"_s, .Ingredients = ingredients, .Directions = u"D"_s, .TypeOfDish = u"T"_s},
        Shown);
    QVERIFY2(encoded.Ok(), qPrintable(encoded.Reason()));
    QCOMPARE(encoded.Value(), bytes);
    const auto decoded = DecodeRecipe(encoded.Value(), Shown);
    QVERIFY2(decoded.Ok(), qPrintable(decoded.Reason()));
    QCOMPARE(decoded.Value(),
             (RecipeRecord{
                 .RecipeName = u"P"_s, .Ingredients = readBack, .Directions = u"D"_s, .TypeOfDish = u"T"_s}));
}

// Files as other programs may leave them, which the encoder would not write in this form. They are
// only decoded here, as encoding them again would give different bytes.
void RecipeFormatTest::readsPlainFiles_data()
{
    // clang-format off
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<RecipeRecord>("record");

    const RecipeRecord pieWithoutType{.RecipeName = u"Pie"_s, .Ingredients = u"apples"_s, .Directions = u"bake"_s,
                                      .TypeOfDish = QString()};
    QTest::newRow("four CR LF lines") << ApplePieBytes << ApplePie;
    // The end of the file closes the fourth item as well as a line end does.
    QTest::newRow("last line end missing")
        << QByteArray("Apple Pie\r\nApples and sugar\r\nBake for an hour\r\nDessert") << ApplePie;
    // Without a CR LF in the file a lone LF ends an item; with one, as in the row "CR LF items
    // holding LFs", an LF is text.
    QTest::newRow("Unix editor") << QByteArray("Apple Pie\nApples and sugar\nBake for an hour\nDessert\n") << ApplePie;
    QTest::newRow("Unix editor, last LF missing")
        << QByteArray("Apple Pie\nApples and sugar\nBake for an hour\nDessert") << ApplePie;
    // A CR alone does not make this a CR LF file: no CR here is followed by an LF, so the LFs
    // still end the items and both CRs stay in the text.
    QTest::newRow("Unix editor, CR kept")
        << QByteArray("A\rB\nC\nD\nE\r")
        << RecipeRecord{.RecipeName = u"A\rB"_s, .Ingredients = u"C"_s, .Directions = u"D"_s, .TypeOfDish = u"E\r"_s};
    QTest::newRow("CR LF items holding LFs")
        << QByteArray("Pie\r\napples\nsugar\r\nmix\n\nbake\r\nDessert\r\n")
        << RecipeRecord{.RecipeName = u"Pie"_s, .Ingredients = u"apples\nsugar"_s, .Directions = u"mix\n\nbake"_s,
                        .TypeOfDish = u"Dessert"_s};
    QTest::newRow("four empty lines") << QByteArray("\r\n\r\n\r\n\r\n") << RecipeRecord{};
    QTest::newRow("four empty Unix lines") << QByteArray("\n\n\n\n") << RecipeRecord{};
    // An editor that ends the file with one more line end leaves empty lines
    // after the fourth item; they hold nothing of the recipe.
    QTest::newRow("a blank line after the four") << ApplePieBytes + "\r\n" << ApplePie;
    QTest::newRow("blank lines after the four") << ApplePieBytes + "\r\n\r\n\r\n" << ApplePie;
    QTest::newRow("blank lines, the last one unended") << ApplePieBytes + "\r\n\r\n" << ApplePie;
    QTest::newRow("Unix editor, a blank line after the four")
        << QByteArray("Apple Pie\nApples and sugar\nBake for an hour\nDessert\n\n") << ApplePie;
    QTest::newRow("Unix editor, blank lines after the four")
        << QByteArray("Apple Pie\nApples and sugar\nBake for an hour\nDessert\n\n\n\n") << ApplePie;
    // Of the two empty lines the first is the fourth item, an empty type of dish, and the second
    // is a blank line after the four. Dropping every blank line at the end would leave three items
    // and refuse the file.
    QTest::newRow("empty type of dish, then a blank line") << QByteArray("Pie\r\napples\r\nbake\r\n\r\n\r\n")
                                                           << pieWithoutType;
    QTest::newRow("empty type of dish, Unix") << QByteArray("Pie\napples\nbake\n\n") << pieWithoutType;
    // Four empty items and one blank line more; it reads the same as four empty lines.
    QTest::newRow("five empty lines") << QByteArray("\r\n\r\n\r\n\r\n\r\n") << RecipeRecord{};
    // clang-format on
}

void RecipeFormatTest::readsPlainFiles()
{
    QFETCH(QByteArray, bytes);
    QFETCH(RecipeRecord, record);

    const auto decoded = DecodeRecipe(bytes, Shown);
    QVERIFY2(decoded.Ok(), qPrintable(decoded.Reason()));
    QCOMPARE(decoded.Value(), record);
}

// The rows are shared with the store's tests, which put the same bytes into a real file. The shown
// name is passed in because the expected reasons quote it.
void RecipeFormatTest::refusesFilesOfOtherThanFourItems_data()
{
    larderwick::testing::AddFilesOfOtherThanFourItems(Shown);
}

void RecipeFormatTest::refusesFilesOfOtherThanFourItems()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);

    const auto decoded = DecodeRecipe(bytes, Shown);
    QVERIFY(!decoded.Ok());
    QCOMPARE(decoded.Reason(), reason);
}

// Records holding characters the code page lacks, shared with the store's tests.
void RecipeFormatTest::codePageRefusal_data()
{
    larderwick::testing::AddCodePageRefusals();
}

// One character that cannot be written refuses the record as a whole, with a reason, rather than
// being replaced by some other character.
void RecipeFormatTest::codePageRefusal()
{
    QFETCH(RecipeRecord, record);
    QFETCH(QString, reason);

    const auto encoded = EncodeRecipe(record, Shown);
    QVERIFY(!encoded.Ok());
    QCOMPARE(encoded.Reason(), reason);
}

// The two reasons differ in wording: a write says what the file "would be", a read says what it
// "is" and that it was left unread.
void RecipeFormatTest::sizeLimit_data()
{
    // clang-format off
    QTest::addColumn<qint64>("size");
    QTest::addColumn<std::optional<QString>>("writeReason");  // why it is not written, if it is not
    QTest::addColumn<std::optional<QString>>("readReason");   // why it is not read, if it is not

    using Reason = std::optional<QString>;
    const qint64 limit = larderwick::MaxRecipeFileBytes;
    // Pins the limit at 1024 * 1024, since the reasons below spell that number out.
    QCOMPARE(limit, qint64(1048576));
    QCOMPARE(larderwick::MaxRecipeFileText(), u"1 MiB (1048576 bytes)"_s);
    QTest::newRow("exactly the limit") << limit << Reason() << Reason();
    // 1048577 bytes round to 1.0 MiB, the same as the limit itself; the byte count in brackets is
    // what tells the two apart.
    QTest::newRow("one byte over")
        << limit + 1
        << Reason(u"\"Recipe.des\" would be 1.0 MiB (1048577 bytes); a recipe file may hold at most 1 MiB "
                  "(1048576 bytes)."_s)
        << Reason(u"\"Recipe.des\" is 1.0 MiB (1048577 bytes); a recipe file may hold at most 1 MiB (1048576 bytes), "
                  "so it was left unread."_s);
    // clang-format on
}

void RecipeFormatTest::sizeLimit()
{
    QFETCH(qint64, size);
    QFETCH(std::optional<QString>, writeReason);
    QFETCH(std::optional<QString>, readReason);

    // The bytes are made to the exact size and turned into a record, so that encoding the record
    // meets the limit at the same byte as decoding the bytes.
    const QByteArray bytes = RecipeFileOfSize(size);
    QCOMPARE(bytes.size(), size);
    const auto encoded = EncodeRecipe(RecordOf(bytes), Shown);
    const auto decoded = DecodeRecipe(bytes, Shown);
    // The check on a bare size must answer as the decoder does for bytes of that size, so a caller
    // can refuse a file before reading it.
    const auto checked = larderwick::CheckRecipeFileSize(size, Shown);
    if (!writeReason) {
        QVERIFY2(encoded.Ok(), qPrintable(encoded.Reason()));
        QCOMPARE(encoded.Value(), bytes);
        QVERIFY2(decoded.Ok(), qPrintable(decoded.Reason()));
        QCOMPARE(decoded.Value(), RecordOf(bytes));
        QVERIFY(checked.Ok());
        return;
    }
    QVERIFY(!encoded.Ok());
    QCOMPARE(encoded.Reason(), *writeReason);
    QVERIFY(!decoded.Ok());
    // value_or keeps a row with a write reason but no read reason from reading an empty optional;
    // the comparison fails instead.
    QCOMPARE(decoded.Reason(), readReason.value_or(QString()));
    QVERIFY(!checked.Ok());
    QCOMPARE(checked.Reason(), readReason.value_or(QString()));
}

// Encodes and decodes 3000 generated records. The generator gets the same number on each run, and
// the failure messages name the round, so a failing record can be found again.
void RecipeFormatTest::roundTripProperty()
{
    RandomRecords records(20241220);
    for (int round = 0; round < 3000; ++round) {
        const RecipeRecord record = records.Next();
        const auto encoded = EncodeRecipe(record, Shown);
        QVERIFY2(encoded.Ok(), qPrintable(u"round %1: %2"_s.arg(round).arg(encoded.Reason())));
        // A record may come back changed where the format folds line breaks, so the comparison is
        // with the record as a file keeps it, not with the one that was generated.
        const RecipeRecord expected = RandomRecords::Stored(record);
        const QByteArray& bytes = encoded.Value();
        QCOMPARE(bytes.size(), RandomRecords::FileSize(expected));
        QVERIFY(bytes.endsWith("\r\n"));
        const auto decoded = DecodeRecipe(bytes, Shown);
        QVERIFY2(decoded.Ok(), qPrintable(u"round %1: %2"_s.arg(round).arg(decoded.Reason())));
        // Compared by hand instead of with QCOMPARE so that the message can carry the round.
        if (decoded.Value() != expected)
            QFAIL(qPrintable(u"round %1 came back changed: %2"_s.arg(round).arg(
                QString::fromLatin1(QTest::toString(decoded.Value())))));
    }
}

QTEST_GUILESS_MAIN(RecipeFormatTest)
#include "tst_recipeformat.moc"
