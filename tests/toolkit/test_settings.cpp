// The owner's name in the settings file.
#include "Settings.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <pwd.h>
#include <unistd.h>

class SettingsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void storedNameIsReadAsItStands_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QString>("owner");
        QTest::newRow("plain") << QByteArray("[General]\nOwnerName=Margaret\n") << QStringLiteral("Margaret");
        QTest::newRow("blanks kept") << QByteArray("[General]\nOwnerName=\" Ann Lee \"\n")
                                     << QStringLiteral(" Ann Lee ");
        QTest::newRow("deliberately empty") << QByteArray("[General]\nOwnerName=\n") << QString();
    }
    void storedNameIsReadAsItStands()
    {
        QFETCH(QByteArray, ini);
        QFETCH(QString, owner);
        QTemporaryDir directory;
        const QString path = directory.filePath(QStringLiteral("larderwick.ini"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(ini);
        file.close();
        QCOMPARE(larderwick::LoadOwnerName(path).Name, owner);
        QFile again(path);
        QVERIFY(again.open(QIODevice::ReadOnly));
        QCOMPARE(again.readAll(), ini);
    }

    void missingNameIsSeededFromTheAccountAndWrittenBack()
    {
        const passwd* entry = getpwuid(getuid());
        QVERIFY(entry);
        QString expected = QString::fromLocal8Bit(entry->pw_gecos).section(QLatin1Char(','), 0, 0);
        if (expected.isEmpty())
            expected = QString::fromLocal8Bit(entry->pw_name);

        QTemporaryDir directory;
        const QString path = directory.filePath(QStringLiteral("config/larderwick.ini"));
        QCOMPARE(larderwick::LoadOwnerName(path).Name, expected);
        QSettings written(path, QSettings::IniFormat);
        QVERIFY(written.contains(QStringLiteral("OwnerName")));
        QCOMPARE(written.value(QStringLiteral("OwnerName")).toString(), expected);
    }

    void settingsFileLivesInTheUsersConfigurationDirectory()
    {
        qputenv("XDG_CONFIG_HOME", "/tmp/larderwick-config-probe");
        QCOMPARE(larderwick::SettingsFilePath(), QStringLiteral("/tmp/larderwick-config-probe/larderwick/larderwick.ini"));
    }
};

QTEST_MAIN(SettingsTest)
#include "test_settings.moc"
