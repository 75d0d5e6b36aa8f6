/*
 * Reads and writes recipes in plain text framed by head and end lines. ImportFramed does the
 * reading for any dialect: it finds a head line, passes the lines after it to a Reader until the
 * end line, and collects the recipe as whole, or as cut short when another head line or the end of
 * the file comes first. Meal-Master is one such dialect, given as a constant. The export lays a
 * record out in the same columns and paragraphs the Reader understands, encodes it as
 * Windows-1252, and refuses the export when a character does not fit.
 */
#include "CodePages.h"
#include "Foreign.h"
#include "Formats.h"
#include "MealMasterText.h"
#include "Pieces.h"
#include "Windows1252.h"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace larderwick::formats {

namespace text {

namespace {

constexpr qsizetype QuantityWidth = 7;
// A wrapped paragraph's lines run close to the width; a shorter one ended
// its paragraph.
constexpr qsizetype WrappedLineLength = 60;
// Where the second of two ingredient columns starts.
constexpr qsizetype SecondColumn = 41;

// Only the right side is trimmed, as the columns are counted from the start of the line.
QString RightTrimmed(const QString& line)
{
    qsizetype end = line.size();
    while (end > 0 && (line[end - 1] == u' ' || line[end - 1] == u'\t'))
        --end;
    return line.left(end);
}

// Five or more of `c` and nothing else.
bool OnlyOf(QStringView text, QChar c)
{
    return text.size() >= 5 && std::all_of(text.begin(), text.end(), [c](QChar each) { return each == c; });
}

// The end line has to match the head line's framing. A recipe opened with "MMMMM" ends at exactly
// "MMMMM", and a row of dashes does not end it; one opened with dashes ends at five or more dashes
// alone on the line.
bool IsEnd(const QString& line, char framing)
{
    const QString trimmed = RightTrimmed(line);
    return framing == 'M' ? trimmed == "MMMMM"_L1 : OnlyOf(trimmed, QLatin1Char(framing));
}

// "MMMMM---FILLING---", "-----FILLING-----" or "=====FILLING=====": the
// name, or nothing.
std::optional<QString> Section(const QString& line)
{
    QString text = RightTrimmed(line);
    if (text.startsWith("MMMMM-"_L1))
        text = text.sliced(5);
    else if (!text.startsWith("-----"_L1) && !text.startsWith("====="_L1))
        return std::nullopt;
    qsizetype start = 0, end = text.size();
    const auto rule = [](QChar c) { return c == u'-' || c == u'=' || c == u' '; };
    // The rule is stripped from both ends and blanks inside the name stay. A bare "----------"
    // leaves an empty name, which is still a section: callers have to tell that from nothing.
    while (start < end && rule(text[start]))
        ++start;
    while (end > start && rule(text[end - 1]))
        --end;
    return text.sliced(start, end - start);
}

// An empty or blank text passes, so an ingredient may come without a quantity. A decimal comma is
// allowed here, though the export does not write one.
bool IsQuantity(QStringView text)
{
    for (const QChar c : text)
        if (!(c.isDigit() || c == u'/' || c == u'.' || c == u',' || c == u'-' || c == u' ' || c == u'\u00BC'
              || c == u'\u00BD' || c == u'\u00BE'))
            return false;
    return true;
}

// An empty unit passes too: "2 eggs" has none.
bool IsUnit(QStringView text)
{
    for (const QChar c : text)
        if (!c.isLetter() && c != u'.')
            return false;
    return true;
}

bool Blank(QStringView text)
{
    return text.trimmed().isEmpty();
}

struct Ingredient {
    QString Quantity;
    QString Unit;
    QString Text;
    // A text that starts with a dash and has neither quantity nor unit carries on the ingredient
    // before it; Flush does the joining.
    bool Continues() const { return Quantity.isEmpty() && Unit.isEmpty() && Text.startsWith(u'-'); }
    QString Line() const
    {
        QStringList parts;
        for (const QString& part : {Quantity, Unit, Text})
            if (!part.isEmpty())
                parts.append(part);
        return parts.join(u' ');
    }
};

// Quantity in 7 characters, a blank, the unit in `unitWidth`, a blank, then
// the text.
std::optional<Ingredient> ParseColumn(QStringView column, qsizetype unitWidth)
{
    const auto at = [&](qsizetype from, qsizetype length) {
        return from < column.size() ? column.mid(from, length) : QStringView();
    };
    // With a unit width of 2 the unit starts at 8 and the text at 11: "      1 c  flour" is
    // quantity "1", unit "c" and text "flour".
    const qsizetype unitColumn = QuantityWidth + 1, textColumn = unitColumn + unitWidth + 1;
    const QStringView quantity = at(0, QuantityWidth), unit = at(unitColumn, unitWidth).trimmed(),
                      text = at(textColumn, -1);
    // The characters between the columns have to be blank. Together with the tests for quantity
    // and unit this turns away most prose, and the first line turned away is what starts the
    // directions.
    if (!IsQuantity(quantity) || !Blank(at(QuantityWidth, 1)) || !IsUnit(unit) || unit.contains(u' ')
        || !Blank(at(textColumn - 1, 1)))
        return std::nullopt;
    Ingredient ingredient{quantity.trimmed().toString(), unit.toString(), text.trimmed().toString()};
    if (ingredient.Quantity.isEmpty() && ingredient.Text.isEmpty() && ingredient.Unit.isEmpty())
        return std::nullopt;
    return ingredient;
}

// The widths are tried in the dialect's order and the first that fits wins, so their order decides
// when a line fits more than one.
std::optional<Ingredient> ParseColumn(QStringView column, std::span<const qsizetype> unitWidths)
{
    for (const qsizetype width : unitWidths)
        if (std::optional<Ingredient> ingredient = ParseColumn(column, width))
            return ingredient;
    return std::nullopt;
}

using IngredientRow = std::pair<std::optional<Ingredient>, std::optional<Ingredient>>;

// One line of one or two columns; nothing when it is no ingredient line.
std::optional<IngredientRow> ParseIngredientLine(const QString& raw, const FramedDialect& dialect)
{
    const QString line = RightTrimmed(raw);
    if (dialect.TwoColumns && line.size() > SecondColumn
        && Blank(QStringView(line).mid(SecondColumn - 2, 2))) {
        // The left column is the first 39 characters, then come two blanks, and the right column
        // starts at 41. Without the blanks there, the text of one long ingredient would be cut in
        // two.
        const std::optional<Ingredient> right =
            ParseColumn(QStringView(line).sliced(SecondColumn), dialect.UnitWidths);
        const QStringView leftPart = QStringView(line).left(SecondColumn - 2);
        const std::optional<Ingredient> left = ParseColumn(leftPart, dialect.UnitWidths);
        // The right half has to be an ingredient and the left half an ingredient or blank.
        // Otherwise the line is tried below as a single column.
        if (right && (left || Blank(leftPart)))
            return IngredientRow{left, right};
    }
    if (const std::optional<Ingredient> single = ParseColumn(line, dialect.UnitWidths))
        return IngredientRow{single, std::nullopt};
    return std::nullopt;
}

QString Value(const QString& line, QLatin1StringView label)
{
    const QString trimmed = line.trimmed();
    return trimmed.startsWith(label, Qt::CaseInsensitive) ? trimmed.sliced(label.size()).trimmed()
                                                          : QString();
}

// Takes a recipe's lines one at a time, without the head and end lines. The phase moves forward
// only: a line that one phase does not take is offered to the next in the same call, so the line
// that ends the head is not lost. Finish() moves the recipe out and is to be called once, at the
// end.
class Reader {
public:
    explicit Reader(const FramedDialect& dialect) : dialect_(dialect) {}

    void Take(const QString& line)
    {
        // A source section may open among the ingredients or the directions, so it is looked at
        // before the phase. When the line opens another section, TakeSource gives it back and the
        // phase reads it.
        if (inSource_ && TakeSource(line))
            return;
        switch (phase_) {
        case Phase::Head:
            // Blank lines do not end the head; the first line without a known label does.
            if (Blank(line))
                return;
            if (TakeHeadField(line))
                return;
            phase_ = Phase::Ingredients;
            [[fallthrough]];
        case Phase::Ingredients:
            if (TakeIngredient(line))
                return;
            Flush();
            phase_ = Phase::Directions;
            [[fallthrough]];
        case Phase::Directions:
            TakeDirection(line);
            return;
        }
    }

    ForeignRecipe Finish()
    {
        // Ingredients may still be waiting when the recipe ends without directions.
        Flush();
        recipe_.Directions = std::move(directions_.Lines());
        return std::move(recipe_);
    }

    // To be asked before Finish(), which moves the name out with the rest.
    const QString& Title() const { return recipe_.Name; }

private:
    enum class Phase { Head, Ingredients, Directions };

    bool TakeHeadField(const QString& line)
    {
        const QString trimmed = line.trimmed();
        // The first label that fits wins, in the dialect's order. A recipe with both a yield and a
        // servings line keeps the later one.
        for (const HeadField& field : dialect_.Fields) {
            if (!trimmed.startsWith(field.Label, Qt::CaseInsensitive))
                continue;
            const QString value = Value(line, field.Label);
            switch (field.Item) {
            case HeadItem::Title:
                recipe_.Name = value;
                break;
            case HeadItem::Categories:
                for (const QString& category : value.split(u',', Qt::SkipEmptyParts))
                    if (!category.trimmed().isEmpty())
                        recipe_.Categories.append(category.trimmed());
                break;
            case HeadItem::Yield:
                recipe_.Yield = value;
                break;
            case HeadItem::Servings:
                // "Servings: 4" becomes the yield "4 servings".
                recipe_.Yield = value + u" servings"_s;
                break;
            }
            return true;
        }
        return false;
    }

    // A section a source is given under; true when the line was one.
    bool OpensSource(const QString& section)
    {
        // A dialect that names no source section has none opened, so such a heading stays an
        // ordinary one.
        if (dialect_.SourceSection.isEmpty()
            || section.compare(dialect_.SourceSection, Qt::CaseInsensitive) != 0)
            return false;
        inSource_ = true;
        return true;
    }

    // Its lines up to a blank line or the next section, without the dashes
    // they are often set off by.
    bool TakeSource(const QString& line)
    {
        if (Blank(line)) {
            // A blank line before the first source text is passed over; one after it ends the
            // source.
            inSource_ = recipe_.Source.isEmpty();
            return true;
        }
        if (Section(line)) {
            inSource_ = false;
            return false;
        }
        QString text = line.trimmed();
        while (text.startsWith(u'-'))
            text = text.sliced(1).trimmed();
        // Source lines are joined by single blanks into one text.
        if (!text.isEmpty())
            recipe_.Source += (recipe_.Source.isEmpty() ? QString() : u" "_s) + text;
        return true;
    }

    bool TakeIngredient(const QString& line)
    {
        if (Blank(line)) {
            // A blank line ends a block of columns: its left column and then its right one are
            // written out before the next block starts.
            Flush();
            return true;
        }
        if (const std::optional<QString> section = Section(line)) {
            Flush();
            if (!section->isEmpty() && !OpensSource(*section)) {
                recipe_.Ingredients.append(*section);
                // The heading is now the last line of the ingredients, and a continuation after it
                // must not be joined to it.
                afterIngredient_ = false;
            }
            return true;
        }
        const std::optional<IngredientRow> row = ParseIngredientLine(line, dialect_);
        // The line is no ingredient. Take() then goes on to the directions and does not come back.
        if (!row)
            return false;
        if (row->first)
            left_.append(*row->first);
        if (row->second)
            right_.append(*row->second);
        return true;
    }

    // Two columns read down the left one, then down the right one; a
    // continuation joins the ingredient before it in that order: the one
    // above it in its column, or at the top of the right column the last
    // of the left one. With no ingredient before it, it stands as written.
    void Flush()
    {
        for (const QList<Ingredient>* column : {&left_, &right_}) {
            for (const Ingredient& ingredient : *column) {
                // With "1 c flour" and "-sifted" on the left and "2 eggs" on the right, the result
                // is "1 c flour sifted", then "2 eggs". The flag also guarantees that back() has a
                // line to add to.
                if (ingredient.Continues() && afterIngredient_) {
                    recipe_.Ingredients.back() += u' ' + ingredient.Text.sliced(1).trimmed();
                    continue;
                }
                recipe_.Ingredients.append(ingredient.Line());
                // Kept from one flush to the next, so a continuation after a blank line still
                // finds its ingredient.
                afterIngredient_ = true;
            }
        }
        left_.clear();
        right_.clear();
    }

    void TakeDirection(const QString& raw)
    {
        const QString line = RightTrimmed(raw);
        if (Blank(line)) {
            directions_.Break();
            return;
        }
        if (const std::optional<QString> section = Section(line)) {
            if (!section->isEmpty() && !OpensSource(*section))
                directions_.Append(*section);
            // Needed for a bare rule and for a source heading too: neither adds a line, but the
            // paragraph before them is over.
            directions_.Break();
            return;
        }
        directions_.Take(line);
    }

    // Held by reference, so the dialect has to outlive the reader.
    const FramedDialect& dialect_;
    Phase phase_ = Phase::Head;
    ForeignRecipe recipe_;
    // Ingredients read since the last Flush(), one list for each column.
    QList<Ingredient> left_;
    QList<Ingredient> right_;
    bool afterIngredient_ = false;
    bool inSource_ = false;
    Paragraphs directions_;
};

} // namespace

QStringList TextLines(const QString& text)
{
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'\n' && text[i] != u'\r')
            continue;
        lines.append(text.sliced(start, i - start));
        // CR LF is one line end; a CR or LF alone is one as well.
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    // The rest after the last line end. A text that ends with one yields an empty last line.
    lines.append(text.sliced(start));
    return lines;
}

bool StartsStep(QStringView line)
{
    if (line.startsWith(u'-') || line.startsWith(u'*') || line.startsWith(u'\u2022'))
        return true;
    qsizetype i = 0;
    while (i < line.size() && line[i].isDigit())
        ++i;
    // A number counts as the start of a step only with a dot or bracket right after it: "1. Mix"
    // and "2) Bake" do, "350 degrees" does not.
    return i > 0 && i < line.size() && (line[i] == u'.' || line[i] == u')');
}

void Paragraphs::Take(const QString& raw)
{
    const QString line = RightTrimmed(raw);
    const QString text = line.trimmed();
    if (text.isEmpty()) {
        Break();
        return;
    }
    // After a line of 72 characters, "until brown" is joined to it; after one of 40 it starts a
    // line of its own. A line that looks like a step is not joined, however long the one before it
    // is.
    if (previousLength_ >= WrappedLineLength && !StartsStep(text))
        lines_.back() += u' ' + text;
    else
        lines_.append(text);
    // The indent is counted in, as it takes up room in the width the text was wrapped to.
    previousLength_ = line.size();
}

void Paragraphs::Append(const QString& line)
{
    lines_.append(line);
    // Keeps the line after it from being joined, even when this one is as long as a wrapped line.
    Break();
}

Outcome<SourceLines> ReadLines(QByteArrayView bytes)
{
    if (const std::optional<QString> refused = RefuseSource(bytes))
        return Outcome<SourceLines>::Failure(*refused);
    const DecodedText decoded = DecodeText(bytes);
    return SourceLines{TextLines(decoded.Text), EncodingNote(decoded.Encoding)};
}

void FramedRecipes::Whole(Candidate candidate)
{
    // Put first, so that the note on the encoding comes before those on the recipe itself.
    if (!encodingNote_.isEmpty())
        candidate.Notes.prepend({NoteKind::Change, encodingNote_});
    candidates_.append(std::move(candidate));
    ++whole_;
}

void FramedRecipes::CutShort(const QString& name, qsizetype start, const QString& endLine, qsizetype next,
                             qsizetype lineCount)
{
    // Positions count from 0 and the message from 1, hence the added ones. `next` equals
    // `lineCount` when the file ran out.
    const QString where =
        next < lineCount ? u"before the next recipe at line %1"_s.arg(next + 1) : u"before the file ends"_s;
    Candidate refused;
    refused.Record.RecipeName = name;
    refused.Refusal = u"The %1 recipe \"%2\" (from line %3) has no end line \"%4\" %5: the file seems cut "
                      "short. If the recipe is whole, add the end line and import again."_s.arg(
                          format_, name, QString::number(start + 1), endLine, where);
    // Kept for Finish, which gives it as the reason when no recipe is whole.
    if (firstRefusal_.isEmpty())
        firstRefusal_ = refused.Refusal;
    // A refused recipe stays in the list, in its place among the whole ones.
    candidates_.append(std::move(refused));
}

Outcome<QList<Candidate>> FramedRecipes::Finish(const QString& noRecipe) &&
{
    using Result = Outcome<QList<Candidate>>;
    // If all the recipes found are cut short, the import fails with the first one's reason. As
    // soon as one is whole, the list is returned with the refused ones in it.
    if (whole_ == 0 && !firstRefusal_.isEmpty())
        return Result::Failure(firstRefusal_);
    if (candidates_.isEmpty())
        return Result::Failure(noRecipe);
    return std::move(candidates_);
}

Outcome<QList<Candidate>> ImportFramed(QByteArrayView bytes, const ImportOptions& options,
                                       const FramedDialect& dialect)
{
    const Outcome<SourceLines> source = ReadLines(bytes);
    if (!source)
        return source;
    const QStringList& lines = source.Value().Lines;

    FramedRecipes recipes(dialect.Name, source.Value().EncodingNote);
    qsizetype i = 0;
    while (i < lines.size()) {
        // Lines outside a recipe are skipped until a head line is found.
        const std::optional<char> framing = dialect.Framing(lines[i]);
        if (!framing) {
            ++i;
            continue;
        }
        const qsizetype start = i++;
        Reader reader(dialect);
        bool ended = false;
        for (; i < lines.size(); ++i) {
            if (IsEnd(lines[i], *framing)) {
                ended = true;
                ++i;
                break;
            }
            // The index is left on this head line, so the outer loop starts the next recipe with
            // it.
            if (dialect.Framing(lines[i]))
                break;
            reader.Take(lines[i]);
        }
        // The reader is used in one of two ways: finished for a whole recipe, or asked only for
        // its title when the end line is missing.
        if (ended)
            recipes.Whole(Settle(reader.Finish(), options));
        else
            recipes.CutShort(reader.Title().trimmed(), start,
                             *framing == 'M' ? u"MMMMM"_s : QString(5, QLatin1Char(*framing)), i,
                             lines.size());
    }
    return std::move(recipes).Finish(QString(dialect.NoRecipe));
}

} // namespace text

namespace {

using text::IsQuantity;
using text::StartsStep;

// One ingredient column as the export writes it: quantity in 7 characters,
// a blank, the unit in 2, a blank, then the text.
constexpr qsizetype TextColumn = 11;
// 11 and 28 make 39, the width of the left of two columns, so a line wrapped to this width is not
// taken for two columns when read again.
constexpr qsizetype TextWidth = 28;
// Includes the indent of two blanks. Moving a word of up to 16 characters to the next line leaves
// at least 60 here, enough for Paragraphs to join the lines again.
constexpr qsizetype DirectionsWidth = 76;
// Blanks enough for any column's padding.
constexpr QStringView Blanks = u"           ";

// Compared with their case, since "t" and "T" are separate units.
constexpr std::array Units{"x"_L1,  "sm"_L1, "md"_L1, "lg"_L1, "cn"_L1, "pk"_L1, "pn"_L1, "dr"_L1, "ds"_L1,
                           "ct"_L1, "bn"_L1, "sl"_L1, "ea"_L1, "t"_L1,  "ts"_L1, "T"_L1,  "tb"_L1, "fl"_L1,
                           "c"_L1,  "pt"_L1, "qt"_L1, "ga"_L1, "oz"_L1, "lb"_L1, "ml"_L1, "cb"_L1, "cl"_L1,
                           "dl"_L1, "l"_L1,  "mg"_L1, "cg"_L1, "dg"_L1, "g"_L1,  "kg"_L1};

// A head line: "MMMMM" and five or more dashes, or five or more dashes,
// then the program's name ("Meal-Master", or "Recipe via" another).
std::optional<char> MealMasterFraming(const QString& line)
{
    QStringView rest(line);
    const bool mmmmm = rest.startsWith("MMMMM"_L1);
    if (mmmmm)
        rest = rest.sliced(5);
    // The dashes are asked for after "MMMMM" as well, so a bare "MMMMM", the end line, does not
    // start a recipe.
    if (!rest.startsWith("-----"_L1))
        return std::nullopt;
    // Without one of these names the line may be a section, "MMMMM---FILLING---", and must not
    // start a recipe.
    if (!rest.contains("meal-master"_L1, Qt::CaseInsensitive)
        && !rest.contains("recipe via"_L1, Qt::CaseInsensitive))
        return std::nullopt;
    // The character tells IsEnd which end line to wait for.
    return mmmmm ? 'M' : '-';
}

constexpr text::HeadField MealMasterFields[] = {
    {"Title:"_L1, text::HeadItem::Title},
    {"Categories:"_L1, text::HeadItem::Categories},
    {"Yield:"_L1, text::HeadItem::Yield},
    {"Servings:"_L1, text::HeadItem::Servings},
};
constexpr qsizetype MealMasterUnitWidths[] = {2};

constexpr text::FramedDialect MealMaster{
    "Meal-Master"_L1,
    &MealMasterFraming,
    MealMasterFields,
    MealMasterUnitWidths,
    true,
    {},
    "The file holds no Meal-Master recipe: no line starts a recipe the way \"MMMMM----- Recipe via "
    "Meal-Master\" or \"---------- Recipe via Meal-Master\" does."_L1,
};

// Calls take(line) for each line of `text`, words wrapped to lines of at
// most `width`; a longer word keeps a line alone. No line starts with what
// would read as a new step. `text` is a tidied line, its words parted by
// single blanks, so each line is a piece of it.
template <typename Take>
void ForEachWrappedLine(QStringView text, qsizetype width, const Take& take)
{
    // Most lines fit as they are.
    if (text.size() <= width) {
        if (!text.isEmpty())
            take(text);
        return;
    }
    // The line gathered so far runs from lineStart to lineEnd, without the blank after it.
    qsizetype lineStart = 0;
    qsizetype lineEnd = 0;
    for (qsizetype at = 0; at < text.size();) {
        const qsizetype end = std::find(text.begin() + at, text.end(), u' ') - text.begin();
        const QStringView word = text.sliced(at, end - at);
        // When the word that would start the next line looks like a step ("-" or "2."), it stays
        // on this line, which may then pass the width. Otherwise the import would start a new step
        // there.
        if (lineEnd > lineStart && lineEnd - lineStart + 1 + word.size() > width && !StartsStep(word)) {
            take(text.sliced(lineStart, lineEnd - lineStart));
            lineStart = at;
        }
        lineEnd = end;
        at = end + 1;
    }
    if (lineEnd > lineStart)
        take(text.sliced(lineStart, lineEnd - lineStart));
}

// The first word of `text` and the rest after its blank.
std::pair<QStringView, QStringView> FirstWord(QStringView text)
{
    const qsizetype blank = std::find(text.begin(), text.end(), u' ') - text.begin();
    // With a single word, the rest is empty.
    return blank == text.size() ? std::pair(text, QStringView())
                                : std::pair(text.first(blank), text.sliced(blank + 1));
}

// A tidied ingredient line, "1 1/2 c flour", in its columns: quantity in 7
// characters, a blank, the unit in 2, a blank, then the text wrapped, each
// further line under it after a dash. Appended to `out`, lines ended by CR LF.
void AppendIngredient(QString& out, QStringView line)
{
    // A decimal comma is read, not written: "2," is a count in a list.
    const auto isNumber = [](QStringView word) {
        // A digit or fraction has to be there, as IsQuantity alone also accepts "-" or an empty
        // word.
        return IsQuantity(word) && !word.contains(u',') && std::any_of(word.begin(), word.end(), [](QChar c) {
                   return c.isDigit() || (c >= u'\u00BC' && c <= u'\u00BE');
               });
    };
    // Up to two words of quantity, in 7 characters at most, and a unit
    // after them; only when some text or a unit follows the quantity.
    QStringView quantity;
    QStringView rest = line;
    // For "1 1/2 c flour" the first round takes "1" and the second "1 1/2"; the rest is "c flour".
    for (int words = 0; words < 2 && !rest.isEmpty();) {
        const auto [word, after] = FirstWord(rest);
        if (!isNumber(word))
            break;
        // The quantity so far with the blank inside it, measured from the start of the line. This
        // works because each word is a view into `line`.
        const QStringView next = line.first(word.data() + word.size() - line.data());
        // "10 11/16" has 8 characters, so "10" stays the quantity and "11/16" goes to the text.
        if (next.size() > 7)
            break;
        quantity = next;
        rest = after;
        ++words;
    }
    QStringView unit;
    // A line that is all number, such as "12", is written as text, with the quantity column left
    // empty.
    if (quantity.isEmpty() || rest.isEmpty()) {
        quantity = QStringView();
        rest = line;
    } else if (const auto [word, after] = FirstWord(rest);
               std::find(Units.begin(), Units.end(), word) != Units.end()) {
        unit = word;
        rest = after;
    }
    // The quantity is set to the right and the unit to the left: "1 1/2 c flour" becomes "  1 1/2
    // c  flour".
    out += Blanks.first(7 - std::min<qsizetype>(quantity.size(), 7));
    out += quantity;
    out += u' ';
    out += unit;
    out += Blanks.first(2 - std::min<qsizetype>(unit.size(), 2));
    out += u' ';
    bool first = true;
    ForEachWrappedLine(rest, TextWidth, [&](QStringView wrapped) {
        // True just for the first piece. The later ones start under the text with a dash, which
        // the import reads as a continuation.
        if (!std::exchange(first, false)) {
            out += u"\r\n"_s;
            out += Blanks.first(TextColumn);
            out += u'-';
        }
        out += wrapped;
    });
    // Columns left empty at the line's end are not written.
    qsizetype end = out.size();
    // Stops at the line end before it, so earlier lines are not touched.
    while (end > 0 && (out[end - 1] == u' ' || out[end - 1] == u'\t'))
        --end;
    out.truncate(end);
    out += u"\r\n"_s;
}

} // namespace

Outcome<QList<Candidate>> ImportMealMaster(QByteArrayView bytes, const ImportOptions& options)
{
    return text::ImportFramed(bytes, options, MealMaster);
}

Outcome<QByteArray> MealMasterRecipe(const ExportItem& item)
{
    const RecipeRecord& record = item.Record;
    // The tidied lines of the directions, one after another in one string.
    QString directions;
    directions.reserve(record.Directions.size());
    // Start and length of each line, not views, because `directions` may move in memory while it
    // grows.
    std::vector<std::pair<qsizetype, qsizetype>> paragraphs;
    ForEachTidiedLine(record.Directions, [&](QStringView line) {
        paragraphs.emplace_back(directions.size(), line.size());
        directions += line;
    });
    const auto paragraph = [&](std::pair<qsizetype, qsizetype> at) {
        return QStringView(directions).sliced(at.first, at.second);
    };
    // The first "Serves:" or "Yield:" line is the yield, not a step.
    QString yield;
    for (auto at = paragraphs.begin(); at != paragraphs.end(); ++at) {
        const QStringView line = paragraph(*at);
        // "Serves: 4" is written as the yield "4 servings" and "Yield: 2 loaves" as "2 loaves".
        if (line.startsWith("Serves: "_L1))
            yield = line.sliced(8).toString() + u" servings"_s;
        else if (line.startsWith("Yield: "_L1))
            yield = line.sliced(7).toString();
        else
            continue;
        // Erasing makes the iterator invalid, so the loop has to be left at once. A second such
        // line stays a step.
        paragraphs.erase(at);
        break;
    }
    QString text;
    // Room for the layout around the items, so the text grows only rarely.
    text.reserve(256 + 2 * (record.RecipeName.size() + record.Ingredients.size() + record.Directions.size()));
    text += u"MMMMM----- Recipe via Meal-Master (tm) v8.05\r\n\r\n      Title: "_s;
    text += TidyBlanks(record.RecipeName);
    text += u"\r\n Categories: "_s;
    // Type is used without a test: the item has to have one.
    text += item.Type->DisplayName;
    text += u"\r\n"_s;
    if (!yield.isEmpty()) {
        text += u"      Yield: "_s;
        text += yield;
        text += u"\r\n"_s;
    }
    text += u"\r\n"_s;
    ForEachTidiedLine(record.Ingredients, [&](QStringView line) { AppendIngredient(text, line); });
    text += u"\r\n"_s;
    for (const auto& at : paragraphs) {
        // Two less than the width, for the indent added to each line.
        ForEachWrappedLine(paragraph(at), DirectionsWidth - 2, [&](QStringView line) {
            text += u"  "_s;
            text += line;
            text += u"\r\n"_s;
        });
        // The blank line ends the paragraph, so the import does not join the next one to it.
        text += u"\r\n"_s;
    }
    text += u"MMMMM\r\n\r\n"_s;
    QByteArray bytes;
    // The text is encoded as a whole at the end, so the name, category, ingredients and directions
    // are all checked here.
    if (const std::optional<char32_t> refused = Windows1252::Encode(text, bytes))
        return Outcome<QByteArray>::Failure(
            u"The recipe \"%1\" holds %2, which Meal-Master text in Windows-1252 cannot store."_s.arg(
                record.RecipeName, Windows1252::DescribeCharacter(*refused)));
    return bytes;
}

Outcome<QByteArray> ExportMealMaster(const QList<ExportItem>& items)
{
    // Each recipe on its own; the first that the code page cannot hold, in
    // the items' order, refuses the export.
    std::vector<std::optional<QString>> refusals(std::size_t(items.size()));
    const auto recipeText = [&](qsizetype index) {
        Outcome<QByteArray> bytes = MealMasterRecipe(items[index]);
        if (bytes)
            return std::move(bytes).Value();
        // Each call writes to its own item's slot, so the reason reported does not depend on the
        // order in which the pieces are made.
        refusals[std::size_t(index)] = bytes.Reason();
        // An empty piece fills the place; the joined text is thrown away below once a refusal is
        // found.
        return QByteArray();
    };
    const ExportFraming framing = FramingOf(ExportFormat::MealMaster);
    QByteArray bytes = JoinedPieces(framing.Head, items.size(), framing.Separator, framing.Tail, recipeText);
    for (const std::optional<QString>& refusal : refusals)
        if (refusal)
            return Outcome<QByteArray>::Failure(*refusal);
    return bytes;
}

} // namespace larderwick::formats
