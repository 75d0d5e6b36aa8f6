#include "AppState.h"
#include "Cli.h"
#include "CommandLine.h"
#include "Settings.h"
#include "Shell.h"
#include "WindowRegistry.h"
#include "toolkit/Form.h"

#include <QApplication>

#include <cstdio>

#include <utility>
#include <vector>

int main(int argc, char* argv[])
{
    std::vector<larderwick::Subcommand> subcommands;
    for (const larderwick::cli::Subcommand& subcommand : larderwick::cli::Subcommands())
        subcommands.push_back({subcommand.Name, subcommand.Summary, subcommand.Run});
    if (const std::optional<int> exitCode =
            larderwick::RunCommandLine(argc, argv, stdout, stderr, subcommands))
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
    larderwick::RecipeStore store = larderwick::RecipeStore::WorkingDirectory();
    // A save cut short (the program killed mid-write) leaves a hidden
    // temporary file that nothing else removes. Failing to remove it harms
    // nothing, and the folder's real troubles show when it is used.
    (void)store.RemoveStaleSaves(larderwick::RecipeStore::StaleSaveAge);
    larderwick::Shell shell(state, std::move(store));
    if (larderwick::LoadDeleteToTrash(larderwick::SettingsFilePath()))
        shell.SetDeleteMode(larderwick::Deleted::ToTrash);
    larderwick::RegisterWindows(shell);
    QObject::connect(&shell, &larderwick::Shell::Ended, &application, [] { QCoreApplication::exit(0); });
    shell.Show(larderwick::WindowName::MenuWindow);
    return application.exec();
}
