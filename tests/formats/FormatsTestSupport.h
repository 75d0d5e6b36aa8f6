#pragma once

#include "Formats.h"
#include "RecipeStore.h"

#include <QFile>
#include <QString>
#include <QTest>

Q_DECLARE_METATYPE(larderwick::RecipeRecord)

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

// Reads `bytes` with the reader of the format so named on the command line;
// any other name is a file's, and the reader is chosen as import chooses it.
inline larderwick::Outcome<QList<larderwick::formats::Candidate>> ReadAs(
    const QString& name, QByteArrayView bytes, const larderwick::formats::ImportOptions& options = {})
{
    using namespace larderwick::formats;
    if (const Format* format = FindFormat(name.toLatin1()); format && format->Read)
        return format->Read(bytes, options);
    return Import(bytes, name, options);
}

// The candidate is whole and ready to save: `record`, of the dish type the
// record names, under `fileName`, with `notes`. The caller returns when
// QTest::currentTestFailed().
inline void CompareReady(const larderwick::formats::Candidate& candidate,
                         const larderwick::RecipeRecord& record, const QString& fileName,
                         const QStringList& notes)
{
    QCOMPARE(candidate.Refusal, QString());
    QCOMPARE(candidate.Record, record);
    QVERIFY(candidate.Type != nullptr);
    QCOMPARE(QString(candidate.Type->DisplayName), record.TypeOfDish);
    QCOMPARE(candidate.FileName, fileName);
    QCOMPARE(larderwick::formats::NoteTexts(candidate.Notes), notes);
    QVERIFY(larderwick::RecipeStore::CheckFileName(candidate.FileName).Ok());
}

// A table of fixtures, each read by the reader `importer` names (as ReadAs
// takes it) and by the one its file name picks: both give `count`
// candidates, the one at `index` ready as CompareReady says.
inline void AddFixtureColumns()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("importer");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("index");
    QTest::addColumn<larderwick::RecipeRecord>("record");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QStringList>("notes");
}

// The current row of such a table, checked.
inline void ReadFixtureRow()
{
    QFETCH(QString, fixture);
    QFETCH(QString, importer);
    QFETCH(int, count);
    QFETCH(int, index);
    QFETCH(larderwick::RecipeRecord, record);
    QFETCH(QString, fileName);
    QFETCH(QStringList, notes);

    const QByteArray bytes = Fixture(fixture);
    QVERIFY(!bytes.isEmpty());
    for (const QString& reader : {importer, fixture}) {
        const larderwick::Outcome<QList<larderwick::formats::Candidate>> imported = ReadAs(reader, bytes);
        QVERIFY2(imported.Ok(), qPrintable(imported.Reason()));
        QCOMPARE(imported.Value().size(), count);
        CompareReady(imported.Value()[index], record, fileName, notes);
        if (QTest::currentTestFailed())
            return;
    }
}

// The first recipe import reads from `bytes` under `fileName` is `name`.
inline void CompareFirstName(QByteArrayView bytes, const QString& fileName, const QString& name)
{
    const larderwick::Outcome<QList<larderwick::formats::Candidate>> imported =
        larderwick::formats::Import(bytes, fileName);
    QVERIFY2(imported.Ok(), qPrintable(imported.Reason()));
    QCOMPARE(imported.Value().first().Record.RecipeName, name);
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
