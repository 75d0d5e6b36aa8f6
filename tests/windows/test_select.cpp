// The Select A Recipe window, driven through the real shell and controls.

#include "WorkingWindowTests.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <optional>

#include <sys/stat.h>
#include <unistd.h>

using namespace larderwick;
using namespace larderwick::testing;
using namespace Qt::StringLiterals;

namespace {

// Plain pointers into the open Select window, which owns the widgets. They are good for as long as
// that window lives: selectOpensEdit shows it destroyed after a successful Select, so a test that
// opens the window again has to call Controls again.
struct SelectControls {
    QLineEdit* Text1;
    toolkit::FileListBox* File1;
    QPushButton* Command1;
    QPushButton* Command2;
};

// Looks the four controls up by window and object name. The values fill the struct by position, so
// their order here must follow the order of its fields.
SelectControls Controls(const ShellFixture& fixture)
{
    return {fixture.Find<QLineEdit>(WindowName::SelectWindow, "Text1"),
            fixture.Find<toolkit::FileListBox>(WindowName::SelectWindow, "File1"),
            fixture.Find<QPushButton>(WindowName::SelectWindow, "Command1"),
            fixture.Find<QPushButton>(WindowName::SelectWindow, "Command2")};
}

// The bytes of a well-formed recipe file: four items, each ended by CR LF, with the name first and
// the dish type last. Recipe("Soda Bread", "Breads") gives "Soda Bread", "Some things", "Do
// something" and "Breads". unreadableChoice shows that files of three or five lines are refused.
QByteArray Recipe(const QByteArray& name, const QByteArray& dishType)
{
    return name + "\r\nSome things\r\nDo something\r\n" + dishType + "\r\n";
}

// A recipe directory with files of several dish types and things that are
// not recipe files.
void FillDirectory(ShellFixture& fixture)
{
    // Written out of alphabetical order, so that a sorted list is the window's doing. For Dessert
    // the rows come out as 0 apple pie.des, 1 Banana Split.des, 2 Cherry Pie.DES, 3 Cherry
    // Pie.des. choiceAndBoxAgree addresses rows 1 and 2 by number and keyboardChoice walks these
    // rows, so another dessert here may shift them.
    fixture.WriteFile(QStringLiteral("Cherry Pie.des"), Recipe("Cherry Pie", "Dessert"));
    fixture.WriteFile(QStringLiteral("apple pie.des"), Recipe("apple pie", "Dessert"));
    fixture.WriteFile(QStringLiteral("Banana Split.des"), Recipe("Banana Split", "Dessert"));
    fixture.WriteFile(QStringLiteral("Soda Bread.bre"), Recipe("Soda Bread", "Breads"));
    // Differs from the first file in the case of its extension alone, which takes a file system
    // that tells letter case apart; elsewhere the two would be one file and the expected lists
    // would not hold.
    fixture.WriteFile(QStringLiteral("Cherry Pie.DES"), Recipe("Cherry Pie", "Dessert"));
    // A dot file, and below it a folder, that both carry the Dessert extension: the lists expected
    // below leave them out, so matching the extension is not enough to be listed.
    fixture.WriteFile(QStringLiteral(".Hidden.des"), Recipe(".Hidden", "Dessert"));
    fixture.WriteFile(QStringLiteral("notes.txt"), "not a recipe");
    QVERIFY(QDir(fixture.Directory()).mkdir(QStringLiteral("Folder.des")));
}

// Goes through the menu as a user would: picks the dish type, presses Command2 and reports whether
// that worked, for the caller to wrap in QVERIFY. The tests put their files in place first, so
// that they are there when the list is read.
bool OpenSelect(ShellFixture& fixture, const QString& dishType = QStringLiteral("Dessert"))
{
    return OpenFromMenu(fixture, dishType, "Command2", WindowName::SelectWindow);
}

} // namespace

// Each test builds its own ShellFixture, so no window, state or file passes from one to the next.
// A slot ending in _data supplies the rows for the slot of the same name, which Qt Test then runs
// once per row.
class TestSelect : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void opening();
    void listByDishType_data();
    void listByDishType();
    void textBoxShowsTheChoice();
    void keyboardChoice();
    void selectWithNothingChosen_data();
    void selectWithNothingChosen();
    void selectOpensEdit();
    void enterPressesNothing();
    void close_data();
    void close();
    void reopenedFresh();
    void unreadableChoice_data();
    void unreadableChoice();
    void extensionInAnyLetterCase();
    void choiceAndBoxAgree_data();
    void choiceAndBoxAgree();
    void startedInAFolderOfAnyName();
};

void TestSelect::opening()
{
    ShellFixture fixture;
    FillDirectory(fixture);
    QVERIFY(OpenSelect(fixture));
    // The Select window stands alone here: the menu it was opened from is no longer among the open
    // windows.
    QCOMPARE(fixture.OpenWindows(), QList<WindowName>{WindowName::SelectWindow});
    const SelectControls select = Controls(fixture);
    QCOMPARE(select.Text1->text(), QString());
    QCOMPARE(select.File1->CurrentFileName(), QString());
    QCOMPARE(fixture.Window(WindowName::SelectWindow)->focusWidget(), select.Text1);
    // Tab order: Text1, File1, Command1, Command2, and round again.
    toolkit::Form* form = fixture.Window(WindowName::SelectWindow);
    // Starts from Text1, which was just seen to have the focus. Each Tab goes to whichever widget
    // has the focus at that moment, so the four steps follow the real chain, and the last one
    // proves that it closes into a ring.
    for (QWidget* next :
         std::initializer_list<QWidget*>{select.File1, select.Command1, select.Command2, select.Text1}) {
        QTest::keyClick(form->focusWidget(), Qt::Key_Tab);
        QCOMPARE(form->focusWidget(), next);
    }
    // Getting the focus makes no entry current.
    QCOMPARE(select.File1->CurrentFileName(), QString());
}

void TestSelect::listByDishType_data()
{
    // clang-format off
    QTest::addColumn<QString>("dishType");
    QTest::addColumn<QStringList>("listed");
    // Sorted without regard to letter case, so "apple" comes before "Banana". The two Cherry Pie
    // names are equal on that measure, and the upper-case extension goes first.
    QTest::newRow("Dessert") << "Dessert"
                             << QStringList{QStringLiteral("apple pie.des"), QStringLiteral("Banana Split.des"),
                                            QStringLiteral("Cherry Pie.DES"), QStringLiteral("Cherry Pie.des")};
    QTest::newRow("Breads") << "Breads" << QStringList{QStringLiteral("Soda Bread.bre")};
    // FillDirectory writes no file for Drinks, so this row covers the empty list and the extra
    // check that goes with it.
    QTest::newRow("no files of the type") << "Drinks" << QStringList();
    // clang-format on
}

void TestSelect::listByDishType()
{
    QFETCH(QString, dishType);
    QFETCH(QStringList, listed);

    ShellFixture fixture;
    FillDirectory(fixture);
    QVERIFY(OpenSelect(fixture, dishType));
    const SelectControls select = Controls(fixture);
    // The names are checked twice: as the list box reports them, and then as its model hands them
    // to the view row by row, so that the two cannot drift apart unnoticed.
    QCOMPARE(select.File1->FileNames(), listed);
    QStringList shown;
    for (int row = 0; row < select.File1->model()->rowCount(); ++row)
        shown.append(select.File1->model()->index(row, 0).data().toString());
    QCOMPARE(shown, listed);

    // With nothing listed the box stays empty whatever is typed.
    if (listed.isEmpty()) {
        QTest::keyClicks(select.Text1, QStringLiteral("Lemonade.dri"));
        QCOMPARE(select.Text1->text(), QString());
    }
}

void TestSelect::textBoxShowsTheChoice()
{
    ShellFixture fixture;
    FillDirectory(fixture);
    QVERIFY(OpenSelect(fixture));
    const SelectControls select = Controls(fixture);

    // The start of a listed name, typed into the box, neither stays there nor picks the entry: the
    // text follows the list and not the keyboard.
    QTest::keyClicks(select.Text1, QStringLiteral("Cherry"));
    QCOMPARE(select.Text1->text(), QString());

    QVERIFY(ClickEntry(select.File1, QStringLiteral("Cherry Pie.des")));
    QCOMPARE(select.Text1->text(), QStringLiteral("Cherry Pie.des"));

    // From here each usual way to edit a line is tried against a box that already holds a name:
    // typing, Backspace, select all with Delete, and paste.
    QTest::keyClicks(select.Text1, QStringLiteral("xyz"));
    QCOMPARE(select.Text1->text(), QStringLiteral("Cherry Pie.des"));
    QTest::keyClick(select.Text1, Qt::Key_Backspace);
    QCOMPARE(select.Text1->text(), QStringLiteral("Cherry Pie.des"));
    QTest::keyClick(select.Text1, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(select.Text1, Qt::Key_Delete);
    QCOMPARE(select.Text1->text(), QStringLiteral("Cherry Pie.des"));
    // The pasted name is that of a real file, but one of another dish type, which this list does
    // not show.
    Paste(select.Text1, QStringLiteral("Soda Bread.bre"));
    QCOMPARE(select.Text1->text(), QStringLiteral("Cherry Pie.des"));

    QVERIFY(ClickEntry(select.File1, QStringLiteral("apple pie.des")));
    QCOMPARE(select.Text1->text(), QStringLiteral("apple pie.des"));
    // A second click on the same entry changes nothing.
    QVERIFY(ClickEntry(select.File1, QStringLiteral("apple pie.des")));
    QCOMPARE(select.Text1->text(), QStringLiteral("apple pie.des"));
    // Clicks on entries, even repeated ones, only choose. No edit window has opened.
    QCOMPARE(fixture.OpenWindows(), QList<WindowName>{WindowName::SelectWindow});
}

void TestSelect::keyboardChoice()
{
    ShellFixture fixture;
    FillDirectory(fixture);
    QVERIFY(OpenSelect(fixture));
    const SelectControls select = Controls(fixture);
    select.File1->setFocus();
    // With nothing current yet, the first Down lands on row 0. End then goes to row 3, and the two
    // presses of Up to rows 2 and 1, with the box following each move.
    QTest::keyClick(select.File1, Qt::Key_Down);
    QCOMPARE(select.Text1->text(), QStringLiteral("apple pie.des"));
    QTest::keyClick(select.File1, Qt::Key_End);
    QCOMPARE(select.Text1->text(), QStringLiteral("Cherry Pie.des"));
    QTest::keyClick(select.File1, Qt::Key_Up);
    QCOMPARE(select.Text1->text(), QStringLiteral("Cherry Pie.DES"));
    QTest::keyClick(select.File1, Qt::Key_Up);
    QCOMPARE(select.Text1->text(), QStringLiteral("Banana Split.des"));
}

void TestSelect::selectWithNothingChosen_data()
{
    // clang-format off
    QTest::addColumn<QString>("dishType");
    // Two ways to have no choice: entries are listed but none is picked, or there is nothing to
    // pick, since FillDirectory writes no file for Ethnic.
    QTest::newRow("no entry chosen") << "Dessert";
    QTest::newRow("empty list") << "Ethnic";
    // clang-format on
}

void TestSelect::selectWithNothingChosen()
{
    QFETCH(QString, dishType);

    ShellFixture fixture;
    FillDirectory(fixture);
    const QMap<QString, QByteArray> before = Contents(fixture);
    // A leftover value from an earlier choice. Without it the check for an empty RecipePath below
    // would pass even if nothing had cleared the field.
    fixture.State().RecipePath = QStringLiteral("Earlier.des");
    QVERIFY(OpenSelect(fixture, dishType));
    const SelectControls select = Controls(fixture);
    // Typing the exact name of a listed file does not count as choosing it.
    QTest::keyClicks(select.Text1, QStringLiteral("Cherry Pie.des"));
    Click(select.Command1);
    // Pressed twice to show that the first press leaves the window open and working.
    Click(select.Command1);

    QCOMPARE(fixture.OpenWindows(), QList<WindowName>{WindowName::SelectWindow});
    QCOMPARE(fixture.State().RecipePath, QString());
    QCOMPARE(select.Text1->text(), QString());
    QCOMPARE(select.File1->CurrentFileName(), QString());
    QCOMPARE(Contents(fixture), before);
}

void TestSelect::selectOpensEdit()
{
    ShellFixture fixture;
    FillDirectory(fixture);
    QVERIFY(OpenSelect(fixture));
    const SelectControls select = Controls(fixture);
    QVERIFY(ClickEntry(select.File1, QStringLiteral("Banana Split.des")));
    // A QPointer turns null when its object is destroyed, so the check below tells a window that
    // is gone from one that is merely hidden. The pointers in select must not be used after the
    // click for the same reason.
    QPointer<toolkit::Form> selectWindow = fixture.Window(WindowName::SelectWindow);
    Click(select.Command1);

    QCOMPARE(fixture.State().RecipePath, QStringLiteral("Banana Split.des"));
    QCOMPARE(fixture.OpenWindows(), QList<WindowName>{WindowName::EditWindow});
    QVERIFY(selectWindow.isNull());
    // The box shows the first line of the file, "Banana Split", and not the file name with its
    // extension.
    QCOMPARE(fixture.Find<QLineEdit>(WindowName::EditWindow, "Text1")->text(),
             QStringLiteral("Banana Split"));
}

void TestSelect::enterPressesNothing()
{
    ShellFixture fixture;
    FillDirectory(fixture);
    QVERIFY(OpenSelect(fixture));
    const SelectControls select = Controls(fixture);
    // An entry is chosen first, so that a key press reaching Command1 would open the edit window
    // and be noticed.
    QVERIFY(ClickEntry(select.File1, QStringLiteral("Banana Split.des")));
    QTest::keyClick(select.Text1, Qt::Key_Return);
    QTest::keyClick(select.File1, Qt::Key_Return);
    // Key_Return is the main key and Key_Enter the one on the keypad; Qt reports them as different
    // keys, so both are tried.
    QTest::keyClick(select.File1, Qt::Key_Enter);
    ShellFixture::Settle();
    QCOMPARE(fixture.OpenWindows(), QList<WindowName>{WindowName::SelectWindow});
    QCOMPARE(select.Text1->text(), QStringLiteral("Banana Split.des"));
}

namespace {
// How the window is left.
enum class Leaving { CloseButton, EscInText1, EscInFile1, EscOnSelect, CloseBox };
} // namespace

// Stands outside the unnamed namespace because the macro specialises a Qt template, which has to
// be done at global scope. The same holds for the other two enums below.
Q_DECLARE_METATYPE(Leaving)

void TestSelect::close_data()
{
    // clang-format off
    QTest::addColumn<Leaving>("how");
    QTest::newRow("Close") << Leaving::CloseButton;
    QTest::newRow("Esc in Text1") << Leaving::EscInText1;
    QTest::newRow("Esc in File1") << Leaving::EscInFile1;
    QTest::newRow("Esc on Select") << Leaving::EscOnSelect;
    QTest::newRow("close box does what Close does") << Leaving::CloseBox;
    // clang-format on
}

void TestSelect::close()
{
    QFETCH(Leaving, how);

    ShellFixture fixture;
    FillDirectory(fixture);
    QVERIFY(OpenSelect(fixture));
    const SelectControls select = Controls(fixture);
    // The window is left with a choice pending, the case in which a careless close could carry the
    // name over into RecipePath.
    QVERIFY(ClickEntry(select.File1, QStringLiteral("Cherry Pie.des")));
    const QStringList stateBefore = AppStateFields(fixture.State());

    switch (how) {
    case Leaving::CloseButton:
        QTest::mouseClick(select.Command2, Qt::LeftButton);
        break;
    case Leaving::EscInText1:
        QTest::keyClick(select.Text1, Qt::Key_Escape);
        break;
    case Leaving::EscInFile1:
        QTest::keyClick(select.File1, Qt::Key_Escape);
        break;
    case Leaving::EscOnSelect:
        QTest::keyClick(select.Command1, Qt::Key_Escape);
        break;
    case Leaving::CloseBox:
        fixture.Window(WindowName::SelectWindow)->close();
        break;
    }
    ShellFixture::Settle();

    QCOMPARE(fixture.OpenWindows(), QList<WindowName>{WindowName::MenuWindow});
    // Position 2 of AppStateFields is compared with RecipePath, so this check relies on the order
    // in which that helper lists the fields.
    QCOMPARE(fixture.State().RecipePath, stateBefore[2]);
    QCOMPARE(fixture.State().DishPattern, QString()); // a fresh menu
    // Dessert was picked to get here, so an option still checked would mean that the menu had kept
    // its earlier selection.
    for (QRadioButton* option : fixture.Window(WindowName::MenuWindow)->findChildren<QRadioButton*>())
        QVERIFY2(!option->isChecked(), qPrintable(option->objectName()));
}

void TestSelect::reopenedFresh()
{
    ShellFixture fixture;
    FillDirectory(fixture);
    QVERIFY(OpenSelect(fixture));
    QVERIFY(ClickEntry(Controls(fixture).File1, QStringLiteral("Cherry Pie.des")));
    Click(Controls(fixture).Command2);
    // Added while the Select window is closed. It can show up below only if the list is read again
    // on opening.
    fixture.WriteFile(QStringLiteral("Apple Tart.des"), Recipe("Apple Tart", "Dessert"));
    // Closing led back to the menu, so the choice is made on that menu and OpenSelect is not
    // needed again.
    QVERIFY(ChooseOnMenu(fixture, QStringLiteral("Dessert"), "Command2"));

    // Looked up anew, because the widgets used above belonged to the window that was closed.
    const SelectControls select = Controls(fixture);
    QVERIFY(select.Text1);
    QCOMPARE(select.Text1->text(), QString());
    QCOMPARE(select.File1->CurrentFileName(), QString());
    QVERIFY(select.File1->FileNames().contains(QStringLiteral("Apple Tart.des")));
}

namespace {
// What becomes of the chosen file after it was listed.
enum class Change { Removed, MadeAFolder, Rewritten };
} // namespace

Q_DECLARE_METATYPE(Change)

void TestSelect::unreadableChoice_data()
{
    // clang-format off
    QTest::addColumn<Change>("change");
    QTest::addColumn<QByteArray>("bytes");  // what it is rewritten with
    QTest::addColumn<QString>("reason");
    // Whether the name is still in the list after the failed opening. The list goes by name and
    // kind, not by content: a removed file or a folder drops out, while a malformed or empty file
    // stays.
    QTest::addColumn<bool>("stillListed");

    QTest::newRow("removed after listing") << Change::Removed << QByteArray()
                                           << "There is no recipe file \"Cherry Pie.des\"" << false;
    QTest::newRow("a folder now") << Change::MadeAFolder << QByteArray() << "is a folder" << false;
    // Five lines against the four that Recipe writes; the next row has one line too few. The
    // notice is expected to give the count it found.
    QTest::newRow("five items") << Change::Rewritten << QByteArray("Cherry Pie\r\nA\r\nB\r\nC\r\nDessert\r\n")
                                << "holds 5 lines" << true;
    QTest::newRow("three items") << Change::Rewritten << QByteArray("Cherry Pie\r\nCherries\r\nDessert\r\n")
                                 << "holds 3 lines" << true;
    QTest::newRow("empty file") << Change::Rewritten << QByteArray() << "is empty" << true;
    // clang-format on
}

void TestSelect::unreadableChoice()
{
    QFETCH(Change, change);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    QFETCH(bool, stillListed);

    ShellFixture fixture;
    FillDirectory(fixture);
    QVERIFY(OpenSelect(fixture));
    const SelectControls select = Controls(fixture);
    const QString chosen = QStringLiteral("Cherry Pie.des");
    QVERIFY(ClickEntry(select.File1, chosen));

    // The folder changes behind the window's back.
    QDir directory(fixture.Directory());
    switch (change) {
    case Change::Removed:
        QVERIFY(directory.remove(chosen));
        break;
    case Change::MadeAFolder:
        // The file has to go first, as a folder cannot be made under a name that is taken.
        QVERIFY(directory.remove(chosen));
        QVERIFY(directory.mkdir(chosen));
        break;
    case Change::Rewritten:
        fixture.WriteFile(chosen, bytes);
        break;
    }
    // Taken after the change made above, so the later comparison shows what the click did to the
    // folder and nothing else.
    const QMap<QString, QByteArray> before = Contents(fixture);
    Click(select.Command1);

    // The edit window does not open; the notice says why; this window stays.
    QCOMPARE(fixture.OpenWindows(), (QList<WindowName>{WindowName::SelectWindow, WindowName::FailureNotice}));
    QVERIFY(!fixture.Window(WindowName::EditWindow));
    const QString notice = NoticeText(fixture);
    QVERIFY2(notice.startsWith(QStringLiteral("The recipe could not be opened.")), qPrintable(notice));
    QVERIFY2(notice.contains(reason), qPrintable(notice));
    QCOMPARE(Contents(fixture), before);
    // The chosen name stays in RecipePath although the opening failed, so a filled RecipePath
    // alone does not prove that an edit window is open.
    QCOMPARE(fixture.State().RecipePath, chosen);

    // Its list is read again and the box shows the list's current entry.
    QCOMPARE(select.File1->FileNames().contains(chosen), stillListed);
    // For a file rewritten with five lines the entry stays current and the box keeps "Cherry
    // Pie.des"; for a removed file both become empty.
    QCOMPARE(select.File1->CurrentFileName(), stillListed ? chosen : QString());
    QCOMPARE(select.Text1->text(), stillListed ? chosen : QString());

    // And the window goes on working.
    Click(fixture.Find<QPushButton>(WindowName::FailureNotice, "Command1"));
    // The pointers in select still hold, since this window was never closed.
    QVERIFY(ClickEntry(select.File1, QStringLiteral("Banana Split.des")));
    Click(select.Command1);
    QCOMPARE(fixture.OpenWindows(), QList<WindowName>{WindowName::EditWindow});
}

void TestSelect::extensionInAnyLetterCase()
{
    ShellFixture fixture;
    // The file name and the name item inside differ in letter case. That is what makes the save
    // below produce a second file.
    fixture.WriteFile(QStringLiteral("APPLE PIE.DES"), Recipe("Apple Pie", "Dessert"));
    // One letter too many, and in the next file one too few: the extension must match as a whole,
    // whatever its letter case.
    fixture.WriteFile(QStringLiteral("X.DESS"), Recipe("X", "Dessert"));
    fixture.WriteFile(QStringLiteral("X.de"), Recipe("X", "Dessert"));
    fixture.WriteFile(QStringLiteral("Rolls.BRE"), Recipe("Rolls", "Breads"));
    QVERIFY(OpenSelect(fixture));
    const SelectControls select = Controls(fixture);
    QCOMPARE(select.File1->FileNames(), QStringList{QStringLiteral("APPLE PIE.DES")});
    QVERIFY(ClickEntry(select.File1, QStringLiteral("APPLE PIE.DES")));
    Click(select.Command1);
    QCOMPARE(fixture.State().RecipePath, QStringLiteral("APPLE PIE.DES"));
    QCOMPARE(fixture.Find<QLineEdit>(WindowName::EditWindow, "Text1")->text(), QStringLiteral("Apple Pie"));
    // Saved under the name item and the lower-case extension, beside it.
    Click(fixture.Find<QPushButton>(WindowName::EditWindow, "Command1"));
    // This order does tell letter case apart, unlike that of the list box: "APPLE" comes before
    // "Apple", and "X.DESS" before "X.de". The file that was opened remains beside the new one.
    QCOMPARE(fixture.Files(),
             (QStringList{QStringLiteral("APPLE PIE.DES"), QStringLiteral("Apple Pie.des"),
                          QStringLiteral("Rolls.BRE"), QStringLiteral("X.DESS"), QStringLiteral("X.de")}));
    QCOMPARE(fixture.ReadFile(QStringLiteral("Apple Pie.des")), Recipe("Apple Pie", "Dessert"));
}

namespace {
// What is done to the list once an entry is chosen.
enum class ListAction {
    ClickBelow,
    CtrlClick,
    CtrlSpace,
    CtrlClickOther,
    Down,
    Home,
    CtrlDown,
    CtrlDownCtrlSpace,
    Letter,
};
} // namespace

Q_DECLARE_METATYPE(ListAction)

void TestSelect::choiceAndBoxAgree_data()
{
    // clang-format off
    QTest::addColumn<ListAction>("action");
    QTest::addColumn<std::optional<QString>>("textAfter");  // the entry chosen then, if any
    using Name = std::optional<QString>;
    // Each row starts with Banana Split.des chosen, at row 1. An empty Name() means that the
    // action takes the choice away and leaves nothing chosen.
    QTest::newRow("click below the entries") << ListAction::ClickBelow << Name();
    QTest::newRow("Ctrl+click on the choice") << ListAction::CtrlClick << Name();
    QTest::newRow("Ctrl+Space on the choice") << ListAction::CtrlSpace << Name();
    // The choice moves to the other entry, where a list with multiple selection would have added
    // to it.
    QTest::newRow("Ctrl+click on another entry") << ListAction::CtrlClickOther << Name(u"Cherry Pie.DES"_s);
    QTest::newRow("Down") << ListAction::Down << Name(u"Cherry Pie.DES"_s);
    QTest::newRow("Home") << ListAction::Home << Name(u"apple pie.des"_s);
    // Ctrl+Down moves the choice along with the current entry, from row 1 to row 2. That is why
    // Ctrl+Space after it, in the next row, clears the choice.
    QTest::newRow("Ctrl+Down") << ListAction::CtrlDown << Name(u"Cherry Pie.DES"_s);
    QTest::newRow("Ctrl+Down, then Ctrl+Space") << ListAction::CtrlDownCtrlSpace << Name();
    // Both Cherry Pie entries begin with this letter; the search going down from row 1 meets the
    // one at row 2 first.
    QTest::newRow("typing a name's first letter") << ListAction::Letter << Name(u"Cherry Pie.DES"_s);
    // clang-format on
}

void TestSelect::choiceAndBoxAgree()
{
    QFETCH(ListAction, action);
    QFETCH(std::optional<QString>, textAfter);

    ShellFixture fixture;
    FillDirectory(fixture);
    QVERIFY(OpenSelect(fixture));
    const SelectControls select = Controls(fixture);
    QVERIFY(ClickEntry(select.File1, QStringLiteral("Banana Split.des")));
    QCOMPARE(select.Text1->text(), QStringLiteral("Banana Split.des"));
    select.File1->setFocus();
    // The place of Banana Split.des, at row 1. It is measured before the action, while the list
    // stands as it was clicked.
    const QRect chosen = select.File1->visualRect(select.File1->model()->index(1, 0));
    switch (action) {
    case ListAction::ClickBelow:
        // Four pixels above the lower edge of the viewport. This hits empty space as long as the
        // list is taller than its four entries.
        QTest::mouseClick(select.File1->viewport(), Qt::LeftButton, {},
                          QPoint(chosen.center().x(), select.File1->viewport()->height() - 4));
        break;
    case ListAction::CtrlClick:
        QTest::mouseClick(select.File1->viewport(), Qt::LeftButton, Qt::ControlModifier, chosen.center());
        break;
    case ListAction::CtrlClickOther:
        QTest::mouseClick(select.File1->viewport(), Qt::LeftButton, Qt::ControlModifier,
                          select.File1->visualRect(select.File1->model()->index(2, 0)).center());
        break;
    case ListAction::CtrlSpace:
        QTest::keyClick(select.File1, Qt::Key_Space, Qt::ControlModifier);
        break;
    case ListAction::Down:
        QTest::keyClick(select.File1, Qt::Key_Down);
        break;
    case ListAction::Home:
        QTest::keyClick(select.File1, Qt::Key_Home);
        break;
    case ListAction::CtrlDown:
        QTest::keyClick(select.File1, Qt::Key_Down, Qt::ControlModifier);
        break;
    case ListAction::CtrlDownCtrlSpace:
        QTest::keyClick(select.File1, Qt::Key_Down, Qt::ControlModifier);
        QTest::keyClick(select.File1, Qt::Key_Space, Qt::ControlModifier);
        break;
    case ListAction::Letter:
        QTest::keyClick(select.File1, Qt::Key_C);
        break;
    }

    // List and box must name the same entry, or both none. The click on Command1 then shows that
    // Select goes by that same choice.
    QCOMPARE(select.File1->CurrentText(), textAfter.value_or(QString()));
    QCOMPARE(select.Text1->text(), textAfter.value_or(QString()));
    Click(select.Command1);
    if (!textAfter) {
        QCOMPARE(fixture.OpenWindows(), QList<WindowName>{WindowName::SelectWindow});
        QCOMPARE(fixture.State().RecipePath, QString());
    } else {
        QCOMPARE(fixture.OpenWindows(), QList<WindowName>{WindowName::EditWindow});
        QCOMPARE(fixture.State().RecipePath, *textAfter);
    }
}

void TestSelect::startedInAFolderOfAnyName()
{
    // Started in "Rezepte\xE9" (Windows-1252), beside a folder whose name is
    // what a lossy decoding of that name gives back as UTF-8.
    QTemporaryDir top;
    // Kept as raw bytes throughout: a lone E9 byte is not valid UTF-8, so the name may not survive
    // the way through a QString and back.
    const QByteArray folder = QFile::encodeName(top.path()) + "/Rezepte\xE9";
    // EF BF BD is the UTF-8 form of U+FFFD, the character that stands in for undecodable bytes.
    // Code that decoded the folder's name and encoded it again would end up here and list
    // Decoy.des.
    const QByteArray lookAlike = QFile::encodeName(top.path()) + "/Rezepte\xEF\xBF\xBD";
    QCOMPARE(::mkdir(folder.constData(), 0755), 0);
    QCOMPARE(::mkdir(lookAlike.constData(), 0755), 0);
    QVERIFY(PutFileAt(folder + "/Apple Pie.des", Recipe("Apple Pie", "Dessert")));
    QVERIFY(PutFileAt(lookAlike + "/Decoy.des", Recipe("Decoy", "Dessert")));
    // The working directory belongs to the whole process, so it is put back for the tests and
    // clean-up that follow. No check stands between the chdir and the return, so a failure cannot
    // skip it.
    const QString startedIn = QDir::currentPath();
    QCOMPARE(::chdir(folder.constData()), 0);
    // Made while the process stands in the odd folder. By the time the store is used the process
    // has moved back, so the store has to hold on to that folder itself.
    RecipeStore store = RecipeStore::WorkingDirectory();
    QVERIFY(QDir::setCurrent(startedIn));

    // The fixture takes over the store, so the local variable must not be used from here on.
    ShellFixture fixture{std::move(store)};
    QVERIFY(OpenSelect(fixture));
    const SelectControls select = Controls(fixture);
    QCOMPARE(select.File1->FileNames(), QStringList{QStringLiteral("Apple Pie.des")});
    QVERIFY(ClickEntry(select.File1, QStringLiteral("Apple Pie.des")));
    Click(select.Command1);
    auto* name = fixture.Find<QLineEdit>(WindowName::EditWindow, "Text1");
    QCOMPARE(name->text(), QStringLiteral("Apple Pie"));
    name->setText(QStringLiteral("Apple Tart"));
    Click(fixture.Find<QPushButton>(WindowName::EditWindow, "Command1"));
    // Saving under the new name adds a file and keeps the old one, both in the folder the store
    // was made in. The look-alike must still hold its decoy alone, which shows that writing, like
    // reading, did not stray there.
    QCOMPARE(NamesAt(folder), (QList<QByteArray>{"Apple Pie.des", "Apple Tart.des"}));
    QCOMPARE(NamesAt(lookAlike), QList<QByteArray>{"Decoy.des"});
}

// Supplies main, which sets up the application and runs the slots. The moc output is included
// after it because a Q_OBJECT class defined in a .cpp file needs that code in the same file, after
// the class.
QTEST_MAIN(TestSelect)
#include "test_select.moc"
