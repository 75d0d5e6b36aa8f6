#pragma once

#include "RecipeDrop.h"
#include "Shell.h"
#include "toolkit/Controls.h"
#include "toolkit/Form.h"

namespace larderwick {

// Add a recipe: type a new recipe of the dish type chosen on the menu and
// save it as a file of that dish type.
class AddWindow : public toolkit::Form {
    Q_OBJECT
public:
    explicit AddWindow(Shell& shell);

    bool Load() override;
    void CloseBox() override { CancelClicked(); }

private:
    void TypeChanged();
    void SaveClicked();
    void CancelClicked();
    void RecipeDropped(const DroppedRecipe& dropped);

    Shell& shell_;

    toolkit::TextBox nameBox;
    toolkit::Frame ingredientsFrame;
    toolkit::Frame nameFrame;
    toolkit::MultiLineTextBox ingredientsBox;
    toolkit::Frame directionsFrame;
    toolkit::MultiLineTextBox directionsBox;
    toolkit::Frame typeFrame;
    toolkit::CommandButton saveButton;
    toolkit::CommandButton cancelButton;
    toolkit::TextBox typeBox;

    // A recipe file or page dropped anywhere on the window fills it in.
    RecipeDropTarget drop_;
};

} // namespace larderwick
