#pragma once

#include "RecipeDrop.h"
#include "Shell.h"
#include "toolkit/Controls.h"
#include "toolkit/Form.h"

namespace larderwick {

// Add a recipe: type a new recipe of the dish type chosen on the menu and
// save it as a file of that dish type.
class Form3 : public toolkit::Form {
    Q_OBJECT
public:
    explicit Form3(Shell& shell);

    bool Load() override;
    void CloseBox() override { Command2Click(); }

private:
    void Text4Change();
    void Command1Click();
    void Command2Click();
    void RecipeDropped(const DroppedRecipe& dropped);

    Shell& shell_;

    toolkit::TextBox Text1;
    toolkit::Frame Frame1;
    toolkit::Frame Frame2;
    toolkit::MultiLineTextBox Text2;
    toolkit::Frame Frame3;
    toolkit::MultiLineTextBox Text3;
    toolkit::Frame Frame4;
    toolkit::CommandButton Command1;
    toolkit::CommandButton Command2;
    toolkit::TextBox Text4;

    // A recipe file or page dropped anywhere on the window fills it in.
    RecipeDropTarget drop_;
};

} // namespace larderwick
