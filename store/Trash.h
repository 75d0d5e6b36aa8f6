#pragma once

#include "Outcome.h"

#include <QString>

namespace larderwick {

enum class Trashing { Moved, NoTrash };

// Moves the regular file `fileName` of `directory` (empty: the working
// directory) into the desktop's trash (freedesktop.org), from where a file
// manager can put it back. NoTrash when no trash can take a file of that
// folder: nothing was touched. Only a regular file is ever moved; on a
// failure the file is still in the folder, or the reason says where it is.
Outcome<Trashing> MoveToTrash(const QString& directory, const QString& fileName);

} // namespace larderwick
