#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QRandomGenerator>
#include <QString>

#include <algorithm>

#include <cerrno>
#include <utility>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace larderwick {

// Owns one file descriptor and closes it when it goes.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd = -1) : fd_(fd) {}
    FileDescriptor(FileDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept
    {
        std::swap(fd_, other.fd_);
        return *this;
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }

    int Get() const { return fd_; }
    bool Valid() const { return fd_ >= 0; }
    int Release() { return std::exchange(fd_, -1); }
    // Closing reports a late write error on some file systems, so a save
    // checks it: 0, or -1 with errno set.
    int Close() { return ::close(Release()); }

private:
    int fd_;
};

// Owns one folder stream and closes it when it goes.
class FolderStream {
public:
    explicit FolderStream(DIR* stream = nullptr) : stream_(stream) {}
    FolderStream(FolderStream&& other) noexcept : stream_(std::exchange(other.stream_, nullptr)) {}
    FolderStream& operator=(FolderStream&& other) noexcept
    {
        std::swap(stream_, other.stream_);
        return *this;
    }
    FolderStream(const FolderStream&) = delete;
    FolderStream& operator=(const FolderStream&) = delete;
    ~FolderStream()
    {
        if (stream_)
            ::closedir(stream_);
    }

    DIR* Get() const { return stream_; }

private:
    DIR* stream_;
};

// Gives each entry of a folder stream to `take` in turn, until the folder
// ends or `take` gives an error of its own; 0, or the error that stopped it.
template <typename Take>
int ReadEntries(DIR* stream, Take&& take)
{
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(stream);
        if (!entry)
            return errno;
        if (const int error = take(*entry); error != 0)
            return error;
    }
}

// An errno value as words for a message: "Permission denied".
inline QString ErrorText(int error)
{
    return qt_error_string(error);
}

// What an entry that is not a regular file is, for a message: "a folder".
inline QString KindOf(mode_t mode)
{
    if (S_ISDIR(mode))
        return QStringLiteral("a folder");
    if (S_ISLNK(mode))
        return QStringLiteral("a symbolic link");
    if (S_ISFIFO(mode))
        return QStringLiteral("a named pipe");
    if (S_ISSOCK(mode))
        return QStringLiteral("a socket");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("a device");
    return QStringLiteral("not a regular file");
}

// The hidden temporary files of one kind: the prefix, 1 to 16 lower-case
// hex digits, the suffix. Of fixed length, so any name a folder takes can
// have one beside it; the digits come from the system's generator, as a
// process forked from another would repeat a generator of its own.
class TemporaryNames {
public:
    constexpr TemporaryNames(QByteArrayView prefix, QByteArrayView suffix) : prefix_(prefix), suffix_(suffix)
    {}

    QByteArray Draw() const
    {
        return prefix_.toByteArray() + QByteArray::number(QRandomGenerator::system()->generate64(), 16)
            + suffix_.toByteArray();
    }

    // Exactly what Draw makes.
    bool Matches(QByteArrayView name) const
    {
        if (!name.startsWith(prefix_) || !name.endsWith(suffix_))
            return false;
        const qsizetype digits = name.size() - prefix_.size() - suffix_.size();
        if (digits < 1 || digits > 16)
            return false;
        const QByteArrayView hex = name.sliced(prefix_.size(), digits);
        return std::all_of(hex.begin(), hex.end(),
                           [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
    }

private:
    QByteArrayView prefix_;
    QByteArrayView suffix_;
};

// Writes all of `bytes`, going on after a short write or a signal; false
// with errno set when the file takes no more.
inline bool WriteAll(int fd, QByteArrayView bytes)
{
    const char* data = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, std::size_t(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        left -= written;
    }
    return true;
}

} // namespace larderwick
