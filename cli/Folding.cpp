#include "Folding.h"

#include "Windows1252.h"

#include <QHash>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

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

} // namespace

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
