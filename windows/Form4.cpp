#include "Form4.h"

#include "DishTypes.h"
#include "Icons.h"
#include "RecipeStore.h"
#include "Windows.h"
#include "toolkit/Printing.h"

namespace larderwick {

using namespace toolkit;

namespace {

QFont Courier(qreal points)
{
    return DesignFont(QStringLiteral("Courier New"), points);
}

QFont ButtonFont()
{
    return DesignFont(QStringLiteral("MS Sans Serif"), 12);
}

// Frame captions take the window's own font.
QFont WindowFont()
{
    return QFont();
}

constexpr Colours OnWhite{QColor(), QColor(0xFF, 0xFF, 0xFF)};

QStringList DishTypeNames()
{
    QStringList names;
    for (const DishType& dishType : DishTypeTable)
        names.append(dishType.DisplayName);
    return names;
}

} // namespace

Form4::Form4(Shell& shell)
    : Form({QStringLiteral("Edit A Recipe"), {1875, 915, 8070, 7350}, Taskbar::Listed, White,
            WindowIcon(IconDesign::WritingHand)}),
      shell_(shell),
      Frame2(this, "Frame2", QStringLiteral("Recipe Name"), {120, 480, 4455, 855}, WindowFont(), 0, OnWhite),
      Frame4(this, "Frame4", QStringLiteral("Type of Dish"), {4680, 480, 3255, 855}, WindowFont(), 1, OnWhite),
      Combo1(&Frame4, "Combo1", {120, 240, 3015, 465}, Courier(15.75), 2, DishTypeNames()),
      Text1(this, "Text1", {240, 720, 4215, 450}, Courier(14.25), 3),
      Frame1(this, "Frame1", QStringLiteral("Ingredients"), {120, 1320, 7815, 1695}, WindowFont(), 4, OnWhite),
      Text2(&Frame1, "Text2", {120, 240, 7575, 1335}, Courier(9.75), 5),
      Frame3(this, "Frame3", QStringLiteral("Directions"), {120, 3000, 7815, 3735}, WindowFont(), 6, OnWhite),
      Text3(&Frame3, "Text3", {120, 240, 7575, 3375}, Courier(9.75), 7),
      Command1(this, "Command1", QStringLiteral("Save Recipe"), {120, 6840, 2535, 375}, ButtonFont(), 8),
      Command2(this, "Command2", QStringLiteral("Close"), {2760, 6840, 2535, 375}, ButtonFont(), 9),
      Command3(this, "Command3", QStringLiteral("Print Recipe"), {5400, 6840, 2535, 375}, ButtonFont(), 10),
      Label1(this, "Label1", QString(), {240, 120, 7695, 375}, DesignFont(QStringLiteral("Arial"), 15.75),
             11, Qt::AlignHCenter, OnWhite)
{
    SetDefaultButton(&Command1);
    connect(&Command1, &CommandButton::Click, this, &Form4::Command1Click);
    connect(&Command2, &CommandButton::Click, this, &Form4::Command2Click);
    connect(&Command3, &CommandButton::Click, this, &Form4::Command3Click);
}

bool Form4::Load()
{
    const AppState& state = shell_.State();
    Label1.setText(state.OwnerName + QStringLiteral("'s Recipes"));

    const Outcome<RecipeRecord> read = shell_.Store().ReadRecipe(state.RecipePath);
    if (!read) {
        // Nothing to show: the window does not open over an empty recipe.
        shell_.ShowFailure(QStringLiteral("The recipe could not be opened. %1 Choose another recipe "
                                          "from the list.")
                               .arg(read.Reason()));
        return false;
    }
    const RecipeRecord& record = read.Value();
    Text1.SetText(record.RecipeName);
    Text2.SetText(record.Ingredients);
    Text3.SetText(record.Directions);
    Combo1.SetText(record.TypeOfDish);
    return true;
}

void Form4::Command1Click()
{
    AppState& state = shell_.State();
    const RecipeRecord record{Text1.Text(), Text2.Text(), Text3.Text(), Combo1.Text()};

    // A refused save leaves the window as it stands, writes nothing and
    // keeps DishPattern and RecipePath as they were.
    const DishType* dishType = FindByDisplayName(record.TypeOfDish);
    if (!dishType) {
        shell_.ShowFailure(QStringLiteral("The recipe could not be saved: \"%1\" is not one of the "
                                          "dish types. Pick the Type of Dish from its list and save "
                                          "again.")
                               .arg(record.TypeOfDish));
        return;
    }
    const QString extension = dishType->Extension;
    const QString fileName = RecipeStore::RecipeFileName(record.RecipeName, extension);
    if (const Outcome<void> checked = RecipeStore::CheckFileName(fileName); !checked) {
        shell_.ShowFailure(QStringLiteral("The recipe could not be saved. %1 Change the recipe name "
                                          "and save again.")
                               .arg(checked.Reason()));
        return;
    }
    if (const Outcome<void> written = shell_.Store().WriteRecipe(fileName, record); !written) {
        shell_.ShowFailure(QStringLiteral("The recipe could not be saved. %1 Nothing was saved and "
                                          "the recipe is still here as it stands: put this right "
                                          "and save again.")
                               .arg(written.Reason()));
        return;
    }
    state.DishPattern = extension;
    state.RecipePath = fileName;
}

void Form4::Command2Click()
{
    shell_.Unload(this);
    shell_.Show(WindowName::Form2);
}

void Form4::Command3Click()
{
    if (const Outcome<void> printed = PrintWindowImage(*this); !printed)
        shell_.ShowFailure(QStringLiteral("The recipe could not be printed. %1").arg(printed.Reason()));
}

} // namespace larderwick
