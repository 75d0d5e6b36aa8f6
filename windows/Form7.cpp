/*
 * Shows one red message and an Okay! button in a window without a title; the button and the close
 * box share a handler that goes back to Form2.
 */
#include "Form7.h"

#include "Icons.h"
#include "WindowLook.h"

namespace larderwick {

using namespace toolkit;

Form7::Form7(Shell& shell)
    : Form({"Form7",
            QString(),
            {2115, 3555, 6690, 2745},
            Taskbar::NotListed,
            White,
            WindowIcon(IconDesign::Exclamation)}),
      shell_(shell),
      Label1(this, "Label1", QStringLiteral("You must choose a  Type of Dish before continuing!"),
             {120, 0, 6495, 1815}, CourierNew(27.75, FontSlant::Italic), 0, Qt::AlignHCenter,
             {NoticeRed, White}),
      Command1(this, "Command1", QStringLiteral("Okay!"), {2160, 2040, 2415, 615}, ButtonFont(), 1,
               {QColor(), White})
{
    connect(&Command1, &CommandButton::Click, this, &Form7::Command1Click);
}

void Form7::Command1Click()
{
    // shell_ is read from this object again after Unload, so the window must not be destroyed
    // before the handler returns.
    shell_.Unload(this);
    shell_.Show(WindowName::Form2);
}

} // namespace larderwick
