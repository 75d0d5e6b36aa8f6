// The Edit A Recipe window, driven through the real shell and controls.

#include "DesignCheck.h"
#include "MenuWindow.h"
#include "RecipeFixtures.h"
#include "Settings.h"
#include "SyncFault.h"
#include "WorkingWindowTests.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

#include <optional>

#include <unistd.h>

using namespace larderwick;
using namespace larderwick::testing;
using namespace Qt::StringLiterals;

namespace {

// Other names for the shared fixture bytes, made without a copy. The four lines end in CR LF and
// hold, in order, name, ingredients, directions and dish type; the captions in design_data and
// many expected files below depend on exactly this text.
const QByteArray& ApplePie = ApplePieBytes;

// The order counts as much as the words: comboList compares the combo box's rows with this list by
// position, so a new or moved dish type has to be changed here too.
const QStringList EightDishTypes{QStringLiteral("Appetizer"), QStringLiteral("Breads"),
                                 QStringLiteral("Dessert"),   QStringLiteral("Drinks"),
                                 QStringLiteral("Entrees"),   QStringLiteral("Ethnic"),
                                 QStringLiteral("Side Dish"), QStringLiteral("Vegetable")};

// The controls of one open Edit window, under the names they are looked up by. The pointers own
// nothing, so a copy is good for no longer than the window it came from; closeDropsChanges asks
// for a new set after reopening.
struct EditControls {
    QComboBox* Combo1;
    QLineEdit* Text1;
    QPlainTextEdit* Text2;
    QPlainTextEdit* Text3;
    QPushButton* Command1;
    QPushButton* Command2;
    QPushButton* Command3;
    QLabel* Label1;
};

// Looks up the controls in the Edit window, which has to be open by then. Tests keep the result
// and go on using it across several saves, since a save leaves the same window standing.
EditControls Controls(const ShellFixture& fixture)
{
    // The braces fill EditControls by position. Text2 and Text3, and likewise the three buttons,
    // share a type, so two lookups swapped here would still compile and send clicks or text to the
    // wrong control.
    return {fixture.Find<QComboBox>(WindowName::EditWindow, "Combo1"),
            fixture.Find<QLineEdit>(WindowName::EditWindow, "Text1"),
            fixture.Find<QPlainTextEdit>(WindowName::EditWindow, "Text2"),
            fixture.Find<QPlainTextEdit>(WindowName::EditWindow, "Text3"),
            fixture.Find<QPushButton>(WindowName::EditWindow, "Command1"),
            fixture.Find<QPushButton>(WindowName::EditWindow, "Command2"),
            fixture.Find<QPushButton>(WindowName::EditWindow, "Command3"),
            fixture.Find<QLabel>(WindowName::EditWindow, "Label1")};
}

// From the menu through the Select window to the Edit window of one file.
bool OpenEdit(ShellFixture& fixture, const QString& dishType, const QString& fileName)
{
    // Start runs only when no window is open. That lets a test call this a second time, as
    // closeDropsChanges does with the menu already back on the screen.
    if (fixture.OpenWindows().isEmpty())
        fixture.Start();
    // Command2 on the menu leads to the Select window; lineBreaksRoundTrip uses Command1 to reach
    // the Add window instead.
    if (!ChooseOnMenu(fixture, dishType, "Command2"))
        return false;
    // The list is looked up after the menu step because the Select window has to be showing first.
    // A missing list or entry ends in false, so the caller's QVERIFY reports it in the test's own
    // body.
    auto* list = fixture.Find<toolkit::FileListBox>(WindowName::SelectWindow, "File1");
    if (!list || !ClickEntry(list, fileName))
        return false;
    QTest::mouseClick(fixture.Find<QPushButton>(WindowName::SelectWindow, "Command1"), Qt::LeftButton);
    ShellFixture::Settle();
    // The list of windows must be the Edit window and nothing else. A refused recipe leaves the
    // Select window and a notice open and so gives false, which is why the tests of refused
    // opening go through these steps themselves.
    return fixture.OpenWindows() == QList<WindowName>{WindowName::EditWindow};
}

// Replaces a one-line box's text by typing over all of it.
void TypeOver(QWidget* box, const QString& text)
{
    // Ctrl+A and Delete empty the box before anything is typed, instead of leaving the first typed
    // character to replace the selection. With an empty text nothing is typed, and the box still
    // ends up empty; the "empty name" row of refusedSave relies on that.
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(box, Qt::Key_Delete);
    Type(box, text);
}

// Picks an entry from the combo box's drop-down list with the mouse.
bool PickFromList(QComboBox* combo, const QString& entry)
{
    // MatchExactly also compares letter case, so "dessert" would not find "Dessert". findText
    // gives -1 when no row fits, and then the popup is never opened.
    const int row = combo->findText(entry, Qt::MatchExactly);
    if (row < 0)
        return false;
    combo->showPopup();
    QAbstractItemView* view = combo->view();
    // visualRect answers in the coordinates of the viewport, so the click below goes to the
    // viewport and not to the view around it. The popup is shown first, so that the row has a
    // place on the screen to be clicked.
    const QRect place = view->visualRect(combo->model()->index(row, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, place.center());
    // Both halves are needed: a click that missed the row could leave the popup open, and one that
    // hit a neighbouring row would close it with another text in the box.
    return !view->isVisible() && combo->currentText() == entry;
}

// Saves by a mouse click on Command1 and settles before returning, so that callers can look at
// files, windows and state at once. It does not judge the outcome: refused saves go through here
// as well, and the caller checks which windows are open.
void PressSave(const EditControls& edit)
{
    QTest::mouseClick(edit.Command1, Qt::LeftButton);
    ShellFixture::Settle();
}

} // namespace

// Tests of the Edit window, run by Qt Test; a slot with the ending _data fills the table for the
// slot it is named after, which then runs once per row. Each test builds its own ShellFixture, so
// no files or state pass from one to the next. The usual path is to write a recipe file, reach the
// window through OpenEdit, change the boxes, press Save, and then compare the folder, the open
// windows and the shell's State, whose DishPattern is "*.des" after opening and "des" after a
// save.
class TestEdit : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void design_data();
    void design();
    void heading_data();
    void heading();
    void headingFromSettingsFile_data();
    void headingFromSettingsFile();
    void focusAndTabOrder();
    void load_data();
    void load();
    void blankLinesAfterTheFour_data();
    void blankLinesAfterTheFour();
    void comboList_data();
    void comboList();
    void saveUnchanged_data();
    void saveUnchanged();
    void saveUnderNewNameOrType_data();
    void saveUnderNewNameOrType();
    void laterSaveUsesLaterName();
    void enterSaves_data();
    void enterSaves();
    void ctrlEnterTypesNewLine_data();
    void ctrlEnterTypesNewLine();
    void closeDropsChanges_data();
    void closeDropsChanges();
    void escapeDoesNothing();
    void refusedSave_data();
    void refusedSave();
    void lineBreaksRoundTrip_data();
    void lineBreaksRoundTrip();
    void sizeLimit_data();
    void sizeLimit();
    void pasteTooLongForAFileIsRefused();
    void savedButFolderNotFlushed_data();
    void savedButFolderNotFlushed();
    void everyByteSurvivesAnUnchangedSave_data();
    void everyByteSurvivesAnUnchangedSave();
    void comboBoxKeepsEveryByte();
    void loneCarriageReturnAndEdits_data();
    void loneCarriageReturnAndEdits();
};

// One row for each control of the window, compared one at a time by design(). Positions are in
// twips, 1440 to the inch, so at 96 dots per inch 15 twips make a pixel: Frame2's {120, 480, 4455,
// 855} is 8, 32, 297, 57 in pixels. Captions of the boxes are the texts loaded from ApplePie, and
// Label1's comes from the owner "Ada" given in design().
void TestEdit::design_data()
{
    AddDesignColumn();
    // The flags the four frames share. They are named once so that the frames cannot drift apart.
    const DesignFlags frame = DesignFlag::WindowsFont | DesignFlag::OnWhite;
    // The frames have tab indexes of their own, 0 and 1 here, though they take no focus. The first
    // control to receive it is therefore Combo1 with index 2, as focusAndTabOrder checks.
    AddDesignRow({.Name = "Frame2",
                  .Kind = ControlKind::Frame,
                  .Parent = "",
                  .Twips = {120, 480, 4455, 855},
                  .Caption = "Recipe Name",
                  .Family = "Liberation Sans",
                  .Points = 8,
                  .FontWeight = Weight::Regular,
                  .TabIndex = 0,
                  .Flags = frame});
    // Its right edge, 4680 + 3255 = 7935, is shared by the wide frames, the last button and the
    // heading, so a change of width here has to be matched there.
    AddDesignRow({.Name = "Frame4",
                  .Kind = ControlKind::Frame,
                  .Parent = "",
                  .Twips = {4680, 480, 3255, 855},
                  .Caption = "Type of Dish",
                  .Family = "Liberation Sans",
                  .Points = 8,
                  .FontWeight = Weight::Regular,
                  .TabIndex = 1,
                  .Flags = frame});
    // Placed relative to Frame4, its parent: 120 + 3015 = 3135 stays inside the frame's width of
    // 3255, and 240 + 465 = 705 inside its height of 855.
    AddDesignRow({.Name = "Combo1",
                  .Kind = ControlKind::ComboBox,
                  .Parent = "Frame4",
                  .Twips = {120, 240, 3015, 465},
                  .Caption = "Dessert",
                  .Family = "Liberation Mono",
                  .Points = 15.75,
                  .FontWeight = Weight::Bold,
                  .TabIndex = 2});
    // Unlike Combo1, this box has no frame as its parent although it lies within Frame2's area.
    // Its position is therefore measured in the window: 240, 720 falls inside the frame that
    // starts at 120, 480, and its right edge, 240 + 4215 = 4455, stops short of the frame's at
    // 4575.
    AddDesignRow({.Name = "Text1",
                  .Kind = ControlKind::TextBox,
                  .Parent = "",
                  .Twips = {240, 720, 4215, 450},
                  .Caption = "Apple Pie",
                  .Family = "Liberation Mono",
                  .Points = 14.25,
                  .FontWeight = Weight::Bold,
                  .TabIndex = 3});
    AddDesignRow({.Name = "Frame1",
                  .Kind = ControlKind::Frame,
                  .Parent = "",
                  .Twips = {120, 1320, 7815, 1695},
                  .Caption = "Ingredients",
                  .Family = "Liberation Sans",
                  .Points = 8,
                  .FontWeight = Weight::Regular,
                  .TabIndex = 4,
                  .Flags = frame});
    // Sits 120 twips in from the left, right and bottom of Frame1: 120 + 7575 = 7695 of 7815
    // across, and 240 + 1335 = 1575 of 1695 down. Text3 keeps the same margins in its taller
    // frame.
    AddDesignRow({.Name = "Text2",
                  .Kind = ControlKind::MultiLineTextBox,
                  .Parent = "Frame1",
                  .Twips = {120, 240, 7575, 1335},
                  .Caption = "Apples and sugar",
                  .Family = "Liberation Mono",
                  .Points = 9.75,
                  .FontWeight = Weight::Bold,
                  .TabIndex = 5});
    // Starts at 3000 while Frame1 ends at 1320 + 1695 = 3015, so the two frames overlap by 15
    // twips. Frame2, ending at 1335, overlaps Frame1 by the same amount; moving one frame by
    // itself breaks this spacing.
    AddDesignRow({.Name = "Frame3",
                  .Kind = ControlKind::Frame,
                  .Parent = "",
                  .Twips = {120, 3000, 7815, 3735},
                  .Caption = "Directions",
                  .Family = "Liberation Sans",
                  .Points = 8,
                  .FontWeight = Weight::Regular,
                  .TabIndex = 6,
                  .Flags = frame});
    AddDesignRow({.Name = "Text3",
                  .Kind = ControlKind::MultiLineTextBox,
                  .Parent = "Frame3",
                  .Twips = {120, 240, 7575, 3375},
                  .Caption = "Bake for an hour",
                  .Family = "Liberation Mono",
                  .Points = 9.75,
                  .FontWeight = Weight::Bold,
                  .TabIndex = 7});
    // The Default flag marks the button that Enter presses from the text boxes, which enterSaves
    // tries out. The three buttons are equally wide with 105 twips between them: 120 + 2535 =
    // 2655, and the next starts at 2760.
    AddDesignRow({.Name = "Command1",
                  .Kind = ControlKind::CommandButton,
                  .Parent = "",
                  .Twips = {120, 6840, 2535, 375},
                  .Caption = "Save Recipe",
                  .Family = "Liberation Sans",
                  .Points = 12,
                  .FontWeight = Weight::Bold,
                  .TabIndex = 8,
                  .Flags = DesignFlag::Default});
    AddDesignRow({.Name = "Command2",
                  .Kind = ControlKind::CommandButton,
                  .Parent = "",
                  .Twips = {2760, 6840, 2535, 375},
                  .Caption = "Close",
                  .Family = "Liberation Sans",
                  .Points = 12,
                  .FontWeight = Weight::Bold,
                  .TabIndex = 9});
    AddDesignRow({.Name = "Command3",
                  .Kind = ControlKind::CommandButton,
                  .Parent = "",
                  .Twips = {5400, 6840, 2535, 375},
                  .Caption = "Print Recipe",
                  .Family = "Liberation Sans",
                  .Points = 12,
                  .FontWeight = Weight::Bold,
                  .TabIndex = 10});
    // Last in tab order and not a stop for the Tab key: in focusAndTabOrder the focus goes from
    // Command3 straight back to Combo1.
    AddDesignRow({.Name = "Label1",
                  .Kind = ControlKind::Label,
                  .Parent = "",
                  .Twips = {240, 120, 7695, 375},
                  .Caption = "Ada's Recipes",
                  .Family = "Liberation Sans",
                  .Points = 15.75,
                  .FontWeight = Weight::Bold,
                  .TabIndex = 11,
                  .Flags = DesignFlag::Centred | DesignFlag::OnWhite});
}

// Opens the window afresh for each row, so one misplaced control fails its own row and the others
// are still reported. The owner name and the recipe must stay as they are here, because
// design_data expects their text as captions.
void TestEdit::design()
{
    QFETCH(ControlDesign, design);

    ShellFixture fixture(QStringLiteral("Ada"));
    fixture.WriteFile(QStringLiteral("Apple Pie.des"), ApplePie);
    QVERIFY(OpenEdit(fixture, QStringLiteral("Dessert"), QStringLiteral("Apple Pie.des")));
    // The window's own title and rectangle are checked before the control of the row, and so once
    // per row.
    CheckFixedWindow(fixture.Window(WindowName::EditWindow), QStringLiteral("Edit A Recipe"),
                     QRect(125, 61, 538, 490), true);
    // A failed check inside a helper returns from the helper only. Without this test the run would
    // go on to CheckDesign and add further failures to the first.
    if (QTest::currentTestFailed())
        return;
    CheckDesign(fixture, WindowName::EditWindow, design);
}

// The heading is the owner's name with "'s Recipes" put straight after it. Nothing is trimmed and
// an empty name is not replaced, so " Jo " gives " Jo 's Recipes".
void TestEdit::heading_data()
{
    // clang-format off
    QTest::addColumn<QString>("owner");
    QTest::addColumn<QString>("heading");
    QTest::newRow("owner name") << "Ada Lovelace" << "Ada Lovelace's Recipes";
    QTest::newRow("no owner name") << "" << "'s Recipes";
    QTest::newRow("kept as given") << " Jo " << " Jo 's Recipes";
    // clang-format on
}

// Hands the name straight to the shell, passing over the settings file; headingFromSettingsFile
// covers the way through the file.
void TestEdit::heading()
{
    QFETCH(QString, owner);
    QFETCH(QString, heading);

    ShellFixture fixture(owner);
    fixture.WriteFile(QStringLiteral("Apple Pie.des"), ApplePie);
    QVERIFY(OpenEdit(fixture, QStringLiteral("Dessert"), QStringLiteral("Apple Pie.des")));
    QCOMPARE(Controls(fixture).Label1->text(), heading);
}

// The name as the user wrote it in the settings file, through start-up's
// reading, to the heading.
void TestEdit::headingFromSettingsFile_data()
{
    // clang-format off
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("heading");
    // A comma is an ordinary character of the name. Qt's own ini format would read such a value as
    // a list of two strings.
    QTest::newRow("comma") << QByteArray("OwnerName=Smith, John") << "Smith, John's Recipes";
    QTest::newRow("semicolon") << QByteArray("OwnerName=Meg; Bob") << "Meg; Bob's Recipes";
    // Quotes that do not enclose the whole value stay in the name; compare the last row, where the
    // value both begins and ends with one.
    QTest::newRow("hash and quotes") << QByteArray("OwnerName=\"Chef\" Meg #1") << "\"Chef\" Meg #1's Recipes";
    // Outside quotes a backslash stands for itself, and only the first equals sign divides key
    // from value.
    QTest::newRow("backslash and equals") << QByteArray("OwnerName=Meg\\Bob = us") << "Meg\\Bob = us's Recipes";
    QTest::newRow("non-ASCII") << QByteArray("OwnerName=Zo\xc3\xab M\xc3\xbcller") << "Zoë Müller's Recipes";
    // Quotes around the whole value are taken off and keep the spaces inside them, and \" within
    // them becomes a plain quote. The value \" Smith, \\\"J\\\" \" in the source thus ends up as a
    // name with a space at both ends.
    QTest::newRow("quoted") << QByteArray("OwnerName=\" Smith, \\\"J\\\" \"") << " Smith, \"J\" 's Recipes";
    // clang-format on
}

void TestEdit::headingFromSettingsFile()
{
    QFETCH(QByteArray, line);
    QFETCH(QString, heading);

    // The directory is removed when this object goes out of scope, so it is held here until the
    // name has been read.
    QTemporaryDir configuration;
    const QString path = configuration.filePath(QStringLiteral("larderwick.ini"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[General]\n" + line + "\n");
    // Closing writes out what QFile still buffers. LoadOwnerName opens the path for itself and
    // could otherwise find the file empty.
    file.close();
    // The function passed in supplies a name for when the file gives none. Its text appears in no
    // expected heading, so a fall back to it fails the comparison at the end.
    const OwnerNameSetting owner = LoadOwnerName(path, [] { return QStringLiteral("Not This One"); });
    // An empty Problem means the line was read without complaint. A null and an empty QString
    // compare equal here.
    QCOMPARE(owner.Problem, QString());

    ShellFixture fixture(owner.Name);
    fixture.WriteFile(QStringLiteral("Apple Pie.des"), ApplePie);
    QVERIFY(OpenEdit(fixture, QStringLiteral("Dessert"), QStringLiteral("Apple Pie.des")));
    QCOMPARE(Controls(fixture).Label1->text(), heading);
}

// Follows the tab indexes of design_data with the real key. The frames and the label have indexes
// as well but are no stops, so seven presses go once round and end at Combo1, where they began.
void TestEdit::focusAndTabOrder()
{
    ShellFixture fixture;
    fixture.WriteFile(QStringLiteral("Apple Pie.des"), ApplePie);
    QVERIFY(OpenEdit(fixture, QStringLiteral("Dessert"), QStringLiteral("Apple Pie.des")));
    toolkit::Form* form = fixture.Window(WindowName::EditWindow);
    const EditControls edit = Controls(fixture);
    QCOMPARE(form->focusWidget(), edit.Combo1);
    // Combo1 stands last because the walk starts from it; its place at the end proves that the
    // order wraps around.
    const QList<QWidget*> order{edit.Text1,    edit.Text2,    edit.Text3, edit.Command1,
                                edit.Command2, edit.Command3, edit.Combo1};
    for (QWidget* next : order) {
        // The key goes to whatever holds the focus at that moment. In Text2 and Text3 it has to
        // move on as well, where a plain QPlainTextEdit would by default put a tab character into
        // the text.
        QTest::keyClick(form->focusWidget(), Qt::Key_Tab);
        QCOMPARE(form->focusWidget(), next);
    }
}

// The expected texts stand in file order, name, ingredients, directions, dish type, and load()
// reads them by index.
void TestEdit::load_data()
{
    // clang-format off
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("shown");

    QTest::newRow("four CR LF lines") << ApplePie
                                      << QStringList{QStringLiteral("Apple Pie"), QStringLiteral("Apples and sugar"),
                                                     QStringLiteral("Bake for an hour"), QStringLiteral("Dessert")};
    QTest::newRow("no last line end") << QByteArray("Apple Pie\r\nApples\r\nBake\r\nDessert")
                                      << QStringList{QStringLiteral("Apple Pie"), QStringLiteral("Apples"),
                                                     QStringLiteral("Bake"), QStringLiteral("Dessert")};
    // Without any CR LF in the file, a single LF ends each of the four items.
    QTest::newRow("Unix line ends") << QByteArray("Apple Pie\nApples\nBake\nDessert\n")
                                    << QStringList{QStringLiteral("Apple Pie"), QStringLiteral("Apples"),
                                                   QStringLiteral("Bake"), QStringLiteral("Dessert")};
    // With CR LF between the items, a lone LF belongs to the item it stands in. The same byte thus
    // has two meanings, depending on the rest of the file: this one has six LF-ended pieces but
    // four items.
    QTest::newRow("line breaks inside items") << QByteArray("Apple Pie\r\nApples\nSugar\r\nPeel\nBake\r\nDessert\r\n")
                                              << QStringList{QStringLiteral("Apple Pie"), QStringLiteral("Apples\nSugar"),
                                                             QStringLiteral("Peel\nBake"), QStringLiteral("Dessert")};
    // The literals are split after \xe9 and \x80 because a hex escape takes in every hex digit
    // that follows; \"\\xe9e\" would be read as one number. Byte 80 is the euro sign in
    // Windows-1252, though not in Latin-1.
    QTest::newRow("Windows-1252") << QByteArray("Cr\xe8me br\xfbl\xe9" "e\r\nCream \x80" "2\r\nBurn\r\nDessert\r\n")
                                  << QStringList{QStringLiteral("Cr\u00e8me br\u00fbl\u00e9e"), QStringLiteral("Cream \u20ac2"),
                                                 QStringLiteral("Burn"), QStringLiteral("Dessert")};
    // Empty items keep their places, so the fourth is still the dish type. That type comes from
    // inside the file: the box shows "Breads" although the file is a .des one.
    QTest::newRow("empty items and another dish type") << QByteArray("Apple Pie\r\n\r\n\r\nBreads\r\n")
                                                       << QStringList{QStringLiteral("Apple Pie"), QString(), QString(),
                                                                      QStringLiteral("Breads")};
    // clang-format on
}

// Uses the one file name Recipe.des for all rows, which differs from the names inside the files,
// so Text1 can only match if it shows the item and not the file name.
void TestEdit::load()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, shown);

    ShellFixture fixture;
    fixture.WriteFile(QStringLiteral("Recipe.des"), bytes);
    QVERIFY(OpenEdit(fixture, QStringLiteral("Dessert"), QStringLiteral("Recipe.des")));
    const EditControls edit = Controls(fixture);
    QCOMPARE(edit.Text1->text(), shown[0]);
    QCOMPARE(edit.Text2->toPlainText(), shown[1]);
    QCOMPARE(edit.Text3->toPlainText(), shown[2]);
    QCOMPARE(edit.Combo1->currentText(), shown[3]);
    // The state holds the bare file name, without the folder.
    QCOMPARE(fixture.State().RecipePath, QStringLiteral("Recipe.des"));
    // Opening must not rewrite the file, not even one whose line ends differ from what a save
    // would write.
    QCOMPARE(fixture.ReadFile(QStringLiteral("Recipe.des")), bytes);
}

// Blank lines after the fourth item are let through on opening and dropped by the next save, while
// text there or too few lines make the file refused. Two optional columns give three outcomes: not
// opened, opened but not saved by the test, and opened and saved.
void TestEdit::blankLinesAfterTheFour_data()
{
    // clang-format off
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<std::optional<QStringList>>("shown");  // none: the window does not open
    QTest::addColumn<std::optional<QByteArray>>("saved");   // after "Save Recipe" unchanged; none: not saved
    QTest::addColumn<QString>("reason");                    // why it does not open

    using Shown = std::optional<QStringList>;
    using Saved = std::optional<QByteArray>;
    const QStringList pie{QStringLiteral("Apple Pie"), QStringLiteral("Apples and sugar"),
                          QStringLiteral("Bake for an hour"), QStringLiteral("Dessert")};
    QTest::newRow("a blank line, CR LF") << ApplePie + "\r\n" << Shown(pie) << Saved(ApplePie) << QString();
    QTest::newRow("blank lines, CR LF") << ApplePie + "\r\n\r\n\r\n" << Shown(pie) << Saved(ApplePie) << QString();
    // The file is read with LF line ends and saved with CR LF, so an unchanged save brings it to
    // the same bytes as ApplePie.
    QTest::newRow("blank lines, LF") << QByteArray("Apple Pie\nApples and sugar\nBake for an hour\nDessert\n\n\n")
                                     << Shown(pie) << Saved(ApplePie) << QString();
    // A blank fourth line counts as an empty dish type and not as a surplus line, so the window
    // opens. The saved column is empty, and the test stops before pressing Save.
    QTest::newRow("empty type of dish, then a blank line")
        << QByteArray("Apple Pie\r\nApples and sugar\r\nBake for an hour\r\n\r\n\r\n")
        << Shown(QStringList{pie[0], pie[1], pie[2], QString()}) << Saved() << QString();
    // Four items and "Serves four" make the five lines of the notice; the blank line at the end is
    // not counted.
    QTest::newRow("text after the four") << ApplePie + "Serves four\r\n\r\n" << Shown() << Saved()
                                         << "\"Apple Pie.des\" holds 5 lines";
    // The blank line is counted here because it comes within the first four: "Apple Pie", "Apples"
    // and one empty line make three.
    QTest::newRow("three lines, then blank ones") << QByteArray("Apple Pie\r\nApples\r\n\r\n") << Shown()
                                                  << Saved() << "\"Apple Pie.des\" holds 3 lines";
    // clang-format on
}

// Walks through the menu and the list by hand where other tests call OpenEdit, because half of
// what it checks is the Select window staying open after a refusal.
void TestEdit::blankLinesAfterTheFour()
{
    QFETCH(QByteArray, bytes);
    QFETCH(std::optional<QStringList>, shown);
    QFETCH(std::optional<QByteArray>, saved);
    QFETCH(QString, reason);

    ShellFixture fixture;
    const QString name = QStringLiteral("Apple Pie.des");
    fixture.WriteFile(name, bytes);
    fixture.Start();
    QVERIFY(ChooseOnMenu(fixture, QStringLiteral("Dessert"), "Command2"));
    auto* list = fixture.Find<toolkit::FileListBox>(WindowName::SelectWindow, "File1");
    // The list pointer is tested first, so a failed lookup ends the test here and does not reach
    // ClickEntry.
    QVERIFY(list && ClickEntry(list, name));
    Click(fixture.Find<QPushButton>(WindowName::SelectWindow, "Command1"));

    if (!shown) {
        // Refused with its reason, the file as it was, the list still open.
        QCOMPARE(fixture.OpenWindows(),
                 (QList<WindowName>{WindowName::SelectWindow, WindowName::FailureNotice}));
        const QString notice = NoticeText(fixture);
        QVERIFY2(notice.startsWith(QStringLiteral("The recipe could not be opened.")), qPrintable(notice));
        QVERIFY2(notice.contains(reason), qPrintable(notice));
        // Contents pairs names with bytes, so this one comparison shows both that the file is
        // unaltered and that no other was made. The outer parentheses keep the macro from
        // splitting its arguments at the commas inside.
        QCOMPARE(Contents(fixture), (QMap<QString, QByteArray>{{name, bytes}}));
        return;
    }
    QCOMPARE(fixture.OpenWindows(), QList<WindowName>{WindowName::EditWindow});
    const EditControls edit = Controls(fixture);
    QCOMPARE((QStringList{edit.Text1->text(), edit.Text2->toPlainText(), edit.Text3->toPlainText(),
                          edit.Combo1->currentText()}),
             *shown);
    // Checked before the save: the surplus blank lines are still in the file after opening, and it
    // is the save that takes them out.
    QCOMPARE(fixture.ReadFile(name), bytes);
    if (!saved)
        return;
    PressSave(edit);
    QCOMPARE(fixture.OpenWindows(), QList<WindowName>{WindowName::EditWindow});
    QCOMPARE(Contents(fixture), (QMap<QString, QByteArray>{{name, *saved}}));
}

// The rows vary the dish type written in the file, while the drop-down list must come out the same
// for each.
void TestEdit::comboList_data()
{
    // clang-format off
    QTest::addColumn<QString>("dishType");
    QTest::newRow("a dish type") << "Vegetable";
    QTest::newRow("other letter case") << "dessert";
    QTest::newRow("no dish type") << "Pudding";
    QTest::newRow("empty") << "";
    // clang-format on
}

// What the file says goes into the box as it is, so "dessert" is not turned into "Dessert" and
// "Pudding" is shown although no such type exists. Whether such a text can be saved is a question
// for refusedSave.
void TestEdit::comboList()
{
    QFETCH(QString, dishType);

    ShellFixture fixture;
    fixture.WriteFile(QStringLiteral("Apple Pie.des"),
                      "Apple Pie\r\nA\r\nB\r\n" + dishType.toLatin1() + "\r\n");
    QVERIFY(OpenEdit(fixture, QStringLiteral("Dessert"), QStringLiteral("Apple Pie.des")));
    QComboBox* combo = Controls(fixture).Combo1;
    QCOMPARE(combo->currentText(), dishType);
    QStringList listed;
    for (int row = 0; row < combo->count(); ++row)
        listed.append(combo->itemText(row));
    // An exact match: an unknown type from the file is not added as a ninth row, and the order is
    // that of EightDishTypes.
    QCOMPARE(listed, EightDishTypes);
}

// Files already in the form that a save writes, with CR LF after each of the four items, so that
// saving must reproduce them byte for byte.
void TestEdit::saveUnchanged_data()
{
    // clang-format off
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("apple pie") << ApplePie;
    // Byte 81 has no character in Windows-1252. It still has to come back as the same byte, and
    // must not become a question mark or block the save.
    QTest::newRow("Windows-1252 and an unassigned byte")
        << QByteArray("Cr\xe8me br\xfbl\xe9" "e\r\nCream \x80" "2\r\nBurn \x81 it\r\nDessert\r\n");
    QTest::newRow("empty items") << QByteArray("Apple Pie\r\n\r\n\r\nDessert\r\n");
    QTest::newRow("line breaks inside items") << QByteArray("Apple Pie\r\nApples\nSugar\r\nPeel\n\nBake\r\nDessert\r\n");
    // clang-format on
}

// Saves twice because the first save changes the state that the second starts from: DishPattern
// goes from "*.des" to "des".
void TestEdit::saveUnchanged()
{
    QFETCH(QByteArray, bytes);

    ShellFixture fixture;
    fixture.WriteFile(QStringLiteral("Apple Pie.des"), ApplePie);
    // The name inside the file gives the file name on saving.
    const QString fileName = QString::fromLatin1(bytes.left(bytes.indexOf('\r'))) + QStringLiteral(".des");
    // For the rows whose recipe is called "Apple Pie" this is the same file as above. The "Crème
    // brûlée" row gets a second one, and a save that went to the wrong file would then show up.
    // Latin-1 is enough for the name, since it differs from Windows-1252 only in bytes 80 to 9f.
    fixture.WriteFile(fileName, bytes);
    // The picture of the whole folder is taken after both writes, so the comparison at the end
    // covers altered, missing and extra files together.
    const QMap<QString, QByteArray> before = Contents(fixture);
    QVERIFY(OpenEdit(fixture, QStringLiteral("Dessert"), fileName));
    const EditControls edit = Controls(fixture);
    PressSave(edit);
    PressSave(edit); // saving twice writes the same file again

    QCOMPARE(Contents(fixture), before);
    QCOMPARE(fixture.OpenWindows(), QList<WindowName>{WindowName::EditWindow});
    // A save leaves the bare extension here, where opening from the list had left the pattern
    // "*.des".
    QCOMPARE(fixture.State().DishPattern, QStringLiteral("des"));
    QCOMPARE(fixture.State().RecipePath, fileName);
}

// The new file is named from the recipe name, a dot and the first three letters of the dish type
// in lower case: "Apple Tart" as "Ethnic" gives Apple Tart.eth. An empty optional means that the
// box is not touched.
void TestEdit::saveUnderNewNameOrType_data()
{
    // clang-format off
    QTest::addColumn<std::optional<QString>>("name");      // typed over Text1, if any
    QTest::addColumn<std::optional<QString>>("dishType");  // the dish type given, if any
    QTest::addColumn<bool>("picked");                      // picked from the list, else typed
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<bool>("besideTheOld");  // listed with Apple Pie.des, of the same dish type

    using Text = std::optional<QString>;
    QTest::newRow("renamed") << Text(u"Apple Tart"_s) << Text() << false << "Apple Tart.des" << "des" << true;
    QTest::newRow("dish type picked from the list") << Text() << Text(u"Breads"_s) << true << "Apple Pie.bre" << "bre"
                                                    << false;
    QTest::newRow("dish type typed") << Text() << Text(u"Side Dish"_s) << false << "Apple Pie.sid" << "sid" << false;
    QTest::newRow("both") << Text(u"Apple Tart"_s) << Text(u"Ethnic"_s) << true << "Apple Tart.eth" << "eth" << false;
    // clang-format on
}

// A save under another name adds a file and leaves the old one as it was; it does not move it. The
// window, the path and the pattern go on with the new file.
void TestEdit::saveUnderNewNameOrType()
{
    QFETCH(std::optional<QString>, name);
    QFETCH(std::optional<QString>, dishType);
    QFETCH(bool, picked);
    QFETCH(QString, fileName);
    QFETCH(QString, extension);
    QFETCH(bool, besideTheOld);

    ShellFixture fixture;
    fixture.WriteFile(QStringLiteral("Apple Pie.des"), ApplePie);
    QVERIFY(OpenEdit(fixture, QStringLiteral("Dessert"), QStringLiteral("Apple Pie.des")));
    const EditControls edit = Controls(fixture);
    if (name)
        TypeOver(edit.Text1, *name);
    // QVERIFY stands here without braces and still pairs correctly with the else, because the
    // macro expands to a single do-while statement.
    if (dishType && picked)
        QVERIFY(PickFromList(edit.Combo1, *dishType));
    else if (dishType)
        TypeOver(edit.Combo1, *dishType);
    PressSave(edit);

    // A row that leaves a box alone expects the text that ApplePie put there.
    const QString newName = name.value_or(QStringLiteral("Apple Pie"));
    const QString newType = dishType.value_or(QStringLiteral("Dessert"));
    QStringList expectedFiles{QStringLiteral("Apple Pie.des"), fileName};
    // The comparison with Files goes by position, so the expected names are put in order: Apple
    // Pie.bre has to come before Apple Pie.des, though the old file is named first above.
    expectedFiles.sort();
    QCOMPARE(fixture.Files(), expectedFiles);
    // The opened file must still hold its old bytes, also when only the dish type was changed.
    QCOMPARE(fixture.ReadFile(QStringLiteral("Apple Pie.des")), ApplePie);
    QCOMPARE(fixture.ReadFile(fileName),
             newName.toLatin1() + "\r\nApples and sugar\r\nBake for an hour\r\n" + newType.toLatin1()
                 + "\r\n");
    // The path now names the new file, so the window is working on the copy and no longer on the
    // file it opened.
    QCOMPARE(fixture.State().RecipePath, fileName);
    QCOMPARE(fixture.State().DishPattern, extension);
    QCOMPARE(fixture.OpenWindows(), QList<WindowName>{WindowName::EditWindow});
    QCOMPARE(edit.Text1->text(), newName);
    QCOMPARE(edit.Combo1->currentText(), newType);

    // The Select window then lists the old and the new file of a dish type.
    Click(edit.Command2);
    // The menu is asked for the new dish type, so for a changed type the old .des file must be
    // missing from the list.
    QVERIFY(ChooseOnMenu(fixture, newType, "Command2"));
    const QStringList listed =
        fixture.Find<toolkit::FileListBox>(WindowName::SelectWindow, "File1")->FileNames();
    QVERIFY(listed.contains(fileName));
    QCOMPARE(listed.contains(QStringLiteral("Apple Pie.des")), besideTheOld);
}

// The second save goes by what the boxes hold at that moment and not by the name of the first: it
// writes Apple Flan.bre and leaves Apple Tart.des behind. Three files therefore stand in the
// folder at the end, one opened and two saved.
void TestEdit::laterSaveUsesLaterName()
{
    ShellFixture fixture;
    fixture.WriteFile(QStringLiteral("Apple Pie.des"), ApplePie);
    QVERIFY(OpenEdit(fixture, QStringLiteral("Dessert"), QStringLiteral("Apple Pie.des")));
    const EditControls edit = Controls(fixture);
    TypeOver(edit.Text1, QStringLiteral("Apple Tart"));
    PressSave(edit);
    TypeOver(edit.Text1, QStringLiteral("Apple Flan"));
    QVERIFY(PickFromList(edit.Combo1, QStringLiteral("Breads")));
    PressSave(edit);

    QCOMPARE(fixture.Files(),
             (QStringList{QStringLiteral("Apple Flan.bre"), QStringLiteral("Apple Pie.des"),
                          QStringLiteral("Apple Tart.des")}));
    QCOMPARE(fixture.ReadFile(QStringLiteral("Apple Flan.bre")),
             QByteArray("Apple Flan\r\nApples and sugar\r\nBake for an hour\r\nBreads\r\n"));
    QCOMPARE(fixture.State().RecipePath, QStringLiteral("Apple Flan.bre"));
    QCOMPARE(fixture.State().DishPattern, QStringLiteral("bre"));
}

// Qt tells the main Return key from the keypad's Enter, hence the separate row. The key is cast to
// int to fit the column's type.
void TestEdit::enterSaves_data()
{
    // clang-format off
    QTest::addColumn<QString>("box");
    QTest::addColumn<int>("key");
    QTest::newRow("Return in Text1") << "Text1" << int(Qt::Key_Return);
    QTest::newRow("Return in Text2") << "Text2" << int(Qt::Key_Return);
    QTest::newRow("Return in Text3") << "Text3" << int(Qt::Key_Return);
    QTest::newRow("keypad Enter in Text3") << "Text3" << int(Qt::Key_Enter);
    // clang-format on
}

// Types into Text2 whichever box gets the key, so that the changed file proves a save took place.
// The last two checks prove the other half, that the key put no line break into a box.
void TestEdit::enterSaves()
{
    QFETCH(QString, box);
    QFETCH(int, key);

    ShellFixture fixture;
    fixture.WriteFile(QStringLiteral("Apple Pie.des"), ApplePie);
    QVERIFY(OpenEdit(fixture, QStringLiteral("Dessert"), QStringLiteral("Apple Pie.des")));
    const EditControls edit = Controls(fixture);
    // A newly loaded box has its cursor at the start, so without this the words would go in before
    // "Apples".
    edit.Text2->moveCursor(QTextCursor::End);
    QTest::keyClicks(edit.Text2, QStringLiteral(" and cinnamon"));
    // Looked up as a plain QWidget because the name may stand for a one-line or a multi-line box.
    QTest::keyClick(fixture.Find<QWidget>(WindowName::EditWindow, qPrintable(box)), Qt::Key(key));
    ShellFixture::Settle();

    QCOMPARE(fixture.ReadFile(QStringLiteral("Apple Pie.des")),
             QByteArray("Apple Pie\r\nApples and sugar and cinnamon\r\nBake for an hour\r\nDessert\r\n"));
    QCOMPARE(fixture.OpenWindows(), QList<WindowName>{WindowName::EditWindow});
    QCOMPARE(edit.Text2->toPlainText(), QStringLiteral("Apples and sugar and cinnamon"));
    QCOMPARE(edit.Text3->toPlainText(), QStringLiteral("Bake for an hour"));
}

// The counterpart of enterSaves: with Ctrl held, the same key breaks the line and must not save.
void TestEdit::ctrlEnterTypesNewLine_data()
{
    // clang-format off
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("expected");
    QTest::newRow("Text2") << "Text2" << "Apples and sugar\nCinnamon";
    QTest::newRow("Text3") << "Text3" << "Bake for an hour\nCinnamon";
    // clang-format on
}

void TestEdit::ctrlEnterTypesNewLine()
{
    QFETCH(QString, box);
    QFETCH(QString, expected);

    ShellFixture fixture;
    fixture.WriteFile(QStringLiteral("Apple Pie.des"), ApplePie);
    QVERIFY(OpenEdit(fixture, QStringLiteral("Dessert"), QStringLiteral("Apple Pie.des")));
    auto* target = fixture.Find<QPlainTextEdit>(WindowName::EditWindow, qPrintable(box));
    target->moveCursor(QTextCursor::End);
    QTest::keyClick(target, Qt::Key_Return, Qt::ControlModifier);
    QTest::keyClicks(target, QStringLiteral("Cinnamon"));

    QCOMPARE(target->toPlainText(), expected);
    QCOMPARE(fixture.ReadFile(QStringLiteral("Apple Pie.des")), ApplePie);
    // The pattern would read "des" had the key saved; together with the untouched file this rules
    // out a save that merely wrote the same bytes.
    QCOMPARE(fixture.State().DishPattern, QStringLiteral("*.des"));
}

void TestEdit::closeDropsChanges_data()
{
    // clang-format off
    QTest::addColumn<bool>("closeBox");
    QTest::newRow("Close") << false;
    QTest::newRow("close box does what Close does") << true;
    // clang-format on
}

// Changes three boxes and leaves without saving, either by Command2 or by closing the window
// itself; both must end in the same place.
void TestEdit::closeDropsChanges()
{
    QFETCH(bool, closeBox);

    ShellFixture fixture;
    fixture.WriteFile(QStringLiteral("Apple Pie.des"), ApplePie);
    QVERIFY(OpenEdit(fixture, QStringLiteral("Dessert"), QStringLiteral("Apple Pie.des")));
    const EditControls edit = Controls(fixture);
    TypeOver(edit.Text1, QStringLiteral("Apple Tart"));
    QTest::keyClicks(edit.Text2, QStringLiteral("Pears"));
    QVERIFY(PickFromList(edit.Combo1, QStringLiteral("Breads")));
    if (closeBox) {
        // close() is called on the form directly, so the settling that the Click helper's branch
        // does not need is written out here.
        fixture.Window(WindowName::EditWindow)->close();
        ShellFixture::Settle();
    } else {
        Click(edit.Command2);
    }

    QCOMPARE(Contents(fixture), (QMap<QString, QByteArray>{{QStringLiteral("Apple Pie.des"), ApplePie}}));
    QCOMPARE(fixture.OpenWindows(), QList<WindowName>{WindowName::MenuWindow});
    // Closing empties the pattern but leaves the path, so RecipePath still names the last recipe
    // while the menu is showing.
    QCOMPARE(fixture.State().DishPattern, QString());
    QCOMPARE(fixture.State().RecipePath, QStringLiteral("Apple Pie.des"));

    // Opening it again shows the file, not the dropped changes.
    QVERIFY(OpenEdit(fixture, QStringLiteral("Dessert"), QStringLiteral("Apple Pie.des")));
    // Controls is called again for the reopened window; the pointers in edit were taken from the
    // one that has been closed.
    QCOMPARE(Controls(fixture).Text1->text(), QStringLiteral("Apple Pie"));
    QCOMPARE(Controls(fixture).Combo1->currentText(), QStringLiteral("Dessert"));
}

// Sends Escape to five controls in turn, since each could handle the key in its own way. The
// window must stay, the typed name must not be undone, and nothing may be saved.
void TestEdit::escapeDoesNothing()
{
    ShellFixture fixture;
    fixture.WriteFile(QStringLiteral("Apple Pie.des"), ApplePie);
    QVERIFY(OpenEdit(fixture, QStringLiteral("Dessert"), QStringLiteral("Apple Pie.des")));
    const EditControls edit = Controls(fixture);
    TypeOver(edit.Text1, QStringLiteral("Apple Tart"));
    for (QWidget* box :
         std::initializer_list<QWidget*>{edit.Combo1, edit.Text1, edit.Text2, edit.Text3, edit.Command3})
        QTest::keyClick(box, Qt::Key_Escape);
    ShellFixture::Settle();
    QCOMPARE(fixture.OpenWindows(), QList<WindowName>{WindowName::EditWindow});
    QCOMPARE(edit.Text1->text(), QStringLiteral("Apple Tart"));
    QCOMPARE(fixture.Files(), QStringList{QStringLiteral("Apple Pie.des")});
}

namespace {
// What stands in the way of the save besides what is typed.
enum class Obstacle { None, ReadOnlyFile, FolderOfThatName, FileNotFlushed };
} // namespace

// Makes the enum usable as a column of test data. The macro specialises a Qt template and so has
// to stand at global scope, outside the unnamed namespace, and before the first addColumn or
// QFETCH with the type.
Q_DECLARE_METATYPE(Obstacle)

void TestEdit::refusedSave_data()
{
    // clang-format off
    QTest::addColumn<QByteArray>("bytes");                         // of Apple Pie.des, opened
    QTest::addColumn<bool>("savedBefore");                         // a good save first, in the same window
    QTest::addColumn<std::optional<QString>>("name");              // typed over Text1, if any
    QTest::addColumn<std::optional<QString>>("dishType");          // typed over Combo1, if any
    QTest::addColumn<std::optional<QString>>("pastedDirections");  // pasted over Text3, if any
    QTest::addColumn<Obstacle>("setUp");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<bool>("listedTypeSaves");  // after the notice, a dish type from the list saves

    using Text = std::optional<QString>;
    // An empty optional leaves a box as it is, which differs from Text(QString()) in the "empty
    // name" row: that one clears the box.
    const Text keep;
    const auto none = Obstacle::None;
    const QByteArray pie = ApplePie;
    QTest::newRow("dish type typed") << pie << false << keep << Text(u"Pudding"_s) << keep << none
                                     << "\"Pudding\" is not one of the dish types" << true;
    // The dish type has to match the list in letter case as well. The next row shows that a
    // trailing space is not trimmed off either.
    QTest::newRow("dish type in other letter case") << pie << false << keep << Text(u"dessert"_s) << keep << none
                                                    << "\"dessert\" is not one of the dish types" << true;
    QTest::newRow("dish type with a trailing space") << pie << false << keep << Text(u"Dessert "_s) << keep << none
                                                     << "\"Dessert \" is not one of the dish types" << true;
    // The window opens with a type it does not know and shows it; the refusal comes with the save,
    // even though nothing was typed.
    QTest::newRow("dish type read from the file") << QByteArray("Apple Pie\r\nA\r\nB\r\nPuddings\r\n") << false << keep
                                                  << keep << keep << none
                                                  << "\"Puddings\" is not one of the dish types" << true;
    // The same refusal from the other starting state, with DishPattern at "des" after the good
    // save and not at "*.des".
    QTest::newRow("unknown dish type after a save") << pie << true << keep << Text(u"Pudding"_s) << keep << none
                                                    << "\"Pudding\" is not one of the dish types" << true;
    QTest::newRow("empty name") << pie << false << Text(QString()) << keep << keep << none
                                << "the file name would be \".des\" alone" << false;
    QTest::newRow("name of a hidden file") << pie << false << Text(u".Pie"_s) << keep << keep << none
                                           << "starts with a dot" << false;
    QTest::newRow("slash") << pie << false << Text(u"Pie/Tart"_s) << keep << keep << none << "cannot hold \"/\""
                           << false;
    // The degree sign, b0 in Windows-1252, can be stored; "ł" cannot, and it is the character that
    // the notice has to name.
    QTest::newRow("character outside the code page") << pie << false << keep << keep
                                                     << Text(u"Piec w 180\u00b0C, \u0142adnie"_s) << none
                                                     << "The directions hold \"\u0142\"" << false;
    QTest::newRow("read-only file") << pie << false << keep << keep << keep << Obstacle::ReadOnlyFile << "is read-only"
                                    << false;
    // The recipe is renamed to "Tart", whose file name Tart.des is already taken by a folder made
    // before the window opens.
    QTest::newRow("folder of that name") << pie << false << Text(u"Tart"_s) << keep << keep
                                         << Obstacle::FolderOfThatName << "is a folder" << false;
    QTest::newRow("file not flushed to disk") << pie << false << keep << keep << keep << Obstacle::FileNotFlushed
                                              << "\"Apple Pie.des\" cannot be saved: Input/output error." << false;
    // clang-format on
}

// Sets up the obstacle, edits, saves once, and then checks that the notice gives the reason and
// that boxes, files and state are as they were. Rows with listedTypeSaves go on to show that
// picking a type from the list is enough to recover.
void TestEdit::refusedSave()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, savedBefore);
    QFETCH(std::optional<QString>, name);
    QFETCH(std::optional<QString>, dishType);
    QFETCH(std::optional<QString>, pastedDirections);
    QFETCH(Obstacle, setUp);
    QFETCH(QString, reason);
    QFETCH(bool, listedTypeSaves);

    ShellFixture fixture;
    const QString opened = QStringLiteral("Apple Pie.des");
    fixture.WriteFile(opened, bytes);
    // Made before the window opens, so the folder is also part of the directory when the earlier
    // picture of it is taken.
    if (setUp == Obstacle::FolderOfThatName)
        QVERIFY(QDir(fixture.Directory()).mkdir(QStringLiteral("Tart.des")));
    QVERIFY(OpenEdit(fixture, QStringLiteral("Dessert"), opened));
    const EditControls edit = Controls(fixture);
    if (savedBefore)
        PressSave(edit);
    // The file is made read-only after it has been opened and after any first save, so that the
    // save under test is the one to meet it.
    if (setUp == Obstacle::ReadOnlyFile)
        QVERIFY(QFile::setPermissions(fixture.Directory() + u'/' + opened, QFile::ReadOwner));
    const QMap<QString, QByteArray> before = Contents(fixture);
    const QString patternBefore = fixture.State().DishPattern;
    // Confirms the starting state before the refusal, so the later comparison with patternBefore
    // is against a known value.
    QCOMPARE(patternBefore, savedBefore ? QStringLiteral("des") : QStringLiteral("*.des"));

    if (name)
        TypeOver(edit.Text1, *name);
    if (dishType)
        TypeOver(edit.Combo1, *dishType);
    if (pastedDirections) {
        // With everything selected the paste replaces the old directions; otherwise it would be
        // added to them.
        edit.Text3->selectAll();
        Paste(edit.Text3, *pastedDirections);
    }
    // Taken after the edits: a refusal has to keep what the user entered, and not go back to what
    // the file holds.
    const QStringList shown{edit.Text1->text(), edit.Text2->toPlainText(), edit.Text3->toPlainText(),
                            edit.Combo1->currentText()};
    // An optional, so that the fault can begin just before the save and end right after it. Reset
    // lifts it before the checks, and the later save in this test runs without it.
    std::optional<SyncFault> fault;
    if (setUp == Obstacle::FileNotFlushed)
        fault.emplace(SyncFault::Target::File);
    PressSave(edit);
    fault.reset();

    QCOMPARE(fixture.OpenWindows(), (QList<WindowName>{WindowName::EditWindow, WindowName::FailureNotice}));
    const QString notice = NoticeText(fixture);
    QVERIFY2(notice.startsWith(QStringLiteral("The recipe could not be saved")), qPrintable(notice));
    QVERIFY2(notice.contains(reason), qPrintable(notice));
    QVERIFY2(notice.contains(QStringLiteral("save again")), qPrintable(notice));
    // Everything as it stood, nothing written, no name made from the list pattern.
    QCOMPARE((QStringList{edit.Text1->text(), edit.Text2->toPlainText(), edit.Text3->toPlainText(),
                          edit.Combo1->currentText()}),
             shown);
    QCOMPARE(Contents(fixture), before);
    // The opened recipe's state holds "*.des". A file name built from that pattern rather than
    // from the dish type would contain the star.
    for (const QString& file : fixture.Files())
        QVERIFY2(!file.contains(u'*'), qPrintable(file));
    QCOMPARE(fixture.State().DishPattern, patternBefore);
    QCOMPARE(fixture.State().RecipePath, opened);

    // After the notice the window goes on: a dish type from the list saves.
    if (listedTypeSaves) {
        // The notice is dismissed first, as its own window, before the Edit window is used again.
        Click(fixture.Find<QPushButton>(WindowName::FailureNotice, "Command1"));
        QVERIFY(PickFromList(edit.Combo1, QStringLiteral("Drinks")));
        PressSave(edit);
        QCOMPARE(fixture.OpenWindows(), QList<WindowName>{WindowName::EditWindow});
        // The recipe name is still "Apple Pie" in each of the rows that come this far, so "Drinks"
        // gives Apple Pie.dri.
        QVERIFY(fixture.Exists(QStringLiteral("Apple Pie.dri")));
        QCOMPARE(fixture.State().DishPattern, QStringLiteral("dri"));
    }
}

namespace {
// How the lines of a box are put in.
enum class LineBreaks { TypedWithCtrlEnter, PastedWithCrLf, PastedWithLf };
} // namespace

// As for Obstacle, this stands at global scope and ahead of the table that uses the type.
Q_DECLARE_METATYPE(LineBreaks)

void TestEdit::lineBreaksRoundTrip_data()
{
    // clang-format off
    QTest::addColumn<LineBreaks>("how");
    QTest::newRow("typed with Ctrl+Enter") << LineBreaks::TypedWithCtrlEnter;
    QTest::newRow("pasted with CR LF") << LineBreaks::PastedWithCrLf;
    QTest::newRow("pasted with LF") << LineBreaks::PastedWithLf;
    // clang-format on
}

// Takes one recipe from the Add window to the file, into the Edit window and back to the file.
// However the line breaks were entered, the file must hold them as LF, so one expected text serves
// for all three rows.
void TestEdit::lineBreaksRoundTrip()
{
    QFETCH(LineBreaks, how);

    ShellFixture fixture;
    QVERIFY(OpenFromMenu(fixture, QStringLiteral("Dessert"), "Command1", WindowName::AddWindow));
    auto* ingredients = fixture.Find<QPlainTextEdit>(WindowName::AddWindow, "Text2");
    auto* directions = fixture.Find<QPlainTextEdit>(WindowName::AddWindow, "Text3");
    QTest::keyClicks(fixture.Find<QLineEdit>(WindowName::AddWindow, "Text1"), QStringLiteral("Apple Pie"));
    // The empty third string makes a blank line inside the ingredients, which must not be lost or
    // taken for an empty item.
    const QStringList ingredientLines{QStringLiteral("4 apples"), QStringLiteral("1 cup sugar"), QString(),
                                      QStringLiteral("pastry")};
    const QStringList directionLines{QStringLiteral("Peel"), QStringLiteral("Bake for an hour")};
    // Both pairs have the same type, a box and a copy of its lines, which is what allows them to
    // stand in one braced list.
    for (const auto& [box, lines] :
         {std::pair{ingredients, ingredientLines}, std::pair{directions, directionLines}}) {
        switch (how) {
        case LineBreaks::TypedWithCtrlEnter:
            for (qsizetype i = 0; i < lines.size(); ++i) {
                // A break goes in before each line but the first, so four lines take three breaks
                // and none is left over at the end.
                if (i > 0)
                    QTest::keyClick(box, Qt::Key_Return, Qt::ControlModifier);
                QTest::keyClicks(box, lines[i]);
            }
            break;
        case LineBreaks::PastedWithCrLf:
            // Here CR LF has to become LF on its way to the file. Written out as it is, it would
            // separate items, and the recipe would have more than four.
            Paste(box, lines.join(QStringLiteral("\r\n")));
            break;
        case LineBreaks::PastedWithLf:
            Paste(box, lines.join(u'\n'));
            break;
        }
    }
    Click(fixture.Find<QPushButton>(WindowName::AddWindow, "Command1"));
    // CR LF appears just after each of the four items; the breaks within the ingredients and the
    // directions are single LFs.
    const QByteArray added =
        "Apple Pie\r\n4 apples\n1 cup sugar\n\npastry\r\nPeel\nBake for an hour\r\nDessert\r\n";
    QCOMPARE(fixture.ReadFile(QStringLiteral("Apple Pie.des")), added);

    QVERIFY(OpenEdit(fixture, QStringLiteral("Dessert"), QStringLiteral("Apple Pie.des")));
    const EditControls edit = Controls(fixture);
    QCOMPARE(edit.Text2->toPlainText(), ingredientLines.join(u'\n'));
    QCOMPARE(edit.Text3->toPlainText(), directionLines.join(u'\n'));
    // The LFs come back as real paragraphs of the document, the blank line included. A lone CR
    // does not, as loneCarriageReturnAndEdits shows.
    QCOMPARE(edit.Text2->document()->blockCount(), 4);
    PressSave(edit);
    QCOMPARE(fixture.Files(), QStringList{QStringLiteral("Apple Pie.des")});
    QCOMPARE(fixture.ReadFile(QStringLiteral("Apple Pie.des")), added);
}

// Sizes on both sides of the limit, and one so large that reading it would be noticed. A file of
// exactly 1048576 bytes still opens.
void TestEdit::sizeLimit_data()
{
    // clang-format off
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("sparse");  // the Apple Pie recipe, then a hole up to `size`
    QTest::addColumn<std::optional<QString>>("reason");  // why it is not opened, if it is not

    using Reason = std::optional<QString>;
    const qint64 limit = RecipeStore::MaxRecipeFileBytes;
    const QString tail = QStringLiteral("; a recipe file may hold at most 1 MiB (1048576 bytes), so it was left unread.");
    QTest::newRow("exactly the limit") << limit << false << Reason();
    // The exact count is given beside the rounded one because 1048577 bytes also round to 1.0 MiB,
    // which alone would read as if the file were within the limit.
    QTest::newRow("one byte over") << limit + 1 << false << Reason(u"\"Big.des\" is 1.0 MiB (1048577 bytes)"_s + tail);
    // The shift is done in 64 bits, as 6 GiB is 6442450944 and does not fit in 32. The parentheses
    // keep << 30 from being taken as another value streamed into the row.
    QTest::newRow("sparse, 6 GiB") << (qint64(6) << 30) << true
                                   << Reason(u"\"Big.des\" is 6.0 GiB (6442450944 bytes)"_s + tail);
    // clang-format on
}

// Follows a file of the given size through opening and, where it is within the limit, through an
// unchanged save and then one with a single character too many.
void TestEdit::sizeLimit()
{
    QFETCH(qint64, size);
    QFETCH(bool, sparse);
    QFETCH(std::optional<QString>, reason);

    ShellFixture fixture;
    const QString name = QStringLiteral("Big.des");
    const QString path = fixture.Directory() + u'/' + name;
    // The sparse file starts as a small good recipe, so its size is the one ground for refusing it
    // on sight.
    const QByteArray bytes = sparse ? ApplePie : RecipeFileOfSize(size);
    fixture.WriteFile(name, bytes);
    // truncate lengthens the file without writing the data; the added part reads as zeros. It runs
    // just for sparse rows, and where the file system cannot do it the row is skipped, not failed.
    if (sparse && ::truncate(QFile::encodeName(path).constData(), off_t(size)) != 0)
        QSKIP("this file system holds no sparse file that large");
    // Makes sure of the size before anything depends on it, since a file one byte off would test
    // the wrong side of the limit.
    QCOMPARE(QFileInfo(path).size(), size);
    fixture.Start();
    QVERIFY(ChooseOnMenu(fixture, QStringLiteral("Dessert"), "Command2"));
    auto* list = fixture.Find<toolkit::FileListBox>(WindowName::SelectWindow, "File1");
    QVERIFY(list && ClickEntry(list, name));
    Click(fixture.Find<QPushButton>(WindowName::SelectWindow, "Command1"));

    if (reason) {
        // Refused unread, with the file's name, its size and the limit; the
        // file as it was and the list still open.
        QCOMPARE(fixture.OpenWindows(),
                 (QList<WindowName>{WindowName::SelectWindow, WindowName::FailureNotice}));
        QCOMPARE(NoticeText(fixture),
                 QStringLiteral("The recipe could not be opened. %1 Choose another recipe "
                                "from the list.")
                     .arg(*reason));
        QCOMPARE(QFileInfo(path).size(), size);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Reads back as many bytes as were written at first. For the sparse row that is the recipe
        // alone, not the 6 GiB of hole behind it.
        QCOMPARE(file.read(bytes.size()), bytes);
        QCOMPARE(fixture.Files(), QStringList{name});
        return;
    }

    // A file of the largest size opens, and saves again unchanged.
    QCOMPARE(fixture.OpenWindows(), QList<WindowName>{WindowName::EditWindow});
    const EditControls edit = Controls(fixture);
    // Checks that the box really holds the long ingredients, so the unchanged save below cannot
    // pass by way of text cut short in the box.
    QCOMPARE(edit.Text2->toPlainText().toLatin1(), IngredientsOf(bytes));
    PressSave(edit);
    QCOMPARE(fixture.OpenWindows(), QList<WindowName>{WindowName::EditWindow});
    QCOMPARE(fixture.ReadFile(name), bytes);

    // One character more would make a file it could not open again: refused.
    edit.Text3->moveCursor(QTextCursor::End);
    // One character takes one byte in the file, which brings it from 1048576 to 1048577.
    QTest::keyClicks(edit.Text3, QStringLiteral("!"));
    PressSave(edit);
    QCOMPARE(fixture.OpenWindows(), (QList<WindowName>{WindowName::EditWindow, WindowName::FailureNotice}));
    const QString notice = NoticeText(fixture);
    QVERIFY2(notice.startsWith(
                 QStringLiteral("The recipe could not be saved. \"Big.des\" would be 1.0 MiB "
                                "(1048577 bytes); a recipe file may hold at most 1 MiB (1048576 bytes).")),
             qPrintable(notice));
    QCOMPARE(edit.Text3->toPlainText(), QStringLiteral("Bake!"));
    // The refused save leaves the earlier file in place, whole and without a second file beside
    // it.
    QCOMPARE(Contents(fixture), (QMap<QString, QByteArray>{{name, bytes}}));
}

// Text that no recipe file could hold, pasted into a box, is refused before
// it goes in.
void TestEdit::pasteTooLongForAFileIsRefused()
{
    ShellFixture fixture;
    fixture.WriteFile(QStringLiteral("Apple Pie.des"), ApplePie);
    QVERIFY(OpenEdit(fixture, QStringLiteral("Dessert"), QStringLiteral("Apple Pie.des")));
    const EditControls edit = Controls(fixture);
    // Kept for the comparison after the refused paste, since the notice promises that the box is
    // as it was.
    const QString directions = edit.Text3->toPlainText();
    edit.Text3->setFocus();
    // One character more than the limit in bytes. As a character takes one byte in the file, this
    // text by itself is already too long, whatever the other items hold.
    Paste(edit.Text3, QString(1048577, u'x'));

    QCOMPARE(NoticeText(fixture),
             QStringLiteral("The text is 1.0 MiB (1048577 characters); a recipe file may hold at "
                            "most 1 MiB (1048576 bytes), so the text was not put into the box. "
                            "The box is as it was."));
    QCOMPARE(edit.Text3->toPlainText(), directions);
    // The refusal happens in the box, without a save, so the folder must not have changed.
    QCOMPARE(Contents(fixture), (QMap<QString, QByteArray>{{QStringLiteral("Apple Pie.des"), ApplePie}}));
}

// The first row writes over the opened file and leaves one file; the second changes both name and
// type and leaves two, the old one included.
void TestEdit::savedButFolderNotFlushed_data()
{
    // clang-format off
    QTest::addColumn<std::optional<QString>>("name");      // typed over Text1, if any
    QTest::addColumn<std::optional<QString>>("dishType");  // picked from the list, if any
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<int>("filesAfter");  // in the folder after the save

    using Text = std::optional<QString>;
    QTest::newRow("same name") << Text() << Text() << "Apple Pie.des" << "des" << 1;
    QTest::newRow("new name and dish type") << Text(u"Apple Loaf"_s) << Text(u"Breads"_s) << "Apple Loaf.bre" << "bre"
                                            << 2;
    // clang-format on
}

// When the folder cannot be flushed, the new file is already in place, so this counts as a save
// with a warning. When the file itself cannot be flushed, as in refusedSave, the save is refused
// and the state stays put.
void TestEdit::savedButFolderNotFlushed()
{
    QFETCH(std::optional<QString>, name);
    QFETCH(std::optional<QString>, dishType);
    QFETCH(QString, fileName);
    QFETCH(QString, extension);
    QFETCH(int, filesAfter);

    ShellFixture fixture;
    fixture.WriteFile(QStringLiteral("Apple Pie.des"), ApplePie);
    QVERIFY(OpenEdit(fixture, QStringLiteral("Dessert"), QStringLiteral("Apple Pie.des")));
    const EditControls edit = Controls(fixture);
    if (name)
        TypeOver(edit.Text1, *name);
    if (dishType)
        QVERIFY(PickFromList(edit.Combo1, *dishType));
    edit.Text2->moveCursor(QTextCursor::End);
    QTest::keyClicks(edit.Text2, QStringLiteral(" and cinnamon"));
    {
        // The block limits the fault to this one save. It is gone before the last save of the
        // test, which must go through without a notice.
        const SyncFault fault(SyncFault::Target::Folder);
        PressSave(edit);
    }

    // Saved: the window stays as after any save, with the notice beside it.
    const QString typeOfDish = dishType.value_or(QStringLiteral("Dessert"));
    const QString recipeName = name.value_or(QStringLiteral("Apple Pie"));
    QCOMPARE(fixture.ReadFile(fileName),
             (recipeName
              + QStringLiteral("\r\nApples and sugar and cinnamon\r\n"
                               "Bake for an hour\r\n")
              + typeOfDish + QStringLiteral("\r\n"))
                 .toLatin1());
    // Also shows that no helper file is left in the folder after the failed flush.
    QCOMPARE(fixture.Files().size(), filesAfter);
    QCOMPARE(fixture.OpenWindows(), (QList<WindowName>{WindowName::EditWindow, WindowName::FailureNotice}));
    // Path and pattern move on to the saved file exactly as after a save without trouble, even
    // while the notice is open.
    QCOMPARE(fixture.State().RecipePath, fileName);
    QCOMPARE(fixture.State().DishPattern, extension);
    QCOMPARE(
        NoticeText(fixture),
        QStringLiteral("The recipe was saved. \"%1\" is in place, but the recipe folder could not be flushed "
                       "to disk (Input/output error), so the save may not survive a power cut.")
            .arg(fileName));
    QCOMPARE(edit.Text2->toPlainText(), QStringLiteral("Apples and sugar and cinnamon"));

    // The window goes on; the next save, with the folder flushed, says nothing.
    Click(fixture.Find<QPushButton>(WindowName::FailureNotice, "Command1"));
    // With the fault lifted, the same file is written again, and the single open window shows that
    // no new notice came up.
    PressSave(edit);
    QCOMPARE(fixture.OpenWindows(), QList<WindowName>{WindowName::EditWindow});
}

// Each byte at the start, in the middle and at the end of the ingredients
// and the directions, and inside the name where a file name may hold it.
void TestEdit::everyByteSurvivesAnUnchangedSave_data()
{
    // The rows are shared with other tests of this kind and give one int column, "byte", which is
    // fetched below.
    EveryByteRows();
}

void TestEdit::everyByteSurvivesAnUnchangedSave()
{
    QFETCH(int, byte);
    // One byte as the file holds it; c is the same byte as the character that the window shows for
    // it.
    const QByteArray b(1, char(byte));
    const QChar c = Cp1252(uchar(byte));

    ShellFixture fixture;
    // The byte is put between "Row" and "x", so it is neither the first nor the last character of
    // the name. A byte that cannot be in a file name is left out, and the name is then "Rowx".
    const QByteArray name = "Row" + (FitsAFileName(c) ? b : QByteArray()) + "x";
    // For byte 41 the ingredients read "A1 cupAflourA". With 0d they end in two CRs and an LF: the
    // first CR belongs to the text, and the second starts the separator.
    const QByteArray bytes = name + "\r\n" + b + "1 cup" + b + "flour" + b + "\r\n" + b + "Mix" + b + "bake"
        + b + "\r\nDessert\r\n";
    const QString fileName = Cp1252(name) + QStringLiteral(".des");
    fixture.WriteFile(fileName, bytes);
    // Sets the state as opening from the list would leave it and shows the window directly, so
    // that menu and list play no part for unusual file names. Both values have to be in place
    // before Show, which loads the recipe.
    fixture.State().DishPattern = QStringLiteral("*.des");
    fixture.State().RecipePath = fileName;
    QVERIFY(fixture.Shell().Show(WindowName::EditWindow));
    const EditControls edit = Controls(fixture);
    QCOMPARE(edit.Text1->text(), Cp1252(name));
    PressSave(edit);
    QCOMPARE(fixture.OpenWindows(), QList<WindowName>{WindowName::EditWindow});
    // One file under the same name proves that the name, too, came back unchanged, as a save
    // builds the file name from Text1.
    QCOMPARE(fixture.Files(), QStringList{fileName});
    QCOMPARE(fixture.ReadFile(fileName), bytes);
}

// The combo box shows a dish type item of every byte as it is; a save then
// names it exactly and writes nothing.
void TestEdit::comboBoxKeepsEveryByte()
{
    QByteArray every;
    // The counter is an int because an unsigned char could not pass ff and the loop would not end.
    // Byte 00 is left out. In rising order 0a comes before 0d, so no CR LF arises that would
    // divide the item.
    for (int byte = 0x01; byte <= 0xFF; ++byte)
        every.append(char(byte));
    // 3 + 255 + 4 = 262 bytes. The item begins and ends with plain letters, so the odd bytes all
    // lie within it.
    const QByteArray dishType = "Des" + every + "sert";
    const QByteArray bytes = "Odd\r\nA\r\nB\r\n" + dishType + "\r\n";
    ShellFixture fixture;
    fixture.WriteFile(QStringLiteral("Odd.des"), bytes);
    fixture.State().DishPattern = QStringLiteral("*.des");
    fixture.State().RecipePath = QStringLiteral("Odd.des");
    QVERIFY(fixture.Shell().Show(WindowName::EditWindow));
    const EditControls edit = Controls(fixture);
    QCOMPARE(edit.Combo1->currentText(), Cp1252(dishType));
    PressSave(edit);
    // The notice shortens a name this long in its middle.
    QCOMPARE(fixture.OpenWindows(), (QList<WindowName>{WindowName::EditWindow, WindowName::FailureNotice}));
    // Just the fixed part of the reason is looked for, as the name in front of it is shortened;
    // the box is compared in full below.
    QVERIFY2(NoticeText(fixture).contains(QStringLiteral("is not one of the dish types")),
             qPrintable(NoticeText(fixture)));
    QCOMPARE(edit.Combo1->currentText(), Cp1252(dishType));
    QCOMPARE(fixture.Files(), QStringList{QStringLiteral("Odd.des")});
    QCOMPARE(fixture.ReadFile(QStringLiteral("Odd.des")), bytes);
}

// A lone CR read from a file is kept through edits elsewhere in its box and
// shown as a line break; a line break typed right after it reads back as
// the two line breaks the box then shows.
void TestEdit::loneCarriageReturnAndEdits_data()
{
    // clang-format off
    QTest::addColumn<int>("at");             // cursor position before the edit
    QTest::addColumn<QString>("edit");       // typed; "\n" is Ctrl+Enter, "\b" Backspace
    QTest::addColumn<QByteArray>("saved");   // the ingredients saved

    QTest::newRow("typed at the end") << 14 << " and salt" << QByteArray("4 apples\rsugar and salt");
    QTest::newRow("typed at the start") << 0 << "Peel " << QByteArray("Peel 4 apples\rsugar");
    QTest::newRow("typed before it") << 8 << " or pears" << QByteArray("4 apples or pears\rsugar");
    QTest::newRow("line break typed elsewhere") << 14 << "\nsalt" << QByteArray("4 apples\rsugar\nsalt");
    // The CR turns into an LF here. Kept as it was, CR and the typed LF would stand together in
    // the file as CR LF and split the ingredients into two items.
    QTest::newRow("line break typed right after it") << 9 << "\n" << QByteArray("4 apples\n\nsugar");
    // The CR is one character to the cursor, so a single Backspace removes the break and joins the
    // words.
    QTest::newRow("deleted with Backspace") << 9 << "\b" << QByteArray("4 applessugar");
    // clang-format on
}

// Works on a file with a lone CR inside its ingredients, makes one edit in that box, saves, and
// compares the entire file.
void TestEdit::loneCarriageReturnAndEdits()
{
    QFETCH(int, at);
    QFETCH(QString, edit);
    QFETCH(QByteArray, saved);

    ShellFixture fixture;
    fixture.WriteFile(QStringLiteral("Apple Pie.des"), "Apple Pie\r\n4 apples\rsugar\r\nBake\r\nDessert\r\n");
    QVERIFY(OpenEdit(fixture, QStringLiteral("Dessert"), QStringLiteral("Apple Pie.des")));
    const EditControls window = Controls(fixture);
    QPlainTextEdit* box = window.Text2;
    // The CR does not start a new paragraph: the text remains one block that is laid out in two
    // lines. This is how it is told apart from an LF, which would give two blocks.
    QCOMPARE(box->document()->blockCount(), 1);
    QCOMPARE(box->document()->firstBlock().layout()->lineCount(), 2);

    // textCursor returns a copy, so the new position takes effect once setTextCursor hands it
    // back.
    QTextCursor cursor = box->textCursor();
    cursor.setPosition(at);
    box->setTextCursor(cursor);
    box->setFocus();
    // The edit is played one character at a time, as the two marks stand for key presses and are
    // not text to be typed.
    for (const QChar c : edit) {
        if (c == u'\n')
            QTest::keyClick(box, Qt::Key_Return, Qt::ControlModifier);
        else if (c == u'\b')
            QTest::keyClick(box, Qt::Key_Backspace);
        else
            QTest::keyClicks(box, QString(c));
    }
    PressSave(window);
    QCOMPARE(fixture.ReadFile(QStringLiteral("Apple Pie.des")),
             "Apple Pie\r\n" + saved + "\r\nBake\r\nDessert\r\n");
}

// Supplies main, with the application object that widgets need. The moc file follows because a
// class with Q_OBJECT defined in a .cpp file needs its generated code included there, after the
// class.
QTEST_MAIN(TestEdit)
#include "test_edit.moc"
