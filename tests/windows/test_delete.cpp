// The Delete A Recipe window, driven through the real shell and controls.

#include "PosixFile.h"
#include "WorkingWindowTests.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <optional>

#include <fcntl.h>

using namespace larderwick;
using namespace larderwick::testing;
using namespace Qt::StringLiterals;

namespace {

// Pointers to the window's controls under their design names, held without owning them. Take a new
// set once the window has been closed and opened again, as reopenedFresh does.
struct DeleteControls {
    QLineEdit* Text1;
    toolkit::FileListBox* File1;
    QPushButton* Command1;
    QPushButton* Command2;
};

// Looks the controls up by object name inside the Delete window, so the window must already be
// open. The four lookups fill the struct by position and must keep the order of its fields.
DeleteControls Controls(const ShellFixture& fixture)
{
    return {fixture.Find<QLineEdit>(WindowName::DeleteWindow, "Text1"),
            fixture.Find<toolkit::FileListBox>(WindowName::DeleteWindow, "File1"),
            fixture.Find<QPushButton>(WindowName::DeleteWindow, "Command1"),
            fixture.Find<QPushButton>(WindowName::DeleteWindow, "Command2")};
}

// Builds a recipe as four lines, each ended by CR LF: the name, two filler texts and the dish
// type. Recipe("Apple Pie", "Dessert") gives "Apple Pie\r\nSome things\r\nDo
// something\r\nDessert\r\n". The tests compare files with these exact bytes to see that they were
// left alone.
QByteArray Recipe(const QByteArray& name, const QByteArray& dishType)
{
    return name + "\r\nSome things\r\nDo something\r\n" + dishType + "\r\n";
}

// Three Dessert files, one Breads file and a folder whose name ends like a Dessert file. The
// QVERIFY at the end returns from this helper alone, so a failed mkdir marks the test as failed
// but the caller runs on.
void FillDirectory(ShellFixture& fixture)
{
    fixture.WriteFile(QStringLiteral("Apple Pie.des"), Recipe("Apple Pie", "Dessert"));
    fixture.WriteFile(QStringLiteral("Banana Split.des"), Recipe("Banana Split", "Dessert"));
    fixture.WriteFile(QStringLiteral("Cherry Pie.des"), Recipe("Cherry Pie", "Dessert"));
    fixture.WriteFile(QStringLiteral("Soda Bread.bre"), Recipe("Soda Bread", "Breads"));
    // The folder carries the Dessert extension on purpose: opening() expects it to be missing from
    // the list, and notDeleted() types its name to see it refused.
    QVERIFY(QDir(fixture.Directory()).mkdir(QStringLiteral("Folder.des")));
}

// Goes through the menu's Command3 with the dish type chosen first, since the dish type decides
// which files the window lists. Callers check the result before they look up controls.
bool OpenDelete(ShellFixture& fixture, const QString& dishType = QStringLiteral("Dessert"))
{
    return OpenFromMenu(fixture, dishType, "Command3", WindowName::DeleteWindow);
}

// As many empty files of another dish type, numbered: a folder whose reading
// takes a while, made in a tight loop.
bool PutManyFiles(const QString& directory, int count, const char* extension)
{
    // Files are created relative to this open directory, which spares resolving the whole path
    // again for each of them. If the directory cannot be opened, the loop below does not run and
    // the function returns false.
    const FileDescriptor folder(
        ::open(QFile::encodeName(directory).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    for (int i = 0; i < count && folder.Valid(); ++i) {
        // Padding to six digits makes names of equal length: number 42 with ".bre" becomes
        // "000042.bre". The largest number used here, 149999, still fits the six digits.
        const QByteArray name = QByteArray::number(i).rightJustified(6, '0') + extension;
        FileDescriptor file(
            ::openat(folder.Get(), name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
        // A failing close counts as a failure too, so true means that the requested number of
        // files was created. O_EXCL makes an existing name fail instead of being opened a second
        // time.
        if (!file.Valid() || file.Close() != 0)
            return false;
    }
    return folder.Valid();
}

// No-file notices on screen: there is never more than one.
int NoticesOnScreen()
{
    // Counts the widgets themselves instead of asking the shell, so a second notice of the same
    // kind would show up as 2. Hidden top-level widgets are also in Qt's list, hence the test for
    // visibility.
    int count = 0;
    for (QWidget* window : QApplication::topLevelWidgets())
        count += window->objectName() == "Form9" && window->isVisible() ? 1 : 0;
    return count;
}

} // namespace

// Qt Test runs the private slots as test functions, and a slot ending in _data fills the rows for
// the slot it is named after. Each test builds its own ShellFixture, so no test depends on files
// or state left by another.
class TestDelete : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void opening();
    void deletes_data();
    void deletes();
    void listReadAgainAfterEveryPress();
    void pressedAgainBeforeTheListIsRead_data();
    void pressedAgainBeforeTheListIsRead();
    void emptyName_data();
    void emptyName();
    void windowWorksBesideTheNotice();
    void notDeleted_data();
    void notDeleted();
    void enterPressesNothing();
    void close_data();
    void close();
    void reopenedFresh();
    void extensionInAnyLetterCase();
    void choiceAndBoxAgree_data();
    void choiceAndBoxAgree();
};

void TestDelete::opening()
{
    ShellFixture fixture;
    FillDirectory(fixture);
    QVERIFY(OpenDelete(fixture));
    QCOMPARE(fixture.OpenWindows(), QList<WindowName>{WindowName::DeleteWindow});
    const DeleteControls window = Controls(fixture);
    // Nothing is chosen at the start: the box and the current entry are both empty although the
    // list has entries. A first press on Delete therefore names no file, which emptyName() builds
    // on.
    QCOMPARE(window.Text1->text(), QString());
    QCOMPARE(window.File1->CurrentFileName(), QString());
    QCOMPARE(window.File1->FileNames(),
             (QStringList{QStringLiteral("Apple Pie.des"), QStringLiteral("Banana Split.des"),
                          QStringLiteral("Cherry Pie.des")}));
    toolkit::Form* form = fixture.Window(WindowName::DeleteWindow);
    QCOMPARE(form->focusWidget(), window.Text1);
    // Starts from Text1 and ends on it again, which shows that Tab runs in a closed circle of four
    // stops and that no other widget takes the focus in between.
    for (QWidget* next :
         std::initializer_list<QWidget*>{window.File1, window.Command1, window.Command2, window.Text1}) {
        QTest::keyClick(form->focusWidget(), Qt::Key_Tab);
        QCOMPARE(form->focusWidget(), next);
    }
}

void TestDelete::deletes_data()
{
    // clang-format off
    QTest::addColumn<std::optional<QString>>("chosen");  // clicked in the list, if any
    // An empty optional means that the step is skipped, which an empty string could not say apart
    // from typing nothing. The rows use it to choose from the list, to type, or to do both.
    QTest::addColumn<std::optional<QString>>("typed");   // typed over the text box, if any
    QTest::addColumn<QString>("deleted");
    QTest::addColumn<QString>("textAfter");

    using Name = std::optional<QString>;
    QTest::newRow("chosen from the list") << Name(u"Banana Split.des"_s) << Name() << "Banana Split.des" << "";
    QTest::newRow("typed, listed") << Name() << Name(u"Cherry Pie.des"_s) << "Cherry Pie.des" << "";
    QTest::newRow("typed, of another dish type") << Name() << Name(u"Soda Bread.bre"_s) << "Soda Bread.bre" << "";
    // The choice in the list and the text in the box differ here. The box decides what is deleted,
    // so Cherry Pie.des goes; the list still has Apple Pie.des as its current entry, and the box
    // is filled from it again.
    QTest::newRow("typed over a choice, which stays current")
        << Name(u"Apple Pie.des"_s) << Name(u"Cherry Pie.des"_s) << "Cherry Pie.des" << "Apple Pie.des";
    // clang-format on
}

void TestDelete::deletes()
{
    QFETCH(std::optional<QString>, chosen);
    QFETCH(std::optional<QString>, typed);
    QFETCH(QString, deleted);
    QFETCH(QString, textAfter);

    ShellFixture fixture;
    FillDirectory(fixture);
    // The expectation is the folder as it stands before the window opens, less the one deleted
    // file. Comparing whole contents afterwards also catches a change to another recipe.
    QMap<QString, QByteArray> expected = Contents(fixture);
    expected.remove(deleted);
    QVERIFY(OpenDelete(fixture));
    const DeleteControls window = Controls(fixture);
    if (chosen) {
        QVERIFY(ClickEntry(window.File1, *chosen));
        // A click on an entry copies its name into the text box, and that is how a choice in the
        // list reaches the Delete button.
        QCOMPARE(window.Text1->text(), *chosen);
    }
    if (typed) {
        // Select the whole text first, so that typing replaces a name put there by the list
        // instead of adding to it.
        QTest::keyClick(window.Text1, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(window.Text1, *typed);
        QCOMPARE(window.Text1->text(), *typed);
    }
    Click(window.Command1);

    QCOMPARE(Contents(fixture), expected);
    // The name stays in the shared state after the deletion, also where it was typed and belongs
    // to another dish type.
    QCOMPARE(fixture.State().RecipePath, deleted);
    QVERIFY(!window.File1->FileNames().contains(deleted));
    QCOMPARE(window.File1->CurrentFileName(), textAfter);
    QCOMPARE(window.Text1->text(), textAfter);
    // No question, no notice; the window stays.
    QCOMPARE(fixture.OpenWindows(), QList<WindowName>{WindowName::DeleteWindow});
}

void TestDelete::listReadAgainAfterEveryPress()
{
    ShellFixture fixture;
    FillDirectory(fixture);
    QVERIFY(OpenDelete(fixture));
    const DeleteControls window = Controls(fixture);
    QVERIFY(ClickEntry(window.File1, QStringLiteral("Cherry Pie.des")));
    // Files come and go behind the window's back.
    fixture.WriteFile(QStringLiteral("Apple Tart.des"), Recipe("Apple Tart", "Dessert"));
    // With Apple Tart.des added and Banana Split.des gone, the list on screen is out of date in
    // both directions. Only a fresh reading can give the two names expected below.
    QVERIFY(QFile::remove(fixture.Directory() + QStringLiteral("/Banana Split.des")));
    QTest::keyClick(window.Text1, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(window.Text1, QStringLiteral("Apple Pie.des"));
    Click(window.Command1);

    QCOMPARE(window.File1->FileNames(),
             (QStringList{QStringLiteral("Apple Tart.des"), QStringLiteral("Cherry Pie.des")}));
    // Cherry Pie.des was the third entry and is now the second, so the choice has to be carried
    // over by name and not by row. The box follows the choice and no longer shows the typed Apple
    // Pie.des.
    QCOMPARE(window.Text1->text(), QStringLiteral("Cherry Pie.des"));

    // Deleting the current entry leaves none current.
    Click(window.Command1);
    QCOMPARE(window.File1->FileNames(), QStringList{QStringLiteral("Apple Tart.des")});
    QCOMPARE(window.File1->CurrentFileName(), QString());
    QCOMPARE(window.Text1->text(), QString());
    QCOMPARE(fixture.OpenWindows(), QList<WindowName>{WindowName::DeleteWindow});
}

void TestDelete::pressedAgainBeforeTheListIsRead_data()
{
    // clang-format off
    QTest::addColumn<bool>("held");  // the folder's reads held until let go; else a folder slow to read
    QTest::newRow("read held") << true;
    QTest::newRow("150,000 files of another dish type") << false;
    // clang-format on
}

void TestDelete::pressedAgainBeforeTheListIsRead()
{
    QFETCH(bool, held);

    ShellFixture fixture;
    FillDirectory(fixture);
    if (!held)
        QVERIFY(PutManyFiles(fixture.Directory(), 150000, ".bre"));
    // The reads are held in one row only, hence the optional. They are let through while the
    // window opens, since ClickEntry needs the list filled, and are stopped just before the press.
    std::optional<HeldListings> hold;
    if (held) {
        hold.emplace();
        hold->Open();
    }
    QVERIFY(OpenDelete(fixture));
    const DeleteControls window = Controls(fixture);
    QVERIFY(ClickEntry(window.File1, QStringLiteral("Banana Split.des")));
    if (held)
        hold->Close();
    const QStringList left{QStringLiteral("Apple Pie.des"), QStringLiteral("Cherry Pie.des")};

    // The press leaves the window as if the folder had been read within it.
    QTest::mouseClick(window.Command1, Qt::LeftButton);
    // The raw mouseClick is followed at once by this check, with no settling in between. If the
    // reading were already over, the checks below would say nothing about the time before the list
    // is in.
    QVERIFY(window.File1->IsReading());
    QCOMPARE(window.File1->FileNames(), left);
    QCOMPARE(window.File1->CurrentFileName(), QString());
    QCOMPARE(window.Text1->text(), QString());

    // Pressed again 40 ms later, events running meanwhile: the box is empty.
    QTest::qWait(40);
    QTest::mouseClick(window.Command1, Qt::LeftButton, {}, QPoint(), 40);
    QCOMPARE(fixture.OpenWindows(), (QList<WindowName>{WindowName::DeleteWindow, WindowName::NoFileNotice}));
    // The first press emptied the box, so the second one finds no name. It clears the path the
    // first press had set and raises the notice, instead of deleting Banana Split.des again or
    // moving on to a neighbouring entry.
    QCOMPARE(fixture.State().RecipePath, QString());

    // Typed before the reads are in, and kept when they are.
    QTest::keyClicks(window.Text1, QStringLiteral("Cherry"));
    if (held)
        hold->Open();
    ShellFixture::Settle();
    QCOMPARE(window.Text1->text(), QStringLiteral("Cherry"));
    QCOMPARE(window.File1->FileNames(), left);
    QCOMPARE(fixture.OpenWindows(), (QList<WindowName>{WindowName::DeleteWindow, WindowName::NoFileNotice}));
    // Two presses were made, and exactly one file may be gone. The other three are compared byte
    // by byte.
    QVERIFY(!fixture.Exists(QStringLiteral("Banana Split.des")));
    QCOMPARE(fixture.ReadFile(QStringLiteral("Apple Pie.des")), Recipe("Apple Pie", "Dessert"));
    QCOMPARE(fixture.ReadFile(QStringLiteral("Cherry Pie.des")), Recipe("Cherry Pie", "Dessert"));
    QCOMPARE(fixture.ReadFile(QStringLiteral("Soda Bread.bre")), Recipe("Soda Bread", "Breads"));
}

void TestDelete::emptyName_data()
{
    // clang-format off
    QTest::addColumn<QString>("dishType");
    QTest::addColumn<int>("presses");
    QTest::newRow("once") << "Dessert" << 1;
    QTest::newRow("twice: still one notice") << "Dessert" << 2;
    // No file in the folder is of this dish type, so the list is empty and there is nothing to
    // choose.
    QTest::newRow("empty list") << "Vegetable" << 1;
    // clang-format on
}

void TestDelete::emptyName()
{
    QFETCH(QString, dishType);
    QFETCH(int, presses);

    ShellFixture fixture;
    FillDirectory(fixture);
    const QMap<QString, QByteArray> before = Contents(fixture);
    // A path left from earlier work, put here so that the empty path expected after the press
    // shows that the press really cleared it.
    fixture.State().RecipePath = QStringLiteral("Earlier.des");
    QVERIFY(OpenDelete(fixture, dishType));
    const DeleteControls window = Controls(fixture);
    const QStringList listed = window.File1->FileNames();
    for (int i = 0; i < presses; ++i)
        Click(window.Command1);

    QCOMPARE(fixture.OpenWindows(), (QList<WindowName>{WindowName::DeleteWindow, WindowName::NoFileNotice}));
    // OpenWindows names the kinds of window that are open, while this counts the widgets on
    // screen. The row with two presses needs both to agree on a single notice.
    QCOMPARE(NoticesOnScreen(), 1);
    QCOMPARE(fixture.Find<QLabel>(WindowName::NoFileNotice, "Label1")->text(),
             QStringLiteral("You must choose a file to delete or choose Cancel"));
    QCOMPARE(fixture.State().RecipePath, QString());
    QCOMPARE(Contents(fixture), before);
    QCOMPARE(window.File1->FileNames(), listed);
    QCOMPARE(window.Text1->text(), QString());

    // Its Okay! closes the notice alone and leaves this window as it was.
    Click(fixture.Find<QPushButton>(WindowName::NoFileNotice, "Command1"));
    QCOMPARE(fixture.OpenWindows(), QList<WindowName>{WindowName::DeleteWindow});
    QCOMPARE(NoticesOnScreen(), 0);
    QCOMPARE(window.File1->FileNames(), listed);
    QCOMPARE(window.File1->CurrentFileName(), QString());
    QCOMPARE(window.Text1->text(), QString());
    QCOMPARE(Contents(fixture), before);
}

// The notice does not block the window behind it: an entry can be chosen and deleted while the
// notice is up, and neither that success nor closing the Delete window takes the notice away.
void TestDelete::windowWorksBesideTheNotice()
{
    ShellFixture fixture;
    FillDirectory(fixture);
    QVERIFY(OpenDelete(fixture));
    const DeleteControls window = Controls(fixture);
    Click(window.Command1);
    QVERIFY(fixture.OpenWindows().contains(WindowName::NoFileNotice));

    QVERIFY(ClickEntry(window.File1, QStringLiteral("Apple Pie.des")));
    QCOMPARE(window.Text1->text(), QStringLiteral("Apple Pie.des"));
    Click(window.Command1);
    QVERIFY(!fixture.Exists(QStringLiteral("Apple Pie.des")));
    QCOMPARE(fixture.OpenWindows(), (QList<WindowName>{WindowName::DeleteWindow, WindowName::NoFileNotice}));

    // Close leaves the notice on screen.
    Click(window.Command2);
    QCOMPARE(fixture.OpenWindows(), (QList<WindowName>{WindowName::MenuWindow, WindowName::NoFileNotice}));
}

void TestDelete::notDeleted_data()
{
    // clang-format off
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("reason");

    // Each row pairs a typed name with the part of the message that gives the reason. Matching the
    // reason keeps a row from passing because the name was refused on other grounds.
    QTest::newRow("names no file") << "Pudding.des" << "There is no recipe file \"Pudding.des\"";
    QTest::newRow("a folder") << "Folder.des" << "\"Folder.des\" is a folder";
    QTest::newRow("a dot") << "." << "names a folder";
    QTest::newRow("another folder's file") << "../Apple Pie.des" << "cannot hold \"/\"";
    QTest::newRow("hidden") << ".des" << "the file name would be \".des\" alone";
    QTest::newRow("other letter case") << "apple pie.des" << "There is no recipe file \"apple pie.des\"";
    // clang-format on
}

// A refused name must change nothing on disk, yet the window goes through the same steps as after
// a success: the path is stored, the list is read again and the box is filled from the current
// entry.
void TestDelete::notDeleted()
{
    QFETCH(QString, typed);
    QFETCH(QString, reason);

    ShellFixture fixture;
    FillDirectory(fixture);
    const QMap<QString, QByteArray> before = Contents(fixture);
    QVERIFY(OpenDelete(fixture));
    const DeleteControls window = Controls(fixture);
    QVERIFY(ClickEntry(window.File1, QStringLiteral("Banana Split.des")));
    // Added after the window has read the folder, so its name can appear in the list later only if
    // the failed press also led to a new reading.
    fixture.WriteFile(QStringLiteral("Apple Tart.des"), Recipe("Apple Tart", "Dessert"));
    QTest::keyClick(window.Text1, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(window.Text1, typed);
    Click(window.Command1);

    QCOMPARE(fixture.OpenWindows(), (QList<WindowName>{WindowName::DeleteWindow, WindowName::FailureNotice}));
    const QString notice = NoticeText(fixture);
    QVERIFY2(notice.startsWith(QStringLiteral("The recipe file could not be deleted.")), qPrintable(notice));
    QVERIFY2(notice.contains(reason), qPrintable(notice));
    // Asked of the disk directly, since the row that types Folder.des must leave the folder
    // standing.
    QVERIFY(QFileInfo(fixture.Directory() + QStringLiteral("/Folder.des")).isDir());
    QMap<QString, QByteArray> expected = before;
    expected.insert(QStringLiteral("Apple Tart.des"), Recipe("Apple Tart", "Dessert"));
    QCOMPARE(Contents(fixture), expected);
    QCOMPARE(fixture.State().RecipePath, typed);
    // The list is read again and the box refilled, as after any press.
    QVERIFY(window.File1->FileNames().contains(QStringLiteral("Apple Tart.des")));
    QCOMPARE(window.Text1->text(), QStringLiteral("Banana Split.des"));
}

void TestDelete::enterPressesNothing()
{
    ShellFixture fixture;
    FillDirectory(fixture);
    QVERIFY(OpenDelete(fixture));
    const DeleteControls window = Controls(fixture);
    // With this entry chosen the box names an existing file. An Enter that reached the Delete
    // button would therefore remove Apple Pie.des, and the check below would see it.
    QVERIFY(ClickEntry(window.File1, QStringLiteral("Apple Pie.des")));
    QTest::keyClick(window.Text1, Qt::Key_Return);
    QTest::keyClick(window.File1, Qt::Key_Return);
    ShellFixture::Settle();
    QVERIFY(fixture.Exists(QStringLiteral("Apple Pie.des")));
    QCOMPARE(fixture.OpenWindows(), QList<WindowName>{WindowName::DeleteWindow});
}

namespace {
// How the window is left.
enum class Leaving { CloseButton, EscInText1, EscInFile1, EscOnDelete, CloseBox };
} // namespace

// Makes the enum known to Qt's meta-type system, which addColumn and QFETCH go through. The macro
// specialises a Qt template, so it stands at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Leaving)

void TestDelete::close_data()
{
    // clang-format off
    QTest::addColumn<Leaving>("how");
    QTest::newRow("Close") << Leaving::CloseButton;
    QTest::newRow("Esc in Text1") << Leaving::EscInText1;
    QTest::newRow("Esc in File1") << Leaving::EscInFile1;
    QTest::newRow("Esc on Delete") << Leaving::EscOnDelete;
    QTest::newRow("close box does what Close does") << Leaving::CloseBox;
    // clang-format on
}

void TestDelete::close()
{
    QFETCH(Leaving, how);

    ShellFixture fixture;
    FillDirectory(fixture);
    const QMap<QString, QByteArray> before = Contents(fixture);
    QVERIFY(OpenDelete(fixture));
    const DeleteControls window = Controls(fixture);
    // A file is chosen before leaving, so a way out that deleted by mistake would have a target
    // and would show in the comparison of contents.
    QVERIFY(ClickEntry(window.File1, QStringLiteral("Apple Pie.des")));
    switch (how) {
    case Leaving::CloseButton:
        QTest::mouseClick(window.Command2, Qt::LeftButton);
        break;
    case Leaving::EscInText1:
        QTest::keyClick(window.Text1, Qt::Key_Escape);
        break;
    case Leaving::EscInFile1:
        QTest::keyClick(window.File1, Qt::Key_Escape);
        break;
    case Leaving::EscOnDelete:
        QTest::keyClick(window.Command1, Qt::Key_Escape);
        break;
    case Leaving::CloseBox:
        fixture.Window(WindowName::DeleteWindow)->close();
        break;
    }
    ShellFixture::Settle();

    QCOMPARE(fixture.OpenWindows(), QList<WindowName>{WindowName::MenuWindow});
    // Back on the menu the pattern of the dish type is empty, whichever way the window was left.
    QCOMPARE(fixture.State().DishPattern, QString());
    QCOMPARE(Contents(fixture), before);
}

void TestDelete::reopenedFresh()
{
    ShellFixture fixture;
    FillDirectory(fixture);
    QVERIFY(OpenDelete(fixture));
    QTest::keyClicks(Controls(fixture).Text1, QStringLiteral("Typed.des"));
    Click(Controls(fixture).Command2);
    // The menu is already back on screen, so the choice is made there directly. A different dish
    // type shows that the list is made for the new opening, and neither the typed text nor a
    // choice survives.
    QVERIFY(ChooseOnMenu(fixture, QStringLiteral("Breads"), "Command3"));
    const DeleteControls window = Controls(fixture);
    QVERIFY(window.Text1);
    QCOMPARE(window.Text1->text(), QString());
    QCOMPARE(window.File1->CurrentFileName(), QString());
    QCOMPARE(window.File1->FileNames(), QStringList{QStringLiteral("Soda Bread.bre")});
}

void TestDelete::extensionInAnyLetterCase()
{
    ShellFixture fixture;
    fixture.WriteFile(QStringLiteral("APPLE PIE.DES"), Recipe("Apple Pie", "Dessert"));
    fixture.WriteFile(QStringLiteral("Tart.Des"), Recipe("Tart", "Dessert"));
    // These two names miss the extension by one letter, one too long and one too short. Ignoring
    // letter case must not turn the match into a comparison of beginnings.
    fixture.WriteFile(QStringLiteral("X.DESS"), Recipe("X", "Dessert"));
    fixture.WriteFile(QStringLiteral("X.de"), Recipe("X", "Dessert"));
    QVERIFY(OpenDelete(fixture));
    const DeleteControls window = Controls(fixture);
    QCOMPARE(window.File1->FileNames(),
             (QStringList{QStringLiteral("APPLE PIE.DES"), QStringLiteral("Tart.Des")}));
    QVERIFY(ClickEntry(window.File1, QStringLiteral("APPLE PIE.DES")));
    Click(window.Command1);
    QCOMPARE(fixture.Files(),
             (QStringList{QStringLiteral("Tart.Des"), QStringLiteral("X.DESS"), QStringLiteral("X.de")}));

    // A typed name stays exact: another letter case names no file.
    QTest::keyClicks(window.Text1, QStringLiteral("Tart.des"));
    Click(window.Command1);
    QVERIFY2(NoticeText(fixture).contains(QStringLiteral("There is no recipe file \"Tart.des\"")),
             qPrintable(NoticeText(fixture)));
    QCOMPARE(fixture.Files(),
             (QStringList{QStringLiteral("Tart.Des"), QStringLiteral("X.DESS"), QStringLiteral("X.de")}));
}

namespace {
// What is done to the list once an entry is chosen.
enum class ListAction { ClickBelow, CtrlClick, CtrlSpace, End, Up };
} // namespace

Q_DECLARE_METATYPE(ListAction)

void TestDelete::choiceAndBoxAgree_data()
{
    // clang-format off
    QTest::addColumn<ListAction>("action");
    // Serves twice: as the text the box must show after the action, and as the file that the
    // following press on Delete must remove.
    QTest::addColumn<std::optional<QString>>("textAfter");  // the entry chosen then, if any
    using Name = std::optional<QString>;
    QTest::newRow("click below the entries") << ListAction::ClickBelow << Name();
    QTest::newRow("Ctrl+click on the choice") << ListAction::CtrlClick << Name();
    QTest::newRow("Ctrl+Space on the choice") << ListAction::CtrlSpace << Name();
    QTest::newRow("End") << ListAction::End << Name(u"Cherry Pie.des"_s);
    QTest::newRow("Up") << ListAction::Up << Name(u"Apple Pie.des"_s);
    // clang-format on
}

void TestDelete::choiceAndBoxAgree()
{
    QFETCH(ListAction, action);
    QFETCH(std::optional<QString>, textAfter);

    ShellFixture fixture;
    FillDirectory(fixture);
    QMap<QString, QByteArray> expected = Contents(fixture);
    if (textAfter)
        expected.remove(*textAfter);
    QVERIFY(OpenDelete(fixture));
    const DeleteControls window = Controls(fixture);
    QVERIFY(ClickEntry(window.File1, QStringLiteral("Banana Split.des")));
    window.File1->setFocus();
    // Row 1 is Banana Split.des, between Apple Pie.des in row 0 and Cherry Pie.des in row 2. Up
    // and End therefore have somewhere to go, and each ends on a different entry.
    const QRect chosen = window.File1->visualRect(window.File1->model()->index(1, 0));
    switch (action) {
    case ListAction::ClickBelow:
        // Four pixels above the lower edge of the viewport, in the column of the entries. This
        // relies on three entries not reaching down that far.
        QTest::mouseClick(window.File1->viewport(), Qt::LeftButton, {},
                          QPoint(chosen.center().x(), window.File1->viewport()->height() - 4));
        break;
    case ListAction::CtrlClick:
        QTest::mouseClick(window.File1->viewport(), Qt::LeftButton, Qt::ControlModifier, chosen.center());
        break;
    case ListAction::CtrlSpace:
        QTest::keyClick(window.File1, Qt::Key_Space, Qt::ControlModifier);
        break;
    case ListAction::End:
        QTest::keyClick(window.File1, Qt::Key_End);
        break;
    case ListAction::Up:
        QTest::keyClick(window.File1, Qt::Key_Up);
        break;
    }

    // The list and the box have to agree, and an action that leaves nothing chosen must empty
    // both. A name left in the box would be deleted by the press below although the list shows no
    // choice.
    QCOMPARE(window.File1->CurrentText(), textAfter.value_or(QString()));
    QCOMPARE(window.Text1->text(), textAfter.value_or(QString()));
    Click(window.Command1);
    // Nothing chosen: the notice, and nothing deleted; else the entry shown.
    QCOMPARE(fixture.OpenWindows().contains(WindowName::NoFileNotice), !textAfter.has_value());
    QCOMPARE(Contents(fixture), expected);
}

// QTEST_MAIN supplies main() with an application object and runs the class. As the class with
// Q_OBJECT is defined in a .cpp file, its moc output is included after it.
QTEST_MAIN(TestDelete)
#include "test_delete.moc"
