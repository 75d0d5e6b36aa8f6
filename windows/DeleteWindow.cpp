#include "DeleteWindow.h"

#include "Icons.h"
#include "RecipeListing.h"
#include "RecipeStore.h"
#include "WindowLook.h"

namespace larderwick {

using namespace toolkit;

namespace {

Outcome<void> DeleteTyped(const RecipeStore& store, const QString& fileName, Deleted mode)
{
    if (Outcome<void> checked = RecipeStore::CheckFileName(fileName); !checked)
        return checked;
    return store.DeleteRecipeFile(fileName, mode);
}

} // namespace

DeleteWindow::DeleteWindow(Shell& shell)
    : Form({"Form6",
            QStringLiteral("Delete A Recipe"),
            {2535, 2310, 6000, 5775},
            Taskbar::NotListed,
            White,
            WindowIcon(IconDesign::EraserPencil),
            WindowRole::Dialog}),
      shell_(shell),
      nameBox(this, "Text1", {120, 120, 4215, 390}, CourierNew(12), 0),
      fileList(this, "File1", {120, 720, 4215, 4920}, CourierNew(12), 1, RecipeFileLister(shell.Store())),
      deleteButton(this, "Command1", QStringLiteral("Delete"), {4440, 120, 1335, 975}, ButtonFont(), 2),
      closeButton(this, "Command2", QStringLiteral("Close"), {4440, 1320, 1335, 975}, ButtonFont(), 3)
{
    SetCancelButton(&closeButton);
    // Neither has a frame to be known by.
    nameBox.setAccessibleName(QStringLiteral("Recipe file name"));
    fileList.setAccessibleName(QStringLiteral("Recipe files"));
    connect(&fileList, &FileListBox::Click, this, &DeleteWindow::FileListClicked);
    connect(&fileList, &FileListBox::ReadFailed, this, &DeleteWindow::FileListReadFailed);
    connect(&deleteButton, &CommandButton::Click, this, &DeleteWindow::DeleteClicked);
    connect(&closeButton, &CommandButton::Click, this, &DeleteWindow::CloseClicked);
}

bool DeleteWindow::Load()
{
    nameBox.SetText(fileList.CurrentText());
    fileList.SetPattern(shell_.State().DishPattern);
    return true;
}

void DeleteWindow::FileListClicked()
{
    fileList.SetPattern(shell_.State().DishPattern);
    nameBox.SetText(fileList.CurrentText());
}

void DeleteWindow::FileListReadFailed(const QString& reason)
{
    shell_.ShowFailure(ListingFailure(reason));
}

void DeleteWindow::DeleteClicked()
{
    AppState& state = shell_.State();
    // While the box shows the chosen entry, that entry's own file goes,
    // whatever its name holds; a typed name is taken exactly as typed, and
    // by the rules for a name a user gives.
    const QString text = nameBox.Text();
    const bool chosen = !text.isEmpty() && text == fileList.CurrentText();
    state.RecipePath = chosen ? fileList.CurrentFileName() : text;
    if (state.RecipePath.isEmpty()) {
        shell_.Show(WindowName::NoFileNotice);
    } else if (const Outcome<void> deleted = chosen
                   ? shell_.Store().DeleteRecipeFile(state.RecipePath, shell_.DeleteMode())
                   : DeleteTyped(shell_.Store(), state.RecipePath, shell_.DeleteMode());
               !deleted) {
        shell_.ShowFailure(QStringLiteral("The recipe file could not be deleted. %1 Choose the file "
                                          "from the list, or type its name exactly, and press "
                                          "Delete again.")
                               .arg(deleted.Reason()));
    } else {
        fileList.Drop(state.RecipePath);
    }
    // The deleted file is out of the list now and the box takes the list's
    // choice now: a second press, or typing, meets them as this press left
    // them. The read brings in what else changed and leaves the box alone.
    fileList.ReRead();
    nameBox.SetText(fileList.CurrentText());
}

void DeleteWindow::CloseClicked()
{
    shell_.Unload(this);
    shell_.Show(WindowName::MenuWindow);
}

} // namespace larderwick
