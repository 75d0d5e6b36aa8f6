#pragma once

#include "Shell.h"
#include "toolkit/Controls.h"
#include "toolkit/Form.h"

namespace larderwick {

// Notice in the style of the others, saying what could not be done, why,
// and what to do. It stands beside the window it speaks for and closes
// by itself alone.
class FailureNotice : public toolkit::Form {
    Q_OBJECT
public:
    explicit FailureNotice(Shell& shell);

    bool Load() override;
    void CloseBox() override { OkayClicked(); }

private:
    void OkayClicked();

    Shell& shell_;

    toolkit::Label message;
    toolkit::CommandButton okayButton;
};

} // namespace larderwick
