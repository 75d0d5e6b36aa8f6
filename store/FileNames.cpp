#include "FileNames.h"

#include "Windows1252.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace larderwick::FileNames {

namespace {

// One UTF-8 sequence at the start of `bytes`: its length and code point, or
// 0 when the first byte starts none (overlong forms and surrogates included).
int Utf8Sequence(const unsigned char* bytes, qsizetype left, char32_t& codePoint)
{
    const unsigned char lead = bytes[0];
    if (lead < 0x80) {
        codePoint = lead;
        return 1;
    }
    int length = 0;
    char32_t least = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, codePoint = lead & 0x1F, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, codePoint = lead & 0x0F, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, codePoint = lead & 0x07, least = 0x10000;
    } else {
        return 0;
    }
    if (left < length)
        return 0;
    for (int k = 1; k < length; ++k) {
        if ((bytes[k] & 0xC0) != 0x80)
            return 0;
        codePoint = (codePoint << 6) | (bytes[k] & 0x3F);
    }
    if (codePoint < least || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
        return 0;
    return length;
}

constexpr char16_t EscapeBase = 0xDC00;

bool IsEscape(char16_t c)
{
    return c >= 0xDC80 && c <= 0xDCFF;
}

enum class NameFrom { User, Listing };

// The rules for a name: those that keep it one visible entry of the folder
// always, those for a name worth giving a new file only when a user gave it.
Outcome<void> Check(const QString& fileName, NameFrom from)
{
    using Result = Outcome<void>;
    if (fileName.isEmpty())
        return Result::Failure(u"No recipe file name was given."_s);
    if (fileName == "."_L1 || fileName == ".."_L1)
        return Result::Failure(u"%1 names a folder, not a recipe file."_s.arg(Quoted(fileName)));
    if (from == NameFrom::User && !fileName.isValidUtf16())
        return Result::Failure(u"The recipe name holds a broken character (a lone UTF-16 surrogate), "
                               "which a file name cannot hold."_s);
    for (const QChar c : fileName) {
        const bool refused =
            from == NameFrom::User ? (c.unicode() < 0x20 || c.unicode() == 0x7F) : c.isNull();
        if (refused)
            return Result::Failure(
                u"The recipe name holds a line break, tab or other control character "
                "(%1), which a file name cannot hold."_s.arg(Windows1252::DescribeCharacter(c.unicode())));
    }
    if (fileName.contains(u'/'))
        return Result::Failure(
            u"The recipe name cannot hold \"/\": %1 would name a file in another folder."_s.arg(
                Quoted(fileName)));
    if (fileName.startsWith(u'.')) {
        if (fileName.lastIndexOf(u'.') == 0)
            return Result::Failure(
                u"The recipe needs a name: the file name would be %1 alone."_s.arg(Quoted(fileName)));
        return Result::Failure(u"%1 starts with a dot, so the file would be hidden and never listed; "
                               "a recipe name cannot start with \".\"."_s.arg(Quoted(fileName)));
    }
    const QByteArray bytes = ToBytes(fileName);
    // A listing never gives a lone surrogate that stands for no byte, nor
    // ones that together spell valid UTF-8.
    if (from == NameFrom::Listing && FromBytes(bytes) != fileName)
        return Result::Failure(u"The recipe name holds a broken character (a lone UTF-16 surrogate), "
                               "which a file name cannot hold."_s);
    if (bytes.size() > MaxBytes)
        return Result::Failure(u"The file name is %1 bytes long, and the file system allows at most %2; "
                               "a shorter recipe name will do."_s.arg(bytes.size())
                                   .arg(MaxBytes));
    return {};
}

QChar Visible(char16_t c)
{
    if (c < 0x20)
        return QChar(char16_t(0x2400 + c));
    if (c == 0x7F)
        return QChar(char16_t(0x2421));
    if (c >= 0x80 && c < 0xA0)
        return QChar(QChar::ReplacementCharacter);
    return QChar(c);
}

bool NeedsNoChange(QStringView name)
{
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        if (u < 0x20 || (u >= 0x7F && u < 0xA0) || IsEscape(u))
            return false;
    }
    return true;
}

} // namespace

// A file name's bytes as the store's text: UTF-8, with each byte outside
// valid UTF-8 as the lone surrogate of its value. Valid UTF-8 never holds a
// surrogate, so no two byte strings give the same text.
QString FromBytes(QByteArrayView bytes)
{
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype size = bytes.size();
    // Most names are ASCII, which a listing of thousands turns into text fastest.
    if (std::all_of(data, data + size, [](unsigned char b) { return b < 0x80; }))
        return QString::fromLatin1(bytes);
    QString name;
    name.reserve(size);
    for (qsizetype i = 0; i < size;) {
        char32_t codePoint = 0;
        const int length = Utf8Sequence(data + i, size - i, codePoint);
        if (length == 0) {
            name.append(QChar(char16_t(EscapeBase + data[i])));
            ++i;
            continue;
        }
        if (codePoint < 0x10000) {
            name.append(QChar(char16_t(codePoint)));
        } else {
            const char32_t wide[1] = {codePoint};
            name.append(QString::fromUcs4(wide, 1));
        }
        i += length;
    }
    return name;
}

// The reverse of FromBytes. A lone surrogate that stands for no byte
// (none of a listing's names holds one) becomes U+FFFD.
QByteArray ToBytes(QStringView name)
{
    QByteArray bytes;
    bytes.reserve(name.size());
    const qsizetype n = name.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = name[i].unicode();
        if (c < 0x80) {
            bytes.append(char(c));
            continue;
        }
        if (IsEscape(c) && !(i > 0 && QChar::isHighSurrogate(name[i - 1].unicode()))) {
            bytes.append(char(c - EscapeBase));
            continue;
        }
        qsizetype length = 1;
        if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(name[i + 1].unicode()))
            length = 2;
        bytes.append(name.mid(i, length).toUtf8());
        i += length - 1;
    }
    return bytes;
}

bool IsValidUtf8(QByteArrayView bytes)
{
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    char32_t codePoint = 0;
    for (qsizetype i = 0; i < bytes.size();) {
        const int length = Utf8Sequence(data + i, bytes.size() - i, codePoint);
        if (length == 0)
            return false;
        i += length;
    }
    return true;
}

QString RecipeFileName(const QString& recipeName, const QString& extension)
{
    return recipeName + u'.' + extension;
}

Outcome<void> CheckFileName(const QString& fileName)
{
    return Check(fileName, NameFrom::User);
}

Outcome<void> CheckListedName(const QString& fileName)
{
    return Check(fileName, NameFrom::Listing);
}

QString DisplayName(const QString& fileName)
{
    // Most names are plain text; they come back as they are, unshared.
    if (NeedsNoChange(fileName))
        return fileName;
    const QByteArray bytes = ToBytes(fileName);
    QString text = IsValidUtf8(bytes) ? fileName : Windows1252::Decode(bytes);
    for (QChar& c : text)
        c = Visible(c.unicode());
    return text;
}

QString Quoted(const QString& fileName)
{
    return u'"' + DisplayName(fileName) + u'"';
}

} // namespace larderwick::FileNames
