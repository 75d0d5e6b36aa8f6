/*
 * Builds the main menu and turns its clicks into the dish type held in the Shell's state and the
 * next window to show. One table describes the option buttons, and a compile-time check, the
 * constructor and the click connections all read it. A click on an option stores that type's list
 * pattern and name; a task button then looks only at the pattern, which loading the menu empties,
 * to decide between its own window and the notice.
 */
#include "MenuWindow.h"

#include "Icons.h"
#include "WindowLook.h"

#include <algorithm>
#include <string_view>

namespace larderwick {

using namespace toolkit;

// In the design's order of the buttons, which is not the table's.
// clang-format off
constexpr std::array<MenuWindow::DishOption, DishTypeTable.size()> MenuWindow::DishOptions{{
    {&MenuWindow::appetizerOption, "Option1", &DishTypeOf("app"), {120, 360, 1935, 375},  6},
    {&MenuWindow::dessertOption,   "Option2", &DishTypeOf("des"), {120, 1080, 1935, 375}, 7},
    {&MenuWindow::drinksOption,    "Option3", &DishTypeOf("dri"), {120, 1440, 1935, 375}, 8},
    {&MenuWindow::entreesOption,   "Option4", &DishTypeOf("ent"), {120, 1800, 1935, 375}, 9},
    {&MenuWindow::sideDishOption,  "Option5", &DishTypeOf("sid"), {120, 2520, 1935, 375}, 10},
    {&MenuWindow::ethnicOption,    "Option6", &DishTypeOf("eth"), {120, 2160, 1935, 375}, 12},
    {&MenuWindow::breadsOption,    "Option7", &DishTypeOf("bre"), {120, 720, 1935, 375},  13},
    {&MenuWindow::vegetableOption, "Option8", &DishTypeOf("veg"), {120, 2880, 1935, 375}, 14},
}};
// clang-format on

// Every row has its button, its name and a dish type, and no two rows share
// any of them: a dish type added to the table without its option button
// fails here, not at start-up.
constexpr bool MenuWindow::EveryDishTypeHasOneOption()
{
    // The table has as many rows as there are dish types, so rows that all differ in type leave no
    // type out. With a ninth type and still eight rows written, the ninth would be zero-filled,
    // with a null Button, and could not pass.
    for (std::size_t i = 0; i < DishOptions.size(); ++i) {
        const DishOption& row = DishOptions[i];
        // A row left out has no button. Its dish type is not tested for
        // null: every row takes it from DishTypeOf, and a sanitizer build
        // (which keeps null checks) cannot compare an object's address with
        // null while compiling.
        if (!row.Button || !row.Name)
            return false;
        // Each pair is compared once, with j starting past i. string_view compares the names'
        // characters; comparing the pointers would not tell whether two names read the same.
        for (std::size_t j = i + 1; j < DishOptions.size(); ++j)
            if (DishOptions[j].Button == row.Button || DishOptions[j].Type == row.Type
                || std::string_view(DishOptions[j].Name) == row.Name)
                return false;
    }
    return true;
}

// Builds one option button from its row, found by the member pointer that identifies it. It runs
// while the members are being constructed, so dishTypeFrame, the parent, must stay declared ahead
// of the option buttons. The returned button is built directly in the member, with no copy or
// move, which a widget does not allow.
OptionButton MenuWindow::MakeOption(OptionButton MenuWindow::*button)
{
    const auto option = std::find_if(DishOptions.begin(), DishOptions.end(),
                                     [button](const DishOption& o) { return o.Button == button; });
    Q_ASSERT(option != DishOptions.end());
    return OptionButton(&dishTypeFrame, option->Name, option->Type->DisplayName, option->Place,
                        CourierNew(11.25), option->TabIndex, OnWhite);
}

MenuWindow::MenuWindow(Shell& shell)
    : Form({"Form2",
            QStringLiteral("Larderwick Recipe File Menu"),
            {2115, 3225, 7095, 4530},
            Taskbar::NotListed,
            White,
            WindowIcon(IconDesign::IndexCard)}),
      shell_(shell),
      tasksFrame(this, "Frame1", QStringLiteral("Manage Recipes"), {120, 120, 4575, 3375}, CourierNew(12), 0,
                 OnWhite),
      addButton(&tasksFrame, "Command1", QStringLiteral("Add A Recipe"), {240, 360, 4095, 615},
                CourierNew(12), 1, OnWhite),
      viewEditButton(&tasksFrame, "Command2", QStringLiteral("View/Edit A Recipe"), {240, 1080, 4095, 615},
                     CourierNew(12), 2, OnWhite),
      deleteButton(&tasksFrame, "Command3", QStringLiteral("Delete A Recipe"), {240, 1800, 4095, 615},
                   CourierNew(12), 3, OnWhite),
      quitButton(&tasksFrame, "Command4", QStringLiteral("Quit"), {240, 2520, 4095, 615}, CourierNew(12), 4,
                 OnWhite),
      dishTypeFrame(this, "Frame2", QStringLiteral("Dish Type"), {4800, 120, 2175, 3375}, CourierNew(12), 5,
                    OnWhite),
      appetizerOption(MakeOption(&MenuWindow::appetizerOption)),
      dessertOption(MakeOption(&MenuWindow::dessertOption)),
      drinksOption(MakeOption(&MenuWindow::drinksOption)),
      entreesOption(MakeOption(&MenuWindow::entreesOption)),
      sideDishOption(MakeOption(&MenuWindow::sideDishOption)),
      hintLabel(this, "Label1", QStringLiteral("You must select a Dish Type before you select an option."),
                {120, 3600, 6855, 735}, CourierNew(15.75), 11, Qt::AlignLeft, OnWhite),
      ethnicOption(MakeOption(&MenuWindow::ethnicOption)),
      breadsOption(MakeOption(&MenuWindow::breadsOption)),
      vegetableOption(MakeOption(&MenuWindow::vegetableOption))
{
    // Placed in a member function because the check is private to the class.
    static_assert(EveryDishTypeHasOneOption(),
                  "each dish type has one option button of its own, with its own design name");
    connect(&addButton, &CommandButton::Click, this, &MenuWindow::AddClicked);
    connect(&viewEditButton, &CommandButton::Click, this, &MenuWindow::ViewEditClicked);
    connect(&deleteButton, &CommandButton::Click, this, &MenuWindow::DeleteClicked);
    connect(&quitButton, &CommandButton::Click, this, &MenuWindow::QuitClicked);

    // The lambda keeps the dish type's address, so the entry must live as long as the window; a
    // constexpr table can only hold addresses of static objects, which do.
    for (const DishOption& option : DishOptions)
        connect(&(this->*option.Button), &OptionButton::Click, this,
                [this, type = option.Type] { DishTypeClicked(*type); });
}

bool MenuWindow::Load()
{
    // An empty pattern means that no dish type is chosen, so each load asks for a new choice.
    shell_.State().DishPattern.clear();
    return true;
}

void MenuWindow::DishTypeClicked(const DishType& type)
{
    shell_.State().DishPattern = type.ListPattern;
    shell_.State().DishTypeName = type.DisplayName;
}

void MenuWindow::OpenTask(WindowName task)
{
    // With no pattern, Add, View/Edit and Delete lead alike to the notice. The menu is unloaded in
    // both cases, after the pattern has been read.
    shell_.Show(shell_.State().DishPattern.isEmpty() ? WindowName::DishTypeNotice : task);
    shell_.Unload(this);
}

void MenuWindow::QuitClicked()
{
    shell_.Unload(this);
    shell_.End();
}

} // namespace larderwick
