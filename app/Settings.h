#pragma once

#include <QString>

namespace larderwick {

// Where the program's one setting, the owner's name, is kept: an INI file
// in the user's configuration directory.
QString SettingsFilePath();

// The owner's name from the settings file at `path`. When the file has no
// name yet, it is seeded once with the account's full name (else the login
// name) and written back, so the user can find and change it there.
QString LoadOwnerName(const QString& path);

} // namespace larderwick
