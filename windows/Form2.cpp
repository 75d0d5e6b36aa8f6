/*
 * Runs the main menu, where a dish type is picked and then a task. An option button writes the
 * list pattern and name of its DishTypeTable row to the shell's state, where the task windows read
 * them. The add, view and delete buttons go through OpenTask, which leads to Form7 while no
 * pattern is set. Load clears the pattern, so a type has to be picked again after each load of the
 * menu.
 */
#include "Form2.h"

#include "Icons.h"
#include "WindowLook.h"

#include <algorithm>

namespace larderwick {

using namespace toolkit;

// In the design's order of the buttons, which is not the table's.
const std::array<Form2::DishOption, DishTypeTable.size()> Form2::DishOptions{{
    {&Form2::Option1, "Option1", 0, {120, 360, 1935, 375}, 6},
    {&Form2::Option2, "Option2", 2, {120, 1080, 1935, 375}, 7},
    {&Form2::Option3, "Option3", 3, {120, 1440, 1935, 375}, 8},
    {&Form2::Option4, "Option4", 4, {120, 1800, 1935, 375}, 9},
    {&Form2::Option5, "Option5", 6, {120, 2520, 1935, 375}, 10},
    {&Form2::Option6, "Option6", 5, {120, 2160, 1935, 375}, 12},
    {&Form2::Option7, "Option7", 1, {120, 720, 1935, 375}, 13},
    {&Form2::Option8, "Option8", 7, {120, 2880, 1935, 375}, 14},
}};

// Finds the button's entry by member pointer, which can be compared before the button itself
// exists. For Option7 the entry gives row 1, so it takes the second name in the table and sits at
// 720, between Option1 at 360 and Option2 at 1080. Frame2 is the parent and must be declared
// before the option buttons.
OptionButton Form2::MakeOption(OptionButton Form2::*button)
{
    const auto option = std::find_if(DishOptions.begin(), DishOptions.end(),
                                     [button](const DishOption& o) { return o.Button == button; });
    // A new option button needs its own entry in DishOptions; Q_ASSERT checks this in debug builds
    // only.
    Q_ASSERT(option != DishOptions.end());
    // Returned as a temporary so that it is built directly in the member: Qt widgets can be
    // neither copied nor moved.
    return OptionButton(&Frame2, option->Name, DishTypeTable[option->Row].DisplayName, option->Place,
                        CourierNew(11.25), option->TabIndex, OnWhite);
}

Form2::Form2(Shell& shell)
    : Form({"Form2",
            QStringLiteral("Larderwick Recipe File Menu"),
            {2115, 3225, 7095, 4530},
            Taskbar::NotListed,
            White,
            WindowIcon(IconDesign::IndexCard)}),
      shell_(shell),
      Frame1(this, "Frame1", QStringLiteral("Manage Recipes"), {120, 120, 4575, 3375}, CourierNew(12), 0,
             OnWhite),
      Command1(&Frame1, "Command1", QStringLiteral("Add A Recipe"), {240, 360, 4095, 615}, CourierNew(12), 1,
               OnWhite),
      Command2(&Frame1, "Command2", QStringLiteral("View/Edit A Recipe"), {240, 1080, 4095, 615},
               CourierNew(12), 2, OnWhite),
      Command3(&Frame1, "Command3", QStringLiteral("Delete A Recipe"), {240, 1800, 4095, 615}, CourierNew(12),
               3, OnWhite),
      Command4(&Frame1, "Command4", QStringLiteral("Quit"), {240, 2520, 4095, 615}, CourierNew(12), 4,
               OnWhite),
      Frame2(this, "Frame2", QStringLiteral("Dish Type"), {4800, 120, 2175, 3375}, CourierNew(12), 5,
             OnWhite),
      Option1(MakeOption(&Form2::Option1)),
      Option2(MakeOption(&Form2::Option2)),
      Option3(MakeOption(&Form2::Option3)),
      Option4(MakeOption(&Form2::Option4)),
      Option5(MakeOption(&Form2::Option5)),
      Label1(this, "Label1", QStringLiteral("You must select a Dish Type before you select an option."),
             {120, 3600, 6855, 735}, CourierNew(15.75), 11, Qt::AlignLeft, OnWhite),
      Option6(MakeOption(&Form2::Option6)),
      Option7(MakeOption(&Form2::Option7)),
      Option8(MakeOption(&Form2::Option8))
{
    connect(&Command1, &CommandButton::Click, this, &Form2::Command1Click);
    connect(&Command2, &CommandButton::Click, this, &Form2::Command2Click);
    connect(&Command3, &CommandButton::Click, this, &Form2::Command3Click);
    connect(&Command4, &CommandButton::Click, this, &Form2::Command4Click);

    // The row is captured by value, so each handler keeps the row of its own button: a click on
    // Option5 calls OptionClick(6).
    for (const DishOption& option : DishOptions)
        connect(&(this->*option.Button), &OptionButton::Click, this,
                [this, row = option.Row] { OptionClick(row); });
}

bool Form2::Load()
{
    // OpenTask tests only whether this is empty, so a pattern left from an earlier visit would let
    // a task open with no option picked.
    shell_.State().DishPattern.clear();
    return true;
}

void Form2::OptionClick(std::size_t row)
{
    const DishType& dishType = DishTypeTable[row];
    shell_.State().DishPattern = dishType.ListPattern;
    shell_.State().DishTypeName = dishType.DisplayName;
}

void Form2::OpenTask(WindowName task)
{
    // The pattern is read at the moment of the press, and the menu is unloaded whether the task or
    // Form7 was shown.
    shell_.Show(shell_.State().DishPattern.isEmpty() ? WindowName::Form7 : task);
    shell_.Unload(this);
}

void Form2::Command4Click()
{
    // The menu's close box comes here as well, so closing the menu has the same effect as Quit.
    shell_.Unload(this);
    shell_.End();
}

} // namespace larderwick
