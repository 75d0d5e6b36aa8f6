// The Delete A Recipe window, driven through the real shell and controls.

#include "WorkingWindowTests.h"
#include "Form9.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace larderwick;
using namespace larderwick::testing;

namespace {

struct DeleteWindow {
    QLineEdit* Text1;
    toolkit::FileListBox* File1;
    QPushButton* Command1;
    QPushButton* Command2;
};

DeleteWindow Controls(const ShellFixture& fixture)
{
    return {fixture.Find<QLineEdit>(WindowName::Form6, "Text1"),
            fixture.Find<toolkit::FileListBox>(WindowName::Form6, "File1"),
            fixture.Find<QPushButton>(WindowName::Form6, "Command1"),
            fixture.Find<QPushButton>(WindowName::Form6, "Command2")};
}

QByteArray Recipe(const QByteArray& name, const QByteArray& dishType)
{
    return name + "\r\nSome things\r\nDo something\r\n" + dishType + "\r\n";
}

void FillDirectory(ShellFixture& fixture)
{
    fixture.WriteFile(QStringLiteral("Apple Pie.des"), Recipe("Apple Pie", "Dessert"));
    fixture.WriteFile(QStringLiteral("Banana Split.des"), Recipe("Banana Split", "Dessert"));
    fixture.WriteFile(QStringLiteral("Cherry Pie.des"), Recipe("Cherry Pie", "Dessert"));
    fixture.WriteFile(QStringLiteral("Soda Bread.bre"), Recipe("Soda Bread", "Breads"));
    QVERIFY(QDir(fixture.Directory()).mkdir(QStringLiteral("Folder.des")));
}

bool OpenDelete(ShellFixture& fixture, const QString& dishType = QStringLiteral("Dessert"))
{
    return OpenFromMenu(fixture, dishType, "Command3", WindowName::Form6);
}

// Form9 windows on screen: there is never more than one.
int NoticesOnScreen()
{
    int count = 0;
    for (QWidget* window : QApplication::topLevelWidgets())
        count += qobject_cast<Form9*>(window) && window->isVisible() ? 1 : 0;
    return count;
}

} // namespace

class TestDelete : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void design_data();
    void design();
    void opening();
    void deletes_data();
    void deletes();
    void listReadAgainAfterEveryPress();
    void emptyName_data();
    void emptyName();
    void windowWorksBesideTheNotice();
    void notDeleted_data();
    void notDeleted();
    void enterPressesNothing();
    void close_data();
    void close();
    void reopenedFresh();
};

void TestDelete::design_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QRect>("place");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("family");

    // Pixels at 96 DPI: the design's twips divided by 15; all relative to the window.
    QTest::newRow("Text1") << "Text1" << QRect(8, 8, 281, 26) << "" << "Liberation Mono";
    QTest::newRow("File1") << "File1" << QRect(8, 48, 281, 328) << "" << "Liberation Mono";
    QTest::newRow("Command1") << "Command1" << QRect(296, 8, 89, 65) << "Delete" << "Liberation Sans";
    QTest::newRow("Command2") << "Command2" << QRect(296, 88, 89, 65) << "Close" << "Liberation Sans";
}

void TestDelete::design()
{
    QFETCH(QString, control);
    QFETCH(QRect, place);
    QFETCH(QString, caption);
    QFETCH(QString, family);

    ShellFixture fixture;
    QVERIFY(OpenDelete(fixture));
    toolkit::Form* form = fixture.Window(WindowName::Form6);
    CheckFixedWindow(form, QStringLiteral("Delete A Recipe"), QRect(169, 154, 400, 385), false);
    if (QTest::currentTestFailed())
        return;
    CheckListWindowControl(fixture, WindowName::Form6, control, place, caption, family);
}

void TestDelete::opening()
{
    ShellFixture fixture;
    FillDirectory(fixture);
    QVERIFY(OpenDelete(fixture));
    QCOMPARE(fixture.OpenWindows(), QList<WindowName>{WindowName::Form6});
    const DeleteWindow window = Controls(fixture);
    QCOMPARE(window.Text1->text(), QString());
    QCOMPARE(window.File1->CurrentFileName(), QString());
    QCOMPARE(window.File1->FileNames(), (QStringList{QStringLiteral("Apple Pie.des"), QStringLiteral("Banana Split.des"),
                                                     QStringLiteral("Cherry Pie.des")}));
    toolkit::Form* form = fixture.Window(WindowName::Form6);
    QCOMPARE(form->focusWidget(), window.Text1);
    for (QWidget* next : std::initializer_list<QWidget*>{window.File1, window.Command1, window.Command2, window.Text1}) {
        QTest::keyClick(form->focusWidget(), Qt::Key_Tab);
        QCOMPARE(form->focusWidget(), next);
    }
}

void TestDelete::deletes_data()
{
    QTest::addColumn<QString>("chosen");     // clicked in the list, unless empty
    QTest::addColumn<QString>("typed");      // typed over the text box, unless empty
    QTest::addColumn<QString>("deleted");
    QTest::addColumn<QString>("textAfter");

    QTest::newRow("chosen from the list") << "Banana Split.des" << "" << "Banana Split.des" << "";
    QTest::newRow("typed, listed") << "" << "Cherry Pie.des" << "Cherry Pie.des" << "";
    QTest::newRow("typed, of another dish type") << "" << "Soda Bread.bre" << "Soda Bread.bre" << "";
    QTest::newRow("typed over a choice, which stays current")
        << "Apple Pie.des" << "Cherry Pie.des" << "Cherry Pie.des" << "Apple Pie.des";
}

void TestDelete::deletes()
{
    QFETCH(QString, chosen);
    QFETCH(QString, typed);
    QFETCH(QString, deleted);
    QFETCH(QString, textAfter);

    ShellFixture fixture;
    FillDirectory(fixture);
    QMap<QString, QByteArray> expected = Contents(fixture);
    expected.remove(deleted);
    QVERIFY(OpenDelete(fixture));
    const DeleteWindow window = Controls(fixture);
    if (!chosen.isEmpty()) {
        QVERIFY(ClickEntry(window.File1, chosen));
        QCOMPARE(window.Text1->text(), chosen);
    }
    if (!typed.isEmpty()) {
        QTest::keyClick(window.Text1, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(window.Text1, typed);
        QCOMPARE(window.Text1->text(), typed);
    }
    Click(window.Command1);

    QCOMPARE(Contents(fixture), expected);
    QCOMPARE(fixture.state().RecipePath, deleted);
    QVERIFY(!window.File1->FileNames().contains(deleted));
    QCOMPARE(window.File1->CurrentFileName(), textAfter);
    QCOMPARE(window.Text1->text(), textAfter);
    // No question, no notice; the window stays.
    QCOMPARE(fixture.OpenWindows(), QList<WindowName>{WindowName::Form6});
}

void TestDelete::listReadAgainAfterEveryPress()
{
    ShellFixture fixture;
    FillDirectory(fixture);
    QVERIFY(OpenDelete(fixture));
    const DeleteWindow window = Controls(fixture);
    QVERIFY(ClickEntry(window.File1, QStringLiteral("Cherry Pie.des")));
    // Files come and go behind the window's back.
    fixture.WriteFile(QStringLiteral("Apple Tart.des"), Recipe("Apple Tart", "Dessert"));
    QVERIFY(QFile::remove(fixture.Directory() + QStringLiteral("/Banana Split.des")));
    QTest::keyClick(window.Text1, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(window.Text1, QStringLiteral("Apple Pie.des"));
    Click(window.Command1);

    QCOMPARE(window.File1->FileNames(), (QStringList{QStringLiteral("Apple Tart.des"), QStringLiteral("Cherry Pie.des")}));
    QCOMPARE(window.Text1->text(), QStringLiteral("Cherry Pie.des"));

    // Deleting the current entry leaves none current.
    Click(window.Command1);
    QCOMPARE(window.File1->FileNames(), QStringList{QStringLiteral("Apple Tart.des")});
    QCOMPARE(window.File1->CurrentFileName(), QString());
    QCOMPARE(window.Text1->text(), QString());
    QCOMPARE(fixture.OpenWindows(), QList<WindowName>{WindowName::Form6});
}

void TestDelete::emptyName_data()
{
    QTest::addColumn<QString>("dishType");
    QTest::addColumn<int>("presses");
    QTest::newRow("once") << "Dessert" << 1;
    QTest::newRow("twice: still one notice") << "Dessert" << 2;
    QTest::newRow("empty list") << "Vegetable" << 1;
}

void TestDelete::emptyName()
{
    QFETCH(QString, dishType);
    QFETCH(int, presses);

    ShellFixture fixture;
    FillDirectory(fixture);
    const QMap<QString, QByteArray> before = Contents(fixture);
    fixture.state().RecipePath = QStringLiteral("Earlier.des");
    QVERIFY(OpenDelete(fixture, dishType));
    const DeleteWindow window = Controls(fixture);
    const QStringList listed = window.File1->FileNames();
    for (int i = 0; i < presses; ++i)
        Click(window.Command1);

    QCOMPARE(fixture.OpenWindows(), (QList<WindowName>{WindowName::Form6, WindowName::Form9}));
    QCOMPARE(NoticesOnScreen(), 1);
    QCOMPARE(fixture.Find<QLabel>(WindowName::Form9, "Label1")->text(),
             QStringLiteral("You must choose a file to delete or choose Cancel"));
    QCOMPARE(fixture.state().RecipePath, QString());
    QCOMPARE(Contents(fixture), before);
    QCOMPARE(window.File1->FileNames(), listed);
    QCOMPARE(window.Text1->text(), QString());

    // Its Okay! closes the notice alone and leaves this window as it was.
    Click(fixture.Find<QPushButton>(WindowName::Form9, "Command1"));
    QCOMPARE(fixture.OpenWindows(), QList<WindowName>{WindowName::Form6});
    QCOMPARE(NoticesOnScreen(), 0);
    QCOMPARE(window.File1->FileNames(), listed);
    QCOMPARE(window.File1->CurrentFileName(), QString());
    QCOMPARE(window.Text1->text(), QString());
    QCOMPARE(Contents(fixture), before);
}

void TestDelete::windowWorksBesideTheNotice()
{
    ShellFixture fixture;
    FillDirectory(fixture);
    QVERIFY(OpenDelete(fixture));
    const DeleteWindow window = Controls(fixture);
    Click(window.Command1);
    QVERIFY(fixture.OpenWindows().contains(WindowName::Form9));

    QVERIFY(ClickEntry(window.File1, QStringLiteral("Apple Pie.des")));
    QCOMPARE(window.Text1->text(), QStringLiteral("Apple Pie.des"));
    Click(window.Command1);
    QVERIFY(!fixture.Exists(QStringLiteral("Apple Pie.des")));
    QCOMPARE(fixture.OpenWindows(), (QList<WindowName>{WindowName::Form6, WindowName::Form9}));

    // Close leaves the notice on screen.
    Click(window.Command2);
    QCOMPARE(fixture.OpenWindows(), (QList<WindowName>{WindowName::Form2, WindowName::Form9}));
}

void TestDelete::notDeleted_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("reason");

    QTest::newRow("names no file") << "Pudding.des" << "There is no recipe file \"Pudding.des\"";
    QTest::newRow("a folder") << "Folder.des" << "\"Folder.des\" is a folder";
    QTest::newRow("a dot") << "." << "names a folder";
    QTest::newRow("another folder's file") << "../Apple Pie.des" << "cannot hold \"/\"";
    QTest::newRow("hidden") << ".des" << "the file name would be \".des\" alone";
    QTest::newRow("other letter case") << "apple pie.des" << "There is no recipe file \"apple pie.des\"";
}

void TestDelete::notDeleted()
{
    QFETCH(QString, typed);
    QFETCH(QString, reason);

    ShellFixture fixture;
    FillDirectory(fixture);
    const QMap<QString, QByteArray> before = Contents(fixture);
    QVERIFY(OpenDelete(fixture));
    const DeleteWindow window = Controls(fixture);
    QVERIFY(ClickEntry(window.File1, QStringLiteral("Banana Split.des")));
    fixture.WriteFile(QStringLiteral("Apple Tart.des"), Recipe("Apple Tart", "Dessert"));
    QTest::keyClick(window.Text1, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(window.Text1, typed);
    Click(window.Command1);

    QCOMPARE(fixture.OpenWindows(), (QList<WindowName>{WindowName::Form6, WindowName::FailureNotice}));
    const QString notice = NoticeText(fixture);
    QVERIFY2(notice.startsWith(QStringLiteral("The recipe file could not be deleted.")), qPrintable(notice));
    QVERIFY2(notice.contains(reason), qPrintable(notice));
    QVERIFY(QFileInfo(fixture.Directory() + QStringLiteral("/Folder.des")).isDir());
    QMap<QString, QByteArray> expected = before;
    expected.insert(QStringLiteral("Apple Tart.des"), Recipe("Apple Tart", "Dessert"));
    QCOMPARE(Contents(fixture), expected);
    QCOMPARE(fixture.state().RecipePath, typed);
    // The list is read again and the box refilled, as after any press.
    QVERIFY(window.File1->FileNames().contains(QStringLiteral("Apple Tart.des")));
    QCOMPARE(window.Text1->text(), QStringLiteral("Banana Split.des"));
}

void TestDelete::enterPressesNothing()
{
    ShellFixture fixture;
    FillDirectory(fixture);
    QVERIFY(OpenDelete(fixture));
    const DeleteWindow window = Controls(fixture);
    QVERIFY(ClickEntry(window.File1, QStringLiteral("Apple Pie.des")));
    QTest::keyClick(window.Text1, Qt::Key_Return);
    QTest::keyClick(window.File1, Qt::Key_Return);
    ShellFixture::Settle();
    QVERIFY(fixture.Exists(QStringLiteral("Apple Pie.des")));
    QCOMPARE(fixture.OpenWindows(), QList<WindowName>{WindowName::Form6});
}

void TestDelete::close_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Close") << "Command2";
    QTest::newRow("Esc in Text1") << "Text1";
    QTest::newRow("Esc in File1") << "File1";
    QTest::newRow("Esc on Delete") << "Command1";
    QTest::newRow("close box does what Close does") << "close box";
}

void TestDelete::close()
{
    QFETCH(QString, how);

    ShellFixture fixture;
    FillDirectory(fixture);
    const QMap<QString, QByteArray> before = Contents(fixture);
    QVERIFY(OpenDelete(fixture));
    const DeleteWindow window = Controls(fixture);
    QVERIFY(ClickEntry(window.File1, QStringLiteral("Apple Pie.des")));
    if (how == QLatin1StringView("Command2"))
        QTest::mouseClick(window.Command2, Qt::LeftButton);
    else if (how == QLatin1StringView("close box"))
        fixture.Window(WindowName::Form6)->close();
    else
        QTest::keyClick(fixture.Find<QWidget>(WindowName::Form6, qPrintable(how)), Qt::Key_Escape);
    ShellFixture::Settle();

    QCOMPARE(fixture.OpenWindows(), QList<WindowName>{WindowName::Form2});
    QCOMPARE(fixture.state().DishPattern, QString());
    QCOMPARE(Contents(fixture), before);
}

void TestDelete::reopenedFresh()
{
    ShellFixture fixture;
    FillDirectory(fixture);
    QVERIFY(OpenDelete(fixture));
    QTest::keyClicks(Controls(fixture).Text1, QStringLiteral("Typed.des"));
    Click(Controls(fixture).Command2);
    QVERIFY(ChooseOnMenu(fixture, QStringLiteral("Breads"), "Command3"));
    const DeleteWindow window = Controls(fixture);
    QVERIFY(window.Text1);
    QCOMPARE(window.Text1->text(), QString());
    QCOMPARE(window.File1->CurrentFileName(), QString());
    QCOMPARE(window.File1->FileNames(), QStringList{QStringLiteral("Soda Bread.bre")});
}

QTEST_MAIN(TestDelete)
#include "test_delete.moc"
