// The two list windows, Select A Recipe and Delete A Recipe, over one table
// of cases: each row names the window, and the body runs its task, opening
// the chosen recipe or deleting it.

#include "DesignCheck.h"
#include "WorkingWindowTests.h"

#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>

#include <algorithm>
#include <optional>

#include <sys/stat.h>

using namespace larderwick;
using namespace larderwick::testing;
using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(larderwick::WindowName)

namespace {

struct ListControls {
    QLineEdit* Text1;
    toolkit::FileListBox* File1;
    QPushButton* Command1;
    QPushButton* Command2;
};

ListControls Controls(const ShellFixture& fixture, WindowName window)
{
    return {fixture.Find<QLineEdit>(window, "Text1"), fixture.Find<toolkit::FileListBox>(window, "File1"),
            fixture.Find<QPushButton>(window, "Command1"), fixture.Find<QPushButton>(window, "Command2")};
}

// The menu's task button that opens the window.
const char* TaskOf(WindowName window)
{
    return window == WindowName::SelectWindow ? "Command2" : "Command3";
}

const char* TagOf(WindowName window)
{
    return window == WindowName::SelectWindow ? "Select" : "Delete";
}

constexpr WindowName ListWindows[] = {WindowName::SelectWindow, WindowName::DeleteWindow};

QByteArray Recipe(const QByteArray& name, const QByteArray& dishType)
{
    return name + "\r\nSome things\r\nDo something\r\n" + dishType + "\r\n";
}

// Three desserts, a bread, and a folder named as a dessert.
void FillDirectory(ShellFixture& fixture)
{
    fixture.WriteFile(QStringLiteral("Apple Pie.des"), Recipe("Apple Pie", "Dessert"));
    fixture.WriteFile(QStringLiteral("Banana Split.des"), Recipe("Banana Split", "Dessert"));
    fixture.WriteFile(QStringLiteral("Cherry Pie.des"), Recipe("Cherry Pie", "Dessert"));
    fixture.WriteFile(QStringLiteral("Soda Bread.bre"), Recipe("Soda Bread", "Breads"));
    QVERIFY(QDir(fixture.Directory()).mkdir(QStringLiteral("Folder.des")));
}

bool Open(ShellFixture& fixture, WindowName window)
{
    return OpenFromMenu(fixture, QStringLiteral("Dessert"), TaskOf(window), window);
}

// The recipe the Edit window has open, by its name item.
QString EditedName(const ShellFixture& fixture)
{
    const auto* name = fixture.Find<QLineEdit>(WindowName::EditWindow, "Text1");
    return name ? name->text() : QString();
}

} // namespace

class TestLists : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void design_data();
    void design();
    void oddNames_data();
    void oddNames();
    void lookAlikes_data();
    void lookAlikes();
    void folderUnreadable_data();
    void folderUnreadable();
    void folderHeldWhenRenamed_data();
    void folderHeldWhenRenamed();
    void busyWhileReading_data();
    void busyWhileReading();
};

void TestLists::design_data()
{
    // All on the window itself, 12 pt bold; no button is the default one.
    QTest::addColumn<WindowName>("window");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QRect>("client");
    AddDesignColumn();
    const WindowName select = WindowName::SelectWindow;
    const WindowName remove = WindowName::DeleteWindow;
    const QString selectCaption = u"Select A Recipe"_s;
    const QString deleteCaption = u"Delete A Recipe"_s;
    const QRect selectClient(162, 151, 399, 388);
    const QRect deleteClient(169, 154, 400, 385);
    // clang-format off
    QTest::newRow("Select Text1") << select << selectCaption << selectClient
        << ControlDesign{.Name = "Text1", .Kind = ControlKind::TextBox, .Parent = "", .Twips = {120, 120, 4215, 390}, .Caption = "",
                         .Family = "Liberation Mono", .Points = 12, .FontWeight = Weight::Bold, .TabIndex = 0};
    QTest::newRow("Select File1") << select << selectCaption << selectClient
        << ControlDesign{.Name = "File1", .Kind = ControlKind::FileListBox, .Parent = "", .Twips = {120, 600, 4215, 4920}, .Caption = "",
                         .Family = "Liberation Mono", .Points = 12, .FontWeight = Weight::Bold, .TabIndex = 1};
    QTest::newRow("Select Command1") << select << selectCaption << selectClient
        << ControlDesign{.Name = "Command1", .Kind = ControlKind::CommandButton, .Parent = "", .Twips = {4560, 120, 1335, 975}, .Caption = "Select",
                         .Family = "Liberation Sans", .Points = 12, .FontWeight = Weight::Bold, .TabIndex = 2};
    QTest::newRow("Select Command2") << select << selectCaption << selectClient
        << ControlDesign{.Name = "Command2", .Kind = ControlKind::CommandButton, .Parent = "", .Twips = {4560, 1200, 1335, 975}, .Caption = "Close",
                         .Family = "Liberation Sans", .Points = 12, .FontWeight = Weight::Bold, .TabIndex = 3};
    QTest::newRow("Delete Text1") << remove << deleteCaption << deleteClient
        << ControlDesign{.Name = "Text1", .Kind = ControlKind::TextBox, .Parent = "", .Twips = {120, 120, 4215, 390}, .Caption = "",
                         .Family = "Liberation Mono", .Points = 12, .FontWeight = Weight::Bold, .TabIndex = 0};
    QTest::newRow("Delete File1") << remove << deleteCaption << deleteClient
        << ControlDesign{.Name = "File1", .Kind = ControlKind::FileListBox, .Parent = "", .Twips = {120, 720, 4215, 4920}, .Caption = "",
                         .Family = "Liberation Mono", .Points = 12, .FontWeight = Weight::Bold, .TabIndex = 1};
    QTest::newRow("Delete Command1") << remove << deleteCaption << deleteClient
        << ControlDesign{.Name = "Command1", .Kind = ControlKind::CommandButton, .Parent = "", .Twips = {4440, 120, 1335, 975}, .Caption = "Delete",
                         .Family = "Liberation Sans", .Points = 12, .FontWeight = Weight::Bold, .TabIndex = 2};
    QTest::newRow("Delete Command2") << remove << deleteCaption << deleteClient
        << ControlDesign{.Name = "Command2", .Kind = ControlKind::CommandButton, .Parent = "", .Twips = {4440, 1320, 1335, 975}, .Caption = "Close",
                         .Family = "Liberation Sans", .Points = 12, .FontWeight = Weight::Bold, .TabIndex = 3};
    // clang-format on
}

void TestLists::design()
{
    QFETCH(WindowName, window);
    QFETCH(QString, caption);
    QFETCH(QRect, client);
    QFETCH(ControlDesign, design);

    ShellFixture fixture;
    QVERIFY(Open(fixture, window));
    CheckFixedWindow(fixture.Window(window), caption, client, false);
    if (QTest::currentTestFailed())
        return;
    CheckDesign(fixture, window, design);
}

void TestLists::oddNames_data()
{
    // clang-format off
    QTest::addColumn<WindowName>("window");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("recipeName");
    for (const WindowName window : ListWindows) {
        for (const OddName& odd : OddNames())
            QTest::addRow("%s, %s", TagOf(window), odd.Tag) << window << odd.Bytes << odd.Shown << odd.RecipeName;
    }
    // clang-format on
}

void TestLists::oddNames()
{
    QFETCH(WindowName, window);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, shown);
    QFETCH(QString, recipeName);

    ShellFixture fixture;
    PutOddNames(fixture);
    const QList<QByteArray> before = fixture.ByteNames();
    QVERIFY(Open(fixture, window));
    const ListControls list = Controls(fixture, window);
    QCOMPARE(list.File1->Entries().size(), OddNames().size());
    const int row = RowOf(list.File1, shown);
    QVERIFY2(row >= 0, qPrintable(list.File1->Texts().join(u'|')));
    ClickRow(list.File1, row);
    QCOMPARE(list.Text1->text(), shown);
    const QString chosenName = list.File1->CurrentFileName();
    Click(list.Command1);

    if (window == WindowName::DeleteWindow) {
        // The very file the entry stands for goes, and no other.
        QList<QByteArray> expected = before;
        QVERIFY(expected.removeOne(bytes));
        QCOMPARE(fixture.OpenWindows(), QList<WindowName>{WindowName::DeleteWindow});
        QCOMPARE(fixture.ByteNames(), expected);
        QVERIFY(!list.File1->Texts().contains(shown));
        QCOMPARE(list.File1->Entries().size(), expected.size());
        QCOMPARE(list.Text1->text(), QString());
        return;
    }

    // It opens the very file it stands for.
    QCOMPARE(fixture.OpenWindows(), QList<WindowName>{WindowName::EditWindow});
    QCOMPARE(EditedName(fixture), recipeName);
    QCOMPARE(fixture.Find<QPlainTextEdit>(WindowName::EditWindow, "Text2")->toPlainText(),
             QStringLiteral("Cream"));

    // Saving unchanged lands on the name item's file. A Windows-1252 name
    // that reads as that name is that file, and keeps its bytes; otherwise
    // the name item's file is a new one, in UTF-8, and the old file stays.
    const bool sameFile = bytes == "Cr\xE8me.des";
    Click(fixture.Find<QPushButton>(WindowName::EditWindow, "Command1"));
    QCOMPARE(fixture.OpenWindows(), QList<WindowName>{WindowName::EditWindow});
    QList<QByteArray> after = before;
    if (!sameFile)
        after.append(recipeName.toUtf8() + ".des");
    std::sort(after.begin(), after.end());
    QCOMPARE(fixture.ByteNames(), after);
    QCOMPARE(fixture.State().RecipePath, sameFile ? chosenName : recipeName + QStringLiteral(".des"));
    // By its bytes: QFile cannot spell a name that is not UTF-8.
    const QByteArray path =
        QFile::encodeName(fixture.Directory()) + '/' + (sameFile ? bytes : recipeName.toUtf8() + ".des");
    QCOMPARE(FileAt(path), OddRecipe(recipeName));
    QCOMPARE(QDir(fixture.Trash().Files()).isEmpty(), true);
}

void TestLists::lookAlikes_data()
{
    // clang-format off
    QTest::addColumn<WindowName>("window");
    for (const WindowName window : ListWindows)
        QTest::newRow(TagOf(window)) << window;
    // clang-format on
}

void TestLists::lookAlikes()
{
    QFETCH(WindowName, window);

    // The first two both show as "Crème.des"; the third is the UTF-8 of
    // U+FFFD, which a lossy decoding of the first gives. Each row reaches
    // its own file.
    ShellFixture fixture;
    fixture.WriteFileNamed("Cr\xE8me.des", Recipe("First", "Dessert"));
    fixture.WriteFileNamed("Cr\xC3\xA8me.des", Recipe("Second", "Dessert"));
    fixture.WriteFileNamed("Cr\xEF\xBF\xBDme.des", Recipe("Third", "Dessert"));
    fixture.Start();

    if (window == WindowName::SelectWindow) {
        QStringList opened;
        for (int row = 0; row < 3; ++row) {
            QVERIFY(ChooseOnMenu(fixture, QStringLiteral("Dessert"), TaskOf(window)));
            const ListControls list = Controls(fixture, window);
            const QStringList texts = list.File1->Texts();
            QCOMPARE(texts.size(), 3);
            QCOMPARE(texts.count(QStringLiteral("Crème.des")), 2);
            ClickRow(list.File1, row);
            QCOMPARE(list.Text1->text(), texts.at(row));
            Click(list.Command1);
            opened.append(EditedName(fixture));
            Click(fixture.Find<QPushButton>(WindowName::EditWindow, "Command2"));
        }
        opened.sort();
        QCOMPARE(opened,
                 (QStringList{QStringLiteral("First"), QStringLiteral("Second"), QStringLiteral("Third")}));
        return;
    }

    QVERIFY(ChooseOnMenu(fixture, QStringLiteral("Dessert"), TaskOf(window)));
    const ListControls list = Controls(fixture, window);
    const int lossy = RowOf(list.File1, QStringLiteral("Cr\uFFFDme.des"));
    QVERIFY(lossy >= 0);
    ClickRow(list.File1, lossy);
    Click(list.Command1);
    QCOMPARE(fixture.ByteNames(), (QList<QByteArray>{"Cr\xC3\xA8me.des", "Cr\xE8me.des"}));

    // Two rows show the same text; each deletes its own file.
    QCOMPARE(list.File1->Texts(), (QStringList{QStringLiteral("Crème.des"), QStringLiteral("Crème.des")}));
    const QString second = list.File1->Entries().at(1).Name;
    ClickRow(list.File1, 1);
    Click(list.Command1);
    QCOMPARE(list.File1->FileNames(), QStringList{list.File1->Entries().at(0).Name});
    QVERIFY(list.File1->FileNames().first() != second);
    QCOMPARE(fixture.ByteNames().size(), 1);
    ClickRow(list.File1, 0);
    Click(list.Command1);
    QCOMPARE(fixture.ByteNames(), QList<QByteArray>());
    QCOMPARE(fixture.OpenWindows(), QList<WindowName>{WindowName::DeleteWindow});
}

void TestLists::folderUnreadable_data()
{
    // clang-format off
    QTest::addColumn<WindowName>("window");
    QTest::addColumn<bool>("removed");
    QTest::addColumn<QString>("reason");
    for (const WindowName window : ListWindows) {
        QTest::addRow("%s, removed after start-up", TagOf(window))
            << window << true << "The recipe folder \"%1\" has been deleted.";
        QTest::addRow("%s, unreadable", TagOf(window))
            << window << false << "The recipe folder \"%1\" cannot be read: Permission denied.";
    }
    // clang-format on
}

void TestLists::folderUnreadable()
{
    QFETCH(WindowName, window);
    QFETCH(bool, removed);
    QFETCH(QString, reason);

    QTemporaryDir top;
    const QString folder = top.filePath(QStringLiteral("Recipes"));
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(PutFileAt(QFile::encodeName(folder) + "/Apple Pie.des", Recipe("Apple Pie", "Dessert")));
    ShellFixture fixture{RecipeStore(folder)};
    const auto readable = [&] {
        return QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    };
    // So that the temporary folder can go whatever happens.
    const auto restore = qScopeGuard(readable);
    // Root reads and deletes whatever the folder's mode: the list and the
    // task are made as another user then.
    std::optional<ListingsAsAnotherUser> asAnotherUser;
    if (removed) {
        QVERIFY(QDir(folder).removeRecursively());
    } else {
        if (const QString cannot = AsAnotherUserWhenRoot([] {}); !cannot.isEmpty())
            QSKIP(qPrintable(u"An unreadable folder is not tested: "_s + cannot));
        QVERIFY(QFile::setPermissions(folder, {}));
        asAnotherUser.emplace();
    }
    QVERIFY(Open(fixture, window));

    // The notice says why, in front of the window; the list stays empty.
    const QString notice = QStringLiteral("The recipe files could not be listed. ") + reason.arg(folder);
    QCOMPARE(fixture.OpenWindows(), (QList<WindowName>{window, WindowName::FailureNotice}));
    QCOMPARE(NoticeText(fixture), notice);
    QCOMPARE(ActiveWindow(), fixture.Window(WindowName::FailureNotice));
    const ListControls list = Controls(fixture, window);
    QCOMPARE(list.File1->Entries().size(), 0);

    // A name typed and pressed opens nothing (Select takes no typing) and
    // deletes nothing (Delete refuses it with the reason); the list, read
    // again, is still empty.
    QTest::keyClicks(list.Text1, QStringLiteral("Apple Pie.des"));
    if (removed) {
        QTest::mouseClick(list.Command1, Qt::LeftButton);
    } else {
        const QString cannot =
            AsAnotherUserWhenRoot([&] { QTest::mouseClick(list.Command1, Qt::LeftButton); });
        QVERIFY2(cannot.isEmpty(), qPrintable(cannot));
    }
    ShellFixture::Settle();
    QCOMPARE(fixture.OpenWindows(), (QList<WindowName>{window, WindowName::FailureNotice}));
    QCOMPARE(NoticeText(fixture), notice);
    QCOMPARE(list.File1->Entries().size(), 0);
    QCOMPARE(list.Text1->text(), QString());
    QVERIFY(fixture.Window(window)->isVisible());
    if (!removed) {
        QVERIFY(readable());
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("Apple Pie.des")});
    }
}

void TestLists::folderHeldWhenRenamed_data()
{
    // clang-format off
    QTest::addColumn<WindowName>("window");
    QTest::addColumn<bool>("whileOpen");  // renamed while the window is open, else before it opens
    for (const WindowName window : ListWindows) {
        QTest::addRow("%s, renamed before it opens", TagOf(window)) << window << false;
        QTest::addRow("%s, renamed while it is open", TagOf(window)) << window << true;
    }
    // clang-format on
}

void TestLists::folderHeldWhenRenamed()
{
    QFETCH(WindowName, window);
    QFETCH(bool, whileOpen);

    // Renamed while the program runs, and another folder put at its old
    // path, holding a file of the same name and one more.
    QTemporaryDir top;
    QDir topDir(top.path());
    QVERIFY(topDir.mkdir(QStringLiteral("Recipes")) && topDir.mkdir(QStringLiteral("Elsewhere")));
    const QByteArray decoyPath = QFile::encodeName(top.filePath(QStringLiteral("Elsewhere/Apple Pie.des")));
    QVERIFY(PutFileAt(QFile::encodeName(top.filePath(QStringLiteral("Recipes/Apple Pie.des"))),
                      Recipe("Apple Pie", "Dessert")));
    QVERIFY(PutFileAt(decoyPath, Recipe("Decoy", "Dessert")));
    QVERIFY(PutFileAt(QFile::encodeName(top.filePath(QStringLiteral("Elsewhere/Decoy.des"))),
                      Recipe("Decoy", "Dessert")));
    ShellFixture fixture{RecipeStore(top.filePath(QStringLiteral("Recipes")))};
    const auto move = [&] {
        QVERIFY(topDir.rename(QStringLiteral("Recipes"), QStringLiteral("Renamed")));
        QVERIFY(
            QFile::link(top.filePath(QStringLiteral("Elsewhere")), top.filePath(QStringLiteral("Recipes"))));
    };
    fixture.Start();
    if (!whileOpen)
        move();
    QVERIFY(ChooseOnMenu(fixture, QStringLiteral("Dessert"), TaskOf(window)));
    if (whileOpen)
        move();
    const ListControls list = Controls(fixture, window);
    QCOMPARE(list.File1->FileNames(), QStringList{QStringLiteral("Apple Pie.des")});
    QVERIFY(ClickEntry(list.File1, QStringLiteral("Apple Pie.des")));
    Click(list.Command1);

    const QDir renamed(top.filePath(QStringLiteral("Renamed")));
    if (window == WindowName::SelectWindow) {
        QCOMPARE(EditedName(fixture), QStringLiteral("Apple Pie"));
        fixture.Find<QLineEdit>(WindowName::EditWindow, "Text1")->setText(QStringLiteral("Apple Tart"));
        Click(fixture.Find<QPushButton>(WindowName::EditWindow, "Command1"));
        QCOMPARE(renamed.entryList(QDir::Files),
                 (QStringList{QStringLiteral("Apple Pie.des"), QStringLiteral("Apple Tart.des")}));
    } else {
        QCOMPARE(fixture.OpenWindows(), QList<WindowName>{WindowName::DeleteWindow});
        QCOMPARE(renamed.entryList(QDir::Files), QStringList());
        QCOMPARE(list.File1->Entries().size(), 0);
    }
    QCOMPARE(QDir(top.filePath(QStringLiteral("Elsewhere"))).entryList(QDir::Files),
             (QStringList{QStringLiteral("Apple Pie.des"), QStringLiteral("Decoy.des")}));
    QCOMPARE(FileAt(decoyPath), Recipe("Decoy", "Dessert"));
}

namespace {
// How a held read of the list ends.
enum class HeldRead { Listed, Failed, ClosedFirst, ReReadAfterDelete };
} // namespace

Q_DECLARE_METATYPE(HeldRead)

void TestLists::busyWhileReading_data()
{
    // clang-format off
    QTest::addColumn<WindowName>("window");
    QTest::addColumn<HeldRead>("outcome");
    for (const WindowName window : ListWindows) {
        QTest::addRow("%s, on opening, the list comes in", TagOf(window)) << window << HeldRead::Listed;
        QTest::addRow("%s, on opening, the read fails", TagOf(window)) << window << HeldRead::Failed;
        QTest::addRow("%s, on opening, the window is closed first", TagOf(window)) << window << HeldRead::ClosedFirst;
    }
    QTest::newRow("Delete, re-read after Delete") << WindowName::DeleteWindow << HeldRead::ReReadAfterDelete;
    // clang-format on
}

void TestLists::busyWhileReading()
{
    QFETCH(WindowName, window);
    QFETCH(HeldRead, outcome);
    const QString failure =
        QStringLiteral("The recipe folder \"Recipes\" cannot be read: Input/output error.");
    ShellFixture fixture;
    FillDirectory(fixture);
    HeldListings held(outcome == HeldRead::Failed ? failure : QString());
    fixture.Start();
    if (outcome == HeldRead::ReReadAfterDelete) {
        held.Open();
        QVERIFY(ChooseOnMenu(fixture, QStringLiteral("Dessert"), TaskOf(window)));
        QVERIFY(ClickEntry(Controls(fixture, window).File1, QStringLiteral("Banana Split.des")));
        held.Close();
        QTest::mouseClick(Controls(fixture, window).Command1, Qt::LeftButton);
        QVERIFY(!fixture.Exists(QStringLiteral("Banana Split.des")));
    } else {
        QVERIFY(ChooseOnMenu(fixture, QStringLiteral("Dessert"), TaskOf(window), false));
    }
    const ListControls list = Controls(fixture, window);
    QVERIFY(list.File1);
    QWidget* viewport = list.File1->viewport();
    // Not at once, so a read that is soon done shows nothing; then over the
    // list alone, and the list shows no text of its own meanwhile.
    QCOMPARE(CursorOver(viewport), Qt::ArrowCursor);
    QTRY_COMPARE(CursorOver(viewport), Qt::BusyCursor);
    QVERIFY(list.File1->IsReading());
    if (outcome != HeldRead::ReReadAfterDelete)
        QCOMPARE(list.File1->Count(), 0);
    QCOMPARE(CursorOver(fixture.Window(window)), Qt::ArrowCursor);
    QCOMPARE(CursorOver(list.Command1), Qt::ArrowCursor);
    QCOMPARE(CursorOver(list.Command2), Qt::ArrowCursor);
    QVERIFY(!QGuiApplication::overrideCursor());

    if (outcome == HeldRead::ClosedFirst) {
        QTest::mouseClick(list.Command2, Qt::LeftButton);
        QCOMPARE(fixture.OpenWindows(), QList<WindowName>{WindowName::MenuWindow});
        held.Open();
        ShellFixture::Settle();
        QCOMPARE(fixture.OpenWindows(), QList<WindowName>{WindowName::MenuWindow});
        QVERIFY(!QGuiApplication::overrideCursor());
        return;
    }
    held.Open();
    QTRY_COMPARE(CursorOver(viewport), Qt::ArrowCursor);
    ShellFixture::Settle();
    if (outcome == HeldRead::Failed) {
        QCOMPARE(NoticeText(fixture), QStringLiteral("The recipe files could not be listed. ") + failure);
        QCOMPARE(list.File1->Count(), 0);
    } else {
        QStringList listed{QStringLiteral("Apple Pie.des"), QStringLiteral("Banana Split.des"),
                           QStringLiteral("Cherry Pie.des")};
        if (outcome == HeldRead::ReReadAfterDelete)
            listed.removeAt(1);
        QCOMPARE(list.File1->FileNames(), listed);
        QCOMPARE(list.Text1->text(), QString());
        QCOMPARE(fixture.OpenWindows(), QList<WindowName>{window});
    }
    QVERIFY(!QGuiApplication::overrideCursor());
}

QTEST_MAIN(TestLists)
#include "test_lists.moc"
