#include "Folding.h"

#include "Windows1252.h"

#include <QHash>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include <string.h>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace larderwick::cli {

namespace {

bool IsMark(QChar c)
{
    switch (c.category()) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
        return true;
    default:
        return false;
    }
}

// The folded form of each character above ASCII the code page decodes to,
// made by the general fold itself, and the longest of them.
struct CodePageFolds {
    QHash<char16_t, QString> Table;
    qsizetype Longest = 1;
};

// Built on first use; a static's initialisation is safe from any thread.
const CodePageFolds& Folds()
{
    static const CodePageFolds folds = [] {
        CodePageFolds made;
        for (int byte = 0x80; byte <= 0xFF; ++byte) {
            const char raw = char(byte);
            const QString character = Windows1252::Decode(QByteArrayView(&raw, 1));
            const QString folded = FoldForSearch(character);
            made.Table.insert(character.at(0).unicode(), folded);
            made.Longest = std::max(made.Longest, folded.size());
        }
        return made;
    }();
    return folds;
}

// Each byte of the code page's fold in UTF-8, from the fold of its text.
struct ByteFold {
    unsigned char Size = 0;
    char Bytes[15] = {};
};

const std::array<ByteFold, 256>& ByteFolds()
{
    static const std::array<ByteFold, 256> table = [] {
        std::array<ByteFold, 256> made{};
        for (int byte = 0; byte <= 0xFF; ++byte) {
            const char raw = char(byte);
            const QByteArray folded = FoldRecipeText(Windows1252::Decode(QByteArrayView(&raw, 1))).toUtf8();
            // The code page's folds are a few characters at most.
            Q_ASSERT(folded.size() <= qsizetype(sizeof(ByteFold::Bytes)));
            made[byte].Size = static_cast<unsigned char>(folded.size());
            std::copy(folded.begin(), folded.end(), made[byte].Bytes);
        }
        return made;
    }();
    return table;
}

// How often a byte comes in recipe text, roughly: English letters by their
// frequency, capitals far less often, blanks and line ends most; the scan
// looks for the word's byte whose raw bytes come least often.
int Frequency(unsigned char byte)
{
    static constexpr int Letters[26] = {65, 12, 23, 36, 100, 18, 16, 50, 60, 2,  6, 33, 20,
                                        57, 60, 16, 1,  50,  53, 75, 23, 8,  20, 2, 16, 1};
    if (byte >= 'a' && byte <= 'z')
        return Letters[byte - 'a'];
    if (byte >= 'A' && byte <= 'Z')
        return Letters[byte - 'A'] / 8 + 1;
    if (byte == ' ' || byte == '\r' || byte == '\n')
        return 150;
    if (byte >= '0' && byte <= '9')
        return 10;
    return byte < 0x80 ? 4 : 1;
}

} // namespace

FoldedWord::FoldedWord(QByteArrayView folded) : word_(folded.toByteArray())
{
    const std::array<ByteFold, 256>& folds = ByteFolds();
    // Each of the word's bytes: the raw bytes whose fold holds it, and how
    // often they come together.
    long best = -1;
    for (const char c : word_) {
        std::array<bool, 256> raw{};
        long often = 0;
        for (int b = 0; b < 256; ++b) {
            const ByteFold& fold = folds[std::size_t(b)];
            if (std::find(fold.Bytes, fold.Bytes + fold.Size, c) != fold.Bytes + fold.Size) {
                raw[std::size_t(b)] = true;
                often += Frequency(static_cast<unsigned char>(b));
            }
        }
        if (best < 0 || often < best) {
            best = often;
            candidate_ = raw;
        }
    }
    for (int b = 0; b < 256; ++b) {
        if (!candidate_[std::size_t(b)])
            continue;
        if (b >= 0x80)
            anyHigh_ = true;
        else if (asciiCount_ < 2)
            ascii_[std::size_t(asciiCount_++)] = static_cast<unsigned char>(b);
        else
            asciiCount_ = 3;
    }
}

// Whether the word is in the fold of [begin, end) where it holds the fold
// of *at: only the bytes whose folds could reach it are folded. The fold is
// the folds of the bytes one after the other, so the word found in a part
// of it is in the whole.
bool FoldedWord::FoundAround(const unsigned char* begin, const unsigned char* at, const unsigned char* end,
                             std::string& scratch) const
{
    const std::array<ByteFold, 256>& folds = ByteFolds();
    const std::size_t length = std::size_t(word_.size());
    // Where every byte that could hold a part of the word is ASCII, the fold
    // is the bytes lowered, one for one: the word is compared in place,
    // wherever it would hold *at.
    const unsigned char* const from = at - std::min(length - 1, std::size_t(at - begin));
    const unsigned char* const to = at + std::min(length, std::size_t(end - at));
    if (std::all_of(from, to, [](unsigned char b) { return b < 0x80; })) {
        const auto lower = [](unsigned char b) { return b >= 'A' && b <= 'Z' ? b + 32 : b; };
        const auto* const word = reinterpret_cast<const unsigned char*>(word_.constData());
        for (std::size_t k = 0; k < length; ++k) {
            if (word[k] != lower(*at) || std::size_t(at - from) < k || std::size_t(to - at) < length - k)
                continue;
            const unsigned char* const start = at - k;
            if (std::equal(word, word + length, start,
                           [&](unsigned char w, unsigned char b) { return w == lower(b); }))
                return true;
        }
        return false;
    }
    const unsigned char* first = at;
    for (std::size_t reach = 0; first > begin && reach < length;)
        reach += folds[*--first].Size;
    const unsigned char* last = at + 1;
    for (std::size_t reach = 0; last < end && reach < length;)
        reach += folds[*last++].Size;
    const std::size_t folded =
        FoldRecipeBytes(QByteArrayView(reinterpret_cast<const char*>(first), last - first), scratch, 0);
    return ::memmem(scratch.data(), folded, word_.constData(), length) != nullptr;
}

bool FoldedWord::FoundIn(QByteArrayView bytes, std::string& scratch) const
{
    const auto* const begin = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* const end = begin + bytes.size();
    const unsigned char* next = begin;
#ifdef __SSE2__
    if (asciiCount_ <= 2) {
        const __m128i first = _mm_set1_epi8(char(ascii_[0]));
        const __m128i second = _mm_set1_epi8(char(asciiCount_ > 1 ? ascii_[1] : ascii_[0]));
        const bool anyAscii = asciiCount_ > 0;
        for (; end - next >= 16; next += 16) {
            const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(next));
            unsigned mask = anyHigh_ ? unsigned(_mm_movemask_epi8(block)) : 0u;
            if (anyAscii)
                mask |= unsigned(_mm_movemask_epi8(
                    _mm_or_si128(_mm_cmpeq_epi8(block, first), _mm_cmpeq_epi8(block, second))));
            for (; mask != 0; mask &= mask - 1) {
                const unsigned char* at = next + __builtin_ctz(mask);
                if (candidate_[*at] && FoundAround(begin, at, end, scratch))
                    return true;
            }
        }
    }
#endif
    for (; next < end; ++next)
        if (candidate_[*next] && FoundAround(begin, next, end, scratch))
            return true;
    return false;
}

QString FoldForSearch(QStringView text)
{
    const QString decomposed = text.toString().normalized(QString::NormalizationForm_KD);
    QString bare;
    bare.reserve(decomposed.size());
    for (const QChar c : decomposed)
        if (!IsMark(c))
            bare.append(c);
    return bare.toCaseFolded();
}

QString FoldRecipeText(QStringView text)
{
    const CodePageFolds& folds = Folds();
    QString folded(text.size() * folds.Longest, Qt::Uninitialized);
    QChar* const begin = folded.data();
    QChar* out = begin;
    for (const QChar character : text) {
        const char16_t c = character.unicode();
        if (c < 0x80) {
            *out++ = QChar(c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c);
            continue;
        }
        const auto found = folds.Table.constFind(c);
        // Text that did not come from a recipe file: the general way.
        if (found == folds.Table.constEnd())
            return FoldForSearch(text);
        for (const QChar replacement : found.value())
            *out++ = replacement;
    }
    folded.truncate(out - begin);
    return folded;
}

std::size_t FoldRecipeBytes(QByteArrayView bytes, std::string& out, std::size_t at)
{
    const std::array<ByteFold, 256>& folds = ByteFolds();
    const std::size_t most = at + std::size_t(bytes.size()) * sizeof(ByteFold::Bytes);
    if (out.size() < most)
        out.resize(std::max(most, out.size() * 2));
    char* const begin = out.data() + at;
    char* end = begin;
    const char* next = bytes.data();
    const char* const stop = next + bytes.size();
    constexpr std::uint64_t Ones = 0x0101010101010101u;
    constexpr std::uint64_t HighBits = 0x80 * Ones;
    while (next < stop) {
        // Eight ASCII bytes at once, as most of a recipe is: a byte's high
        // bit tells whether it is at least 'A', and whether it is past 'Z'.
        if (stop - next >= 8) {
            std::uint64_t word;
            std::memcpy(&word, next, 8);
            if ((word & HighBits) == 0) {
                const std::uint64_t fromA = word + (0x80 - 'A') * Ones;
                const std::uint64_t pastZ = word + (0x80 - 'Z' - 1) * Ones;
                word |= ((fromA & ~pastZ) & HighBits) >> 2;
                std::memcpy(end, &word, 8);
                end += 8;
                next += 8;
                continue;
            }
        }
        const unsigned char byte = static_cast<unsigned char>(*next++);
        if (byte < 0x80) {
            *end++ = char(byte >= 'A' && byte <= 'Z' ? byte + 32 : byte);
            continue;
        }
        const ByteFold& fold = folds[byte];
        std::memcpy(end, fold.Bytes, fold.Size);
        end += fold.Size;
    }
    return at + std::size_t(end - begin);
}

} // namespace larderwick::cli
