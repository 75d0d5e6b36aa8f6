/*
 * Builds the common base of the program's windows: fixed-size frame, design fonts, tab order and
 * keyboard handling. The constructor sets up the bare window from its design, and controls then
 * register themselves through AddControl. FinishDesign must follow once they all exist, since it
 * sorts that list, links the tab order and installs the event filter on the children. From then on
 * key presses pass through eventFilter, which clicks the default or cancel button, while closing
 * is handed to the subclass's CloseBox.
 */
#include "Form.h"

#include "SharedPalettes.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFontInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QWindow>

#include <algorithm>

namespace larderwick::toolkit {

namespace {

struct StandIn {
    QLatin1StringView Design;
    QLatin1StringView Family;
};

// ResolvedFamily and MissingFonts both walk this table, so a new row changes font choice and the
// installation check together. Two designs may share a family: without Arial, MS Sans Serif and
// Liberation Sans, two sentences are reported.
constexpr StandIn StandIns[] = {
    {QLatin1StringView("Courier New"), QLatin1StringView("Liberation Mono")},
    {QLatin1StringView("Arial"), QLatin1StringView("Liberation Sans")},
    {QLatin1StringView("MS Sans Serif"), QLatin1StringView("Liberation Sans")},
};

// The match is exact and case-sensitive; a family not in the table passes through unchanged.
QString ResolvedFamily(const QString& family)
{
    for (const StandIn& standIn : StandIns) {
        if (family == standIn.Design)
            return standIn.Family;
    }
    return family;
}

// CustomizeWindowHint turns off the default title bar hints, so the ones wanted are named one by
// one and minimise and maximise stay absent.
Qt::WindowFlags FixedWindowFlags(Taskbar taskbar)
{
    // Utility windows are left out of the taskbar by desktop environments;
    // Qt offers no other portable way to ask for that.
    const Qt::WindowFlags type = taskbar == Taskbar::Listed ? Qt::Window : Qt::Tool;
    return type | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
        | Qt::WindowCloseButtonHint;
}

bool IsEnter(const QKeyEvent& key)
{
    return key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter;
}

bool IsTextInput(const QObject* object)
{
    return qobject_cast<const QLineEdit*>(object) || qobject_cast<const QPlainTextEdit*>(object)
        || qobject_cast<const QComboBox*>(object);
}

// A text box is known by the caption of the frame it stands in: the frame
// that holds it, or the one whose area it is drawn over.
QString CaptionOfFrameAround(const QWidget* control)
{
    if (const auto* frame = qobject_cast<const QGroupBox*>(control->parentWidget()))
        return frame->title();
    // Siblings' geometries share the parent's coordinates, so they compare without mapping. The
    // control must lie wholly inside the frame; overlapping it is not enough.
    const QRect area = control->geometry();
    for (const QGroupBox* frame :
         control->parentWidget()->findChildren<QGroupBox*>(Qt::FindDirectChildrenOnly)) {
        if (frame->geometry().contains(area))
            return frame->title();
    }
    return QString();
}

} // namespace

QFont DesignFont(const QString& family, qreal points, FontWeight weight, FontSlant slant)
{
    QFont font(ResolvedFamily(family));
    font.setPointSizeF(points);
    font.setBold(weight == FontWeight::Bold);
    font.setItalic(slant == FontSlant::Italic);
    return font;
}

QStringList MissingFonts()
{
    QStringList missing;
    // One family drawn for any row is enough to keep the per-font list; otherwise a single
    // sentence replaces it.
    bool anyFont = false;
    for (const StandIn& standIn : StandIns) {
        // The font system may give the design's own font for its stand-in;
        // with no font at all it names none.
        const QString drawn = QFontInfo(DesignFont(standIn.Design, 12)).family();
        anyFont = anyFont || !drawn.isEmpty();
        if (drawn.compare(standIn.Family, Qt::CaseInsensitive) == 0
            || drawn.compare(standIn.Design, Qt::CaseInsensitive) == 0)
            continue;
        const QString shown = drawn.isEmpty()
            ? QStringLiteral("shows as empty boxes")
            : QStringLiteral("is drawn in \"%1\" and may not fit its boxes").arg(drawn);
        missing.append(
            QStringLiteral("Neither \"%1\" nor %2, which stands in for it, is installed, so the windows' "
                           "text in it %3. Install %2 (Debian's fonts-liberation2).")
                .arg(standIn.Design, standIn.Family, shown));
    }
    if (!anyFont)
        return {QStringLiteral(
            "No fonts are installed, so the windows' text shows as empty boxes. Install Liberation "
            "Mono and Liberation Sans (Debian's fonts-liberation2), which stand in for the "
            "windows' \"Courier New\", \"Arial\" and \"MS Sans Serif\".")};
    return missing;
}

QFont WindowFont()
{
    return DesignFont(QStringLiteral("MS Sans Serif"), 8, FontWeight::Regular);
}

Form::Form(const WindowDesign& design)
    : QWidget(nullptr, FixedWindowFlags(design.TaskbarEntry)),
      role_(design.Role)
{
    InstallSharedPalettes();
    setObjectName(QLatin1StringView(design.Name));
    setFont(WindowFont());
    setWindowTitle(design.Caption);
    setWindowIcon(design.Icon);
    if (design.Background.isValid()) {
        QPalette palette = this->palette();
        palette.setColor(QPalette::Window, design.Background);
        palette.setColor(QPalette::WindowText, FixedTextColour);
        setPalette(palette);
        setAutoFillBackground(true);
    }
    // At 96 DPI a client area of {1725, 1200, 8040, 7155} twips becomes 536 by 477 pixels at (115,
    // 80).
    const QRect client = TwipsToPixels(design.ClientArea);
    setGeometry(client);
    setFixedSize(client.size());
    // For an empty title Qt shows the program's name; a blank one shows none.
    if (design.Caption.isEmpty()) {
        // winId() forces the native window into being; before that windowHandle() can be null. The
        // widget's own windowTitle() stays empty.
        winId();
        windowHandle()->setTitle(QStringLiteral(" "));
    }
}

void Form::AddControl(QWidget* control, int tabIndex)
{
    // Only the pointer is kept, not ownership. A control added after FinishDesign gets neither a
    // place in the tab order nor key handling.
    controls_.push_back({control, tabIndex});
}

void Form::FinishDesign()
{
    // Stable, so controls with equal tab indexes keep the order in which they were added.
    std::stable_sort(controls_.begin(), controls_.end(),
                     [](const TabStop& a, const TabStop& b) { return a.TabIndex < b.TabIndex; });
    QWidget* previous = nullptr;
    for (const TabStop& stop : controls_) {
        // Skipped controls leave no gap: the next focusable one is linked to the last focusable
        // one before it.
        if (stop.Control->focusPolicy() == Qt::NoFocus)
            continue;
        if (previous)
            setTabOrder(previous, stop.Control);
        previous = stop.Control;
    }
    for (const TabStop& stop : controls_) {
        if (qobject_cast<QGroupBox*>(stop.Control))
            stop.Control->lower();
        else if (IsTextInput(stop.Control) && stop.Control->accessibleName().isEmpty())
            stop.Control->setAccessibleName(CaptionOfFrameAround(stop.Control));
    }
    // The search is recursive, so boxes nested inside frames are filtered too.
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);
    if (QWidget* first = FirstFocus())
        first->setFocus(Qt::OtherFocusReason);
}

QWidget* Form::FirstFocus() const
{
    for (const TabStop& stop : controls_) {
        if (stop.Control->focusPolicy() != Qt::NoFocus && stop.Control->isEnabled())
            return stop.Control;
    }
    return nullptr;
}

std::optional<int> Form::TabIndexOf(const QWidget* control) const
{
    for (const TabStop& stop : controls_) {
        if (stop.Control == control)
            return stop.TabIndex;
    }
    return std::nullopt;
}

void Form::SetDefaultButton(QPushButton* button)
{
    defaultButton_ = button;
    // This only marks the button. The form is a plain QWidget, not a QDialog, so Enter is acted on
    // in eventFilter.
    button->setDefault(true);
}

void Form::SetCancelButton(QPushButton* button)
{
    cancelButton_ = button;
}

void Form::closeEvent(QCloseEvent* event)
{
    // The window itself decides what closing means; it unloads itself.
    event->ignore();
    CloseBox();
}

bool Form::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const auto& key = static_cast<const QKeyEvent&>(*event);
    // Enter on the numeric keypad carries KeypadModifier; left in, Ctrl with that key would fail
    // the exact comparison below.
    const Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeypadModifier;

    if (key.key() == Qt::Key_Escape && modifiers == Qt::NoModifier && cancelButton_) {
        cancelButton_->click();
        return true;
    }
    if (!IsEnter(key) || !IsTextInput(watched))
        return QWidget::eventFilter(watched, event);

    // A read-only box still swallows Ctrl+Enter, so the default button is not pressed. Inserting
    // through the cursor replaces any selected text.
    if (auto* box = qobject_cast<QPlainTextEdit*>(watched); box && modifiers == Qt::ControlModifier) {
        if (!box->isReadOnly())
            box->textCursor().insertText(QStringLiteral("\n"));
        return true;
    }
    // Without a default button Enter goes on to the box itself, which in an editable multi-line
    // box starts a new line.
    if (defaultButton_) {
        defaultButton_->click();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace larderwick::toolkit
