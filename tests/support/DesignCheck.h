#pragma once

// One row of a window's design table against the real control: parent,
// place, caption, font, tab index and the flags the design gives it. Each
// window's test gives its table; this checks one row of it.

#include "ShellFixture.h"
#include "toolkit/Controls.h"
#include "toolkit/FileListBox.h"

#include <QFlags>
#include <QFontInfo>
#include <QMetaType>
#include <QRect>
#include <QTest>

namespace larderwick::testing {

enum class ControlKind {
    Frame,
    CommandButton,
    OptionButton,
    Label,
    TextBox,
    MultiLineTextBox,
    ComboBox,
    FileListBox
};

enum class DesignFlag {
    None = 0,
    Default = 1 << 0, // the window's default button
    Locked = 1 << 1, // takes the focus and a selection, no typing
    Centred = 1 << 2, // text centred
    OnWhite = 1 << 3, // drawn on #FFFFFF
    WindowsFont = 1 << 4, // takes the window's own font
};
Q_DECLARE_FLAGS(DesignFlags, DesignFlag)
Q_DECLARE_OPERATORS_FOR_FLAGS(DesignFlags)

enum class Weight { Regular, Bold };

// A control as its design gives it. The place is in twips relative to the
// window or the frame it stands in; at the 96 DPI the widget tests run at,
// 15 twips make a pixel.
struct ControlDesign {
    const char* Name;
    ControlKind Kind;
    const char* Parent; // empty for the window itself
    QRect Twips;
    QString Caption;
    QString Family; // as it resolves here
    qreal Points;
    Weight FontWeight;
    int TabIndex;
    DesignFlags Flags = DesignFlag::None;
};

} // namespace larderwick::testing

Q_DECLARE_METATYPE(larderwick::testing::ControlDesign)

namespace larderwick::testing {

inline void AddDesignColumn()
{
    QTest::addColumn<ControlDesign>("design");
}

inline void AddDesignRow(const char* tag, const ControlDesign& design)
{
    // clang-format off
    QTest::newRow(tag) << design;
    // clang-format on
}

inline void AddDesignRow(const ControlDesign& design)
{
    AddDesignRow(design.Name, design);
}

// Twips to pixels at 96 DPI, by the design's own arithmetic.
inline QRect PixelsAt96Dpi(const QRect& twips)
{
    return QRect(twips.x() / 15, twips.y() / 15, twips.width() / 15, twips.height() / 15);
}

inline void CheckDesign(const ShellFixture& fixture, WindowName window, const ControlDesign& design)
{
    toolkit::Form* form = fixture.Window(window);
    QVERIFY(form);
    auto* widget = fixture.Find<QWidget>(window, design.Name);
    QVERIFY2(widget, design.Name);
    QWidget* parent = *design.Parent ? fixture.Find<QWidget>(window, design.Parent) : form;
    QVERIFY2(parent, design.Parent);
    QCOMPARE(widget->parentWidget(), parent);
    for (const int twips : {design.Twips.x(), design.Twips.y(), design.Twips.width(), design.Twips.height()})
        QCOMPARE(twips % 15, 0);
    QCOMPARE(widget->geometry(), PixelsAt96Dpi(design.Twips));
    QCOMPARE(form->TabIndexOf(widget), std::optional<int>(design.TabIndex));

    const QFontInfo resolved(widget->font());
    QCOMPARE(resolved.family(), design.Family);
    QCOMPARE(widget->font().pointSizeF(), design.Points);
    QCOMPARE(resolved.bold(), design.FontWeight == Weight::Bold);
    if (design.Flags.testFlag(DesignFlag::WindowsFont))
        QCOMPARE(widget->font(), form->font());
    if (design.Flags.testFlag(DesignFlag::OnWhite))
        QCOMPARE(widget->palette().color(QPalette::Window), QColor(0xFF, 0xFF, 0xFF));

    const bool takesFocus = design.Kind != ControlKind::Frame && design.Kind != ControlKind::Label;
    if (takesFocus) {
        QVERIFY(widget->isEnabled());
        QCOMPARE(widget->focusPolicy() & Qt::TabFocus, Qt::TabFocus);
    } else {
        QCOMPARE(widget->focusPolicy(), Qt::NoFocus);
    }

    switch (design.Kind) {
    case ControlKind::Frame: {
        auto* frame = qobject_cast<toolkit::Frame*>(widget);
        QVERIFY(frame);
        QCOMPARE(frame->title(), design.Caption);
        break;
    }
    case ControlKind::CommandButton: {
        auto* button = qobject_cast<toolkit::CommandButton*>(widget);
        QVERIFY(button);
        QCOMPARE(button->text(), design.Caption);
        // Qt makes a focused button the default one while it has the focus
        // (Enter presses it); any other is the default only by design.
        if (design.Flags.testFlag(DesignFlag::Default))
            QVERIFY(button->isDefault());
        else if (!button->hasFocus())
            QVERIFY(!button->isDefault());
        break;
    }
    case ControlKind::OptionButton: {
        auto* option = qobject_cast<toolkit::OptionButton*>(widget);
        QVERIFY(option);
        QCOMPARE(option->text(), design.Caption);
        break;
    }
    case ControlKind::Label: {
        auto* label = qobject_cast<toolkit::Label*>(widget);
        QVERIFY(label);
        QCOMPARE(label->text(), design.Caption);
        QCOMPARE(bool(label->alignment() & Qt::AlignHCenter), design.Flags.testFlag(DesignFlag::Centred));
        break;
    }
    case ControlKind::TextBox: {
        auto* box = qobject_cast<toolkit::TextBox*>(widget);
        QVERIFY(box);
        QCOMPARE(box->text(), design.Caption);
        QCOMPARE(box->isReadOnly(), design.Flags.testFlag(DesignFlag::Locked));
        QCOMPARE(box->maxLength(), 32767); // QLineEdit's own ceiling: no limit of ours
        break;
    }
    case ControlKind::MultiLineTextBox: {
        auto* box = qobject_cast<toolkit::MultiLineTextBox*>(widget);
        QVERIFY(box);
        QCOMPARE(box->toPlainText(), design.Caption);
        QCOMPARE(box->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        QCOMPARE(box->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QCOMPARE(box->lineWrapMode(), QPlainTextEdit::WidgetWidth);
        QCOMPARE(box->isReadOnly(), design.Flags.testFlag(DesignFlag::Locked));
        break;
    }
    case ControlKind::ComboBox: {
        auto* combo = qobject_cast<toolkit::ComboBox*>(widget);
        QVERIFY(combo);
        QCOMPARE(combo->currentText(), design.Caption);
        QVERIFY(combo->isEditable());
        break;
    }
    case ControlKind::FileListBox:
        QVERIFY(qobject_cast<toolkit::FileListBox*>(widget));
        break;
    }
}

} // namespace larderwick::testing
