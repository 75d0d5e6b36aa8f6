#pragma once

#include "Outcome.h"
#include "PosixFile.h"

#include <QByteArray>
#include <QString>

#include <sys/stat.h>

namespace larderwick {

// The desktop's trash (freedesktop.org Trash), from where a file manager
// puts a file back. Files of an open folder go by their own bytes;
// `shownName` names one in messages. Where no trash can take a file (none
// can be had on its file system, or the trash refuses it: no permission, a
// full disk, a note that cannot be written), the call fails with the reason
// and nothing is touched, so a caller never loses a file it meant to keep.

// Moves the regular file `name` of `folderFd` into the trash. On a failure
// the file is still in the folder, or the reason says where it is.
Outcome<void> MoveToTrash(int folderFd, const QByteArray& name, const QString& shownName);

// A copy of a file put into the trash while the file itself stays where it
// is: a second link to it, or, where the trash cannot link to it, a copy of
// its bytes, synced. The file may then be replaced in one step, and the
// trash holds the earlier version whenever the replacing comes.
class TrashedCopy {
public:
    TrashedCopy(FileDescriptor files, FileDescriptor info, QByteArray trashName);
    TrashedCopy(TrashedCopy&&) noexcept = default;
    TrashedCopy& operator=(TrashedCopy&&) noexcept = default;

    // Takes the copy and its note out of the trash again, for a
    // replacement that did not come about.
    void Withdraw();

private:
    FileDescriptor files_;
    FileDescriptor info_;
    QByteArray trashName_;
};

// Puts a copy of the regular file `name` of `folderFd` into the trash, as
// long as it is still the file `expected` describes (device and inode).
Outcome<TrashedCopy> CopyToTrash(int folderFd, const QByteArray& name, const struct stat& expected,
                                 const QString& shownName);

// The reason a replacement gives when the file changed between the look at
// it and the replacing.
QString ChangedWhileReplacing(const QString& shownName);

} // namespace larderwick
