#pragma once

namespace larderwick {

// Renames within or between open folders that the store and the trash rely
// on, each with a way around file systems that refuse renameat2's flags
// (FUSE and NFS answer EINVAL, some ENOSYS or ENOTSUP). Each gives 0, or -1
// with errno set.

// Moves `from` to `to` only where nothing stands at `to` (EEXIST then).
// Where the flag is refused: a link under the new name, which fails on an
// existing target just as atomically, then the old name's removal; where
// the file system has no links either, a look at the target and a rename.
int RenameNoReplace(int fromFolder, const char* from, int toFolder, const char* to);

// Swaps the two entries of one folder in one step. ENOTSUP where the file
// system cannot; the caller then falls back on a look and a rename.
int Exchange(int folder, const char* a, const char* b);

// Whether an error says that the file system does not take the call as
// asked, rather than that the call failed.
bool IsRefusedByFileSystem(int error);

// Only tests set this: every rename that carries a flag then fails with
// EINVAL, as it does on a FUSE mount.
void SetRenameFlagsRefusedForTesting(bool refused);

} // namespace larderwick
