#pragma once

#include "Twips.h"

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QStringList>
#include <QWidget>

#include <optional>
#include <vector>

class QPushButton;

namespace larderwick::toolkit {

enum class Taskbar { Listed, NotListed };

// What kind of window assistive technology is told a window is: a main
// window, a dialog, or a notice, which it announces with its message.
enum class WindowRole { Frame, Dialog, Notice };

enum class FontWeight { Regular, Bold };
enum class FontSlant { Upright, Italic };

// A font by its design name, point size (fractions kept) and weight.
// "Courier New" and "Arial" resolve to their metric-compatible Liberation
// families; "MS Sans Serif" is not present on Linux and becomes Liberation Sans.
QFont DesignFont(const QString& family, qreal points, FontWeight weight = FontWeight::Bold,
                 FontSlant slant = FontSlant::Upright);

// One sentence for each design font that neither it nor its stand-in is
// there to draw, or for all of them when there are no fonts at all; empty
// when all is well. Needs the application object.
QStringList MissingFonts();

// A window's own font, which its controls take unless their design names
// another: "MS Sans Serif" 8 pt regular.
QFont WindowFont();

// The text colour on a background the design fixes, unless it names one:
// black, the original platform's window text.
inline const QColor FixedTextColour{0x00, 0x00, 0x00};

// What a window is made from: its design name (its objectName, so a reader
// or a test finds it by the name the design gives it), caption, client area
// on the screen in twips, whether it has a taskbar entry, its background
// colour, icon and role. Every window is fixed in size, with a close box and no
// minimise or maximise button.
struct WindowDesign {
    const char* Name;
    QString Caption;
    TwipsRect ClientArea;
    Taskbar TaskbarEntry;
    QColor Background;
    QIcon Icon;
    WindowRole Role = WindowRole::Frame;
};

// Base of every window. A subclass declares its controls as members in tab
// order, each made with its design; the base gathers them, sets the tab
// order, and gives the window its default and cancel buttons.
class Form : public QWidget {
    Q_OBJECT
public:
    explicit Form(const WindowDesign& design);

    // Runs once after the controls exist and before the window is visible.
    // Gives false when the window cannot open; it has then said why.
    virtual bool Load() { return true; }

    // What the title bar's close box does: the window's own way out.
    virtual void CloseBox() = 0;

    // Called by the controls as they are made.
    void AddControl(QWidget* control, int tabIndex);

    // Ties the controls together once all of them exist: tab order by tab
    // index, frames behind the controls drawn over them, key handling, and
    // the focus on the first control in tab order that can take it.
    void FinishDesign();

    // The button Enter presses in any text box (Ctrl+Enter types a new line
    // in a multi-line box), and the button Esc presses anywhere.
    void SetDefaultButton(QPushButton* button);
    void SetCancelButton(QPushButton* button);

    QWidget* FirstFocus() const;

    WindowRole Role() const { return role_; }

    // The tab index the design gave one of this window's controls, or none.
    std::optional<int> TabIndexOf(const QWidget* control) const;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct TabStop {
        QWidget* Control;
        int TabIndex;
    };
    std::vector<TabStop> controls_;
    WindowRole role_;
    QPushButton* defaultButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
};

} // namespace larderwick::toolkit
