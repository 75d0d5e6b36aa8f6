#include "Form2.h"

#include "DishTypes.h"
#include "Icons.h"
#include "WindowLook.h"

namespace larderwick {

using namespace toolkit;

Form2::Form2(Shell& shell)
    : Form({QStringLiteral("Larderwick Recipe File Menu"), {2115, 3225, 7095, 4530},
            Taskbar::NotListed, White, WindowIcon(IconDesign::IndexCard)}),
      shell_(shell),
      Frame1(this, "Frame1", QStringLiteral("Manage Recipes"), {120, 120, 4575, 3375}, CourierNew(12), 0, OnWhite),
      Command1(&Frame1, "Command1", QStringLiteral("Add A Recipe"), {240, 360, 4095, 615}, CourierNew(12), 1, OnWhite),
      Command2(&Frame1, "Command2", QStringLiteral("View/Edit A Recipe"), {240, 1080, 4095, 615}, CourierNew(12), 2, OnWhite),
      Command3(&Frame1, "Command3", QStringLiteral("Delete A Recipe"), {240, 1800, 4095, 615}, CourierNew(12), 3, OnWhite),
      Command4(&Frame1, "Command4", QStringLiteral("Quit"), {240, 2520, 4095, 615}, CourierNew(12), 4, OnWhite),
      Frame2(this, "Frame2", QStringLiteral("Dish Type"), {4800, 120, 2175, 3375}, CourierNew(12), 5, OnWhite),
      Option1(&Frame2, "Option1", QStringLiteral("Appetizer"), {120, 360, 1935, 375}, CourierNew(11.25), 6, OnWhite),
      Option2(&Frame2, "Option2", QStringLiteral("Dessert"), {120, 1080, 1935, 375}, CourierNew(11.25), 7, OnWhite),
      Option3(&Frame2, "Option3", QStringLiteral("Drinks"), {120, 1440, 1935, 375}, CourierNew(11.25), 8, OnWhite),
      Option4(&Frame2, "Option4", QStringLiteral("Entrees"), {120, 1800, 1935, 375}, CourierNew(11.25), 9, OnWhite),
      Option5(&Frame2, "Option5", QStringLiteral("Side Dish"), {120, 2520, 1935, 375}, CourierNew(11.25), 10, OnWhite),
      Label1(this, "Label1", QStringLiteral("You must select a Dish Type before you select an option."),
             {120, 3600, 6855, 735}, CourierNew(15.75), 11, Qt::AlignLeft, OnWhite),
      Option6(&Frame2, "Option6", QStringLiteral("Ethnic"), {120, 2160, 1935, 375}, CourierNew(11.25), 12, OnWhite),
      Option7(&Frame2, "Option7", QStringLiteral("Breads"), {120, 720, 1935, 375}, CourierNew(11.25), 13, OnWhite),
      Option8(&Frame2, "Option8", QStringLiteral("Vegetable"), {120, 2880, 1935, 375}, CourierNew(11.25), 14, OnWhite)
{
    connect(&Command1, &CommandButton::Click, this, &Form2::Command1Click);
    connect(&Command2, &CommandButton::Click, this, &Form2::Command2Click);
    connect(&Command3, &CommandButton::Click, this, &Form2::Command3Click);
    connect(&Command4, &CommandButton::Click, this, &Form2::Command4Click);

    // Each button's place in the dish type table, from which it takes its
    // pattern and name.
    const std::pair<OptionButton*, int> options[] = {
        {&Option1, 0}, {&Option7, 1}, {&Option2, 2}, {&Option3, 3},
        {&Option4, 4}, {&Option6, 5}, {&Option5, 6}, {&Option8, 7},
    };
    for (const auto& [option, row] : options)
        connect(option, &OptionButton::Click, this, [this, row = row] { OptionClick(row); });
}

bool Form2::Load()
{
    shell_.State().DishPattern.clear();
    return true;
}

void Form2::OptionClick(int row)
{
    const DishType& dishType = DishTypeTable[static_cast<std::size_t>(row)];
    shell_.State().DishPattern = dishType.ListPattern;
    shell_.State().DishTypeName = dishType.DisplayName;
}

void Form2::OpenTask(WindowName task)
{
    shell_.Show(shell_.State().DishPattern.isEmpty() ? WindowName::Form7 : task);
    shell_.Unload(this);
}

void Form2::Command4Click()
{
    shell_.Unload(this);
    shell_.End();
}

} // namespace larderwick
