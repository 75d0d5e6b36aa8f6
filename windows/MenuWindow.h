#pragma once

#include "DishTypes.h"
#include "Shell.h"
#include "toolkit/Controls.h"
#include "toolkit/Form.h"

#include <array>
#include <cstddef>

namespace larderwick {

// The main menu: choose a dish type, then a task.
class MenuWindow : public toolkit::Form {
    Q_OBJECT
public:
    explicit MenuWindow(Shell& shell);

    bool Load() override;
    void CloseBox() override { QuitClicked(); }

private:
    // An option button of the dish type frame: the member, its design name,
    // the dish type it stands for (which gives its caption, list pattern and
    // name), and its place and tab index in the design.
    struct DishOption {
        toolkit::OptionButton MenuWindow::*Button;
        const char* Name;
        const DishType* Type;
        toolkit::TwipsRect Place;
        int TabIndex;
    };
    // One row a dish type, checked while compiling.
    static const std::array<DishOption, DishTypeTable.size()> DishOptions;
    static constexpr bool EveryDishTypeHasOneOption();
    toolkit::OptionButton MakeOption(toolkit::OptionButton MenuWindow::*button);

    void DishTypeClicked(const DishType& type);
    void OpenTask(WindowName task);
    void AddClicked() { OpenTask(WindowName::AddWindow); }
    void ViewEditClicked() { OpenTask(WindowName::SelectWindow); }
    void DeleteClicked() { OpenTask(WindowName::DeleteWindow); }
    void QuitClicked();

    Shell& shell_;

    toolkit::Frame tasksFrame;
    toolkit::CommandButton addButton;
    toolkit::CommandButton viewEditButton;
    toolkit::CommandButton deleteButton;
    toolkit::CommandButton quitButton;
    toolkit::Frame dishTypeFrame;
    toolkit::OptionButton appetizerOption;
    toolkit::OptionButton dessertOption;
    toolkit::OptionButton drinksOption;
    toolkit::OptionButton entreesOption;
    toolkit::OptionButton sideDishOption;
    toolkit::Label hintLabel;
    toolkit::OptionButton ethnicOption;
    toolkit::OptionButton breadsOption;
    toolkit::OptionButton vegetableOption;
};

} // namespace larderwick
