#include "RecipeFormat.h"

#include "CappedRead.h"
#include "Windows1252.h"

#include <QLocale>

#include <cstring>
#include <optional>

using namespace Qt::StringLiterals;

namespace larderwick {

namespace {

constexpr qsizetype ItemCount = qsizetype(RecipeItems.size());

// "a recipe file has four: name, ingredients, directions and type of dish"
QString ItemsAFileHas()
{
    static constexpr std::array<QLatin1StringView, 10> numbers{{
        "none"_L1,
        "one"_L1,
        "two"_L1,
        "three"_L1,
        "four"_L1,
        "five"_L1,
        "six"_L1,
        "seven"_L1,
        "eight"_L1,
        "nine"_L1,
    }};
    static_assert(RecipeItems.size() < numbers.size());
    QString names;
    for (qsizetype i = 0; i < ItemCount; ++i) {
        if (i > 0)
            names += i + 1 == ItemCount ? u" and "_s : u", "_s;
        names += RecipeItems[std::size_t(i)].Name;
    }
    return u"a recipe file has %1: %2"_s.arg(numbers[RecipeItems.size()], names);
}

// A line break inside a field is stored as a bare LF. Any CR right before an
// LF goes, a run of them too: "\r\r\n" would otherwise leave "\r\n", which
// reads as the end of the item.
QString WithBareLineFeeds(const QString& text)
{
    if (!text.contains(u"\r\n"_s))
        return text;
    QString result;
    result.reserve(text.size());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (text[i] == u'\r') {
            qsizetype j = i;
            while (j < n && text[j] == u'\r')
                ++j;
            if (j < n && text[j] == u'\n') {
                i = j - 1;
                continue;
            }
            result.append(QStringView(text).mid(i, j - i));
            i = j - 1;
            continue;
        }
        result.append(text[i]);
    }
    return result;
}

} // namespace

QString MaxRecipeFileText()
{
    return SizeText(MaxRecipeFileBytes, 0);
}

Outcome<void> CheckRecipeFileSize(qint64 size, const QString& shownAs)
{
    // Refused unread: a file this large is no recipe, and taking it whole
    // could exhaust memory.
    if (size > MaxRecipeFileBytes)
        return Outcome<void>::Failure(
            TooLargeText(shownAs, size, u"a recipe file may hold", MaxRecipeFileBytes) + u'.');
    return {};
}

Outcome<QByteArray> EncodeRecipe(const RecipeRecord& record, const QString& shownAs)
{
    QByteArray bytes;
    for (const RecipeItem& item : RecipeItems) {
        if (const std::optional<char32_t> refused =
                Windows1252::Encode(WithBareLineFeeds(record.*item.Field), bytes))
            return Outcome<QByteArray>::Failure(
                u"%1 %2, which a recipe file (Windows-1252) cannot store."_s.arg(
                    item.Subject, Windows1252::DescribeCharacter(*refused)));
        bytes.append("\r\n", 2);
    }
    // A larger file could not be read back.
    if (bytes.size() > MaxRecipeFileBytes)
        return Outcome<QByteArray>::Failure(u"%1 would be %2; a recipe file may hold at most %3."_s.arg(
            shownAs, SizeText(bytes.size(), 1), MaxRecipeFileText()));
    return bytes;
}

namespace {

// Where the next CR LF, or LF, starts from `from` on, or -1. A line end is
// two bytes or one, so memchr for its first byte finds it fastest: the
// split of every file of a large folder is much of what a search takes.
qsizetype LineEnd(QByteArrayView bytes, qsizetype from, bool crlf)
{
    const char* const begin = bytes.data();
    const char* const end = begin + bytes.size();
    for (const char* at = begin + from; at < end;) {
        const void* found = std::memchr(at, crlf ? '\r' : '\n', std::size_t(end - at));
        if (!found)
            return -1;
        const char* const c = static_cast<const char*>(found);
        if (!crlf)
            return c - begin;
        if (c + 1 < end && c[1] == '\n')
            return c - begin;
        at = c + 1;
    }
    return -1;
}

} // namespace

std::optional<RecipeItemBytes> SplitRecipe(QByteArrayView bytes)
{
    if (bytes.isEmpty() || bytes.size() > MaxRecipeFileBytes)
        return std::nullopt;
    // On CR LF when the file holds one (the items may then hold bare LFs),
    // otherwise on LF, as a Unix editor writes it. The last line end is
    // optional.
    const qsizetype firstCrlf = LineEnd(bytes, 0, true);
    const bool crlf = firstCrlf >= 0;
    const qsizetype separatorSize = crlf ? 2 : 1;
    RecipeItemBytes items;
    qsizetype count = 0;
    for (qsizetype start = 0; start < bytes.size();) {
        const qsizetype end = start == 0 && crlf ? firstCrlf : LineEnd(bytes, start, crlf);
        const QByteArrayView item = end < 0 ? bytes.sliced(start) : bytes.sliced(start, end - start);
        // A text editor may end the file with one more line end; the empty
        // lines after the last item hold nothing of the recipe. The last item
        // itself stays, empty or not, and any text after it refuses the file.
        if (count < ItemCount)
            items[std::size_t(count)] = item;
        else if (!item.isEmpty())
            return std::nullopt;
        ++count;
        if (end < 0)
            break;
        start = end + separatorSize;
    }
    if (count < ItemCount)
        return std::nullopt;
    return items;
}

Outcome<RecipeRecord> DecodeRecipe(QByteArrayView bytes, const QString& shownAs)
{
    using Result = Outcome<RecipeRecord>;
    if (const std::optional<RecipeItemBytes> items = SplitRecipe(bytes)) {
        RecipeRecord record;
        for (std::size_t i = 0; i < RecipeItems.size(); ++i)
            record.*RecipeItems[i].Field = Windows1252::Decode((*items)[i]);
        return record;
    }
    // Refused; the reason.
    if (Outcome<void> fits = CheckRecipeFileSize(bytes.size(), shownAs); !fits)
        return fits;
    if (bytes.isEmpty())
        return Result::Failure(u"%1 is empty; %2."_s.arg(shownAs, ItemsAFileHas()));
    // Lines as the split counts them, the empty ones after the last item
    // left out.
    const bool crlf = bytes.indexOf(QByteArrayView("\r\n")) >= 0;
    const QByteArrayView separator = crlf ? QByteArrayView("\r\n") : QByteArrayView("\n");
    qsizetype lines = 0;
    qsizetype counted = 0;
    for (qsizetype start = 0; start < bytes.size();) {
        const qsizetype end = bytes.indexOf(separator, start);
        ++lines;
        if (lines <= ItemCount || end != start)
            counted = lines;
        if (end < 0)
            break;
        start = end + separator.size();
    }
    return Result::Failure(u"%1 holds %2 %3; %4."_s.arg(shownAs).arg(counted).arg(
        counted == 1 ? u"line"_s : u"lines"_s, ItemsAFileHas()));
}

} // namespace larderwick
