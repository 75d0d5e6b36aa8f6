#include "AppState.h"
#include "CommandLine.h"
#include "Settings.h"
#include "Shell.h"
#include "Windows.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char* argv[])
{
    if (const std::optional<int> exitCode = larderwick::RunCommandLine(argc, argv, stdout, stderr))
        return *exitCode;
    // Qt would abort with a message about its platform plugin instead.
    if (const QString reason = larderwick::DisplayUnavailable(); !reason.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(reason));
        return 1;
    }

    QApplication application(argc, argv);
    application.setQuitOnLastWindowClosed(false);

    larderwick::AppState state;
    const larderwick::OwnerNameSetting owner = larderwick::LoadOwnerName(larderwick::SettingsFilePath());
    state.OwnerName = owner.Name;
    if (!owner.Problem.isEmpty())
        std::fprintf(stderr, "larderwick: %s\n", owner.Problem.toLocal8Bit().constData());

    // The recipe directory is the working directory at start-up, held open
    // from here on.
    larderwick::Shell shell(state, larderwick::RecipeStore::WorkingDirectory());
    larderwick::RegisterWindows(shell);
    QObject::connect(&shell, &larderwick::Shell::Ended, &application,
                     [] { QCoreApplication::exit(0); });
    shell.Show(larderwick::WindowName::Form2);
    return application.exec();
}
