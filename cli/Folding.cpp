#include "Folding.h"

#include "Windows1252.h"

#include <QHash>

#include <algorithm>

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

bool HoldsEveryWord(QStringView folded, const QStringList& words)
{
    for (const QString& word : words)
        if (!folded.contains(word))
            return false;
    return true;
}

} // namespace larderwick::cli
