/*
 * Turns XML recipe files into Candidates. ReadRecipes handles a whole file: it decodes the bytes,
 * has Expansion count what the entities would add before the real read, then walks the tokens
 * once, building one Element tree per recipe and handing it to the Layout's Settle before the next
 * recipe begins. RootName uses the same decoding on the start of a file and stops at the first
 * start tag. The Element methods search a tree built this way, whether it is whole or was cut
 * short and is only being asked for its title.
 */
#include "Xml.h"

#include "Foreign.h"
#include "Windows1252.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QXmlStreamReader>

#include <algorithm>
#include <functional>
#include <optional>

using namespace Qt::StringLiterals;

namespace larderwick::formats::xml {

namespace {

// Only runs carry Text, so names and attributes add nothing. Runs are joined with nothing between
// them: "1" and "cup" in neighbouring elements give "1cup", where AppendWords keeps them apart.
// The recursion is as deep as the tree, which ReadRecipes keeps within MaxDepth.
void AppendText(QString& out, const Element& element)
{
    if (element.Name.isEmpty())
        out += element.Text;
    for (const Element& child : element.Children)
        AppendText(out, child);
}

void AppendWords(QStringList& out, const Element& element)
{
    if (element.Name.isEmpty()) {
        // A run that tidies to nothing must add no word, or the join in Words would leave two
        // blanks in a row.
        if (const QString tidy = TidyBlanks(element.Text); !tidy.isEmpty())
            out.append(tidy);
    }
    for (const Element& child : element.Children)
        AppendWords(out, child);
}

// Names that mean Latin-1, which the programs that declare it wrote as
// Windows-1252: curly quotes, dashes and the euro sign in 0x80-0x9F.
bool MeansLatin1(QStringView encoding)
{
    static const QStringList names{u"iso-8859-1"_s, u"iso8859-1"_s, u"iso_8859-1"_s, u"latin1"_s,
                                   u"latin-1"_s,    u"us-ascii"_s,  u"ascii"_s,      u"windows-1252"_s,
                                   u"cp1252"_s,     u"x-cp1252"_s};
    return names.contains(encoding.trimmed().toString(), Qt::CaseInsensitive);
}

// The document as the reader is to take it. A declaration of Latin-1, or of
// UTF-8 (or none) over bytes that are not UTF-8, is read as Windows-1252;
// other declared encodings are left to the reader.
struct Input {
    // Decoded fills one of the two: an empty Bytes means that Text holds the document, already
    // decoded.
    QString Text;
    QByteArray Bytes; // when the reader decodes
    void GiveTo(QXmlStreamReader& reader) const
    {
        if (Bytes.isEmpty())
            reader.addData(Text);
        else
            reader.addData(Bytes);
    }
};

// A byte order mark settles the encoding as UTF-8, so the declaration is looked at only when there
// is none.
Input Decoded(QByteArrayView bytes)
{
    const bool bom = bytes.startsWith("\xEF\xBB\xBF");
    QString declared;
    if (!bom) {
        // An XML declaration can stand only at the very start, so the first 1,024 bytes are enough
        // to find it.
        QXmlStreamReader probe(bytes.first(std::min<qsizetype>(bytes.size(), 1024)).toByteArray());
        if (probe.readNext() == QXmlStreamReader::StartDocument)
            declared = probe.documentEncoding().toString();
    }
    if (MeansLatin1(declared))
        return {Windows1252::Decode(bytes), {}};
    if (!declared.isEmpty() && declared.compare("utf-8"_L1, Qt::CaseInsensitive) != 0
        && declared.compare("utf8"_L1, Qt::CaseInsensitive) != 0)
        return {QString(), bytes.toByteArray()};
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bom ? bytes.sliced(3) : bytes);
    if (utf8.hasError())
        text = Windows1252::Decode(bytes);
    return {text, {}};
}

// Each "&name;" of the text, by name (references longer than any name
// written by hand are passed over).
void ForEachReference(QStringView text, const std::function<void(qsizetype, qsizetype)>& take)
{
    constexpr qsizetype LongestName = 64;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'&')
            continue;
        qsizetype end = i + 1;
        while (end < text.size() && end - i <= LongestName && text[end] != u';' && text[end] != u'&'
               && text[end] != u'<')
            ++end;
        // The callback gets the range of the name alone, after the "&" and up to the ";", which is
        // not included. An empty "&;" is passed over.
        if (end < text.size() && text[end] == u';' && end > i + 1)
            take(i + 1, end);
        // The loop's own step then lands on the character that ended the scan, so an "&" there
        // starts a new reference: in "&a&b;" the first scan stops at the second "&", and "b" is
        // still found.
        i = end - 1;
    }
}

// How many characters the document's own entities expand to in all,
// counted before the reader expands any: it would expand a million
// references to one entity of 4,000 characters, in one attribute value,
// before giving a token to look at.
qint64 Expansion(const Input& input)
{
    QXmlStreamReader probe;
    input.GiveTo(probe);
    while (!probe.atEnd()) {
        const QXmlStreamReader::TokenType token = probe.readNext();
        // A DTD stands before the root element, so a start tag met first means the document
        // declares no entities of its own.
        if (token == QXmlStreamReader::StartElement)
            return 0;
        if (token == QXmlStreamReader::DTD)
            break;
    }
    QHash<QString, QString> values;
    // External and unparsed entities have no replacement text here to measure, so they are left
    // out and count as nothing.
    for (const QXmlStreamEntityDeclaration& declaration : probe.entityDeclarations())
        if (declaration.systemId().isEmpty() && declaration.notationName().isEmpty())
            values.insert(declaration.name().toString(), declaration.value().toString());
    if (values.isEmpty())
        return 0;
    // The reader refuses any one entity that expands past its limit, so no
    // reference costs more than that.
    const qint64 most = probe.entityExpansionLimit() + 1;
    QHash<QString, qint64> sizes;
    // The size of one entity fully expanded, each worked out once and kept in sizes. Without that,
    // entities that each name the one before several times would take exponential time to count. A
    // name that is not declared counts 0.
    const std::function<qint64(const QString&, int)> size = [&](const QString& name, int depth) -> qint64 {
        if (const auto known = sizes.constFind(name); known != sizes.constEnd())
            return *known;
        const auto value = values.constFind(name);
        if (value == values.constEnd())
            return 0;
        // An entity that refers to itself, directly or through others, would recurse without end;
        // past 64 levels it counts as the most a reference can cost.
        if (depth > 64)
            return most;
        // Starts from the value as written, then swaps the length of each "&name;" for the size of
        // what it names. With a = ten letters and b = "&a;&a;", b starts at 6 and gains 10 - 3
        // twice, giving 20.
        qint64 total = value->size();
        ForEachReference(*value, [&](qsizetype from, qsizetype to) {
            total += size(value->sliced(from, to - from), depth + 1) - (to - from + 2);
        });
        // The floor is needed because an undeclared name takes off its own length and adds
        // nothing; the ceiling keeps the sums of nested entities from overflowing.
        total = std::min(std::max<qint64>(total, 0), most);
        sizes.insert(name, total);
        return total;
    };
    qint64 total = 0;
    const QString text = input.Bytes.isEmpty() ? input.Text : QString::fromLatin1(input.Bytes);
    // The search covers comments and the DTD's own values too, so references there count even if
    // the reader never expands them. A hundred references to an entity of 4,000 characters count
    // 400,000.
    ForEachReference(text,
                     [&](qsizetype from, qsizetype to) { total += size(text.sliced(from, to - from), 0); });
    return total;
}

// The element names seen so far, shared rather than copied for each element;
// a few dozen in a recipe file.
QString Interned(QStringList& names, QStringView name)
{
    for (const QString& known : names)
        if (known == name)
            return known;
    const QString added = name.toString();
    // Past 256 names a new one is still returned but no longer kept. The list is searched from the
    // start for each name, so its length has to stay bounded.
    if (names.size() < 256)
        names.append(added);
    return added;
}

QString Position(const QXmlStreamReader& reader)
{
    return u"line %1, column %2"_s.arg(reader.lineNumber()).arg(reader.columnNumber());
}

// For an error text that goes in the middle of a message, before the position in parentheses and
// the message's own full stop.
QString WithoutFinalStop(QString text)
{
    if (text.endsWith(u'.'))
        text.chop(1);
    return text;
}

} // namespace

// Gives the first match in document order. Names are kept without their prefix, so two attributes
// that differ only in prefix look alike here. A missing attribute and an empty one both give an
// empty string.
QString Element::Attribute(QStringView name) const
{
    for (const auto& [key, value] : Attributes)
        if (key == name)
            return value;
    return QString();
}

// The pointer leads into Children and is good only until that vector changes or the element goes;
// the same holds for those from All.
const Element* Element::First(QStringView name) const
{
    for (const Element& child : Children)
        if (child.Name == name)
            return &child;
    return nullptr;
}

std::vector<const Element*> Element::All(QStringView name) const
{
    std::vector<const Element*> found;
    for (const Element& child : Children)
        if (child.Name == name)
            found.push_back(&child);
    return found;
}

QString Element::AllText() const
{
    QString text;
    AppendText(text, *this);
    return text;
}

QString Element::TextOf(QStringView name) const
{
    const Element* child = First(name);
    return child ? child->AllText() : QString();
}

QString Element::Words() const
{
    QStringList words;
    AppendWords(words, *this);
    return words.join(u' ');
}

QString RootName(QByteArrayView bytes)
{
    QByteArrayView start = bytes.startsWith("\xEF\xBB\xBF") ? bytes.sliced(3) : bytes;
    start = start.trimmed();
    if (!start.startsWith('<'))
        return QString();
    // A prolog is a few hundred bytes; a DTD's internal subset may be more.
    QXmlStreamReader reader;
    // A root that starts beyond the first 64 KiB is not found: the reader runs out of input, and
    // the result is empty.
    Decoded(start.first(std::min<qsizetype>(start.size(), 64 * 1024))).GiveTo(reader);
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement)
            return reader.name().toString();
    }
    return QString();
}

Outcome<QList<Candidate>> ReadRecipes(QByteArrayView bytes, const Layout& layout)
{
    using Result = Outcome<QList<Candidate>>;
    if (const std::optional<QString> refused = RefuseSource(bytes))
        return Result::Failure(*refused);

    // Only entities make the text longer than the file: its own entities
    // may do so a little, a crafted one a billion times.
    const qsizetype maxCharacters = std::max<qsizetype>(65536, 4 * bytes.size());
    const Input input = Decoded(bytes);
    // The allowance is four times the file's size but at least 65,536: a file of 10,000 bytes may
    // expand to 65,536 characters, one of 100,000 bytes to 400,000.
    if (Expansion(input) > maxCharacters)
        return Result::Failure(
            u"The file's own entities would expand to more than four times its size; it was "
            "left unread."_s);
    QXmlStreamReader reader;
    input.GiveTo(reader);
    int depth = 0;
    bool rootSeen = false;
    // The recipe being read: its element and the open ones inside it.
    Element recipe;
    int recipeDepth = 0;
    // The path from the recipe down to the innermost open element. The pointers lead into the
    // Children vectors, which may move their elements when they grow. This holds because only the
    // last element's Children is ever added to, and by then its earlier children have been popped.
    std::vector<Element*> open;
    qsizetype nodes = 0;
    qsizetype lastWholeLine = 0;
    QList<Candidate> candidates;
    QString stop;
    QStringList names;
    const QString Blank = u" "_s;
    const QString LineBreak = u"\n"_s;

    const auto addText = [&](const QString& text) {
        if (open.empty())
            return;
        // The reader may give one stretch of text in pieces, for example around an entity
        // reference. Pieces with no element between them are joined into one run; otherwise Words
        // would put a blank inside a word wherever it was split.
        std::vector<Element>& children = open.back()->Children;
        if (!children.empty() && children.back().Name.isEmpty()) {
            children.back().Text += text;
            return;
        }
        ++nodes;
        children.push_back(Element{QString(), text, {}, {}});
    };

    while (stop.isEmpty() && !reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement: {
            // Counted outside recipes as well, so that each end tag can take one off and
            // recipeDepth stays comparable.
            ++depth;
            const QString name = Interned(names, reader.name());
            if (!rootSeen) {
                rootSeen = true;
                if (!layout.Roots.contains(name))
                    return Result::Failure(u"The file is XML, but its root element is <%1>, where a %2 file "
                                           "has <%3>."_s.arg(name, layout.Kind, layout.Roots.first()));
            }
            if (depth > MaxDepth) {
                // The break below leaves only the switch; it is the text in stop that ends the
                // loop.
                stop =
                    u"The file nests its elements more than %1 levels deep, which no recipe file does, at %2."_s
                        .arg(MaxDepth)
                        .arg(Position(reader));
                break;
            }
            // A recipe element inside an open recipe does not start a new one but becomes an
            // ordinary child of it.
            const bool starts = open.empty() && name == layout.Recipe;
            if (!starts && open.empty())
                break;
            Element element{name, QString(), {}, {}};
            for (const QXmlStreamAttribute& attribute : reader.attributes())
                element.Attributes.append({Interned(names, attribute.name()), attribute.value().toString()});
            if (starts) {
                recipe = std::move(element);
                recipeDepth = depth;
                nodes = 1;
                open.push_back(&recipe);
            } else {
                // Runs of text are counted in addText, but the limit is tested only here, when the
                // next element opens.
                if (++nodes > MaxRecipeNodes) {
                    stop =
                        u"A recipe of the file holds more than %1 elements and texts, which no recipe does, at %2."_s
                            .arg(MaxRecipeNodes)
                            .arg(Position(reader));
                    break;
                }
                open.back()->Children.push_back(std::move(element));
                open.push_back(&open.back()->Children.back());
            }
            break;
        }
        case QXmlStreamReader::EndElement:
            if (!open.empty()) {
                open.pop_back();
                // Depth is lowered only after this test, so the end tag of a recipe opened at
                // depth 3 is still seen at depth 3. Its pointer has just been popped, which leaves
                // open empty for the next recipe.
                if (depth == recipeDepth) {
                    candidates.append(layout.Settle(recipe));
                    recipe = Element();
                    lastWholeLine = reader.lineNumber();
                }
            }
            --depth;
            break;
        case QXmlStreamReader::Characters:
            // Blanks between elements all read as one blank or one line
            // break once tidied: shared, not copied each time.
            if (reader.isWhitespace())
                addText(reader.text().contains(u'\n') ? LineBreak : Blank);
            else
                addText(reader.text().toString());
            break;
        case QXmlStreamReader::EntityReference:
            // Declared in a DTD that is never loaded: kept as it was written.
            addText(u'&' + reader.name().toString() + u';');
            break;
        default:
            break;
        }
    }
    if (stop.isEmpty() && reader.hasError())
        stop = u"The file is not well-formed XML: %1 (%2)."_s.arg(WithoutFinalStop(reader.errorString()),
                                                                  Position(reader));

    if (!stop.isEmpty() && candidates.isEmpty())
        return Result::Failure(stop);
    if (!stop.isEmpty()) {
        Candidate refused;
        // With elements still open, the reading stopped inside a recipe. Title then gets a tree
        // that may lack any of its parts, and Settle is not called for it.
        if (!open.empty()) {
            refused.Record.RecipeName = TidyBlanks(layout.Title(recipe));
            // Recipes are counted from 1: after two whole ones, the nameless third is "recipe 3 of
            // the file".
            if (refused.Record.RecipeName.isEmpty())
                refused.Record.RecipeName = u"recipe %1 of the file"_s.arg(candidates.size() + 1);
            refused.Refusal = stop
                + u" This recipe and anything after it were not read; %1."_s.arg(
                    candidates.size() == 1 ? u"the recipe before it was"_s
                                           : u"the %1 recipes before it were"_s.arg(candidates.size()));
        } else {
            refused.Record.RecipeName = u"what follows line %1"_s.arg(lastWholeLine);
            refused.Refusal = stop + u" What follows the last whole recipe was not read."_s;
        }
        candidates.append(std::move(refused));
        return candidates;
    }
    if (candidates.isEmpty())
        return Result::Failure(
            u"The file holds no %1 recipe: it has no <%2> element."_s.arg(layout.Kind, layout.Recipe));
    return candidates;
}

QString ClockAsDuration(const QString& text)
{
    static const QRegularExpression clock(u"^\\s*(\\d{1,4}):(\\d{1,2})\\s*$"_s);
    const QRegularExpressionMatch match = clock.match(text);
    if (!match.hasMatch())
        return text;
    // Going through int drops leading zeros, so "01:05" gives "PT1H5M"; four digits at most cannot
    // overflow it. Minutes are not limited to 59: "0:90" gives "PT0H90M".
    return u"PT%1H%2M"_s.arg(match.captured(1).toInt()).arg(match.captured(2).toInt());
}

void AppendNotes(const QStringList& notes, QStringList& directions)
{
    QStringList lines;
    for (const QString& note : notes)
        lines += TidiedLines(note);
    // Without this, notes that hold no lines would reach first() on an empty list. The prefix goes
    // on once, however many notes there are.
    if (lines.isEmpty())
        return;
    lines.first().prepend(u"Notes: "_s);
    directions += lines;
}

} // namespace larderwick::formats::xml
