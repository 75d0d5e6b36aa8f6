#pragma once

#include "Shell.h"
#include "toolkit/Controls.h"
#include "toolkit/Form.h"

namespace larderwick {

// Notice: a dish type must be chosen first. Leads back to a fresh menu.
class DishTypeNotice : public toolkit::Form {
    Q_OBJECT
public:
    explicit DishTypeNotice(Shell& shell);

    void CloseBox() override { OkayClicked(); }

private:
    void OkayClicked();

    Shell& shell_;

    toolkit::Label message;
    toolkit::CommandButton okayButton;
};

} // namespace larderwick
