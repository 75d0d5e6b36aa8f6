/*
 * Reads a descriptor to its end in a loop that stops one byte past a cap, and words the sizes and
 * the refusal shown for a file over it. The buffer may be longer than the data, so only the
 * returned count tells where the bytes end.
 */
#include "CappedRead.h"

#include <QLocale>

#include <algorithm>
#include <cerrno>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace larderwick {

qsizetype ReadCapped(int fd, qsizetype limit, QByteArray& buffer, qsizetype expected)
{
    const qsizetype most = limit + 1;
    // With 100 bytes expected, the first read asks for 101 and gets 100, a short read that ends
    // the loop without another call.
    if (buffer.size() < std::min(expected, limit) + 1)
        buffer.resize(std::min(expected, limit) + 1);
    qsizetype have = 0;
    for (;;) {
        // Keeps the room above zero, since a read of no bytes would return 0 and pass for the end
        // of the file.
        if (have == buffer.size())
            buffer.resize(std::min(most, std::max<qsizetype>(have * 2, 4096)));
        const qsizetype room = std::min(buffer.size(), most) - have;
        const ssize_t got = ::read(fd, buffer.data() + have, size_t(room));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        if (got == 0)
            return have;
        have += got;
        if (have > limit)
            return have;
        // A read that stops short where fstat put the end is at the end;
        // asking again would only give nothing.
        if (got < room && have == expected)
            return have;
    }
}

QString SizeText(qint64 bytes, int precision)
{
    return u"%1 (%2 bytes)"_s
        .arg(QLocale::c().formattedDataSize(bytes, precision, QLocale::DataSizeIecFormat))
        .arg(bytes);
}

QString TooLargeText(const QString& shownAs, qint64 size, QStringView reader, qint64 limit)
{
    return u"%1 is %2; %3 at most %4, so it was left unread"_s.arg(shownAs, SizeText(size, 1), reader,
                                                                   SizeText(limit, 0));
}

} // namespace larderwick
