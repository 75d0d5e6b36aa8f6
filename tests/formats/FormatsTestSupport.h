#pragma once

#include "Formats.h"

#include <QFile>
#include <QString>
#include <QTest>

namespace formatstest {

inline QByteArray Fixture(const QString& name)
{
    QFile file(QStringLiteral(LARDERWICK_FORMATS_FIXTURES "/") + name);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

inline QString Lines(std::initializer_list<const char16_t*> lines)
{
    QStringList all;
    for (const char16_t* line : lines)
        all.append(QString::fromUtf16(line));
    return all.join(u'\n');
}

// Sources built to cost a reader time or memory, as a hostile one would.

// A saved page with one recipe ("Wide", a dessert) in its head and `body`.
inline QByteArray PageWith(const QByteArray& body)
{
    return "<!doctype html><html><head><script type=\"application/ld+json\">{\"@type\": \"Recipe\", "
           "\"name\": "
           "\"Wide\", \"recipeCategory\": \"Dessert\", \"recipeIngredient\": [\"1 cup "
           "flour\"]}</script></head><body>"
        + body + "</body></html>";
}

// One div with `count` attributes.
inline QByteArray WideTag(int count)
{
    QByteArray tag = "<div";
    for (int i = 0; i < count; ++i)
        tag += " a" + QByteArray::number(i) + "=x";
    return tag + ">text</div>";
}

// A @graph whose recipe refers `times` to one step of 1 MiB.
inline QByteArray ReferredTimes(int times)
{
    QByteArray steps = R"({"@id": "#n"})";
    steps = steps.repeated(times).replace("}{", "}, {");
    return R"({"@graph": [{"@type": "Recipe", "name": "Echo", "recipeCategory": "Dessert", "recipeInstructions": [)"
        + steps + R"(]}, {"@id": "#n", "@type": "HowToStep", "text": ")" + QByteArray(1 << 20, 'y') + "\"}]}";
}

} // namespace formatstest

namespace QTest {
// A failing comparison of two records shows all four items.
template <>
inline char* toString(const larderwick::RecipeRecord& record)
{
    return QTest::toString(QStringLiteral("{name %1 | ingredients %2 | directions %3 | type %4}")
                               .arg(record.RecipeName.toHtmlEscaped(), record.Ingredients.toHtmlEscaped(),
                                    record.Directions.toHtmlEscaped(), record.TypeOfDish.toHtmlEscaped()));
}
} // namespace QTest
