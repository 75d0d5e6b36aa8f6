#include "AppState.h"
#include "Settings.h"
#include "Shell.h"
#include "Windows.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    application.setQuitOnLastWindowClosed(false);

    larderwick::AppState state;
    state.OwnerName = larderwick::LoadOwnerName(larderwick::SettingsFilePath());

    // The recipe directory is the working directory at start-up, held open
    // from here on.
    larderwick::Shell shell(state, larderwick::RecipeStore::WorkingDirectory());
    larderwick::RegisterWindows(shell);
    QObject::connect(&shell, &larderwick::Shell::Ended, &application,
                     [] { QCoreApplication::exit(0); });
    shell.Show(larderwick::WindowName::Form2);
    return application.exec();
}
