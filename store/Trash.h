#pragma once

#include "Outcome.h"

#include <QByteArray>
#include <QString>

namespace larderwick {

enum class Trashing { Moved, NoTrash };

// Moves the regular file `name` (its bytes) of the open folder `folderFd`
// into the desktop's trash (freedesktop.org Trash), from where a file
// manager can put it back; `shownName` names it in messages. NoTrash when no
// trash can take a file of that folder: nothing was touched. Only a regular
// file is ever moved; on a failure the file is still in the folder, or the
// reason says where it is.
Outcome<Trashing> MoveToTrash(int folderFd, const QByteArray& name, const QString& shownName);

} // namespace larderwick
