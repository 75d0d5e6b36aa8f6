#include "Form6.h"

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

Form6::Form6(Shell& shell)
    : Form({"Form6",
            QStringLiteral("Delete A Recipe"),
            {2535, 2310, 6000, 5775},
            Taskbar::NotListed,
            White,
            WindowIcon(IconDesign::EraserPencil)}),
      shell_(shell),
      Text1(this, "Text1", {120, 120, 4215, 390}, CourierNew(12), 0),
      File1(this, "File1", {120, 720, 4215, 4920}, CourierNew(12), 1, RecipeFileLister(shell.Store())),
      Command1(this, "Command1", QStringLiteral("Delete"), {4440, 120, 1335, 975}, ButtonFont(), 2),
      Command2(this, "Command2", QStringLiteral("Close"), {4440, 1320, 1335, 975}, ButtonFont(), 3)
{
    SetCancelButton(&Command2);
    // Neither has a frame to be known by.
    Text1.setAccessibleName(QStringLiteral("Recipe file name"));
    File1.setAccessibleName(QStringLiteral("Recipe files"));
    connect(&File1, &FileListBox::Click, this, &Form6::File1Click);
    connect(&File1, &FileListBox::ReadFailed, this, &Form6::File1ReadFailed);
    connect(&Command1, &CommandButton::Click, this, &Form6::Command1Click);
    connect(&Command2, &CommandButton::Click, this, &Form6::Command2Click);
}

bool Form6::Load()
{
    Text1.SetText(File1.CurrentText());
    File1.SetPattern(shell_.State().DishPattern);
    return true;
}

void Form6::File1Click()
{
    File1.SetPattern(shell_.State().DishPattern);
    Text1.SetText(File1.CurrentText());
}

void Form6::File1ReadFailed(const QString& reason)
{
    shell_.ShowFailure(ListingFailure(reason));
}

void Form6::Command1Click()
{
    AppState& state = shell_.State();
    // While the box shows the chosen entry, that entry's own file goes,
    // whatever its name holds; a typed name is taken exactly as typed, and
    // by the rules for a name a user gives.
    const QString text = Text1.Text();
    const bool chosen = !text.isEmpty() && text == File1.CurrentText();
    state.RecipePath = chosen ? File1.CurrentFileName() : text;
    if (state.RecipePath.isEmpty()) {
        shell_.Show(WindowName::Form9);
    } else if (const Outcome<void> deleted = chosen
                   ? shell_.Store().DeleteRecipeFile(state.RecipePath, shell_.DeleteMode())
                   : DeleteTyped(shell_.Store(), state.RecipePath, shell_.DeleteMode());
               !deleted) {
        shell_.ShowFailure(QStringLiteral("The recipe file could not be deleted. %1 Choose the file "
                                          "from the list, or type its name exactly, and press "
                                          "Delete again.")
                               .arg(deleted.Reason()));
    } else {
        File1.Drop(state.RecipePath);
    }
    // The deleted file is out of the list now and the box takes the list's
    // choice now: a second press, or typing, meets them as this press left
    // them. The read brings in what else changed and leaves the box alone.
    File1.ReRead();
    Text1.SetText(File1.CurrentText());
}

void Form6::Command2Click()
{
    shell_.Unload(this);
    shell_.Show(WindowName::Form2);
}

} // namespace larderwick
