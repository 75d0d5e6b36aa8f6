/*
 * Builds a notice from a NoticeDesign: the two constants supply what differs, and the constructor
 * what they share, such as the red message colour and the Okay! caption. Closing it unloads the
 * notice, then shows the follow-up window if the design has one.
 */
#include "Notice.h"

#include "Icons.h"
#include "WindowLook.h"

namespace larderwick {

using namespace toolkit;

// The extern declaration in Notice.h gives this constant external linkage; without it, a const at
// namespace scope would be local to this file.
const NoticeDesign DishTypeNoticeDesign{
    .Name = "Form7",
    .Place = {2115, 3555, 6690, 2745},
    .Message = "You must choose a  Type of Dish before continuing!",
    .MessagePlace = {120, 0, 6495, 1815},
    .Points = 27.75,
    .Slant = FontSlant::Italic,
    .OkayPlace = {2160, 2040, 2415, 615},
    .OkayColours = OnWhite,
    .Then = WindowName::MenuWindow,
};

const NoticeDesign NoFileNoticeDesign{
    .Name = "Form9",
    .Place = {2340, 3915, 6735, 2835},
    .Message = "You must choose a file to delete or choose Cancel",
    .MessagePlace = {120, 120, 6495, 1815},
    .Points = 27,
    .Slant = FontSlant::Upright,
    .OkayPlace = {2160, 2160, 2415, 615},
    .OkayColours = {},
    .Then = std::nullopt,
};

// The message is decoded as Latin-1, so a design's text must keep to those characters.
Notice::Notice(Shell& shell, const NoticeDesign& design)
    : Form({design.Name, QString(), design.Place, Taskbar::NotListed, White,
            WindowIcon(IconDesign::Exclamation), WindowRole::Notice}),
      shell_(shell),
      then_(design.Then),
      message(this, "Label1", QString::fromLatin1(design.Message), design.MessagePlace,
              CourierNew(design.Points, design.Slant), 0, Qt::AlignHCenter, {NoticeRed, White}),
      okayButton(this, "Command1", QStringLiteral("Okay!"), design.OkayPlace, ButtonFont(), 1,
                 design.OkayColours)
{
    // Announced with its message: the window has no title.
    setAccessibleName(message.text());
    connect(&okayButton, &CommandButton::Click, this, &Notice::OkayClicked);
}

void Notice::OkayClicked()
{
    // then_ and shell_ are members read after Unload, so the window must not be destroyed before
    // this handler returns.
    shell_.Unload(this);
    if (then_)
        shell_.Show(*then_);
}

} // namespace larderwick
