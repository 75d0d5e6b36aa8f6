#pragma once

#include <QByteArray>

namespace larderwick::testing {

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

} // namespace larderwick::testing
