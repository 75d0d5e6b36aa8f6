/*
 * Shows one red message and an Okay! button; the button and the close box both just unload the
 * window.
 */
#include "Form9.h"

#include "Icons.h"
#include "WindowLook.h"

namespace larderwick {

using namespace toolkit;

Form9::Form9(Shell& shell)
    : Form({"Form9",
            QString(),
            {2340, 3915, 6735, 2835},
            Taskbar::NotListed,
            White,
            WindowIcon(IconDesign::Exclamation)}),
      shell_(shell),
      Label1(this, "Label1", QStringLiteral("You must choose a file to delete or choose Cancel"),
             {120, 120, 6495, 1815}, CourierNew(27), 0, Qt::AlignHCenter, {NoticeRed, White}),
      Command1(this, "Command1", QStringLiteral("Okay!"), {2160, 2160, 2415, 615}, ButtonFont(), 1)
{
    connect(&Command1, &CommandButton::Click, this, &Form9::Command1Click);
}

void Form9::Command1Click()
{
    // No other window is shown in its place: Form6, which opens this notice, does not unload
    // itself when it does so.
    shell_.Unload(this);
}

} // namespace larderwick
