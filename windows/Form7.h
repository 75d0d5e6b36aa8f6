#pragma once

#include "Shell.h"
#include "toolkit/Controls.h"
#include "toolkit/Form.h"

namespace larderwick {

// Notice: a dish type must be chosen first. Leads back to a fresh menu.
class Form7 : public toolkit::Form {
    Q_OBJECT
public:
    explicit Form7(Shell& shell);

    void CloseBox() override { Command1Click(); }

private:
    void Command1Click();

    Shell& shell_;

    toolkit::Label Label1;
    toolkit::CommandButton Command1;
};

} // namespace larderwick
