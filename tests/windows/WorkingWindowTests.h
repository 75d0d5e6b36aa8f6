#pragma once

// Helpers shared by the tests of the working windows: reach a window the way
// a user does (a dish type on the menu, then a task), and compare a window
// with its design.

#include "OtherUser.h"
#include "RecipeListing.h"
#include "ShellFixture.h"
#include "WindowRegistry.h"
#include "toolkit/FileListBox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QMutex>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QWaitCondition>

namespace larderwick::testing {

// The menu's option button for each dish type, or null for a name that is
// none of the eight.
inline const char* OptionFor(const QString& dishType)
{
    static const QMap<QString, const char*> options{
        {QStringLiteral("Appetizer"), "Option1"}, {QStringLiteral("Breads"), "Option7"},
        {QStringLiteral("Dessert"), "Option2"},   {QStringLiteral("Drinks"), "Option3"},
        {QStringLiteral("Entrees"), "Option4"},   {QStringLiteral("Ethnic"), "Option6"},
        {QStringLiteral("Side Dish"), "Option5"}, {QStringLiteral("Vegetable"), "Option8"},
    };
    return options.value(dishType, nullptr);
}

// Clicks a dish type on the menu now open and then one of its tasks
// ("Command1" add, "Command2" view/edit, "Command3" delete); with `settle`
// false, goes on without waiting for the new window's list to be read.
inline bool ChooseOnMenu(ShellFixture& fixture, const QString& dishType, const char* command,
                         bool settle = true)
{
    const char* optionName = OptionFor(dishType);
    if (!optionName)
        return false;
    auto* option = fixture.Find<QRadioButton>(WindowName::MenuWindow, optionName);
    auto* task = fixture.Find<QAbstractButton>(WindowName::MenuWindow, command);
    if (!option || !task)
        return false;
    // The indicator sits at the left of the button.
    QTest::mouseClick(option, Qt::LeftButton, {}, QPoint(8, option->height() / 2));
    if (!option->isChecked())
        return false;
    QTest::mouseClick(task, Qt::LeftButton);
    if (settle)
        ShellFixture::Settle();
    return true;
}

// Holds the windows' folder reads, made while it lives, at a gate until it
// is opened, and makes them fail with `failure` when that is not empty: so
// a test sees a window while its list is being read, however long that
// takes. Windows built before it read as usual.
class HeldListings {
public:
    explicit HeldListings(QString failure = {})
    {
        SetFileListerWrapForTesting([gate = gate_, failure](toolkit::FileLister lister) {
            return toolkit::FileLister([gate, failure, lister](const QString& pattern) {
                gate->Pass();
                if (!failure.isEmpty())
                    return toolkit::FileListing{{}, failure};
                return lister(pattern);
            });
        });
    }
    ~HeldListings()
    {
        Open();
        SetFileListerWrapForTesting(nullptr);
    }
    HeldListings(const HeldListings&) = delete;
    HeldListings& operator=(const HeldListings&) = delete;

    void Open() { gate_->Set(true); }
    void Close() { gate_->Set(false); }

private:
    struct Gate {
        QMutex mutex;
        QWaitCondition changed;
        bool open = false;

        void Set(bool value)
        {
            const QMutexLocker locker(&mutex);
            open = value;
            changed.wakeAll();
        }
        void Pass()
        {
            QMutexLocker locker(&mutex);
            while (!open)
                changed.wait(&mutex);
        }
    };
    std::shared_ptr<Gate> gate_ = std::make_shared<Gate>();
};

// The windows' folder reads, made while it lives, run as an unprivileged
// user when the tests run as root (see AsAnotherUserWhenRoot), so that a
// folder's permissions hold for the list as they hold for a user. The
// reads run on worker threads; each takes that user for itself.
class ListingsAsAnotherUser {
public:
    ListingsAsAnotherUser()
    {
        SetFileListerWrapForTesting([](toolkit::FileLister lister) {
            return toolkit::FileLister([lister](const QString& pattern) {
                toolkit::FileListing listing;
                if (const QString cannot = AsAnotherUserWhenRoot([&] { listing = lister(pattern); });
                    !cannot.isEmpty())
                    listing.Failure = cannot;
                return listing;
            });
        });
    }
    ~ListingsAsAnotherUser() { SetFileListerWrapForTesting(nullptr); }
    ListingsAsAnotherUser(const ListingsAsAnotherUser&) = delete;
    ListingsAsAnotherUser& operator=(const ListingsAsAnotherUser&) = delete;
};

// The window that is active once the window system's news is in: the one
// shown last, as a window manager puts it in front.
inline QWidget* ActiveWindow()
{
    QCoreApplication::processEvents();
    return QApplication::activeWindow();
}

// The shape of the cursor over a widget.
inline Qt::CursorShape CursorOver(const QWidget* widget)
{
    return widget->cursor().shape();
}

// Starts the program and opens a working window for a dish type.
inline bool OpenFromMenu(ShellFixture& fixture, const QString& dishType, const char* command,
                         WindowName expected)
{
    fixture.Start();
    return ChooseOnMenu(fixture, dishType, command) && fixture.OpenWindows().contains(expected);
}

inline void Click(QWidget* widget)
{
    QVERIFY(widget);
    QTest::mouseClick(widget, Qt::LeftButton);
    ShellFixture::Settle();
}

// Makes an entry of a file list current with the mouse, as a user does.
inline bool ClickEntry(toolkit::FileListBox* list, const QString& fileName)
{
    const int row = static_cast<int>(list->FileNames().indexOf(fileName));
    if (row < 0)
        return false;
    const QRect place = list->visualRect(list->model()->index(row, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, place.center());
    return list->CurrentFileName() == fileName;
}

// Files whose names are not plain text, each with its bytes, the text its
// list entry shows and the recipe name its first line holds. All lie in the
// folder at once, so each row must reach its own file.
struct OddName {
    const char* Tag;
    QByteArray Bytes;
    QString Shown;
    QString RecipeName;
};

inline QList<OddName> OddNames()
{
    return {
        {"Windows-1252", "Cr\xE8me.des", QStringLiteral("Crème.des"), QStringLiteral("Crème")},
        {"look-alike UTF-8 of U+FFFD", "Cr\xEF\xBF\xBDme.des", QStringLiteral("Cr\uFFFDme.des"),
         QStringLiteral("Cream")},
        {"bytes the code page leaves unassigned", "\x81\x8D\x8F\x90\x9D.des",
         QStringLiteral("\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD.des"), QStringLiteral("Unassigned")},
        {"a lone lead byte", "\xC3.des", QStringLiteral("Ã.des"), QStringLiteral("Lone")},
        {"tab", "Tab\tPie.des", QStringLiteral("Tab\u2409Pie.des"), QStringLiteral("Tab Pie")},
        {"line feed", "Line\nPie.des", QStringLiteral("Line\u240APie.des"), QStringLiteral("Line Pie")},
        {"carriage return", "Pie\r.des", QStringLiteral("Pie\u240D.des"), QStringLiteral("Return Pie")},
        {"leading dash", "-rf.des", QStringLiteral("-rf.des"), QStringLiteral("Dash")},
        {"other control characters", "\x01Pie\x7F.des", QStringLiteral("\u2401Pie\u2421.des"),
         QStringLiteral("Controls")},
    };
}

inline QByteArray OddRecipe(const QString& recipeName)
{
    // Recipe files are Windows-1252; these names are all within Latin-1.
    return recipeName.toLatin1() + "\r\nCream\r\nWhip\r\nDessert\r\n";
}

inline void PutOddNames(const ShellFixture& fixture)
{
    for (const OddName& odd : OddNames())
        fixture.WriteFileNamed(odd.Bytes, OddRecipe(odd.RecipeName));
}

// The row of the one list entry that shows `shown`, or -1.
inline int RowOf(const toolkit::FileListBox* list, const QString& shown)
{
    const QStringList texts = list->Texts();
    return texts.count(shown) == 1 ? int(texts.indexOf(shown)) : -1;
}

inline void ClickRow(toolkit::FileListBox* list, int row)
{
    const QRect place = list->visualRect(list->model()->index(row, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, place.center());
}

// Types text key by key; letters beyond ASCII come as a keyboard with
// those letters sends them.
inline void Type(QWidget* box, const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() >= 0x20 && c.unicode() < 0x7F)
            QTest::keyClick(box, char(c.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// Pastes text into a box with Ctrl+V.
inline void Paste(QWidget* box, const QString& text)
{
    QApplication::clipboard()->setText(text);
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
}

// The character a Windows-1252 byte stands for, from the code page's own
// table; the five bytes it leaves unassigned stand for the C1 controls of
// the same value.
inline QChar Cp1252(unsigned char byte)
{
    static const char16_t high[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                      0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    return byte >= 0x80 && byte < 0xA0 ? QChar(high[byte - 0x80]) : QChar(byte);
}

inline QString Cp1252(const QByteArray& bytes)
{
    QString text;
    for (const char byte : bytes)
        text.append(Cp1252(static_cast<unsigned char>(byte)));
    return text;
}

// One row for every byte 01 to FF, named by its value.
inline void EveryByteRows()
{
    // clang-format off
    QTest::addColumn<int>("byte");
    for (int byte = 0x01; byte <= 0xFF; ++byte)
        QTest::newRow(qPrintable(QStringLiteral("%1").arg(byte, 2, 16, QLatin1Char('0')))) << byte;
    // clang-format on
}

// Whether a file name may hold the character: the store refuses control
// characters and "/".
inline bool FitsAFileName(QChar c)
{
    return c.unicode() >= 0x20 && c.unicode() != 0x7F && c != u'/';
}

// Enters text as a user would: a character a key types (Qt takes printable
// and formatting characters from the keyboard) by that key, any other by
// pasting it.
inline void Enter(QWidget* box, const QString& text)
{
    for (const QChar c : text) {
        if (c.isPrint() || c.category() == QChar::Other_Format)
            Type(box, QString(c));
        else
            Paste(box, QString(c));
    }
}

// Every file in the recipe directory with its bytes, hidden ones included.
inline QMap<QString, QByteArray> Contents(const ShellFixture& fixture)
{
    QMap<QString, QByteArray> contents;
    for (const QString& name : fixture.Files())
        contents.insert(name, fixture.ReadFile(name));
    return contents;
}

// The text of the failure notice now open, or empty.
inline QString NoticeText(const ShellFixture& fixture)
{
    const auto* label = fixture.Find<QLabel>(WindowName::FailureNotice, "Label1");
    return label ? label->text() : QString();
}

inline QStringList AppStateFields(const AppState& state)
{
    return {state.DishTypeName, state.DishPattern, state.RecipePath, state.OwnerName};
}

// A control's font as it resolves on this machine.
inline void CheckFont(const QWidget* control, const QString& family, qreal points, bool bold)
{
    const QFontInfo resolved(control->font());
    QCOMPARE(resolved.family(), family);
    QCOMPARE(control->font().pointSizeF(), points);
    QCOMPARE(resolved.bold(), bold);
}

// A fixed window with a close box and neither minimise nor maximise button.
inline void CheckFixedWindow(const QWidget* window, const QString& caption, const QRect& client,
                             bool inTaskbar)
{
    QCOMPARE(window->windowTitle(), caption);
    QCOMPARE(window->geometry(), client);
    QCOMPARE(window->minimumSize(), client.size());
    QCOMPARE(window->maximumSize(), client.size());
    const Qt::WindowFlags flags = window->windowFlags();
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    QCOMPARE(window->windowType() == Qt::Window, inTaskbar);
    QCOMPARE(window->palette().color(QPalette::Window), QColor(0xFF, 0xFF, 0xFF));
    QVERIFY(!window->windowIcon().isNull());
    QVERIFY(!window->windowIcon().pixmap(16, 16).isNull());
    QVERIFY(!window->windowIcon().pixmap(32, 32).isNull());
}

} // namespace larderwick::testing
