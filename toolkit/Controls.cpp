#include "Controls.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>
#include <QtMath>

namespace larderwick::toolkit {

namespace {

void ApplyColours(QWidget* control, const Colours& colours)
{
    if (!colours.Foreground.isValid() && !colours.Background.isValid())
        return;
    QPalette palette = control->palette();
    if (colours.Foreground.isValid()) {
        for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
            palette.setColor(role, colours.Foreground);
    }
    if (colours.Background.isValid()) {
        for (const QPalette::ColorRole role : {QPalette::Window, QPalette::Button, QPalette::Base})
            palette.setColor(role, colours.Background);
        control->setAutoFillBackground(true);
    }
    control->setPalette(palette);
}

} // namespace

void DesignControl(QWidget* control, const char* name, TwipsRect place, const QFont& font, int tabIndex)
{
    control->setObjectName(QLatin1StringView(name));
    control->setGeometry(TwipsToPixels(place));
    control->setFont(font);
    auto* form = qobject_cast<Form*>(control->window());
    Q_ASSERT(form);
    form->AddControl(control, tabIndex);
}

Frame::Frame(QWidget* parent, const char* name, const QString& caption, TwipsRect place,
             const QFont& font, int tabIndex, Colours colours)
    : QGroupBox(caption, parent)
{
    DesignControl(this, name, place, font, tabIndex);
    setFocusPolicy(Qt::NoFocus);
    ApplyColours(this, colours);
    setAutoFillBackground(false);
}

void Frame::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QFontMetrics metrics(font());
    const QRect border = rect().adjusted(0, metrics.height() / 2, -1, -1);
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawRect(border.adjusted(0, 0, -1, -1));
    painter.setPen(palette().color(QPalette::Light));
    painter.drawRect(border.adjusted(1, 1, 0, 0));
    if (title().isEmpty())
        return;
    const int indent = metrics.averageCharWidth();
    const QRect caption(indent, 0, metrics.horizontalAdvance(title()) + indent, metrics.height());
    painter.fillRect(caption, palette().color(QPalette::Window));
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(caption, Qt::AlignCenter | Qt::TextSingleLine, title());
}

CommandButton::CommandButton(QWidget* parent, const char* name, const QString& caption,
                             TwipsRect place, const QFont& font, int tabIndex, Colours colours)
    : QPushButton(caption, parent)
{
    DesignControl(this, name, place, font, tabIndex);
    // Enter on a focused button presses it, as Space does.
    setAutoDefault(true);
    ApplyColours(this, colours);
    connect(this, &QPushButton::clicked, this, &CommandButton::Click);
}

OptionButton::OptionButton(QWidget* parent, const char* name, const QString& caption,
                           TwipsRect place, const QFont& font, int tabIndex, Colours colours)
    : QRadioButton(caption, parent)
{
    DesignControl(this, name, place, font, tabIndex);
    ApplyColours(this, colours);
    connect(this, &QRadioButton::toggled, this, [this](bool selected) {
        if (selected)
            Q_EMIT Click();
    });
}

void OptionButton::focusInEvent(QFocusEvent* event)
{
    QRadioButton::focusInEvent(event);
    if (isChecked() || (event->reason() != Qt::TabFocusReason && event->reason() != Qt::BacktabFocusReason))
        return;
    for (OptionButton* sibling : parentWidget()->findChildren<OptionButton*>(Qt::FindDirectChildrenOnly)) {
        if (sibling->isChecked()) {
            sibling->setFocus(event->reason());
            return;
        }
    }
}

void OptionButton::keyPressEvent(QKeyEvent* event)
{
    QRadioButton::keyPressEvent(event);
    auto* moved = qobject_cast<OptionButton*>(QApplication::focusWidget());
    if (moved && moved != this && moved->parentWidget() == parentWidget() && !moved->isChecked())
        moved->click();
}

Label::Label(QWidget* parent, const char* name, const QString& caption, TwipsRect place,
             const QFont& font, int tabIndex, Qt::Alignment alignment, Colours colours)
    : QLabel(caption, parent)
{
    DesignControl(this, name, place, font, tabIndex);
    setFocusPolicy(Qt::NoFocus);
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setAlignment(alignment | Qt::AlignTop);
    ApplyColours(this, colours);
    FitText();
}

void Label::SetCaption(const QString& caption)
{
    setText(caption);
    FitText();
}

void Label::FitText()
{
    QTextLayout layout(text(), font());
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    qreal bottom = 0;
    QString firstLine;
    QString lastLine;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width());
        line.setPosition(QPointF(0, bottom));
        lastLine = text().mid(line.textStart(), line.textLength());
        if (firstLine.isEmpty())
            firstLine = lastLine;
        bottom += line.height();
    }
    layout.endLayout();
    const QFontMetrics metrics(font());
    const int inkBottom = qCeil(bottom) - metrics.descent()
                          + qMax(0, metrics.tightBoundingRect(lastLine).bottom() + 1);
    const int spareAbove = qMax(0, metrics.ascent() + metrics.tightBoundingRect(firstLine).top());
    raise_ = qBound(0, inkBottom - height(), spareAbove);
    update();
}

void Label::paintEvent(QPaintEvent* event)
{
    if (raise_ == 0) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    style()->drawItemText(&painter, contentsRect().adjusted(0, -raise_, 0, 0), int(alignment()) | Qt::TextWordWrap,
                          palette(), isEnabled(), text(), foregroundRole());
}

TextBox::TextBox(QWidget* parent, const char* name, TwipsRect place, const QFont& font,
                 int tabIndex, Editing editing)
    : QLineEdit(parent)
{
    DesignControl(this, name, place, font, tabIndex);
    setReadOnly(editing == Editing::Locked);
    connect(this, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (text == shown_)
            return;
        shown_ = text;
        Q_EMIT Change();
    });
}

void TextBox::SetText(const QString& text)
{
    if (text != this->text())
        setText(text);
}

MultiLineTextBox::MultiLineTextBox(QWidget* parent, const char* name, TwipsRect place,
                                   const QFont& font, int tabIndex)
    : QPlainTextEdit(parent)
{
    DesignControl(this, name, place, font, tabIndex);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTabChangesFocus(true);
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        QString text = toPlainText();
        if (text == shown_)
            return;
        shown_ = std::move(text);
        Q_EMIT Change();
    });
}

void MultiLineTextBox::SetText(const QString& text)
{
    if (text != toPlainText())
        setPlainText(text);
}

ComboBox::ComboBox(QWidget* parent, const char* name, TwipsRect place, const QFont& font,
                   int tabIndex, QStringList list)
    : QComboBox(parent)
{
    DesignControl(this, name, place, font, tabIndex);
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    setCompleter(nullptr);
    list.sort(Qt::CaseInsensitive);
    addItems(list);
    SetText(QString());
}

void ComboBox::SetText(const QString& text)
{
    setCurrentIndex(findText(text, Qt::MatchFixedString | Qt::MatchCaseSensitive));
    setEditText(text);
}

} // namespace larderwick::toolkit
