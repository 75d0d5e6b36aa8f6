/*
 * Loads the owner's name, opens the shell on the working directory's recipes, shows the first
 * window and runs the event loop until the shell ends.
 */
#include "AppState.h"
#include "Settings.h"
#include "Shell.h"
#include "Windows.h"

#include <QApplication>
#include <QDir>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QGuiApplication::setDesktopFileName(QStringLiteral("org.larderwick.recipefile"));
    application.setQuitOnLastWindowClosed(false);

    larderwick::AppState state;
    state.OwnerName = larderwick::LoadOwnerName(larderwick::SettingsFilePath());

    // The recipe directory is the working directory at start-up.
    larderwick::Shell shell(state, larderwick::RecipeStore(QDir::currentPath()));
    larderwick::RegisterWindows(shell);
    // Closing the last window does not quit, so this signal is what exits the loop, with status 0.
    QObject::connect(&shell, &larderwick::Shell::Ended, &application,
                     [] { QCoreApplication::exit(0); });
    shell.Show(larderwick::WindowName::Form2);
    return application.exec();
}
