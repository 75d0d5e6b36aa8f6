#pragma once

#include "RecipeStore.h"
#include "Shell.h"
#include "toolkit/Controls.h"
#include "toolkit/Form.h"

namespace larderwick {

// Edit a recipe: show the file named by RecipePath, change, save and print
// it. The window stays open after saving and printing.
class Form4 : public toolkit::Form {
    Q_OBJECT
public:
    explicit Form4(Shell& shell);

    bool Load() override;
    void CloseBox() override { Command2Click(); }

private:
    void Command1Click();
    void Command2Click();
    void Command3Click();

    Shell& shell_;
    // The file as this window read it, then as it last saved it, so a save
    // knows another program's version from its own.
    RecipeFileVersion opened_;

    toolkit::Frame Frame2;
    toolkit::Frame Frame4;
    toolkit::ComboBox Combo1;
    toolkit::TextBox Text1;
    toolkit::Frame Frame1;
    toolkit::MultiLineTextBox Text2;
    toolkit::Frame Frame3;
    toolkit::MultiLineTextBox Text3;
    toolkit::CommandButton Command1;
    toolkit::CommandButton Command2;
    toolkit::CommandButton Command3;
    toolkit::Label Label1;
};

} // namespace larderwick
