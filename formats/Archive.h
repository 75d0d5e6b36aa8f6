#pragma once

#include "Outcome.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <functional>

// Zip archives and gzip streams, read within bounds: an archive's members
// are never written anywhere, and their names are only shown, never used as
// paths.
namespace larderwick::formats {

bool LooksLikeZip(QByteArrayView bytes);
bool LooksLikeGzip(QByteArrayView bytes);

// What one archive may hold before it is refused. A member over
// MaxMemberBytes, or of more than 1 MiB compressed more than MaxRatio to one
// (as zip bombs are), is refused alone; more than MaxMembers members or more
// than MaxTotalBytes read in all refuses the rest of the archive.
struct ArchiveLimits {
    qsizetype MaxMembers = 0;
    qsizetype MaxMemberBytes = 0;
    qint64 MaxTotalBytes = 0;
    int MaxRatio = 0;
};
inline constexpr ArchiveLimits DefaultArchiveLimits{
    .MaxMembers = 100'000,
    .MaxMemberBytes = qsizetype(16) << 20,
    .MaxTotalBytes = qint64(1) << 30,
    .MaxRatio = 1000,
};

// One member: its name as the archive gives it (UTF-8, or CP437 as old
// archivers wrote), and its bytes, or why they were not read.
struct ArchiveMember {
    QString Name;
    QByteArray Bytes;
    QString Refusal;
};

// Hands every file member to `take`, one at a time in archive order;
// folders are skipped. `take` returns false to stop. Gives the number of
// members handed over, or why the archive could not be read at all or was
// given up part way (a limit on the whole archive); members handed over
// before that stand.
using TakeMember = std::function<bool(const ArchiveMember&)>;
Outcome<qsizetype> ForEachZipMember(QByteArrayView bytes, const ArchiveLimits& limits,
                                    const TakeMember& take);
// The same, from an open file, which is left open.
Outcome<qsizetype> ForEachZipMember(int fd, const ArchiveLimits& limits, const TakeMember& take);

// A gzip stream's content, refused over `maxBytes`.
Outcome<QByteArray> Gunzip(QByteArrayView bytes, qsizetype maxBytes);
QByteArray Gzip(QByteArrayView bytes);

// A zip archive holding `members` (their Refusal unused) under their names
// as given, deflated.
Outcome<QByteArray> WriteZip(const QList<ArchiveMember>& members);

} // namespace larderwick::formats
