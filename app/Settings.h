#pragma once

#include <QString>

#include <functional>

namespace larderwick {

// Where the program's one setting, the owner's name, is kept: an INI file
// in the user's configuration directory.
QString SettingsFilePath();

// The account's full name (the first item of its GECOS field), else its
// login name, else nothing.
QString AccountName();

using AccountNameSource = std::function<QString()>;

// What start-up learns from the settings file: the owner's name, and, when
// something stood in the way, one line for standard error saying what.
struct OwnerNameSetting {
    QString Name;
    QString Problem;
};

// The owner's name from the settings file at `path`, as the user wrote it
// after "OwnerName=" (unquoted when it is one double-quoted string). When
// there is no file, one is made holding the account's name, so the user can
// find and change it there. Anything at `path` that is not a readable
// regular file is left alone; the account's name is used then, and the
// problem says why.
OwnerNameSetting LoadOwnerName(const QString& path, const AccountNameSource& accountName = AccountName);

// Whether the settings file at `path` asks for deleted recipes to go to the
// trash: DeleteToTrash=true in [General]. Anything else, a missing file
// included, keeps them from it, as Delete always did.
bool LoadDeleteToTrash(const QString& path);

} // namespace larderwick
