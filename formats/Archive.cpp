/*
 * Reads zip archives from memory or a descriptor, unpacks and packs gzip data, and builds zip
 * archives in memory. Both ForEachZipMember overloads open an archive through the functions
 * LoadZipLibrary supplies, then share ForEachMember, which checks each file against the limits,
 * has ReadMember unpack it and passes the result to the caller's callback. A problem with one
 * member usually travels in its Refusal and the walk goes on, while a breached overall limit or an
 * unreadable entry fails the whole call. The gzip functions use zlib directly and need no loaded
 * library.
 */
#include "Archive.h"
#include "ZipLibrary.h"

#include <zlib.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

using namespace Qt::StringLiterals;

namespace larderwick::formats {

namespace {

// 1,048,576 bytes; a member declaring this size or less skips the ratio test.
constexpr qint64 RatioCheckedFrom = qint64(1) << 20;

// The shift rounds down, so 1.5 MiB reads as "1 MiB" and anything under one MiB as "0 MiB".
QString Megabytes(qint64 bytes)
{
    return QString::number(bytes >> 20) + u" MiB"_s;
}

// Pairs error_init with error_fini, so each early return releases what the error holds. Copying is
// deleted because two copies would release the same error twice.
struct ZipError {
    const ZipLibrary& Zip;
    zip_error_t Error;
    explicit ZipError(const ZipLibrary& zip) : Zip(zip) { Zip.error_init(&Error); }
    ~ZipError() { Zip.error_fini(&Error); }
    ZipError(const ZipError&) = delete;
    ZipError& operator=(const ZipError&) = delete;
    // libzip keeps the string inside the error, so it is copied into a QString before the
    // destructor frees it.
    QString Text() { return QString::fromUtf8(Zip.error_strerror(&Error)); }
};

// Discarding closes the archive without writing anything back, which suits the read-only walks.
struct Discard {
    const ZipLibrary* Zip;
    void operator()(zip_t* archive) const { Zip->discard(archive); }
};
using Archive = std::unique_ptr<zip_t, Discard>;

struct CloseMember {
    const ZipLibrary* Zip;
    void operator()(zip_file_t* file) const { Zip->fclose(file); }
};

// Reads one member whose size the archive declares, refusing it when it
// turns out larger than allowed (a declared size is only a claim).
Outcome<QByteArray> ReadMember(const ZipLibrary& zip, zip_t* archive, zip_uint64_t index, qint64 declared,
                               qsizetype maxBytes)
{
    std::unique_ptr<zip_file_t, CloseMember> file(zip.fopen_index(archive, index, 0), CloseMember{&zip});
    if (!file)
        return Outcome<QByteArray>::Failure(QString::fromUtf8(zip.strerror(archive)));
    // The spare byte lets an honest member finish without growing the buffer: declared 100, it
    // gets 101 bytes, one read fills 100 and the next returns 0.
    QByteArray bytes(qsizetype(std::min<qint64>(declared, maxBytes)) + 1, Qt::Uninitialized);
    qsizetype got = 0;
    for (;;) {
        if (got == bytes.size()) {
            // The buffer never exceeds maxBytes + 1, so filling it that far proves the member too
            // large without unpacking the rest. With declared 100 and maxBytes 500, a 1000-byte
            // member grows it through 101, 202, 404 and 501, then is refused.
            if (got > maxBytes)
                return Outcome<QByteArray>::Failure(u"it holds more than %1"_s.arg(Megabytes(maxBytes)));
            bytes.resize(std::min<qsizetype>(got * 2, maxBytes + 1));
        }
        const zip_int64_t n = zip.fread(file.get(), bytes.data() + got, zip_uint64_t(bytes.size() - got));
        if (n < 0)
            return Outcome<QByteArray>::Failure(QString::fromUtf8(zip.file_strerror(file.get())));
        if (n == 0)
            break;
        got += qsizetype(n);
    }
    if (got > maxBytes)
        return Outcome<QByteArray>::Failure(u"it holds more than %1"_s.arg(Megabytes(maxBytes)));
    bytes.resize(got);
    return bytes;
}

// Returns how many members reached the callback, refused ones included. On failure, members
// already handed over stay handed over, so a caller must not take failure to mean that nothing
// arrived.
Outcome<qsizetype> ForEachMember(const ZipLibrary& zip, zip_t* archive, const ArchiveLimits& limits,
                                 const TakeMember& take)
{
    const zip_int64_t count = zip.get_num_entries(archive, 0);
    qsizetype handed = 0;
    qint64 total = 0;
    for (zip_int64_t index = 0; index < count; ++index) {
        zip_stat_t stat;
        zip.stat_init(&stat);
        if (zip.stat_index(archive, zip_uint64_t(index), 0, &stat) != 0)
            return Outcome<qsizetype>::Failure(u"Its member %1 cannot be read: %2."_s.arg(index + 1).arg(
                QString::fromUtf8(zip.strerror(archive))));
        ArchiveMember member;
        member.Name = QString::fromUtf8(stat.name);
        // Names ending in a slash are directories; they are neither handed over nor counted
        // against MaxMembers.
        if (member.Name.endsWith(u'/'))
            continue;
        // Tested only once a further file turns up, so an archive holding exactly MaxMembers files
        // succeeds.
        if (handed == limits.MaxMembers)
            return Outcome<qsizetype>::Failure(
                u"It holds more than %1 files; the rest were not read."_s.arg(limits.MaxMembers));
        // A size the archive does not state counts as 0, and ReadMember then starts with one byte
        // and grows. An unstated compressed size also counts as 0, so a member declaring over 1
        // MiB fails the ratio test.
        const qint64 size = (stat.valid & ZIP_STAT_SIZE) ? qint64(stat.size) : 0;
        const qint64 compressed = (stat.valid & ZIP_STAT_COMP_SIZE) ? qint64(stat.comp_size) : 0;
        if ((stat.valid & ZIP_STAT_ENCRYPTION_METHOD) && stat.encryption_method != ZIP_EM_NONE)
            member.Refusal = u"it is encrypted"_s;
        else if (size > limits.MaxMemberBytes)
            member.Refusal = u"it holds more than %1"_s.arg(Megabytes(limits.MaxMemberBytes));
        else if (size > RatioCheckedFrom && size > compressed * limits.MaxRatio)
            member.Refusal =
                u"it is compressed more than %1 to 1, as archives made to exhaust memory are"_s.arg(
                    limits.MaxRatio);
        else if (total + size > limits.MaxTotalBytes)
            return Outcome<qsizetype>::Failure(u"It holds more than %1 in all; the rest were not read."_s.arg(
                Megabytes(limits.MaxTotalBytes)));
        else {
            Outcome<QByteArray> bytes =
                ReadMember(zip, archive, zip_uint64_t(index), size, limits.MaxMemberBytes);
            if (bytes) {
                member.Bytes = std::move(bytes).Value();
                // Adds the bytes really read, not the declared size; refused members add nothing.
                total += member.Bytes.size();
            } else {
                member.Refusal = bytes.Reason();
            }
        }
        ++handed;
        // The callback stops the walk by returning false; the member it has just seen is still
        // counted, and the call succeeds.
        if (!take(member))
            break;
    }
    return handed;
}

Outcome<qsizetype> NotAnArchive(const QString& why)
{
    return Outcome<qsizetype>::Failure(u"It cannot be read as a zip archive: %1."_s.arg(why));
}

// libzip takes an empty file for an archive of nothing; a user who names
// one meant something else.
const QString EmptyText = u"it is empty"_s;

} // namespace

// Matches a local file header, or the end record with which an archive of no members begins. An
// archive with other data in front of it does not match.
bool LooksLikeZip(QByteArrayView bytes)
{
    return bytes.startsWith("PK\x03\x04") || bytes.startsWith("PK\x05\x06");
}

bool LooksLikeGzip(QByteArrayView bytes)
{
    return bytes.startsWith("\x1F\x8B");
}

// libzip reads straight from the caller's buffer without copying it, so the bytes must stay
// unchanged until this returns.
Outcome<qsizetype> ForEachZipMember(QByteArrayView bytes, const ArchiveLimits& limits, const TakeMember& take)
{
    if (bytes.isEmpty())
        return NotAnArchive(EmptyText);
    const Outcome<const ZipLibrary*> library = LoadZipLibrary();
    if (!library)
        return NotAnArchive(library.Reason());
    const ZipLibrary& zip = *library.Value();
    ZipError error(zip);
    zip_source_t* source =
        zip.source_buffer_create(bytes.data(), zip_uint64_t(bytes.size()), 0, &error.Error);
    if (!source)
        return NotAnArchive(error.Text());
    Archive archive(zip.open_from_source(source, ZIP_RDONLY, &error.Error), Discard{&zip});
    if (!archive) {
        // The archive owns the source only once opening succeeds; until then it must be freed
        // here.
        zip.source_free(source);
        return NotAnArchive(error.Text());
    }
    return ForEachMember(zip, archive.get(), limits, take);
}

// The duplicate shares its file offset with the caller's descriptor, so the caller's position may
// have moved afterwards.
Outcome<qsizetype> ForEachZipMember(int fd, const ArchiveLimits& limits, const TakeMember& take)
{
    struct stat status;
    if (::fstat(fd, &status) != 0)
        return NotAnArchive(QString::fromLocal8Bit(std::strerror(errno)));
    if (status.st_size == 0)
        return NotAnArchive(EmptyText);
    const Outcome<const ZipLibrary*> library = LoadZipLibrary();
    if (!library)
        return NotAnArchive(library.Reason());
    const ZipLibrary& zip = *library.Value();
    // zip_fdopen takes the descriptor it is given; ours stays open.
    const int own = ::dup(fd);
    if (own < 0)
        return NotAnArchive(QString::fromLocal8Bit(std::strerror(errno)));
    int code = 0;
    Archive archive(zip.fdopen(own, ZIP_RDONLY, &code), Discard{&zip});
    // A failed fdopen leaves the duplicate with us, while a successful one hands it to the
    // archive, which closes it.
    if (!archive) {
        ::close(own);
        ZipError error(zip);
        zip.error_init_with_code(&error.Error, code);
        return NotAnArchive(error.Text());
    }
    return ForEachMember(zip, archive.get(), limits, take);
}

// Unpacks one or more gzip members laid end to end into a single result of at most maxBytes.
Outcome<QByteArray> Gunzip(QByteArrayView bytes, qsizetype maxBytes)
{
    z_stream stream{};
    // 16 + MAX_WBITS: a gzip header and trailer, checked.
    if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK)
        return Outcome<QByteArray>::Failure(u"The gzip stream cannot be read: out of memory."_s);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = uInt(bytes.size());
    // Guesses four times the input, at least 4096 bytes, capped one past the limit: 10,000 bytes
    // of input start with 40,000, and 500 start with 4096.
    QByteArray out(std::min<qsizetype>(std::max<qsizetype>(bytes.size() * 4, 4096), maxBytes + 1),
                   Qt::Uninitialized);
    qsizetype got = 0;
    int status = Z_OK;
    while (status != Z_STREAM_END) {
        if (got == out.size()) {
            if (got > maxBytes)
                break;
            out.resize(std::min<qsizetype>(got * 2, maxBytes + 1));
        }
        stream.next_out = reinterpret_cast<Bytef*>(out.data() + got);
        stream.avail_out = uInt(out.size() - got);
        status = inflate(&stream, Z_NO_FLUSH);
        got = out.size() - qsizetype(stream.avail_out);
        // The reset keeps the input position, so decoding resumes at the next header. Trailing
        // bytes that are not gzip therefore make the whole call fail.
        if (status == Z_STREAM_END && stream.avail_in > 0) {
            // Another gzip member follows; its content continues this one's.
            inflateReset(&stream);
            status = Z_OK;
        } else if (status != Z_OK && status != Z_STREAM_END) {
            // Includes Z_BUF_ERROR, which inflate returns when the input has run out; without this
            // exit the loop would never end.
            break;
        }
    }
    const QString message = stream.msg ? QString::fromUtf8(stream.msg) : QString();
    inflateEnd(&stream);
    // Tested before the status, because stopping at the limit can leave Z_OK, which would
    // otherwise be reported as a stream cut short.
    if (got > maxBytes)
        return Outcome<QByteArray>::Failure(
            u"The gzip stream holds more than %1."_s.arg(Megabytes(maxBytes)));
    if (status != Z_STREAM_END)
        return Outcome<QByteArray>::Failure(status == Z_BUF_ERROR || message.isEmpty()
                                                ? u"The gzip stream is cut short."_s
                                                : u"The gzip stream is damaged: %1."_s.arg(message));
    out.resize(got);
    return out;
}

QByteArray Gzip(QByteArrayView bytes)
{
    z_stream stream{};
    deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // deflateBound covers the worst case for these settings, so a single deflate call with
    // Z_FINISH can complete the stream.
    QByteArray out(qsizetype(deflateBound(&stream, uLong(bytes.size()))) + 32, Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = uInt(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    const int status = deflate(&stream, Z_FINISH);
    Q_ASSERT(status == Z_STREAM_END);
    out.resize(out.size() - qsizetype(stream.avail_out));
    deflateEnd(&stream);
    return out;
}

// Uses only Name and Bytes of each member. Any member that cannot be added fails the whole
// archive, and a repeated name is such a case because no overwrite flag is passed.
Outcome<QByteArray> WriteZip(const QList<ArchiveMember>& members)
{
    // libzip removes an archive closed without entries instead of writing one, so the 22-byte end
    // record is built by hand: 4 signature bytes and 18 zeros.
    if (members.isEmpty())
        return QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0');
    const auto failed = [](const QString& why) {
        return Outcome<QByteArray>::Failure(u"The zip archive cannot be made: %1."_s.arg(why));
    };
    const Outcome<const ZipLibrary*> library = LoadZipLibrary();
    if (!library)
        return failed(library.Reason());
    const ZipLibrary& zip = *library.Value();
    ZipError error(zip);
    zip_source_t* out = zip.source_buffer_create(nullptr, 0, 0, &error.Error);
    if (!out)
        return failed(error.Text());
    // A plain pointer, because a successful close frees the archive; each failure path after this
    // must discard it instead.
    zip_t* archive = zip.open_from_source(out, ZIP_TRUNCATE, &error.Error);
    if (!archive) {
        zip.source_free(out);
        return failed(error.Text());
    }
    // Kept past zip_close, which writes the archive into it.
    zip.source_keep(out);
    std::unique_ptr<zip_source_t, decltype(zip.source_free)> written(out, zip.source_free);
    for (const ArchiveMember& member : members) {
        // The content is not copied, and libzip reads it only at close, so members must stay alive
        // until then.
        zip_source_t* content =
            zip.source_buffer(archive, member.Bytes.constData(), zip_uint64_t(member.Bytes.size()), 0);
        if (!content
            || zip.file_add(archive, member.Name.toUtf8().constData(), content, ZIP_FL_ENC_UTF_8) < 0) {
            // The text belongs to the archive, so it is copied before the discard. A source that
            // was not added is still ours to free.
            const QString why = QString::fromUtf8(zip.strerror(archive));
            if (content)
                zip.source_free(content);
            zip.discard(archive);
            return failed(why);
        }
    }
    // A failed close leaves the archive open, so it still has to be discarded.
    if (zip.close(archive) != 0) {
        const QString why = QString::fromUtf8(zip.strerror(archive));
        zip.discard(archive);
        return failed(why);
    }
    zip_stat_t stat;
    zip.stat_init(&stat);
    // The archive is gone by now, so errors are read from the kept source, which must be opened
    // before it can be read back.
    if (zip.source_stat(out, &stat) != 0 || zip.source_open(out) != 0)
        return failed(QString::fromUtf8(zip.error_strerror(zip.source_error(out))));
    QByteArray bytes(qsizetype(stat.size), Qt::Uninitialized);
    const zip_int64_t got = zip.source_read(out, bytes.data(), stat.size);
    zip.source_close(out);
    if (got != zip_int64_t(stat.size))
        return failed(QString::fromUtf8(zip.error_strerror(zip.source_error(out))));
    return bytes;
}

} // namespace larderwick::formats
