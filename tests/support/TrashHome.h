#pragma once

#include <QByteArray>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

namespace larderwick::testing {

// A home folder of the test's own for as long as it lives, so that a deleted
// or replaced recipe goes to a trash that the test can look into and that is
// gone afterwards: $HOME and $XDG_DATA_HOME point into a fresh temporary
// folder, on the same file system as the temporary recipe folders.
class TrashHome {
public:
    TrashHome() : home_(dir_.filePath(QStringLiteral("home"))), data_(home_ + QStringLiteral("/.local/share"))
    {
        QVERIFY2(dir_.isValid() && QDir().mkpath(data_), "no temporary home folder");
        Put("HOME", home_, previousHome_);
        Put("XDG_DATA_HOME", data_, previousData_);
    }
    ~TrashHome()
    {
        Restore("HOME", previousHome_);
        Restore("XDG_DATA_HOME", previousData_);
    }
    TrashHome(const TrashHome&) = delete;
    TrashHome& operator=(const TrashHome&) = delete;

    QString Home() const { return home_; }
    QString Data() const { return data_; }
    QString Trash() const { return data_ + QStringLiteral("/Trash"); }
    QString Files() const { return Trash() + QStringLiteral("/files"); }
    QString Info() const { return Trash() + QStringLiteral("/info"); }

private:
    static void Put(const char* name, const QString& value, std::optional<QByteArray>& previous)
    {
        if (qEnvironmentVariableIsSet(name))
            previous = qgetenv(name);
        qputenv(name, QFile::encodeName(value));
    }
    static void Restore(const char* name, const std::optional<QByteArray>& previous)
    {
        if (previous)
            qputenv(name, *previous);
        else
            qunsetenv(name);
    }

    QTemporaryDir dir_;
    QString home_;
    QString data_;
    std::optional<QByteArray> previousHome_;
    std::optional<QByteArray> previousData_;
};

} // namespace larderwick::testing
