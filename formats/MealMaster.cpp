#include "Foreign.h"
#include "Formats.h"
#include "Pieces.h"
#include "Windows1252.h"

#include <QStringDecoder>

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

using namespace Qt::StringLiterals;

namespace larderwick::formats {

namespace {

// One ingredient column: quantity in 7 characters, a blank, the unit in 2,
// a blank, then the text; a second column starts at 41.
constexpr qsizetype UnitColumn = 8;
constexpr qsizetype TextColumn = 11;
constexpr qsizetype SecondColumn = 41;
constexpr qsizetype TextWidth = 28;
constexpr qsizetype DirectionsWidth = 76;
// A wrapped paragraph's lines run close to the width; a shorter one ended
// its paragraph.
constexpr qsizetype WrappedLineLength = 60;

constexpr std::array Units{"x"_L1,  "sm"_L1, "md"_L1, "lg"_L1, "cn"_L1, "pk"_L1, "pn"_L1, "dr"_L1, "ds"_L1,
                           "ct"_L1, "bn"_L1, "sl"_L1, "ea"_L1, "t"_L1,  "ts"_L1, "T"_L1,  "tb"_L1, "fl"_L1,
                           "c"_L1,  "pt"_L1, "qt"_L1, "ga"_L1, "oz"_L1, "lb"_L1, "ml"_L1, "cb"_L1, "cl"_L1,
                           "dl"_L1, "l"_L1,  "mg"_L1, "cg"_L1, "dg"_L1, "g"_L1,  "kg"_L1};

enum class Framing { Mmmmm, Dashes };

QString RightTrimmed(const QString& line)
{
    qsizetype end = line.size();
    while (end > 0 && (line[end - 1] == u' ' || line[end - 1] == u'\t'))
        --end;
    return line.left(end);
}

bool OnlyDashes(QStringView text)
{
    if (text.size() < 5)
        return false;
    for (const QChar c : text)
        if (c != u'-')
            return false;
    return true;
}

std::optional<Framing> Header(const QString& line)
{
    const QString trimmed = RightTrimmed(line);
    const bool mmmmm = trimmed.startsWith("MMMMM-----"_L1);
    const bool dashes = trimmed.startsWith("----------"_L1);
    if (!mmmmm && !dashes)
        return std::nullopt;
    if (!trimmed.contains("meal-master"_L1, Qt::CaseInsensitive)
        && !trimmed.contains("recipe via"_L1, Qt::CaseInsensitive))
        return std::nullopt;
    return mmmmm ? Framing::Mmmmm : Framing::Dashes;
}

bool IsEnd(const QString& line, Framing framing)
{
    const QString trimmed = RightTrimmed(line);
    return framing == Framing::Mmmmm ? trimmed == "MMMMM"_L1 : OnlyDashes(trimmed);
}

// "MMMMM-----FILLING-----" or "-----FILLING-----": the name, or nothing.
std::optional<QString> Section(const QString& line, Framing framing)
{
    QString text = RightTrimmed(line);
    if (framing == Framing::Mmmmm) {
        if (!text.startsWith("MMMMM-"_L1))
            return std::nullopt;
        text = text.sliced(5);
    } else if (!text.startsWith("-----"_L1)) {
        return std::nullopt;
    }
    qsizetype start = 0, end = text.size();
    while (start < end && (text[start] == u'-' || text[start] == u' '))
        ++start;
    while (end > start && (text[end - 1] == u'-' || text[end - 1] == u' '))
        --end;
    return text.sliced(start, end - start);
}

bool IsQuantity(QStringView text)
{
    for (const QChar c : text)
        if (!(c.isDigit() || c == u'/' || c == u'.' || c == u'-' || c == u' ' || c == u'\u00BC'
              || c == u'\u00BD' || c == u'\u00BE'))
            return false;
    return true;
}

bool IsUnit(QStringView text)
{
    for (const QChar c : text)
        if (!c.isLetter())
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

std::optional<Ingredient> ParseColumn(QStringView column)
{
    const auto at = [&](qsizetype from, qsizetype length) {
        return from < column.size() ? column.mid(from, length) : QStringView();
    };
    const QStringView quantity = at(0, 7), unit = at(UnitColumn, 2), text = at(TextColumn, -1);
    if (!IsQuantity(quantity) || !Blank(at(7, 1)) || !IsUnit(unit.trimmed()) || !Blank(at(10, 1)))
        return std::nullopt;
    Ingredient ingredient{quantity.trimmed().toString(), unit.trimmed().toString(),
                          text.trimmed().toString()};
    if (ingredient.Quantity.isEmpty() && ingredient.Text.isEmpty())
        return std::nullopt;
    return ingredient;
}

// One line of one or two columns; nothing when it is no ingredient line.
std::optional<std::pair<std::optional<Ingredient>, std::optional<Ingredient>>> ParseIngredientLine(
    const QString& raw)
{
    const QString line = RightTrimmed(raw);
    if (line.size() > SecondColumn && Blank(QStringView(line).mid(SecondColumn - 2, 2))) {
        const std::optional<Ingredient> right = ParseColumn(QStringView(line).sliced(SecondColumn));
        const QStringView leftPart = QStringView(line).left(SecondColumn - 2);
        const std::optional<Ingredient> left = ParseColumn(leftPart);
        if (right && (left || Blank(leftPart)))
            return std::pair{left, right};
    }
    if (const std::optional<Ingredient> single = ParseColumn(line))
        return std::pair{single, std::optional<Ingredient>()};
    return std::nullopt;
}

bool StartsStep(QStringView line)
{
    if (line.startsWith(u'-') || line.startsWith(u'*') || line.startsWith(u'\u2022'))
        return true;
    qsizetype i = 0;
    while (i < line.size() && line[i].isDigit())
        ++i;
    return i > 0 && i < line.size() && (line[i] == u'.' || line[i] == u')');
}

QString Value(const QString& line, QLatin1StringView label)
{
    const QString trimmed = line.trimmed();
    return trimmed.startsWith(label, Qt::CaseInsensitive) ? trimmed.sliced(label.size()).trimmed()
                                                          : QString();
}

QString Decoded(QByteArrayView bytes)
{
    // The format predates Unicode; files are 8-bit, and this program writes
    // Windows-1252. A file that is valid UTF-8 was written by a newer tool.
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text.startsWith(QChar(0xFEFF)) ? text.sliced(1) : text;
    return Windows1252::Decode(bytes);
}

struct Parsed {
    std::optional<ForeignRecipe> Recipe;
    QString Refusal;
};

class Reader {
public:
    explicit Reader(Framing framing) : framing_(framing) {}

    void Take(const QString& line)
    {
        switch (phase_) {
        case Phase::Head:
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
        Flush();
        return std::move(recipe_);
    }

    const QString& Title() const { return recipe_.Name; }

private:
    enum class Phase { Head, Ingredients, Directions };

    bool TakeHeadField(const QString& line)
    {
        const QString trimmed = line.trimmed();
        if (trimmed.startsWith("Title:"_L1, Qt::CaseInsensitive)) {
            recipe_.Name = Value(line, "Title:"_L1);
            return true;
        }
        if (trimmed.startsWith("Categories:"_L1, Qt::CaseInsensitive)) {
            for (const QString& category : Value(line, "Categories:"_L1).split(u',', Qt::SkipEmptyParts))
                if (!category.trimmed().isEmpty())
                    recipe_.Categories.append(category.trimmed());
            return true;
        }
        if (trimmed.startsWith("Yield:"_L1, Qt::CaseInsensitive)) {
            recipe_.Yield = Value(line, "Yield:"_L1);
            return true;
        }
        if (trimmed.startsWith("Servings:"_L1, Qt::CaseInsensitive)) {
            recipe_.Yield = Value(line, "Servings:"_L1) + u" servings"_s;
            return true;
        }
        return false;
    }

    bool TakeIngredient(const QString& line)
    {
        if (Blank(line)) {
            Flush();
            return true;
        }
        if (const std::optional<QString> section = Section(line, framing_)) {
            Flush();
            if (!section->isEmpty())
                recipe_.Ingredients.append(*section);
            return true;
        }
        const auto parsed = ParseIngredientLine(line);
        if (!parsed)
            return false;
        Add(left_, parsed->first);
        Add(right_, parsed->second);
        return true;
    }

    void Add(QList<Ingredient>& column, const std::optional<Ingredient>& ingredient)
    {
        if (!ingredient)
            return;
        if (ingredient->Continues()) {
            const QString more = ingredient->Text.sliced(1).trimmed();
            if (!column.isEmpty()) {
                column.back().Text += u' ' + more;
                return;
            }
            if (&column == &right_ && !left_.isEmpty()) {
                left_.back().Text += u' ' + more;
                return;
            }
            if (!recipe_.Ingredients.isEmpty()) {
                recipe_.Ingredients.back() += u' ' + more;
                return;
            }
        }
        column.append(*ingredient);
    }

    // Two columns read down the left one, then down the right one.
    void Flush()
    {
        for (const Ingredient& ingredient : left_)
            recipe_.Ingredients.append(ingredient.Line());
        for (const Ingredient& ingredient : right_)
            recipe_.Ingredients.append(ingredient.Line());
        left_.clear();
        right_.clear();
    }

    void TakeDirection(const QString& raw)
    {
        const QString line = RightTrimmed(raw);
        if (Blank(line)) {
            previousLength_ = 0;
            return;
        }
        if (const std::optional<QString> section = Section(line, framing_)) {
            if (!section->isEmpty())
                recipe_.Directions.append(*section);
            previousLength_ = 0;
            return;
        }
        const QString text = line.trimmed();
        if (previousLength_ >= WrappedLineLength && !StartsStep(text))
            recipe_.Directions.back() += u' ' + text;
        else
            recipe_.Directions.append(text);
        previousLength_ = line.size();
    }

    Framing framing_;
    Phase phase_ = Phase::Head;
    ForeignRecipe recipe_;
    QList<Ingredient> left_;
    QList<Ingredient> right_;
    qsizetype previousLength_ = 0;
};

// Words wrapped to lines of at most `width`; a longer word keeps a line
// alone. No line starts with what would read as a new step.
QStringList Wrapped(QStringView text, qsizetype width)
{
    QStringList lines;
    QString current;
    for (const QStringView word : text.split(u' ', Qt::SkipEmptyParts)) {
        if (!current.isEmpty() && current.size() + 1 + word.size() > width && !StartsStep(word)) {
            lines.append(current);
            current.clear();
        }
        if (!current.isEmpty())
            current += u' ';
        current += word;
    }
    if (!current.isEmpty())
        lines.append(current);
    return lines;
}

// "1 1/2 c flour" into its columns, when it starts with a quantity.
Ingredient Columns(const QString& line)
{
    QStringList words = line.split(u' ');
    Ingredient ingredient;
    qsizetype taken = 0;
    QString quantity;
    const auto isNumber = [](const QString& word) {
        return IsQuantity(word) && std::any_of(word.begin(), word.end(), [](QChar c) {
                   return c.isDigit() || (c >= u'\u00BC' && c <= u'\u00BE');
               });
    };
    while (taken < words.size() && taken < 2 && isNumber(words[taken])) {
        const QString next = quantity.isEmpty() ? words[taken] : quantity + u' ' + words[taken];
        if (next.size() > 7)
            break;
        quantity = next;
        ++taken;
    }
    if (taken > 0 && taken < words.size()) {
        ingredient.Quantity = quantity;
        for (const QLatin1StringView unit : Units)
            if (words[taken] == unit) {
                ingredient.Unit = words[taken];
                ++taken;
                break;
            }
    } else {
        taken = 0;
    }
    ingredient.Text = words.sliced(taken).join(u' ');
    return ingredient;
}

QString IngredientLines(const QString& line)
{
    const Ingredient ingredient = Columns(line);
    QStringList text = Wrapped(ingredient.Text, TextWidth);
    if (text.isEmpty())
        text.append(QString());
    QString out =
        ingredient.Quantity.rightJustified(7) + u' ' + ingredient.Unit.leftJustified(2) + u' ' + text.first();
    for (qsizetype i = 1; i < text.size(); ++i)
        out += u'\n' + QString(TextColumn, u' ') + u'-' + text[i];
    return RightTrimmed(out) + u'\n';
}

} // namespace

Outcome<QList<Candidate>> ImportMealMaster(QByteArrayView bytes, const ImportOptions& options)
{
    using Result = Outcome<QList<Candidate>>;
    if (const std::optional<QString> refused = RefuseSource(bytes))
        return Result::Failure(*refused);
    QString text = Decoded(bytes);
    text.replace(u"\r\n"_s, u"\n"_s);
    text.replace(u'\r', u'\n');
    const QStringList lines = text.split(u'\n');

    // A recipe cut short is refused alone; the others are whole.
    QList<Candidate> candidates;
    QString firstRefusal;
    qsizetype whole = 0;
    qsizetype i = 0;
    while (i < lines.size()) {
        const std::optional<Framing> framing = Header(lines[i]);
        if (!framing) {
            ++i;
            continue;
        }
        const qsizetype start = i++;
        Reader reader(*framing);
        bool ended = false;
        for (; i < lines.size(); ++i) {
            if (IsEnd(lines[i], *framing)) {
                ended = true;
                ++i;
                break;
            }
            if (Header(lines[i]))
                break;
            reader.Take(lines[i]);
        }
        if (!ended) {
            const QString end = *framing == Framing::Mmmmm ? u"MMMMM"_s : u"-----"_s;
            const QString where = i < lines.size() ? u"before the next recipe at line %1"_s.arg(i + 1)
                                                   : u"before the file ends"_s;
            Candidate refused;
            refused.Record.RecipeName = reader.Title().trimmed();
            refused.Refusal =
                u"The Meal-Master recipe \"%1\" (from line %2) has no end line \"%3\" %4: the "
                "file seems cut short. If the recipe is whole, add the end line and import "
                "again."_s.arg(refused.Record.RecipeName, QString::number(start + 1), end, where);
            if (firstRefusal.isEmpty())
                firstRefusal = refused.Refusal;
            candidates.append(std::move(refused));
            continue;
        }
        candidates.append(Settle(reader.Finish(), options));
        ++whole;
    }
    if (whole == 0 && !firstRefusal.isEmpty())
        return Result::Failure(firstRefusal);
    if (candidates.isEmpty())
        return Result::Failure(
            u"The file holds no Meal-Master recipe: no line starts a recipe the way "
            "\"MMMMM----- Recipe via Meal-Master\" or \"---------- Recipe via Meal-Master\" "
            "does."_s);
    return candidates;
}

Outcome<QByteArray> MealMasterRecipe(const ExportItem& item)
{
    const RecipeRecord& record = item.Record;
    QStringList directions = TidiedLines(record.Directions);
    QString yield;
    for (qsizetype i = 0; i < directions.size(); ++i) {
        if (directions[i].startsWith("Serves: "_L1))
            yield = directions[i].sliced(8) + u" servings"_s;
        else if (directions[i].startsWith("Yield: "_L1))
            yield = directions[i].sliced(7);
        else
            continue;
        directions.removeAt(i);
        break;
    }
    QString text;
    // Room for the layout around the items, so the text grows only rarely.
    text.reserve(256 + 2 * (record.RecipeName.size() + record.Ingredients.size() + record.Directions.size()));
    text += u"MMMMM----- Recipe via Meal-Master (tm) v8.05\n\n"_s;
    text += u"      Title: "_s
        + TidyBlanks(QString(record.RecipeName).replace(u'\r', u' ').replace(u'\n', u' ')) + u'\n';
    text += u" Categories: "_s + QString(item.Type->DisplayName) + u'\n';
    if (!yield.isEmpty())
        text += u"      Yield: "_s + yield + u'\n';
    text += u'\n';
    for (const QString& line : TidiedLines(record.Ingredients))
        text += IngredientLines(line);
    text += u'\n';
    for (const QString& paragraph : directions) {
        for (const QString& line : Wrapped(paragraph, DirectionsWidth - 2)) {
            text += u"  "_s;
            text += line;
            text += u'\n';
        }
        text += u'\n';
    }
    text += u"MMMMM\n\n"_s;
    text.replace(u'\n', u"\r\n"_s);
    QByteArray bytes;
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
        refusals[std::size_t(index)] = bytes.Reason();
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
