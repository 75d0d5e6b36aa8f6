/*
 * Walks the program to the Edit window with a user's own clicks, captures its state as one value
 * and presses the button under test. OpenEditOnApplePie has to come first, because the other
 * helpers look up controls of the Edit window. A picture taken before PressPrint and one taken
 * after it can then be compared with ==.
 */
#pragma once

// Opening a recipe in the Edit window and taking a picture of everything a
// print must leave as it was: the window's contents, AppState, the files.

#include "RecipeFixtures.h"
#include "WorkingWindowTests.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace larderwick::testing {

inline bool OpenEditOnApplePie(ShellFixture& fixture)
{
    fixture.WriteFile(QStringLiteral("Apple Pie.des"), ApplePieBytes);
    fixture.Start();
    if (!ChooseOnMenu(fixture, QStringLiteral("Dessert"), "Command2"))
        return false;
    if (!ClickEntry(fixture.Find<toolkit::FileListBox>(WindowName::SelectWindow, "File1"),
                    QStringLiteral("Apple Pie.des")))
        return false;
    QTest::mouseClick(fixture.Find<QPushButton>(WindowName::SelectWindow, "Command1"), Qt::LeftButton);
    ShellFixture::Settle();
    // The list must equal the Edit window alone, so a Select window still open also gives false.
    return fixture.OpenWindows() == QList<WindowName>{WindowName::EditWindow};
}

struct Picture {
    QStringList Texts;
    QStringList State;
    QMap<QString, QByteArray> Files;
    QList<WindowName> Windows;
    QRect Geometry;

    // Memberwise, so a field added to Picture joins the comparison by itself.
    friend bool operator==(const Picture&, const Picture&) = default;
};

inline Picture TakePicture(ShellFixture& fixture)
{
    const toolkit::Form* form = fixture.Window(WindowName::EditWindow);
    // The controls are dereferenced at once, so the Edit window must be open.
    return {{fixture.Find<QComboBox>(WindowName::EditWindow, "Combo1")->currentText(),
             fixture.Find<QLineEdit>(WindowName::EditWindow, "Text1")->text(),
             fixture.Find<QPlainTextEdit>(WindowName::EditWindow, "Text2")->toPlainText(),
             fixture.Find<QPlainTextEdit>(WindowName::EditWindow, "Text3")->toPlainText(),
             fixture.Find<QLabel>(WindowName::EditWindow, "Label1")->text()},
            AppStateFields(fixture.State()),
            Contents(fixture),
            fixture.OpenWindows(),
            form ? form->geometry() : QRect()};
}

inline void PressPrint(const ShellFixture& fixture)
{
    QTest::mouseClick(fixture.Find<QPushButton>(WindowName::EditWindow, "Command3"), Qt::LeftButton);
    ShellFixture::Settle();
}

} // namespace larderwick::testing
