// What a desktop user relies on across all windows: scaling with the
// screen, nothing clipped, accessible names, and every task by keyboard.
// Run at 96 DPI, on a screen of 192 DPI, and with Qt scaling by two.
#include "RecipeFixtures.h"
#include "ShellFixture.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QTest>
#include <QTextLayout>

#include <cmath>
#include <functional>
#include <optional>

using namespace larderwick;
using namespace larderwick::testing;

// Needed at global scope because the macro specialises a Qt template. Both types travel through
// the test tables as column values.
Q_DECLARE_METATYPE(larderwick::WindowName)
Q_DECLARE_METATYPE(QAccessible::Role)

namespace {

// A failure as the store words it for a name of 250 characters.
const QString LongNameFailure = "The recipe could not be saved. \"" + QString(246, u'x')
    + ".des\" is too long for a file name (250 bytes; the limit is 255 "
      "with room for saving). Change the recipe name and save again.";

// Opens one window straight from the shell, with the state it needs.
QWidget* Open(ShellFixture& fixture, WindowName window, const QString& failure = QString())
{
    // The state is filled in before the window is shown, because the menu that would normally set
    // it is passed over. The edit window gets a file that exists, and the dish pattern matches it
    // for the two file lists.
    fixture.WriteFile("Apple Pie.des", ApplePieBytes);
    fixture.State().DishTypeName = "Side Dish";
    fixture.State().DishPattern = "*.des";
    fixture.State().RecipePath = "Apple Pie.des";
    fixture.State().OwnerName = "Margaret Honeywell-Smythe";
    // The failure notice takes its text from the caller, so it has its own way in. For the other
    // windows the failure argument has no effect, which lets a test pass it for every row.
    if (window == WindowName::FailureNotice)
        fixture.Shell().ShowFailure(
            !failure.isEmpty()
                ? failure
                : "The recipe could not be saved. The name \"A/B.des\" holds a slash, which a file name "
                  "cannot hold. Change the recipe name and save again.");
    else if (!fixture.Shell().Show(window))
        return nullptr;
    // Let pending events run before the window is handed out. A null result means the shell would
    // not show it, and the tests check for that before they use the pointer.
    ShellFixture::Settle();
    return fixture.Window(window);
}

// The width a word-wrapped text needs when laid out at `width`.
int InkWidth(const QString& text, const QFont& font, int width)
{
    QTextLayout layout(text, font);
    QTextOption option;
    // This mode breaks lines between words only. A word wider than the given width stays whole and
    // makes its line wider, so a result above `width` means that the text would be cut off at the
    // side.
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    qreal widest = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        // The natural width is the room the text of the line takes up, not the width it was
        // offered. The widest line decides, and the sum is rounded up so that part of a pixel
        // counts as a whole one.
        widest = qMax(widest, line.naturalTextWidth());
    }
    layout.endLayout();
    return qCeil(widest);
}

// The first and last rows of an image that hold anything but its background.
std::pair<int, int> PaintedRows(const QImage& image, QRgb background)
{
    // Both stay -1 for an image with nothing painted on it, and a caller has to rule that case out
    // before comparing two results.
    int first = -1;
    int last = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // A pixel counts once it is more than 96 grey levels darker than the background: on
            // white, 255, that is a grey below 159. Faint edge smoothing is passed over, and one
            // such pixel is enough for its row. Text lighter than its background is not found.
            if (qGray(image.pixel(x, y)) < qGray(background) - 96) {
                if (first < 0)
                    first = y;
                last = y;
                break;
            }
        }
    }
    return {first, last};
}

// WCAG's contrast ratio of two colours, 1 (none) to 21 (black on white).
double Contrast(QRgb a, QRgb b)
{
    const auto luminance = [](QRgb rgb) {
        // Undoes the sRGB curve, since the luminance weights below apply to linear light. The
        // three weights add up to 1, which gives white a luminance of 1 and black 0.
        const auto channel = [](int value) {
            const double c = value / 255.0;
            return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(qRed(rgb)) + 0.7152 * channel(qGreen(rgb)) + 0.0722 * channel(qBlue(rgb));
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    // The lighter colour goes on top whichever argument it is, so the order of the two does not
    // matter. Black on white gives 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Pixels where a control with its text differs from the control without it
// by a contrast fit for reading text (4.5, WCAG's AA), within the top `rows`.
int ReadableInk(const QImage& with, const QImage& without, int rows)
{
    // Comparing two pictures of the same control cancels out borders and background and leaves the
    // text. `rows` counts image pixels, not widget units, so callers multiply by the device pixel
    // ratio first.
    int ink = 0;
    for (int y = 0; y < std::min({with.height(), without.height(), rows}); ++y) {
        for (int x = 0; x < std::min(with.width(), without.width()); ++x) {
            // As a measure, grey 118 on white reaches about 4.54 and counts, while grey 119 stays
            // at about 4.48 and does not. Where the text leaves a pixel unchanged the contrast is
            // 1.
            if (Contrast(with.pixel(x, y), without.pixel(x, y)) >= 4.5)
                ++ink;
        }
    }
    return ink;
}

// Pixels inside a selection that stand out from its highlight that much.
int ReadableSelectedInk(const QImage& image, QRgb highlight)
{
    int highlighted = 0;
    int ink = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            // The highlight must match exactly. Pixels blended towards it at the edges of letters
            // mostly fall into neither group, so the count rests on the solid parts of the
            // strokes.
            if (pixel == highlight)
                ++highlighted;
            else if (Contrast(pixel, highlight) >= 4.5)
                ++ink;
        }
    }
    // Without a single highlighted pixel nothing was selected in the picture, and plain text on
    // its usual background must not pass for a readable selection.
    return highlighted > 0 ? ink : 0;
}

// A desktop's dark palette, as Fusion dark themes set it, for the whole
// program while it lives.
class DarkDesktop {
public:
    // The palette in force is copied before the new one is set, so the destructor can put it back.
    // Setting a role without naming a colour group applies it to active, inactive and disabled
    // widgets alike.
    DarkDesktop() : previous_(QApplication::palette())
    {
        QPalette dark;
        const QColor window(0x35, 0x35, 0x35);
        const QColor base(0x2A, 0x2A, 0x2A);
        for (const auto& [role, colour] : std::initializer_list<std::pair<QPalette::ColorRole, QColor>>{
                 {QPalette::Window, window},
                 {QPalette::WindowText, Qt::white},
                 {QPalette::Base, base},
                 {QPalette::AlternateBase, window},
                 {QPalette::Text, Qt::white},
                 {QPalette::Button, window},
                 {QPalette::ButtonText, Qt::white},
                 {QPalette::Highlight, QColor(0x2A, 0x82, 0xDA)},
                 {QPalette::HighlightedText, Qt::black},
                 {QPalette::Light, QColor(0x50, 0x50, 0x50)},
                 {QPalette::Midlight, QColor(0x45, 0x45, 0x45)},
                 {QPalette::Mid, QColor(0x28, 0x28, 0x28)},
                 {QPalette::Dark, QColor(0x20, 0x20, 0x20)},
                 {QPalette::Shadow, Qt::black}})
            dark.setColor(role, colour);
        QApplication::setPalette(dark);
    }
    ~DarkDesktop() { QApplication::setPalette(previous_); }

private:
    // The program's palette from before, kept for the destructor. Tests that run later in the same
    // process would otherwise start out dark.
    QPalette previous_;
};

// Picks out the controls by object name: one of seven prefixes followed by digits and nothing
// else, so "Text1" matches and "Text" does not. Helper widgets that Qt places inside controls are
// left out this way. The widget must not be null.
bool IsDesignControl(const QWidget* widget)
{
    static const QRegularExpression name(
        QStringLiteral("^(Command|Option|Frame|Label|Text|File|Combo)\\d+$"));
    return name.match(widget->objectName()).hasMatch();
}

// The factor between the screen and the 96 DPI of the design: 96 gives 1, 192 gives 2.
double Scale()
{
    return QGuiApplication::primaryScreen()->logicalDotsPerInchY() / 96.0;
}

QWidget* Focused()
{
    return QApplication::focusWidget();
}

// Sends the key to whichever widget has the focus at that moment, then lets the effects run, as a
// key may open or close a window. With no focus the QVERIFY leaves this helper only, and the test
// goes on, marked as failed.
void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QVERIFY(Focused());
    QTest::keyClick(Focused(), key, modifiers);
    ShellFixture::Settle();
}

// The focused widget is looked up once, so the whole text goes to it. Unlike Key(), this does not
// settle afterwards; the tests follow it with a Key() that does.
void Keys(const QString& text)
{
    QVERIFY(Focused());
    QTest::keyClicks(Focused(), text);
}

// False at once if the window is not open, otherwise waits for it to become active. Keyboard steps
// need this, because before then the focus may still be in the window just left.
bool Active(ShellFixture& fixture, WindowName window)
{
    QWidget* form = fixture.Window(window);
    return form && QTest::qWaitForWindowActive(form);
}

// Each window of the design with its design name and its place at 96 DPI,
// named as its rows are.
struct DesignWindow {
    const char* Tag;
    WindowName Window;
    const char* DesignName;
    // Left, top, width and height in that order, not two corners.
    QRect At96;
};
// clang-format off
const DesignWindow DesignWindows[]{
    {"menu",             WindowName::MenuWindow,     "Form2",         {141, 215, 473, 302}},
    {"add",              WindowName::AddWindow,      "Form3",         {115, 80, 536, 477}},
    {"edit",             WindowName::EditWindow,     "Form4",         {125, 61, 538, 490}},
    {"select",           WindowName::SelectWindow,   "Form5",         {162, 151, 399, 388}},
    {"delete",           WindowName::DeleteWindow,   "Form6",         {169, 154, 400, 385}},
    {"dish type notice", WindowName::DishTypeNotice, "Form7",         {141, 237, 446, 183}},
    {"file notice",      WindowName::NoFileNotice,   "Form9",         {156, 261, 449, 189}},
    {"failure notice",   WindowName::FailureNotice,  "FailureNotice", {120, 220, 480, 200}},
};
// clang-format on

} // namespace

// The tests walk the real widgets of each window instead of a list kept here, so a new control is
// covered once its name fits IsDesignControl. Tests over all windows share one table of rows.
class DesktopTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Two other tests call this function for their rows. They fetch the window alone and leave the
    // remaining columns unread.
    void windowsScaleWithTheScreen_data()
    {
        // clang-format off
        QTest::addColumn<WindowName>("window");
        QTest::addColumn<QString>("designName");
        QTest::addColumn<QRect>("at96");
        for (const DesignWindow& row : DesignWindows)
            QTest::newRow(row.Tag) << row.Window << QString::fromLatin1(row.DesignName) << row.At96;
        // clang-format on
    }
    void windowsScaleWithTheScreen()
    {
        QFETCH(WindowName, window);
        QFETCH(QString, designName);
        const QByteArray dpi = qgetenv("LARDERWICK_TEST_LOGICAL_DPI");
        // Checks the run itself first: if the variable asks for 192 but the screen still reports
        // 96, the test fails here instead of quietly repeating the run at normal scale.
        QCOMPARE(Scale(), dpi.isEmpty() ? 1.0 : dpi.toDouble() / 96.0);
        QFETCH(QRect, at96);
        ShellFixture fixture;
        QWidget* form = Open(fixture, window);
        QVERIFY(form);
        // Found by the name its design gives it.
        QCOMPARE(form->objectName(), designName);
        const double scale = Scale();
        // Position and size are rounded one by one. At 192 DPI the menu's 141, 215, 473, 302
        // becomes 282, 430, 946, 604.
        const QRect expected(qRound(at96.x() * scale), qRound(at96.y() * scale), qRound(at96.width() * scale),
                             qRound(at96.height() * scale));
        QCOMPARE(form->geometry(), expected);
        // Controls scale with their window: the same share of it at any DPI.
        for (const QWidget* control : form->findChildren<QWidget*>()) {
            if (!IsDesignControl(control))
                continue;
            const QRect place = control->geometry();
            // A lower limit of 8 units at 96 DPI, 16 at 192, catches a control that a layout has
            // squeezed to almost nothing.
            QVERIFY2(place.width() >= qFloor(8 * scale) && place.height() >= qFloor(8 * scale),
                     qPrintable(control->objectName()));
            // A control's geometry is relative to its direct parent, which may be a frame and not
            // the window. It is therefore held against the parent's own area, starting at 0, 0.
            QVERIFY2(QRect(QPoint(), control->parentWidget()->size()).contains(place),
                     qPrintable(control->objectName()));
        }
    }

    // Every caption and text of the design fits its control at this DPI.
    void noCaptionIsClipped_data()
    {
        // clang-format off
        QTest::addColumn<WindowName>("window");
        QTest::addColumn<std::optional<QString>>("failure");  // the failure notice's text, if not the usual one
        for (const DesignWindow& row : DesignWindows)
            QTest::newRow(row.Tag) << row.Window << std::optional<QString>();
        // The longest text the notice has to cope with: a name of 250 bytes without a space, where
        // wrapping between words cannot help.
        QTest::newRow("failure notice, long name")
            << WindowName::FailureNotice << std::optional<QString>(LongNameFailure);
        // clang-format on
    }
    void noCaptionIsClipped()
    {
        QFETCH(WindowName, window);
        QFETCH(std::optional<QString>, failure);
        ShellFixture fixture;
        QWidget* form = Open(fixture, window, failure.value_or(QString()));
        QVERIFY(form);
        int checked = 0;
        for (QWidget* control : form->findChildren<QWidget*>()) {
            if (!IsDesignControl(control))
                continue;
            const QFontMetrics metrics = control->fontMetrics();
            const QString name = control->objectName();
            const QSize size = control->size();
            // Radio buttons are also QAbstractButtons, so they have to be asked for first. The
            // general branch would leave out the indicator and its gap, which take width away from
            // the text.
            if (auto* option = qobject_cast<QRadioButton*>(control)) {
                const QStyle* style = option->style();
                const int needed = style->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, option)
                    + style->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, nullptr, option)
                    + metrics.horizontalAdvance(option->text());
                QVERIFY2(needed <= size.width(), qPrintable(name));
                QVERIFY2(metrics.height() <= size.height(), qPrintable(name));
            } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
                // Leaves 8 pixels across and 4 in height for the button's border, on top of the
                // room for the text.
                QVERIFY2(metrics.horizontalAdvance(button->text()) + 8 <= size.width(), qPrintable(name));
                QVERIFY2(metrics.height() + 4 <= size.height(), qPrintable(name));
            } else if (auto* label = qobject_cast<QLabel*>(control)) {
                // What shows is what would show with room to spare below.
                const QRgb background = label->palette().color(QPalette::Window).rgb();
                const auto shown = PaintedRows(label->grab().toImage(), background);
                // If the last line was cut off at the bottom, the doubled height brings more
                // painted rows to light and the two results differ. The size is put back straight
                // after, because the width check and later controls rely on the layout as it was.
                label->resize(size.width(), size.height() * 2);
                const auto roomy = PaintedRows(label->grab().toImage(), background);
                label->resize(size);
                // An empty picture gives -1 and -1 at both heights, and the comparison that
                // follows would pass. This makes sure there is text to compare.
                QVERIFY2(shown.first >= 0, qPrintable(name));
                QVERIFY2(shown == roomy, qPrintable(name + ": " + label->text()));
                // The comparison of rows cannot see text cut off at the side. This one can, since
                // a word too long for the label makes InkWidth larger than its width.
                QVERIFY2(InkWidth(label->text(), label->font(), size.width()) <= size.width(),
                         qPrintable(name));
            } else if (auto* frame = qobject_cast<QGroupBox*>(control)) {
                // Two average characters are added for the frame line to show on both sides of the
                // title.
                QVERIFY2(metrics.horizontalAdvance(frame->title()) + 2 * metrics.averageCharWidth()
                             <= size.width(),
                         qPrintable(name));
            } else if (qobject_cast<QLineEdit*>(control) || qobject_cast<QComboBox*>(control)) {
                QVERIFY2(metrics.height() + 2 <= size.height(), qPrintable(name));
            }
            ++checked;
        }
        // Guards against passing with nothing looked at, for instance if the object names changed
        // and the filter skipped them all. Even a notice has a label and a button.
        QVERIFY(checked >= 2);
    }

    // Under a dark desktop palette every caption and every typed text shows
    // dark on the windows' white, and a selection stays readable.
    void readableUnderADarkDesktop_data() { windowsScaleWithTheScreen_data(); }
    void readableUnderADarkDesktop()
    {
        QFETCH(WindowName, window);
        // Set before the fixture is built, so the windows are created under the dark palette.
        // Being declared first, it is also destroyed last, after the windows are gone.
        const DarkDesktop dark;
        ShellFixture fixture;
        QWidget* form = Open(fixture, window);
        QVERIFY(form);
        QVERIFY(QTest::qWaitForWindowExposed(form));
        // The amount asked for grows with the area of the letters: 20 pixels at scale 1, 80 at
        // scale 2.
        const int enough = qRound(20 * Scale() * Scale());
        int checked = 0;
        for (QWidget* control : form->findChildren<QWidget*>()) {
            // Lists are left out, as the method needs a text that can be taken away and put back
            // on the control itself.
            if (!IsDesignControl(control) || qobject_cast<QAbstractItemView*>(control))
                continue;
            const QString name = control->objectName();
            // The selection check of the round before leaves its editor focused. A text cursor or
            // focus mark that is in one picture and not in the other would be counted as text.
            if (QWidget* focused = QApplication::focusWidget())
                focused->clearFocus();
            int rows = control->height();
            QImage with;
            QImage without;
            if (auto* box = qobject_cast<QPlainTextEdit*>(control)) {
                // Signals are blocked while the text is swapped, so the window does not react as
                // if the user had typed. Each branch takes one picture with text and one without,
                // then puts text back; the editors need it for the selection check further down.
                const QSignalBlocker quiet(box);
                box->setPlainText(QStringLiteral("Apples and sugar"));
                with = box->grab().toImage();
                box->clear();
                without = box->grab().toImage();
                box->setPlainText(QStringLiteral("Apples and sugar"));
            } else if (auto* combo = qobject_cast<QComboBox*>(control)) {
                const QSignalBlocker quiet(combo);
                combo->setEditText(QStringLiteral("Dessert"));
                with = combo->grab().toImage();
                combo->setEditText(QString());
                without = combo->grab().toImage();
                combo->setEditText(QStringLiteral("Dessert"));
            } else if (auto* line = qobject_cast<QLineEdit*>(control)) {
                const QSignalBlocker quiet(line);
                line->setText(QStringLiteral("Apple Pie"));
                with = line->grab().toImage();
                line->clear();
                without = line->grab().toImage();
                line->setText(QStringLiteral("Apple Pie"));
            } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
                // Covers the radio buttons as well. The indicator appears in both pictures and so
                // drops out of the comparison.
                const QString caption = button->text();
                with = button->grab().toImage();
                button->setText(QString());
                without = button->grab().toImage();
                button->setText(caption);
            } else if (auto* label = qobject_cast<QLabel*>(control)) {
                const QString caption = label->text();
                with = label->grab().toImage();
                label->setText(QString());
                without = label->grab().toImage();
                label->setText(caption);
            } else if (auto* frame = qobject_cast<QGroupBox*>(control)) {
                // Only the caption's upper half: the border runs through its middle.
                const QString caption = frame->title();
                // For a font height of 16 this gives 16 / 2 - 1 = 7 rows. Removing the title also
                // closes the gap in the border, and those changed pixels must stay outside the
                // rows compared.
                rows = frame->fontMetrics().height() / 2 - 1;
                with = frame->grab().toImage();
                frame->setTitle(QString());
                without = frame->grab().toImage();
                frame->setTitle(caption);
            } else {
                continue;
            }
            // grab() delivers device pixels while `rows` is in widget units. With Qt scaling by
            // two, 7 rows become 14 in the picture.
            const qreal ratio = with.devicePixelRatio();
            const int ink = ReadableInk(with, without, qCeil(rows * ratio));
            QVERIFY2(ink >= enough, qPrintable(QStringLiteral("%1: %2 readable pixels").arg(name).arg(ink)));
            ++checked;

            // Selected, the text stands out from the highlight.
            QWidget* editor = control;
            // The text of a combo box lives in its inner line edit, so the selection has to be
            // made and looked at there.
            if (auto* combo = qobject_cast<QComboBox*>(control))
                editor = combo->lineEdit();
            auto* line = qobject_cast<QLineEdit*>(editor);
            auto* box = qobject_cast<QPlainTextEdit*>(editor);
            if (!line && !box)
                continue;
            editor->setFocus();
            line ? line->selectAll() : box->selectAll();
            // Read from the editor, not taken from DarkDesktop, so the check also holds where a
            // window gives its controls a palette of their own. The focus is set before, because
            // the active and inactive highlight may differ.
            const QRgb highlight = editor->palette().color(QPalette::Highlight).rgb();
            const int selected = ReadableSelectedInk(editor->grab().toImage(), highlight);
            QVERIFY2(selected >= enough,
                     qPrintable(QStringLiteral("%1 selected: %2 readable pixels").arg(name).arg(selected)));
        }
        QVERIFY(checked >= 2);
    }

    void everyControlHasAnAccessibleName_data() { windowsScaleWithTheScreen_data(); }
    void everyControlHasAnAccessibleName()
    {
        QFETCH(WindowName, window);
        ShellFixture fixture;
        QWidget* form = Open(fixture, window);
        QVERIFY(form);
        for (QWidget* control : form->findChildren<QWidget*>()) {
            if (!IsDesignControl(control))
                continue;
            // Asks Qt for what a screen reader would get. The name may come from the caption, a
            // label or a name set by hand; the check is just that there is one.
            QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
            QVERIFY(accessible);
            QVERIFY2(!accessible->text(QAccessible::Name).isEmpty(), qPrintable(control->objectName()));
        }
    }

    // An edit box has no caption of its own, so the expected names are written out for each box.
    // They must match exactly, where the test before accepts whatever is not empty.
    void textBoxesAreNamedByTheirFrames_data()
    {
        // clang-format off
        QTest::addColumn<WindowName>("window");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("name");
        QTest::newRow("add name") << WindowName::AddWindow << "Text1" << "Recipe Name";
        QTest::newRow("add ingredients") << WindowName::AddWindow << "Text2" << "Ingredients";
        QTest::newRow("add directions") << WindowName::AddWindow << "Text3" << "Directions";
        QTest::newRow("add dish type") << WindowName::AddWindow << "Text4" << "Type of Dish";
        QTest::newRow("edit dish type") << WindowName::EditWindow << "Combo1" << "Type of Dish";
        QTest::newRow("edit name") << WindowName::EditWindow << "Text1" << "Recipe Name";
        QTest::newRow("edit ingredients") << WindowName::EditWindow << "Text2" << "Ingredients";
        QTest::newRow("edit directions") << WindowName::EditWindow << "Text3" << "Directions";
        QTest::newRow("select box") << WindowName::SelectWindow << "Text1" << "Recipe file name";
        QTest::newRow("select list") << WindowName::SelectWindow << "File1" << "Recipe files";
        QTest::newRow("delete box") << WindowName::DeleteWindow << "Text1" << "Recipe file name";
        QTest::newRow("delete list") << WindowName::DeleteWindow << "File1" << "Recipe files";
        // clang-format on
    }
    void textBoxesAreNamedByTheirFrames()
    {
        QFETCH(WindowName, window);
        QFETCH(QString, control);
        QFETCH(QString, name);
        ShellFixture fixture;
        QVERIFY(Open(fixture, window));
        QWidget* widget = fixture.Find<QWidget>(window, qPrintable(control));
        QVERIFY(widget);
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
        QVERIFY(accessible);
        QCOMPARE(accessible->text(QAccessible::Name), name);
        if (qobject_cast<QComboBox*>(widget)) {
            QCOMPARE(accessible->role(), QAccessible::ComboBox);
            // Open() sets the dish type name to "Side Dish", so the "Dessert" expected here cannot
            // be that name carried over.
            QCOMPARE(accessible->text(QAccessible::Value), "Dessert");
        }
    }

    void windowsAreAnnouncedByRoleAndTitle_data()
    {
        // clang-format off
        QTest::addColumn<WindowName>("window");
        QTest::addColumn<QAccessible::Role>("role");
        QTest::addColumn<QString>("name");
        QTest::newRow("menu") << WindowName::MenuWindow << QAccessible::Window << "Larderwick Recipe File Menu";
        QTest::newRow("add") << WindowName::AddWindow << QAccessible::Window << "Add A Recipe";
        QTest::newRow("edit") << WindowName::EditWindow << QAccessible::Window << "Edit A Recipe";
        QTest::newRow("select") << WindowName::SelectWindow << QAccessible::Dialog << "Select A Recipe";
        QTest::newRow("delete") << WindowName::DeleteWindow << QAccessible::Dialog << "Delete A Recipe";
        // The two spaces before "Type" belong to the text and are compared as they stand.
        QTest::newRow("dish type notice") << WindowName::DishTypeNotice << QAccessible::AlertMessage
                                          << "You must choose a  Type of Dish before continuing!";
        QTest::newRow("file notice") << WindowName::NoFileNotice << QAccessible::AlertMessage
                                     << "You must choose a file to delete or choose Cancel";
        // The whole message, though the label shortens the long name in it.
        QTest::newRow("failure notice") << WindowName::FailureNotice << QAccessible::AlertMessage
                                        << LongNameFailure;
        // clang-format on
    }
    void windowsAreAnnouncedByRoleAndTitle()
    {
        QFETCH(WindowName, window);
        QFETCH(QAccessible::Role, role);
        QFETCH(QString, name);
        ShellFixture fixture;
        // The long message is passed for every window, but Open() uses it for the failure notice
        // alone.
        QWidget* form = Open(fixture, window, LongNameFailure);
        QVERIFY(form);
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(form);
        QVERIFY(accessible);
        QCOMPARE(accessible->role(), role);
        QCOMPARE(accessible->text(QAccessible::Name), name);
    }

    // Read depth first, the accessible tree gives the controls in the
    // design's tab order within each window or frame.
    void childrenComeInTabOrder_data()
    {
        // clang-format off
        QTest::addColumn<WindowName>("window");
        QTest::addColumn<QStringList>("order");
        QTest::newRow("menu") << WindowName::MenuWindow
                              << QStringList{"Frame1",  "Command1", "Command2", "Command3", "Command4",
                                             "Frame2",  "Option1",  "Option2",  "Option3",  "Option4",
                                             "Option5", "Option6",  "Option7",  "Option8",  "Label1"};
        QTest::newRow("add") << WindowName::AddWindow
                             << QStringList{"Text1", "Frame1", "Text2",    "Frame2",   "Frame3",
                                            "Text3", "Frame4", "Text4", "Command1", "Command2"};
        QTest::newRow("edit") << WindowName::EditWindow
                              << QStringList{"Frame2", "Frame4", "Combo1",   "Text1",    "Frame1",   "Text2",
                                             "Frame3", "Text3",  "Command1", "Command2", "Command3", "Label1"};
        QTest::newRow("delete") << WindowName::DeleteWindow
                                << QStringList{"Text1", "File1", "Command1", "Command2"};
        QTest::newRow("dish type notice") << WindowName::DishTypeNotice << QStringList{"Label1", "Command1"};
        // clang-format on
    }
    void childrenComeInTabOrder()
    {
        QFETCH(WindowName, window);
        QFETCH(QStringList, order);
        ShellFixture fixture;
        QWidget* form = Open(fixture, window);
        QVERIFY(form);
        QStringList read;
        // Held in a std::function so that the lambda can call itself. The checks inside return
        // from one level of the walk only; a failure is recorded, and the levels above carry on.
        std::function<void(QAccessibleInterface*)> walk = [&](QAccessibleInterface* parent) {
            for (int i = 0; i < parent->childCount(); ++i) {
                QAccessibleInterface* child = parent->child(i);
                QVERIFY(child);
                if (!IsDesignControl(qobject_cast<QWidget*>(child->object())))
                    continue;
                // What a reader asks of a child: its place among its siblings.
                QCOMPARE(parent->indexOfChild(child), i);
                QVERIFY(child->parent());
                QCOMPARE(child->parent()->object(), parent->object());
                // A frame's name is noted before the walk enters it, which puts it ahead of its
                // contents in the expected lists. Other controls are not entered, so their inner
                // parts stay out.
                read.append(child->object()->objectName());
                if (qobject_cast<QGroupBox*>(child->object()))
                    walk(child);
            }
        };
        walk(QAccessible::queryAccessibleInterface(form));
        QCOMPARE(read, order);
    }

    // Add, view and change, delete and quit, with the keyboard alone.
    void everyTaskByKeyboardAlone()
    {
        ShellFixture fixture;
        fixture.Start();
        const QByteArray& applePie = ApplePieBytes;

        // Menu: Tab to the dish types, choose Dessert with the arrows, back to Add.
        QVERIFY(Active(fixture, WindowName::MenuWindow));
        QCOMPARE(Focused()->objectName(), "Command1");
        // Three Tabs pass the remaining buttons and the fourth reaches the dish types. The options
        // form a single Tab stop, within which the arrow keys move.
        for (int i = 0; i < 4; ++i)
            Key(Qt::Key_Tab);
        QCOMPARE(Focused()->objectName(), "Option1");
        Key(Qt::Key_Down);
        Key(Qt::Key_Down);
        QCOMPARE(fixture.State().DishTypeName, "Dessert");
        for (int i = 0; i < 4; ++i)
            Key(Qt::Key_Backtab);
        QCOMPARE(Focused()->objectName(), "Command1");
        Key(Qt::Key_Return);

        QVERIFY(Active(fixture, WindowName::AddWindow));
        Keys("Apple Pie");
        Key(Qt::Key_Tab);
        Keys("Apples and sugar");
        Key(Qt::Key_Tab);
        Keys("Bake for an hour");
        // Enter in the directions saves the recipe without a trip to the button and adds no line
        // break, as the exact bytes compared next show.
        Key(Qt::Key_Return);
        QCOMPARE(fixture.ReadFile("Apple Pie.des"), applePie);

        // View/Edit: the list by arrow key, Select, change, save with Enter.
        QVERIFY(Active(fixture, WindowName::MenuWindow));
        // The dish type is chosen anew after coming back from adding. The keys are the same as
        // before, since the focus is on the first button again.
        for (int i = 0; i < 4; ++i)
            Key(Qt::Key_Tab);
        Key(Qt::Key_Down);
        Key(Qt::Key_Down);
        for (int i = 0; i < 3; ++i)
            Key(Qt::Key_Backtab);
        QCOMPARE(Focused()->objectName(), "Command2");
        // Pressed with Space here and with Enter elsewhere, so the run shows both keys working on
        // buttons.
        Key(Qt::Key_Space);
        QVERIFY(Active(fixture, WindowName::SelectWindow));
        Key(Qt::Key_Tab);
        QCOMPARE(Focused()->objectName(), "File1");
        // No entry is current yet, so Down takes the first one, which is the recipe saved above.
        Key(Qt::Key_Down);
        Key(Qt::Key_Tab);
        QCOMPARE(Focused()->objectName(), "Command1");
        Key(Qt::Key_Return);

        QVERIFY(Active(fixture, WindowName::EditWindow));
        QCOMPARE(Focused()->objectName(), "Combo1");
        Key(Qt::Key_Tab);
        Key(Qt::Key_Tab);
        QCOMPARE(Focused()->objectName(), "Text2");
        // The box already holds the ingredients from the file; selecting them first lets "Pears"
        // replace them. The file compared below shows the other three lines unchanged.
        Key(Qt::Key_A, Qt::ControlModifier);
        Keys("Pears");
        Key(Qt::Key_Return);
        QCOMPARE(fixture.ReadFile("Apple Pie.des"), "Apple Pie\r\nPears\r\nBake for an hour\r\nDessert\r\n");
        // Enter has saved but left the window open, so the walk goes on from Text2. Seven Tabs
        // lead round the full circle back to it, and three more stop on Command2, which then leads
        // back to the menu.
        for (const char* next : {"Text3", "Command1", "Command2", "Command3", "Combo1", "Text1", "Text2",
                                 "Text3", "Command1", "Command2"}) {
            Key(Qt::Key_Tab);
            QCOMPARE(Focused()->objectName(), next);
        }
        Key(Qt::Key_Return);

        // Delete: choose by arrow key, press Delete, Esc back to the menu.
        QVERIFY(Active(fixture, WindowName::MenuWindow));
        for (int i = 0; i < 4; ++i)
            Key(Qt::Key_Tab);
        Key(Qt::Key_Down);
        Key(Qt::Key_Down);
        // From the dish types two steps back pass Command4 and reach Command3.
        Key(Qt::Key_Backtab);
        Key(Qt::Key_Backtab);
        QCOMPARE(Focused()->objectName(), "Command3");
        Key(Qt::Key_Return);
        QVERIFY(Active(fixture, WindowName::DeleteWindow));
        Key(Qt::Key_Tab);
        // Choosing the entry also fills the text box, and so the button reached by the next Tab
        // has a name to delete.
        Key(Qt::Key_Down);
        Key(Qt::Key_Tab);
        QCOMPARE(Focused()->objectName(), "Command1");
        Key(Qt::Key_Space);
        QVERIFY(!fixture.Exists("Apple Pie.des"));
        Key(Qt::Key_Escape);

        QVERIFY(Active(fixture, WindowName::MenuWindow));
        for (int i = 0; i < 3; ++i)
            Key(Qt::Key_Tab);
        QCOMPARE(Focused()->objectName(), "Command4");
        Key(Qt::Key_Return);
        // Enter on Command4 must end the program itself, not just hide the menu. The folder is
        // empty by then: the one recipe added in this run was also deleted in it.
        QVERIFY(fixture.Shell().HasEnded());
        QCOMPARE(fixture.Files(), QStringList());
    }
};

QTEST_MAIN(DesktopTest)
#include "test_desktop.moc"
