#include "MenuWindow.h"

#include "Icons.h"
#include "WindowLook.h"

#include <algorithm>

namespace larderwick {

using namespace toolkit;

// In the design's order of the buttons, which is not the table's.
const std::array<MenuWindow::DishOption, DishTypeTable.size()> MenuWindow::DishOptions{{
    {&MenuWindow::appetizerOption, "Option1", 0, {120, 360, 1935, 375}, 6},
    {&MenuWindow::dessertOption, "Option2", 2, {120, 1080, 1935, 375}, 7},
    {&MenuWindow::drinksOption, "Option3", 3, {120, 1440, 1935, 375}, 8},
    {&MenuWindow::entreesOption, "Option4", 4, {120, 1800, 1935, 375}, 9},
    {&MenuWindow::sideDishOption, "Option5", 6, {120, 2520, 1935, 375}, 10},
    {&MenuWindow::ethnicOption, "Option6", 5, {120, 2160, 1935, 375}, 12},
    {&MenuWindow::breadsOption, "Option7", 1, {120, 720, 1935, 375}, 13},
    {&MenuWindow::vegetableOption, "Option8", 7, {120, 2880, 1935, 375}, 14},
}};

OptionButton MenuWindow::MakeOption(OptionButton MenuWindow::*button)
{
    const auto option = std::find_if(DishOptions.begin(), DishOptions.end(),
                                     [button](const DishOption& o) { return o.Button == button; });
    Q_ASSERT(option != DishOptions.end());
    return OptionButton(&dishTypeFrame, option->Name, DishTypeTable[option->Row].DisplayName, option->Place,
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
    connect(&addButton, &CommandButton::Click, this, &MenuWindow::AddClicked);
    connect(&viewEditButton, &CommandButton::Click, this, &MenuWindow::ViewEditClicked);
    connect(&deleteButton, &CommandButton::Click, this, &MenuWindow::DeleteClicked);
    connect(&quitButton, &CommandButton::Click, this, &MenuWindow::QuitClicked);

    for (const DishOption& option : DishOptions)
        connect(&(this->*option.Button), &OptionButton::Click, this,
                [this, row = option.Row] { DishTypeClicked(row); });
}

bool MenuWindow::Load()
{
    shell_.State().DishPattern.clear();
    return true;
}

void MenuWindow::DishTypeClicked(std::size_t row)
{
    const DishType& dishType = DishTypeTable[row];
    shell_.State().DishPattern = dishType.ListPattern;
    shell_.State().DishTypeName = dishType.DisplayName;
}

void MenuWindow::OpenTask(WindowName task)
{
    shell_.Show(shell_.State().DishPattern.isEmpty() ? WindowName::DishTypeNotice : task);
    shell_.Unload(this);
}

void MenuWindow::QuitClicked()
{
    shell_.Unload(this);
    shell_.End();
}

} // namespace larderwick
