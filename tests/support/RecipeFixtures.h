#pragma once

#include "RecipeFormat.h"

#include <QByteArray>
#include <QMetaType>
#include <QString>
#include <QTest>

namespace larderwick::testing {

// The Apple Pie recipe of tests/fixtures/store/apple-pie.des, as a record
// and as the file's bytes; store.recipestore checks both against the file.
inline const RecipeRecord ApplePieRecord{
    .RecipeName = QStringLiteral("Apple Pie"),
    .Ingredients = QStringLiteral("Apples and sugar"),
    .Directions = QStringLiteral("Bake for an hour"),
    .TypeOfDish = QStringLiteral("Dessert"),
};
inline const QByteArray ApplePieBytes("Apple Pie\r\nApples and sugar\r\nBake for an hour\r\nDessert\r\n");

// Another recipe under the same name, for a save that replaces Apple Pie.
inline const RecipeRecord PearPieRecord{
    .RecipeName = QStringLiteral("Apple Pie"),
    .Ingredients = QStringLiteral("Pears"),
    .Directions = QStringLiteral("Bake"),
    .TypeOfDish = QStringLiteral("Dessert"),
};
inline const QByteArray PearPieBytes("Apple Pie\r\nPears\r\nBake\r\nDessert\r\n");

// A four-item recipe file of exactly `size` bytes (at least 22): "Big",
// long ingredients in lines as a person types them, "Bake", "Dessert".
inline QByteArray RecipeFileOfSize(qint64 size)
{
    const QByteArray head("Big\r\n");
    const QByteArray tail("\r\nBake\r\nDessert\r\n");
    const QByteArray line("2 cups of flour, 1 cup of sugar, 3 eggs and a pinch of salt\n");
    const qint64 length = size - head.size() - tail.size();
    QByteArray ingredients;
    while (ingredients.size() < length)
        ingredients += line;
    ingredients.truncate(length);
    return head + ingredients + tail;
}

// The ingredients of such a file.
inline QByteArray IngredientsOf(const QByteArray& recipeFile)
{
    return recipeFile.mid(5, recipeFile.size() - 5 - 17);
}

// The record such a file holds.
inline RecipeRecord RecordOf(const QByteArray& bigRecipeFile)
{
    return RecipeRecord{.RecipeName = QStringLiteral("Big"),
                        .Ingredients = QString::fromLatin1(IngredientsOf(bigRecipeFile)),
                        .Directions = QStringLiteral("Bake"),
                        .TypeOfDish = QStringLiteral("Dessert")};
}

} // namespace larderwick::testing

Q_DECLARE_METATYPE(larderwick::RecipeRecord)

namespace QTest {
template <>
inline char* toString(const larderwick::RecipeRecord& r)
{
    return QTest::toString(QStringLiteral("{%1 | %2 | %3 | %4}")
                               .arg(r.RecipeName.toHtmlEscaped(), r.Ingredients.toHtmlEscaped(),
                                    r.Directions.toHtmlEscaped(), r.TypeOfDish.toHtmlEscaped())
                               .replace(u'\n', QStringLiteral("\\n"))
                               .replace(u'\r', QStringLiteral("\\r")));
}
} // namespace QTest
