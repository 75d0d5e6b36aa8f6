#pragma once

#include "Formats.h"

#include <QLatin1StringView>
#include <QString>
#include <QStringList>

#include <optional>
#include <span>
#include <utility>

// The reading shared by the formats laid out as Meal-Master's text is:
// recipes between a head line and an end line, fields in the head,
// ingredients in columns and paragraphs of directions.
namespace larderwick::formats::text {

enum class HeadItem { Title, Categories, Yield, Servings };

struct HeadField {
    QLatin1StringView Label; // "Title:"
    HeadItem Item;
};

// What tells one such format from another. A framing is the character a
// recipe's head and end lines are drawn with: 'M' ("MMMMM-----" to
// "MMMMM"), '-' or '='.
struct FramedDialect {
    QLatin1StringView Name; // in messages: "The Meal-Master recipe ..."
    std::optional<char> (*Framing)(const QString& line); // the framing a head line opens
    std::span<const HeadField> Fields;
    std::span<const qsizetype> UnitWidths; // the unit column's widths, tried in turn
    bool TwoColumns = false;
    QLatin1StringView SourceSection; // a section whose lines say where the recipe is from
    QLatin1StringView NoRecipe; // the refusal of a file without a head line
};

// The lines of such a file's text and the note of the code page it is
// read in, or why no recipe can be read from it.
struct SourceLines {
    QStringList Lines;
    QString EncodingNote;
};
Outcome<SourceLines> ReadLines(QByteArrayView bytes);

// The recipes of such a file as they are read, in order: whole ones with
// the file's code page noted, and any cut short, each refused alone.
class FramedRecipes {
public:
    FramedRecipes(QLatin1StringView format, QString encodingNote)
        : format_(format),
          encodingNote_(std::move(encodingNote))
    {}
    void Whole(Candidate candidate);
    // The recipe `name` from line `start` (counted from 0) to line `next`,
    // the next head line or the end of the file's `lineCount` lines, never
    // reached its `endLine`.
    void CutShort(const QString& name, qsizetype start, const QString& endLine, qsizetype next,
                  qsizetype lineCount);
    // What was read; the file refused when nothing whole was, with the first
    // refusal, or `noRecipe` when no recipe began.
    Outcome<QList<Candidate>> Finish(const QString& noRecipe) &&;

private:
    QLatin1StringView format_;
    QString encodingNote_;
    QList<Candidate> candidates_;
    QString firstRefusal_;
    qsizetype whole_ = 0;
};

Outcome<QList<Candidate>> ImportFramed(QByteArrayView bytes, const ImportOptions& options,
                                       const FramedDialect& dialect);

// The text's lines; CR LF, CR and LF each end one. (One pass: replacing
// the line ends first moves the rest of the text for each batch of them.)
QStringList TextLines(const QString& text);

// A line that begins a step of its own: "1.", "2)", "-", "*", "•".
bool StartsStep(QStringView line);

// Paragraphs of directions as such files wrap them: a line joins the one
// before when that one ran to 60 characters or more and it does not start
// a step; a blank line ends a paragraph.
class Paragraphs {
public:
    void Take(const QString& line);
    void Break() { previousLength_ = 0; }
    void Append(const QString& line);
    QStringList& Lines() { return lines_; }

private:
    QStringList lines_;
    qsizetype previousLength_ = 0;
};

} // namespace larderwick::formats::text
