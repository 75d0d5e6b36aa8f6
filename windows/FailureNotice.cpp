#include "FailureNotice.h"

#include "Icons.h"
#include "WindowLook.h"

namespace larderwick {

using namespace toolkit;

FailureNotice::FailureNotice(Shell& shell)
    : Form({"FailureNotice",
            QString(),
            {1800, 3300, 7200, 3000},
            Taskbar::NotListed,
            White,
            WindowIcon(IconDesign::Exclamation),
            WindowRole::Notice}),
      shell_(shell),
      message(this, "Label1", QString(), {120, 120, 6960, 2055}, CourierNew(12), 0, Qt::AlignHCenter,
              {NoticeRed, White}),
      okayButton(this, "Command1", QStringLiteral("Okay!"), {2400, 2280, 2415, 615}, ButtonFont(), 1)
{
    connect(&okayButton, &CommandButton::Click, this, &FailureNotice::OkayClicked);
}

bool FailureNotice::Load()
{
    // A reason may quote a name too long for one line; such a word is
    // shortened in its middle, so that the whole message shows.
    const QFontMetrics metrics(message.font());
    QStringList words = shell_.FailureText().split(u' ');
    for (QString& word : words) {
        if (metrics.horizontalAdvance(word) > message.width())
            word = metrics.elidedText(word, Qt::ElideMiddle, message.width());
    }
    message.SetCaption(words.join(u' '));
    // Announced with its whole message, even where the label shortens a word.
    setAccessibleName(shell_.FailureText());
    return true;
}

void FailureNotice::OkayClicked()
{
    shell_.Unload(this);
}

} // namespace larderwick
