#include "Form5.h"

#include "Icons.h"
#include "RecipeListing.h"
#include "WindowLook.h"

namespace larderwick {

using namespace toolkit;

Form5::Form5(Shell& shell)
    : Form({"Form5",
            QStringLiteral("Select A Recipe"),
            {2430, 2265, 5985, 5820},
            Taskbar::NotListed,
            White,
            WindowIcon(IconDesign::FilingDrawer)}),
      shell_(shell),
      Text1(this, "Text1", {120, 120, 4215, 390}, CourierNew(12), 0),
      File1(this, "File1", {120, 600, 4215, 4920}, CourierNew(12), 1, RecipeFileLister(shell.Store())),
      Command1(this, "Command1", QStringLiteral("Select"), {4560, 120, 1335, 975}, ButtonFont(), 2),
      Command2(this, "Command2", QStringLiteral("Close"), {4560, 1200, 1335, 975}, ButtonFont(), 3)
{
    SetCancelButton(&Command2);
    // Neither has a frame to be known by.
    Text1.setAccessibleName(QStringLiteral("Recipe file name"));
    File1.setAccessibleName(QStringLiteral("Recipe files"));
    connect(&Text1, &TextBox::Change, this, &Form5::Text1Change);
    connect(&File1, &FileListBox::Click, this, &Form5::File1Click);
    connect(&File1, &FileListBox::ReadFailed, this, &Form5::File1ReadFailed);
    connect(&File1, &FileListBox::ReadDone, this, &Form5::File1ReadDone);
    connect(&Command1, &CommandButton::Click, this, &Form5::Command1Click);
    connect(&Command2, &CommandButton::Click, this, &Form5::Command2Click);
}

bool Form5::Load()
{
    File1.SetPattern(shell_.State().DishPattern);
    return true;
}

void Form5::Text1Change()
{
    // The box always shows the list's choice, whatever is typed into it.
    Text1.SetText(File1.CurrentText());
}

void Form5::File1Click()
{
    File1.SetPattern(shell_.State().DishPattern);
    Text1.SetText(File1.CurrentText());
}

void Form5::File1ReadDone()
{
    // A read may take the chosen entry away, its file gone; the box follows
    // the list, as it does whatever changes it.
    Text1.SetText(File1.CurrentText());
}

void Form5::File1ReadFailed(const QString& reason)
{
    shell_.ShowFailure(ListingFailure(reason));
}

void Form5::Command1Click()
{
    AppState& state = shell_.State();
    // The box shows the chosen entry; the file is reached by the entry's
    // own name, which its shown text need not spell.
    state.RecipePath = Text1.Text().isEmpty() ? QString() : File1.CurrentFileName();
    if (state.RecipePath.isEmpty())
        return;
    if (!shell_.Show(WindowName::Form4)) {
        // The edit window could not read the file and has said why; the
        // list shows what the folder holds now.
        File1.ReRead();
        return;
    }
    shell_.Unload(this);
}

void Form5::Command2Click()
{
    shell_.Unload(this);
    shell_.Show(WindowName::Form2);
}

} // namespace larderwick
