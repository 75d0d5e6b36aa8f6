#pragma once

#include "RecipeStore.h"
#include "toolkit/FileListBox.h"

#include <functional>

namespace larderwick {

// The recipe files of `store` for a file list: each shown by its readable
// name and reached by its own. Safe on the list's worker thread: it holds a
// copy of the store, which shares the store's folder.
toolkit::FileLister RecipeFileLister(const RecipeStore& store);

// Puts `wrap` around every lister RecipeFileLister makes from now on, so
// tests can make a listing slow or fail on demand; null for none.
using FileListerWrap = std::function<toolkit::FileLister(toolkit::FileLister)>;
void SetFileListerWrapForTesting(FileListerWrap wrap);

// The notice text for a list whose folder could not be read.
QString ListingFailure(const QString& reason);

} // namespace larderwick
