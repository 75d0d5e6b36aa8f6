#pragma once

#include "Form.h"
#include "Twips.h"

#include <QColor>
#include <QComboBox>
#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

namespace larderwick::toolkit {

// Gives a control what every control's design gives it: name, place in
// twips relative to its parent, font, and its tab index in its window.
void DesignControl(QWidget* control, const char* name, TwipsRect place, const QFont& font, int tabIndex);

// Colours a control shows; an invalid colour keeps the system's own, except
// that a fixed background fixes the text on it to FixedTextColour.
struct Colours {
    QColor Foreground;
    QColor Background;
};

// Every control is made with its design: parent (its window or frame), name,
// caption, place in twips relative to the parent, font and tab index.
// Controls inside a frame are placed relative to the frame's top-left corner.

class Frame : public QGroupBox {
    Q_OBJECT
public:
    Frame(QWidget* parent, const char* name, const QString& caption, TwipsRect place, const QFont& font,
          int tabIndex, Colours colours = {});

protected:
    // Drawn as a classic frame: the border starts halfway down the caption,
    // which sits on it. Only the caption's own strip is filled, so a frame
    // that overlaps its neighbour by a pixel never hides that one's border.
    void paintEvent(QPaintEvent* event) override;
};

class CommandButton : public QPushButton {
    Q_OBJECT
public:
    CommandButton(QWidget* parent, const char* name, const QString& caption, TwipsRect place,
                  const QFont& font, int tabIndex, Colours colours = {});
Q_SIGNALS:
    void Click();
};

// Option buttons sharing a frame form one group; Click is raised when one
// becomes selected, by mouse or by keyboard.
class OptionButton : public QRadioButton {
    Q_OBJECT
public:
    OptionButton(QWidget* parent, const char* name, const QString& caption, TwipsRect place,
                 const QFont& font, int tabIndex, Colours colours = {});
Q_SIGNALS:
    void Click();

protected:
    // The whole button takes the click, not only its circle and caption.
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
    // Tab into the group lands on its selected button, and the arrow keys
    // select the button they move to, as on Windows.
    void focusInEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

class Label : public QLabel {
    Q_OBJECT
public:
    Label(QWidget* parent, const char* name, const QString& caption, TwipsRect place, const QFont& font,
          int tabIndex, Qt::Alignment alignment, Colours colours = {});

    void SetCaption(const QString& caption);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // When the last wrapped line's descenders would cross the bottom edge,
    // the text is raised into the unused space above the first line's
    // glyphs, so large fonts in tight boxes are not cut off.
    void FitText();
    int raise_ = 0;
};

enum class Editing { Editable, Locked };

// One-line text box. Change is raised on every change of the text, by the
// user or by code, and not when the text is set to what it already holds.
// A locked box takes the focus and lets its text be selected, not changed.
class TextBox : public QLineEdit {
    Q_OBJECT
public:
    TextBox(QWidget* parent, const char* name, TwipsRect place, const QFont& font, int tabIndex,
            Editing editing = Editing::Editable);
    QString Text() const { return text(); }
    void SetText(const QString& text);
Q_SIGNALS:
    void Change();

private:
    QString shown_;
};

// Multi-line text box: wraps at its width, vertical scroll bar, Tab moves
// the focus on. Enter presses the window's default button; Ctrl+Enter types
// a new line (the window handles both).
//
// Text() gives back exactly the text SetText() gave and the user typed,
// every character kept (a no-break space too, which QPlainTextEdit's own
// toPlainText() turns into a space). A line break typed or pasted is an LF;
// pasted CR LF and lone CRs become LFs. A lone CR that SetText() gave is kept
// and shown as a line break; one the user puts directly before a line break
// reads back as a line break of its own, so the box gives what it shows
// (a field cannot hold CR LF).
class MultiLineTextBox : public QPlainTextEdit {
    Q_OBJECT
public:
    MultiLineTextBox(QWidget* parent, const char* name, TwipsRect place, const QFont& font, int tabIndex);
    QString Text() const;
    void SetText(const QString& text);
    // Text pasted or dropped that is longer than this many characters is
    // refused whole: the box keeps what it had and raises InsertRefused.
    // Typing and SetText() are not limited.
    void SetLongestInsert(qsizetype characters) { longestInsert_ = characters; }
Q_SIGNALS:
    void Change();
    void InsertRefused(qsizetype characters);

protected:
    void insertFromMimeData(const QMimeData* source) override;
    QMimeData* createMimeDataFromSelection() const override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;

private:
    void TextChanged();
    void ChooseWrapping(const QString& text);
    QString shown_;
    qsizetype longestInsert_;
    // Set while SetText() builds the document, which passes through texts
    // that are not the box's.
    bool setting_ = false;
    // Some line separators in the document may be packed line feeds, and
    // some may be kept CRs.
    bool packed_ = false;
    bool keptCarriageReturns_ = false;
};

// Editable combo box with a sorted drop-down list. Typed text is never
// completed, corrected or added to the list.
class ComboBox : public QComboBox {
    Q_OBJECT
public:
    ComboBox(QWidget* parent, const char* name, TwipsRect place, const QFont& font, int tabIndex,
             QStringList list);
    QString Text() const { return currentText(); }
    // The list's entry of exactly that text becomes current too, so that
    // the arrow keys and the drop-down start from it.
    void SetText(const QString& text);
};

} // namespace larderwick::toolkit
