/*
 * Tells the user in large red type that a dish type must be chosen, and leads back to the menu
 * once the notice is dismissed.
 */
#include "DishTypeNotice.h"

#include "Icons.h"
#include "WindowLook.h"

namespace larderwick {

using namespace toolkit;

DishTypeNotice::DishTypeNotice(Shell& shell)
    : Form({"Form7",
            QString(),
            {2115, 3555, 6690, 2745},
            Taskbar::NotListed,
            White,
            WindowIcon(IconDesign::Exclamation),
            WindowRole::Notice}),
      shell_(shell),
      message(this, "Label1", QStringLiteral("You must choose a  Type of Dish before continuing!"),
              {120, 0, 6495, 1815}, CourierNew(27.75, FontSlant::Italic), 0, Qt::AlignHCenter,
              {NoticeRed, White}),
      okayButton(this, "Command1", QStringLiteral("Okay!"), {2160, 2040, 2415, 615}, ButtonFont(), 1,
                 {QColor(), White})
{
    // Announced with its message: the window has no title.
    setAccessibleName(message.text());
    connect(&okayButton, &CommandButton::Click, this, &DishTypeNotice::OkayClicked);
}

void DishTypeNotice::OkayClicked()
{
    // The notice is unloaded before the menu is shown. shell_ is read again through this object
    // afterwards, so the window has to outlive the Unload call.
    shell_.Unload(this);
    shell_.Show(WindowName::MenuWindow);
}

} // namespace larderwick
