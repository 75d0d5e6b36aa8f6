#include "Settings.h"

#include "CappedRead.h"
#include "Outcome.h"
#include "PosixFile.h"
#include "Windows1252.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringDecoder>

#include <cerrno>
#include <cstdio> // renameat2
#include <cstring>
#include <optional>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace larderwick {

namespace {

const QByteArray OwnerNameKey = "OwnerName";

// Far more than this program's settings file ever holds: anything bigger is
// something else put in its place, and is not read into memory.
constexpr qint64 LargestSettingsFile = 1 << 20;

// The settings file's bytes, or nothing when nothing is at its place. Only
// a regular file is read, also through a symbolic link. What lstat shows
// to be a FIFO, device or folder is never opened; O_NONBLOCK keeps a FIFO
// put there between lstat and open from blocking start-up, and fstat of
// what was opened decides.
Outcome<std::optional<QByteArray>> ReadSettingsFile(const QByteArray& path)
{
    struct stat place {};
    if (::lstat(path.constData(), &place) != 0) {
        // ENOTDIR: a file stands where a folder of the path should be. Still
        // nothing to read; seeding then says why it cannot write.
        if (errno == ENOENT || errno == ENOTDIR)
            return std::optional<QByteArray>();
        return Outcome<std::optional<QByteArray>>::Failure(ErrorText(errno));
    }
    const bool link = S_ISLNK(place.st_mode);
    if (!link && !S_ISREG(place.st_mode))
        return Outcome<std::optional<QByteArray>>::Failure(
            QStringLiteral("it is %1, not a regular file").arg(KindOf(place.st_mode)));

    FileDescriptor file(::open(path.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (file.Get() < 0) {
        const int error = errno;
        if (link && error == ENOENT)
            return Outcome<std::optional<QByteArray>>::Failure(
                QStringLiteral("it is a symbolic link to nothing"));
        return Outcome<std::optional<QByteArray>>::Failure(ErrorText(error));
    }
    struct stat opened {};
    if (::fstat(file.Get(), &opened) != 0)
        return Outcome<std::optional<QByteArray>>::Failure(ErrorText(errno));
    if (!S_ISREG(opened.st_mode))
        return Outcome<std::optional<QByteArray>>::Failure(
            link ? QStringLiteral("it is a symbolic link to %1, not to a regular file")
                       .arg(KindOf(opened.st_mode))
                 : QStringLiteral("it is %1, not a regular file").arg(KindOf(opened.st_mode)));

    const auto tooLarge = [](qint64 size) {
        return Outcome<std::optional<QByteArray>>::Failure(
            TooLargeText(QStringLiteral("it"), size, u"a settings file may hold", LargestSettingsFile));
    };
    if (opened.st_size > LargestSettingsFile)
        return tooLarge(opened.st_size);
    QByteArray bytes;
    const qsizetype got = ReadCapped(file.Get(), LargestSettingsFile, bytes, qsizetype(opened.st_size));
    if (got < 0)
        return Outcome<std::optional<QByteArray>>::Failure(ErrorText(errno));
    // The file may grow while it is read.
    if (got > LargestSettingsFile)
        return tooLarge(got);
    bytes.truncate(got);
    return std::optional<QByteArray>(std::move(bytes));
}

bool IsOctalDigit(QChar c)
{
    return c >= u'0' && c <= u'7';
}

// The value of a hex digit, or -1.
int HexValue(QChar c)
{
    if (c >= u'0' && c <= u'9')
        return c.unicode() - u'0';
    if (c >= u'a' && c <= u'f')
        return c.unicode() - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c.unicode() - u'A' + 10;
    return -1;
}

// The text between the double quotes of a value that is one quoted string,
// with QSettings' escapes undone, or nothing when the value is not one
// quoted string. An escape QSettings does not define (such as "\U") is kept
// as written, where QSettings would drop it.
std::optional<QString> Unquoted(const QString& value)
{
    if (value.size() < 2 || !value.startsWith(u'"') || !value.endsWith(u'"'))
        return std::nullopt;
    const qsizetype end = value.size() - 1;
    QString text;
    for (qsizetype i = 1; i < end; ++i) {
        const QChar c = value.at(i);
        if (c == u'"')
            return std::nullopt;
        if (c != u'\\') {
            text += c;
            continue;
        }
        if (i + 1 == end)
            return std::nullopt; // the last quote is escaped: no closing quote
        const QChar next = value.at(i + 1);
        static const QString simple = QStringLiteral("abfnrtv\"'?\\");
        static const QString meant = QStringLiteral("\a\b\f\n\r\t\v\"'?\\");
        if (const qsizetype at = simple.indexOf(next); at >= 0) {
            text += meant.at(at);
            ++i;
        } else if (next == u'x' && i + 2 < end && HexValue(value.at(i + 2)) >= 0) {
            // As QSettings: every hex digit that follows, one UTF-16 unit.
            char16_t unit = 0;
            qsizetype j = i + 2;
            for (; j < end && HexValue(value.at(j)) >= 0; ++j)
                unit = char16_t(unit * 16 + HexValue(value.at(j)));
            text += QChar(unit);
            i = j - 1;
        } else if (IsOctalDigit(next)) {
            char16_t unit = 0;
            qsizetype j = i + 1;
            for (; j < end && IsOctalDigit(value.at(j)); ++j)
                unit = char16_t(unit * 8 + (value.at(j).unicode() - u'0'));
            text += QChar(unit);
            i = j - 1;
        } else {
            text += c;
        }
    }
    // QSettings reads a leading "@" as the mark of a typed value and writes
    // a name's own leading "@" doubled.
    if (text.startsWith(QStringLiteral("@@")))
        text.remove(0, 1);
    return text;
}

struct StoredName {
    QString Name;
    bool Utf8 = true;
};

// The raw text after "=" of `key` in the [General] section (or of the lines
// before any section), the last one when there are several, as QSettings
// takes it, blanks around it dropped. Comments are whole lines starting with
// ";" or "#".
std::optional<QByteArray> FindGeneralValue(QByteArray bytes, QByteArrayView key)
{
    if (bytes.startsWith("\xef\xbb\xbf"))
        bytes.remove(0, 3);
    std::optional<QByteArray> found;
    bool inGeneral = true;
    for (const QByteArray& whole : bytes.split('\n')) {
        QByteArrayView line(whole);
        if (line.endsWith('\r'))
            line.chop(1);
        const QByteArrayView trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(';') || trimmed.startsWith('#'))
            continue;
        if (trimmed.startsWith('[')) {
            inGeneral = trimmed == "[General]";
            continue;
        }
        const qsizetype equals = line.indexOf('=');
        if (!inGeneral || equals < 0 || line.first(equals).trimmed() != key)
            continue;
        found = line.sliced(equals + 1).trimmed().toByteArray();
    }
    return found;
}

// The OwnerName, unquoted only when it is one quoted string.
std::optional<StoredName> FindOwnerName(QByteArray bytes)
{
    const std::optional<QByteArray> found = FindGeneralValue(std::move(bytes), OwnerNameKey);
    if (!found)
        return std::nullopt;

    StoredName stored;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(*found);
    if (utf8.hasError()) {
        // An editor that saved in the old Western code page: its bytes are
        // taken as that, which every byte maps to, and the user is told.
        text = Windows1252::Decode(*found);
        stored.Utf8 = false;
    }
    stored.Name = Unquoted(text).value_or(text);
    return stored;
}

// The value as seeding writes it: bare when both this reader and QSettings
// read the bare text back unchanged, else quoted with QSettings' escapes,
// which both undo alike.
QByteArray EncodedValue(const QString& name)
{
    static const QString special = QStringLiteral("\"\\,;#=");
    bool bare = !name.startsWith(u'@') && !(name.size() && (name.front().isSpace() || name.back().isSpace()))
        && QStringView(name).isValidUtf16();
    for (QChar c : name)
        bare = bare && !special.contains(c) && c.category() != QChar::Other_Control;
    if (bare)
        return name.toUtf8();

    QString quoted = QStringLiteral("\"");
    if (name.startsWith(u'@'))
        quoted += u'@';
    bool afterHex = false; // a hex digit after a "\x" escape would join it
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        const bool pair = c.isHighSurrogate() && i + 1 < name.size() && name.at(i + 1).isLowSurrogate();
        const bool hexDigit = HexValue(c) >= 0;
        if (c == u'"' || c == u'\\') {
            quoted += u'\\';
            quoted += c;
            afterHex = false;
        } else if (c == u'\t' || c == u'\n' || c == u'\r') {
            quoted += c == u'\t' ? QStringLiteral("\\t")
                : c == u'\n'     ? QStringLiteral("\\n")
                                 : QStringLiteral("\\r");
            afterHex = false;
        } else if ((c.category() == QChar::Other_Control || (c.isSurrogate() && !pair))
                   || (afterHex && hexDigit)) {
            quoted += QStringLiteral("\\x") + QString::number(c.unicode(), 16);
            afterHex = true;
        } else if (pair) {
            quoted += c;
            quoted += name.at(++i);
            afterHex = false;
        } else {
            quoted += c;
            afterHex = false;
        }
    }
    quoted += u'"';
    return quoted.toUtf8();
}

// Makes the folder and everything above it that is missing.
Outcome<void> MakeFolder(const QString& folder)
{
    const QByteArray path = QFile::encodeName(folder);
    const auto fail = [&folder](int error) {
        return Outcome<void>::Failure(
            QStringLiteral("its folder \"%1\" could not be made: %2").arg(folder, ErrorText(error)));
    };
    for (qsizetype slash = path.indexOf('/', 1);; slash = path.indexOf('/', slash + 1)) {
        const QByteArray part = slash < 0 ? path : path.first(slash);
        if (::mkdir(part.constData(), 0777) != 0 && errno != EEXIST)
            return fail(errno);
        if (slash < 0)
            break;
    }
    struct stat made {};
    if (::stat(path.constData(), &made) != 0)
        return fail(errno);
    if (!S_ISDIR(made.st_mode))
        return fail(ENOTDIR);
    return {};
}

// Writes a new settings file whole: a temporary file beside it, synced,
// then moved to its place only if that place is still empty, so nothing
// that appeared there meanwhile is ever replaced.
Outcome<void> WriteNewSettingsFile(const QString& path, const QByteArray& bytes)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (const Outcome<void> made = MakeFolder(folder); !made)
        return made;
    QByteArray temporary = QFile::encodeName(folder + QStringLiteral("/.larderwick.ini-XXXXXX"));
    FileDescriptor file(::mkostemp(temporary.data(), O_CLOEXEC));
    if (file.Get() < 0)
        return Outcome<void>::Failure(ErrorText(errno));
    const auto fail = [&temporary](int error) {
        ::unlink(temporary.constData());
        return Outcome<void>::Failure(ErrorText(error));
    };
    if (!WriteAll(file.Get(), bytes))
        return fail(errno);
    if (::fsync(file.Get()) != 0 || file.Close() != 0)
        return fail(errno);
    const QByteArray target = QFile::encodeName(path);
    if (::renameat2(AT_FDCWD, temporary.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) != 0) {
        // A file system without RENAME_NOREPLACE: a hard link is just as
        // unwilling to replace what is there.
        if (errno != EINVAL && errno != ENOSYS)
            return fail(errno);
        if (::link(temporary.constData(), target.constData()) != 0)
            return fail(errno);
        ::unlink(temporary.constData());
    }
    return {};
}

} // namespace

QString AccountName()
{
    const passwd* entry = getpwuid(getuid());
    if (!entry)
        return QString();
    // The full name is the first comma-separated item of the GECOS field.
    QString fullName = QString::fromLocal8Bit(entry->pw_gecos ? entry->pw_gecos : "");
    fullName = fullName.section(QLatin1Char(','), 0, 0);
    if (!fullName.isEmpty())
        return fullName;
    return QString::fromLocal8Bit(entry->pw_name ? entry->pw_name : "");
}

QString SettingsFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/larderwick/larderwick.ini");
}

OwnerNameSetting LoadOwnerName(const QString& path, const AccountNameSource& accountName)
{
    const Outcome<std::optional<QByteArray>> read = ReadSettingsFile(QFile::encodeName(path));
    if (!read) {
        const QString name = accountName();
        return {name,
                QStringLiteral("The settings file \"%1\" is not read: %2. It is left as it is, and the "
                               "owner's name is the account's, \"%3\".")
                    .arg(path, read.Reason(), name)};
    }
    if (!read.Value()) {
        const QString name = accountName();
        const QByteArray bytes = "[General]\n" + OwnerNameKey + '=' + EncodedValue(name) + '\n';
        if (const Outcome<void> written = WriteNewSettingsFile(path, bytes); !written)
            return {name,
                    QStringLiteral("The settings file \"%1\" could not be written: %2. The owner's name is "
                                   "the account's, \"%3\", for this run.")
                        .arg(path, written.Reason(), name)};
        return {name, QString()};
    }
    const std::optional<StoredName> stored = FindOwnerName(*read.Value());
    if (!stored)
        return {accountName(), QString()};
    if (!stored->Utf8)
        return {stored->Name,
                QStringLiteral("The settings file \"%1\" gives OwnerName in bytes that are not UTF-8; "
                               "they are read as Windows-1252: \"%2\".")
                    .arg(path, stored->Name)};
    return {stored->Name, QString()};
}

bool LoadDeleteToTrash(const QString& path)
{
    const Outcome<std::optional<QByteArray>> read = ReadSettingsFile(QFile::encodeName(path));
    if (!read || !read.Value())
        return false;
    const std::optional<QByteArray> value = FindGeneralValue(*read.Value(), "DeleteToTrash");
    // As QSettings reads a boolean.
    return value && (value->compare("true", Qt::CaseInsensitive) == 0 || *value == "1");
}

} // namespace larderwick
