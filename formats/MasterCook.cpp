/*
 * Turns MasterCook files, the text export as well as the .mx2 XML, into recipe candidates. The
 * first byte after a byte order mark and blanks decides: '<' leads to the XML reader, anything
 * else to the text reader. Both fill a ForeignRecipe and, beside it, the servings, yield, sources
 * and notes, and both end in Finish, which settles those into the recipe. The text reader cuts the
 * file at its header lines and takes each recipe in one forward pass. The check that recognises a
 * text export works on raw bytes but shares the header test with that reader.
 */
#include "MasterCook.h"

#include "Foreign.h"
#include "Formats.h"
#include "Windows1252.h"
#include "Xml.h"

#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>

#include <optional>

using namespace Qt::StringLiterals;

namespace larderwick::formats {

namespace {

// What MasterCook keeps beside the recipe that goes into its last lines.
struct Extras {
    QString Servings;
    // From the XML this is quantity, blank and unit, so it may be a lone blank until Finish tidies
    // it.
    QString Yield;
    QStringList Sources;
    QStringList Notes;
};

// The last lines as the other importers give them: notes, then servings
// and yield (the two are apart in MasterCook), times, author and source.
Candidate Finish(ForeignRecipe recipe, const Extras& extras, const ImportOptions& options)
{
    // Notes go in before the "Serves:" line below, so that line comes last in the directions.
    xml::AppendNotes(extras.Notes, recipe.Directions);
    const QString servings = TidyBlanks(extras.Servings);
    // A count of "0" is treated as not given: it becomes neither the yield nor a "Serves:" line.
    const bool counted = !servings.isEmpty() && servings != "0"_L1;
    const QString yield = TidyBlanks(extras.Yield);
    // Servings "4" with yield "2 loaves" gives the yield "2 loaves" and a last line "Serves: 4";
    // servings "4" alone gives the yield "4" and no extra line.
    if (counted && !yield.isEmpty())
        recipe.Directions.append(u"Serves: "_s + servings);
    recipe.Yield = !yield.isEmpty() ? yield : counted ? servings : QString();
    QStringList sources;
    // Sources are compared after tidying, so two that differ just in their blanks are named once,
    // in the order they first came.
    QSet<QString> seen;
    for (const QString& source : extras.Sources)
        if (const QString tidy = TidyBlanks(source); !tidy.isEmpty() && !seen.contains(tidy)) {
            seen.insert(tidy);
            sources.append(tidy);
        }
    recipe.Source = sources.join(u", "_s);
    return Settle(recipe, options);
}

// An ingredient as MasterCook shows it: "1/2 cup flour -- sifted".
QString IngredientLine(const QString& amount, const QString& measure, const QString& text,
                       const QString& preparation = QString())
{
    // Empty parts are left out before joining, so "2", no measure and "eggs" give "2 eggs" with a
    // single blank.
    QStringList parts;
    for (const QString& part : {amount, measure, text})
        if (const QString tidy = TidyBlanks(part); !tidy.isEmpty())
            parts.append(tidy);
    QString line = parts.join(u' ');
    if (const QString tidy = TidyBlanks(preparation); !tidy.isEmpty())
        line += u" -- "_s + tidy;
    return line;
}

// --- The text export ---------------------------------------------------------

bool Blank(QStringView line)
{
    return line.trimmed().isEmpty();
}

// Wants an asterisk at both ends and compares just the start of the tidied words between them, so
// an edition name after "MasterCook" does no harm. The length test comes first because a lone "*"
// would pass as both ends and leave a negative length to slice.
bool IsHeader(QStringView line)
{
    const QStringView trimmed = line.trimmed();
    if (trimmed.size() < 20 || !trimmed.startsWith(u'*') || !trimmed.endsWith(u'*'))
        return false;
    return TidyBlanks(trimmed.sliced(1, trimmed.size() - 2))
        .startsWith("Exported from MasterCook"_L1, Qt::CaseInsensitive);
}

QString Decoded(QByteArrayView bytes)
{
    // MasterCook for Windows wrote its code page; a file that is valid
    // UTF-8 was written or edited since.
    QStringDecoder utf8(QStringDecoder::Utf8);
    // The error flag is set by decoding, so the text has to be decoded before hasError() is asked.
    // Plain ASCII reads the same either way.
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        return Windows1252::Decode(bytes);
    // A byte order mark left in front would stop the first line from starting with an asterisk,
    // and its recipe would be missed.
    return text.startsWith(QChar(0xFEFF)) ? text.sliced(1) : text;
}

// Where the measure and the ingredient columns start, from the dashes under
// the column heading: "--------  ------------  ------------------".
struct Columns {
    // Both are indexes from the start of the line; the amount column starts at 0. DashColumns sees
    // to it that Measure is at least 3 and Text at least Measure + 3, so the widths InColumns
    // works out stay at one or more.
    qsizetype Measure = 0;
    qsizetype Text = 0;
};

std::optional<Columns> DashColumns(QStringView line)
{
    // The line itself has to start with a dash: then trimming takes nothing off its front, and
    // positions in the trimmed text are positions in the line.
    const QStringView trimmed = line.trimmed();
    if (!line.startsWith(u'-') || trimmed.size() < 20)
        return std::nullopt;
    QList<qsizetype> starts;
    for (qsizetype i = 0; i < trimmed.size(); ++i) {
        if (trimmed[i] != u'-' && trimmed[i] != u' ')
            return std::nullopt;
        // A column starts at a dash with a blank or nothing before it. Groups of 8, 12 and 18
        // dashes, two blanks apart, start at 0, 10 and 24, which gives Measure 10 and Text 24.
        if (trimmed[i] == u'-' && (i == 0 || trimmed[i - 1] == u' '))
            starts.append(i);
    }
    // A dotted line "- - - - -" of this length has ten starts or more and is turned away by the
    // count of three.
    if (starts.size() != 3 || starts[1] < 3 || starts[2] < starts[1] + 3)
        return std::nullopt;
    return Columns{starts[1], starts[2]};
}

// True for an empty or blank text too, so that an ingredient without an amount ("salt") still
// counts as one.
bool IsAmount(QStringView text)
{
    for (const QChar c : text)
        if (!(c.isDigit() || c == u'/' || c == u'.' || c == u'-' || c == u' ' || c == u'\u00BC'
              || c == u'\u00BD' || c == u'\u00BE'))
            return false;
    return true;
}

// An ingredient line in the columns, or nothing when the line is none.
std::optional<QString> InColumns(QStringView line, const Columns& columns)
{
    // A line may end before a column starts; that column is then empty.
    const auto part = [&](qsizetype from, qsizetype length) {
        return from < line.size() ? line.mid(from, length) : QStringView();
    };
    // The two characters before the next column are the gap. With Measure 10 and Text 24, the
    // amount is at 0 to 7, the measure at 10 to 21 and the text from 24 on.
    const QStringView amount = part(0, columns.Measure - 2);
    const QStringView measure = part(columns.Measure, columns.Text - columns.Measure - 2);
    const QStringView text = part(columns.Text, -1);
    // This is what tells ingredients from directions: prose has letters where the amount belongs,
    // or runs across the gaps.
    if (!IsAmount(amount) || !Blank(part(columns.Measure - 2, 2)) || !Blank(part(columns.Text - 2, 2)))
        return std::nullopt;
    const QString joined = IngredientLine(amount.toString(), measure.toString(), text.toString());
    if (joined.isEmpty())
        return std::nullopt;
    return joined;
}

// "Recipe By     : Jane": the label and the value.
std::optional<std::pair<QString, QString>> HeadField(QStringView line)
{
    const qsizetype colon = line.indexOf(u':');
    // The colon test comes before front(), which needs a line that is not empty. The limit of 24
    // keeps a sentence with a colon far along from reading as a field.
    if (colon <= 0 || colon > 24 || line.front().isSpace())
        return std::nullopt;
    const QString label = TidyBlanks(line.first(colon));
    for (const QChar c : label)
        if (!c.isLetter() && c != u' ')
            return std::nullopt;
    // Only the first colon parts the line, so the value may hold more: "Serving Size  : 4
    // Preparation Time :0:30" gives "Serving Size" and "4    Preparation Time :0:30".
    return std::pair{label, line.sliced(colon + 1).trimmed().toString()};
}

// Categories stand in columns, two or more blanks apart.
void AddCategories(QStringView text, QStringList& categories)
{
    // A single blank belongs to the name: "Main Dish    Pasta" is the two categories "Main Dish"
    // and "Pasta".
    static const QRegularExpression apart(u"\\s{2,}"_s);
    for (const QString& category : text.trimmed().toString().split(apart, Qt::SkipEmptyParts))
        categories.append(category);
}

// "- - - - - -" before the fields that follow the directions.
bool IsDottedLine(QStringView trimmed)
{
    if (trimmed.size() < 9)
        return false;
    // Dashes stand at even places and blanks at odd ones, so the line must come trimmed. A solid
    // rule of dashes fails at its second character.
    for (qsizetype i = 0; i < trimmed.size(); ++i)
        if (trimmed[i] != (i % 2 == 0 ? u'-' : u' '))
            return false;
    return true;
}

// Finds rules and ornaments such as "* * *", which would otherwise end up among the directions
// when they stand between the fields.
bool OnlyMarks(QStringView trimmed)
{
    for (const QChar c : trimmed)
        if (c != u'*' && c != u'-' && c != u'=' && c != u' ')
            return false;
    return true;
}

QString Unquoted(QString value)
{
    // One pair of quotes is taken off. The size test below keeps a lone quote from counting as
    // both the opening and the closing one.
    value = value.trimmed();
    if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"'))
        value = value.sliced(1, value.size() - 2);
    return value;
}

bool StartsWithWord(QStringView trimmed, QLatin1StringView word)
{
    return trimmed.startsWith(word, Qt::CaseInsensitive);
}

// A field after the directions ("Source:", then its value quoted on the
// lines below).
void TakeTailField(const QString& label, const QString& value, ForeignRecipe& recipe, Extras& extras)
{
    // The order of the tests matters. Labels starting with "t(" are tried for "cook", then for
    // "prep", and the rest of them are dropped further down. A preparation time from the head is
    // kept over one found here. A label that no test knows is kept as a direction, "Label: value".
    const QString lower = label.toLower();
    if (lower == "source"_L1 || lower.startsWith("s("_L1))
        extras.Sources.append(value);
    else if (lower == "yield"_L1)
        extras.Yield = value;
    else if (lower == "start to finish time"_L1)
        recipe.TotalTime = xml::ClockAsDuration(value);
    else if (lower.startsWith("t("_L1) && lower.contains("cook"_L1))
        recipe.CookTime = xml::ClockAsDuration(value);
    else if (lower.startsWith("t("_L1) && lower.contains("prep"_L1) && recipe.PrepTime.isEmpty())
        recipe.PrepTime = xml::ClockAsDuration(value);
    else if (lower == "cuisine"_L1)
        recipe.Cuisines.append(value);
    else if (lower == "description"_L1 || lower == "copyright"_L1 || lower.startsWith("t("_L1)
             || lower.startsWith("ratings"_L1))
        return; // not taken, as the other importers leave them
    else
        recipe.Directions.append(label + u": "_s + value);
}

// `begin` is the header line and `end` the line after the recipe's last. One index runs forward
// through title, head, ingredients and the rest; each stage leaves it at the first line it did not
// take, and the next stage starts there.
Candidate ReadTextRecipe(const QStringList& lines, qsizetype begin, qsizetype end,
                         const ImportOptions& options)
{
    ForeignRecipe recipe;
    Extras extras;
    qsizetype i = begin + 1;
    while (i < end && Blank(lines[i]))
        ++i;
    // The title, unless the export left it out and the head starts at once
    // (a title may hold a colon: "Pasta: Quick").
    static const QStringList HeadLabels{u"recipe by"_s, u"serving size"_s, u"preparation time"_s,
                                        u"categories"_s};
    const std::optional<std::pair<QString, QString>> first = i < end ? HeadField(lines[i]) : std::nullopt;
    if (i < end && (!first || !HeadLabels.contains(first->first.toLower())))
        recipe.Name = lines[i++].trimmed();

    // The head's fields, categories in columns over several lines; then the
    // column heading and its dashes.
    std::optional<Columns> columns;
    // Set by the "Categories" line and kept while indented lines follow it; a blank line or one
    // that starts at the margin clears it.
    bool inCategories = false;
    for (; i < end; ++i) {
        const QString& line = lines[i];
        if (Blank(line)) {
            inCategories = false;
            continue;
        }
        const QString trimmed = TidyBlanks(line);
        // The column heading has no colon, so without this test it would end the head before the
        // dashes are seen.
        if (trimmed.startsWith("Amount Measure"_L1, Qt::CaseInsensitive))
            continue;
        // `columns` is set only when the head ends at the dashes. If it ends at another line, the
        // ingredient stage is skipped and the rest is read as directions.
        if ((columns = DashColumns(line))) {
            ++i;
            break;
        }
        if (inCategories && line.front().isSpace()) {
            AddCategories(line, recipe.Categories);
            continue;
        }
        inCategories = false;
        const std::optional<std::pair<QString, QString>> field = HeadField(line);
        // The line is not used up: it is read again below as a direction. A field with an unknown
        // label is treated the same way.
        if (!field)
            break;
        const QString label = field->first.toLower();
        if (label == "recipe by"_L1) {
            if (!field->second.isEmpty())
                recipe.Authors.append(field->second);
        } else if (label == "serving size"_L1) {
            // The servings and the preparation time may share a line: "4    Preparation Time
            // :0:30" gives "4" and "0:30".
            static const QRegularExpression serving(u"^(\\S*)\\s*(?:Preparation Time\\s*:\\s*(\\S*))?"_s,
                                                    QRegularExpression::CaseInsensitiveOption);
            const QRegularExpressionMatch match = serving.match(field->second);
            extras.Servings = match.captured(1);
            recipe.PrepTime = xml::ClockAsDuration(match.captured(2));
        } else if (label == "preparation time"_L1) {
            recipe.PrepTime = xml::ClockAsDuration(field->second);
        } else if (label == "categories"_L1) {
            AddCategories(field->second, recipe.Categories);
            inCategories = true;
        } else {
            break;
        }
    }

    // The ingredients, in the columns the dashes set; a blank line ends them
    // unless an ingredient follows it.
    if (columns) {
        for (; i < end; ++i) {
            if (Blank(lines[i])) {
                // Looks past the run of blank lines. If the next line with text fits the columns,
                // the index is set one before it, as the loop's own step then lands on it.
                qsizetype next = i + 1;
                while (next < end && Blank(lines[next]))
                    ++next;
                if (next < end && InColumns(lines[next], *columns)) {
                    i = next - 1;
                    continue;
                }
                break;
            }
            const std::optional<QString> ingredient = InColumns(lines[i], *columns);
            if (!ingredient)
                break;
            recipe.Ingredients.append(*ingredient);
        }
    }

    // The directions, a paragraph a line, then the fields after the dotted
    // line: nutrition (not taken), notes, and labelled values.
    enum class Part { Directions, Fields, Nutrition, Notes };
    // The dotted line leads to Fields from any part. A nutrition heading leads to Nutrition, which
    // lasts until a blank line; Notes run on over blank lines.
    Part part = Part::Directions;
    // Not empty while a field is open and its value lines are being gathered.
    QString label;
    QStringList value;
    // Closes the open field: `Source:` followed by `"Farm Book"` hands over "Source" and "Farm
    // Book". Without an open field it does nothing, so it may be called for any line.
    const auto takeField = [&] {
        if (!label.isEmpty())
            TakeTailField(label, TidyBlanks(value.join(u' ')), recipe, extras);
        label.clear();
        value.clear();
    };
    for (; i < end; ++i) {
        const QString& line = lines[i];
        const QString trimmed = line.trimmed();
        // The open field goes on as long as its lines are indented or start with a quote. A dotted
        // line ends it even when indented.
        if (!label.isEmpty() && !trimmed.isEmpty() && !IsDottedLine(trimmed)
            && (line.front().isSpace() || trimmed.startsWith(u'"'))) {
            value.append(Unquoted(trimmed));
            continue;
        }
        // This line is not part of the value, so the field is closed before the line is read for
        // itself.
        takeField();
        if (trimmed.isEmpty()) {
            if (part == Part::Nutrition)
                part = Part::Fields;
            continue;
        }
        if (IsDottedLine(trimmed)) {
            part = Part::Fields;
            continue;
        }
        if (StartsWithWord(trimmed, "Per Serving"_L1) || StartsWithWord(trimmed, "Exchanges:"_L1)) {
            part = Part::Nutrition;
            continue;
        }
        if (part == Part::Nutrition || StartsWithWord(trimmed, "Nutr. Assoc."_L1))
            continue;
        static const QRegularExpression notes(u"^NOTES\\s*:\\s*"_s);
        // The heading is matched in capitals only. Text on the same line becomes the first note.
        if (const QRegularExpressionMatch match = notes.match(trimmed); match.hasMatch()) {
            part = Part::Notes;
            if (const QString text = trimmed.sliced(match.capturedLength()); !text.isEmpty())
                extras.Notes.append(text);
            continue;
        }
        if (part == Part::Notes) {
            extras.Notes.append(trimmed);
            continue;
        }
        // "Source:" with its value quoted on the line below, before or after
        // the dotted line.
        if (trimmed.endsWith(u':') && trimmed.size() > 1 && !line.front().isSpace() && i + 1 < end
            && lines[i + 1].trimmed().startsWith(u'"')) {
            // Trimmed again for "Source :", with a blank before the colon. The label cannot come
            // out empty here, which matters because an empty label means that no field is open.
            label = trimmed.chopped(1).trimmed();
            continue;
        }
        if (part == Part::Fields && (OnlyMarks(trimmed) || StartsWithWord(trimmed, "Ratings"_L1)))
            continue;
        // What no test above has claimed is kept as a direction, after the dotted line too.
        recipe.Directions.append(trimmed);
    }
    // A field whose value runs to the recipe's last line is still open here.
    takeField();
    return Finish(std::move(recipe), extras, options);
}

Outcome<QList<Candidate>> ImportText(QByteArrayView bytes, const ImportOptions& options)
{
    QString text = Decoded(bytes);
    // CR LF has to go first: replacing each CR by itself would make two line ends of it, and the
    // false blank lines would cut off categories and field values.
    text.replace(u"\r\n"_s, u"\n"_s);
    text.replace(u'\r', u'\n');
    const QStringList lines = text.split(u'\n');
    QList<qsizetype> headers;
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (IsHeader(lines[i]))
            headers.append(i);
    if (headers.isEmpty())
        return Outcome<QList<Candidate>>::Failure(
            u"The file holds no MasterCook recipe: no line reads \"* Exported from MasterCook *\" as the "
            u"text "
            "export starts each one, and it is not MasterCook XML (<mx2>)."_s);
    QList<Candidate> candidates;
    // A recipe runs from its header to the next one, or to the end of the file. Lines before the
    // first header are not read.
    for (qsizetype h = 0; h < headers.size(); ++h)
        candidates.append(ReadTextRecipe(lines, headers[h],
                                         h + 1 < headers.size() ? headers[h + 1] : lines.size(), options));
    return candidates;
}

// --- The XML (.mx2) ----------------------------------------------------------

Candidate SettleXml(const xml::Element& rcpe, const ImportOptions& options)
{
    ForeignRecipe recipe;
    Extras extras;
    recipe.Name = rcpe.Attribute(u"name");
    if (const QString author = rcpe.Attribute(u"author"); !author.trimmed().isEmpty())
        recipe.Authors.append(author);
    const auto addSteps = [&](const xml::Element& steps) {
        for (const xml::Element* step : steps.All(u"DirT"))
            recipe.Directions.append(step->AllText());
    };
    // Not taken: RTxt (the recipe again, as text), Nutr, Desc, CpyR, the
    // ratings and the links to nutrition data.
    for (const xml::Element& child : rcpe.Children) {
        const QString& name = child.Name;
        if (name == "CatS"_L1) {
            for (const xml::Element* category : child.All(u"CatT"))
                recipe.Categories.append(category->AllText());
        } else if (name == "IngR"_L1) {
            recipe.Ingredients.append(IngredientLine(child.Attribute(u"qty"), child.Attribute(u"unit"),
                                                     child.Attribute(u"name"), child.TextOf(u"IPrp")));
        } else if (name == "DirS"_L1) {
            addSteps(child);
        } else if (name == "DirT"_L1) {
            recipe.Directions.append(child.AllText());
        } else if (name == "Serv"_L1) {
            extras.Servings = child.Attribute(u"qty");
        } else if (name == "Yield"_L1) {
            // Either half may be missing; Finish tidies away the blank left over.
            extras.Yield = child.Attribute(u"qty") + u' ' + child.Attribute(u"unit");
        } else if (name == "PrpT"_L1) {
            recipe.PrepTime = xml::ClockAsDuration(child.Attribute(u"elapsed"));
        } else if (name == "TTim"_L1) {
            recipe.TotalTime = xml::ClockAsDuration(child.Attribute(u"elapsed"));
        } else if (name == "AltT"_L1) {
            // A label with "cook" sets the cooking time. One with "prep" counts only while no
            // preparation time is known, and a PrpT element that comes later replaces it.
            const QString label = child.Attribute(u"label").toLower();
            if (label.contains("cook"_L1))
                recipe.CookTime = xml::ClockAsDuration(child.Attribute(u"elapsed"));
            else if (label.contains("prep"_L1) && recipe.PrepTime.isEmpty())
                recipe.PrepTime = xml::ClockAsDuration(child.Attribute(u"elapsed"));
        } else if (name == "Srce"_L1) {
            extras.Sources.append(child.AllText());
        } else if (name == "AltS"_L1) {
            extras.Sources.append(child.Attribute(u"source"));
        } else if (name == "Note"_L1) {
            extras.Notes.append(child.AllText());
        }
    }
    return Finish(std::move(recipe), extras, options);
}

} // namespace

// Looks for the words first and only then for the line around them, so a large file of another
// kind is not split into lines.
bool LooksLikeMasterCookText(QByteArrayView bytes)
{
    // The header is a short line (ended by LF, CR LF or a Mac's CR): each
    // look stays within a few hundred bytes of where its words are.
    constexpr qsizetype Reach = 256;
    const auto breaks = [](char c) { return c == '\n' || c == '\r'; };
    // Lowering keeps the length, so positions found here hold in `bytes` as well.
    const QByteArray lower = bytes.toByteArray().toLower();
    for (qsizetype at = lower.indexOf("exported from"); at >= 0;
         at = lower.indexOf("exported from", at + 1)) {
        qsizetype start = at;
        while (start > 0 && at - start < Reach && !breaks(lower[start - 1]))
            --start;
        qsizetype end = at;
        while (end < lower.size() && end - at < Reach && !breaks(lower[end]))
            ++end;
        // The walk stopped at its reach and not at a line break, so the line is too long for a
        // header. The search goes on with the next hit.
        if ((start > 0 && !breaks(lower[start - 1])) || (end < lower.size() && !breaks(lower[end])))
            continue;
        // Latin-1 gives one character for each byte and cannot fail, and the words looked for are
        // ASCII, so the code page need not be known yet.
        if (IsHeader(QString::fromLatin1(bytes.sliced(start, end - start))))
            return true;
    }
    return false;
}

Outcome<QList<Candidate>> ImportMasterCook(QByteArrayView bytes, const ImportOptions& options)
{
    if (const std::optional<QString> refused = RefuseSource(bytes))
        return Outcome<QList<Candidate>>::Failure(*refused);
    // The mark is skipped only for this look, since trimming would not remove it; the readers get
    // the bytes whole.
    QByteArrayView start = bytes.startsWith("\xEF\xBB\xBF") ? bytes.sliced(3) : bytes;
    if (!start.trimmed().startsWith('<'))
        return ImportText(bytes, options);
    const xml::Layout layout{u"MasterCook XML"_s,
                             {u"mx2"_s},
                             u"RcpE"_s,
                             [](const xml::Element& rcpe) { return rcpe.Attribute(u"name"); },
                             [&options](const xml::Element& rcpe) { return SettleXml(rcpe, options); }};
    return xml::ReadRecipes(bytes, layout);
}

} // namespace larderwick::formats
