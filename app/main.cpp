#include "AppState.h"
#include "Settings.h"
#include "Shell.h"
#include "Windows.h"

#include <QApplication>
#include <QDir>

#include <utility>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    application.setQuitOnLastWindowClosed(false);

    larderwick::AppState state;
    state.OwnerName = larderwick::LoadOwnerName(larderwick::SettingsFilePath());

    // The recipe directory is the working directory at start-up.
    larderwick::RecipeStore store(QDir::currentPath());
    // A save cut short (the program killed mid-write) leaves a hidden
    // temporary file that nothing else removes. Failing to remove it harms
    // nothing, and the folder's real troubles show when it is used.
    (void)store.RemoveStaleSaves(larderwick::RecipeStore::StaleSaveAge);
    larderwick::Shell shell(state, std::move(store));
    larderwick::RegisterWindows(shell);
    QObject::connect(&shell, &larderwick::Shell::Ended, &application,
                     [] { QCoreApplication::exit(0); });
    shell.Show(larderwick::WindowName::Form2);
    return application.exec();
}
