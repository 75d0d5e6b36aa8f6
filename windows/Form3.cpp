#include "Form3.h"

#include "Icons.h"
#include "RecipeSaving.h"
#include "WindowLook.h"

namespace larderwick {

using namespace toolkit;

Form3::Form3(Shell& shell)
    : Form({"Form3",
            QStringLiteral("Add A Recipe"),
            {1725, 1200, 8040, 7155},
            Taskbar::Listed,
            White,
            WindowIcon(IconDesign::ClippedNote)}),
      shell_(shell),
      Text1(this, "Text1", {240, 240, 4215, 450}, CourierNew(14.25), 0),
      Frame1(this, "Frame1", QStringLiteral("Ingredients"), {120, 840, 7815, 1695}, WindowFont(), 1, OnWhite),
      Frame2(this, "Frame2", QStringLiteral("Recipe Name"), {120, 0, 4455, 855}, WindowFont(), 2, OnWhite),
      Text2(&Frame1, "Text2", {120, 240, 7575, 1335}, CourierNew(12), 3),
      Frame3(this, "Frame3", QStringLiteral("Directions"), {120, 2640, 7815, 3735}, WindowFont(), 4, OnWhite),
      Text3(&Frame3, "Text3", {120, 240, 7575, 3375}, CourierNew(12), 5),
      Frame4(this, "Frame4", QStringLiteral("Type of Dish"), {4680, 0, 3255, 855}, WindowFont(), 6, OnWhite),
      Command1(this, "Command1", QStringLiteral("Save Recipe"), {840, 6480, 2655, 495}, ButtonFont(), 7),
      Command2(this, "Command2", QStringLiteral("Cancel"), {4560, 6480, 2655, 495}, ButtonFont(), 8),
      Text4(&Frame4, "Text4", {120, 240, 3015, 495}, CourierNew(14.25), 9, Editing::Locked),
      drop_(
          this, {&Text1, &Text2, &Text3}, {&Text4},
          [this] { return FindByDisplayName(shell_.State().DishTypeName); },
          [this](const DroppedRecipe& dropped) { RecipeDropped(dropped); })
{
    SetDefaultButton(&Command1);
    LimitInsertsToARecipeFile(Text2, shell_);
    LimitInsertsToARecipeFile(Text3, shell_);
    connect(&Text4, &TextBox::Change, this, &Form3::Text4Change);
    connect(&Command1, &CommandButton::Click, this, &Form3::Command1Click);
    connect(&Command2, &CommandButton::Click, this, &Form3::Command2Click);
}

bool Form3::Load()
{
    Text4.SetText(shell_.State().DishTypeName);
    return true;
}

void Form3::Text4Change()
{
    // The box shows the dish type chosen on the menu, whatever reaches it.
    Text4.SetText(shell_.State().DishTypeName);
}

void Form3::Command1Click()
{
    AppState& state = shell_.State();
    const RecipeRecord record{.RecipeName = Text1.Text(),
                              .Ingredients = Text2.Text(),
                              .Directions = Text3.Text(),
                              .TypeOfDish = Text4.Text()};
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
    shell_.Show(WindowName::Form2);
    // The recipe is on disk, so the window is gone as after any save; the
    // notice only says the save may not outlast a power cut.
    if (!saved.Value().Warning.isEmpty())
        shell_.ShowFailure(saved.Value().Warning);
}

// Only the three boxes the user types change; the dish type stays the menu's,
// and nothing is saved until "Save Recipe".
void Form3::RecipeDropped(const DroppedRecipe& dropped)
{
    if (dropped.What == DroppedRecipe::Kind::Recipe) {
        Text1.SetText(dropped.Record.RecipeName);
        Text2.SetText(dropped.Record.Ingredients);
        Text3.SetText(dropped.Record.Directions);
    }
    if (!dropped.Notice.isEmpty())
        shell_.ShowFailure(dropped.Notice);
}

void Form3::Command2Click()
{
    shell_.Unload(this);
    shell_.Show(WindowName::Form2);
}

} // namespace larderwick
