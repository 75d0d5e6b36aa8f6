/*
 * Runs a shell on a temporary recipe directory for window tests and gives them access to the files
 * there. Settle() belongs between an action and the look at its result, because window deletions
 * and folder reads finish through the event loop. Helpers that take a QString name go through Qt,
 * while the byte-named ones rest on the free functions at the end, which use POSIX calls so that a
 * name need not be valid UTF-8.
 */
#include "ShellFixture.h"

#include "PosixFile.h"
#include "RecipeStore.h"
#include "WindowRegistry.h"
#include "toolkit/FileListBox.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <algorithm>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace larderwick::testing {

ShellFixture::ShellFixture(const QString& ownerName)
{
    QVERIFY2(directory_.isValid(), "no temporary recipe directory");
    state_.OwnerName = ownerName;
    shell_ = std::make_unique<larderwick::Shell>(state_, RecipeStore(directory_.path()));
    RegisterWindows(*shell_);
}

// Leaves OwnerName as AppState starts it. The temporary directory is checked here too, since the
// file helpers use it whatever store the shell has.
ShellFixture::ShellFixture(RecipeStore store)
{
    QVERIFY2(directory_.isValid(), "no temporary recipe directory");
    shell_ = std::make_unique<larderwick::Shell>(state_, std::move(store));
    RegisterWindows(*shell_);
}

ShellFixture::~ShellFixture()
{
    // Settling before the reset lets pending deletions and folder reads finish while the shell,
    // its state and the directory still exist.
    shell_->End();
    Settle();
    shell_.reset();
}

void ShellFixture::Start()
{
    QVERIFY(shell_->Show(WindowName::MenuWindow));
    Settle();
}

QList<WindowName> ShellFixture::OpenWindows() const
{
    // Only the names listed here are looked at, in this order, so a new window goes unreported
    // until it is added.
    QList<WindowName> open;
    for (const WindowName name :
         {WindowName::MenuWindow, WindowName::AddWindow, WindowName::EditWindow, WindowName::SelectWindow,
          WindowName::DeleteWindow, WindowName::DishTypeNotice, WindowName::NoFileNotice,
          WindowName::FailureNotice}) {
        if (const toolkit::Form* form = shell_->Loaded(name); form && form->isVisible())
            open.append(name);
    }
    return open;
}

void ShellFixture::Settle()
{
    // Looks at every top-level widget of the application, not at one fixture's windows, which is
    // why Settle() can be static.
    const auto reading = [] {
        for (const QWidget* window : QApplication::topLevelWidgets()) {
            for (const toolkit::FileListBox* list : window->findChildren<toolkit::FileListBox*>()) {
                if (list->IsReading())
                    return true;
            }
        }
        return false;
    };
    // Done first, so that lists in windows already due for deletion are not waited for.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (!QTest::qWaitFor([&] { return !reading(); }, 10000))
        QFAIL("a file list did not finish reading its folder");
    // Events handled during the wait may have asked for further deletions.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void ShellFixture::WriteFile(const QString& name, const QByteArray& bytes) const
{
    QFile file(directory_.filePath(name));
    QVERIFY2(file.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(file.errorString()));
    QCOMPARE(file.write(bytes), bytes.size());
}

void ShellFixture::WriteFileNamed(const QByteArray& name, const QByteArray& bytes) const
{
    QVERIFY(PutFileAt(QFile::encodeName(directory_.path()) + '/' + name, bytes));
}

QList<QByteArray> ShellFixture::ByteNames() const
{
    return NamesAt(QFile::encodeName(directory_.path()));
}

// Gives an empty array for a file that cannot be opened as well as for an empty one; Exists()
// tells a missing file apart.
QByteArray ShellFixture::ReadFile(const QString& name) const
{
    QFile file(directory_.filePath(name));
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

bool ShellFixture::Exists(const QString& name) const
{
    return QFileInfo::exists(directory_.filePath(name));
}

QStringList ShellFixture::Files() const
{
    return QDir(directory_.path()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

bool PutFileAt(const QByteArray& path, const QByteArray& bytes)
{
    larderwick::FileDescriptor file(::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (!file.Valid())
        return false;
    const bool written = larderwick::WriteAll(file.Get(), bytes);
    // Close() comes first in the condition so that it runs even after a failed write, and its own
    // error counts as failure.
    return file.Close() == 0 && written;
}

QByteArray FileAt(const QByteArray& path)
{
    const larderwick::FileDescriptor file(::open(path.constData(), O_RDONLY | O_CLOEXEC));
    // The marker text makes a failed open differ from an empty file in a comparison.
    if (!file.Valid())
        return "<cannot open " + path + '>';
    QByteArray bytes;
    char buffer[4096];
    ssize_t got = 0;
    // Appends only the count read: a regular file of 5000 bytes typically comes as 4096 and then
    // 904.
    while ((got = ::read(file.Get(), buffer, sizeof buffer)) > 0)
        bytes.append(buffer, got);
    return bytes;
}

QList<QByteArray> NamesAt(const QByteArray& directory)
{
    QList<QByteArray> names;
    const larderwick::FolderStream stream(::opendir(directory.constData()));
    if (!stream.Get())
        return {"<cannot list " + directory + '>'};
    while (const dirent* entry = ::readdir(stream.Get())) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names.append(name);
    }
    // readdir() promises no order, so the names are sorted to compare with a fixed list.
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace larderwick::testing
