#pragma once

#include "Shell.h"
#include "toolkit/Controls.h"
#include "toolkit/Form.h"

namespace larderwick {

// Notice beside the delete window: a file must be named to delete one.
class Form9 : public toolkit::Form {
    Q_OBJECT
public:
    explicit Form9(Shell& shell);

    void CloseBox() override { Command1Click(); }

private:
    void Command1Click();

    Shell& shell_;

    toolkit::Label Label1;
    toolkit::CommandButton Command1;
};

} // namespace larderwick
