// Writes a PNG of each of the program's windows into the folder given: the
// real windows, built through the shell on a recipe folder of a few sample
// recipes, with typed text where a window holds some, each grabbed with
// QWidget::grab (its client area, as designed; a window manager's frame is
// not part of it). Run on the X server (scripts/take-screenshots).
#include "AppState.h"
#include "RecipeStore.h"
#include "Shell.h"
#include "WindowRegistry.h"
#include "toolkit/FileListBox.h"
#include "toolkit/Form.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

using namespace larderwick;

namespace {

// Opening with WriteOnly empties a file that already exists. Without the Text flag the \r\n line
// ends reach the disk unchanged, and a short write counts as failure because the count must equal
// the whole size.
bool Write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Each shot goes Open, Take, Close for one window name. The shell is held by reference, so it must
// outlive the camera.
class Camera {
public:
    Camera(Shell& shell, QString folder) : shell_(shell), folder_(std::move(folder)) {}

    // Returns null if the shell does not show the window, if it is not exposed in time, or if its
    // file list is still reading after ten seconds. A null result does not mean the window is
    // gone: after a timeout it can still be loaded in the shell.
    toolkit::Form* Open(WindowName name)
    {
        if (!shell_.Show(name))
            return nullptr;
        toolkit::Form* form = shell_.Loaded(name);
        if (form && !QTest::qWaitForWindowExposed(form))
            return nullptr;
        // A file list reads its folder on a worker thread.
        if (auto* list = form ? form->findChild<toolkit::FileListBox*>(QStringLiteral("File1")) : nullptr;
            list && !QTest::qWaitFor([list] { return !list->IsReading(); }, 10000))
            return nullptr;
        return form;
    }

    bool Take(WindowName name, const QString& file)
    {
        // Looked up by name, not taken from Open, so a window that the program itself brought up
        // can be grabbed too, as the failure notice is.
        toolkit::Form* form = shell_.Loaded(name);
        if (!form) {
            std::fprintf(stderr, "take-screenshots: no window for %s\n", qPrintable(file));
            return false;
        }
        // Lets events still queued from typing, clicks or layout take effect before the picture is
        // drawn.
        QCoreApplication::processEvents();
        const QString path = folder_ + u'/' + file;
        if (!form->grab().save(path, "PNG")) {
            std::fprintf(stderr, "take-screenshots: cannot write %s\n", qPrintable(path));
            return false;
        }
        std::printf("%s (%dx%d)\n", qPrintable(path), form->width(), form->height());
        return true;
    }

    void Close(WindowName name)
    {
        shell_.Unload(name);
        // No event loop is started with exec() here, and processEvents() does not by itself run
        // deletions put off with deleteLater(), so they are delivered by hand. Treat a form
        // pointer got from Open as dead after this.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

private:
    Shell& shell_;
    QString folder_;
};

// Passes a null form through as null, so the result of a failed Open can be handed to Type and
// Choose, which then do nothing.
template <typename Control>
Control* Find(toolkit::Form* form, const char* name)
{
    return form ? form->findChild<Control*>(QLatin1StringView(name)) : nullptr;
}

void Type(toolkit::Form* form, const char* control, const QString& text)
{
    if (auto* widget = Find<QWidget>(form, control)) {
        widget->setFocus();
        QTest::keyClicks(widget, text);
    }
}

// Makes the named list's entry current as a click would.
void Choose(toolkit::Form* form, const QString& entry)
{
    auto* list = Find<toolkit::FileListBox>(form, "File1");
    if (!list)
        return;
    const int row = static_cast<int>(list->FileNames().indexOf(entry));
    if (row < 0)
        return;
    // visualRect gives viewport coordinates, so the click has to go to the viewport and not to the
    // list widget around it.
    const QRect rect = list->visualRect(list->model()->index(row, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    // Between two shots no window may be left open, and that must not ask the application to quit.
    application.setQuitOnLastWindowClosed(false);
    // Counted after QApplication is built, since it takes the options it knows, such as -platform,
    // out of argc and argv.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTDIR\n", argv[0]);
        return 2;
    }
    // Made absolute before the working directory changes below; a relative "shots" would otherwise
    // end up inside the temporary recipe folder and be removed with it.
    const QString folder = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "take-screenshots: cannot make %s\n", qPrintable(folder));
        return 1;
    }

    // Removed with its contents on destruction. It is declared before the shell, so it is
    // destroyed after it.
    QTemporaryDir recipes;
    if (!recipes.isValid())
        return 1;
    QDir::setCurrent(recipes.path());
    // Four of the five names match the "*.des" pattern set below; Bruschetta.app does not.
    const struct {
        const char* File;
        QByteArray Bytes;
    } samples[] = {
        {"Apple Pie.des",
         "Apple Pie\r\n6 apples, 150 g sugar, 1 tsp cinnamon, 2 sheets of short pastry\r\n"
         "Line the dish with one sheet, fill with the sliced apples, sugar and cinnamon, "
         "cover with the other sheet and bake for an hour at 180 C.\r\nDessert\r\n"},
        {"Bread Pudding.des", "Bread Pudding\r\nBread, milk, eggs\r\nSoak and bake\r\nDessert\r\n"},
        {"Chocolate Mousse.des",
         "Chocolate Mousse\r\nChocolate, eggs, cream\r\nMelt, fold, chill\r\nDessert\r\n"},
        {"Lemon Tart.des", "Lemon Tart\r\nLemons, sugar, butter\r\nBake blind, fill\r\nDessert\r\n"},
        {"Bruschetta.app", "Bruschetta\r\nBread, tomatoes\r\nToast, top\r\nAppetizer\r\n"},
    };
    for (const auto& sample : samples) {
        if (!Write(recipes.filePath(QLatin1StringView(sample.File)), sample.Bytes))
            return 1;
    }

    AppState state;
    state.OwnerName = QStringLiteral("Jane");
    Shell shell(state, RecipeStore(recipes.path()));
    RegisterWindows(shell);
    Camera camera(shell, folder);
    bool ok = true;
    // Sets the pattern and the type name together, so they cannot disagree. It is called anew
    // before the Add, Select and Delete shots, so none relies on what an earlier window left in
    // the state.
    const auto dessert = [&state] {
        state.DishPattern = QStringLiteral("*.des");
        state.DishTypeName = QStringLiteral("Dessert");
    };

    // && skips Take when Open failed, while &= keeps an earlier failure and still runs the
    // right-hand side, so one failed shot does not stop the later ones.
    ok &= camera.Open(WindowName::MenuWindow)
        && camera.Take(WindowName::MenuWindow, QStringLiteral("menu.png"));
    camera.Close(WindowName::MenuWindow);

    dessert();
    toolkit::Form* add = camera.Open(WindowName::AddWindow);
    Type(add, "Text1", QStringLiteral("Apple Pie"));
    Type(add, "Text2", QStringLiteral("Apples and sugar"));
    Type(add, "Text3", QStringLiteral("Bake for an hour"));
    // Testing the pointer matters: after a timeout in Open the form may still be loaded, and Take
    // alone would grab it unready and report success.
    ok &= add && camera.Take(WindowName::AddWindow, QStringLiteral("add.png"));

    // A name the store refuses brings the failure notice.
    if (auto* name = Find<QWidget>(add, "Text1")) {
        name->setFocus();
        // Selects the name typed earlier, so the next keys replace "Apple Pie" and are not added
        // to it.
        QTest::keyClick(name, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(name, QStringLiteral("Apple/Pie"));
    }
    if (auto* save = Find<QAbstractButton>(add, "Command1"))
        save->click();
    // The click on the save button brings this window up, not camera.Open, so the wait for
    // exposure is done here.
    ok &= QTest::qWaitForWindowExposed(shell.Loaded(WindowName::FailureNotice))
        && camera.Take(WindowName::FailureNotice, QStringLiteral("failure-notice.png"));
    camera.Close(WindowName::FailureNotice);
    camera.Close(WindowName::AddWindow);

    dessert();
    toolkit::Form* select = camera.Open(WindowName::SelectWindow);
    Choose(select, QStringLiteral("Apple Pie.des"));
    ok &= select && camera.Take(WindowName::SelectWindow, QStringLiteral("select.png"));
    camera.Close(WindowName::SelectWindow);

    // Put straight into the state, so the Edit shot does not depend on the Select window having
    // passed on a choice.
    state.RecipePath = QStringLiteral("Apple Pie.des");
    ok &= camera.Open(WindowName::EditWindow)
        && camera.Take(WindowName::EditWindow, QStringLiteral("edit.png"));
    camera.Close(WindowName::EditWindow);

    dessert();
    toolkit::Form* remove = camera.Open(WindowName::DeleteWindow);
    Choose(remove, QStringLiteral("Lemon Tart.des"));
    ok &= remove && camera.Take(WindowName::DeleteWindow, QStringLiteral("delete.png"));
    camera.Close(WindowName::DeleteWindow);

    ok &= camera.Open(WindowName::DishTypeNotice)
        && camera.Take(WindowName::DishTypeNotice, QStringLiteral("dish-type-notice.png"));
    camera.Close(WindowName::DishTypeNotice);
    ok &= camera.Open(WindowName::NoFileNotice)
        && camera.Take(WindowName::NoFileNotice, QStringLiteral("file-notice.png"));
    camera.Close(WindowName::NoFileNotice);

    shell.End();
    // 0 means every picture was written and 1 that a shot or the setup failed; a wrong argument
    // count has already returned 2.
    return ok ? 0 : 1;
}
