#pragma once

// Cases of the recipe file format that both the format's own tests (on
// bytes) and the store's (through real files) run, so that each is written
// once.

#include "RecipeFixtures.h"

#include <QByteArray>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QString>
#include <QTest>

namespace larderwick::testing {

// Files the format refuses for their number of items: columns "bytes" and
// "reason", the reason naming the file as `shownAs`.
inline void AddFilesOfOtherThanFourItems(const QString& shownAs)
{
    // clang-format off
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");

    const QString four = QStringLiteral("a recipe file has four: name, ingredients, directions and type of dish.");
    const auto holds = [&](const char* lines) { return shownAs + QStringLiteral(" holds ") + QLatin1StringView(lines) + QStringLiteral("; ") + four; };
    QTest::newRow("empty") << QByteArray() << shownAs + QStringLiteral(" is empty; ") + four;
    QTest::newRow("one line") << QByteArray("Apple Pie") << holds("1 line");
    QTest::newRow("three lines") << QByteArray("A\r\nB\r\nC") << holds("3 lines");
    QTest::newRow("three lines, each ended") << QByteArray("A\r\nB\r\nC\r\n") << holds("3 lines");
    QTest::newRow("five lines") << QByteArray("A\r\nB\r\nC\r\nD\r\nE\r\n") << holds("5 lines");
    QTest::newRow("text after the four") << QByteArray("A\r\nB\r\nC\r\nD\r\nE\r\n\r\n") << holds("5 lines");
    QTest::newRow("a blank line, then text") << QByteArray("A\r\nB\r\nC\r\nD\r\n\r\nE") << holds("6 lines");
    QTest::newRow("a blank after the four") << QByteArray("A\r\nB\r\nC\r\nD\r\n \r\n") << holds("5 lines");
    QTest::newRow("a bare LF after CR LF items") << QByteArray("A\r\nB\r\nC\r\nD\r\n\n") << holds("5 lines");
    QTest::newRow("Unix, text after a blank line") << QByteArray("A\nB\nC\nD\n\nE\n\n") << holds("6 lines");
    QTest::newRow("three empty lines") << QByteArray("\n\n\n") << holds("3 lines");
    QTest::newRow("three Unix lines") << QByteArray("A\nB\nC\n") << holds("3 lines");
    QTest::newRow("six Unix lines") << QByteArray("Pie\napples\nsugar\nmix\nbake\nDessert\n") << holds("6 lines");
    QTest::newRow("one line end alone") << QByteArray("\r\n") << holds("1 line");
    // clang-format on
}

// Records the code page cannot hold: columns "record" and "reason".
inline void AddCodePageRefusals()
{
    // clang-format off
    using namespace Qt::StringLiterals;
    QTest::addColumn<RecipeRecord>("record");
    QTest::addColumn<QString>("reason");

    const QString tail = QStringLiteral(", which a recipe file (Windows-1252) cannot store.");
    QTest::newRow("ingredients")
        << RecipeRecord{.RecipeName = u"Pierogi"_s, .Ingredients = u"łosoś"_s, .Directions = u"Boil"_s,
                        .TypeOfDish = u"Ethnic"_s}
        << u"The ingredients hold \"ł\" (U+0142)"_s + tail;
    QTest::newRow("recipe name")
        << RecipeRecord{.RecipeName = u"Łosoś"_s, .Ingredients = u"fish"_s, .Directions = u"Boil"_s,
                        .TypeOfDish = u"Ethnic"_s}
        << u"The recipe name holds \"Ł\" (U+0141)"_s + tail;
    QTest::newRow("directions")
        << RecipeRecord{.RecipeName = u"Pie"_s, .Ingredients = u"apples"_s, .Directions = u"Bake at 180 \u2103"_s,
                        .TypeOfDish = u"Dessert"_s}
        << u"The directions hold \"\u2103\" (U+2103)"_s + tail;
    QTest::newRow("type of dish")
        << RecipeRecord{.RecipeName = u"Pie"_s, .Ingredients = u"apples"_s, .Directions = u"Bake"_s,
                        .TypeOfDish = u"Dessert \U0001F967"_s}
        << u"The type of dish holds \"\U0001F967\" (U+1F967)"_s + tail;
    QTest::newRow("invisible character")
        << RecipeRecord{.RecipeName = u"Pie"_s, .Ingredients = u"a\u200Bb"_s, .Directions = u"Bake"_s,
                        .TypeOfDish = u"Dessert"_s}
        << u"The ingredients hold U+200B"_s + tail;
    QTest::newRow("first of several")
        << RecipeRecord{.RecipeName = u"Pie"_s, .Ingredients = u"ĀĒĪ"_s, .Directions = u"ŌŪ"_s,
                        .TypeOfDish = u"Dessert"_s}
        << u"The ingredients hold \"Ā\" (U+0100)"_s + tail;
    // clang-format on
}

// The characters of the code page, typed out here rather than taken from
// the code under test.
inline QString CodePageCharacters()
{
    static const char32_t high[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
    };
    QString all;
    for (char32_t c = 0; c < 256; ++c) {
        const char32_t u = (c >= 0x80 && c < 0xA0) ? high[c - 0x80] : c;
        all.append(QChar(char16_t(u)));
    }
    return all;
}

// Records drawn at random from the code page, line breaks and blanks far
// more often than an even draw would give them, for round-trip properties.
class RandomRecords {
public:
    explicit RandomRecords(quint32 seed) : random_(seed) {}

    RecipeRecord Next()
    {
        return RecipeRecord{
            .RecipeName = Text(), .Ingredients = Text(), .Directions = Text(), .TypeOfDish = Text()};
    }

    // What a recipe file keeps of a record: a line break in a field is a bare LF.
    static RecipeRecord Stored(const RecipeRecord& record)
    {
        static const QRegularExpression crBeforeLf(QStringLiteral("\r+\n"));
        const auto stored = [](QString t) { return t.replace(crBeforeLf, QStringLiteral("\n")); };
        return RecipeRecord{.RecipeName = stored(record.RecipeName),
                            .Ingredients = stored(record.Ingredients),
                            .Directions = stored(record.Directions),
                            .TypeOfDish = stored(record.TypeOfDish)};
    }

    // The file's size for such a record: its stored fields and four CR LFs.
    static qsizetype FileSize(const RecipeRecord& stored)
    {
        return stored.RecipeName.size() + stored.Ingredients.size() + stored.Directions.size()
            + stored.TypeOfDish.size() + 8;
    }

private:
    QString Text()
    {
        const int length = int(random_.bounded(random_.bounded(8) == 0 ? 300 : 24));
        QString t;
        for (int i = 0; i < length; ++i)
            t.append(random_.bounded(3) == 0 ? frequent_[random_.bounded(int(frequent_.size()))]
                                             : alphabet_[random_.bounded(int(alphabet_.size()))]);
        return t;
    }

    QRandomGenerator random_;
    const QString alphabet_ = CodePageCharacters();
    const QString frequent_ = QStringLiteral("\r\n \t\r\n  ,\"");
};

} // namespace larderwick::testing
