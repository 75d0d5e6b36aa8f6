#pragma once

#include "RecipeStore.h"

#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

namespace larderwick::testing {

// While it lives, the fsync of every save fails with EIO on one target: the
// written file, or the recipe folder after the rename. A disk gives such an
// error rarely and never on demand.
class SyncFault {
public:
    enum class Target { File, Folder };

    explicit SyncFault(Target target)
    {
        RecipeStore::SetSyncFunctionForTesting(target == Target::Folder ? &FailOnFolder : &FailOnFile);
    }
    ~SyncFault() { RecipeStore::SetSyncFunctionForTesting(nullptr); }
    SyncFault(const SyncFault&) = delete;
    SyncFault& operator=(const SyncFault&) = delete;

private:
    static int FailOn(int fd, bool folder)
    {
        struct stat status {};
        if (::fstat(fd, &status) == 0 && S_ISDIR(status.st_mode) == folder) {
            errno = EIO;
            return -1;
        }
        return ::fsync(fd);
    }
    static int FailOnFolder(int fd) { return FailOn(fd, true); }
    static int FailOnFile(int fd) { return FailOn(fd, false); }
};

} // namespace larderwick::testing
