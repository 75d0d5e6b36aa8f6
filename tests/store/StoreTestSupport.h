/*
 * Gives the store tests their own way to write, read and list real files, so that what the store
 * left on disk is judged by other code than the store's. One set of helpers takes QString paths,
 * the other raw byte paths for names that are not UTF-8. The readers and the byte listing return a
 * marker text in angle brackets when they cannot open their target, so a failed comparison shows
 * the path; the writers return false.
 */
#pragma once

#include "PosixFile.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTest>

#include <algorithm>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Small helpers over real files; they never go through the store.
namespace storetest {

inline QByteArray Bytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<cannot open ") + QFile::encodeName(path) + '>';
    return file.readAll();
}

inline bool PutBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Every entry, hidden ones included, sorted byte-wise.
inline QStringList AllEntries(const QString& directory)
{
    QStringList names = QDir(directory).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    // This second sort settles the order by UTF-16 code units whatever QDir::Name gave: "Apple
    // Pie.bre" before "Apple Pie.des", capitals before small letters.
    names.sort(Qt::CaseSensitive);
    return names;
}

inline mode_t PermissionBits(const QString& path)
{
    // lstat looks at a link itself, not at its target.
    struct stat status {};
    // The failure value cannot equal a real result, which is masked to 0777.
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return mode_t(-1);
    return status.st_mode & 0777;
}

// A file whose path is these bytes, which need not be UTF-8.
inline bool PutBytesAt(const QByteArray& path, const QByteArray& bytes)
{
    larderwick::FileDescriptor file(::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (!file.Valid())
        return false;
    // The result is kept until after Close, so the file is closed even when the write failed, and
    // an error on closing counts too.
    const bool written = larderwick::WriteAll(file.Get(), bytes);
    return file.Close() == 0 && written;
}

inline QByteArray BytesAt(const QByteArray& path)
{
    const larderwick::FileDescriptor file(::open(path.constData(), O_RDONLY | O_CLOEXEC));
    if (!file.Valid())
        return "<cannot open " + path + '>';
    QByteArray bytes;
    char buffer[4096];
    // Ends at the end of the file or at an error; what was read until then is returned.
    for (ssize_t got; (got = ::read(file.Get(), buffer, sizeof buffer)) > 0;)
        bytes.append(buffer, got);
    return bytes;
}

// Every entry's name as bytes, hidden ones included, sorted byte-wise.
inline QList<QByteArray> ByteEntries(const QByteArray& directory)
{
    QList<QByteArray> names;
    const larderwick::FolderStream stream(::opendir(directory.constData()));
    if (!stream.Get())
        return {"<cannot list " + directory + '>'};
    while (const dirent* entry = ::readdir(stream.Get())) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names.append(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace storetest
