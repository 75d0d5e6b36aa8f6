#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

namespace larderwick::cli {

// Text as a search compares it: compatibility decomposition (NFKD), every
// combining mark dropped, then Unicode case folding. So "Crème", "CREME" and
// "cre\u0300me" all become "creme", "ﬁ" becomes "fi" and "ß" "ss".
QString FoldForSearch(QStringView text);

// The same as FoldForSearch, faster for text read from a recipe file: every
// character the code page gives is folded once, from a table FoldForSearch
// itself fills, and ASCII is only lowered.
QString FoldRecipeText(QStringView text);

// Whether `folded` holds every one of the (folded) words.
bool HoldsEveryWord(QStringView folded, const QStringList& words);

} // namespace larderwick::cli
