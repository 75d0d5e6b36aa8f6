#include "Settings.h"

#include <QSettings>
#include <QStandardPaths>

#include <pwd.h>
#include <unistd.h>

namespace larderwick {

namespace {

const QString OwnerNameKey = QStringLiteral("OwnerName");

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
    QSettings settings(path, QSettings::IniFormat);
    if (settings.contains(OwnerNameKey))
        return {settings.value(OwnerNameKey).toString(), QString()};
    const QString seeded = accountName();
    settings.setValue(OwnerNameKey, seeded);
    return {seeded, QString()};
}

} // namespace larderwick
