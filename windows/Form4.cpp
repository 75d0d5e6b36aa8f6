/*
 * Lets the user change, save and print the recipe whose file name the shell's state holds in
 * RecipePath. Load copies the stored record into the boxes, and Command1Click gathers the boxes
 * into a new record for SaveRecipe. opened_ links the two: it carries the version from the last
 * read or successful save into the next save. Command2Click returns to Form2, the menu, while
 * saving and printing leave the window open.
 */
#include "Form4.h"

#include "DishTypes.h"
#include "Icons.h"
#include "RecipeSaving.h"
#include "WindowLook.h"
#include "toolkit/Printing.h"

namespace larderwick {

using namespace toolkit;

namespace {

// One name for each row of DishTypeTable, in the table's order, to fill Combo1.
QStringList DishTypeNames()
{
    QStringList names;
    for (const DishType& dishType : DishTypeTable)
        names.append(dishType.DisplayName);
    return names;
}

} // namespace

// Text2, Text3 and Combo1 are placed relative to their frames, so Text2 starts at 1320 + 240 =
// 1560 down the window, while Text1 is placed on the window itself, over Frame2. Each frame is
// declared before the box inside it: the box needs a finished parent, and as members are destroyed
// in reverse order it is gone before its frame, which would otherwise try to delete it.
Form4::Form4(Shell& shell)
    : Form({"Form4",
            QStringLiteral("Edit A Recipe"),
            {1875, 915, 8070, 7350},
            Taskbar::Listed,
            White,
            WindowIcon(IconDesign::WritingHand)}),
      shell_(shell),
      Frame2(this, "Frame2", QStringLiteral("Recipe Name"), {120, 480, 4455, 855}, WindowFont(), 0, OnWhite),
      Frame4(this, "Frame4", QStringLiteral("Type of Dish"), {4680, 480, 3255, 855}, WindowFont(), 1,
             OnWhite),
      Combo1(&Frame4, "Combo1", {120, 240, 3015, 465}, CourierNew(15.75), 2, DishTypeNames()),
      Text1(this, "Text1", {240, 720, 4215, 450}, CourierNew(14.25), 3),
      Frame1(this, "Frame1", QStringLiteral("Ingredients"), {120, 1320, 7815, 1695}, WindowFont(), 4,
             OnWhite),
      Text2(&Frame1, "Text2", {120, 240, 7575, 1335}, CourierNew(9.75), 5),
      Frame3(this, "Frame3", QStringLiteral("Directions"), {120, 3000, 7815, 3735}, WindowFont(), 6, OnWhite),
      Text3(&Frame3, "Text3", {120, 240, 7575, 3375}, CourierNew(9.75), 7),
      Command1(this, "Command1", QStringLiteral("Save Recipe"), {120, 6840, 2535, 375}, ButtonFont(), 8),
      Command2(this, "Command2", QStringLiteral("Close"), {2760, 6840, 2535, 375}, ButtonFont(), 9),
      Command3(this, "Command3", QStringLiteral("Print Recipe"), {5400, 6840, 2535, 375}, ButtonFont(), 10),
      Label1(this, "Label1", QString(), {240, 120, 7695, 375}, DesignFont(QStringLiteral("Arial"), 15.75), 11,
             Qt::AlignHCenter, OnWhite)
{
    SetDefaultButton(&Command1);
    LimitInsertsToARecipeFile(Text2, shell_);
    LimitInsertsToARecipeFile(Text3, shell_);
    connect(&Command1, &CommandButton::Click, this, &Form4::Command1Click);
    connect(&Command2, &CommandButton::Click, this, &Form4::Command2Click);
    connect(&Command3, &CommandButton::Click, this, &Form4::Command3Click);
}

// Form5 sets RecipePath just before it shows this window. When the result here is false, the
// failed Show makes Form5 read its list again and stay open.
bool Form4::Load()
{
    const AppState& state = shell_.State();
    Label1.SetCaption(state.OwnerName + QStringLiteral("'s Recipes"));

    const Outcome<OpenedRecipe> read = shell_.Store().OpenRecipe(state.RecipePath);
    if (!read) {
        // Nothing to show: the window does not open over an empty recipe.
        shell_.ShowFailure(QStringLiteral("The recipe could not be opened. %1 Choose another recipe "
                                          "from the list.")
                               .arg(read.Reason()));
        return false;
    }
    const RecipeRecord& record = read.Value().Record;
    // Kept along with the text it belongs to, for the first save to pass on.
    opened_ = read.Value().Version;
    Text1.SetText(record.RecipeName);
    Text2.SetText(record.Ingredients);
    Text3.SetText(record.Directions);
    Combo1.SetText(record.TypeOfDish);
    return true;
}

void Form4::Command1Click()
{
    AppState& state = shell_.State();
    const RecipeRecord record{.RecipeName = Text1.Text(),
                              .Ingredients = Text2.Text(),
                              .Directions = Text3.Text(),
                              .TypeOfDish = Combo1.Text()};

    // A refused save leaves the window as it stands, writes nothing and
    // keeps DishPattern and RecipePath as they were. RecipePath is the file
    // this window has open: the one it read, then the one it last saved.
    const Outcome<SavedRecipe> saved =
        SaveRecipe(shell_.Store(), record,
                   QStringLiteral("Pick the Type of Dish from its list and save again."), opened_);
    // Leaving here keeps opened_ unchanged too, so a retry is made against the same version as the
    // refused attempt.
    if (!saved) {
        shell_.ShowFailure(saved.Reason());
        return;
    }
    // The state takes the names the save reports, since the file written need not be the one that
    // was opened.
    state.DishPattern = saved.Value().Extension;
    state.RecipePath = saved.Value().FileName;
    // The file now holds this window's own text; keeping the older version would make the next
    // save compare against a state that this save replaced.
    opened_ = saved.Value().Version;
    if (!saved.Value().Warning.isEmpty())
        shell_.ShowFailure(saved.Value().Warning);
}

// Reached from the Close button and from the close box; edits made since the last save are not
// written.
void Form4::Command2Click()
{
    shell_.Unload(this);
    shell_.Show(WindowName::Form2);
}

void Form4::Command3Click()
{
    // The result is the reason for a failure, and empty when there is none, so the notice appears
    // only if printing failed.
    if (const QString failure = PrintWindowImage(*this); !failure.isEmpty())
        shell_.ShowFailure(QStringLiteral("The recipe could not be printed. %1").arg(failure));
}

} // namespace larderwick
