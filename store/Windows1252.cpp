/*
 * Converts between Windows-1252 bytes and UTF-16 text, and words a character for a message.
 * Decoding looks each byte up in a 256-entry table built at compile time; encoding searches the 32
 * entries for 0x80..0x9F the other way, from character to byte, and compile-time checks on the
 * table keep the round trip exact. With SSE2, runs of characters equal to their byte go through in
 * blocks, and the one-at-a-time path takes whatever is left, with the same result.
 */
#include "Windows1252.h"

#include <QChar>

#include <algorithm>
#include <array>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

using namespace Qt::StringLiterals;

namespace larderwick::Windows1252 {

namespace {

// 0x80..0x9F; the unassigned five stand for themselves.
constexpr std::array<char16_t, 32> HighControlsBlock{
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

constexpr std::array<char16_t, 256> MakeDecodeTable()
{
    std::array<char16_t, 256> table{};
    for (unsigned i = 0; i < 256; ++i)
        table[i] = (i >= 0x80 && i < 0xA0) ? HighControlsBlock[i - 0x80] : char16_t(i);
    return table;
}

constexpr std::array<char16_t, 256> DecodeTable = MakeDecodeTable();

static_assert(DecodeTable[0x80] == 0x20AC);
static_assert(DecodeTable[0x81] == 0x0081 && DecodeTable[0x9D] == 0x009D);
static_assert(DecodeTable[0xFF] == 0x00FF);

// Two bytes sharing a character would make EncodeOne give the same byte for both, and a file read
// and written back would change.
constexpr bool DecodeTableIsOneToOne()
{
    for (unsigned i = 0; i < 256; ++i)
        for (unsigned j = i + 1; j < 256; ++j)
            if (DecodeTable[i] == DecodeTable[j])
                return false;
    return true;
}
static_assert(DecodeTableIsOneToOne(), "every byte must come back as itself");

// U+20AC is entry 0 and gives 0x80; U+0081 is entry 1 and gives 0x81. U+0085 is refused, since
// 0x85 decodes to U+2026 and no entry holds U+0085.
std::optional<char> EncodeOne(char32_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return char(c);
    for (unsigned i = 0; i < HighControlsBlock.size(); ++i)
        if (HighControlsBlock[i] == c)
            return char(0x80 + i);
    return std::nullopt;
}

} // namespace

QString Decode(QByteArrayView bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    qsizetype i = 0;
#ifdef __SSE2__
    // Sixteen bytes at once while none is in 0x80..0x9F: every other byte
    // is its own code point.
    const __m128i zero = _mm_setzero_si128();
    for (; bytes.size() - i >= 16; i += 16) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes.data() + i));
        // Subtracting 0x80 wraps, so only 0x80..0x9F land in 0..0x1F, and the saturating
        // subtraction turns just those to zero: 0x9F gives 0x1F, then 0; 0xA0 gives 0x20, then 1.
        const __m128i high = _mm_cmpeq_epi8(
            _mm_subs_epu8(_mm_sub_epi8(chunk, _mm_set1_epi8(char(0x80))), _mm_set1_epi8(0x1F)), zero);
        if (_mm_movemask_epi8(high) != 0)
            for (qsizetype j = i; j < i + 16; ++j)
                out[j] = DecodeTable[static_cast<unsigned char>(bytes[j])];
        else {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_unpacklo_epi8(chunk, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + 8), _mm_unpackhi_epi8(chunk, zero));
        }
    }
#endif
    for (; i < bytes.size(); ++i)
        out[i] = DecodeTable[static_cast<unsigned char>(bytes[i])];
    return text;
}

std::optional<char32_t> Encode(QStringView text, QByteArray& out)
{
    // Room made only when short, and then twice what is held: a reserve of
    // just enough, on every call, would copy all of `out` each time text is
    // appended to it. Each UTF-16 unit that is encoded gives one byte.
    if (out.capacity() - out.size() < text.size())
        out.reserve(std::max(out.size() + text.size(), 2 * out.capacity()));
    const qsizetype start = out.size();
    // One byte per unit is enough room: a surrogate pair matches no 16-bit table entry, so it ends
    // in the refusal below and the loop never has to step over its second half.
    out.resize(start + text.size());
    char* at = out.data() + start;
    const qsizetype n = text.size();
    const char16_t* const units = text.utf16();
    for (qsizetype i = 0; i < n; ++i) {
#ifdef __SSE2__
        // Eight units at once while each is its own byte: below U+0080 or
        // in U+00A0..U+00FF.
        const __m128i zero = _mm_setzero_si128();
        for (; n - i >= 8; i += 8, at += 8) {
            const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + i));
            const __m128i byte = _mm_cmpeq_epi16(_mm_subs_epu16(chunk, _mm_set1_epi16(0xFF)), zero);
            const __m128i high = _mm_cmpeq_epi16(
                _mm_subs_epu16(_mm_sub_epi16(chunk, _mm_set1_epi16(0x80)), _mm_set1_epi16(0x1F)), zero);
            // A unit that fails the test sends the loop one step through the single-unit path,
            // after which blocks are tried again.
            if (_mm_movemask_epi8(_mm_andnot_si128(high, byte)) != 0xFFFF)
                break;
            _mm_storel_epi64(reinterpret_cast<__m128i*>(at), _mm_packus_epi16(chunk, chunk));
        }
        // The blocks may have used up the text, and `units[i]` would then lie past its end.
        if (i == n)
            break;
#endif
        const char16_t u = units[i];
        if (u < 0x80) {
            *at++ = char(u);
            continue;
        }
        char32_t c = u;
        if (QChar::isHighSurrogate(u) && i + 1 < n && QChar::isLowSurrogate(units[i + 1]))
            c = QChar::surrogateToUcs4(u, units[i + 1]);
        const std::optional<char> byte = EncodeOne(c);
        if (!byte) {
            out.truncate(at - out.constData());
            return c;
        }
        *at++ = *byte;
    }
    return std::nullopt;
}

QString DescribeCharacter(char32_t character)
{
    const QString code = u"U+%1"_s.arg(uint(character), 4, 16, QLatin1Char('0')).toUpper();
    // Encode can hand over a lone surrogate, which has no form of its own; a space such as U+2003
    // would show as nothing between the quotes.
    const bool visible = !QChar::isSurrogate(character) && QChar::isPrint(character)
        && QChar::category(character) != QChar::Separator_Space;
    if (!visible)
        return code;
    return u'"' + QString::fromUcs4(&character, 1) + u"\" ("_s + code + u')';
}

} // namespace larderwick::Windows1252
