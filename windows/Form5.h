#pragma once

#include "Shell.h"
#include "toolkit/Controls.h"
#include "toolkit/FileListBox.h"
#include "toolkit/Form.h"

namespace larderwick {

// Select a recipe: choose one of the dish type's recipe files to view and
// edit.
class Form5 : public toolkit::Form {
    Q_OBJECT
public:
    explicit Form5(Shell& shell);

    bool Load() override;
    void CloseBox() override { Command2Click(); }

private:
    void Text1Change();
    void File1Click();
    void File1ReadDone();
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
