#pragma once

#include "RecipeStore.h"
#include "Shell.h"
#include "toolkit/Controls.h"
#include "toolkit/Form.h"

namespace larderwick {

// Edit a recipe: show the file named by RecipePath, change, save and print
// it. The window stays open after saving and printing.
class EditWindow : public toolkit::Form {
    Q_OBJECT
public:
    explicit EditWindow(Shell& shell);

    bool Load() override;
    void CloseBox() override { CloseClicked(); }

private:
    void SaveClicked();
    void CloseClicked();
    void PrintClicked();

    Shell& shell_;
    // The file as this window read it, then as it last saved it, so a save
    // knows another program's version from its own.
    RecipeFileVersion opened_;

    toolkit::Frame nameFrame;
    toolkit::Frame typeFrame;
    toolkit::ComboBox typeBox;
    toolkit::TextBox nameBox;
    toolkit::Frame ingredientsFrame;
    toolkit::MultiLineTextBox ingredientsBox;
    toolkit::Frame directionsFrame;
    toolkit::MultiLineTextBox directionsBox;
    toolkit::CommandButton saveButton;
    toolkit::CommandButton closeButton;
    toolkit::CommandButton printButton;
    toolkit::Label heading;
};

} // namespace larderwick
