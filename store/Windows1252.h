#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <optional>

namespace larderwick::Windows1252 {

// Every byte decodes to one character. The five bytes the code page leaves
// unassigned (0x81, 0x8D, 0x8F, 0x90, 0x9D) decode to the C1 controls of the
// same value, so any file read and written back keeps its bytes.
QString Decode(QByteArrayView bytes);

// Appends the bytes of `text` to `out`. Gives the first character the code
// page cannot hold (then `out` holds the bytes before it), or nothing.
std::optional<char32_t> Encode(QStringView text, QByteArray& out);

// A character for a message: "ł" (U+0142), or U+0080 alone when the
// character has no visible form.
QString DescribeCharacter(char32_t character);

} // namespace larderwick::Windows1252
