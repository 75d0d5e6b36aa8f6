#pragma once

#include "Outcome.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <climits>

namespace larderwick::FileNames {

// Recipe file names, with no folder touched: how a name's bytes are the
// store's text, the rules a name must meet, and how a person reads one.
//
// File names are texts that keep their bytes: a name that is valid UTF-8 is
// its UTF-8 text; a byte that is not part of valid UTF-8 stands as the lone
// surrogate U+DC80..U+DCFF of its value. So every name a listing gives names
// exactly that one file, whatever its bytes, and a typed name (no lone
// surrogates) is written as UTF-8.

// The longest name the file system takes, in bytes.
inline constexpr qsizetype MaxBytes = NAME_MAX;

// A name's bytes as the store's text, and back. No two byte strings give
// the same text; a lone surrogate that stands for no byte (none of a
// listing's names holds one) becomes U+FFFD in bytes.
QString FromBytes(QByteArrayView bytes);
QByteArray ToBytes(QStringView name);
bool IsValidUtf8(QByteArrayView bytes);

// The recipe name, a dot and the extension, joined with nothing changed.
QString RecipeFileName(const QString& recipeName, const QString& extension);

// Whether `fileName` can name a new recipe file, as a user types or saves
// it: one plain, visible file name of printable characters and a length the
// file system takes. Gives the reason when not.
Outcome<void> CheckFileName(const QString& fileName);

// Whether `fileName` can name an existing file of a folder, as a listing
// gives it: only what keeps it one visible entry of the folder (not empty,
// "." or "..", no "/" or NUL, no leading dot, a name the file system can
// hold). Any other character is fine.
Outcome<void> CheckListedName(const QString& fileName);

// A file name as a person reads it: a name that is not UTF-8 is taken as
// Windows-1252, the code page recipe files are in; control characters show
// as their visible symbols (U+2400..U+2421) or U+FFFD. For showing only.
QString DisplayName(const QString& fileName);

// The name in messages: DisplayName in double quotes.
QString Quoted(const QString& fileName);

} // namespace larderwick::FileNames
