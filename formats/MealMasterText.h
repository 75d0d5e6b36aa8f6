#pragma once

#include "Formats.h"

#include <QLatin1StringView>
#include <QString>
#include <QStringList>

#include <optional>
#include <span>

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
