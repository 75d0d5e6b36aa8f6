#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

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

} // namespace larderwick::cli
