#include "Controls.h"

#include <QApplication>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QResizeEvent>
#include <QStyle>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QtMath>

#include <algorithm>
#include <limits>
#include <vector>

namespace larderwick::toolkit {

namespace {

const QColor FixedTextBackground{0xFF, 0xFF, 0xFF};
const QColor FixedHighlight{0x00, 0x00, 0x80};
const QColor FixedHighlightedText{0xFF, 0xFF, 0xFF};

// Where a background is fixed, so is the text on it: a desktop palette's
// text colour is made for that palette's own background.
void ApplyColours(QWidget* control, const Colours& colours)
{
    if (!colours.Foreground.isValid() && !colours.Background.isValid())
        return;
    QPalette palette = control->palette();
    const QColor foreground = colours.Foreground.isValid() ? colours.Foreground : FixedTextColour;
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
        palette.setColor(role, foreground);
    if (colours.Background.isValid()) {
        for (const QPalette::ColorRole role : {QPalette::Window, QPalette::Button, QPalette::Base})
            palette.setColor(role, colours.Background);
        control->setAutoFillBackground(true);
    }
    control->setPalette(palette);
}

// Text boxes draw as the original platform's do, black on white with a
// navy selection, whatever the desktop's palette: most of them stand in
// white frames, and a box must read the same in any of them.
void FixTextBoxColours(QWidget* box)
{
    QPalette palette = box->palette();
    palette.setColor(QPalette::Base, FixedTextBackground);
    palette.setColor(QPalette::Text, FixedTextColour);
    palette.setColor(QPalette::Highlight, FixedHighlight);
    palette.setColor(QPalette::HighlightedText, FixedHighlightedText);
    box->setPalette(palette);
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

Frame::Frame(QWidget* parent, const char* name, const QString& caption, TwipsRect place, const QFont& font,
             int tabIndex, Colours colours)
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

CommandButton::CommandButton(QWidget* parent, const char* name, const QString& caption, TwipsRect place,
                             const QFont& font, int tabIndex, Colours colours)
    : QPushButton(caption, parent)
{
    DesignControl(this, name, place, font, tabIndex);
    // Enter on a focused button presses it, as Space does.
    setAutoDefault(true);
    ApplyColours(this, colours);
    connect(this, &QPushButton::clicked, this, &CommandButton::Click);
}

OptionButton::OptionButton(QWidget* parent, const char* name, const QString& caption, TwipsRect place,
                           const QFont& font, int tabIndex, Colours colours)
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

Label::Label(QWidget* parent, const char* name, const QString& caption, TwipsRect place, const QFont& font,
             int tabIndex, Qt::Alignment alignment, Colours colours)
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
    const int inkBottom =
        qCeil(bottom) - metrics.descent() + qMax(0, metrics.tightBoundingRect(lastLine).bottom() + 1);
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
    style()->drawItemText(&painter, contentsRect().adjusted(0, -raise_, 0, 0),
                          int(alignment()) | Qt::TextWordWrap, palette(), isEnabled(), text(),
                          foregroundRole());
}

TextBox::TextBox(QWidget* parent, const char* name, TwipsRect place, const QFont& font, int tabIndex,
                 Editing editing)
    : QLineEdit(parent)
{
    DesignControl(this, name, place, font, tabIndex);
    FixTextBoxColours(this);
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

namespace {

// The document holds a kept CR as a line separator: QTextCursor would make
// a CR a paragraph break, which reads back as an LF.
constexpr QChar KeptCarriageReturn = QChar::LineSeparator;
constexpr QChar LineBreak = QChar::ParagraphSeparator;

// Each paragraph break is a block of the document, and Qt spends over a
// microsecond on each one it makes (1.4 s for 1 MiB of line feeds). So in
// a text of many line feeds, most of them are line separators inside a
// block instead, marked with this property to tell them from kept CRs; a
// block ends at the first line feed after ShortestBlock characters, which
// keeps the layout redone on each keystroke small.
constexpr int PackedLineFeed = QTextFormat::UserProperty + 1;
constexpr qsizetype ManyLineFeeds = 1000;
constexpr qsizetype ShortestBlock = 256;

struct Span {
    int From;
    int To;
};

// Packs the line feeds of `text` (kept CRs already line separators) as the
// document holds them, if there are many, and gives the spans to mark as
// packed line feeds; no span holds a kept CR.
std::vector<Span> PackLineFeeds(QString& text)
{
    std::vector<Span> spans;
    if (text.count(u'\n') <= ManyLineFeeds)
        return spans;
    bool open = false;
    qsizetype blockStart = 0;
    QChar* c = text.data();
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (c[i] == KeptCarriageReturn) {
            open = false;
        } else if (c[i] == u'\n') {
            if (i - blockStart >= ShortestBlock) {
                blockStart = i + 1;
                continue;
            }
            c[i] = KeptCarriageReturn;
            if (open)
                spans.back().To = int(i + 1);
            else
                spans.push_back({int(i), int(i + 1)});
            open = true;
        }
    }
    return spans;
}

// Pasted, dropped or composed text: every line break an LF.
QString WithLineFeeds(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    text.replace(KeptCarriageReturn, u'\n');
    return text;
}

// What the line separators in a document stand for.
enum class Separators { KeptCarriageReturns, PackedLineFeeds, Both };

// Only SetText() puts kept CRs into the document, and only packing puts
// line feeds there as line separators.
Separators SeparatorsHeld(bool packed, bool keptCarriageReturns)
{
    if (!packed)
        return Separators::KeptCarriageReturns;
    return keptCarriageReturns ? Separators::Both : Separators::PackedLineFeeds;
}

// The document's characters `raw`, from position `from` on, as the box
// gives them back.
QString FromDocument(const QTextDocument& document, Separators separators, QString raw, int from)
{
    if (separators == Separators::PackedLineFeeds)
        raw.replace(KeptCarriageReturn, LineBreak);
    const qsizetype n = raw.size();
    QChar* c = raw.data();
    if (separators == Separators::Both) {
        const int to = from + int(n);
        // Whether each format of the document, by its index, marks packed
        // line feeds: a document has a handful of formats.
        std::vector<signed char> marks;
        const auto marksPacked = [&](const QTextFragment& fragment) {
            const int index = fragment.charFormatIndex();
            if (index >= int(marks.size()))
                marks.resize(index + 1, -1);
            if (marks[index] < 0)
                marks[index] = fragment.charFormat().boolProperty(PackedLineFeed) ? 1 : 0;
            return marks[index] == 1;
        };
        for (QTextBlock block = document.findBlock(from); block.isValid() && block.position() < to;
             block = block.next()) {
            for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
                const QTextFragment fragment = it.fragment();
                if (!marksPacked(fragment))
                    continue;
                const int end = std::min(to, fragment.position() + fragment.length());
                for (int at = std::max(from, fragment.position()); at < end; ++at) {
                    if (c[at - from] == KeptCarriageReturn)
                        c[at - from] = LineBreak;
                }
            }
        }
    }
    for (qsizetype i = 0; i < n; ++i) {
        if (c[i] == LineBreak)
            c[i] = u'\n';
        else if (c[i] == KeptCarriageReturn)
            c[i] = i + 1 < n && c[i + 1] == LineBreak ? u'\n' : u'\r';
    }
    return raw;
}

// Word wrapping lays a line out by first measuring the whole word it starts
// with, to its end, so a word far longer than a line costs time in its
// length squared (a minute for 1 MiB). Past this length the box wraps
// anywhere instead, which is linear; a word this long is no real word.
constexpr qsizetype LongestWordWrapped = 1000;

bool HasOverlongWord(const QString& text)
{
    qsizetype run = 0;
    for (const QChar c : text) {
        // Only a blank, a tab or a line break surely ends the word being measured.
        if (c == u' ' || c == u'\t' || c == u'\n' || c == u'\r') {
            run = 0;
        } else if (++run > LongestWordWrapped) {
            return true;
        }
    }
    return false;
}

} // namespace

MultiLineTextBox::MultiLineTextBox(QWidget* parent, const char* name, TwipsRect place, const QFont& font,
                                   int tabIndex)
    : QPlainTextEdit(parent),
      longestInsert_(std::numeric_limits<qsizetype>::max())
{
    DesignControl(this, name, place, font, tabIndex);
    FixTextBoxColours(this);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTabChangesFocus(true);
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (!setting_)
            TextChanged();
    });
}

void MultiLineTextBox::TextChanged()
{
    QString text = Text();
    if (text == shown_)
        return;
    ChooseWrapping(text);
    shown_ = std::move(text);
    Q_EMIT Change();
}

QString MultiLineTextBox::Text() const
{
    return FromDocument(*document(), SeparatorsHeld(packed_, keptCarriageReturns_), document()->toRawText(),
                        0);
}

void MultiLineTextBox::SetText(const QString& text)
{
    if (text == Text())
        return;
    // Wrapping, style and size are settled before the text goes in, as
    // showing would settle them, so a long text is laid out once, not again
    // when the window first shows.
    ChooseWrapping(text);
    // (A box not yet shown lays its text out again on the resize events
    // that showing sends to it and to its viewport, even at the same width.)
    ensurePolished();
    for (QWidget* widget : {static_cast<QWidget*>(this), viewport()}) {
        if (widget->testAttribute(Qt::WA_PendingResizeEvent)) {
            QResizeEvent resized(widget->size(), QSize());
            QCoreApplication::sendEvent(widget, &resized);
            widget->setAttribute(Qt::WA_PendingResizeEvent, false);
        }
    }
    QString kept = text;
    kept.replace(u'\r', KeptCarriageReturn);
    const std::vector<Span> spans = PackLineFeeds(kept);
    setting_ = true;
    // setPlainText() gives the whole text the format at the cursor, which
    // may be that of a packed line feed.
    QTextCharFormat format = currentCharFormat();
    format.clearProperty(PackedLineFeed);
    setCurrentCharFormat(format);
    setPlainText(kept);
    packed_ = !spans.empty();
    keptCarriageReturns_ = text.contains(u'\r');
    if (packed_) {
        // Marking is part of setting the text, not an edit to undo.
        document()->setUndoRedoEnabled(false);
        QTextCharFormat packed;
        packed.setProperty(PackedLineFeed, true);
        QTextCursor cursor(document());
        for (const Span& span : spans) {
            cursor.setPosition(span.From);
            cursor.setPosition(span.To, QTextCursor::KeepAnchor);
            cursor.mergeCharFormat(packed);
        }
        document()->setUndoRedoEnabled(true);
    }
    setting_ = false;
    TextChanged();
}

void MultiLineTextBox::ChooseWrapping(const QString& text)
{
    const QTextOption::WrapMode mode =
        HasOverlongWord(text) ? QTextOption::WrapAnywhere : QTextOption::WrapAtWordBoundaryOrAnywhere;
    if (wordWrapMode() != mode)
        setWordWrapMode(mode);
}

void MultiLineTextBox::insertFromMimeData(const QMimeData* source)
{
    if (isReadOnly() || !source->hasText()) {
        QPlainTextEdit::insertFromMimeData(source);
        return;
    }
    QString text = WithLineFeeds(source->text());
    if (text.size() > longestInsert_) {
        Q_EMIT InsertRefused(text.size());
        return;
    }
    if (PackLineFeeds(text).empty()) {
        QMimeData plain;
        plain.setText(text);
        QPlainTextEdit::insertFromMimeData(&plain);
        return;
    }
    // Pasted text holds no kept CR, so every line separator in it is a
    // packed line feed.
    QTextCursor cursor = textCursor();
    QTextCharFormat format = cursor.charFormat();
    format.setProperty(PackedLineFeed, true);
    packed_ = true;
    cursor.insertText(text, format);
    setTextCursor(cursor);
    ensureCursorVisible();
}

QMimeData* MultiLineTextBox::createMimeDataFromSelection() const
{
    // Qt's own copy goes through toPlainText() and loses no-break spaces.
    auto* copied = new QMimeData;
    const QTextCursor cursor = textCursor();
    copied->setText(FromDocument(*document(), SeparatorsHeld(packed_, keptCarriageReturns_),
                                 cursor.selectedText(), cursor.selectionStart()));
    return copied;
}

void MultiLineTextBox::keyPressEvent(QKeyEvent* event)
{
    // Shift+Enter would type a line separator, which reads back as a CR.
    if (event->matches(QKeySequence::InsertLineSeparator)) {
        if (!isReadOnly())
            textCursor().insertText(QStringLiteral("\n"));
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void MultiLineTextBox::inputMethodEvent(QInputMethodEvent* event)
{
    const QString commit = WithLineFeeds(event->commitString());
    if (commit == event->commitString()) {
        QPlainTextEdit::inputMethodEvent(event);
        return;
    }
    QInputMethodEvent composed(event->preeditString(), event->attributes());
    composed.setCommitString(commit, event->replacementStart(), event->replacementLength());
    QPlainTextEdit::inputMethodEvent(&composed);
}

ComboBox::ComboBox(QWidget* parent, const char* name, TwipsRect place, const QFont& font, int tabIndex,
                   QStringList list)
    : QComboBox(parent)
{
    DesignControl(this, name, place, font, tabIndex);
    FixTextBoxColours(this);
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
