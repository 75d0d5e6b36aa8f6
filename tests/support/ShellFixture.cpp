#include "ShellFixture.h"

#include "RecipeStore.h"
#include "Windows.h"
#include "toolkit/FileListBox.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

namespace larderwick::testing {

ShellFixture::ShellFixture(const QString& ownerName) : previousDirectory_(QDir::currentPath())
{
    QVERIFY2(directory_.isValid(), "no temporary recipe directory");
    QDir::setCurrent(directory_.path());
    state_.OwnerName = ownerName;
    shell_ = std::make_unique<Shell>(state_, RecipeStore(directory_.path()));
    RegisterWindows(*shell_);
}

ShellFixture::~ShellFixture()
{
    shell_->End();
    Settle();
    shell_.reset();
    QDir::setCurrent(previousDirectory_);
}

void ShellFixture::Start()
{
    QVERIFY(shell_->Show(WindowName::Form2));
    Settle();
}

QList<WindowName> ShellFixture::OpenWindows() const
{
    QList<WindowName> open;
    for (const WindowName name : {WindowName::Form2, WindowName::Form3, WindowName::Form4,
                                  WindowName::Form5, WindowName::Form6, WindowName::Form7,
                                  WindowName::Form9, WindowName::FailureNotice}) {
        if (const toolkit::Form* form = shell_->Loaded(name); form && form->isVisible())
            open.append(name);
    }
    return open;
}

void ShellFixture::Settle()
{
    const auto reading = [] {
        for (const QWidget* window : QApplication::topLevelWidgets()) {
            for (const toolkit::FileListBox* list : window->findChildren<toolkit::FileListBox*>()) {
                if (list->IsReading())
                    return true;
            }
        }
        return false;
    };
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (!QTest::qWaitFor([&] { return !reading(); }, 10000))
        QFAIL("a file list did not finish reading its folder");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void ShellFixture::WriteFile(const QString& name, const QByteArray& bytes) const
{
    QFile file(directory_.filePath(name));
    QVERIFY2(file.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(file.errorString()));
    QCOMPARE(file.write(bytes), bytes.size());
}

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
    return QDir(directory_.path())
        .entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

} // namespace larderwick::testing
