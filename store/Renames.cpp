/*
 * Tries each rename with a renameat2 flag first and sorts failures by errno. A refused flag sends
 * RenameNoReplace on to its other ways, while Exchange only reports it; other errors go back
 * unchanged.
 */
#include "Renames.h"

#include <cerrno>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

namespace larderwick {

namespace {

bool flagsRefused = false;

int RenameWithFlags(int fromFolder, const char* from, int toFolder, const char* to, unsigned int flags)
{
    // EINVAL counts as a refusal below, so the fallbacks run.
    if (flagsRefused && flags != 0) {
        errno = EINVAL;
        return -1;
    }
    return ::renameat2(fromFolder, from, toFolder, to, flags);
}

} // namespace

bool IsRefusedByFileSystem(int error)
{
    return error == EINVAL || error == ENOSYS || error == ENOTSUP || error == EOPNOTSUPP;
}

int RenameNoReplace(int fromFolder, const char* from, int toFolder, const char* to)
{
    if (RenameWithFlags(fromFolder, from, toFolder, to, RENAME_NOREPLACE) == 0)
        return 0;
    if (!IsRefusedByFileSystem(errno))
        return -1;
    if (::linkat(fromFolder, from, toFolder, to, 0) == 0) {
        // Both names now stand for the file; the old one goes, or, where it
        // cannot, the new one, so the move is whole or not made.
        if (::unlinkat(fromFolder, from, 0) == 0)
            return 0;
        // The next unlinkat may overwrite errno.
        const int error = errno;
        ::unlinkat(toFolder, to, 0);
        errno = error;
        return -1;
    }
    // EPERM and EMLINK rule out a link, not a rename; ENOENT, for one, ends here.
    if (errno == EEXIST || !(errno == EPERM || errno == EMLINK || IsRefusedByFileSystem(errno)))
        return -1;
    struct stat status {};
    // Unfollowed, even a dangling link counts as taken.
    if (::fstatat(toFolder, to, &status, AT_SYMLINK_NOFOLLOW) == 0) {
        errno = EEXIST;
        return -1;
    }
    // Only ENOENT shows the name free; after EACCES, say, renaming could replace an unseen file.
    if (errno != ENOENT)
        return -1;
    return ::renameat(fromFolder, from, toFolder, to);
}

int Exchange(int folder, const char* a, const char* b)
{
    if (RenameWithFlags(folder, a, folder, b, RENAME_EXCHANGE) == 0)
        return 0;
    // Folds every refusal, such as EINVAL, into one value for callers to test.
    if (IsRefusedByFileSystem(errno))
        errno = ENOTSUP;
    return -1;
}

void SetRenameFlagsRefusedForTesting(bool refused)
{
    flagsRefused = refused;
}

} // namespace larderwick
