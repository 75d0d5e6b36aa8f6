#pragma once

#include "AppState.h"
#include "RecipeStore.h"
#include "Shell.h"
#include "TrashHome.h"
#include "toolkit/Form.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <QWidget>

#include <memory>

namespace larderwick::testing {

// A fresh shell with every window registered, on a fresh temporary recipe
// directory (the working directory is left alone), or on a store made by
// the test, with a home and trash of its own.
class ShellFixture {
public:
    explicit ShellFixture(const QString& ownerName = QString());
    // The shell works on `store`; Directory() and the file helpers still
    // name the fixture's own temporary directory.
    explicit ShellFixture(RecipeStore store);
    ~ShellFixture();

    larderwick::Shell& Shell() { return *shell_; }
    AppState& State() { return state_; }
    QString Directory() const { return directory_.path(); }
    const TrashHome& Trash() const { return trash_; }

    // Shows the main menu, as start-up does.
    void Start();

    toolkit::Form* Window(WindowName name) const { return shell_->Loaded(name); }
    // The loaded windows that are visible, by name, in WindowName order.
    QList<WindowName> OpenWindows() const;

    // Lets the last action finish: pending deletions of unloaded windows
    // run, and every file list that is reading its folder gets its read in.
    static void Settle();

    // A control of a loaded window by its design name; fails the test when
    // the window is not loaded or has no such control.
    template <typename Control>
    Control* Find(WindowName window, const char* name) const
    {
        toolkit::Form* form = Window(window);
        return form ? form->findChild<Control*>(QLatin1StringView(name)) : nullptr;
    }

    void WriteFile(const QString& name, const QByteArray& bytes) const;
    // A file whose name is these bytes, which need not be UTF-8.
    void WriteFileNamed(const QByteArray& name, const QByteArray& bytes) const;
    // The names of the directory's entries as bytes, sorted byte-wise.
    QList<QByteArray> ByteNames() const;
    QByteArray ReadFile(const QString& name) const;
    bool Exists(const QString& name) const;
    // Regular files in the recipe directory, hidden ones included, sorted.
    QStringList Files() const;

private:
    TrashHome trash_;
    QTemporaryDir directory_;
    AppState state_;
    std::unique_ptr<larderwick::Shell> shell_;
};

// Files and folders by byte paths, for names that are not UTF-8.
bool PutFileAt(const QByteArray& path, const QByteArray& bytes);
QByteArray FileAt(const QByteArray& path);
QList<QByteArray> NamesAt(const QByteArray& directory);

} // namespace larderwick::testing
