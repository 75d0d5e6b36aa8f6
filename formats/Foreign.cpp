/*
 * Turns recipes read from other formats, and the program's own recipe files, into a Candidate: a
 * record whose text fits Windows-1252, a dish type, a file name and notes on what was altered.
 * Settle takes a ForeignRecipe through Settler, which strips markup, splits lines, replaces
 * characters and tidies blanks, then appends yield, times, authors and source to the directions
 * and looks for a dish type in the course and cuisine words. SettleOwn replaces characters field
 * by field and leaves line layout and blanks alone. Both share one Notes object per recipe, filled
 * by the helpers along the way and read with Take at the end.
 */
#include "Foreign.h"

#include "CappedRead.h"
#include "Html.h"
#include "Windows1252.h"

#include <QFile>
#include <QHash>
#include <QVarLengthArray>

#include <array>
#include <bit>
#include <climits>
#include <cmath>
#include <utility>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

using namespace Qt::StringLiterals;

namespace larderwick::formats {

namespace {

QString Quoted(const QString& text)
{
    return u'"' + text + u'"';
}

// Goes by whole code points, so a surrogate pair shows as one entry. The number is padded to four
// hex digits: an "e" followed by a combining acute reads "U+0065 U+0301".
QString CodePoints(const QString& text)
{
    QStringList points;
    for (const char32_t c : text.toUcs4())
        points.append(u"U+%1"_s.arg(uint(c), 4, 16, QChar(u'0')).toUpper());
    return points.join(u' ');
}

// Encode answers with a value when it fails, so an empty answer is the good case; the bytes it
// wrote are not wanted here.
bool Storable(char32_t c)
{
    QByteArray ignored;
    const QString text = QString::fromUcs4(&c, 1);
    return !Windows1252::Encode(text, ignored).has_value();
}

bool AllStorable(QStringView text)
{
    QByteArray ignored;
    return !Windows1252::Encode(text, ignored).has_value();
}

// What Unicode decomposition does not give: letters with a stroke, arrows,
// math signs, and characters that only steer other characters (dropped).
const QHash<char32_t, QString>& PlainForms()
{
    // An entry with an empty string means the character is to be dropped, which differs from
    // having no entry: without one, the callers go on to other ways of replacing it.
    static const QHash<char32_t, QString> table{
        {0x2044, u"/"_s},    {0x2215, u"/"_s},    {0x2192, u"->"_s},   {0x2190, u"<-"_s},
        {0x2194, u"<->"_s},  {0x21D2, u"=>"_s},   {0x2212, u"-"_s},    {0x2010, u"-"_s},
        {0x2011, u"-"_s},    {0x2012, u"-"_s},    {0x2043, u"-"_s},    {0x2015, u"\u2014"_s},
        {0x2032, u"'"_s},    {0x2033, u"\""_s},   {0x2035, u"'"_s},    {0x2219, u"\u00B7"_s},
        {0x2248, u"~"_s},    {0x2264, u"<="_s},   {0x2265, u">="_s},   {0x2260, u"!="_s},
        {0x0141, u"L"_s},    {0x0142, u"l"_s},    {0x0110, u"D"_s},    {0x0111, u"d"_s},
        {0x0126, u"H"_s},    {0x0127, u"h"_s},    {0x0131, u"i"_s},    {0x0166, u"T"_s},
        {0x0167, u"t"_s},    {0x200B, QString()}, {0x200C, QString()}, {0x200D, QString()},
        {0x2060, QString()}, {0xFEFF, QString()}, {0xFE0E, QString()}, {0xFE0F, QString()},
    };
    return table;
}

// The table applied to each character of a decomposition; empty when some
// character still cannot be stored.
std::optional<QString> Storable(const QString& candidate, bool dropMarks)
{
    QString result;
    for (const char32_t c : candidate.toUcs4()) {
        // With marks dropped, U+0101 decomposes to "a" and U+0304 and comes out as "a".
        if (dropMarks && QChar::isMark(c))
            continue;
        // The decomposition can itself hold characters from the table: one third decomposes to 1,
        // U+2044, 3, and the table turns the middle one into "/", giving "1/3".
        if (const auto found = PlainForms().constFind(c); found != PlainForms().constEnd())
            result += *found;
        else
            result += QString::fromUcs4(&c, 1);
    }
    // An empty result counts as failure too, so a character made of nothing but marks is reported
    // as dropped and not as changed into nothing.
    if (result.isEmpty() || !AllStorable(result))
        return std::nullopt;
    return result;
}

// The control characters (category Cc) are exactly U+0000..U+001F and
// U+007F..U+009F, so no table lookup is needed.
bool IsBlank(QChar c)
{
    // The space itself counts as blank, but the no-break space U+00A0 does not, so tidying keeps
    // it.
    const char16_t u = c.unicode();
    return u <= u' ' || (u >= 0x7F && u <= 0x9F);
}

// Course words onto the dish types; see README.md for the reasons.
struct Term {
    // Compared with the output of Folded, so an entry must be lower case, without accents, and
    // with a space where a hyphen would stand; otherwise it can never match.
    const char* Words;
    const DishType* Type;
};
constexpr const DishType* Appetizer = &DishTypeOf("app");
constexpr const DishType* Breads = &DishTypeOf("bre");
constexpr const DishType* Dessert = &DishTypeOf("des");
constexpr const DishType* Drinks = &DishTypeOf("dri");
constexpr const DishType* Entrees = &DishTypeOf("ent");
constexpr const DishType* Ethnic = &DishTypeOf("eth");
constexpr const DishType* SideDish = &DishTypeOf("sid");
constexpr const DishType* Vegetable = &DishTypeOf("veg");
// Matching is exact and knows nothing of plurals, which is why singular and plural forms each have
// an entry of their own.
constexpr std::array CourseTerms{
    Term{"appetizer", Appetizer},
    Term{"appetizers", Appetizer},
    Term{"appetiser", Appetizer},
    Term{"appetisers", Appetizer},
    Term{"starter", Appetizer},
    Term{"starters", Appetizer},
    Term{"snack", Appetizer},
    Term{"snacks", Appetizer},
    Term{"hors d'oeuvre", Appetizer},
    Term{"hors d'oeuvres", Appetizer},
    Term{"finger food", Appetizer},
    Term{"dip", Appetizer},
    Term{"dips", Appetizer},
    Term{"tapas", Appetizer},
    Term{"first course", Appetizer},
    Term{"bread", Breads},
    Term{"breads", Breads},
    Term{"quick bread", Breads},
    Term{"quick breads", Breads},
    Term{"yeast bread", Breads},
    Term{"yeast breads", Breads},
    Term{"muffin", Breads},
    Term{"muffins", Breads},
    Term{"flatbread", Breads},
    Term{"flatbreads", Breads},
    Term{"scones", Breads},
    Term{"dessert", Dessert},
    Term{"desserts", Dessert},
    Term{"cake", Dessert},
    Term{"cakes", Dessert},
    Term{"cookie", Dessert},
    Term{"cookies", Dessert},
    Term{"pie", Dessert},
    Term{"pies", Dessert},
    Term{"tart", Dessert},
    Term{"tarts", Dessert},
    Term{"pudding", Dessert},
    Term{"puddings", Dessert},
    Term{"candy", Dessert},
    Term{"candies", Dessert},
    Term{"sweets", Dessert},
    Term{"pastry", Dessert},
    Term{"pastries", Dessert},
    Term{"ice cream", Dessert},
    Term{"cupcakes", Dessert},
    Term{"brownies", Dessert},
    Term{"cheesecake", Dessert},
    Term{"drink", Drinks},
    Term{"drinks", Drinks},
    Term{"beverage", Drinks},
    Term{"beverages", Drinks},
    Term{"cocktail", Drinks},
    Term{"cocktails", Drinks},
    Term{"smoothie", Drinks},
    Term{"smoothies", Drinks},
    Term{"punch", Drinks},
    Term{"mocktails", Drinks},
    Term{"main", Entrees},
    Term{"mains", Entrees},
    Term{"main course", Entrees},
    Term{"main courses", Entrees},
    Term{"main dish", Entrees},
    Term{"main dishes", Entrees},
    Term{"entree", Entrees},
    Term{"entrees", Entrees},
    Term{"dinner", Entrees},
    Term{"supper", Entrees},
    Term{"ethnic", Ethnic},
    Term{"side", SideDish},
    Term{"sides", SideDish},
    Term{"side dish", SideDish},
    Term{"side dishes", SideDish},
    Term{"accompaniment", SideDish},
    Term{"accompaniments", SideDish},
    Term{"vegetable", Vegetable},
    Term{"vegetables", Vegetable},
    Term{"veggie", Vegetable},
    Term{"veggies", Vegetable},
    Term{"salad", Vegetable},
    Term{"salads", Vegetable},
    Term{"vegetable dish", Vegetable},
    Term{"vegetable dishes", Vegetable},
    // German, as RezKonv files name their categories; folded, so without
    // umlauts.
    Term{"vorspeise", Appetizer},
    Term{"vorspeisen", Appetizer},
    Term{"brot", Breads},
    Term{"brote", Breads},
    Term{"brotchen", Breads},
    Term{"nachspeise", Dessert},
    Term{"nachspeisen", Dessert},
    Term{"nachtisch", Dessert},
    Term{"kuchen", Dessert},
    Term{"torte", Dessert},
    Term{"torten", Dessert},
    Term{"geback", Dessert},
    Term{"platzchen", Dessert},
    Term{"kekse", Dessert},
    Term{"getrank", Drinks},
    Term{"getranke", Drinks},
    Term{"hauptgericht", Entrees},
    Term{"hauptgerichte", Entrees},
    Term{"hauptspeise", Entrees},
    Term{"hauptspeisen", Entrees},
    Term{"beilage", SideDish},
    Term{"beilagen", SideDish},
    Term{"gemuse", Vegetable},
    Term{"salat", Vegetable},
    Term{"salate", Vegetable},
};

// Named in a category or keyword, these make a recipe Ethnic when no course
// term decided. Any recipeCuisine but the home one does as well.
constexpr std::array CuisineNames{
    "thai",     "mexican",        "indian",  "chinese",       "japanese",     "korean",         "vietnamese",
    "italian",  "french",         "greek",   "spanish",       "german",       "middle eastern", "lebanese",
    "moroccan", "ethiopian",      "african", "caribbean",     "cuban",        "jamaican",       "brazilian",
    "peruvian", "latin american", "asian",   "indonesian",    "malaysian",    "filipino",       "turkish",
    "persian",  "russian",        "polish",  "hungarian",     "scandinavian", "swedish",        "jewish",
    "cajun",    "creole",         "tex mex", "mediterranean",
};
// Folding leaves full stops in place, hence both "us" and "u.s.". A cuisine named here is passed
// over and does not end the search.
constexpr std::array HomeCuisines{
    "american",      "north american", "us",         "usa",         "u.s.",
    "united states", "southern",       "midwestern", "new england",
};

// Folded, accents off, hyphens and runs of blanks as one space.
QString Folded(QStringView phrase)
{
    // Decomposing parts each accent from its letter, so the loop can skip the marks: "Gemüse"
    // becomes "gemuse" and "Entrée" becomes "entree", the spellings the tables use.
    const QString decomposed = phrase.toString().toCaseFolded().normalized(QString::NormalizationForm_KD);
    QString out;
    for (const QChar c : decomposed) {
        if (c.isMark())
            continue;
        // The curly apostrophe becomes the straight one, as in "hors d'oeuvre", and a hyphen
        // becomes a space, so "Tex-Mex" is found as "tex mex".
        const QChar plain = (c == u'-' || c == u'\u2019' || IsBlank(c)) ? (c == u'\u2019' ? u'\'' : u' ') : c;
        if (plain == u' ' && (out.isEmpty() || out.endsWith(u' ')))
            continue;
        out.append(plain);
    }
    return out.trimmed();
}

// Breaks one category or keyword into separate folded phrases. "Main-Dish/Breads and Rolls" gives
// "main dish", "breads" and "rolls". Line ends in the item separate phrases as well.
QStringList Phrases(const QString& item)
{
    QString text = item;
    for (const QChar separator : {u',', u';', u'/', u'&', u'|', u'+'})
        text.replace(separator, u'\n');
    QStringList phrases;
    for (const QString& part : text.split(u'\n')) {
        const QString folded = Folded(part);
        // Split after folding, so "AND" works too. The blanks around the word are part of the
        // separator, which keeps words such as "brandy" whole.
        for (const QString& phrase : folded.split(u" and "_s))
            if (!phrase.trimmed().isEmpty())
                phrases.append(phrase.trimmed());
    }
    return phrases;
}

const QHash<QString, const DishType*>& CourseTable()
{
    // Built once on first use and read from then on; the pointers in it lead to dish types that
    // live as long as the program.
    static const QHash<QString, const DishType*> table = [] {
        QHash<QString, const DishType*> t;
        for (const Term& term : CourseTerms)
            t.insert(QString::fromLatin1(term.Words), term.Type);
        return t;
    }();
    return table;
}

template <std::size_t N>
bool Among(const std::array<const char*, N>& names, const QString& phrase)
{
    for (const char* name : names)
        if (phrase == QLatin1StringView(name))
            return true;
    return false;
}

// The whole phrase, else its last two words, else its last word: the head
// noun of an English phrase comes last ("Holiday Cookies", "Easy Side Dish").
const DishType* CourseType(const QString& phrase)
{
    // "easy side dish" is tried whole, then as "side dish", which is found. Taking two words
    // before one matters for terms such as "ice cream", whose last word alone has no entry.
    const QStringList words = phrase.split(u' ');
    const QStringList tries{phrase, words.size() > 2 ? words.sliced(words.size() - 2).join(u' ') : QString(),
                            words.size() > 1 ? words.last() : QString()};
    // An empty string stands for a try that does not apply: with two words the last two are the
    // phrase itself, and with one word there is nothing shorter. The loop skips these.
    for (const QString& tried : tries)
        if (const auto found = CourseTable().constFind(tried);
            !tried.isEmpty() && found != CourseTable().constEnd())
            return *found;
    return nullptr;
}

std::optional<double> DurationNumber(QStringView digits)
{
    // A decimal comma is accepted, so "1,5" reads as 1.5. An empty string fails to convert, which
    // is how a unit letter without a number before it gets refused.
    bool ok = false;
    const double value = digits.toString().replace(u',', u'.').toDouble(&ok);
    return ok && value >= 0 && std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

// Makes every kind of line end a "\n" and leaves the splitting to the caller. CR LF has to go
// first, or it would turn into two line ends. This must also happen before characters are
// replaced, since U+2028 and U+2029 have no place in Windows-1252 and would no longer be there to
// split at.
QString SplitIntoLines(const QString& text)
{
    QString result = text;
    result.replace(u"\r\n"_s, u"\n"_s);
    result.replace(u'\r', u'\n');
    result.replace(QChar(0x2028), u'\n');
    result.replace(QChar(0x2029), u'\n');
    return result;
}

// Carries the markup flag and the note list through the settling of one recipe. It holds the notes
// by reference, so they must outlive it, and its const methods still add to them.
class Settler {
public:
    Settler(bool markup, Notes& notes) : markup_(markup), notes_(notes) {}

    // One entry of a source as tidy, storable lines.
    QStringList Lines(const QString& entry, QStringView item) const
    {
        // Markup is removed first, so that line ends in the resulting text are split like any
        // others.
        const QString text = markup_ && html::LooksLikeMarkup(entry) ? html::FragmentText(entry) : entry;
        QStringList lines;
        for (const QString& line : SplitIntoLines(text).split(u'\n')) {
            // Characters are replaced before blanks are tidied because a replacement can create
            // blanks: a thin space U+2009 becomes a plain space, and a dropped character can leave
            // two spaces side by side.
            const QString tidy = TidyBlanks(PlainForWindows1252(line, item, notes_));
            if (!tidy.isEmpty())
                lines.append(tidy);
        }
        return lines;
    }

    QStringList AllLines(const QStringList& entries, QStringView item) const
    {
        QStringList lines;
        for (const QString& entry : entries)
            lines += Lines(entry, item);
        return lines;
    }

    // Removes markup but does not replace characters, so no notes arise for words that serve to
    // pick a dish type and are not stored.
    QStringList Terms(const QStringList& entries) const
    {
        QStringList terms;
        for (const QString& entry : entries)
            terms.append(markup_ && html::LooksLikeMarkup(entry) ? html::FragmentText(entry) : entry);
        return terms;
    }

private:
    bool markup_;
    Notes& notes_;
};

// "4", "4 servings", "serves 4" are servings; anything else a yield.
QString YieldLine(const QString& yield)
{
    const QStringList words = yield.split(u' ', Qt::SkipEmptyParts);
    // A range such as "4-6" is not a count, so "4-6 servings" ends up as "Yield: 4-6 servings".
    const auto isCount = [](const QString& word) {
        bool ok = false;
        word.toUInt(&ok);
        return ok;
    };
    static const QStringList servingWords{u"serving"_s,  u"servings"_s,  u"people"_s,  u"persons"_s,
                                          u"portions"_s, u"portionen"_s, u"personen"_s};
    if (words.size() == 1 && isCount(words[0]))
        return u"Serves: "_s + words[0];
    if (words.size() == 2 && isCount(words[0]) && servingWords.contains(words[1].toCaseFolded()))
        return u"Serves: "_s + words[0];
    if (words.size() == 2 && words[0].toCaseFolded() == "serves"_L1 && isCount(words[1]))
        return u"Serves: "_s + words[1];
    return u"Yield: "_s + yield;
}

// Looks at what follows the last dot, in any letter case, and gives null for no dot or an unknown
// extension. The result points into DishTypeTable, which lets SettleOwn compare types by address.
const DishType* ExtensionType(const QString& fileName)
{
    const qsizetype dot = fileName.lastIndexOf(u'.');
    if (dot < 0)
        return nullptr;
    const QStringView extension = QStringView(fileName).sliced(dot + 1);
    for (const DishType& row : DishTypeTable)
        if (extension.compare(row.Extension, Qt::CaseInsensitive) == 0)
            return &row;
    return nullptr;
}

} // namespace

// The same replacement in the same item is counted and not listed again, so a long recipe with
// fifty arrows yields one note. Entries keep the order of their first appearance.
void Notes::Changed(QStringView item, const QString& from, const QString& to)
{
    for (Change& change : changes_)
        if (change.Item == item && change.From == from && change.To == to) {
            ++change.Count;
            return;
        }
    changes_.append({item.toString(), from, to, 1});
}

void Notes::Dropped(QStringView item, const QString& what)
{
    // An empty "to" is the sign of a dropped character, and Take words its note by it.
    Changed(item, what, QString());
}

// Puts the character changes first and the other notes after them. It builds the list anew and
// clears nothing, so it has to be called once all steps that add notes are done.
QList<Note> Notes::Take() const
{
    QList<Note> notes;
    for (const Change& change : changes_) {
        const QString times = change.Count > 1 ? u" (%1 times)"_s.arg(change.Count) : QString();
        // All values go into one arg call, so a "%1" inside the recipe's own text is not taken for
        // a placeholder.
        if (change.To.isEmpty())
            notes.append({NoteKind::Change,
                          u"%1: %2 (%3) was dropped%4; Windows-1252 has no form for it."_s.arg(
                              change.Item, Quoted(change.From), CodePoints(change.From), times)});
        else
            notes.append(
                {NoteKind::Change,
                 u"%1: %2 (%3) became %4%5."_s.arg(change.Item, Quoted(change.From), CodePoints(change.From),
                                                   Quoted(change.To), times)});
    }
    return notes + extra_;
}

QString PlainForWindows1252(QStringView text, QStringView item, Notes& notes)
{
    // Text that fits as it stands is handed back unchanged and leaves no notes.
    if (AllStorable(text))
        return text.toString();
    QString out;
    const QList<uint> points = text.toUcs4();
    for (const uint point : points) {
        const char32_t c = point;
        if (Storable(c)) {
            out += QString::fromUcs4(&c, 1);
            continue;
        }
        const QString original = QString::fromUcs4(&c, 1);
        // An accent typed as a mark of its own joins the letter before it.
        if (QChar::isMark(c) && !out.isEmpty() && !out.back().isSurrogate()) {
            // An "e" already written, followed by U+0301, composes to a single "é" that replaces
            // the "e". If no single storable letter results, as with "x" and U+0301, the mark goes
            // on to the steps below and is dropped there.
            const QString joined = (QString(out.back()) + original).normalized(QString::NormalizationForm_C);
            if (joined.size() == 1 && AllStorable(joined)) {
                notes.Changed(item, QString(out.back()) + original, joined);
                out.back() = joined[0];
                continue;
            }
        }
        std::optional<QString> plain;
        if (const auto found = PlainForms().constFind(c); found != PlainForms().constEnd())
            plain = *found;
        // The composed form is tried before marks are stripped, to lose as little as possible: the
        // Angstrom sign U+212B becomes "Å" here, while the next step would give a bare "A".
        if (!plain)
            plain = Storable(original.normalized(QString::NormalizationForm_KC), false);
        if (!plain)
            plain = Storable(original.normalized(QString::NormalizationForm_KD), true);
        // Reached both when nothing fits and when the table asks for the character to be dropped;
        // either way the loss is noted.
        if (!plain || plain->isEmpty()) {
            notes.Dropped(item, original);
            continue;
        }
        // 1⅓ is one and a third, not 11/3.
        if (original.normalized(QString::NormalizationForm_KC).contains(QChar(0x2044)) && !out.isEmpty()
            && out.back().isDigit())
            out += u' ';
        // The separating space is not part of the note: "1⅓" is written as "1 1/3", while the note
        // says that "⅓" became "1/3".
        notes.Changed(item, original, *plain);
        out += *plain;
    }
    return out;
}

namespace {

// TidyBlanks into `out`, which has room for the line; gives the end.
QChar* TidyBlanksInto(QStringView line, QChar* const begin)
{
    QChar* end = begin;
    bool pendingBlank = false;
    for (const QChar c : line) {
        if (IsBlank(c)) {
            // A blank is remembered and written only when a non-blank follows, so trailing blanks
            // vanish; leading ones are never remembered because nothing has been written yet. Each
            // space written stands for at least one blank read, so the output is never longer than
            // the line.
            pendingBlank = end != begin;
            continue;
        }
        if (pendingBlank)
            *end++ = u' ';
        pendingBlank = false;
        *end++ = c;
    }
    return end;
}

// From a non-blank at `at`, the end of the run that tidying leaves as it
// is: non-blanks and single spaces between them. It ends at the first other
// blank (a line end among them) or at a space that is not followed by a
// non-blank.
const char16_t* TidyRunEnd(const char16_t* at, const char16_t* const end)
{
#ifdef __SSE2__
    // Eight characters at once, each with the one after it.
    const auto blanks = [](__m128i units) {
        const __m128i zero = _mm_setzero_si128();
        // SSE2 has no unsigned 16-bit comparison, so a saturating subtraction stands in: the
        // result is zero exactly when the value is at most 0x20. For the second range, 0x7F is
        // first taken off with wrap-around, which maps 0x7F..0x9F onto 0..0x20 and sends lower
        // values far above it, as 0x41 to 0xFFC2.
        const __m128i range = _mm_set1_epi16(0x20);
        // At most U+0020, or from U+007F to U+009F, compared unsigned.
        return _mm_or_si128(
            _mm_cmpeq_epi16(_mm_subs_epu16(units, range), zero),
            _mm_cmpeq_epi16(_mm_subs_epu16(_mm_sub_epi16(units, _mm_set1_epi16(0x7F)), range), zero));
    };
    // More than eight must be left, because the second load starts one further on and reads a
    // ninth character.
    while (end - at > 8) {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 1));
        const __m128i spaces = _mm_cmpeq_epi16(units, _mm_set1_epi16(0x20));
        const __m128i blank = blanks(units);
        // A character stops the run if it is a blank other than a space, or a space with another
        // blank after it. A space before a non-blank lets the run go on.
        const __m128i stops =
            _mm_or_si128(_mm_andnot_si128(spaces, blank), _mm_and_si128(spaces, blanks(next)));
        // The mask has two bits per character, so the bit position is halved. In "a  b" the first
        // stop is the space at index 1: bits 2 and 3 are set, and 2 / 2 gives 1.
        if (const int mask = _mm_movemask_epi8(stops); mask != 0)
            return at + std::countr_zero(unsigned(mask)) / 2;
        at += 8;
    }
#endif
    // Handles the last eight characters or fewer, or the whole run where SSE2 is not available. It
    // has to apply the same stopping rule as the loop above.
    for (; at != end; ++at) {
        if (!IsBlank(*at))
            continue;
        // A space as the very last character also ends the run, so it is not taken for part of a
        // tidy line.
        if (*at != u' ' || at + 1 == end || IsBlank(at[1]))
            return at;
    }
    return end;
}

} // namespace

QString TidyBlanks(QStringView line)
{
    // The buffer starts out as long as the line, which is enough for any result, and is then cut
    // to what was written.
    QString out(line.size(), Qt::Uninitialized);
    out.truncate(TidyBlanksInto(line, out.data()) - out.data());
    return out;
}

// Empty parts are left out before joining, so they leave no double space. The text in `before` is
// added as it is, and only if there is a preparation: "2", "", " cups ", "flour" with ", " and
// "sifted" gives "2 cups flour, sifted".
QString JoinedIngredient(std::initializer_list<QStringView> parts, QStringView preparation,
                         QStringView before)
{
    QStringList tidied;
    for (const QStringView part : parts)
        if (const QString tidy = TidyBlanks(part); !tidy.isEmpty())
            tidied.append(tidy);
    QString line = tidied.join(u' ');
    if (const QString tidy = TidyBlanks(preparation); !tidy.isEmpty()) {
        line += before;
        line += tidy;
    }
    return line;
}

// The view passed to `take` may lie in a buffer that the next line overwrites, so it holds only
// during the call; whoever keeps a line must copy it. Lines passed on are never empty.
void ForEachTidiedLine(QStringView field, const std::function<void(QStringView line)>& take)
{
    // Every CR and every LF ends a line, and each line is tidied as
    // TidyBlanks tidies it; a line left empty is left out, so a CR LF counts
    // as one line end all the same. Most lines are tidy as they stand and
    // are handed on where they lie; the rest are tidied into `tidied`.
    const char16_t* at = field.utf16();
    const char16_t* const end = at + field.size();
    QVarLengthArray<QChar, 1024> tidied;
    while (at != end) {
        // Blanks before a line's first character, line ends among them.
        if (IsBlank(*at)) {
            ++at;
            continue;
        }
        const char16_t* const first = at;
        at = TidyRunEnd(at, end);
        if (at == end || *at == u'\r' || *at == u'\n') {
            take(QStringView(first, at));
            continue;
        }
        // The run so far stays as it is; the rest of the line is tidied one
        // character at a time.
        if (tidied.size() < field.size())
            tidied.resize(field.size());
        // The buffer is sized for the whole field, so it grows at most once per call and fits
        // every line. Its address is fetched after the resize, which may move it.
        QChar* const begin = tidied.data();
        QChar* out = std::copy(first, at, begin);
        bool pendingBlank = false;
        // Starts at the blank that ended the run, so the first pass sets pendingBlank. "a", a tab,
        // "b" and two spaces become "a b": the tab turns into one space and the blanks at the end
        // are never written.
        for (; at != end && *at != u'\r' && *at != u'\n'; ++at) {
            if (IsBlank(*at)) {
                pendingBlank = true;
                continue;
            }
            if (pendingBlank)
                *out++ = u' ';
            pendingBlank = false;
            *out++ = *at;
        }
        take(QStringView(begin, out - begin));
    }
}

QStringList TidiedLines(const QString& field)
{
    QStringList lines;
    // The view does not outlast the call, hence the copy with toString.
    ForEachTidiedLine(field, [&](QStringView line) { lines.append(line.toString()); });
    return lines;
}

// Makes a name usable as a file name, with a note for each kind of change. The order counts:
// slashes, control characters and leading dots go first, since removing them can leave nothing,
// and the length is checked last on what will really be used.
QString MendRecipeName(const QString& name, Notes& notes)
{
    QString mended = name;
    if (mended.contains(u'/')) {
        notes.Add(u"The name's \"/\" became \"-\", since a file name cannot hold it."_s);
        mended.replace(u'/', u'-');
    }
    bool controls = false;
    for (QChar& c : mended)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F) {
            c = u' ';
            controls = true;
        }
    if (controls)
        notes.Add(u"The name's line breaks, tabs and other control characters became blanks."_s);
    // Only the unbroken run of dots at the start goes: "...Soup" becomes "Soup". A name of nothing
    // but dots becomes empty and so "Untitled" below.
    qsizetype dots = 0;
    while (dots < mended.size() && mended[dots] == u'.')
        ++dots;
    if (dots > 0) {
        mended.remove(0, dots);
        notes.Add(u"The name's leading \".\" was dropped, so the file is not hidden."_s);
    }
    if (mended.trimmed().isEmpty()) {
        notes.Add(u"The recipe had no name, so it is called \"Untitled\"."_s);
        return u"Untitled"_s;
    }
    // Every extension has three letters, so ".xxx" stands for any of them.
    const auto fits = [](const QString& candidate) {
        // Measured in encoded bytes, not characters. With NAME_MAX at 255 and UTF-8 names, four
        // bytes go to the extension; a name of 200 "ü" needs 400 bytes and is cut to 125
        // characters, since 250 + 4 fits and 252 + 4 does not.
        return QFile::encodeName(candidate + u".xxx"_s).size() <= NAME_MAX;
    };
    if (!fits(mended)) {
        // Every character takes a byte at least, so no more than that many
        // can fit; cut there first, so the look byte by byte below is short.
        if (mended.size() > NAME_MAX) {
            mended.truncate(NAME_MAX);
            // The cut may fall inside a surrogate pair; the half left over is no character and is
            // removed.
            if (mended.back().isHighSurrogate())
                mended.chop(1);
        }
        while (!mended.isEmpty() && !fits(mended))
            mended.chop(mended.size() >= 2 && mended.back().isLowSurrogate() ? 2 : 1);
        // Cutting can leave the name ending in a space that stood between two words.
        while (mended.endsWith(u' '))
            mended.chop(1);
        notes.Add(u"The name was cut to %1 characters, so its file name fits the file system's %2 bytes."_s
                      .arg(mended.size())
                      .arg(NAME_MAX));
    }
    return mended;
}

// Accepts either the display name or the extension, in any letter case, and gives null when no row
// matches.
const DishType* FindDishType(QStringView nameOrExtension)
{
    for (const DishType& row : DishTypeTable)
        if (nameOrExtension.compare(row.DisplayName, Qt::CaseInsensitive) == 0
            || nameOrExtension.compare(row.Extension, Qt::CaseInsensitive) == 0)
            return &row;
    return nullptr;
}

// Goes from the surest sign to the weakest: a course word in the categories, then in the keywords,
// then a cuisine name in either, and last the cuisines. Category "Thai" with keyword "dessert"
// therefore gives the dessert type. `why` may be null and is written only when a type is found.
const DishType* DishTypeFromTerms(const QStringList& categories, const QStringList& keywords,
                                  const QStringList& cuisines, QString* why)
{
    const auto decided = [&](const DishType* type, const QString& kind, const QString& term) {
        if (why)
            *why = u"the %1 %2"_s.arg(kind, Quoted(term.trimmed()));
        return type;
    };
    const std::array<std::pair<const QStringList*, QString>, 2> courseSources{
        {{&categories, u"category"_s}, {&keywords, u"keyword"_s}}};
    for (const auto& [items, kind] : courseSources)
        for (const QString& item : *items)
            for (const QString& phrase : Phrases(item))
                if (const DishType* type = CourseType(phrase))
                    return decided(type, kind, item);
    // A separate pass, so a cuisine name cannot win over a course word that comes later. The first
    // word is tried as well as the whole phrase: "italian cooking" matches by "italian", "middle
    // eastern" as a whole.
    for (const auto& [items, kind] : courseSources)
        for (const QString& item : *items)
            for (const QString& phrase : Phrases(item))
                if (Among(CuisineNames, phrase) || Among(CuisineNames, phrase.section(u' ', 0, 0)))
                    return decided(Ethnic, kind, item);
    // Home cuisines are skipped one by one: "American" followed by "Thai" still gives Ethnic, on
    // account of "Thai".
    for (const QString& item : cuisines)
        for (const QString& phrase : Phrases(item))
            if (!Among(HomeCuisines, phrase))
                return decided(Ethnic, u"cuisine"_s, item);
    return nullptr;
}

// Gives "1 h 30 min" for "PT1H30M". Text it cannot read as a duration, such as "about an hour",
// comes back tidied but otherwise as written, so nothing is lost; no value means the time is blank
// or zero and deserves no line.
std::optional<QString> ReadableDuration(const QString& iso)
{
    const QString text = TidyBlanks(iso);
    if (text.isEmpty())
        return std::nullopt;
    const QString upper = text.toUpper();
    // P[nY][nM][nW][nD][T[nH][nM][nS]]
    const auto parse = [&]() -> std::optional<double> {
        // The shortest form with a meaning has three characters, such as "P1D".
        if (!upper.startsWith(u'P') || upper.size() < 3)
            return std::nullopt;
        double seconds = 0;
        bool time = false;
        bool any = false;
        QString digits;
        for (qsizetype i = 1; i < upper.size(); ++i) {
            const QChar c = upper[i];
            if (c.isDigit() || c == u'.' || c == u',') {
                digits.append(c);
                continue;
            }
            // The T switches from date units to time units, once, and not between a number and its
            // unit. It decides what M means: minutes after it, months before it.
            if (c == u'T' && !time && digits.isEmpty()) {
                time = true;
                continue;
            }
            const std::optional<double> number = DurationNumber(digits);
            if (!number)
                return std::nullopt;
            digits.clear();
            any = true;
            if (!time && c == u'W')
                seconds += *number * 7 * 86400;
            else if (!time && c == u'D')
                seconds += *number * 86400;
            else if (time && c == u'H')
                seconds += *number * 3600;
            else if (time && c == u'M')
                seconds += *number * 60;
            else if (time && c == u'S')
                seconds += *number;
            else
                return std::nullopt; // years and months have no fixed length
        }
        // Digits left over lack a unit, as in "PT30", and a duration needs at least one number
        // with its unit.
        if (!digits.isEmpty() || !any)
            return std::nullopt;
        return seconds;
    };
    const std::optional<double> seconds = parse();
    if (!seconds)
        return text;
    // Absurdly long times stay as written, which also keeps the rounding below within the range of
    // its integer type.
    if (*seconds > 1e9)
        return text;
    qint64 left = qint64(std::llround(*seconds));
    // Tested after rounding, so "PT0.4S" is left out just as "PT0S" is.
    if (left == 0)
        return std::nullopt;
    QStringList parts;
    const std::array<std::pair<qint64, const char*>, 4> units{
        {{86400, "d"}, {3600, "h"}, {60, "min"}, {1, "s"}}};
    // Goes from the largest unit down, leaving the rest for the next and skipping units that do
    // not occur. Weeks come out as days: "P2W" is 1209600 seconds, which gives "14 d".
    for (const auto& [size, unit] : units)
        if (left >= size) {
            parts.append(u"%1 %2"_s.arg(left / size).arg(QLatin1StringView(unit)));
            left %= size;
        }
    return parts.join(u' ');
}

// Builds the record from a foreign recipe. Type may still be null at the end; TypeOfDish and
// FileName are then not filled in.
Candidate Settle(const ForeignRecipe& recipe, const ImportOptions& options)
{
    Notes notes;
    const Settler settler(recipe.Markup, notes);
    Candidate candidate;

    // A name spread over several lines becomes one line, joined with spaces, before it is mended.
    const QString name = settler.Lines(recipe.Name, u"Name").join(u' ');
    candidate.Record.RecipeName = MendRecipeName(name, notes);

    candidate.Record.Ingredients = settler.AllLines(recipe.Ingredients, u"Ingredients").join(u'\n');

    QStringList directions = settler.AllLines(recipe.Directions, u"Directions");
    QStringList extra;
    // Notes on these extra values carry the label "Directions", because that is where the lines
    // end up.
    if (const QStringList yield = settler.Lines(recipe.Yield, u"Directions"); !yield.isEmpty())
        extra.append(YieldLine(yield.join(u' ')));
    const std::array<std::pair<const QString*, const char*>, 3> times{{{&recipe.PrepTime, "Prep time"},
                                                                       {&recipe.CookTime, "Cook time"},
                                                                       {&recipe.TotalTime, "Total time"}}};
    for (const auto& [time, label] : times)
        if (const std::optional<QString> readable = ReadableDuration(*time))
            extra.append(u"%1: %2"_s.arg(QLatin1StringView(label), *readable));
    QStringList authors;
    for (const QString& author : recipe.Authors)
        authors += settler.Lines(author, u"Directions");
    // Done after settling, so that spellings differing only in blanks or markup count as one
    // author.
    authors.removeDuplicates();
    if (!authors.isEmpty())
        extra.append(u"Author: "_s + authors.join(u", "_s));
    if (const QStringList source = settler.Lines(recipe.Source, u"Directions"); !source.isEmpty())
        extra.append(u"Source: "_s + source.join(u' '));
    // The times have not been through the settler yet, and ReadableDuration can hand back source
    // text unchanged, so the finished lines are settled before they are stored.
    for (const QString& line : extra)
        directions += settler.Lines(line, u"Directions");
    candidate.Record.Directions = directions.join(u'\n');

    QString why;
    candidate.Type = options.Type;
    // A type set in the options wins outright; the recipe's terms are then not searched and no
    // note is made.
    if (!candidate.Type) {
        candidate.Type = DishTypeFromTerms(settler.Terms(recipe.Categories), settler.Terms(recipe.Keywords),
                                           settler.Terms(recipe.Cuisines), &why);
        if (candidate.Type)
            notes.Add(u"The dish type %1 comes from %2."_s.arg(QString(candidate.Type->DisplayName), why),
                      NoteKind::DishType);
    }
    if (candidate.Type) {
        candidate.Record.TypeOfDish = candidate.Type->DisplayName;
        candidate.FileName =
            FileNames::RecipeFileName(candidate.Record.RecipeName, candidate.Type->Extension);
    }
    candidate.Notes = notes.Take();
    return candidate;
}

// Settles a record in the program's own format. The type comes from the options, else from
// `fileType`, else from the file's extension, else from the record's own type text. The record is
// taken by value, changed here and moved into the result.
Candidate SettleOwn(RecipeRecord record, const QString& fileName, const DishType* fileType,
                    const ImportOptions& options)
{
    Notes notes;
    Candidate candidate;
    // Kept from before the characters are replaced, since the file name is compared with the name
    // as it was first written.
    const QString originalName = record.RecipeName;
    for (const RecipeItem& item : RecipeItems) {
        // The item's name with a capital first letter serves as label in the notes; the name must
        // not be empty, as its first character is accessed directly.
        QString label = item.Name;
        label[0] = label[0].toUpper();
        record.*item.Field = PlainForWindows1252(record.*item.Field, label, notes);
    }

    if (!fileType)
        fileType = ExtensionType(fileName);
    candidate.Type = options.Type ? options.Type : fileType;
    if (!candidate.Type)
        candidate.Type = FindDishType(record.TypeOfDish);
    // The record's type text is overwritten only when the options ask for a type. One taken from
    // the file's extension leaves the text as it is, even if the two differ.
    if (options.Type && record.TypeOfDish != options.Type->DisplayName) {
        notes.Add(u"The type of dish %1 became %2, as asked."_s.arg(Quoted(record.TypeOfDish),
                                                                    Quoted(options.Type->DisplayName)),
                  NoteKind::DishType);
        record.TypeOfDish = options.Type->DisplayName;
    }

    if (candidate.Type && !fileName.isEmpty() && ExtensionType(fileName) == candidate.Type
        && FileNames::CheckListedName(fileName)) {
        // The name as the folder listed it, letter case and bytes that are
        // not UTF-8 included, comes back as it was.
        candidate.FileName = fileName;
        candidate.ExactName = true;
    } else if (candidate.Type) {
        QString base = fileName.isEmpty() ? originalName : fileName;
        // Takes off the dot and the three letters. A name that is nothing but an extension has
        // just four characters and stays whole, so the base does not become empty.
        if (ExtensionType(base) && base.size() > 4)
            base.chop(4);
        // The file is named after the recipe, so it follows the name's mending.
        const bool namedAfterRecipe = base == originalName;
        const QString stem = namedAfterRecipe ? record.RecipeName : base;
        QString file = FileNames::RecipeFileName(stem, candidate.Type->Extension);
        // Mending happens only if the name does not pass as a file name. When the file bears the
        // recipe's name, the record takes the mended form too, so the two stay alike.
        if (!FileNames::CheckFileName(file)) {
            const QString mended = MendRecipeName(stem, notes);
            if (namedAfterRecipe)
                record.RecipeName = mended;
            file = FileNames::RecipeFileName(mended, candidate.Type->Extension);
        }
        // Without an earlier file name there is nothing to compare, so no note is made.
        if (!fileName.isEmpty() && file != fileName)
            notes.Add(u"The file name %1 became %2."_s.arg(Quoted(fileName), Quoted(file)));
        candidate.FileName = file;
    }
    candidate.Record = std::move(record);
    candidate.Notes = notes.Take();
    return candidate;
}

QStringList NoteTexts(const QList<Note>& notes)
{
    QStringList texts;
    texts.reserve(notes.size());
    for (const Note& note : notes)
        texts.append(note.Text);
    return texts;
}

// Gives the reason for refusing, or no value if the size is acceptable. A file of exactly
// MaxImportBytes still passes.
std::optional<QString> RefuseSize(QByteArrayView bytes)
{
    if (bytes.size() > MaxImportBytes)
        return TooLargeText(u"The file"_s, bytes.size(), u"an import reads", MaxImportBytes) + u'.';
    if (bytes.isEmpty())
        return u"The file is empty; it holds no recipe."_s;
    return std::nullopt;
}

// The size is checked first, so the search for NUL bytes covers no more than MaxImportBytes.
// UTF-16 text is refused here as well, because its ASCII letters each contain a zero byte.
std::optional<QString> RefuseSource(QByteArrayView bytes)
{
    if (std::optional<QString> refused = RefuseSize(bytes))
        return refused;
    if (bytes.contains('\0'))
        return u"The file holds NUL bytes, so it is binary data, not text; no recipe can be read from it."_s;
    return std::nullopt;
}

} // namespace larderwick::formats
