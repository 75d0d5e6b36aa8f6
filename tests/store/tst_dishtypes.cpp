/*
 * Checks the fixed table of dish types and the lookup of a row by its display name. One pair of
 * functions feeds names that must find their row, another feeds near misses that must find none,
 * and a last test pins the order of the whole table. Nothing here touches a file.
 */
#include "DishTypes.h"

#include <QTest>

using namespace Qt::StringLiterals;
using larderwick::DishTypeTable;
using larderwick::FindByDisplayName;

// QTest calls a function ending in _data first and then runs its partner once for each row.
class DishTypesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void findsItsRow_data();
    void findsItsRow();
    void findsNoRow_data();
    void findsNoRow();
    void tableOrder();
};

void DishTypesTest::findsItsRow_data()
{
    // clang-format off
    QTest::addColumn<QString>("name");
    // Counted from 1, so the test subtracts one to index the table: "Dessert" has place 3 and lies
    // at index 2.
    QTest::addColumn<int>("place");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QString>("pattern");

    QTest::newRow("Appetizer") << u"Appetizer"_s << 1 << u"app"_s << u"*.app"_s;
    QTest::newRow("Breads") << u"Breads"_s << 2 << u"bre"_s << u"*.bre"_s;
    QTest::newRow("Dessert") << u"Dessert"_s << 3 << u"des"_s << u"*.des"_s;
    QTest::newRow("Drinks") << u"Drinks"_s << 4 << u"dri"_s << u"*.dri"_s;
    QTest::newRow("Entrees") << u"Entrees"_s << 5 << u"ent"_s << u"*.ent"_s;
    QTest::newRow("Ethnic") << u"Ethnic"_s << 6 << u"eth"_s << u"*.eth"_s;
    QTest::newRow("Side Dish") << u"Side Dish"_s << 7 << u"sid"_s << u"*.sid"_s;
    QTest::newRow("Vegetable") << u"Vegetable"_s << 8 << u"veg"_s << u"*.veg"_s;
    // clang-format on
}

void DishTypesTest::findsItsRow()
{
    QFETCH(QString, name);
    QFETCH(int, place);
    QFETCH(QString, extension);
    QFETCH(QString, pattern);

    const larderwick::DishType* row = FindByDisplayName(name);
    QVERIFY(row != nullptr);
    // Compares addresses, not contents: the lookup must point into the table itself, and a copy
    // with equal fields would fail.
    QCOMPARE(row, &DishTypeTable[std::size_t(place - 1)]);
    QCOMPARE(QString(row->DisplayName), name);
    QCOMPARE(QString(row->Extension), extension);
    QCOMPARE(QString(row->ListPattern), pattern);
}

// The match is exact. Blanks, letter case and the kind of blank count, and a row's extension or
// pattern is not taken for its name.
void DishTypesTest::findsNoRow_data()
{
    // clang-format off
    QTest::addColumn<QString>("name");

    QTest::newRow("two blanks") << u"Side  Dish"_s;
    QTest::newRow("trailing blank") << u"Appetizer "_s;
    QTest::newRow("leading blank") << u" Appetizer"_s;
    QTest::newRow("small letters") << u"dessert"_s;
    QTest::newRow("capitals") << u"DESSERT"_s;
    QTest::newRow("empty") << QString();
    QTest::newRow("extension") << u"des"_s;
    QTest::newRow("list pattern") << u"*.des"_s;
    QTest::newRow("line break after") << u"Dessert\n"_s;
    QTest::newRow("no-break space") << u"Side\u00A0Dish"_s;
    QTest::newRow("other dish") << u"Soup"_s;
    // clang-format on
}

void DishTypesTest::findsNoRow()
{
    QFETCH(QString, name);
    QCOMPARE(FindByDisplayName(name), nullptr);
}

void DishTypesTest::tableOrder()
{
    // Written out by hand rather than derived, so a row added, dropped or moved fails here even if
    // the lookup still finds it.
    const QStringList expected{u"Appetizer"_s, u"Breads"_s, u"Dessert"_s,   u"Drinks"_s,
                               u"Entrees"_s,   u"Ethnic"_s, u"Side Dish"_s, u"Vegetable"_s};
    QStringList names;
    for (const larderwick::DishType& row : DishTypeTable)
        names.append(QString(row.DisplayName));
    QCOMPARE(names, expected);
}

QTEST_GUILESS_MAIN(DishTypesTest)
#include "tst_dishtypes.moc"
