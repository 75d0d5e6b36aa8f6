/*
 * Shows one red message and an Okay! button in a window with the notice role; the button and the
 * close box both unload it and show nothing else.
 */
#include "NoFileNotice.h"

#include "Icons.h"
#include "WindowLook.h"

namespace larderwick {

using namespace toolkit;

NoFileNotice::NoFileNotice(Shell& shell)
    : Form({"Form9",
            QString(),
            {2340, 3915, 6735, 2835},
            Taskbar::NotListed,
            White,
            WindowIcon(IconDesign::Exclamation),
            WindowRole::Notice}),
      shell_(shell),
      message(this, "Label1", QStringLiteral("You must choose a file to delete or choose Cancel"),
              {120, 120, 6495, 1815}, CourierNew(27), 0, Qt::AlignHCenter, {NoticeRed, White}),
      okayButton(this, "Command1", QStringLiteral("Okay!"), {2160, 2160, 2415, 615}, ButtonFont(), 1)
{
    // Announced with its message: the window has no title.
    setAccessibleName(message.text());
    connect(&okayButton, &CommandButton::Click, this, &NoFileNotice::OkayClicked);
}

void NoFileNotice::OkayClicked()
{
    // Only this window is unloaded; whoever opened the notice decides what stays open behind it.
    shell_.Unload(this);
}

} // namespace larderwick
