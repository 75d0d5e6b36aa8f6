/*
 * Turns the bytes of a text file into a string after settling which encoding they are in.
 * DecodeText tries the cheap certainties first, plain ASCII and then UTF-8, and only then scores
 * the same bytes under three 8-bit code pages with Plausible. The winning page goes to
 * DecodeCodePage, which looks each high byte up in a 128-entry table or leaves the work to
 * Windows1252. EncodingNote words the result for the user.
 */
#include "CodePages.h"

#include "Windows1252.h"

#include <QStringDecoder>

#include <algorithm>
#include <array>

using namespace Qt::StringLiterals;

namespace larderwick::formats {

namespace {

using HighHalf = std::array<char16_t, 128>;

// IBM code page 437, the original PC character set: bytes 0x80-0xFF.
constexpr HighHalf Cp437{
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE,
    0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
    0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA,
    0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514,
    0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C,
    0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320,
    0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// IBM code page 850, DOS's Western European set: 437 with the Greek, the
// math signs and some box drawing given up for accented letters.
constexpr HighHalf Cp850{
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE,
    0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
    0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA,
    0x00BA, 0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x00C1, 0x00C2, 0x00C0, 0x00A9, 0x2563, 0x2551, 0x2557, 0x255D, 0x00A2, 0x00A5, 0x2510, 0x2514,
    0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256C, 0x00A4, 0x00F0, 0x00D0, 0x00CA, 0x00CB, 0x00C8, 0x0131, 0x00CD, 0x00CE, 0x00CF, 0x2518, 0x250C,
    0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580, 0x00D3, 0x00DF, 0x00D4, 0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE,
    0x00DE, 0x00DA, 0x00DB, 0x00D9, 0x00FD, 0x00DD, 0x00AF, 0x00B4, 0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6,
    0x00A7, 0x00F7, 0x00B8, 0x00B0, 0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0,
};

// Built on the first call by decoding each high byte alone, so that scoring sees the same
// characters as the final decoding. Taking at(0) relies on Windows1252::Decode giving a character
// for each of these bytes, the unassigned ones included.
const HighHalf& Windows1252High()
{
    static const HighHalf table = [] {
        HighHalf high{};
        for (int b = 0; b < 128; ++b)
            high[std::size_t(b)] = Windows1252::Decode(QByteArray(1, char(0x80 + b))).at(0).unicode();
        return high;
    }();
    return table;
}

bool AsciiLetter(int c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool AsciiDigit(int c)
{
    return c >= '0' && c <= '9';
}

// Takes an int so that callers pass an unsigned byte or -1; a signed char above 0x7F would be
// negative and fail the test.
bool High(int c)
{
    return c >= 0x80;
}

// The script test keeps out the Greek of code page 437: in "voil" + 0xE0 that page gives an alpha,
// which earns nothing, while Windows-1252 gives "à" and scores.
bool LatinLetter(QChar c)
{
    return c.isLetter() && c.script() == QChar::Script_Latin;
}

// How many of the bytes above 0x7F read plausibly in one code page, each by
// where it stands: beside letters it should be a Latin letter (a capital
// only at the start of a word or among capitals), or, in Windows-1252, an
// apostrophe; in a run of three or more it should draw a line or a block;
// after a number it should be a degree sign or a fraction.
int Plausible(QByteArrayView bytes, const HighHalf& table, bool windows)
{
    int score = 0;
    const qsizetype size = bytes.size();
    // Positions outside the text give -1, which is neither letter, digit nor high byte, so
    // neighbours can be asked for at both ends without a bounds check.
    const auto at = [&](qsizetype i) { return i >= 0 && i < size ? int(uchar(bytes[i])) : -1; };
    qsizetype runStart = 0, runEnd = 0; // the run of high bytes the byte is in
    for (qsizetype i = 0; i < size; ++i) {
        const int b = at(i);
        if (!High(b))
            continue;
        // A run is measured once, at its first byte; the bytes after it reuse the bounds.
        if (i >= runEnd) {
            runStart = i;
            for (runEnd = i + 1; High(at(runEnd));)
                ++runEnd;
        }
        const QChar c(table[std::size_t(b - 0x80)]);
        const int before = at(i - 1), after = at(i + 1);
        if (runEnd - runStart >= 3) {
            // Long runs count as drawing only, so accented letters in them earn nothing. Three
            // bytes 0xC4 score 3 in either DOS page, as horizontal lines, and 0 in Windows-1252,
            // as "ÄÄÄ".
            if (c.unicode() >= 0x2500 && c.unicode() <= 0x25A0)
                ++score;
        } else if (AsciiDigit(before) || (before == ' ' && AsciiDigit(at(i - 2)))) {
            // "350" + 0xF8 scores here in both DOS pages, as a degree sign, but not in
            // Windows-1252, where the byte is "ø".
            if (c == u'\u00B0' || c == u'\u00BD' || c == u'\u00BC' || c == u'\u00BE')
                ++score;
        } else if ((AsciiLetter(before) || AsciiLetter(after)) && !AsciiDigit(after)) {
            // In "cr" + 0x8A + "me" the DOS pages read "è" and score; Windows-1252 reads a capital
            // "Š" after a small letter and does not.
            const bool wordStart = !(before >= 'a' && before <= 'z');
            if (LatinLetter(c) && (c.isLower() || wordStart))
                ++score;
            else if (windows && c == u'\u2019' && AsciiLetter(before) && AsciiLetter(after))
                ++score;
        }
    }
    return score;
}

} // namespace

QString DecodeCodePage(QByteArrayView bytes, TextEncoding encoding)
{
    // Ascii and Utf8 also end up here and are read as Windows-1252.
    if (encoding != TextEncoding::Cp437 && encoding != TextEncoding::Cp850)
        return Windows1252::Decode(bytes);
    const HighHalf& table = encoding == TextEncoding::Cp437 ? Cp437 : Cp850;
    // The buffer starts uninitialized, so the loop must write exactly one QChar per byte; each
    // table entry is a single UTF-16 unit.
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (const char byte : bytes) {
        const uchar b = uchar(byte);
        *out++ = QChar(b < 0x80 ? char16_t(b) : table[b - 0x80]);
    }
    return text;
}

DecodedText DecodeText(QByteArrayView bytes)
{
    // Empty input passes this test and counts as ASCII.
    if (std::all_of(bytes.begin(), bytes.end(), [](char b) { return !High(uchar(b)); }))
        return {QString::fromLatin1(bytes), TextEncoding::Ascii};
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return {text.startsWith(QChar(0xFEFF)) ? text.sliced(1) : text, TextEncoding::Utf8};
    // Windows-1252 leaves five bytes unassigned; DOS uses them for letters.
    const bool windowsPossible = !std::any_of(bytes.begin(), bytes.end(), [](char b) {
        const uchar u = uchar(b);
        return u == 0x81 || u == 0x8D || u == 0x8F || u == 0x90 || u == 0x9D;
    });
    TextEncoding best = TextEncoding::Windows1252;
    // A score of -1 rules Windows-1252 out, since even a DOS score of 0 beats it.
    int bestScore = windowsPossible ? Plausible(bytes, Windows1252High(), true) : -1;
    for (const auto& [encoding, table] :
         {std::pair{TextEncoding::Cp437, &Cp437}, {TextEncoding::Cp850, &Cp850}}) {
        const int score = Plausible(bytes, *table, false);
        // Strictly greater, so a tie keeps the earlier page. "r" + 0x9B + "d" moves on to 850, the
        // only page with a letter there.
        if (score > bestScore) {
            best = encoding;
            bestScore = score;
        }
    }
    return {DecodeCodePage(bytes, best), best};
}

QString EncodingNote(TextEncoding encoding)
{
    switch (encoding) {
    case TextEncoding::Ascii:
        return {};
    case TextEncoding::Utf8:
        return u"The file is read as UTF-8."_s;
    case TextEncoding::Windows1252:
        return u"The file is read as Windows-1252 (it is not UTF-8)."_s;
    case TextEncoding::Cp437:
        return u"The file is read as DOS code page 437, which its letters and line drawing fit best."_s;
    case TextEncoding::Cp850:
        return u"The file is read as DOS code page 850, which its letters fit best."_s;
    }
    // Reached only by a value that is none of the enumerators.
    return {};
}

} // namespace larderwick::formats
