#pragma once

#include "DishTypes.h"
#include "Shell.h"
#include "toolkit/Controls.h"
#include "toolkit/Form.h"

#include <array>
#include <cstddef>

namespace larderwick {

// The main menu: choose a dish type, then a task.
class Form2 : public toolkit::Form {
    Q_OBJECT
public:
    explicit Form2(Shell& shell);

    bool Load() override;
    void CloseBox() override { Command4Click(); }

private:
    // An option button of the dish type frame: the member, its design name,
    // the row of DishTypeTable it stands for (which gives its caption, list
    // pattern and name), and its place and tab index in the design.
    struct DishOption {
        toolkit::OptionButton Form2::*Button;
        const char* Name;
        std::size_t Row;
        toolkit::TwipsRect Place;
        int TabIndex;
    };
    static const std::array<DishOption, DishTypeTable.size()> DishOptions;
    toolkit::OptionButton MakeOption(toolkit::OptionButton Form2::*button);

    void OptionClick(std::size_t row);
    void OpenTask(WindowName task);
    void Command1Click() { OpenTask(WindowName::Form3); }
    void Command2Click() { OpenTask(WindowName::Form5); }
    void Command3Click() { OpenTask(WindowName::Form6); }
    void Command4Click();

    Shell& shell_;

    toolkit::Frame Frame1;
    toolkit::CommandButton Command1;
    toolkit::CommandButton Command2;
    toolkit::CommandButton Command3;
    toolkit::CommandButton Command4;
    toolkit::Frame Frame2;
    toolkit::OptionButton Option1;
    toolkit::OptionButton Option2;
    toolkit::OptionButton Option3;
    toolkit::OptionButton Option4;
    toolkit::OptionButton Option5;
    toolkit::Label Label1;
    toolkit::OptionButton Option6;
    toolkit::OptionButton Option7;
    toolkit::OptionButton Option8;
};

} // namespace larderwick
