// The main menu and the two notices, on the real shell.
#include "DesignCheck.h"
#include "ShellFixture.h"

#include "DishTypes.h"
#include "toolkit/Controls.h"
#include "toolkit/FileListBox.h"

#include <QApplication>
#include <QFontInfo>
#include <QProxyStyle>
#include <QRadioButton>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTest>

#include <optional>
#include <set>

using namespace larderwick;
using namespace larderwick::testing;
using larderwick::toolkit::CommandButton;
using larderwick::toolkit::FileListBox;
using larderwick::toolkit::OptionButton;
using larderwick::toolkit::TextBox;

// WindowName values travel through the data tables below, in addColumn and QFETCH, so the type is
// made known to Qt's meta-type system. The macro specialises a Qt template and has to stand at
// global scope, before the first table that uses the type.
Q_DECLARE_METATYPE(larderwick::WindowName)

namespace {

// Finds the button by object name within one window, clicks its centre and lets the shell settle,
// so that the caller may look at windows and state on its next line. Object names repeat between
// windows (Command1 is on several), which is why the window is passed too. A failed check returns
// from this helper and not from the test that called it.
void Click(ShellFixture& fixture, WindowName window, const char* control)
{
    QAbstractButton* button = fixture.Find<QAbstractButton>(window, control);
    // The control's name doubles as the failure message, as the line reported is this one and not
    // that of the calling test.
    QVERIFY2(button, control);
    QTest::mouseClick(button, Qt::LeftButton);
    ShellFixture::Settle();
}

// Lists the object names of the checked radio buttons on the menu, in the order Qt finds the
// children, which need not be the screen order. Nothing chosen gives an empty list. The menu must
// be open, since the window is used without a check.
QStringList SelectedOptions(ShellFixture& fixture)
{
    QStringList selected;
    for (const QRadioButton* option : fixture.Window(WindowName::MenuWindow)->findChildren<QRadioButton*>()) {
        if (option->isChecked())
            selected << option->objectName();
    }
    return selected;
}

// Starts the program and opens a window as a user does: a notice by a task
// chosen without a dish type, or by Delete with no file named.
void Open(ShellFixture& fixture, WindowName window)
{
    // Start leaves the menu on screen, so a request for MenuWindow needs no further step. A window
    // other than the menu and the two notices is not reached here and fails the check at the end.
    fixture.Start();
    if (window == WindowName::DishTypeNotice) {
        Click(fixture, WindowName::MenuWindow, "Command1");
    } else if (window == WindowName::NoFileNotice) {
        // A dish type has to be chosen first, or Command3 would bring up the dish type notice in
        // place of the delete window. Option1 sets the pattern *.app, which decides the files that
        // the delete window then lists.
        Click(fixture, WindowName::MenuWindow, "Option1");
        Click(fixture, WindowName::MenuWindow, "Command3");
        Click(fixture, WindowName::DeleteWindow, "Command1");
    }
    QVERIFY(fixture.Window(window));
}

// How a notice is answered.
enum class Answer { Okay, Enter, Space, Esc, CloseBox };

// A menu as it stands after loading: nothing chosen, no pattern.
void VerifyFreshMenu(ShellFixture& fixture)
{
    // This comparison comes first because SelectedOptions needs an open menu: when it fails, the
    // function returns before the menu is touched. DishTypeName is left out on purpose, as it may
    // still hold the name of an earlier choice.
    QCOMPARE(fixture.OpenWindows(), QList<WindowName>{WindowName::MenuWindow});
    QCOMPARE(SelectedOptions(fixture), QStringList());
    QCOMPARE(fixture.State().DishPattern, QString());
}

// Under the application's style, the palettes it is asked to draw with, by
// their identity, which is what the style keys its cached pixmaps by.
class PaletteKeys : public QProxyStyle {
public:
    // Draws through a Fusion style of its own, which QProxyStyle takes over and deletes. What
    // appears is plain Fusion drawing; the overrides below merely take note of the palette before
    // passing each call on.
    PaletteKeys() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}
    // The palettes seen since the set was last cleared, each key once however often it is drawn
    // with. Copies of one palette share a key, while two palettes built separately have different
    // keys even if their colours are equal, so this tells more than comparing colours would.
    std::set<qint64> Keys;

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override
    {
        Note(option);
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override
    {
        Note(option);
        QProxyStyle::drawControl(element, option, painter, widget);
    }
    // QStyleOptionComplex derives from QStyleOption, so the palette of a compound control is noted
    // in the same way as that of a simple one.
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget) const override
    {
        Note(option);
        QProxyStyle::drawComplexControl(control, option, painter, widget);
    }

private:
    // The drawing functions are const in QStyle, so the set can be changed here only by casting
    // the const away. That is well defined as long as the object itself is not created const, and
    // the test makes it with a plain new. A call without an option has no palette to note.
    void Note(const QStyleOption* option) const
    {
        if (option)
            const_cast<PaletteKeys*>(this)->Keys.insert(option->palette.cacheKey());
    }
};

} // namespace

// Answer is used as a table column as well. The macro must again be at global scope, so it waits
// until the unnamed namespace has closed; the name is still visible in the rest of this source
// file.
Q_DECLARE_METATYPE(Answer)

class MenuTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void startsOnAFreshMenuWithTheFocusOnAddARecipe()
    {
        ShellFixture fixture;
        fixture.Start();
        VerifyFreshMenu(fixture);
        // Checked apart from VerifyFreshMenu because it holds for a program just started, but not
        // for a menu that is returned to after a choice.
        QCOMPARE(fixture.State().DishTypeName, QString());
        // The window is asked for its own focus widget, and not the application, so the answer
        // does not depend on whether the window is active on the desktop. Frame1 has the lower tab
        // index, but Command1 is the first of the buttons.
        QCOMPARE(fixture.Window(WindowName::MenuWindow)->focusWidget(),
                 fixture.Find<QWidget>(WindowName::MenuWindow, "Command1"));
    }

    // Qt Test calls the _data function first and then runs the function of the same name once for
    // each row, with QFETCH reading the columns by name. Column names and types must therefore
    // agree between the two, and the values of a row follow the order of the addColumn calls.
    void eachOptionButtonSetsItsPatternAndName_data()
    {
        // clang-format off
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("chosenFirst");  // another option, chosen and then replaced
        // This row starts from Option8 because Option1 cannot be replaced by itself; the others
        // start from Option1.
        QTest::newRow("Option1") << "Option1" << "*.app" << "Appetizer" << "Option8";
        QTest::newRow("Option2") << "Option2" << "*.des" << "Dessert" << "Option1";
        QTest::newRow("Option3") << "Option3" << "*.dri" << "Drinks" << "Option1";
        QTest::newRow("Option4") << "Option4" << "*.ent" << "Entrees" << "Option1";
        // The numbers do not follow the alphabet: Option5 is Side Dish, Option6 Ethnic and Option7
        // Breads. In each row the pattern is the first three letters of the name in lower case, so
        // Side Dish gives *.sid.
        QTest::newRow("Option5") << "Option5" << "*.sid" << "Side Dish" << "Option1";
        QTest::newRow("Option6") << "Option6" << "*.eth" << "Ethnic" << "Option1";
        QTest::newRow("Option7") << "Option7" << "*.bre" << "Breads" << "Option1";
        QTest::newRow("Option8") << "Option8" << "*.veg" << "Vegetable" << "Option1";
        // clang-format on
    }
    void eachOptionButtonSetsItsPatternAndName()
    {
        QFETCH(QString, option);
        QFETCH(QString, pattern);
        QFETCH(QString, name);
        QFETCH(QString, chosenFirst);
        ShellFixture fixture;
        fixture.Start();
        // A choice made first and then replaced must leave no trace.
        Click(fixture, WindowName::MenuWindow, qPrintable(chosenFirst));
        Click(fixture, WindowName::MenuWindow, qPrintable(option));
        QCOMPARE(fixture.State().DishPattern, pattern);
        QCOMPARE(fixture.State().DishTypeName, name);
        // A list of exactly one name also shows that the option chosen first has been switched
        // off.
        QCOMPARE(SelectedOptions(fixture), QStringList{option});
        // The name kept in the state must be the very text the user reads on the button.
        QCOMPARE(fixture.Find<QAbstractButton>(WindowName::MenuWindow, qPrintable(option))->text(), name);
    }

    void arrowKeysChooseTheDishTypesInScreenOrder()
    {
        ShellFixture fixture;
        fixture.Start();
        // The keys below rely on focus moving from one button to the next, so the test waits until
        // the window is active.
        QVERIFY(QTest::qWaitForWindowActive(fixture.Window(WindowName::MenuWindow)));
        auto* appetizer = fixture.Find<OptionButton>(WindowName::MenuWindow, "Option1");
        // Giving the button the focus is not counted on to choose it; the Space that follows does
        // that, and the check after it makes sure the walk begins on Appetizer.
        appetizer->setFocus(Qt::TabFocusReason);
        QTest::keyClick(appetizer, Qt::Key_Space);
        QCOMPARE(fixture.State().DishTypeName, QStringLiteral("Appetizer"));
        QStringList seen;
        // There are eight options, so seven steps down from the first one reach the last, without
        // relying on what happens at the end of the list.
        for (int step = 0; step < 7; ++step) {
            // The target is looked up again at each step, because the key before it moved the
            // focus to another button. Sending each key to the first option would not walk down
            // the list.
            QTest::keyClick(fixture.Window(WindowName::MenuWindow)->focusWidget(), Qt::Key_Down);
            seen << fixture.State().DishTypeName;
            // Works out the expected pattern from the name: Side Dish is cut to Sid, lowered to
            // sid and becomes *.sid. The test thus catches a name and a pattern that come from
            // different options.
            QCOMPARE(fixture.State().DishPattern,
                     QStringLiteral("*.") + fixture.State().DishTypeName.left(3).toLower());
        }
        // The expected order is that of the buttons from top to bottom, which is Option7, 2, 3, 4,
        // 6, 5, 8 after Option1. It matches neither their numbers nor their tab indexes, where
        // Breads comes near the end with 13. The parentheses keep the commas of the list from
        // being read as macro arguments.
        QCOMPARE(seen,
                 (QStringList{"Breads", "Dessert", "Drinks", "Entrees", "Ethnic", "Side Dish", "Vegetable"}));
    }

    void taskButtonsOpenTheirWindowOrTheNotice_data()
    {
        // clang-format off
        QTest::addColumn<std::optional<QString>>("option");  // chosen first, if any
        QTest::addColumn<QString>("button");
        QTest::addColumn<WindowName>("opened");
        QTest::addColumn<QString>("pattern");  // the list pattern then
        // An empty optional means that no option is clicked at all, leaving the menu as it was
        // loaded.
        const std::optional<QString> none;
        const std::optional<QString> sideDish(QStringLiteral("Option5"));
        // Without a dish type the three task buttons meet in the same notice, and the pattern
        // stays empty.
        QTest::newRow("Add, no dish type") << none << "Command1" << WindowName::DishTypeNotice << QString();
        QTest::newRow("View/Edit, no dish type") << none << "Command2" << WindowName::DishTypeNotice << QString();
        QTest::newRow("Delete, no dish type") << none << "Command3" << WindowName::DishTypeNotice << QString();
        QTest::newRow("Add, Side Dish") << sideDish << "Command1" << WindowName::AddWindow << "*.sid";
        QTest::newRow("View/Edit, Side Dish") << sideDish << "Command2" << WindowName::SelectWindow << "*.sid";
        QTest::newRow("Delete, Side Dish") << sideDish << "Command3" << WindowName::DeleteWindow << "*.sid";
        // clang-format on
    }
    void taskButtonsOpenTheirWindowOrTheNotice()
    {
        QFETCH(std::optional<QString>, option);
        QFETCH(QString, button);
        QFETCH(WindowName, opened);
        QFETCH(QString, pattern);
        ShellFixture fixture;
        fixture.Start();
        if (option)
            Click(fixture, WindowName::MenuWindow, qPrintable(*option));
        Click(fixture, WindowName::MenuWindow, qPrintable(button));
        // The list must hold the opened window alone: both the task windows and the notice take
        // the place of the menu and do not stand beside it.
        QCOMPARE(fixture.OpenWindows(), QList<WindowName>{opened});
        QVERIFY(!fixture.Window(WindowName::MenuWindow));
        QCOMPARE(fixture.State().DishPattern, pattern);
    }

    void aWindowMadeAgainDrawsWithTheFirstOnesPalettes_data()
    {
        // clang-format off
        QTest::addColumn<QString>("task");
        // The second column names the window that the task button opens, and the third the button
        // in that window which leads back to the menu.
        QTest::addColumn<WindowName>("window");
        QTest::addColumn<QString>("back");
        QTest::newRow("Add") << "Command1" << WindowName::AddWindow << "Command2";
        QTest::newRow("View/Edit") << "Command2" << WindowName::SelectWindow << "Command2";
        QTest::newRow("Delete") << "Command3" << WindowName::DeleteWindow << "Command2";
        // clang-format on
    }
    // Opens the same window twice and records the palettes it is drawn with each time. The second
    // set must lie within the first: after {5, 9}, a second set of {5} passes while {5, 12} fails.
    // Fresh palettes for each new window would get new keys, and a style that caches pixmaps by
    // key would then store them anew every time.
    void aWindowMadeAgainDrawsWithTheFirstOnesPalettes()
    {
        QFETCH(QString, task);
        QFETCH(WindowName, window);
        QFETCH(QString, back);
        ShellFixture fixture;
        // The file matches the *.des pattern of Option2, so a window that lists files has an entry
        // to draw.
        fixture.WriteFile(QStringLiteral("Tart.des"), "Tart\r\nx\r\nx\r\nDessert\r\n");
        fixture.Start();
        // The recorder can be slipped in beneath the application's style only if that style is a
        // QProxyStyle, so this is checked before it is used.
        auto* style = qobject_cast<QProxyStyle*>(QApplication::style());
        QVERIFY(style);
        auto* keys = new PaletteKeys;
        // The proxy takes ownership of the recorder here. The pointer is kept for reading the set
        // and must not be deleted by the test.
        style->setBaseStyle(keys);
        std::set<qint64> first;
        for (int time = 0; time < 2; ++time) {
            Click(fixture, WindowName::MenuWindow, "Option2");
            Click(fixture, WindowName::MenuWindow, qPrintable(task));
            QVERIFY(fixture.Window(window));
            // Drops what the menu and the showing of the window have added, so that the set holds
            // the palettes of the grab that follows.
            keys->Keys.clear();
            // Renders the window and its children into a pixmap at once, so the test need not wait
            // for the desktop to ask for a repaint. The picture itself is not used.
            fixture.Window(window)->grab();
            // An empty set would pass the final comparison without having shown anything, so each
            // pass must have recorded at least one palette.
            QVERIFY(!keys->Keys.empty());
            // Kept as a copy, because the recorder's own set is cleared in the second pass.
            if (time == 0)
                first = keys->Keys;
            // Going back closes the window, so the next pass has to make a new one. The menu must
            // be there again, as that pass begins by clicking Option2 on it.
            Click(fixture, window, qPrintable(back));
            QVERIFY(fixture.Window(WindowName::MenuWindow));
        }
        // After the loop the recorder still holds the keys of the second pass. The check runs one
        // way: the second window may use fewer palettes than the first, but no new ones.
        for (const qint64 key : keys->Keys)
            QVERIFY2(first.count(key), "a palette the first window did not have");
    }

    void listWindowsListTheLastChosenDishType_data()
    {
        // clang-format off
        QTest::addColumn<QString>("button");
        QTest::addColumn<WindowName>("window");
        QTest::newRow("View/Edit") << "Command2" << WindowName::SelectWindow;
        QTest::newRow("Delete") << "Command3" << WindowName::DeleteWindow;
        // clang-format on
    }
    void listWindowsListTheLastChosenDishType()
    {
        QFETCH(QString, button);
        QFETCH(WindowName, window);
        ShellFixture fixture;
        // The three files have the same contents, down to the line that says Breads, so the
        // extension alone can keep Lemonade.dri off the list. They are written before the start,
        // so they are in place when a list is first filled.
        for (const char* name : {"Rye.bre", "Lemonade.dri", "Scones.bre"})
            fixture.WriteFile(QString::fromLatin1(name), "x\r\nx\r\nx\r\nBreads\r\n");
        fixture.Start();
        // Drinks is chosen first and Breads after it. Had the earlier choice stuck, the list would
        // show Lemonade.dri and not the two .bre files.
        Click(fixture, WindowName::MenuWindow, "Option3");
        Click(fixture, WindowName::MenuWindow, "Option7");
        Click(fixture, WindowName::MenuWindow, qPrintable(button));
        auto* list = fixture.Find<FileListBox>(window, "File1");
        QVERIFY(list);
        QCOMPARE(list->Pattern(), QStringLiteral("*.bre"));
        QCOMPARE(list->FileNames(), (QStringList{"Rye.bre", "Scones.bre"}));
    }

    void noticeOkayAlwaysLeadsToAFreshMenu_data()
    {
        // clang-format off
        QTest::addColumn<QString>("button");
        QTest::newRow("Add") << "Command1";
        QTest::newRow("View/Edit") << "Command2";
        QTest::newRow("Delete") << "Command3";
        // clang-format on
    }
    void noticeOkayAlwaysLeadsToAFreshMenu()
    {
        QFETCH(QString, button);
        ShellFixture fixture;
        fixture.Start();
        Click(fixture, WindowName::MenuWindow, qPrintable(button));
        // This Command1 is the button on the notice, not the menu's button of the same name that
        // may have opened it. The menu was closed when the notice came up, so a menu found
        // afterwards has been opened anew.
        Click(fixture, WindowName::DishTypeNotice, "Command1");
        VerifyFreshMenu(fixture);
    }

    // Every way back to the menu gives a fresh one; the dish type's name
    // outlives it, its pattern does not.
    void everyWayBackGivesAFreshMenu_data()
    {
        // clang-format off
        QTest::addColumn<QString>("task");
        QTest::addColumn<WindowName>("window");
        QTest::addColumn<QString>("back");
        QTest::newRow("Add, Cancel") << "Command1" << WindowName::AddWindow << "Command2";
        // The first Command1 opens the add window from the menu, the second is the save button
        // inside that window.
        QTest::newRow("Add, Save Recipe") << "Command1" << WindowName::AddWindow << "Command1";
        QTest::newRow("Select, Close") << "Command2" << WindowName::SelectWindow << "Command2";
        QTest::newRow("Delete, Close") << "Command3" << WindowName::DeleteWindow << "Command2";
        // clang-format on
    }
    void everyWayBackGivesAFreshMenu()
    {
        QFETCH(QString, task);
        QFETCH(WindowName, window);
        QFETCH(QString, back);
        ShellFixture fixture;
        fixture.Start();
        Click(fixture, WindowName::MenuWindow, "Option4");
        Click(fixture, WindowName::MenuWindow, qPrintable(task));
        // The recipe name is typed in both rows that use the add window, so cancelling is tried
        // with an entry under way too.
        if (window == WindowName::AddWindow)
            QTest::keyClicks(fixture.Find<QWidget>(WindowName::AddWindow, "Text1"), QStringLiteral("Stew"));
        Click(fixture, window, qPrintable(back));
        VerifyFreshMenu(fixture);
        // VerifyFreshMenu has just found the pattern empty, while the name of the last choice is
        // still there.
        QCOMPARE(fixture.State().DishTypeName, QStringLiteral("Entrees"));
        // Straight on, without a new choice, the task buttons show the notice.
        Click(fixture, WindowName::MenuWindow, qPrintable(task));
        // The remembered name Entrees does not count as a choice. The task buttons must go by what
        // is chosen on the menu now, or this click would open the task window again.
        QCOMPARE(fixture.OpenWindows(), QList<WindowName>{WindowName::DishTypeNotice});
    }

    void quitEndsTheProgram()
    {
        ShellFixture fixture;
        fixture.Start();
        Click(fixture, WindowName::MenuWindow, "Option2");
        Click(fixture, WindowName::MenuWindow, "Command4");
        // Two separate facts are checked: the shell considers itself ended, and no window is left
        // behind on screen.
        QVERIFY(fixture.Shell().HasEnded());
        QCOMPARE(fixture.OpenWindows(), QList<WindowName>());
    }

    void quitAlsoClosesANoticeLeftOpen()
    {
        ShellFixture fixture;
        fixture.Start();
        Click(fixture, WindowName::MenuWindow, "Option2");
        Click(fixture, WindowName::MenuWindow, "Command3");
        // No file is named, so this click brings up the notice beside the delete window. The next
        // click closes the delete window and returns to the menu with the notice still up.
        Click(fixture, WindowName::DeleteWindow, "Command1");
        Click(fixture, WindowName::DeleteWindow, "Command2");
        // Shows that the case is really set up before quitting; without a notice left open the
        // rest would test no more than a plain quit. The comparison is sensitive to order, with
        // the menu ahead of the notice.
        QCOMPARE(fixture.OpenWindows(),
                 (QList<WindowName>{WindowName::MenuWindow, WindowName::NoFileNotice}));
        Click(fixture, WindowName::MenuWindow, "Command4");
        QVERIFY(fixture.Shell().HasEnded());
        QCOMPARE(fixture.OpenWindows(), QList<WindowName>());
    }

    void fileNoticeIsNeverOnScreenTwice()
    {
        ShellFixture fixture;
        fixture.Start();
        Click(fixture, WindowName::MenuWindow, "Option2");
        Click(fixture, WindowName::MenuWindow, "Command3");
        Click(fixture, WindowName::DeleteWindow, "Command1");
        QWidget* notice = fixture.Window(WindowName::NoFileNotice);
        QVERIFY(notice);
        // Asks for the notice again while it is up. The same widget must be found afterwards, so
        // the first notice has neither been replaced nor joined by another.
        Click(fixture, WindowName::DeleteWindow, "Command1");
        QCOMPARE(fixture.Window(WindowName::NoFileNotice), notice);
        // Counts the notices among all of Qt's top-level widgets and not through the fixture,
        // which hands out one window per name and so could not show a second one.
        int notices = 0;
        // Each widget adds 1 if all the conditions hold and 0 if not. The label is looked for
        // before its text is read, and && stops at the first failure, so a widget without a Label1
        // is passed over and not dereferenced.
        for (const QWidget* widget : QApplication::topLevelWidgets())
            notices += widget->isVisible() && widget->objectName() == QStringLiteral("Form9")
                && widget->findChild<QLabel*>(QStringLiteral("Label1"))
                && widget->findChild<QLabel*>(QStringLiteral("Label1"))
                       ->text()
                       .startsWith(QStringLiteral("You must choose a file"));
        QCOMPARE(notices, 1);
        QCOMPARE(fixture.OpenWindows(),
                 (QList<WindowName>{WindowName::DeleteWindow, WindowName::NoFileNotice}));
    }

    void fileNoticeOkayClosesOnlyTheNotice()
    {
        ShellFixture fixture;
        fixture.WriteFile(QStringLiteral("Tart.des"), "Tart\r\n\r\n\r\nDessert\r\n");
        fixture.Start();
        Click(fixture, WindowName::MenuWindow, "Option2");
        Click(fixture, WindowName::MenuWindow, "Command3");
        Click(fixture, WindowName::DeleteWindow, "Command1");
        auto* text = fixture.Find<TextBox>(WindowName::DeleteWindow, "Text1");
        // Typed while the notice is already up. The text serves as a marker: if answering the
        // notice rebuilt or reset the delete window, it would be gone.
        QTest::keyClicks(text, QStringLiteral("typed"));
        Click(fixture, WindowName::NoFileNotice, "Command1");
        QCOMPARE(fixture.OpenWindows(), QList<WindowName>{WindowName::DeleteWindow});
        QCOMPARE(text->Text(), QStringLiteral("typed"));
        // The file must still be listed, so answering the notice has deleted nothing.
        QCOMPARE(fixture.Find<FileListBox>(WindowName::DeleteWindow, "File1")->FileNames(),
                 QStringList{"Tart.des"});

        // After the delete window is gone, the notice still closes alone.
        text->clear();
        // With the text box empty again, no file is named and the notice comes up a second time.
        // The next click closes the delete window that the text pointer belongs to, so the pointer
        // is not used from there on.
        Click(fixture, WindowName::DeleteWindow, "Command1");
        Click(fixture, WindowName::DeleteWindow, "Command2");
        // Choosing Option1 replaces the Option2 picked at the start, so the checks at the end can
        // tell a menu left alone from one that was reset.
        Click(fixture, WindowName::MenuWindow, "Option1");
        Click(fixture, WindowName::NoFileNotice, "Command1");
        QCOMPARE(fixture.OpenWindows(), QList<WindowName>{WindowName::MenuWindow});
        // Unlike the notice for a dish type, this one must not give a fresh menu: both the pattern
        // and the chosen option stay as they were.
        QCOMPARE(fixture.State().DishPattern, QStringLiteral("*.app"));
        QCOMPARE(SelectedOptions(fixture), QStringList{"Option1"});
    }

    void menuCloseBoxEndsTheProgram()
    {
        ShellFixture fixture;
        fixture.Start();
        Click(fixture, WindowName::MenuWindow, "Option2");
        Click(fixture, WindowName::MenuWindow, "Command3");
        // Goes by way of the delete window first, so the close box is tried on a menu that has
        // been returned to and not on the one opened at the start.
        Click(fixture, WindowName::DeleteWindow, "Command2");
        // close() returns false when the window refuses the close event. The request still has to
        // end the program, which the checks after Settle confirm.
        QVERIFY(!fixture.Window(WindowName::MenuWindow)->close());
        // Click settles by itself, but close() was called directly, so it has to be done here.
        ShellFixture::Settle();
        QVERIFY(fixture.Shell().HasEnded());
        QCOMPARE(fixture.OpenWindows(), QList<WindowName>());
    }

    // Each notice is answered by Okay!, Enter or Space on it, or its close
    // box, and not by Esc: the one for a dish type leads to a fresh menu,
    // the one for a file leaves the delete window as it was.
    void noticesAreAnswered_data()
    {
        QTest::addColumn<WindowName>("notice");
        QTest::addColumn<Answer>("answer");
        // The windows expected to be open once the answer has taken effect, in the order
        // OpenWindows gives them.
        QTest::addColumn<QList<WindowName>>("after");
        // clang-format off
        const struct { const char* Tag; WindowName Notice; QList<WindowName> Closed; } notices[] = {
            {"Form7", WindowName::DishTypeNotice, {WindowName::MenuWindow}},
            {"Form9", WindowName::NoFileNotice, {WindowName::DeleteWindow}},
        };
        // Each way of answering, and whether it closes the notice. Esc is the one that must leave
        // it standing.
        const struct { const char* Tag; Answer Way; bool Closes; } answers[] = {
            {"Okay!", Answer::Okay, true},
            {"Enter", Answer::Enter, true},
            {"Space", Answer::Space, true},
            {"Esc", Answer::Esc, false},
            {"close box", Answer::CloseBox, true},
        };
        // clang-format on
        for (const auto& notice : notices) {
            // Crosses the two notices with the five answers, which makes ten rows.
            for (const auto& answer : answers) {
                // Starts from the windows left when the notice closes. For Esc the row is
                // adjusted: the dish type notice stands alone, since the menu is already gone,
                // while the file notice is added after the delete window that is still open behind
                // it.
                QList<WindowName> after = notice.Closed;
                if (!answer.Closes)
                    after = notice.Notice == WindowName::DishTypeNotice ? QList<WindowName>{notice.Notice}
                                                                        : after << notice.Notice;
                // Builds the row's name from both tags, for example "Form9, Esc", so that a
                // failure tells the notice and the answer apart.
                QTest::addRow("%s, %s", notice.Tag, answer.Tag) << notice.Notice << answer.Way << after;
            }
        }
    }
    void noticesAreAnswered()
    {
        QFETCH(WindowName, notice);
        QFETCH(Answer, answer);
        QFETCH(QList<WindowName>, after);
        ShellFixture fixture;
        // Open chooses Option1 on its way to the delete window, so the file has to end in .app to
        // be on the list that is checked at the end.
        fixture.WriteFile(QStringLiteral("Tart.app"), "Tart\r\n\r\n\r\nAppetizer\r\n");
        Open(fixture, notice);
        // The text can be typed only after Open, as the notice comes up because no file was named.
        if (notice == WindowName::NoFileNotice)
            QTest::keyClicks(fixture.Find<TextBox>(WindowName::DeleteWindow, "Text1"),
                             QStringLiteral("typed"));
        QWidget* okay = fixture.Find<QWidget>(notice, "Command1");
        // The button must have the focus as soon as the notice opens, or a user's Enter and Space
        // would not reach it. The keys below are sent to that same button.
        QCOMPARE(fixture.Window(notice)->focusWidget(), okay);
        switch (answer) {
        case Answer::Okay:
            QTest::mouseClick(okay, Qt::LeftButton);
            break;
        case Answer::Enter:
            QTest::keyClick(okay, Qt::Key_Return);
            break;
        case Answer::Space:
            QTest::keyClick(okay, Qt::Key_Space);
            break;
        case Answer::Esc:
            QTest::keyClick(okay, Qt::Key_Escape);
            break;
        case Answer::CloseBox:
            // Refused, and answered as Okay! is.
            QVERIFY(!fixture.Window(notice)->close());
            break;
        }
        // The answers are given straight to the widgets and not through Click, so the shell is
        // settled once here for all five.
        ShellFixture::Settle();
        QCOMPARE(fixture.OpenWindows(), after);
        // This holds for the dish type notice when it was closed. In the Esc rows and those of the
        // file notice there is no menu to check.
        if (after == QList<WindowName>{WindowName::MenuWindow})
            VerifyFreshMenu(fixture);
        // Checked for all five answers, Esc included: the typed text and the listed file must come
        // through unchanged.
        if (notice == WindowName::NoFileNotice) {
            QCOMPARE(fixture.Find<TextBox>(WindowName::DeleteWindow, "Text1")->Text(),
                     QStringLiteral("typed"));
            QCOMPARE(fixture.Find<FileListBox>(WindowName::DeleteWindow, "File1")->FileNames(),
                     QStringList{"Tart.app"});
        }
    }
};

// Every window's client area, in pixels at 96 DPI (15 twips a pixel), and
// every control against its design.
class MenuDesignTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void windowsStandWhereTheirDesignPutsThem_data()
    {
        // clang-format off
        QTest::addColumn<WindowName>("window");
        // Position and size without the window's frame. The controls below fit inside: the menu's
        // Label1 ends at 120 + 6855 = 6975 twips, or 465 pixels, within the width of 473, and at
        // 3600 + 735 = 4335 twips, or 289 pixels, within the height of 302.
        QTest::addColumn<QRect>("client");
        QTest::addColumn<QString>("caption");
        QTest::newRow("Form2") << WindowName::MenuWindow << QRect(141, 215, 473, 302) << "Larderwick Recipe File Menu";
        // The empty string is the expected caption: neither notice has a title.
        QTest::newRow("Form7") << WindowName::DishTypeNotice << QRect(141, 237, 446, 183) << QString();
        QTest::newRow("Form9") << WindowName::NoFileNotice << QRect(156, 261, 449, 189) << QString();
        // clang-format on
    }
    void windowsStandWhereTheirDesignPutsThem()
    {
        QFETCH(WindowName, window);
        QFETCH(QRect, client);
        QFETCH(QString, caption);
        ShellFixture fixture;
        Open(fixture, window);
        QWidget* form = fixture.Window(window);
        // geometry() leaves out the window frame, so it can be compared with the client rectangle
        // directly; pos() would include the frame.
        QCOMPARE(form->geometry(), client);
        // Equal minimum and maximum sizes are what keep the user from resizing the window.
        QCOMPARE(form->minimumSize(), client.size());
        QCOMPARE(form->maximumSize(), client.size());
        QCOMPARE(form->windowTitle(), caption);
        QCOMPARE(form->palette().color(QPalette::Window), QColor(0xFF, 0xFF, 0xFF));
        QVERIFY(!(form->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        QVERIFY(!form->windowIcon().isNull());
        // None of these three has a taskbar entry.
        QCOMPARE(form->windowFlags() & Qt::WindowType_Mask, Qt::Tool);
    }

    void controlsMatchTheirDesign_data()
    {
        // clang-format off
        QTest::addColumn<WindowName>("window");
        // Adds the column for the ControlDesign that stands second in each row and is fetched
        // below as design. It must come after the window column, since values are matched to
        // columns by position.
        AddDesignColumn();
        // Twips holds left, top, width and height, so {120, 120, 4575, 3375} is a frame at 8, 8 of
        // 305 by 225 pixels. An empty Parent places the control on the form itself.
        QTest::newRow("Frame1") << WindowName::MenuWindow
                            << ControlDesign{.Name = "Frame1", .Kind = ControlKind::Frame, .Parent = "", .Twips = {120, 120, 4575, 3375},
                                             .Caption = "Manage Recipes", .Family = "Liberation Mono", .Points = 12,
                                             .FontWeight = Weight::Bold, .TabIndex = 0, .Flags = DesignFlag::OnWhite};
        // Positions inside a frame are counted from that frame: 240, 360 is 16, 24 pixels into
        // Frame1. The four buttons start 720 twips apart and are 615 high, which leaves 105 twips,
        // or 7 pixels, between them.
        QTest::newRow("Command1") << WindowName::MenuWindow
                            << ControlDesign{.Name = "Command1", .Kind = ControlKind::CommandButton, .Parent = "Frame1", .Twips = {240, 360, 4095, 615},
                                             .Caption = "Add A Recipe", .Family = "Liberation Mono", .Points = 12,
                                             .FontWeight = Weight::Bold, .TabIndex = 1, .Flags = DesignFlag::OnWhite};
        QTest::newRow("Command2") << WindowName::MenuWindow
                            << ControlDesign{.Name = "Command2", .Kind = ControlKind::CommandButton, .Parent = "Frame1", .Twips = {240, 1080, 4095, 615},
                                             .Caption = "View/Edit A Recipe", .Family = "Liberation Mono", .Points = 12,
                                             .FontWeight = Weight::Bold, .TabIndex = 2, .Flags = DesignFlag::OnWhite};
        QTest::newRow("Command3") << WindowName::MenuWindow
                            << ControlDesign{.Name = "Command3", .Kind = ControlKind::CommandButton, .Parent = "Frame1", .Twips = {240, 1800, 4095, 615},
                                             .Caption = "Delete A Recipe", .Family = "Liberation Mono", .Points = 12,
                                             .FontWeight = Weight::Bold, .TabIndex = 3, .Flags = DesignFlag::OnWhite};
        QTest::newRow("Command4") << WindowName::MenuWindow
                            << ControlDesign{.Name = "Command4", .Kind = ControlKind::CommandButton, .Parent = "Frame1", .Twips = {240, 2520, 4095, 615},
                                             .Caption = "Quit", .Family = "Liberation Mono", .Points = 12,
                                             .FontWeight = Weight::Bold, .TabIndex = 4, .Flags = DesignFlag::OnWhite};
        QTest::newRow("Frame2") << WindowName::MenuWindow
                            << ControlDesign{.Name = "Frame2", .Kind = ControlKind::Frame, .Parent = "", .Twips = {4800, 120, 2175, 3375},
                                             .Caption = "Dish Type", .Family = "Liberation Mono", .Points = 12,
                                             .FontWeight = Weight::Bold, .TabIndex = 5, .Flags = DesignFlag::OnWhite};
        // The options are listed from top to bottom as they stand in Frame2. They start 360 twips
        // apart but are 375 high, so each reaches one pixel into the next.
        QTest::newRow("Option1") << WindowName::MenuWindow
                            << ControlDesign{.Name = "Option1", .Kind = ControlKind::OptionButton, .Parent = "Frame2", .Twips = {120, 360, 1935, 375},
                                             .Caption = "Appetizer", .Family = "Liberation Mono", .Points = 11.25,
                                             .FontWeight = Weight::Bold, .TabIndex = 6, .Flags = DesignFlag::OnWhite};
        // Second on screen but 13 in tab order: the position and the tab index are independent of
        // each other, and both have to be kept.
        QTest::newRow("Option7") << WindowName::MenuWindow
                            << ControlDesign{.Name = "Option7", .Kind = ControlKind::OptionButton, .Parent = "Frame2", .Twips = {120, 720, 1935, 375},
                                             .Caption = "Breads", .Family = "Liberation Mono", .Points = 11.25,
                                             .FontWeight = Weight::Bold, .TabIndex = 13, .Flags = DesignFlag::OnWhite};
        QTest::newRow("Option2") << WindowName::MenuWindow
                            << ControlDesign{.Name = "Option2", .Kind = ControlKind::OptionButton, .Parent = "Frame2", .Twips = {120, 1080, 1935, 375},
                                             .Caption = "Dessert", .Family = "Liberation Mono", .Points = 11.25,
                                             .FontWeight = Weight::Bold, .TabIndex = 7, .Flags = DesignFlag::OnWhite};
        QTest::newRow("Option3") << WindowName::MenuWindow
                            << ControlDesign{.Name = "Option3", .Kind = ControlKind::OptionButton, .Parent = "Frame2", .Twips = {120, 1440, 1935, 375},
                                             .Caption = "Drinks", .Family = "Liberation Mono", .Points = 11.25,
                                             .FontWeight = Weight::Bold, .TabIndex = 8, .Flags = DesignFlag::OnWhite};
        QTest::newRow("Option4") << WindowName::MenuWindow
                            << ControlDesign{.Name = "Option4", .Kind = ControlKind::OptionButton, .Parent = "Frame2", .Twips = {120, 1800, 1935, 375},
                                             .Caption = "Entrees", .Family = "Liberation Mono", .Points = 11.25,
                                             .FontWeight = Weight::Bold, .TabIndex = 9, .Flags = DesignFlag::OnWhite};
        QTest::newRow("Option6") << WindowName::MenuWindow
                            << ControlDesign{.Name = "Option6", .Kind = ControlKind::OptionButton, .Parent = "Frame2", .Twips = {120, 2160, 1935, 375},
                                             .Caption = "Ethnic", .Family = "Liberation Mono", .Points = 11.25,
                                             .FontWeight = Weight::Bold, .TabIndex = 12, .Flags = DesignFlag::OnWhite};
        QTest::newRow("Option5") << WindowName::MenuWindow
                            << ControlDesign{.Name = "Option5", .Kind = ControlKind::OptionButton, .Parent = "Frame2", .Twips = {120, 2520, 1935, 375},
                                             .Caption = "Side Dish", .Family = "Liberation Mono", .Points = 11.25,
                                             .FontWeight = Weight::Bold, .TabIndex = 10, .Flags = DesignFlag::OnWhite};
        QTest::newRow("Option8") << WindowName::MenuWindow
                            << ControlDesign{.Name = "Option8", .Kind = ControlKind::OptionButton, .Parent = "Frame2", .Twips = {120, 2880, 1935, 375},
                                             .Caption = "Vegetable", .Family = "Liberation Mono", .Points = 11.25,
                                             .FontWeight = Weight::Bold, .TabIndex = 14, .Flags = DesignFlag::OnWhite};
        // Its tab index of 11 falls between those of Option5 and Option6, which explains the gap
        // in the options' numbering.
        QTest::newRow("Label1") << WindowName::MenuWindow
                            << ControlDesign{.Name = "Label1", .Kind = ControlKind::Label, .Parent = "", .Twips = {120, 3600, 6855, 735},
                                             .Caption = "You must select a Dish Type before you select an option.", .Family = "Liberation Mono", .Points = 15.75,
                                             .FontWeight = Weight::Bold, .TabIndex = 11, .Flags = DesignFlag::OnWhite};
        // The tag names the form too, because both notices have a Label1 and a Command1 and the
        // row names should stay distinct. The two spaces before "Type" belong to the expected
        // caption.
        QTest::newRow("Form7 Label1") << WindowName::DishTypeNotice
                            << ControlDesign{.Name = "Label1", .Kind = ControlKind::Label, .Parent = "", .Twips = {120, 0, 6495, 1815},
                                             .Caption = "You must choose a  Type of Dish before continuing!", .Family = "Liberation Mono", .Points = 27.75,
                                             .FontWeight = Weight::Bold, .TabIndex = 0, .Flags = DesignFlag::Centred | DesignFlag::OnWhite};
        QTest::newRow("Form7 Command1") << WindowName::DishTypeNotice
                            << ControlDesign{.Name = "Command1", .Kind = ControlKind::CommandButton, .Parent = "", .Twips = {2160, 2040, 2415, 615},
                                             .Caption = "Okay!", .Family = "Liberation Sans", .Points = 12,
                                             .FontWeight = Weight::Bold, .TabIndex = 1, .Flags = DesignFlag::OnWhite};
        QTest::newRow("Form9 Label1") << WindowName::NoFileNotice
                            << ControlDesign{.Name = "Label1", .Kind = ControlKind::Label, .Parent = "", .Twips = {120, 120, 6495, 1815},
                                             .Caption = "You must choose a file to delete or choose Cancel", .Family = "Liberation Mono", .Points = 27,
                                             .FontWeight = Weight::Bold, .TabIndex = 0, .Flags = DesignFlag::Centred | DesignFlag::OnWhite};
        // The one control in this table without OnWhite: this button keeps the standard button
        // colour, as noticesDifferInTheirDetails also checks.
        QTest::newRow("Form9 Command1") << WindowName::NoFileNotice
                            << ControlDesign{.Name = "Command1", .Kind = ControlKind::CommandButton, .Parent = "", .Twips = {2160, 2160, 2415, 615},
                                             .Caption = "Okay!", .Family = "Liberation Sans", .Points = 12,
                                             .FontWeight = Weight::Bold, .TabIndex = 1, .Flags = DesignFlag::None};
        // clang-format on
    }
    void controlsMatchTheirDesign()
    {
        QFETCH(WindowName, window);
        QFETCH(ControlDesign, design);
        ShellFixture fixture;
        Open(fixture, window);
        CheckDesign(fixture, window, design);
    }

    void menuIsCourierNewBoldOnWhite()
    {
        ShellFixture fixture;
        Open(fixture, WindowName::MenuWindow);
        // All fifteen controls of the menu are gone through by name, so a missing one is reported
        // by that name.
        for (const char* name :
             {"Frame1", "Command1", "Command2", "Command3", "Command4", "Frame2", "Option1", "Option2",
              "Option3", "Option4", "Option5", "Label1", "Option6", "Option7", "Option8"}) {
            const QWidget* control = fixture.Find<QWidget>(WindowName::MenuWindow, name);
            QVERIFY2(control, name);
            // QFontInfo describes the font actually used for drawing, whereas font() merely
            // repeats what was asked for. Liberation Mono has the same character widths as Courier
            // New, so it is the family expected here.
            QCOMPARE(QFontInfo(control->font()).family(), QStringLiteral("Liberation Mono"));
            QVERIFY(QFontInfo(control->font()).bold());
            QVERIFY(!QFontInfo(control->font()).italic());
            // Buttons and frames may paint their background from different palette roles, so each
            // control is asked which role it uses.
            QCOMPARE(control->palette().color(control->backgroundRole()), QColor(0xFF, 0xFF, 0xFF));
        }
        const QLabel* label = fixture.Find<QLabel>(WindowName::MenuWindow, "Label1");
        QVERIFY(label->wordWrap());
        QVERIFY(label->alignment() & Qt::AlignLeft);
    }

    // The two notices are one form: red, centred, wrapped Courier New on
    // white; their message's slant and their button's colour set them apart.
    void noticesDifferInTheirDetails_data()
    {
        // clang-format off
        QTest::addColumn<WindowName>("notice");
        QTest::addColumn<bool>("italic");
        QTest::addColumn<QColor>("button");
        QTest::newRow("Form7") << WindowName::DishTypeNotice << true << QColor(0xFF, 0xFF, 0xFF);
        // The expected colour is read from the application's palette and not written out, so the
        // row follows the style in use. The table is filled while the tests run, when the
        // QApplication in main already exists.
        QTest::newRow("Form9") << WindowName::NoFileNotice << false << QApplication::palette().color(QPalette::Button);
        // clang-format on
    }
    void noticesDifferInTheirDetails()
    {
        QFETCH(WindowName, notice);
        QFETCH(bool, italic);
        QFETCH(QColor, button);
        ShellFixture fixture;
        Open(fixture, notice);
        const QLabel* label = fixture.Find<QLabel>(notice, "Label1");
        QCOMPARE(label->palette().color(QPalette::WindowText), QColor(0xC0, 0x00, 0x00));
        QVERIFY(label->alignment() & Qt::AlignHCenter);
        QVERIFY(label->wordWrap());
        // The slant is read from the font requested for the label, while the family on the next
        // line is that of the font really found.
        QCOMPARE(label->font().italic(), italic);
        QCOMPARE(QFontInfo(label->font()).family(), QStringLiteral("Liberation Mono"));
        const QWidget* okay = fixture.Find<QWidget>(notice, "Command1");
        QCOMPARE(okay->palette().color(QPalette::Button), button);
        QCOMPARE(QFontInfo(okay->font()).family(), QStringLiteral("Liberation Sans"));
    }
};

// Runs the two test classes one after the other in a single program and returns zero only if both
// pass.
int main(int argc, char* argv[])
{
    // Has to be created before any widget, and outlives both test objects.
    QApplication application(argc, argv);
    int failed = 0;
    {
        MenuTest test;
        // Or-ing the results lets the second class run even when the first has failed, and keeps
        // either failure in the exit code. The value is not a count: 1 and 2 failures give 3, but
        // 2 and 2 give 2.
        failed |= QTest::qExec(&test, argc, argv);
    }
    {
        MenuDesignTest test;
        failed |= QTest::qExec(&test, argc, argv);
    }
    return failed;
}

#include "test_menu.moc"
