#pragma once

#include "RecipeStore.h"

class QWidget;

namespace larderwick {

// Removes the temporary files that saves cut short left in the store's
// folder (RecipeStore::RemoveStaleSaves), on a worker thread once `window`
// has painted its first frame: the sweep reads the whole folder, so it
// never stands between the start and the first window, whatever the
// folder's size.
void RemoveStaleSavesAfterFirstPaint(QWidget& window, const RecipeStore& store);

} // namespace larderwick
