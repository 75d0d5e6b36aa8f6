#pragma once

#include "Shell.h"
#include "toolkit/Controls.h"
#include "toolkit/Form.h"

namespace larderwick {

// Notice beside the delete window: a file must be named to delete one.
class NoFileNotice : public toolkit::Form {
    Q_OBJECT
public:
    explicit NoFileNotice(Shell& shell);

    void CloseBox() override { OkayClicked(); }

private:
    void OkayClicked();

    Shell& shell_;

    toolkit::Label message;
    toolkit::CommandButton okayButton;
};

} // namespace larderwick
