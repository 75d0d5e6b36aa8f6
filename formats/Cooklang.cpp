#include "Foreign.h"
#include "Formats.h"
#include "Pieces.h"
#include "Windows1252.h"

#include <QRegularExpression>
#include <QStringDecoder>

#include <optional>

using namespace Qt::StringLiterals;

// Cooklang: a recipe is its steps, paragraphs of text in which @name{2%cups}
// marks an ingredient, #name{} a piece of cookware and ~{10%minutes} a
// timer; ">> key: value" lines or YAML front matter give its metadata, "--"
// starts a comment to the end of the line and "[- ... -]" one of any length.
// A backslash before a character of the markup makes it plain text.
namespace larderwick::formats {

namespace {

// The text without blanks at its ends: spaces, tabs and control characters,
// as an import tidies them; a non-breaking space is text and stays.
QString Blankless(QStringView text)
{
    const auto blank = [](QChar c) {
        return c.unicode() <= 0x20 || (c.unicode() >= 0x7F && c.unicode() < 0xA0);
    };
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && blank(text[first]))
        ++first;
    while (last > first && blank(text[last - 1]))
        --last;
    return text.sliced(first, last - first).toString();
}

bool Escapable(QChar c)
{
    return QStringView(u"\\@#~{}-[=>").contains(c);
}

QString Unescaped(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'\\' && i + 1 < text.size() && Escapable(text[i + 1]))
            ++i;
        out += text[i];
    }
    return out;
}

// The lines with the comments taken out, escapes kept; a line that held
// only a comment is left out, so it ends no step.
QStringList Uncommented(const QStringList& lines)
{
    QStringList out;
    bool inBlock = false;
    for (const QString& line : lines) {
        QString kept;
        bool commented = inBlock;
        for (qsizetype i = 0; i < line.size(); ++i) {
            const QChar c = line[i];
            const QChar next = i + 1 < line.size() ? line[i + 1] : QChar();
            if (inBlock) {
                if (c == u'-' && next == u']') {
                    inBlock = false;
                    ++i;
                }
                continue;
            }
            if (c == u'\\' && Escapable(next)) {
                kept += c;
                kept += next;
                ++i;
            } else if (c == u'-' && next == u'-') {
                commented = true;
                break;
            } else if (c == u'[' && next == u'-') {
                inBlock = commented = true;
                ++i;
            } else {
                kept += c;
            }
        }
        if (!commented || !Blankless(kept).isEmpty())
            out.append(kept);
    }
    return out;
}

struct Ingredient {
    QString Name;
    QString Quantity;
    QString Unit;
    QString Note;

    QString Line() const
    {
        QStringList parts;
        for (const QString* part : {&Quantity, &Unit, &Name})
            if (!part->isEmpty())
                parts.append(*part);
        QString line = parts.join(u' ');
        if (!Note.isEmpty())
            line += u" ("_s + Note + u')';
        return line;
    }
};

struct Mention {
    Ingredient Item;
    qsizetype End = 0;
};

// Where the next "}" or ")" of a line is, for mentions read from left to
// right: looked for again only once passed, so that a line of many open
// braces is read in one pass.
class Closings {
public:
    explicit Closings(QStringView line) : line_(line) {}
    qsizetype After(QChar c, qsizetype from)
    {
        Slot& slot = c == u'}' ? brace_ : paren_;
        if (!slot.Known || (slot.At >= 0 && slot.At <= from)) {
            slot.At = line_.indexOf(c, from + 1);
            slot.Known = true;
        }
        return slot.At > from ? slot.At : -1;
    }

private:
    struct Slot {
        bool Known = false;
        qsizetype At = -1;
    };
    QStringView line_;
    Slot brace_;
    Slot paren_;
};

// The mention of an ingredient, cookware or timer at `at` (its @, # or ~),
// or none when the sign is plain text there.
std::optional<Mention> MentionAt(QStringView line, qsizetype at, Closings& closings)
{
    const QChar sign = line[at];
    const qsizetype start = at + 1;
    // A name of several words runs to its braces, which come before any
    // other mention.
    qsizetype brace = -1;
    for (qsizetype i = start; i < line.size(); ++i) {
        const QChar c = line[i];
        if (c == u'\\' && i + 1 < line.size() && Escapable(line[i + 1])) {
            ++i;
            continue;
        }
        if (c == u'{')
            brace = i;
        if (c == u'{' || c == u'}' || c == u'@' || c == u'#' || c == u'~')
            break;
    }
    Mention mention;
    if (brace >= 0) {
        const qsizetype close = closings.After(u'}', brace);
        if (close < 0)
            return std::nullopt;
        mention.Item.Name = Blankless(Unescaped(line.sliced(start, brace - start)));
        if (mention.Item.Name.isEmpty() && sign != u'~')
            return std::nullopt;
        const QStringView amount = line.sliced(brace + 1, close - brace - 1);
        const qsizetype percent = amount.indexOf(u'%');
        QString quantity = Blankless(Unescaped(percent < 0 ? amount : amount.first(percent)));
        // "=" fixes an amount when the recipe is scaled; this program does not scale.
        if (quantity.startsWith(u'='))
            quantity = Blankless(QStringView(quantity).sliced(1));
        mention.Item.Quantity = quantity;
        if (percent >= 0)
            mention.Item.Unit = Blankless(Unescaped(amount.sliced(percent + 1)));
        mention.End = close + 1;
    } else {
        if (sign == u'~')
            return std::nullopt;
        qsizetype end = start;
        while (end < line.size()
               && (line[end].isLetterOrNumber() || line[end] == u'_'
                   || (line[end] == u'-' && end + 1 < line.size() && line[end + 1].isLetterOrNumber())))
            ++end;
        // A single word is a name: "#1" or "@ home" marks nothing.
        if (end == start || !line[start].isLetter())
            return std::nullopt;
        mention.Item.Name = line.sliced(start, end - start).toString();
        mention.End = end;
    }
    // A note on how the ingredient is prepared: @onion{1}(chopped).
    if (sign == u'@' && mention.End < line.size() && line[mention.End] == u'(') {
        if (const qsizetype close = closings.After(u')', mention.End); close > 0) {
            mention.Item.Note = Blankless(Unescaped(line.sliced(mention.End + 1, close - mention.End - 1)));
            mention.End = close + 1;
        }
    }
    return mention;
}

struct Step {
    QString Text;
    QList<Ingredient> Ingredients;
    // The line is one ingredient and nothing else: a list of such lines is
    // the ingredient list, not a step.
    bool OnlyIngredient = false;
};

Step ReadLine(QStringView line)
{
    Step step;
    Closings closings(line);
    qsizetype mentions = 0;
    bool otherText = false;
    for (qsizetype i = 0; i < line.size();) {
        const QChar c = line[i];
        if (c == u'\\' && i + 1 < line.size() && Escapable(line[i + 1])) {
            step.Text += line[i + 1];
            otherText = true;
            i += 2;
            continue;
        }
        if (c == u'@' || c == u'#' || c == u'~') {
            if (const std::optional<Mention> mention = MentionAt(line, i, closings)) {
                const Ingredient& item = mention->Item;
                if (c == u'@') {
                    step.Text += item.Name;
                    step.Ingredients.append(item);
                    ++mentions;
                } else if (c == u'#') {
                    step.Text += item.Name;
                    otherText = true;
                } else {
                    const QString time = Blankless(QStringList{item.Quantity, item.Unit}.join(u' '));
                    step.Text += time.isEmpty() ? item.Name : time;
                    otherText = true;
                }
                i = mention->End;
                continue;
            }
        }
        if (!c.isSpace())
            otherText = true;
        step.Text += c;
        ++i;
    }
    step.OnlyIngredient = mentions == 1 && !otherText;
    return step;
}

QString Unquoted(QString value)
{
    value = Blankless(value);
    if (value.size() >= 2 && (value.startsWith(u'"') || value.startsWith(u'\'')) && value.endsWith(value[0]))
        value = value.sliced(1, value.size() - 2);
    return value;
}

// Metadata as ForeignRecipe's fields; other keys are left out.
void TakeMetadata(const QString& rawKey, const QString& value, ForeignRecipe& found, QString& title)
{
    const QString key = Blankless(rawKey).toCaseFolded().replace(u'_', u' ').replace(u'.', u' ');
    if (value.isEmpty())
        return;
    if (key == "title"_L1 || key == "name"_L1)
        title = value;
    else if (key == "course"_L1 || key == "category"_L1 || key == "categories"_L1)
        found.Categories.append(value);
    else if (key == "tags"_L1 || key == "tag"_L1 || key == "keywords"_L1)
        found.Keywords.append(value);
    else if (key == "cuisine"_L1)
        found.Cuisines.append(value);
    else if (key == "servings"_L1 || key == "serves"_L1 || key == "yield"_L1)
        found.Yield = value;
    else if (key == "prep time"_L1 || key == "time prep"_L1)
        found.PrepTime = value;
    else if (key == "cook time"_L1 || key == "time cook"_L1)
        found.CookTime = value;
    else if (key == "time"_L1 || key == "total time"_L1 || key == "duration"_L1)
        found.TotalTime = value;
    else if (key == "author"_L1 || key == "source author"_L1)
        found.Authors.append(value);
    else if (key == "source"_L1 || key == "source url"_L1 || key == "url"_L1)
        found.Source = value;
}

// YAML front matter as plain "key: value" lines, "[a, b]" lists and lists
// of "- item" lines under a key.
void ReadFrontMatter(const QStringList& lines, ForeignRecipe& found, QString& title)
{
    QString key;
    QStringList items;
    const auto finish = [&] {
        if (!key.isEmpty() && !items.isEmpty())
            TakeMetadata(key, items.join(u", "_s), found, title);
        key.clear();
        items.clear();
    };
    for (const QString& line : lines) {
        const QString trimmed = Blankless(line);
        if (trimmed.isEmpty() || trimmed.startsWith(u'#'))
            continue;
        if (line.front().isSpace() || trimmed.startsWith(u'-')) {
            if (trimmed.startsWith(u'-') && !key.isEmpty())
                items.append(Unquoted(trimmed.sliced(1)));
            continue;
        }
        finish();
        const qsizetype colon = trimmed.indexOf(u':');
        if (colon <= 0)
            continue;
        key = trimmed.first(colon);
        QString value = Blankless(QStringView(trimmed).sliced(colon + 1));
        if (value.startsWith(u'[') && value.endsWith(u']')) {
            for (const QString& item : value.sliced(1, value.size() - 2).split(u','))
                if (const QString one = Unquoted(item); !one.isEmpty())
                    items.append(one);
        } else if (!value.isEmpty()) {
            items.append(Unquoted(value));
        }
    }
    finish();
}

QString Decoded(QByteArrayView bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes = bytes.sliced(3);
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    return utf8.hasError() ? Windows1252::Decode(bytes) : text;
}

// The quantity at the start of an ingredient line: "2", "1 1/2", "0.5", "½".
const QRegularExpression QuantityStart(
    u"^([0-9½¼¾](?:[0-9.,/½¼¾]|-(?=[0-9]))*(?: [0-9]+/[0-9]+| [½¼¾])?) (.+)$"_s);

bool IsUnit(const QString& word)
{
    static const QStringList units{
        u"c"_s,         u"cup"_s,    u"cups"_s,    u"t"_s,          u"tsp"_s,         u"teaspoon"_s,
        u"teaspoons"_s, u"tbsp"_s,   u"tbs"_s,     u"tablespoon"_s, u"tablespoons"_s, u"oz"_s,
        u"ounce"_s,     u"ounces"_s, u"lb"_s,      u"lbs"_s,        u"pound"_s,       u"pounds"_s,
        u"g"_s,         u"gram"_s,   u"grams"_s,   u"kg"_s,         u"mg"_s,          u"ml"_s,
        u"l"_s,         u"dl"_s,     u"cl"_s,      u"liter"_s,      u"liters"_s,      u"litre"_s,
        u"litres"_s,    u"pt"_s,     u"pint"_s,    u"pints"_s,      u"qt"_s,          u"quart"_s,
        u"quarts"_s,    u"gallon"_s, u"gallons"_s, u"pinch"_s,      u"pinches"_s,     u"dash"_s,
        u"dashes"_s,    u"clove"_s,  u"cloves"_s,  u"can"_s,        u"cans"_s,        u"package"_s,
        u"packages"_s,  u"slice"_s,  u"slices"_s,  u"stick"_s,      u"sticks"_s,      u"sprig"_s,
        u"sprigs"_s,    u"bunch"_s,  u"handful"_s, u"piece"_s,      u"pieces"_s};
    return units.contains(word, Qt::CaseInsensitive);
}

// Text that reads back as itself: every sign of the markup escaped, and a
// line that would start a section, note or metadata line.
QString Escaped(const QString& text)
{
    QString out;
    out.reserve(text.size() + 8);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        const QChar next = i + 1 < text.size() ? text[i + 1] : QChar();
        if (c == u'\\' || c == u'@' || c == u'#' || c == u'~' || c == u'{' || c == u'}'
            || (c == u'-' && next == u'-') || (c == u'[' && next == u'-')
            || (i == 0 && (c == u'=' || c == u'>')))
            out += u'\\';
        out += c;
    }
    return out;
}

// An ingredient line as a mention whose reading gives the line again.
QString IngredientMention(const QString& line)
{
    if (const QRegularExpressionMatch quantity = QuantityStart.match(line); quantity.hasMatch()) {
        const QString rest = quantity.captured(2);
        const qsizetype blank = rest.indexOf(u' ');
        if (blank > 0 && IsUnit(rest.first(blank)))
            return u"@%1{%2%%3}"_s.arg(Escaped(rest.sliced(blank + 1)), quantity.captured(1),
                                       rest.first(blank));
        return u"@%1{%2}"_s.arg(Escaped(rest), quantity.captured(1));
    }
    return u"@%1{}"_s.arg(Escaped(line));
}

} // namespace

QByteArray CooklangRecipe(const ExportItem& item)
{
    const RecipeRecord& record = item.Record;
    QString text;
    if (const QString name = TidiedLines(record.RecipeName).join(u' '); !name.isEmpty())
        text += u">> title: "_s + Escaped(name) + u'\n';
    text += u">> course: "_s + QString(item.Type->DisplayName) + u'\n';
    if (const QStringList ingredients = TidiedLines(record.Ingredients); !ingredients.isEmpty()) {
        text += u'\n';
        for (const QString& line : ingredients)
            text += IngredientMention(line) + u'\n';
    }
    for (const QString& line : TidiedLines(record.Directions))
        text += u'\n' + Escaped(line) + u'\n';
    return text.toUtf8();
}

Outcome<QList<Candidate>> ImportCooklang(QByteArrayView bytes, const ImportOptions& options)
{
    using Result = Outcome<QList<Candidate>>;
    if (const std::optional<QString> refused = RefuseSource(bytes))
        return Result::Failure(*refused);
    QStringList lines = Decoded(bytes).replace(u"\r\n"_s, u"\n"_s).replace(u'\r', u'\n').split(u'\n');

    ForeignRecipe found;
    QString title;
    if (!lines.isEmpty() && Blankless(lines.first()) == "---"_L1) {
        for (qsizetype end = 1; end < lines.size(); ++end)
            if (Blankless(lines[end]) == "---"_L1) {
                ReadFrontMatter(lines.mid(1, end - 1), found, title);
                lines = lines.mid(end + 1);
                break;
            }
    }

    QList<Step> step;
    const auto endStep = [&] {
        if (step.isEmpty())
            return;
        const bool list =
            std::all_of(step.begin(), step.end(), [](const Step& s) { return s.OnlyIngredient; });
        QStringList texts;
        for (const Step& line : step) {
            for (const Ingredient& ingredient : line.Ingredients)
                found.Ingredients.append(ingredient.Line());
            texts.append(Blankless(line.Text));
        }
        if (!list)
            found.Directions.append(texts.join(u' '));
        step.clear();
    };
    for (const QString& line : Uncommented(lines)) {
        const QString trimmed = Blankless(line);
        if (trimmed.isEmpty()) {
            endStep();
        } else if (trimmed.startsWith(">>"_L1)) {
            endStep();
            const QString entry = trimmed.sliced(2);
            const qsizetype colon = entry.indexOf(u':');
            if (colon > 0)
                TakeMetadata(entry.first(colon), Blankless(Unescaped(entry.sliced(colon + 1))), found, title);
        } else if (trimmed.startsWith(u'=')) {
            // A section: "= Dough" or "== Dough ==".
            endStep();
            qsizetype first = 0;
            qsizetype last = trimmed.size();
            while (first < last && trimmed[first] == u'=')
                ++first;
            while (last > first && trimmed[last - 1] == u'=' && trimmed[last - 2] != u'\\')
                --last;
            if (const QString name = Blankless(Unescaped(QStringView(trimmed).sliced(first, last - first)));
                !name.isEmpty())
                found.Directions.append(name);
        } else if (trimmed.startsWith(u'>')) {
            // A note: a paragraph of its own.
            endStep();
            found.Directions.append(Blankless(ReadLine(QStringView(trimmed).sliced(1)).Text));
        } else {
            step.append(ReadLine(trimmed));
        }
    }
    endStep();

    // A recipe of a title alone is one still to be written; a file of
    // neither is none.
    if (title.isEmpty() && found.Ingredients.isEmpty() && found.Directions.isEmpty())
        return Result::Failure(
            u"The file holds no Cooklang recipe: it has no title, no steps and no ingredients."_s);
    found.Name = title;
    if (found.Name.isEmpty()) {
        found.Name = options.SourceName.section(u'/', -1);
        if (found.Name.endsWith(".cook"_L1, Qt::CaseInsensitive))
            found.Name.chop(5);
    }
    return QList<Candidate>{Settle(found, options)};
}

} // namespace larderwick::formats
