/*
 * Writes recipes as Markdown: a heading, the dish type, a bulleted list of ingredients and
 * numbered directions. MarkdownRecipe builds one recipe in a single string, sending the name and
 * each tidied line through AppendEscaped, and ExportMarkdown joins the recipes with the framing
 * for this format.
 */
#include "Foreign.h"
#include "Formats.h"
#include "Pieces.h"

#include <algorithm>
#include <utility>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

using namespace Qt::StringLiterals;

namespace larderwick::formats {

namespace {

// Text shows as typed: every character Markdown would take for markup is
// escaped, and so is what would start a list or heading at a line's start.
// Appended to `out`, as a recipe's text is made in one string.
void AppendEscaped(QString& out, QStringView text)
{
    // Written in place: each character gives at most two, and one more
    // may go before them all.
    const qsizetype start = out.size();
    out.resize(start + 2 * text.size() + 1);
    // Taken after the resize, which may move the buffer. For the same reason `text` must not be a
    // view into `out`.
    QChar* const begin = out.data() + start;
    QChar* end = begin;
    const char16_t* next = text.utf16();
    const char16_t* const stop = next + text.size();
    while (next != stop) {
#ifdef __SSE2__
        // Eight characters at once while none needs escaping, as most do not.
        const auto is = [](__m128i units, char16_t c) {
            return _mm_cmpeq_epi16(units, _mm_set1_epi16(short(c)));
        };
        for (; stop - next >= 8; next += 8, end += 8) {
            const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(next));
            // These are the same twelve characters as in the switch below, and the two lists must
            // stay alike: one added only there would pass unescaped in a block of eight.
            const __m128i marks =
                _mm_or_si128(_mm_or_si128(_mm_or_si128(_mm_or_si128(is(units, u'\\'), is(units, u'`')),
                                                       _mm_or_si128(is(units, u'*'), is(units, u'_'))),
                                          _mm_or_si128(_mm_or_si128(is(units, u'['), is(units, u']')),
                                                       _mm_or_si128(is(units, u'<'), is(units, u'>')))),
                             _mm_or_si128(_mm_or_si128(is(units, u'#'), is(units, u'|')),
                                          _mm_or_si128(is(units, u'~'), is(units, u'&'))));
            // The block is left unread; the code below takes its first character alone, and the
            // next round tries eight again from there.
            if (_mm_movemask_epi8(marks) != 0)
                break;
            _mm_storeu_si128(reinterpret_cast<__m128i*>(end), units);
        }
        // The loop above may have used up the text, and reading on would go past its end.
        if (next == stop)
            break;
#endif
        const char16_t c = *next++;
        switch (c) {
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
            *end++ = u'\\';
            break;
        default:
            break;
        }
        *end++ = c;
    }
    const QStringView added(begin, end);
    // Where in the added text a backslash must still go, or -1 for nowhere. "- x" gives 0 and
    // becomes "\- x"; "1. Mix" gives 1 and becomes "1\. Mix"; "2 eggs" stays as it is. No blank is
    // asked for after the dot, so "1.5 cups" becomes "1\.5 cups" too.
    qsizetype escaped = -1;
    if (added.startsWith(u'-') || added.startsWith(u'+') || added.startsWith(u'=')) {
        escaped = 0;
    } else {
        qsizetype digits = 0;
        while (digits < added.size() && added[digits].isDigit())
            ++digits;
        if (digits > 0 && digits < added.size() && (added[digits] == u'.' || added[digits] == u')'))
            escaped = digits;
    }
    if (escaped >= 0) {
        // Moves the rest one place right, into the spare character reserved above; it copies from
        // the back because the two ranges overlap.
        std::copy_backward(begin + escaped, end, end + 1);
        begin[escaped] = u'\\';
        ++end;
    }
    // Drops the room left unused; the length counted includes what `out` held before.
    out.truncate(end - out.constData());
}

} // namespace

QByteArray MarkdownRecipe(const ExportItem& item)
{
    const RecipeRecord& record = item.Record;
    QString text;
    text.reserve(64 + 2 * (record.RecipeName.size() + record.Ingredients.size() + record.Directions.size()));
    QString name;
    // A heading is a single line, so a name of several lines is joined with blanks.
    ForEachTidiedLine(record.RecipeName, [&](QStringView line) {
        if (!name.isEmpty())
            name += u' ';
        name += line;
    });
    text += u"# "_s;
    if (name.isEmpty())
        text += u"Untitled"_s;
    else
        AppendEscaped(text, name);
    text += u"\n\nDish type: "_s;
    text += item.Type->DisplayName;
    text += u'\n';
    bool any = false;
    ForEachTidiedLine(record.Ingredients, [&](QStringView line) {
        // The section heading waits for the first line, so a recipe without ingredients gets no
        // empty section; the directions do the same.
        if (!std::exchange(any, true))
            text += u"\n## Ingredients\n\n"_s;
        text += u"- "_s;
        AppendEscaped(text, line);
        text += u'\n';
    });
    qsizetype step = 0;
    ForEachTidiedLine(record.Directions, [&](QStringView line) {
        // Tested before the increment and printed after it, so the first line brings the heading
        // and is numbered 1.
        if (step++ == 0)
            text += u"\n## Directions\n\n"_s;
        text += QString::number(step);
        text += u". "_s;
        AppendEscaped(text, line);
        text += u'\n';
    });
    return text.toUtf8();
}

QByteArray ExportMarkdown(const QList<ExportItem>& items)
{
    // Unlike in ExportJson, an empty list takes the same tail as a full one.
    const ExportFraming framing = FramingOf(ExportFormat::Markdown);
    return JoinedPieces(framing.Head, items.size(), framing.Separator, framing.Tail,
                        [&](qsizetype i) { return MarkdownRecipe(items[i]); });
}

} // namespace larderwick::formats
