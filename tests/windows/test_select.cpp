// The Select A Recipe window, driven through the real shell and controls.

#include "WorkingWindowTests.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace larderwick;
using namespace larderwick::testing;

namespace {

struct SelectWindow {
    QLineEdit* Text1;
    toolkit::FileListBox* File1;
    QPushButton* Command1;
    QPushButton* Command2;
};

SelectWindow Controls(const ShellFixture& fixture)
{
    return {fixture.Find<QLineEdit>(WindowName::Form5, "Text1"),
            fixture.Find<toolkit::FileListBox>(WindowName::Form5, "File1"),
            fixture.Find<QPushButton>(WindowName::Form5, "Command1"),
            fixture.Find<QPushButton>(WindowName::Form5, "Command2")};
}

QByteArray Recipe(const QByteArray& name, const QByteArray& dishType)
{
    return name + "\r\nSome things\r\nDo something\r\n" + dishType + "\r\n";
}

// A recipe directory with files of several dish types and things that are
// not recipe files.
void FillDirectory(ShellFixture& fixture)
{
    fixture.WriteFile(QStringLiteral("Cherry Pie.des"), Recipe("Cherry Pie", "Dessert"));
    fixture.WriteFile(QStringLiteral("apple pie.des"), Recipe("apple pie", "Dessert"));
    fixture.WriteFile(QStringLiteral("Banana Split.des"), Recipe("Banana Split", "Dessert"));
    fixture.WriteFile(QStringLiteral("Soda Bread.bre"), Recipe("Soda Bread", "Breads"));
    fixture.WriteFile(QStringLiteral("Cherry Pie.DES"), Recipe("Cherry Pie", "Dessert"));
    fixture.WriteFile(QStringLiteral(".Hidden.des"), Recipe(".Hidden", "Dessert"));
    fixture.WriteFile(QStringLiteral("notes.txt"), "not a recipe");
    QVERIFY(QDir(fixture.Directory()).mkdir(QStringLiteral("Folder.des")));
}

bool OpenSelect(ShellFixture& fixture, const QString& dishType = QStringLiteral("Dessert"))
{
    return OpenFromMenu(fixture, dishType, "Command2", WindowName::Form5);
}

} // namespace

class TestSelect : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void design_data();
    void design();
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
};

void TestSelect::design_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QRect>("place");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("family");

    // Pixels at 96 DPI: the design's twips divided by 15; all relative to the window.
    QTest::newRow("Text1") << "Text1" << QRect(8, 8, 281, 26) << "" << "Liberation Mono";
    QTest::newRow("File1") << "File1" << QRect(8, 40, 281, 328) << "" << "Liberation Mono";
    QTest::newRow("Command1") << "Command1" << QRect(304, 8, 89, 65) << "Select" << "Liberation Sans";
    QTest::newRow("Command2") << "Command2" << QRect(304, 80, 89, 65) << "Close" << "Liberation Sans";
}

void TestSelect::design()
{
    QFETCH(QString, control);
    QFETCH(QRect, place);
    QFETCH(QString, caption);
    QFETCH(QString, family);

    ShellFixture fixture;
    QVERIFY(OpenSelect(fixture));
    toolkit::Form* form = fixture.Window(WindowName::Form5);
    CheckFixedWindow(form, QStringLiteral("Select A Recipe"), QRect(162, 151, 399, 388), false);
    if (QTest::currentTestFailed())
        return;
    CheckListWindowControl(fixture, WindowName::Form5, control, place, caption, family);
}

void TestSelect::opening()
{
    ShellFixture fixture;
    FillDirectory(fixture);
    QVERIFY(OpenSelect(fixture));
    QCOMPARE(fixture.OpenWindows(), QList<WindowName>{WindowName::Form5});
    const SelectWindow select = Controls(fixture);
    QCOMPARE(select.Text1->text(), QString());
    QCOMPARE(select.File1->CurrentFileName(), QString());
    QCOMPARE(fixture.Window(WindowName::Form5)->focusWidget(), select.Text1);
    // Tab order: Text1, File1, Command1, Command2, and round again.
    toolkit::Form* form = fixture.Window(WindowName::Form5);
    for (QWidget* next : std::initializer_list<QWidget*>{select.File1, select.Command1, select.Command2, select.Text1}) {
        QTest::keyClick(form->focusWidget(), Qt::Key_Tab);
        QCOMPARE(form->focusWidget(), next);
    }
    // Getting the focus makes no entry current.
    QCOMPARE(select.File1->CurrentFileName(), QString());
}

void TestSelect::listByDishType_data()
{
    QTest::addColumn<QString>("dishType");
    QTest::addColumn<QStringList>("listed");
    QTest::newRow("Dessert") << "Dessert"
                             << QStringList{QStringLiteral("apple pie.des"), QStringLiteral("Banana Split.des"),
                                            QStringLiteral("Cherry Pie.DES"), QStringLiteral("Cherry Pie.des")};
    QTest::newRow("Breads") << "Breads" << QStringList{QStringLiteral("Soda Bread.bre")};
    QTest::newRow("no files of the type") << "Drinks" << QStringList();
}

void TestSelect::listByDishType()
{
    QFETCH(QString, dishType);
    QFETCH(QStringList, listed);

    ShellFixture fixture;
    FillDirectory(fixture);
    QVERIFY(OpenSelect(fixture, dishType));
    const SelectWindow select = Controls(fixture);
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
    const SelectWindow select = Controls(fixture);

    QTest::keyClicks(select.Text1, QStringLiteral("Cherry"));
    QCOMPARE(select.Text1->text(), QString());

    QVERIFY(ClickEntry(select.File1, QStringLiteral("Cherry Pie.des")));
    QCOMPARE(select.Text1->text(), QStringLiteral("Cherry Pie.des"));

    QTest::keyClicks(select.Text1, QStringLiteral("xyz"));
    QCOMPARE(select.Text1->text(), QStringLiteral("Cherry Pie.des"));
    QTest::keyClick(select.Text1, Qt::Key_Backspace);
    QCOMPARE(select.Text1->text(), QStringLiteral("Cherry Pie.des"));
    QTest::keyClick(select.Text1, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(select.Text1, Qt::Key_Delete);
    QCOMPARE(select.Text1->text(), QStringLiteral("Cherry Pie.des"));
    Paste(select.Text1, QStringLiteral("Soda Bread.bre"));
    QCOMPARE(select.Text1->text(), QStringLiteral("Cherry Pie.des"));

    QVERIFY(ClickEntry(select.File1, QStringLiteral("apple pie.des")));
    QCOMPARE(select.Text1->text(), QStringLiteral("apple pie.des"));
    // A second click on the same entry changes nothing.
    QVERIFY(ClickEntry(select.File1, QStringLiteral("apple pie.des")));
    QCOMPARE(select.Text1->text(), QStringLiteral("apple pie.des"));
    QCOMPARE(fixture.OpenWindows(), QList<WindowName>{WindowName::Form5});
}

void TestSelect::keyboardChoice()
{
    ShellFixture fixture;
    FillDirectory(fixture);
    QVERIFY(OpenSelect(fixture));
    const SelectWindow select = Controls(fixture);
    select.File1->setFocus();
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
    QTest::addColumn<QString>("dishType");
    QTest::newRow("no entry chosen") << "Dessert";
    QTest::newRow("empty list") << "Ethnic";
}

void TestSelect::selectWithNothingChosen()
{
    QFETCH(QString, dishType);

    ShellFixture fixture;
    FillDirectory(fixture);
    const QMap<QString, QByteArray> before = Contents(fixture);
    fixture.state().RecipePath = QStringLiteral("Earlier.des");
    QVERIFY(OpenSelect(fixture, dishType));
    const SelectWindow select = Controls(fixture);
    QTest::keyClicks(select.Text1, QStringLiteral("Cherry Pie.des"));
    Click(select.Command1);
    Click(select.Command1);

    QCOMPARE(fixture.OpenWindows(), QList<WindowName>{WindowName::Form5});
    QCOMPARE(fixture.state().RecipePath, QString());
    QCOMPARE(select.Text1->text(), QString());
    QCOMPARE(select.File1->CurrentFileName(), QString());
    QCOMPARE(Contents(fixture), before);
}

void TestSelect::selectOpensEdit()
{
    ShellFixture fixture;
    FillDirectory(fixture);
    QVERIFY(OpenSelect(fixture));
    const SelectWindow select = Controls(fixture);
    QVERIFY(ClickEntry(select.File1, QStringLiteral("Banana Split.des")));
    QPointer<toolkit::Form> selectWindow = fixture.Window(WindowName::Form5);
    Click(select.Command1);

    QCOMPARE(fixture.state().RecipePath, QStringLiteral("Banana Split.des"));
    QCOMPARE(fixture.OpenWindows(), QList<WindowName>{WindowName::Form4});
    QVERIFY(selectWindow.isNull());
    QCOMPARE(fixture.Find<QLineEdit>(WindowName::Form4, "Text1")->text(), QStringLiteral("Banana Split"));
}

void TestSelect::enterPressesNothing()
{
    ShellFixture fixture;
    FillDirectory(fixture);
    QVERIFY(OpenSelect(fixture));
    const SelectWindow select = Controls(fixture);
    QVERIFY(ClickEntry(select.File1, QStringLiteral("Banana Split.des")));
    QTest::keyClick(select.Text1, Qt::Key_Return);
    QTest::keyClick(select.File1, Qt::Key_Return);
    QTest::keyClick(select.File1, Qt::Key_Enter);
    ShellFixture::Settle();
    QCOMPARE(fixture.OpenWindows(), QList<WindowName>{WindowName::Form5});
    QCOMPARE(select.Text1->text(), QStringLiteral("Banana Split.des"));
}

void TestSelect::close_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Close") << "Command2";
    QTest::newRow("Esc in Text1") << "Text1";
    QTest::newRow("Esc in File1") << "File1";
    QTest::newRow("Esc on Select") << "Command1";
    QTest::newRow("close box does what Close does") << "close box";
}

void TestSelect::close()
{
    QFETCH(QString, how);

    ShellFixture fixture;
    FillDirectory(fixture);
    QVERIFY(OpenSelect(fixture));
    const SelectWindow select = Controls(fixture);
    QVERIFY(ClickEntry(select.File1, QStringLiteral("Cherry Pie.des")));
    const QStringList stateBefore = AppStateFields(fixture.state());

    if (how == QLatin1StringView("Command2"))
        QTest::mouseClick(select.Command2, Qt::LeftButton);
    else if (how == QLatin1StringView("close box"))
        fixture.Window(WindowName::Form5)->close();
    else
        QTest::keyClick(fixture.Find<QWidget>(WindowName::Form5, qPrintable(how)), Qt::Key_Escape);
    ShellFixture::Settle();

    QCOMPARE(fixture.OpenWindows(), QList<WindowName>{WindowName::Form2});
    QCOMPARE(fixture.state().RecipePath, stateBefore[2]);
    QCOMPARE(fixture.state().DishPattern, QString());  // a fresh menu
    for (QRadioButton* option : fixture.Window(WindowName::Form2)->findChildren<QRadioButton*>())
        QVERIFY2(!option->isChecked(), qPrintable(option->objectName()));
}

void TestSelect::reopenedFresh()
{
    ShellFixture fixture;
    FillDirectory(fixture);
    QVERIFY(OpenSelect(fixture));
    QVERIFY(ClickEntry(Controls(fixture).File1, QStringLiteral("Cherry Pie.des")));
    Click(Controls(fixture).Command2);
    fixture.WriteFile(QStringLiteral("Apple Tart.des"), Recipe("Apple Tart", "Dessert"));
    QVERIFY(ChooseOnMenu(fixture, QStringLiteral("Dessert"), "Command2"));

    const SelectWindow select = Controls(fixture);
    QVERIFY(select.Text1);
    QCOMPARE(select.Text1->text(), QString());
    QCOMPARE(select.File1->CurrentFileName(), QString());
    QVERIFY(select.File1->FileNames().contains(QStringLiteral("Apple Tart.des")));
}

void TestSelect::unreadableChoice_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<bool>("stillListed");

    QTest::newRow("removed after listing") << "remove" << QByteArray() << "There is no recipe file \"Cherry Pie.des\"" << false;
    QTest::newRow("a folder now") << "folder" << QByteArray() << "is a folder" << false;
    QTest::newRow("five items") << "write" << QByteArray("Cherry Pie\r\nA\r\nB\r\nC\r\nDessert\r\n")
                                << "holds 5 lines" << true;
    QTest::newRow("three items") << "write" << QByteArray("Cherry Pie\r\nCherries\r\nDessert\r\n")
                                 << "holds 3 lines" << true;
    QTest::newRow("empty file") << "write" << QByteArray() << "is empty" << true;
}

void TestSelect::unreadableChoice()
{
    QFETCH(QString, change);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    QFETCH(bool, stillListed);

    ShellFixture fixture;
    FillDirectory(fixture);
    QVERIFY(OpenSelect(fixture));
    const SelectWindow select = Controls(fixture);
    const QString chosen = QStringLiteral("Cherry Pie.des");
    QVERIFY(ClickEntry(select.File1, chosen));

    // The folder changes behind the window's back.
    QDir directory(fixture.Directory());
    if (change == QLatin1StringView("write")) {
        fixture.WriteFile(chosen, bytes);
    } else {
        QVERIFY(directory.remove(chosen));
        if (change == QLatin1StringView("folder"))
            QVERIFY(directory.mkdir(chosen));
    }
    const QMap<QString, QByteArray> before = Contents(fixture);
    Click(select.Command1);

    // The edit window does not open; the notice says why; this window stays.
    QCOMPARE(fixture.OpenWindows(), (QList<WindowName>{WindowName::Form5, WindowName::FailureNotice}));
    QVERIFY(!fixture.Window(WindowName::Form4));
    const QString notice = NoticeText(fixture);
    QVERIFY2(notice.startsWith(QStringLiteral("The recipe could not be opened.")), qPrintable(notice));
    QVERIFY2(notice.contains(reason), qPrintable(notice));
    QCOMPARE(Contents(fixture), before);
    QCOMPARE(fixture.state().RecipePath, chosen);

    // Its list is read again and the box shows the list's current entry.
    QCOMPARE(select.File1->FileNames().contains(chosen), stillListed);
    QCOMPARE(select.File1->CurrentFileName(), stillListed ? chosen : QString());
    QCOMPARE(select.Text1->text(), stillListed ? chosen : QString());

    // And the window goes on working.
    Click(fixture.Find<QPushButton>(WindowName::FailureNotice, "Command1"));
    QVERIFY(ClickEntry(select.File1, QStringLiteral("Banana Split.des")));
    Click(select.Command1);
    QCOMPARE(fixture.OpenWindows(), QList<WindowName>{WindowName::Form4});
}

QTEST_MAIN(TestSelect)
#include "test_select.moc"
