#pragma once

#include "RecipeStore.h"

#include <QByteArray>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

#include <fcntl.h>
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

// While it lives, the fsync of the one file whose bytes hold `marker` fails
// with EIO, and every other file's waits until that one has failed, so that
// saves begun before it end after it where saves run side by side. A save
// made before it on the same thread would wait in vain: after 10 seconds
// it goes on, so such a fault shows as a slow test, not a hung one.
class SyncFaultOnOne {
public:
    explicit SyncFaultOnOne(const QByteArray& marker)
    {
        State& state = Shared();
        state.Marker = marker;
        state.Failed = false;
        RecipeStore::SetSyncFunctionForTesting(&Sync);
    }
    ~SyncFaultOnOne() { RecipeStore::SetSyncFunctionForTesting(nullptr); }
    SyncFaultOnOne(const SyncFaultOnOne&) = delete;
    SyncFaultOnOne& operator=(const SyncFaultOnOne&) = delete;

private:
    struct State {
        QByteArray Marker;
        bool Failed = false;
        std::mutex Mutex;
        std::condition_variable Done;
    };
    static State& Shared()
    {
        static State state;
        return state;
    }
    static int Sync(int fd)
    {
        struct stat status {};
        if (::fstat(fd, &status) != 0 || S_ISDIR(status.st_mode))
            return ::fsync(fd);
        // A save's file is open for writing only.
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
        const int readable = ::open(self.constData(), O_RDONLY | O_CLOEXEC);
        QByteArray bytes(qsizetype(status.st_size), '\0');
        const bool read =
            readable >= 0 && ::pread(readable, bytes.data(), size_t(bytes.size()), 0) == status.st_size;
        if (readable >= 0)
            ::close(readable);
        if (!read)
            return ::fsync(fd);
        State& state = Shared();
        std::unique_lock lock(state.Mutex);
        if (bytes.contains(state.Marker)) {
            state.Failed = true;
            state.Done.notify_all();
            errno = EIO;
            return -1;
        }
        state.Done.wait_for(lock, std::chrono::seconds(10), [&] { return state.Failed; });
        lock.unlock();
        return ::fsync(fd);
    }
};

// While it lives, every fsync of a save is made and written down: which
// file or folder (device and inode), in order. A batch's saves sync on
// threads of their own, so the list is locked.
class SyncLog {
public:
    struct Entry {
        dev_t Device;
        ino_t Inode;
        bool Folder;
    };

    SyncLog()
    {
        entries().clear();
        RecipeStore::SetSyncFunctionForTesting(&Record);
    }
    ~SyncLog() { RecipeStore::SetSyncFunctionForTesting(nullptr); }
    SyncLog(const SyncLog&) = delete;
    SyncLog& operator=(const SyncLog&) = delete;

    // How often the file or folder at `path` was synced.
    static int TimesSynced(const char* path)
    {
        struct stat status {};
        if (::stat(path, &status) != 0)
            return -1;
        const std::lock_guard lock(mutex());
        int times = 0;
        for (const Entry& entry : entries())
            times += entry.Device == status.st_dev && entry.Inode == status.st_ino;
        return times;
    }
    // Whether one folder was synced, after every file.
    static bool FolderSyncedLastAndOnce()
    {
        const std::lock_guard lock(mutex());
        return !entries().empty() && entries().back().Folder
            && std::count_if(entries().begin(), entries().end(),
                             [](const Entry& entry) { return entry.Folder; })
            == 1;
    }
    static int FoldersSynced()
    {
        const std::lock_guard lock(mutex());
        int folders = 0;
        for (const Entry& entry : entries())
            folders += entry.Folder;
        return folders;
    }

private:
    static std::vector<Entry>& entries()
    {
        static std::vector<Entry> made;
        return made;
    }
    static std::mutex& mutex()
    {
        static std::mutex made;
        return made;
    }
    static int Record(int fd)
    {
        struct stat status {};
        if (::fstat(fd, &status) == 0) {
            const std::lock_guard lock(mutex());
            entries().push_back({status.st_dev, status.st_ino, S_ISDIR(status.st_mode)});
        }
        return ::fsync(fd);
    }
};

} // namespace larderwick::testing
