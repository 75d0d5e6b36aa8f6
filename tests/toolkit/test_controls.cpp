// The window layer's own rules, on a small window made for the test.
#include "toolkit/Controls.h"
#include "toolkit/Form.h"
#include "toolkit/Twips.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QFontInfo>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

using namespace larderwick::toolkit;

namespace {

// Controls declared out of tab order on purpose, so that tab order can be
// seen to follow the tab index and not the order of construction.
class TestForm : public Form {
    Q_OBJECT
public:
    // Positions and sizes are in twips, and the bare number after each control's font is its tab
    // index: Text1 has 0, Text2 1, Locked 2, Combo1 3, Command1 4, Option1 5, Option2 6, Command2
    // 7, Label1 8 and Frame1 9. tabOrderFollowsTheTabIndex() spells this order out, so a changed
    // index has to be changed there too. The three combo entries are given unsorted for
    // comboListIsSortedAndTypedTextIsKept().
    TestForm()
        : Form(
            {"TestWindow", QStringLiteral("Test"), {1500, 1500, 9000, 7500}, Taskbar::Listed, Qt::white, {}}),
          Frame1(this, "Frame1", QStringLiteral("Group"), {120, 120, 3000, 1500},
                 DesignFont(QStringLiteral("Courier New"), 12), 9),
          Option1(&Frame1, "Option1", QStringLiteral("One"), {120, 360, 2000, 375},
                  DesignFont(QStringLiteral("Courier New"), 11.25), 5),
          Option2(&Frame1, "Option2", QStringLiteral("Two"), {120, 720, 2000, 375},
                  DesignFont(QStringLiteral("Courier New"), 11.25), 6),
          Text2(this, "Text2", {3300, 120, 3000, 1500}, DesignFont(QStringLiteral("Courier New"), 12), 1),
          Text1(this, "Text1", {3300, 1800, 3000, 390}, DesignFont(QStringLiteral("Courier New"), 12), 0),
          Locked(this, "Locked", {3300, 2400, 3000, 390}, DesignFont(QStringLiteral("Courier New"), 12), 2,
                 Editing::Locked),
          Combo1(this, "Combo1", {3300, 3000, 3000, 465}, DesignFont(QStringLiteral("Courier New"), 12), 3,
                 {QStringLiteral("Pear"), QStringLiteral("apple"), QStringLiteral("Fig")}),
          Command1(this, "Command1", QStringLiteral("Default"), {120, 4000, 2000, 495},
                   DesignFont(QStringLiteral("MS Sans Serif"), 12), 4),
          Command2(this, "Command2", QStringLiteral("Cancel"), {2400, 4000, 2000, 495},
                   DesignFont(QStringLiteral("MS Sans Serif"), 12), 7),
          Label1(this, "Label1", QStringLiteral("Label"), {120, 5000, 4000, 375},
                 DesignFont(QStringLiteral("Arial"), 15.75), 8, Qt::AlignHCenter)
    {}

    // Counts the call and leaves the window open, so a test can tell a refused close from one that
    // went through.
    void CloseBox() override { ++closeBoxes; }
    int closeBoxes = 0;

    // Has to stay ahead of Option1 and Option2: members are built in the order they are declared,
    // whatever the initializer list says, and both option buttons are handed this frame's address.
    // They are also destroyed in reverse, so the buttons go before the frame they sit in.
    Frame Frame1;
    OptionButton Option1;
    OptionButton Option2;
    MultiLineTextBox Text2;
    TextBox Text1;
    TextBox Locked;
    ComboBox Combo1;
    CommandButton Command1;
    CommandButton Command2;
    Label Label1;
};

} // namespace

// QTest runs the private slots by name. A slot ending in _data fills the table for the slot of the
// same name without the ending, which then runs once a row; init() and cleanup() stand around each
// of those runs, so no text, focus or signal count carries over from one row to the next.
class ControlsTest : public QObject {
    Q_OBJECT

private:
    // The window under test. init() fills it, and a test that needs other buttons puts a new one
    // in its place.
    std::unique_ptr<TestForm> form;

    // Builds, finishes and shows a window. The default and cancel buttons are set before
    // FinishDesign(); with withButtons false neither is set, which the tests of Enter and Esc
    // without such buttons rely on.
    std::unique_ptr<TestForm> Open(bool withButtons = true)
    {
        auto made = std::make_unique<TestForm>();
        if (withButtons) {
            made->SetDefaultButton(&made->Command1);
            made->SetCancelButton(&made->Command2);
        }
        made->FinishDesign();
        made->show();
        made->activateWindow();
        // Focus and key tests need the active window, and activation comes from the window system
        // some time after the call, so it is waited for. Missing it is only logged here: tests
        // that need no focus can still pass, and the others fail at their own checks.
        if (!QTest::qWaitForWindowActive(made.get()))
            qWarning("window not active");
        return made;
    }

private Q_SLOTS:
    void init() { form = Open(); }
    void cleanup() { form.reset(); }

    // At 96 dpi a pixel is 1440 / 96 = 15 twips. The sample rectangle gives 120 / 15 = 8, 360 / 15
    // = 24, 4095 / 15 = 273 and 615 / 15 = 41. The checks are in fixed pixels, so they hold for a
    // screen of 96 dpi.
    void twipsBecomePixelsAtTheScreensDpi()
    {
        QCOMPARE(TwipsToPixels(1440), 96);
        QCOMPARE(TwipsToPixels(15), 1);
        QCOMPARE(TwipsToPixels(TwipsRect{120, 360, 4095, 615}), QRect(8, 24, 273, 41));
        // 1500 / 15 = 100 for left and top, 9000 / 15 = 600 wide and 7500 / 15 = 500 high. This is
        // geometry(), the area inside the window's frame.
        QCOMPARE(form->geometry(), QRect(100, 100, 600, 500));
        // Equal smallest and largest sizes are what keeps the user from resizing the window.
        QCOMPARE(form->minimumSize(), form->maximumSize());
        // A control in a frame is placed relative to the frame.
        QCOMPARE(form->Option2.geometry(), QRect(8, 48, 133, 25));
    }

    void windowHasNoMinimiseOrMaximiseButton()
    {
        // These are the hints Qt passes to the window manager, so the check does not depend on how
        // a desktop draws its title bar.
        const Qt::WindowFlags flags = form->windowFlags();
        QVERIFY(flags & Qt::WindowCloseButtonHint);
        QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
        QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    }

    // Pairs the family a design names with the one that has to be used for it. The Liberation
    // fonts must be there for the test process to find, or the rows fail.
    void fontsResolveToMetricCompatibleFamilies_data()
    {
        // clang-format off
        QTest::addColumn<QString>("design");
        QTest::addColumn<QString>("family");
        QTest::newRow("Courier New") << QStringLiteral("Courier New") << QStringLiteral("Liberation Mono");
        QTest::newRow("Arial") << QStringLiteral("Arial") << QStringLiteral("Liberation Sans");
        QTest::newRow("MS Sans Serif") << QStringLiteral("MS Sans Serif") << QStringLiteral("Liberation Sans");
        // clang-format on
    }
    void fontsResolveToMetricCompatibleFamilies()
    {
        QFETCH(QString, design);
        QFETCH(QString, family);
        const QFont font = DesignFont(design, 11.25, FontWeight::Bold, FontSlant::Italic);
        // QFontInfo tells which font was matched in the end, while QFont only repeats what was
        // asked for. Family, bold and italic are therefore read from here; a substitute without a
        // bold italic face would show up.
        const QFontInfo info(font);
        QCOMPARE(info.family(), family);
        // The quarter point must survive: 11.25 points are exactly 15 pixels at 96 dpi, and a size
        // rounded to whole points would change the widths of the text.
        QCOMPARE(font.pointSizeF(), 11.25);
        QVERIFY(info.bold());
        QVERIFY(info.italic());
    }

    // Follows the count through setting and typing: "abc" makes 1, the same text again adds
    // nothing, the keys d and e add one each for 3, and emptying the box makes 4.
    void changeIsRaisedOnlyWhenTheTextChanges()
    {
        QSignalSpy changes(&form->Text1, &TextBox::Change);
        form->Text1.SetText(QStringLiteral("abc"));
        QCOMPARE(changes.size(), 1);
        form->Text1.SetText(QStringLiteral("abc"));
        QCOMPARE(changes.size(), 1);
        form->Text1.setFocus();
        QTest::keyClicks(&form->Text1, QStringLiteral("de"));
        QCOMPARE(changes.size(), 3);
        QCOMPARE(form->Text1.Text(), QStringLiteral("abcde"));
        form->Text1.SetText(QString());
        QCOMPARE(changes.size(), 4);

        QSignalSpy multiLineChanges(&form->Text2, &MultiLineTextBox::Change);
        form->Text2.SetText(QStringLiteral("one\ntwo"));
        form->Text2.SetText(QStringLiteral("one\ntwo"));
        // A text of two lines is still one change, and setting it a second time adds none.
        QCOMPARE(multiLineChanges.size(), 1);
        QCOMPARE(form->Text2.Text(), QStringLiteral("one\ntwo"));
    }

    void changeHandlerMaySetTheTextAgain()
    {
        // A handler that puts another text back: its own Change runs once
        // more and stops when the text no longer changes.
        int handled = 0;
        // SetText() is called from inside the signal it raises, so this handler is entered again
        // before its first run has ended.
        connect(&form->Text1, &TextBox::Change, &form->Text1, [&] {
            ++handled;
            form->Text1.SetText(QStringLiteral("kept"));
        });
        form->Text1.setFocus();
        QTest::keyClick(&form->Text1, Qt::Key_X);
        QCOMPARE(form->Text1.Text(), QStringLiteral("kept"));
        // The first run is for the typed x and the second for "kept" replacing it. In the second
        // run SetText() finds the same text and raises nothing; were Change raised for an equal
        // text, the handler would call itself without end.
        QCOMPARE(handled, 2);
    }

    void textBoxesGiveBackWhatTheyWereGiven_data()
    {
        // clang-format off
        QTest::addColumn<QString>("text");
        // The characters 0x01 to 0xFF in one text, line feed, carriage return, tab, no-break space
        // and soft hyphen among them, with seven more from above 0xFF. The null character is left
        // out.
        QString every;
        for (char16_t c = 0x01; c <= 0xFF; ++c)
            every.append(QChar(c));
        for (const char16_t c : {0x20AC, 0x201A, 0x0192, 0x2026, 0x0160, 0x2122, 0x0178})
            every.append(QChar(c));
        QTest::newRow("every character") << every;
        QTest::newRow("no-break spaces") << QStringLiteral("\u00a0250 g\u00a0flour\u00a0");
        QTest::newRow("soft hyphen") << QStringLiteral("short\u00adbread");
        QTest::newRow("lone CR") << QStringLiteral("one\rtwo");
        QTest::newRow("lone CRs at both ends") << QStringLiteral("\rone\r");
        QTest::newRow("CR, LF and CR") << QStringLiteral("one\r\rtwo\nthree\r");
        QTest::newRow("control characters") << QStringLiteral("a\x01b\tc\x1f\x7f\u0081\u009d");
        QTest::newRow("empty lines") << QStringLiteral("\n\n");
        // clang-format on
    }
    // Text() must return the characters that went in. Qt's document does not do this by itself:
    // its toPlainText() turns no-break spaces into plain ones, and a CR in inserted plain text
    // starts a new block. The one-line box and the combo box get the same rows, line breaks
    // included.
    void textBoxesGiveBackWhatTheyWereGiven()
    {
        QFETCH(QString, text);
        form->Text2.SetText(text);
        QCOMPARE(form->Text2.Text(), text);
        form->Text1.SetText(text);
        QCOMPARE(form->Text1.Text(), text);
        form->Combo1.SetText(text);
        QCOMPARE(form->Combo1.Text(), text);
        // Text that matches no entry must leave the list without a choice.
        QCOMPARE(form->Combo1.currentIndex(), -1);
    }

    // Texts of thousands of lines, which the box keeps in few blocks (one a
    // line costs seconds for a mebibyte of line feeds).
    void multiLineBoxGivesBackTextsOfManyLines_data()
    {
        // clang-format off
        QTest::addColumn<QString>("text");
        // 1 << 20 is 1,048,576 line feeds and nothing else, the case with the most lines for its
        // size.
        QTest::newRow("a mebibyte of line feeds") << QString(1 << 20, u'\n');
        // Each repeat holds four line feeds, so 3000 of them give 12,000. The CRs stand at the
        // start, after a line feed, inside a line and at the very end, where splitting the text
        // into blocks could lose one or read it as a line feed.
        QTest::newRow("short lines, lone CRs among them")
            << QStringLiteral("\r") + QStringLiteral("egg\n\rx\n\nflour\rmilk\n").repeated(3000) + QStringLiteral("\r");
        QTest::newRow("line feeds, then CRs")
            << QString(5000, u'\n') + QStringLiteral("a\r\rb\n") + QString(300, u'c') + QStringLiteral("\r\rz\n\n");
        // clang-format on
    }
    void multiLineBoxGivesBackTextsOfManyLines()
    {
        QFETCH(QString, text);
        form->Text2.SetText(text);
        QCOMPARE(form->Text2.Text(), text);
        // Keeps the block count below a tenth of the line feeds: under 1200 for the row with
        // 12,000. One block a line would give 12,001 there and fail.
        QVERIFY(form->Text2.document()->blockCount() < text.count(u'\n') / 10);
    }

    // Pasting is not the same as SetText(): CR LF, a lone CR and the two Unicode separators all
    // become a line feed here, while SetText() keeps a lone CR as it is. Other characters, such as
    // the no-break space, stay.
    void multiLineBoxKeepsWhatIsTypedAndPasted_data()
    {
        // clang-format off
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("kept");
        QTest::newRow("no-break space") << QStringLiteral("1\u00a0cup") << QStringLiteral("1\u00a0cup");
        QTest::newRow("soft hyphen and tab") << QStringLiteral("a\u00adb\tc") << QStringLiteral("a\u00adb\tc");
        QTest::newRow("CR LF") << QStringLiteral("one\r\ntwo") << QStringLiteral("one\ntwo");
        QTest::newRow("lone CR") << QStringLiteral("one\rtwo\r") << QStringLiteral("one\ntwo\n");
        QTest::newRow("line and paragraph separators")
            << QStringLiteral("one\u2028two\u2029three") << QStringLiteral("one\ntwo\nthree");
        // clang-format on
    }
    void multiLineBoxKeepsWhatIsTypedAndPasted()
    {
        QFETCH(QString, pasted);
        QFETCH(QString, kept);
        QSignalSpy changes(&form->Text2, &MultiLineTextBox::Change);
        form->Text2.setFocus();
        QTest::keyClicks(&form->Text2, QStringLiteral("x\u00a0"));
        QApplication::clipboard()->setText(pasted);
        QTest::keyClick(&form->Text2, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(form->Text2.Text(), QStringLiteral("x\u00a0") + kept);
        // One Change for the x, one for the no-break space and one for the whole paste, however
        // many lines it brings.
        QCOMPARE(changes.size(), 3);

        // Copied and pasted back, the text is the same; a copied CR comes
        // back as the line break it is.
        form->Text2.SetText(QStringLiteral("a\u00a0b\rc"));
        form->Text2.selectAll();
        QTest::keyClick(&form->Text2, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("a\u00a0b\rc"));
        // Ctrl+End also drops the selection. Without it the paste would replace the selected text
        // and not be added after it.
        QTest::keyClick(&form->Text2, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClick(&form->Text2, Qt::Key_V, Qt::ControlModifier);
        // Both halves come from the same copied text: the first was set and keeps its CR, the
        // second was pasted and has a line feed in its place.
        QCOMPARE(form->Text2.Text(), QStringLiteral("a\u00a0b\rca\u00a0b\nc"));
    }

    // A text of thousands of lines is kept in few blocks (one a line costs
    // seconds for a mebibyte of line feeds); every edit still reads back as
    // the box shows it, and the box still lays out one line a line feed.
    void textOfManyLinesReadsBackThroughEdits()
    {
        // 2000 times "a" and a line feed, 4000 characters. With "b\rc" after it, b stands at
        // position 4000, the CR at 4001 and c at 4002; the edits below count on these positions.
        const QString lines = QStringLiteral("a\n").repeated(2000);
        form->Text2.SetText(lines + QStringLiteral("b\rc") + lines);
        QVERIFY(form->Text2.document()->blockCount() < 100);
        QCOMPARE(form->Text2.Text(), lines + QStringLiteral("b\rc") + lines);
        int shownLines = 0;
        QTextDocument* document = form->Text2.document();
        for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
            // Called for its effect and not its result: a layout may be put off until a block is
            // asked for, and the line count of a block not yet laid out would be 0.
            document->documentLayout()->blockBoundingRect(block);
            shownLines += block.layout()->lineCount();
        }
        // The 4000 line feeds and the CR each end a line, and one more line follows the last of
        // them: 4000 + 1 + 1 = 4002.
        QCOMPARE(shownLines, 4002);

        // Typed after a line feed and after the CR; a line feed deleted.
        QSignalSpy changes(&form->Text2, &MultiLineTextBox::Change);
        form->Text2.setFocus();
        // textCursor() hands out a copy, so each move below takes effect in the box only once
        // setTextCursor() gives it back.
        QTextCursor cursor = form->Text2.textCursor();
        // Position 4 is right after the second line feed of "a\na\n". The x typed there moves what
        // follows on by one.
        cursor.setPosition(4);
        form->Text2.setTextCursor(cursor);
        QTest::keyClicks(&form->Text2, QStringLiteral("x"));
        // With the x in, the CR has moved from 4001 to 4002, so 4003 lies between it and the c.
        // Ctrl+Enter is used because plain Enter would press the default button.
        cursor.setPosition(4003);
        form->Text2.setTextCursor(cursor);
        QTest::keyClick(&form->Text2, Qt::Key_Return, Qt::ControlModifier);
        QTest::keyClicks(&form->Text2, QStringLiteral("y"));
        // The text now begins "a\na\nxa\na\na\n", so Backspace at position 10 takes out character
        // 9, the same one that expected.remove(9, 1) removes below.
        cursor.setPosition(10);
        form->Text2.setTextCursor(cursor);
        QTest::keyClick(&form->Text2, Qt::Key_Backspace);
        // The CR now stands right before a line break, so it reads as one.
        QString expected = lines + QStringLiteral("b\n\nyc") + lines;
        // Made in the same order as in the box, so that the positions mean the same: the 9 counts
        // the x that was put in at 4.
        expected.insert(4, u'x');
        expected.remove(9, 1);
        QCOMPARE(form->Text2.Text(), expected);
        // The x, the new line, the y and the Backspace, one Change each; moving the cursor raises
        // none.
        QCOMPARE(changes.size(), 4);

        // Copied and pasted back, the lines and the CR come back as they were.
        cursor.setPosition(3990);
        // KeepAnchor leaves one end at 3990 and selects 20 characters. One character was added and
        // one removed ahead of them, so b is back at 4000 and the selection spans the edited
        // place.
        cursor.setPosition(4010, QTextCursor::KeepAnchor);
        form->Text2.setTextCursor(cursor);
        QTest::keyClick(&form->Text2, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), expected.mid(3990, 20));
        form->Text2.SetText(lines + QStringLiteral("b\rc") + lines);
        // The clipboard holds CR LF line ends, and each must come in as one line feed: 3000 new
        // lines, not 6000.
        QApplication::clipboard()->setText(QStringLiteral("d\r\n").repeated(3000));
        form->Text2.moveCursor(QTextCursor::End);
        QTest::keyClick(&form->Text2, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(form->Text2.Text(),
                 lines + QStringLiteral("b\rc") + lines + QStringLiteral("d\n").repeated(3000));
        // By now there are 4000 + 3000 = 7000 line feeds, so text that was pasted has to be kept
        // in few blocks as well as text that was set.
        QVERIFY(form->Text2.document()->blockCount() < 200);
        // One Ctrl+Z must take back the paste as a whole. If joining lines into blocks were a step
        // of its own, the text would come back only in part.
        QTest::keyClick(&form->Text2, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(form->Text2.Text(), lines + QStringLiteral("b\rc") + lines);
    }

    // Text pasted or dropped past the box's limit is refused whole.
    void insertPastTheLimitIsRefused()
    {
        form->Text2.SetText(QStringLiteral("Flour"));
        // The limit is for one insert and not for the text in the box: further down, ten
        // characters go in after the five of "Flour".
        form->Text2.SetLongestInsert(10);
        QSignalSpy refused(&form->Text2, &MultiLineTextBox::InsertRefused);
        QSignalSpy changes(&form->Text2, &MultiLineTextBox::Change);
        form->Text2.setFocus();
        form->Text2.moveCursor(QTextCursor::End);
        QApplication::clipboard()->setText(QString(11, u'\n'));
        QTest::keyClick(&form->Text2, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(refused.size(), 1);
        // The signal carries the length of the text that was turned away, here 11 against a limit
        // of 10.
        QCOMPARE(refused.first().first().value<qsizetype>(), 11);
        QCOMPARE(form->Text2.Text(), QStringLiteral("Flour"));
        QCOMPARE(changes.size(), 0);

        // Up to the limit it goes in, CR LF counted as the line feed it becomes.
        QApplication::clipboard()->setText(QStringLiteral("\r\n").repeated(10));
        QTest::keyClick(&form->Text2, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(refused.size(), 1);
        QCOMPARE(form->Text2.Text(), QStringLiteral("Flour") + QString(10, u'\n'));
        // Setting the text is not limited.
        form->Text2.SetText(QString(20, u'x'));
        QCOMPARE(form->Text2.Text(), QString(20, u'x'));
    }

    void shiftEnterTypesALineFeedWithoutADefaultButton()
    {
        // The new window is built and shown before the assignment destroys the one from init(), so
        // both exist for a moment.
        form = Open(false);
        form->Text2.setFocus();
        QTest::keyClicks(&form->Text2, QStringLiteral("one"));
        QTest::keyClick(&form->Text2, Qt::Key_Return, Qt::ShiftModifier);
        QTest::keyClicks(&form->Text2, QStringLiteral("two"));
        QCOMPARE(form->Text2.Text(), QStringLiteral("one\ntwo"));
    }

    // A word of thousands of characters is wrapped anywhere: word wrapping
    // would measure it whole for each of its lines.
    void overlongWordIsWrappedAnywhere()
    {
        // The blank before the long word matters: the text has 1010 characters, yet its longest
        // word has 1000 and word wrapping stays. What counts is the word, not the text.
        form->Text2.SetText(QStringLiteral("Mix well. ") + QString(1000, u'x'));
        QCOMPARE(form->Text2.wordWrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere);
        // At 1001 characters the word is one past the limit and the mode changes for the whole
        // box, the short line below it included.
        form->Text2.SetText(QString(1001, u'x') + QStringLiteral("\nMix well."));
        QCOMPARE(form->Text2.wordWrapMode(), QTextOption::WrapAnywhere);
        QCOMPARE(form->Text2.Text(), QString(1001, u'x') + QStringLiteral("\nMix well."));
        // Typing a blank into the long word gives word wrapping back.
        QTextCursor cursor = form->Text2.textCursor();
        // Splits the 1001 characters into words of 500 and 501, both within the limit. The mode
        // must thus be judged again on typing and not just in SetText().
        cursor.setPosition(500);
        form->Text2.setTextCursor(cursor);
        QTest::keyClick(&form->Text2, Qt::Key_Space);
        QCOMPARE(form->Text2.wordWrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere);
        // Each line still holds what fits the box.
        const QTextLayout* layout = form->Text2.document()->firstBlock().layout();
        QVERIFY(layout->lineCount() > 1);
        // The box is 3000 twips or 200 pixels wide, so the words of 500 and 501 have to be broken
        // inside. No line may be wider than the viewport, or its end would be cut off.
        for (int i = 0; i < layout->lineCount(); ++i)
            QVERIFY(layout->lineAt(i).naturalTextWidth() <= form->Text2.viewport()->width());
    }

    void lockedBoxTakesFocusButNoTyping()
    {
        // Locked stops the user and not the program: SetText() still works. The spy is made
        // afterwards, so this change is not in its count.
        form->Locked.SetText(QStringLiteral("Dessert"));
        QSignalSpy changes(&form->Locked, &TextBox::Change);
        form->Locked.setFocus();
        QVERIFY(form->Locked.hasFocus());
        QTest::keyClicks(&form->Locked, QStringLiteral("xy"));
        QTest::keyClick(&form->Locked, Qt::Key_Backspace);
        QTest::keyClick(&form->Locked, Qt::Key_Delete);
        form->Locked.selectAll();
        QCOMPARE(form->Locked.selectedText(), QStringLiteral("Dessert"));
        // All the text is selected at this point, so a cut or a paste that got through would leave
        // something other than "Dessert".
        QTest::keyClick(&form->Locked, Qt::Key_X, Qt::ControlModifier);
        QTest::keyClick(&form->Locked, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(form->Locked.Text(), QStringLiteral("Dessert"));
        QCOMPARE(changes.size(), 0);
    }

    void enterPressesTheDefaultButtonInEveryTextBox_data()
    {
        // clang-format off
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("key");
        QTest::newRow("one-line Return") << QStringLiteral("Text1") << int(Qt::Key_Return);
        QTest::newRow("one-line keypad Enter") << QStringLiteral("Text1") << int(Qt::Key_Enter);
        QTest::newRow("multi-line Return") << QStringLiteral("Text2") << int(Qt::Key_Return);
        QTest::newRow("locked box") << QStringLiteral("Locked") << int(Qt::Key_Return);
        QTest::newRow("combo box") << QStringLiteral("Combo1") << int(Qt::Key_Return);
        // clang-format on
    }
    void enterPressesTheDefaultButtonInEveryTextBox()
    {
        QFETCH(QString, control);
        QFETCH(int, key);
        // Found by object name, so the names in the data rows have to match those given in the
        // constructor of TestForm.
        auto* widget = form->findChild<QWidget*>(control);
        QVERIFY(widget);
        QSignalSpy defaults(&form->Command1, &CommandButton::Click);
        widget->setFocus();
        QTest::keyClick(widget, Qt::Key(key));
        QCOMPARE(defaults.size(), 1);
        // For the multi-line row this shows that Enter pressed the button and did not also type a
        // line feed.
        QCOMPARE(form->Text2.Text(), QString());
    }

    // With a default button set, Ctrl+Enter is the way to a new line: it must reach the text and
    // leave the button alone.
    void ctrlEnterTypesANewLineInAMultiLineBox()
    {
        QSignalSpy defaults(&form->Command1, &CommandButton::Click);
        form->Text2.setFocus();
        QTest::keyClicks(&form->Text2, QStringLiteral("one"));
        QTest::keyClick(&form->Text2, Qt::Key_Return, Qt::ControlModifier);
        QTest::keyClicks(&form->Text2, QStringLiteral("two"));
        QCOMPARE(form->Text2.Text(), QStringLiteral("one\ntwo"));
        QCOMPARE(defaults.size(), 0);
    }

    void escPressesTheCancelButtonAnywhere_data()
    {
        // clang-format off
        QTest::addColumn<QString>("control");
        // Covers the kinds of control that take focus. Command1 is in the list because the default
        // button, when focused, must still let Esc through to Command2.
        for (const char* name : {"Text1", "Text2", "Locked", "Combo1", "Command1", "Option1"})
            QTest::newRow(name) << QString::fromLatin1(name);
        // clang-format on
    }
    void escPressesTheCancelButtonAnywhere()
    {
        QFETCH(QString, control);
        auto* widget = form->findChild<QWidget*>(control);
        QSignalSpy cancels(&form->Command2, &CommandButton::Click);
        widget->setFocus();
        QTest::keyClick(widget, Qt::Key_Escape);
        QCOMPARE(cancels.size(), 1);
    }

    void withoutDefaultOrCancelButtonEnterAndEscPressNothing()
    {
        form = Open(false);
        QSignalSpy first(&form->Command1, &CommandButton::Click);
        QSignalSpy second(&form->Command2, &CommandButton::Click);
        form->Text1.setFocus();
        QTest::keyClick(&form->Text1, Qt::Key_Return);
        QTest::keyClick(&form->Text1, Qt::Key_Escape);
        // The sum covers both buttons: neither key may fall back on a button just because it is
        // there.
        QCOMPARE(first.size() + second.size(), 0);
    }

    void enterOrSpaceOnAFocusedButtonPressesIt_data()
    {
        // clang-format off
        QTest::addColumn<int>("key");
        QTest::newRow("Return") << int(Qt::Key_Return);
        QTest::newRow("Space") << int(Qt::Key_Space);
        // clang-format on
    }
    // Command2 has the focus while Command1 is the default button. Enter must go to the focused
    // one, and only to that one.
    void enterOrSpaceOnAFocusedButtonPressesIt()
    {
        QFETCH(int, key);
        QSignalSpy defaults(&form->Command1, &CommandButton::Click);
        QSignalSpy cancels(&form->Command2, &CommandButton::Click);
        form->Command2.setFocus();
        QTest::keyClick(&form->Command2, Qt::Key(key));
        QCOMPARE(cancels.size(), 1);
        QCOMPARE(defaults.size(), 0);
    }

    // Click stands for becoming the selected button, by whatever means. That is why a second mouse
    // click on Option1 leaves the count at 1, while an arrow key, which moves focus and selection
    // together, raises it on the button it reaches.
    void optionButtonsRaiseClickWhenSelectedByMouseOrKeyboard()
    {
        QSignalSpy first(&form->Option1, &OptionButton::Click);
        QSignalSpy second(&form->Option2, &OptionButton::Click);
        QTest::mouseClick(&form->Option1, Qt::LeftButton);
        QCOMPARE(first.size(), 1);
        QVERIFY(form->Option1.isChecked());
        // Clicking the selected button again selects nothing new.
        QTest::mouseClick(&form->Option1, Qt::LeftButton);
        QCOMPARE(first.size(), 1);

        QTest::keyClick(&form->Option1, Qt::Key_Down);
        QCOMPARE(second.size(), 1);
        QVERIFY(form->Option2.isChecked());
        QVERIFY(!form->Option1.isChecked());
        QVERIFY(form->Option2.hasFocus());

        QTest::keyClick(&form->Option2, Qt::Key_Up);
        QCOMPARE(first.size(), 2);
        QVERIFY(form->Option1.isChecked());
    }

    void tabOrderFollowsTheTabIndex()
    {
        QCOMPARE(form->FirstFocus(), &form->Text1);
        // Focus arrives through the event loop after the window is shown, so this check is tried
        // again until it holds or times out.
        QTRY_COMPARE(QApplication::focusWidget(), &form->Text1);
        // Option buttons of one group are one stop, as on Windows: Tab goes
        // to the selected one (the first when none is), arrows go between.
        const QList<QWidget*> expected = {&form->Text2,   &form->Locked,   &form->Combo1, &form->Command1,
                                          &form->Option1, &form->Command2, &form->Text1};
        for (QWidget* next : expected) {
            // Sent to whatever holds the focus now, so each step starts where the last one ended.
            // Text2 must let the Tab move on as well and not type it.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), next);
        }
        // With Option2 selected, Tab from Command1 has to pass over Option1 although its index is
        // lower. Backtab then leaves the group at once and does not stop at Option1.
        form->Option2.setChecked(true);
        form->Command1.setFocus();
        QTest::keyClick(&form->Command1, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), &form->Option2);
        QTest::keyClick(&form->Option2, Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), &form->Command1);
    }

    void frameAndLabelTakeNoFocus()
    {
        QCOMPARE(form->Frame1.focusPolicy(), Qt::NoFocus);
        QCOMPARE(form->Label1.focusPolicy(), Qt::NoFocus);
    }

    void labelWrapsAndKeepsItsTextExactly()
    {
        // Two blanks and a tag, which Qt's default AutoText format could take for markup and show
        // as italics with one blank. PlainText rules this out.
        form->Label1.setText(QStringLiteral("a  b <i>c</i>"));
        QVERIFY(form->Label1.wordWrap());
        QCOMPARE(form->Label1.textFormat(), Qt::PlainText);
        QVERIFY(form->Label1.alignment() & Qt::AlignHCenter);
    }

    void comboListIsSortedAndTypedTextIsKept()
    {
        QStringList items;
        for (int i = 0; i < form->Combo1.count(); ++i)
            items << form->Combo1.itemText(i);
        // The order ignores letter case; by character code "apple" would come last, after "Fig"
        // and "Pear".
        QCOMPARE(items,
                 (QStringList{QStringLiteral("apple"), QStringLiteral("Fig"), QStringLiteral("Pear")}));
        QCOMPARE(form->Combo1.Text(), QString());

        form->Combo1.setFocus();
        QTest::keyClicks(&form->Combo1, QStringLiteral("pe"));
        // "pe" is how "Pear" begins, so a combo box that completes what is typed would show more
        // than these two letters.
        QCOMPARE(form->Combo1.Text(), QStringLiteral("pe"));
        QTest::keyClick(&form->Combo1, Qt::Key_Return);
        QCOMPARE(form->Combo1.Text(), QStringLiteral("pe"));
        // An editable QComboBox by default adds the typed text to its list on Enter. The count of
        // 3 shows that this does not happen here.
        QCOMPARE(form->Combo1.count(), 3);

        form->Combo1.setCurrentIndex(2);
        QCOMPARE(form->Combo1.Text(), QStringLiteral("Pear"));
    }

    void closeBoxRunsTheWindowsOwnWayOut()
    {
        // close() returns false when the window turned the close event down. The request goes to
        // CloseBox() in its place, once, and it is for that method to decide what happens.
        QVERIFY(!form->close());
        QCOMPARE(form->closeBoxes, 1);
        QVERIFY(form->isVisible());
    }
};

// Makes the QApplication that widgets need and runs the slots. The include below it brings in
// moc's output, needed because the Q_OBJECT classes are declared in a .cpp file.
QTEST_MAIN(ControlsTest)
#include "test_controls.moc"
