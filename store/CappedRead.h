#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

// Reading a whole file that may not be larger than a limit, and the one way
// a message says that it is.
namespace larderwick {

// Reads `fd` from where it stands to its end into `buffer`, never more than
// `limit` + 1 bytes: a file past the limit, one that grew since it was looked
// at too, gives more than `limit`. `expected`, the size fstat gave, sizes the
// buffer, and a short read that reaches it ends the read. The count read,
// or -1 with errno set; the bytes are `buffer`'s first.
qsizetype ReadCapped(int fd, qsizetype limit, QByteArray& buffer, qsizetype expected = 0);

// A size as messages give it: "6.0 GiB (6442450944 bytes)", readable, and
// exact where it is near a limit; `precision` digits after the point.
QString SizeText(qint64 bytes, int precision);

// "<shownAs> is <size>; <reader> at most <limit>, so it was left unread",
// where `reader` says what takes the file: "a recipe file may hold",
// "an import reads". The caller ends the sentence.
QString TooLargeText(const QString& shownAs, qint64 size, QStringView reader, qint64 limit);

} // namespace larderwick
