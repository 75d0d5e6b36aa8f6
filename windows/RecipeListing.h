#pragma once

#include "RecipeStore.h"
#include "toolkit/FileListBox.h"

namespace larderwick {

// The recipe files of `store` for a file list: each shown by its readable
// name and reached by its own. Safe on the list's worker thread: it holds a
// copy of the store, which shares the store's folder.
toolkit::FileLister RecipeFileLister(const RecipeStore& store);

// The notice text for a list whose folder could not be read.
QString ListingFailure(const QString& reason);

} // namespace larderwick
