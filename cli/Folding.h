#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <array>
#include <string>

namespace larderwick::cli {

// Text as a search compares it: compatibility decomposition (NFKD), every
// combining mark dropped, then Unicode case folding. So "Crème", "CREME" and
// "cre\u0300me" all become "creme", "ﬁ" becomes "fi" and "ß" "ss".
QString FoldForSearch(QStringView text);

// The same as FoldForSearch, faster for text read from a recipe file: every
// character the code page gives is folded once, from a table FoldForSearch
// itself fills, and ASCII is only lowered.
QString FoldRecipeText(QStringView text);

// Writes the fold of recipe file bytes (Windows-1252) into `out` from `at`
// on, as UTF-8, and gives where it ends: the bytes of FoldRecipeText of
// their text, made byte by byte from a table with no text in between. A
// folded word in UTF-8 is found in it where the folded text holds the word.
// `out` grows as needed and never shrinks, so one buffer serves many files.
std::size_t FoldRecipeBytes(QByteArrayView bytes, std::string& out, std::size_t at);

// A folded word, in UTF-8, looked for in recipe file bytes (Windows-1252):
// found exactly where it is in FoldRecipeBytes of them, without folding them
// all. The bytes are scanned for those whose fold holds the word's rarest
// byte, and only around each of those is the text folded and compared.
class FoldedWord {
public:
    explicit FoldedWord(QByteArrayView folded);

    // `scratch` is a buffer of the caller's, for one thread.
    bool FoundIn(QByteArrayView bytes, std::string& scratch) const;

private:
    bool FoundAround(const unsigned char* begin, const unsigned char* at, const unsigned char* end,
                     std::string& scratch) const;

    QByteArray word_;
    // The raw bytes whose fold holds the byte the scan looks for.
    std::array<bool, 256> candidate_{};
    // The same as at most two ASCII bytes and whether any byte above ASCII
    // is one, for the scan that takes sixteen bytes at once.
    std::array<unsigned char, 2> ascii_{};
    int asciiCount_ = 0;
    bool anyHigh_ = false;
};

} // namespace larderwick::cli
