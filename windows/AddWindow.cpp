#include "AddWindow.h"

#include "Icons.h"
#include "RecipeSaving.h"
#include "WindowLook.h"

namespace larderwick {

using namespace toolkit;

AddWindow::AddWindow(Shell& shell)
    : Form({"Form3",
            QStringLiteral("Add A Recipe"),
            {1725, 1200, 8040, 7155},
            Taskbar::Listed,
            White,
            WindowIcon(IconDesign::ClippedNote)}),
      shell_(shell),
      nameBox(this, "Text1", {240, 240, 4215, 450}, CourierNew(14.25), 0),
      ingredientsFrame(this, "Frame1", QStringLiteral("Ingredients"), {120, 840, 7815, 1695}, WindowFont(), 1,
                       OnWhite),
      nameFrame(this, "Frame2", QStringLiteral("Recipe Name"), {120, 0, 4455, 855}, WindowFont(), 2, OnWhite),
      ingredientsBox(&ingredientsFrame, "Text2", {120, 240, 7575, 1335}, CourierNew(12), 3),
      directionsFrame(this, "Frame3", QStringLiteral("Directions"), {120, 2640, 7815, 3735}, WindowFont(), 4,
                      OnWhite),
      directionsBox(&directionsFrame, "Text3", {120, 240, 7575, 3375}, CourierNew(12), 5),
      typeFrame(this, "Frame4", QStringLiteral("Type of Dish"), {4680, 0, 3255, 855}, WindowFont(), 6,
                OnWhite),
      saveButton(this, "Command1", QStringLiteral("Save Recipe"), {840, 6480, 2655, 495}, ButtonFont(), 7),
      cancelButton(this, "Command2", QStringLiteral("Cancel"), {4560, 6480, 2655, 495}, ButtonFont(), 8),
      typeBox(&typeFrame, "Text4", {120, 240, 3015, 495}, CourierNew(14.25), 9, Editing::Locked),
      drop_(
          this, {&nameBox, &ingredientsBox, &directionsBox}, {&typeBox},
          [this] { return FindByDisplayName(shell_.State().DishTypeName); },
          [this](const DroppedRecipe& dropped) { RecipeDropped(dropped); })
{
    SetDefaultButton(&saveButton);
    LimitInsertsToARecipeFile(ingredientsBox, shell_);
    LimitInsertsToARecipeFile(directionsBox, shell_);
    connect(&typeBox, &TextBox::Change, this, &AddWindow::TypeChanged);
    connect(&saveButton, &CommandButton::Click, this, &AddWindow::SaveClicked);
    connect(&cancelButton, &CommandButton::Click, this, &AddWindow::CancelClicked);
}

bool AddWindow::Load()
{
    typeBox.SetText(shell_.State().DishTypeName);
    return true;
}

void AddWindow::TypeChanged()
{
    // The box shows the dish type chosen on the menu, whatever reaches it.
    typeBox.SetText(shell_.State().DishTypeName);
}

void AddWindow::SaveClicked()
{
    AppState& state = shell_.State();
    const RecipeRecord record{.RecipeName = nameBox.Text(),
                              .Ingredients = ingredientsBox.Text(),
                              .Directions = directionsBox.Text(),
                              .TypeOfDish = typeBox.Text()};
    state.DishTypeName = record.TypeOfDish;

    // A refused save leaves the window as typed, writes nothing and keeps
    // DishPattern and RecipePath as they were.
    const Outcome<SavedRecipe> saved =
        SaveRecipe(shell_.Store(), record,
                   QStringLiteral("Cancel, choose a Dish Type on the menu and add the recipe again."));
    if (!saved) {
        shell_.ShowFailure(saved.Reason());
        return;
    }
    state.DishPattern = saved.Value().Extension;
    state.RecipePath = saved.Value().FileName;

    shell_.Unload(this);
    shell_.Show(WindowName::MenuWindow);
    // The recipe is on disk, so the window is gone as after any save; the
    // notice only says the save may not outlast a power cut.
    if (!saved.Value().Warning.isEmpty())
        shell_.ShowFailure(saved.Value().Warning);
}

// Only the three boxes the user types change; the dish type stays the menu's,
// and nothing is saved until "Save Recipe".
void AddWindow::RecipeDropped(const DroppedRecipe& dropped)
{
    if (dropped.What == DroppedRecipe::Kind::Recipe) {
        nameBox.SetText(dropped.Record.RecipeName);
        ingredientsBox.SetText(dropped.Record.Ingredients);
        directionsBox.SetText(dropped.Record.Directions);
    }
    if (!dropped.Notice.isEmpty())
        shell_.ShowFailure(dropped.Notice);
}

void AddWindow::CancelClicked()
{
    shell_.Unload(this);
    shell_.Show(WindowName::MenuWindow);
}

} // namespace larderwick
