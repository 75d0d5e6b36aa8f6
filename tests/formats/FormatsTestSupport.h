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
