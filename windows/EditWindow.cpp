/*
 * Shows one stored recipe for editing, saves it and prints it. Load reads the file named by
 * RecipePath in the shell's state, fills the boxes and keeps the version it read in opened_. A
 * save hands the boxes' text and that version to SaveRecipe, then moves RecipePath, DishPattern
 * and opened_ on to the result, so that one save can follow another. RecipePath must therefore be
 * set before the window is shown.
 */
#include "EditWindow.h"

#include "DishTypes.h"
#include "Icons.h"
#include "RecipeSaving.h"
#include "WindowLook.h"
#include "toolkit/Printing.h"

namespace larderwick {

using namespace toolkit;

namespace {

// Takes the names from DishTypeTable in table order, so the choices in typeBox follow the table
// without an edit here.
QStringList DishTypeNames()
{
    QStringList names;
    for (const DishType& dishType : DishTypeTable)
        names.append(dishType.DisplayName);
    return names;
}

} // namespace

// nameBox is a child of the window and only lies over nameFrame, so its place counts from the
// window's corner. typeBox counts from its own frame: 480 + 240 puts its top at 720, level with
// nameBox. A frame must stay declared in the header before the box it holds, since members are
// built in that order.
EditWindow::EditWindow(Shell& shell)
    : Form({"Form4",
            QStringLiteral("Edit A Recipe"),
            {1875, 915, 8070, 7350},
            Taskbar::Listed,
            White,
            WindowIcon(IconDesign::WritingHand)}),
      shell_(shell),
      nameFrame(this, "Frame2", QStringLiteral("Recipe Name"), {120, 480, 4455, 855}, WindowFont(), 0,
                OnWhite),
      typeFrame(this, "Frame4", QStringLiteral("Type of Dish"), {4680, 480, 3255, 855}, WindowFont(), 1,
                OnWhite),
      typeBox(&typeFrame, "Combo1", {120, 240, 3015, 465}, CourierNew(15.75), 2, DishTypeNames()),
      nameBox(this, "Text1", {240, 720, 4215, 450}, CourierNew(14.25), 3),
      ingredientsFrame(this, "Frame1", QStringLiteral("Ingredients"), {120, 1320, 7815, 1695}, WindowFont(),
                       4, OnWhite),
      ingredientsBox(&ingredientsFrame, "Text2", {120, 240, 7575, 1335}, CourierNew(9.75), 5),
      directionsFrame(this, "Frame3", QStringLiteral("Directions"), {120, 3000, 7815, 3735}, WindowFont(), 6,
                      OnWhite),
      directionsBox(&directionsFrame, "Text3", {120, 240, 7575, 3375}, CourierNew(9.75), 7),
      saveButton(this, "Command1", QStringLiteral("Save Recipe"), {120, 6840, 2535, 375}, ButtonFont(), 8),
      closeButton(this, "Command2", QStringLiteral("Close"), {2760, 6840, 2535, 375}, ButtonFont(), 9),
      printButton(this, "Command3", QStringLiteral("Print Recipe"), {5400, 6840, 2535, 375}, ButtonFont(),
                  10),
      heading(this, "Label1", QString(), {240, 120, 7695, 375}, DesignFont(QStringLiteral("Arial"), 15.75),
              11, Qt::AlignHCenter, OnWhite)
{
    SetDefaultButton(&saveButton);
    LimitInsertsToARecipeFile(ingredientsBox, shell_);
    LimitInsertsToARecipeFile(directionsBox, shell_);
    connect(&saveButton, &CommandButton::Click, this, &EditWindow::SaveClicked);
    connect(&closeButton, &CommandButton::Click, this, &EditWindow::CloseClicked);
    connect(&printButton, &CommandButton::Click, this, &EditWindow::PrintClicked);
}

bool EditWindow::Load()
{
    const AppState& state = shell_.State();
    heading.SetCaption(state.OwnerName + QStringLiteral("'s Recipes"));

    const Outcome<OpenedRecipe> read = shell_.Store().OpenRecipe(state.RecipePath);
    if (!read) {
        // Nothing to show: the window does not open over an empty recipe.
        shell_.ShowFailure(QStringLiteral("The recipe could not be opened. %1 Choose another recipe "
                                          "from the list.")
                               .arg(read.Reason()));
        return false;
    }
    const RecipeRecord& record = read.Value().Record;
    // Has to come from the same read that fills the boxes: a version fetched later could belong to
    // text the user never saw.
    opened_ = read.Value().Version;
    nameBox.SetText(record.RecipeName);
    ingredientsBox.SetText(record.Ingredients);
    directionsBox.SetText(record.Directions);
    typeBox.SetText(record.TypeOfDish);
    return true;
}

void EditWindow::SaveClicked()
{
    AppState& state = shell_.State();
    const RecipeRecord record{.RecipeName = nameBox.Text(),
                              .Ingredients = ingredientsBox.Text(),
                              .Directions = directionsBox.Text(),
                              .TypeOfDish = typeBox.Text()};

    // A refused save leaves the window as it stands, writes nothing and
    // keeps DishPattern and RecipePath as they were. RecipePath is the file
    // this window has open: the one it read, then the one it last saved.
    const Outcome<SavedRecipe> saved =
        SaveRecipe(shell_.Store(), record,
                   QStringLiteral("Pick the Type of Dish from its list and save again."), opened_);
    if (!saved) {
        shell_.ShowFailure(saved.Reason());
        return;
    }
    // Both values come from the save's result and not from the earlier state, so the window
    // follows the recipe if the save put it in another file.
    state.DishPattern = saved.Value().Extension;
    state.RecipePath = saved.Value().FileName;
    // Without this, a second save would still present the version from before the first one.
    opened_ = saved.Value().Version;
    // A warning comes with a save that succeeded, so it is shown after the state has moved on and
    // does not undo it.
    if (!saved.Value().Warning.isEmpty())
        shell_.ShowFailure(saved.Value().Warning);
}

// The window's close box ends here too. Nothing is saved on the way out.
void EditWindow::CloseClicked()
{
    shell_.Unload(this);
    shell_.Show(WindowName::MenuWindow);
}

void EditWindow::PrintClicked()
{
    // An empty string means there is no failure to report. The window itself is passed, not a
    // RecipeRecord, and nothing is saved first.
    if (const QString failure = PrintWindowImage(*this); !failure.isEmpty())
        shell_.ShowFailure(QStringLiteral("The recipe could not be printed. %1").arg(failure));
}

} // namespace larderwick
