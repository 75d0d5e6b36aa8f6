// The Add A Recipe window, driven through the real shell and controls.

#include "DesignCheck.h"
#include "MenuWindow.h"
#include "RecipeFixtures.h"
#include "SyncFault.h"
#include "WorkingWindowTests.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include <optional>

using namespace larderwick;
using namespace larderwick::testing;

namespace {

// The file expected when Apple Pie, Apples and sugar and Bake for an hour are saved as a Dessert;
// tests that type those three texts compare the stored bytes with it.
const QByteArray& ApplePie = ApplePieBytes;

// The window owns the controls, so these pointers are good while the Add window they came from
// stays open. After a save has closed it, fetch them again from the next one.
struct AddControls {
    QLineEdit* Text1;
    QPlainTextEdit* Text2;
    QPlainTextEdit* Text3;
    QLineEdit* Text4;
    QPushButton* Command1;
    QPushButton* Command2;
};

// Fills the members by position. Text1 and Text4, Text2 and Text3, and the two buttons share their
// types, so a swapped lookup would still compile and quietly drive the wrong control.
AddControls Controls(const ShellFixture& fixture)
{
    return {fixture.Find<QLineEdit>(WindowName::AddWindow, "Text1"),
            fixture.Find<QPlainTextEdit>(WindowName::AddWindow, "Text2"),
            fixture.Find<QPlainTextEdit>(WindowName::AddWindow, "Text3"),
            fixture.Find<QLineEdit>(WindowName::AddWindow, "Text4"),
            fixture.Find<QPushButton>(WindowName::AddWindow, "Command1"),
            fixture.Find<QPushButton>(WindowName::AddWindow, "Command2")};
}

} // namespace

// Qt Test runs the private slots by itself, and a slot ending in _data supplies the rows for the
// slot named before the suffix. Each test builds its own ShellFixture, so none relies on what
// another left behind.
class TestAdd : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void design_data();
    void design();
    void opening();
    void tabOrder();
    void save_data();
    void save();
    void saveReplaces();
    void sameNameTwoDishTypes();
    void enterSaves_data();
    void enterSaves();
    void ctrlEnterTypesNewLine_data();
    void ctrlEnterTypesNewLine();
    void leaveWithoutSaving_data();
    void leaveWithoutSaving();
    void escapeDoesNothing();
    void lockedDishType_data();
    void lockedDishType();
    void refusedSave_data();
    void refusedSave();
    void refusedSaveThenSaved();
    void savedButFolderNotFlushed();
    void sizeLimit_data();
    void sizeLimit();
    void everyTypedOrPastedCharacterIsSaved_data();
    void everyTypedOrPastedCharacterIsSaved();
};

// One row for each control. Twips gives left, top, width and height; at 96 dpi 15 twips make a
// pixel, so the 4215 by 450 of Text1 is 281 by 30 pixels.
void TestAdd::design_data()
{
    AddDesignColumn();
    // Shared by the four frames; no text box or button carries these flags.
    const DesignFlags frame = DesignFlag::WindowsFont | DesignFlag::OnWhite;
    // Text1 lies over Frame2 but is no child of it, so its position counts from the window.
    AddDesignRow({.Name = "Text1",
                  .Kind = ControlKind::TextBox,
                  .Parent = "",
                  .Twips = {240, 240, 4215, 450},
                  .Caption = "",
                  .Family = "Liberation Mono",
                  .Points = 14.25,
                  .FontWeight = Weight::Bold,
                  .TabIndex = 0});
    AddDesignRow({.Name = "Frame1",
                  .Kind = ControlKind::Frame,
                  .Parent = "",
                  .Twips = {120, 840, 7815, 1695},
                  .Caption = "Ingredients",
                  .Family = "Liberation Sans",
                  .Points = 8,
                  .FontWeight = Weight::Regular,
                  .TabIndex = 1,
                  .Flags = frame});
    AddDesignRow({.Name = "Frame2",
                  .Kind = ControlKind::Frame,
                  .Parent = "",
                  .Twips = {120, 0, 4455, 855},
                  .Caption = "Recipe Name",
                  .Family = "Liberation Sans",
                  .Points = 8,
                  .FontWeight = Weight::Regular,
                  .TabIndex = 2,
                  .Flags = frame});
    // With Frame1 as parent the position counts from the frame: 120, 240 inside a frame at 120,
    // 840 is 240, 1080 on the window.
    AddDesignRow({.Name = "Text2",
                  .Kind = ControlKind::MultiLineTextBox,
                  .Parent = "Frame1",
                  .Twips = {120, 240, 7575, 1335},
                  .Caption = "",
                  .Family = "Liberation Mono",
                  .Points = 12,
                  .FontWeight = Weight::Bold,
                  .TabIndex = 3});
    AddDesignRow({.Name = "Frame3",
                  .Kind = ControlKind::Frame,
                  .Parent = "",
                  .Twips = {120, 2640, 7815, 3735},
                  .Caption = "Directions",
                  .Family = "Liberation Sans",
                  .Points = 8,
                  .FontWeight = Weight::Regular,
                  .TabIndex = 4,
                  .Flags = frame});
    AddDesignRow({.Name = "Text3",
                  .Kind = ControlKind::MultiLineTextBox,
                  .Parent = "Frame3",
                  .Twips = {120, 240, 7575, 3375},
                  .Caption = "",
                  .Family = "Liberation Mono",
                  .Points = 12,
                  .FontWeight = Weight::Bold,
                  .TabIndex = 5});
    AddDesignRow({.Name = "Frame4",
                  .Kind = ControlKind::Frame,
                  .Parent = "",
                  .Twips = {4680, 0, 3255, 855},
                  .Caption = "Type of Dish",
                  .Family = "Liberation Sans",
                  .Points = 8,
                  .FontWeight = Weight::Regular,
                  .TabIndex = 6,
                  .Flags = frame});
    // The Default flag marks the button that Return presses; enterSaves tests the effect from each
    // text box.
    AddDesignRow({.Name = "Command1",
                  .Kind = ControlKind::CommandButton,
                  .Parent = "",
                  .Twips = {840, 6480, 2655, 495},
                  .Caption = "Save Recipe",
                  .Family = "Liberation Sans",
                  .Points = 12,
                  .FontWeight = Weight::Bold,
                  .TabIndex = 7,
                  .Flags = DesignFlag::Default});
    AddDesignRow({.Name = "Command2",
                  .Kind = ControlKind::CommandButton,
                  .Parent = "",
                  .Twips = {4560, 6480, 2655, 495},
                  .Caption = "Cancel",
                  .Family = "Liberation Sans",
                  .Points = 12,
                  .FontWeight = Weight::Bold,
                  .TabIndex = 8});
    // The caption is the dish type itself, so this row holds only for a window opened for Dessert,
    // as design() opens it.
    AddDesignRow({.Name = "Text4",
                  .Kind = ControlKind::TextBox,
                  .Parent = "Frame4",
                  .Twips = {120, 240, 3015, 495},
                  .Caption = "Dessert",
                  .Family = "Liberation Mono",
                  .Points = 14.25,
                  .FontWeight = Weight::Bold,
                  .TabIndex = 9,
                  .Flags = DesignFlag::Locked});
}

// Each row starts the program anew and checks the whole window before its one control, so a wrong
// window fails in every row.
void TestAdd::design()
{
    QFETCH(ControlDesign, design);

    ShellFixture fixture;
    QVERIFY(OpenFromMenu(fixture, QStringLiteral("Dessert"), "Command1", WindowName::AddWindow));
    CheckFixedWindow(fixture.Window(WindowName::AddWindow), QStringLiteral("Add A Recipe"),
                     QRect(115, 80, 536, 477), true);
    // A failed QCOMPARE inside CheckFixedWindow returns from that helper alone. Without this test
    // the function would go on to check the control in a window already known to be wrong.
    if (QTest::currentTestFailed())
        return;
    CheckDesign(fixture, WindowName::AddWindow, design);
}

// Side Dish is a type of two words: the name must reach Text4 whole, while the pattern is the
// short *.sid.
void TestAdd::opening()
{
    ShellFixture fixture;
    QVERIFY(OpenFromMenu(fixture, QStringLiteral("Side Dish"), "Command1", WindowName::AddWindow));
    // OpenFromMenu is content if the Add window is among those open; the exact list here also
    // proves that the menu has gone.
    QCOMPARE(fixture.OpenWindows(), QList<WindowName>{WindowName::AddWindow});
    const AddControls add = Controls(fixture);
    QCOMPARE(add.Text1->text(), QString());
    QCOMPARE(add.Text2->toPlainText(), QString());
    QCOMPARE(add.Text3->toPlainText(), QString());
    QCOMPARE(add.Text4->text(), QStringLiteral("Side Dish"));
    // The form's own focusWidget() is asked, not the application's, so the answer does not depend
    // on the window being the active one.
    QCOMPARE(fixture.Window(WindowName::AddWindow)->focusWidget(), add.Text1);
    QCOMPARE(fixture.State().DishPattern, QStringLiteral("*.sid"));
}

// The order follows TabIndex in design_data with the frames left out: Text1 at 0, Text2 at 3,
// Text3 at 5, Command1 at 7, Command2 at 8 and Text4 at 9.
void TestAdd::tabOrder()
{
    ShellFixture fixture;
    QVERIFY(OpenFromMenu(fixture, QStringLiteral("Dessert"), "Command1", WindowName::AddWindow));
    toolkit::Form* form = fixture.Window(WindowName::AddWindow);
    const AddControls add = Controls(fixture);
    // Focus starts on Text1, so the list begins with its successor. The locked Text4 is still a
    // tab stop, and the final Text1 shows that the order wraps round.
    const QList<QWidget*> expected{add.Text2, add.Text3, add.Command1, add.Command2, add.Text4, add.Text1};
    for (QWidget* next : expected) {
        // The key goes to whichever control has the focus now, so each step starts where the one
        // before ended, and a wrong stop fails at once.
        QTest::keyClick(form->focusWidget(), Qt::Key_Tab);
        QCOMPARE(form->focusWidget(), next);
    }
}

void TestAdd::save_data()
{
    // clang-format off
    QTest::addColumn<QString>("dishType");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("ingredients");
    QTest::addColumn<QString>("directions");
    QTest::addColumn<QString>("fileName");
    // Rows must give this column a real QByteArray, since Qt Test stores a bare string literal as
    // a QString.
    QTest::addColumn<QByteArray>("bytes");
    // What DishPattern should hold when the menu is rebuilt after a save: the bare extension,
    // "des", where the open Add window has "*.des".
    QTest::addColumn<QString>("extension");

    QTest::newRow("apple pie") << "Dessert" << "Apple Pie" << "Apples and sugar" << "Bake for an hour"
                               << "Apple Pie.des" << ApplePie << "des";
    // An empty box keeps its line. The file has four lines, each ended by CR LF, so the dish type
    // stays the fourth even when the second and third are empty.
    QTest::newRow("empty ingredients and directions")
        << "Breads" << "Soda Bread" << "" << "" << "Soda Bread.bre"
        << QByteArray("Soda Bread\r\n\r\n\r\nBreads\r\n") << "bre";
    QTest::newRow("two-word dish type") << "Side Dish" << "Slaw" << "Cabbage" << "Shred"
                                        << "Slaw.sid" << QByteArray("Slaw\r\nCabbage\r\nShred\r\nSide Dish\r\n")
                                        << "sid";
    // The byte literals are split after \xe9 and \x80 because a hex escape takes in every hex
    // digit that follows: the "e" or "2" would otherwise become part of the number. The euro sign,
    // U+20AC, is byte 80 in Windows-1252.
    QTest::newRow("Windows-1252 letters") << "Dessert" << "Cr\u00e8me br\u00fbl\u00e9e" << "Cream \u20ac2"
                                          << "Burn" << "Cr\u00e8me br\u00fbl\u00e9e.des"
                                          << QByteArray("Cr\xe8me br\xfbl\xe9" "e\r\nCream \x80" "2\r\nBurn\r\nDessert\r\n")
                                          << "des";
    // clang-format on
}

void TestAdd::save()
{
    QFETCH(QString, dishType);
    QFETCH(QString, name);
    QFETCH(QString, ingredients);
    QFETCH(QString, directions);
    QFETCH(QString, fileName);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, extension);

    ShellFixture fixture;
    // The menu is built right after the save: what it finds is what the save left.
    QString patternSeenByMenu = QStringLiteral("(menu not rebuilt)");
    // Copies the pattern before the menu window exists; once the menu is up DishPattern is empty,
    // as checked below, so a later look would miss it. A later build overwrites the value of an
    // earlier one, which leaves the one made after the save.
    fixture.Shell().Register(WindowName::MenuWindow, [&](Shell& shell) {
        patternSeenByMenu = shell.State().DishPattern;
        return std::make_unique<MenuWindow>(shell);
    });
    QVERIFY(OpenFromMenu(fixture, dishType, "Command1", WindowName::AddWindow));
    const AddControls add = Controls(fixture);
    // Type and not keyClicks, because a name may hold letters beyond ASCII, such as those of the
    // Windows-1252 row. The directions are plain ASCII in every row.
    Type(add.Text1, name);
    Paste(add.Text2, ingredients); // the euro sign is not on a test keyboard
    QTest::keyClicks(add.Text3, directions);
    // Makes sure the paste arrived, so that a clipboard failure shows here and not as wrong bytes
    // in the file.
    QCOMPARE(add.Text2->toPlainText(), ingredients);
    Click(add.Command1);

    // The whole list is compared, so a temporary file left in the folder would fail the test too.
    QCOMPARE(fixture.Files(), QStringList{fileName});
    QCOMPARE(fixture.ReadFile(fileName), bytes);
    QCOMPARE(patternSeenByMenu, extension);
    // RecipePath takes the bare file name, without the folder.
    QCOMPARE(fixture.State().RecipePath, fileName);
    QCOMPARE(fixture.State().DishTypeName, dishType);
    // Back on a fresh menu, with no dish type chosen.
    QCOMPARE(fixture.OpenWindows(), QList<WindowName>{WindowName::MenuWindow});
    // DishPattern is cleared while DishTypeName, checked above, keeps the last dish type;
    // DishTypeName alone therefore does not mean that a type is chosen.
    QCOMPARE(fixture.State().DishPattern, QString());
    for (QRadioButton* option : fixture.Window(WindowName::MenuWindow)->findChildren<QRadioButton*>())
        QVERIFY2(!option->isChecked(), qPrintable(option->objectName()));
    // Pressing Add on the new menu must bring the dish type notice, which shows that nothing left
    // over from the save counts as a choice.
    auto* add2 = fixture.Find<QPushButton>(WindowName::MenuWindow, "Command1");
    Click(add2);
    QCOMPARE(fixture.OpenWindows(), QList<WindowName>{WindowName::DishTypeNotice});
}

void TestAdd::saveReplaces()
{
    ShellFixture fixture;
    // The old text differs from what is typed below in both ingredients and directions, so a save
    // that changed nothing, or only one of them, would be noticed.
    fixture.WriteFile(QStringLiteral("Apple Pie.des"), "Apple Pie\r\nPears\r\nStew\r\nDessert\r\n");
    // A neighbour with the same first word and extension, there to show that the save touches the
    // one file whose name matches in full.
    fixture.WriteFile(QStringLiteral("Apple Crumble.des"), "Apple Crumble\r\nA\r\nB\r\nDessert\r\n");
    QVERIFY(OpenFromMenu(fixture, QStringLiteral("Dessert"), "Command1", WindowName::AddWindow));
    const AddControls add = Controls(fixture);
    QTest::keyClicks(add.Text1, QStringLiteral("Apple Pie"));
    QTest::keyClicks(add.Text2, QStringLiteral("Apples and sugar"));
    QTest::keyClicks(add.Text3, QStringLiteral("Bake for an hour"));
    Click(add.Command1);

    QCOMPARE(fixture.Files(),
             (QStringList{QStringLiteral("Apple Crumble.des"), QStringLiteral("Apple Pie.des")}));
    QCOMPARE(fixture.ReadFile(QStringLiteral("Apple Pie.des")), ApplePie);
    QCOMPARE(fixture.ReadFile(QStringLiteral("Apple Crumble.des")),
             QByteArray("Apple Crumble\r\nA\r\nB\r\nDessert\r\n"));
    // Nothing asked, nothing shown.
    QCOMPARE(fixture.OpenWindows(), QList<WindowName>{WindowName::MenuWindow});
}

// The extension is part of the file's name, so one recipe name under two dish types gives two
// files, and the second save must not replace the first.
void TestAdd::sameNameTwoDishTypes()
{
    ShellFixture fixture;
    for (const QString& dishType : {QStringLiteral("Dessert"), QStringLiteral("Breads")}) {
        // True on the first pass alone. The second goes on from the menu that the first save
        // brought back, so both saves share one run and one AppState.
        if (fixture.OpenWindows().isEmpty())
            fixture.Start();
        QVERIFY(ChooseOnMenu(fixture, dishType, "Command1"));
        // Fetched in each pass, because the first save closed the window that the earlier pointers
        // belonged to.
        const AddControls add = Controls(fixture);
        QVERIFY(add.Text1);
        QTest::keyClicks(add.Text1, QStringLiteral("Apple Pie"));
        QTest::keyClicks(add.Text2, QStringLiteral("Apples and sugar"));
        QTest::keyClicks(add.Text3, QStringLiteral("Bake for an hour"));
        Click(add.Command1);
    }
    QCOMPARE(fixture.Files(),
             (QStringList{QStringLiteral("Apple Pie.bre"), QStringLiteral("Apple Pie.des")}));
    QCOMPARE(fixture.ReadFile(QStringLiteral("Apple Pie.des")), ApplePie);
    QCOMPARE(fixture.ReadFile(QStringLiteral("Apple Pie.bre")),
             QByteArray("Apple Pie\r\nApples and sugar\r\nBake for an hour\r\nBreads\r\n"));
    // The later save, under Breads, is the one that AppState remembers.
    QCOMPARE(fixture.State().RecipePath, QStringLiteral("Apple Pie.bre"));
}

void TestAdd::enterSaves_data()
{
    // clang-format off
    QTest::addColumn<QString>("box");
    // Carried as an int and cast back to Qt::Key in enterSaves.
    QTest::addColumn<int>("key");
    QTest::newRow("Return in Text1") << "Text1" << int(Qt::Key_Return);
    // Return in a multi-line box would by default start a new line; in this window it must save
    // instead.
    QTest::newRow("Return in Text2") << "Text2" << int(Qt::Key_Return);
    QTest::newRow("Return in Text3") << "Text3" << int(Qt::Key_Return);
    QTest::newRow("Return in the locked Text4") << "Text4" << int(Qt::Key_Return);
    // The keypad key has its own code in Qt, Key_Enter beside Key_Return, so handling one does not
    // cover the other.
    QTest::newRow("keypad Enter in Text2") << "Text2" << int(Qt::Key_Enter);
    // clang-format on
}

void TestAdd::enterSaves()
{
    QFETCH(QString, box);
    QFETCH(int, key);

    ShellFixture fixture;
    QVERIFY(OpenFromMenu(fixture, QStringLiteral("Dessert"), "Command1", WindowName::AddWindow));
    const AddControls add = Controls(fixture);
    QTest::keyClicks(add.Text1, QStringLiteral("Apple Pie"));
    QTest::keyClicks(add.Text2, QStringLiteral("Apples and sugar"));
    QTest::keyClicks(add.Text3, QStringLiteral("Bake for an hour"));
    // Looked up as a plain QWidget because the row may name a QLineEdit or a QPlainTextEdit.
    QTest::keyClick(fixture.Find<QWidget>(WindowName::AddWindow, qPrintable(box)), Qt::Key(key));
    ShellFixture::Settle();

    // The exact bytes also prove that the key left no line break behind in the box where it was
    // pressed.
    QCOMPARE(fixture.ReadFile(QStringLiteral("Apple Pie.des")), ApplePie);
    QCOMPARE(fixture.OpenWindows(), QList<WindowName>{WindowName::MenuWindow});
}

// The break typed inside a box is stored as a bare LF, while the four fields end in CR LF; that
// difference keeps a text of several lines apart from the next field.
void TestAdd::ctrlEnterTypesNewLine_data()
{
    // clang-format off
    QTest::addColumn<QString>("box");
    QTest::addColumn<QByteArray>("saved");
    QTest::newRow("Text2") << "Text2" << QByteArray("Apple Pie\r\nApples\nSugar\r\n\r\nDessert\r\n");
    // The empty ingredients leave a bare CR LF after the name, so the directions are still the
    // third field.
    QTest::newRow("Text3") << "Text3" << QByteArray("Apple Pie\r\n\r\nApples\nSugar\r\nDessert\r\n");
    // clang-format on
}

void TestAdd::ctrlEnterTypesNewLine()
{
    QFETCH(QString, box);
    QFETCH(QByteArray, saved);

    ShellFixture fixture;
    QVERIFY(OpenFromMenu(fixture, QStringLiteral("Dessert"), "Command1", WindowName::AddWindow));
    const AddControls add = Controls(fixture);
    auto* target = fixture.Find<QPlainTextEdit>(WindowName::AddWindow, qPrintable(box));
    QTest::keyClicks(add.Text1, QStringLiteral("Apple Pie"));
    QTest::keyClicks(target, QStringLiteral("Apples"));
    QTest::keyClick(target, Qt::Key_Return, Qt::ControlModifier);
    QTest::keyClicks(target, QStringLiteral("Sugar"));

    // Checked before saving: the key made a line break and, as the next two lines show, neither
    // left the window nor wrote a file.
    QCOMPARE(target->toPlainText(), QStringLiteral("Apples\nSugar"));
    QCOMPARE(fixture.OpenWindows(), QList<WindowName>{WindowName::AddWindow});
    QCOMPARE(fixture.Files(), QStringList());

    Click(add.Command1);
    QCOMPARE(fixture.ReadFile(QStringLiteral("Apple Pie.des")), saved);
}

void TestAdd::leaveWithoutSaving_data()
{
    // clang-format off
    QTest::addColumn<bool>("closeBox");
    QTest::newRow("Cancel") << false;
    QTest::newRow("close box does what Cancel does") << true;
    // clang-format on
}

void TestAdd::leaveWithoutSaving()
{
    QFETCH(bool, closeBox);

    ShellFixture fixture;
    // Has the very name typed below, so a Cancel that saved after all would overwrite it and show
    // up in the comparison with `before`.
    fixture.WriteFile(QStringLiteral("Apple Pie.des"), "Apple Pie\r\nPears\r\nStew\r\nDessert\r\n");
    fixture.WriteFile(QStringLiteral("Toast.bre"), "Toast\r\nBread\r\nToast it\r\nBreads\r\n");
    const QMap<QString, QByteArray> before = Contents(fixture);
    // A marker from an earlier recipe; leaving without saving must not replace or clear it.
    fixture.State().RecipePath = QStringLiteral("Earlier.des");
    QVERIFY(OpenFromMenu(fixture, QStringLiteral("Dessert"), "Command1", WindowName::AddWindow));
    // Taken with the window open, when the menu has already set the dish type and its pattern.
    const QStringList stateBefore = AppStateFields(fixture.State());
    const AddControls add = Controls(fixture);
    QTest::keyClicks(add.Text1, QStringLiteral("Apple Pie"));
    QTest::keyClicks(add.Text2, QStringLiteral("Apples and sugar"));
    QTest::keyClicks(add.Text3, QStringLiteral("Bake for an hour"));

    QString patternSeenByMenu;
    // Registered after the Add window is open, so the value recorded is from the menu built on
    // leaving.
    fixture.Shell().Register(WindowName::MenuWindow, [&](Shell& shell) {
        patternSeenByMenu = shell.State().DishPattern;
        return std::make_unique<MenuWindow>(shell);
    });
    if (closeBox) {
        // Click settles by itself; the direct close() needs its own Settle before the menu can be
        // examined.
        fixture.Window(WindowName::AddWindow)->close();
        ShellFixture::Settle();
    } else {
        Click(add.Command2);
    }

    QCOMPARE(Contents(fixture), before);
    // Index 1 is DishPattern in the order of AppStateFields. Leaving hands the menu the full
    // "*.des", where a save hands it "des".
    QCOMPARE(patternSeenByMenu, stateBefore[1]); // AppState untouched until the menu loads
    QCOMPARE(fixture.State().RecipePath, QStringLiteral("Earlier.des"));
    QCOMPARE(fixture.State().DishTypeName, QStringLiteral("Dessert"));
    QCOMPARE(fixture.OpenWindows(), QList<WindowName>{WindowName::MenuWindow});
    QCOMPARE(fixture.State().DishPattern, QString());
}

// The name is typed first so that a key that cleared the box would be noticed as well as one that
// closed the window or saved.
void TestAdd::escapeDoesNothing()
{
    ShellFixture fixture;
    QVERIFY(OpenFromMenu(fixture, QStringLiteral("Dessert"), "Command1", WindowName::AddWindow));
    const AddControls add = Controls(fixture);
    QTest::keyClicks(add.Text1, QStringLiteral("Apple Pie"));
    // The list spells out its type because the boxes and the button are of different classes, from
    // which no common element type could be deduced.
    for (QWidget* box :
         std::initializer_list<QWidget*>{add.Text1, add.Text2, add.Text3, add.Text4, add.Command1})
        QTest::keyClick(box, Qt::Key_Escape);
    ShellFixture::Settle();
    QCOMPARE(fixture.OpenWindows(), QList<WindowName>{WindowName::AddWindow});
    QCOMPARE(add.Text1->text(), QStringLiteral("Apple Pie"));
    QCOMPARE(fixture.Files(), QStringList());
}

namespace {
// What is tried on the locked dish type box.
enum class Tampering { Type, Erase, SelectAllAndDelete, Cut, Paste, SetByCode };
} // namespace

// Lets addColumn and QFETCH carry the enum. The macro specialises a Qt template, so it has to
// stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Tampering)

void TestAdd::lockedDishType_data()
{
    // clang-format off
    QTest::addColumn<Tampering>("action");
    QTest::newRow("typing") << Tampering::Type;
    QTest::newRow("Backspace and Delete") << Tampering::Erase;
    QTest::newRow("select all and Delete") << Tampering::SelectAllAndDelete;
    QTest::newRow("cut") << Tampering::Cut;
    QTest::newRow("paste") << Tampering::Paste;
    QTest::newRow("text set by code") << Tampering::SetByCode;
    // clang-format on
}

// Every row attacks the box in its own way and then meets the same two checks: the text is
// unchanged, and a save still goes by the menu's choice.
void TestAdd::lockedDishType()
{
    QFETCH(Tampering, action);

    ShellFixture fixture;
    QVERIFY(OpenFromMenu(fixture, QStringLiteral("Drinks"), "Command1", WindowName::AddWindow));
    QLineEdit* box = Controls(fixture).Text4;
    box->setFocus();
    // Puts the cursor behind the last letter, so that Backspace in the Erase row has something in
    // front of it to remove.
    QTest::keyClick(box, Qt::Key_End);
    switch (action) {
    case Tampering::Type:
        QTest::keyClicks(box, QStringLiteral("Vegetable"));
        break;
    case Tampering::Erase:
        QTest::keyClick(box, Qt::Key_Backspace);
        // Moves to the front, because Delete at the end of the text would have nothing to remove
        // even in an unlocked box.
        QTest::keyClick(box, Qt::Key_Home);
        QTest::keyClick(box, Qt::Key_Delete);
        break;
    case Tampering::SelectAllAndDelete:
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(box->selectedText(), QStringLiteral("Drinks")); // selecting works
        QTest::keyClick(box, Qt::Key_Delete);
        break;
    case Tampering::Cut:
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(box, Qt::Key_X, Qt::ControlModifier);
        break;
    case Tampering::Paste:
        // Ethnic is itself a dish type on the menu, so a lock that merely turned down unknown
        // names would let it through.
        Paste(box, QStringLiteral("Ethnic"));
        break;
    case Tampering::SetByCode:
        // The Change guard puts the dish type back whatever sets the text.
        box->setText(QStringLiteral("Ethnic"));
        break;
    }
    QCOMPARE(box->text(), QStringLiteral("Drinks"));

    // And the recipe is still saved under the dish type chosen on the menu.
    QTest::keyClicks(Controls(fixture).Text1, QStringLiteral("Lemonade"));
    Click(Controls(fixture).Command1);
    // The extension and the last line of the file both come from Drinks, which shows that the
    // attempt left no trace behind the box either.
    QCOMPARE(fixture.Files(), QStringList{QStringLiteral("Lemonade.dri")});
    QCOMPARE(fixture.ReadFile(QStringLiteral("Lemonade.dri")), QByteArray("Lemonade\r\n\r\n\r\nDrinks\r\n"));
}

namespace {
// What stands in the way of the save besides what is typed.
enum class Obstacle { None, ReadOnlyFile, FolderOfThatName, FileNotFlushed };
} // namespace

// Needed for the same reason as for Tampering: the enum travels as a test column.
Q_DECLARE_METATYPE(Obstacle)

void TestAdd::refusedSave_data()
{
    // clang-format off
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("pastedIngredients");
    // Tells refusedSave what to put in the way before the click; for None the typed text alone
    // must cause the refusal.
    QTest::addColumn<Obstacle>("setUp");
    // A part of the notice's text, searched for with contains().
    QTest::addColumn<QString>("reason");

    const auto none = Obstacle::None;
    QTest::newRow("empty name") << "" << "Apples" << none << "the file name would be \".des\" alone";
    QTest::newRow("name of a hidden file") << ".Pie" << "Apples" << none << "starts with a dot";
    QTest::newRow("slash") << "Apple/Pie" << "Apples" << none << "cannot hold \"/\"";
    // 300 letters and ".des" make 304 bytes, over the limit of 255.
    QTest::newRow("too long") << QString(300, u'a') << "Apples" << none << "the file system allows at most 255";
    // U+0142 has no byte in Windows-1252, so the recipe cannot be written in the file's encoding;
    // the notice must name both the box and the character.
    QTest::newRow("character outside the code page")
        << "Apple Pie" << "Jab\u0142ka" << none << "The ingredients hold \"\u0142\"";
    QTest::newRow("read-only file") << "Apple Pie" << "Apples" << Obstacle::ReadOnlyFile << "is read-only";
    QTest::newRow("folder of that name") << "Apple Pie" << "Apples" << Obstacle::FolderOfThatName << "is a folder";
    QTest::newRow("file not flushed to disk") << "Apple Pie" << "Apples" << Obstacle::FileNotFlushed
                                              << "\"Apple Pie.des\" cannot be saved: Input/output error.";
    // clang-format on
}

void TestAdd::refusedSave()
{
    QFETCH(QString, name);
    QFETCH(QString, pastedIngredients);
    QFETCH(Obstacle, setUp);
    QFETCH(QString, reason);

    ShellFixture fixture;
    const QString target = QStringLiteral("Apple Pie.des");
    // The obstacles are made before `before` is taken, so the old file is part of what must be
    // unchanged.
    if (setUp == Obstacle::ReadOnlyFile) {
        fixture.WriteFile(target, "Apple Pie\r\nPears\r\nStew\r\nDessert\r\n");
        // Takes away every write permission but leaves the file readable, so that its bytes can
        // still be compared.
        QVERIFY(
            QFile::setPermissions(fixture.Directory() + u'/' + target, QFile::ReadOwner | QFile::ReadGroup));
    } else if (setUp == Obstacle::FolderOfThatName) {
        QVERIFY(QDir(fixture.Directory()).mkdir(target));
    }
    fixture.WriteFile(QStringLiteral("Toast.bre"), "Toast\r\nBread\r\nToast it\r\nBreads\r\n");
    const QMap<QString, QByteArray> before = Contents(fixture);
    fixture.State().RecipePath = QStringLiteral("Earlier.des");

    QVERIFY(OpenFromMenu(fixture, QStringLiteral("Dessert"), "Command1", WindowName::AddWindow));
    const AddControls add = Controls(fixture);
    QTest::keyClicks(add.Text1, name);
    // Pasted because one row holds a letter beyond ASCII, which keyClicks is not made to send.
    Paste(add.Text2, pastedIngredients);
    QTest::keyClicks(add.Text3, QStringLiteral("Bake"));
    // An optional lets a single row have the fault, and lets it begin after the fixture's files
    // are written and end before the checks.
    std::optional<SyncFault> fault;
    if (setUp == Obstacle::FileNotFlushed)
        fault.emplace(SyncFault::Target::File);
    Click(add.Command1);
    // Ends the fault as soon as the click has been handled; for the other rows this does nothing.
    fault.reset();

    // The notice says why and what to do; the window stays with everything as typed.
    QCOMPARE(fixture.OpenWindows(), (QList<WindowName>{WindowName::AddWindow, WindowName::FailureNotice}));
    const QString notice = NoticeText(fixture);
    QVERIFY2(notice.startsWith(QStringLiteral("The recipe could not be saved.")), qPrintable(notice));
    QVERIFY2(notice.contains(reason), qPrintable(notice));
    QVERIFY2(notice.contains(QStringLiteral("save again")), qPrintable(notice));
    // Even a refused name, empty or with a slash, must stay in the box as typed, so that the user
    // can correct it.
    QCOMPARE(add.Text1->text(), name);
    QCOMPARE(add.Text2->toPlainText(), pastedIngredients);
    QCOMPARE(add.Text3->toPlainText(), QStringLiteral("Bake"));
    QCOMPARE(add.Text4->text(), QStringLiteral("Dessert"));
    // Nothing written, nothing left behind, AppState as it was.
    QCOMPARE(Contents(fixture), before);
    // Names and bytes, compared above, would not tell whether the entry is still a folder.
    if (setUp == Obstacle::FolderOfThatName)
        QVERIFY(QFileInfo(fixture.Directory() + u'/' + target).isDir());
    // The star matters: a completed save leaves "des" for the menu, so "*.des" shows that the
    // refusal came before that change.
    QCOMPARE(fixture.State().DishPattern, QStringLiteral("*.des"));
    QCOMPARE(fixture.State().RecipePath, QStringLiteral("Earlier.des"));
    QCOMPARE(fixture.State().DishTypeName, QStringLiteral("Dessert"));
}

// Shows that a refusal is not final. The name is left empty to provoke it, then typed, and the
// second click saves from the same window.
void TestAdd::refusedSaveThenSaved()
{
    ShellFixture fixture;
    QVERIFY(OpenFromMenu(fixture, QStringLiteral("Dessert"), "Command1", WindowName::AddWindow));
    const AddControls add = Controls(fixture);
    QTest::keyClicks(add.Text2, QStringLiteral("Apples and sugar"));
    QTest::keyClicks(add.Text3, QStringLiteral("Bake for an hour"));
    Click(add.Command1);
    QVERIFY(fixture.OpenWindows().contains(WindowName::FailureNotice));

    // Dismisses the notice, which must leave the Add window open alone.
    Click(fixture.Find<QPushButton>(WindowName::FailureNotice, "Command1"));
    QCOMPARE(fixture.OpenWindows(), QList<WindowName>{WindowName::AddWindow});
    // The pointers in `add` are still good here because the window was never closed; the
    // ingredients and directions typed before the refusal are not typed again.
    QTest::keyClicks(add.Text1, QStringLiteral("Apple Pie"));
    Click(add.Command1);
    QCOMPARE(fixture.Files(), QStringList{QStringLiteral("Apple Pie.des")});
    QCOMPARE(fixture.ReadFile(QStringLiteral("Apple Pie.des")), ApplePie);
    QCOMPARE(fixture.OpenWindows(), QList<WindowName>{WindowName::MenuWindow});
}

// Unlike the File fault of refusedSave, a Folder fault comes when the new file is already in
// place, so the outcome is a save with a warning and not a refusal.
void TestAdd::savedButFolderNotFlushed()
{
    ShellFixture fixture;
    // An older recipe of the same name, so that the new bytes found later prove a real
    // replacement.
    fixture.WriteFile(QStringLiteral("Apple Pie.des"), "Apple Pie\r\nPears\r\nStew\r\nDessert\r\n");
    QString patternSeenByMenu;
    fixture.Shell().Register(WindowName::MenuWindow, [&](Shell& shell) {
        patternSeenByMenu = shell.State().DishPattern;
        return std::make_unique<MenuWindow>(shell);
    });
    QVERIFY(OpenFromMenu(fixture, QStringLiteral("Dessert"), "Command1", WindowName::AddWindow));
    const AddControls add = Controls(fixture);
    QTest::keyClicks(add.Text1, QStringLiteral("Apple Pie"));
    QTest::keyClicks(add.Text2, QStringLiteral("Apples and sugar"));
    QTest::keyClicks(add.Text3, QStringLiteral("Bake for an hour"));
    {
        // The block limits the fault to the click; the reads and the dismissal below run without
        // it.
        const SyncFault fault(SyncFault::Target::Folder);
        Click(add.Command1);
    }

    // Saved: back on the menu as after any save, with the notice beside it.
    QCOMPARE(Contents(fixture), (QMap<QString, QByteArray>{{QStringLiteral("Apple Pie.des"), ApplePie}}));
    QCOMPARE(fixture.OpenWindows(), (QList<WindowName>{WindowName::MenuWindow, WindowName::FailureNotice}));
    // The same bare extension as after an ordinary save, so the warning does not change what the
    // menu is handed.
    QCOMPARE(patternSeenByMenu, QStringLiteral("des"));
    QCOMPARE(fixture.State().RecipePath, QStringLiteral("Apple Pie.des"));
    QCOMPARE(fixture.State().DishPattern, QString());
    QCOMPARE(NoticeText(fixture),
             QStringLiteral(
                 "The recipe was saved. \"Apple Pie.des\" is in place, but the recipe folder could not be "
                 "flushed to disk (Input/output error), so the save may not survive a power cut."));
    Click(fixture.Find<QPushButton>(WindowName::FailureNotice, "Command1"));
    QCOMPARE(fixture.OpenWindows(), QList<WindowName>{WindowName::MenuWindow});
}

void TestAdd::sizeLimit_data()
{
    // clang-format off
    QTest::addColumn<qint64>("size");  // of the file the recipe makes
    // An empty optional means that the save must succeed.
    QTest::addColumn<std::optional<QString>>("reason");  // why it is refused, if it is

    // The notice below spells out 1048576, which is 1024 times 1024, and 1048577, so a change of
    // the limit must be made in that text too. Rounded to one decimal both sizes read 1.0 MiB; the
    // byte counts tell them apart.
    const qint64 limit = RecipeStore::MaxRecipeFileBytes;
    QTest::newRow("exactly the limit") << limit << std::optional<QString>();
    QTest::newRow("one byte over") << limit + 1
                                   << std::optional<QString>(QStringLiteral(
                                          "The recipe could not be saved. \"Big.des\" would be 1.0 MiB (1048577 bytes); "
                                          "a recipe file may hold at most 1 MiB (1048576 bytes)."));
    // clang-format on
}

void TestAdd::sizeLimit()
{
    QFETCH(qint64, size);
    QFETCH(std::optional<QString>, reason);

    ShellFixture fixture;
    fixture.WriteFile(QStringLiteral("Toast.bre"), "Toast\r\nBread\r\nToast it\r\nBreads\r\n");
    const QMap<QString, QByteArray> before = Contents(fixture);
    QVERIFY(OpenFromMenu(fixture, QStringLiteral("Dessert"), "Command1", WindowName::AddWindow));
    const AddControls add = Controls(fixture);
    // The complete file expected on disk. Its ingredients are cut out and pasted, while the name
    // and directions are typed, so Big and Bake must agree with what RecipeFileOfSize puts in.
    const QByteArray bytes = RecipeFileOfSize(size);
    QTest::keyClicks(add.Text1, QStringLiteral("Big"));
    // fromLatin1 gives one character for each byte, so the pasted text takes up as many bytes as
    // the ingredients in the file.
    Paste(add.Text2, QString::fromLatin1(IngredientsOf(bytes)));
    QTest::keyClicks(add.Text3, QStringLiteral("Bake"));
    Click(add.Command1);

    if (!reason) {
        QCOMPARE(fixture.OpenWindows(), QList<WindowName>{WindowName::MenuWindow});
        QCOMPARE(fixture.ReadFile(QStringLiteral("Big.des")), bytes);
        return;
    }
    // Refused before anything is written; the window stays as typed.
    QCOMPARE(fixture.OpenWindows(), (QList<WindowName>{WindowName::AddWindow, WindowName::FailureNotice}));
    const QString notice = NoticeText(fixture);
    // startsWith leaves room for the advice that may follow the reason.
    QVERIFY2(notice.startsWith(*reason), qPrintable(notice));
    QCOMPARE(add.Text2->toPlainText().toLatin1(), IngredientsOf(bytes));
    QCOMPARE(Contents(fixture), before);
    // No save came before in this test, so the path must still be empty.
    QCOMPARE(fixture.State().RecipePath, QString());
}

// Each character of the code page, by its key where a keyboard has one and
// pasted otherwise, at the start, in the middle and at the end of the
// ingredients and the directions, and inside the name where a file name may
// hold it. A pasted CR is a line break, stored as LF.
void TestAdd::everyTypedOrPastedCharacterIsSaved_data()
{
    // Gives 255 rows, named "01" to "ff"; the zero byte is not among them.
    EveryByteRows();
}

void TestAdd::everyTypedOrPastedCharacterIsSaved()
{
    QFETCH(int, byte);
    const QByteArray b(1, char(byte));
    const QString c = Cp1252(b);
    // What the file should hold for the character: byte 0D becomes 0A, and every other byte stays
    // itself.
    const QByteArray stored = byte == '\r' ? QByteArray("\n") : b;

    ShellFixture fixture;
    // Goes without the menu, so the dish type and pattern that a choice of Dessert would leave in
    // AppState are set by hand before the window is shown.
    fixture.State().DishTypeName = QStringLiteral("Dessert");
    fixture.State().DishPattern = QStringLiteral("*.des");
    QVERIFY(fixture.Shell().Show(WindowName::AddWindow));
    const AddControls add = Controls(fixture);
    // For byte 2F, the slash, this is false and the name is plain "Rowx"; for 41 it is "RowAx".
    const bool inName = FitsAFileName(c[0]);
    // The letters on both sides keep the character inside the name, never first or last. A leading
    // dot, for one, would be refused as a hidden file.
    Enter(add.Text1, QStringLiteral("Row") + (inName ? c : QString()) + u'x');
    Enter(add.Text2, c + QStringLiteral("1 cup") + c + QStringLiteral("flour") + c);
    Enter(add.Text3, c + QStringLiteral("Mix") + c + QStringLiteral("bake") + c);
    Click(add.Command1);

    // Built from the byte and not from the character, so the expected first line does not rest on
    // the program's own encoding.
    const QByteArray name = "Row" + (inName ? b : QByteArray()) + "x";
    // The file name is compared as text, so the bytes are decoded through the code page table: 80
    // gives the euro sign.
    const QString fileName = Cp1252(name) + QStringLiteral(".des");
    QCOMPARE(fixture.OpenWindows(), QList<WindowName>{WindowName::MenuWindow});
    QCOMPARE(fixture.Files(), QStringList{fileName});
    // For byte 41 the lines are "RowAx", "A1 cupAflourA", "AMixAbakeA" and "Dessert", each ended
    // by CR LF. For 0D the three places in each box hold LF instead.
    QCOMPARE(fixture.ReadFile(fileName),
             name + "\r\n" + stored + "1 cup" + stored + "flour" + stored + "\r\n" + stored + "Mix" + stored
                 + "bake" + stored + "\r\nDessert\r\n");
}

// Supplies main() and the application object that the widgets need before any of them can be
// built.
QTEST_MAIN(TestAdd)
#include "test_add.moc"
