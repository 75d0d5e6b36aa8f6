#pragma once

#include "Shell.h"
#include "toolkit/Controls.h"
#include "toolkit/FileListBox.h"
#include "toolkit/Form.h"

namespace larderwick {

// Delete a recipe: delete the file of the dish type whose name is chosen
// from the list or typed.
class Form6 : public toolkit::Form {
    Q_OBJECT
public:
    explicit Form6(Shell& shell);

    bool Load() override;
    void CloseBox() override { Command2Click(); }

private:
    void File1Click();
    void File1ReadFailed(const QString& reason);
    void Command1Click();
    void Command2Click();

    Shell& shell_;

    toolkit::TextBox Text1;
    toolkit::FileListBox File1;
    toolkit::CommandButton Command1;
    toolkit::CommandButton Command2;
};

} // namespace larderwick
