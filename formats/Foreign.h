#pragma once

#include "Formats.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <initializer_list>
#include <optional>

// How a recipe found in another format becomes a recipe file: shared by the
// importers, and open to the tests.
namespace larderwick::formats {

// What an importer found, before anything is changed.
struct ForeignRecipe {
    QString Name;
    QStringList Ingredients; // one entry an ingredient or section name
    QStringList Directions; // one entry a step or section name; may hold line breaks
    QStringList Categories; // course-like: recipeCategory, Meal-Master's Categories
    QStringList Keywords;
    QStringList Cuisines;
    QString Yield;
    QString PrepTime;
    QString CookTime;
    QString TotalTime;
    QStringList Authors;
    QString Source;
    // Strings from JSON-LD may hold HTML and entities; Meal-Master text never does.
    bool Markup = false;
};

// Collects the notes of one recipe: the same change in one item is told once,
// with a count.
class Notes {
public:
    void Changed(QStringView item, const QString& from, const QString& to);
    void Dropped(QStringView item, const QString& what);
    void Add(QString note, NoteKind kind = NoteKind::Change) { extra_.append({kind, std::move(note)}); }
    QList<Note> Take() const;

private:
    struct Change {
        QString Item;
        QString From;
        QString To; // empty: dropped
        int Count = 0;
    };
    QList<Change> changes_;
    QList<Note> extra_;
};

// Characters Windows-1252 cannot store become their nearest plain form
// (or are dropped when there is none); each change is noted under `item`.
QString PlainForWindows1252(QStringView text, QStringView item, Notes& notes);

// Runs of blanks (spaces, tabs, control characters) become one space; the
// ends are trimmed. A non-breaking space is a character of its own and stays.
QString TidyBlanks(QStringView line);

// An ingredient's line as another program's file gives it in parts: the
// parts (amount, unit, name) tidied and joined, the empty ones left out,
// then the preparation, if any, after `before` (", ", " -- ").
QString JoinedIngredient(std::initializer_list<QStringView> parts, QStringView preparation = {},
                         QStringView before = {});

// A field's lines (CR LF, CR and LF all end one), each tidied, the empty
// ones left out: what an export shows as list entries or steps.
QStringList TidiedLines(const QString& field);
// The same lines handed to `take` one at a time, with nothing made for each.
void ForEachTidiedLine(QStringView field, const std::function<void(QStringView line)>& take);

// Mends a recipe name that would not make a plain file name (see README).
QString MendRecipeName(const QString& name, Notes& notes);

// The dish type by the documented table: category terms first, then
// keywords, then a cuisine. `why` tells which term decided.
const DishType* DishTypeFromTerms(const QStringList& categories, const QStringList& keywords,
                                  const QStringList& cuisines, QString* why = nullptr);

// "PT1H30M" as "1 h 30 min"; text that is no duration comes back as given;
// a zero duration gives nothing.
std::optional<QString> ReadableDuration(const QString& iso);

Candidate Settle(const ForeignRecipe& recipe, const ImportOptions& options);
Candidate SettleOwn(RecipeRecord record, const QString& fileName, const DishType* fileType,
                    const ImportOptions& options);

// Refusals shared by the importers: too large or empty (any source), or
// not text at all (a text format's).
std::optional<QString> RefuseSize(QByteArrayView bytes);
std::optional<QString> RefuseSource(QByteArrayView bytes);

} // namespace larderwick::formats
