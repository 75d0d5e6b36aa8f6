#pragma once

// The built program run as a user runs it from a terminal, for the command
// line's tests: its environment, what it gave back, and the recipe files
// the tests lay out for it.
#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

namespace clitest {

// How a run ended; an exit code of -1 where it hung or crashed.
struct Run {
    int ExitCode = -1;
    QByteArray Out;
    QByteArray Err;
};

// The system's environment without any display, `home` as the home and
// the runtime folder.
inline QProcessEnvironment WithoutDisplay(const QString& home)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XAUTHORITY"})
        environment.remove(QLatin1StringView(name));
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home);
    return environment;
}

// As WithoutDisplay, with the settings and data under `home` and one
// locale, whatever the machine's.
inline QProcessEnvironment Isolated(const QString& home)
{
    QProcessEnvironment environment = WithoutDisplay(home);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    return environment;
}

// Waits for the started `program` to end, and takes what it printed.
inline Run Finish(QProcess& program)
{
    Run run;
    if (!program.waitForFinished(60000) || program.exitStatus() != QProcess::NormalExit)
        return run;
    run.ExitCode = program.exitCode();
    run.Out = program.readAllStandardOutput();
    run.Err = program.readAllStandardError();
    return run;
}

// A recipe file's bytes, as the store writes them: the four items, each
// ended by CR LF.
inline QByteArray Recipe(const QByteArray& name, const QByteArray& ingredients, const QByteArray& directions,
                         const QByteArray& type)
{
    return name + "\r\n" + ingredients + "\r\n" + directions + "\r\n" + type + "\r\n";
}

} // namespace clitest
