#pragma once

#include <QByteArrayView>
#include <QString>

// The 8-bit text of recipe programs from before Unicode: which code page a
// file is in, decided from its bytes, and its text read in it.
namespace larderwick::formats {

enum class TextEncoding { Ascii, Utf8, Windows1252, Cp437, Cp850 };

struct DecodedText {
    QString Text;
    TextEncoding Encoding = TextEncoding::Ascii;
};

// Decides the code page of a whole file and reads it (formats/README.md
// gives the rule): bytes below 0x80 only are ASCII; valid UTF-8 is UTF-8
// (a byte order mark dropped); else the code page of Windows-1252, DOS 437
// and DOS 850 in which the most bytes above 0x7F read as letters inside
// words, box-drawing lines or a degree sign or fraction after a number,
// Windows-1252 before 437 before 850 when they read equally well.
DecodedText DecodeText(QByteArrayView bytes);

// The bytes read in one code page (not UTF-8): every byte is one character.
QString DecodeCodePage(QByteArrayView bytes, TextEncoding encoding);

// "The file is read as ..." for the notes; empty for ASCII, where every
// code page reads the same.
QString EncodingNote(TextEncoding encoding);

} // namespace larderwick::formats
