#include "Foreign.h"
#include "Formats.h"
#include "Pieces.h"

using namespace Qt::StringLiterals;

namespace larderwick::formats {

namespace {

// Text shows as typed: every character Markdown would take for markup is
// escaped, and so is what would start a list or heading at a line's start.
QString Escaped(const QString& text)
{
    QString out;
    out.reserve(text.size() + 8);
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'\\':
        case u'`':
        case u'*':
        case u'_':
        case u'[':
        case u']':
        case u'<':
        case u'>':
        case u'#':
        case u'|':
        case u'~':
        case u'&':
            out += u'\\';
            break;
        default:
            break;
        }
        out += c;
    }
    if (out.startsWith(u'-') || out.startsWith(u'+') || out.startsWith(u'='))
        out.prepend(u'\\');
    qsizetype digits = 0;
    while (digits < out.size() && out[digits].isDigit())
        ++digits;
    if (digits > 0 && digits < out.size() && (out[digits] == u'.' || out[digits] == u')'))
        out.insert(digits, u'\\');
    return out;
}

} // namespace

QByteArray MarkdownRecipe(const ExportItem& item)
{
    const RecipeRecord& record = item.Record;
    QString text;
    const QString name = TidiedLines(record.RecipeName).join(u' ');
    text += u"# "_s + (name.isEmpty() ? u"Untitled"_s : Escaped(name)) + u"\n\n"_s;
    text += u"Dish type: "_s + QString(item.Type->DisplayName) + u"\n"_s;
    if (const QStringList ingredients = TidiedLines(record.Ingredients); !ingredients.isEmpty()) {
        text += u"\n## Ingredients\n\n"_s;
        for (const QString& line : ingredients)
            text += u"- "_s + Escaped(line) + u'\n';
    }
    if (const QStringList directions = TidiedLines(record.Directions); !directions.isEmpty()) {
        text += u"\n## Directions\n\n"_s;
        for (qsizetype i = 0; i < directions.size(); ++i)
            text += QString::number(i + 1) + u". "_s + Escaped(directions[i]) + u'\n';
    }
    return text.toUtf8();
}

QByteArray ExportMarkdown(const QList<ExportItem>& items)
{
    const ExportFraming framing = FramingOf(ExportFormat::Markdown);
    return JoinedPieces(framing.Head, items.size(), framing.Separator, framing.Tail,
                        [&](qsizetype i) { return MarkdownRecipe(items[i]); });
}

} // namespace larderwick::formats
