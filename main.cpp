#include "AppState.h"
#include "Cli.h"
#include "Platform.h"
#include "Settings.h"
#include "Shell.h"
#include "StaleSaves.h"
#include "WindowRegistry.h"
#include "toolkit/Form.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char* argv[])
{
    if (const std::optional<int> exitCode = larderwick::cli::RunCommandLine(argc, argv, stdout, stderr))
        return *exitCode;
    // Qt would abort with a message about its platform plugin instead.
    if (const QString reason = larderwick::ChoosePlatform(); !reason.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(reason));
        return 1;
    }
    if (const QString reason = larderwick::DisplayUnavailable(); !reason.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(reason));
        return 1;
    }

    QApplication application(argc, argv);
    QGuiApplication::setDesktopFileName(QStringLiteral("org.larderwick.recipefile"));
    application.setQuitOnLastWindowClosed(false);
    // Without them the windows still work, but their text may be unreadable.
    for (const QString& missing : larderwick::toolkit::MissingFonts())
        std::fprintf(stderr, "larderwick: %s\n", missing.toLocal8Bit().constData());

    larderwick::AppState state;
    const larderwick::OwnerNameSetting owner = larderwick::LoadOwnerName(larderwick::SettingsFilePath());
    state.OwnerName = owner.Name;
    if (!owner.Problem.isEmpty())
        std::fprintf(stderr, "larderwick: %s\n", owner.Problem.toLocal8Bit().constData());

    // The recipe directory is the working directory at start-up, held open
    // from here on.
    larderwick::Shell shell(state, larderwick::RecipeStore::WorkingDirectory());
    if (larderwick::LoadDeleteToTrash(larderwick::SettingsFilePath()))
        shell.SetDeleteMode(larderwick::Deleted::ToTrash);
    larderwick::RegisterWindows(shell);
    QObject::connect(&shell, &larderwick::Shell::Ended, &application, [] { QCoreApplication::exit(0); });
    shell.Show(larderwick::WindowName::MenuWindow);
    // A save cut short (the program killed mid-write) leaves a hidden
    // temporary file that nothing else removes.
    if (QWidget* menu = shell.Loaded(larderwick::WindowName::MenuWindow))
        larderwick::RemoveStaleSavesAfterFirstPaint(*menu, shell.Store());
    return application.exec();
}
