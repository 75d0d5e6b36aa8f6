#pragma once

#include "Shell.h"
#include "toolkit/Controls.h"
#include "toolkit/Form.h"

#include <optional>

namespace larderwick {

// What one of the design's two notices is made from: its design name and
// place, its red message with the message's place and font, the place and
// colours of its Okay! button, and the window shown once it is closed.
struct NoticeDesign {
    const char* Name;
    toolkit::TwipsRect Place;
    const char* Message;
    toolkit::TwipsRect MessagePlace;
    qreal Points;
    toolkit::FontSlant Slant;
    toolkit::TwipsRect OkayPlace;
    toolkit::Colours OkayColours;
    std::optional<WindowName> Then;
};

// A dish type must be chosen first; leads back to a fresh menu.
extern const NoticeDesign DishTypeNoticeDesign;
// Beside the delete window: a file must be named to delete one.
extern const NoticeDesign NoFileNoticeDesign;

// A message and its Okay! button, which, like the close box, closes the
// notice and shows the window its design names.
class Notice : public toolkit::Form {
    Q_OBJECT
public:
    Notice(Shell& shell, const NoticeDesign& design);

    void CloseBox() override { OkayClicked(); }

private:
    void OkayClicked();

    Shell& shell_;
    const std::optional<WindowName> then_;

    toolkit::Label message;
    toolkit::CommandButton okayButton;
};

} // namespace larderwick
