#include "SelectWindow.h"

#include "Icons.h"
#include "RecipeListing.h"
#include "WindowLook.h"

namespace larderwick {

using namespace toolkit;

SelectWindow::SelectWindow(Shell& shell)
    : Form({"Form5",
            QStringLiteral("Select A Recipe"),
            {2430, 2265, 5985, 5820},
            Taskbar::NotListed,
            White,
            WindowIcon(IconDesign::FilingDrawer),
            WindowRole::Dialog}),
      shell_(shell),
      nameBox(this, "Text1", {120, 120, 4215, 390}, CourierNew(12), 0),
      fileList(this, "File1", {120, 600, 4215, 4920}, CourierNew(12), 1, RecipeFileLister(shell.Store())),
      selectButton(this, "Command1", QStringLiteral("Select"), {4560, 120, 1335, 975}, ButtonFont(), 2),
      closeButton(this, "Command2", QStringLiteral("Close"), {4560, 1200, 1335, 975}, ButtonFont(), 3)
{
    SetCancelButton(&closeButton);
    // Neither has a frame to be known by.
    nameBox.setAccessibleName(QStringLiteral("Recipe file name"));
    fileList.setAccessibleName(QStringLiteral("Recipe files"));
    connect(&nameBox, &TextBox::Change, this, &SelectWindow::NameChanged);
    connect(&fileList, &FileListBox::Click, this, &SelectWindow::FileListClicked);
    connect(&fileList, &FileListBox::ReadFailed, this, &SelectWindow::FileListReadFailed);
    connect(&fileList, &FileListBox::ReadDone, this, &SelectWindow::FileListRead);
    connect(&selectButton, &CommandButton::Click, this, &SelectWindow::SelectClicked);
    connect(&closeButton, &CommandButton::Click, this, &SelectWindow::CloseClicked);
}

bool SelectWindow::Load()
{
    fileList.SetPattern(shell_.State().DishPattern);
    return true;
}

void SelectWindow::NameChanged()
{
    // The box always shows the list's choice, whatever is typed into it.
    nameBox.SetText(fileList.CurrentText());
}

void SelectWindow::FileListClicked()
{
    fileList.SetPattern(shell_.State().DishPattern);
    nameBox.SetText(fileList.CurrentText());
}

void SelectWindow::FileListRead()
{
    // A read may take the chosen entry away, its file gone; the box follows
    // the list, as it does whatever changes it.
    nameBox.SetText(fileList.CurrentText());
}

void SelectWindow::FileListReadFailed(const QString& reason)
{
    shell_.ShowFailure(ListingFailure(reason));
}

void SelectWindow::SelectClicked()
{
    AppState& state = shell_.State();
    // The box shows the chosen entry; the file is reached by the entry's
    // own name, which its shown text need not spell.
    state.RecipePath = nameBox.Text().isEmpty() ? QString() : fileList.CurrentFileName();
    if (state.RecipePath.isEmpty())
        return;
    if (!shell_.Show(WindowName::EditWindow)) {
        // The edit window could not read the file and has said why; the
        // list shows what the folder holds now.
        fileList.ReRead();
        return;
    }
    shell_.Unload(this);
}

void SelectWindow::CloseClicked()
{
    shell_.Unload(this);
    shell_.Show(WindowName::MenuWindow);
}

} // namespace larderwick
