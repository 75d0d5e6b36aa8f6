// Recipes dropped onto the Add A Recipe window: files and text, onto the
// window and each of its boxes, through the drag and drop events a real drag
// delivers; then saved, or refused.

#include "WorkingWindowTests.h"
#include "toolkit/Controls.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QUrl>

#include <sys/stat.h>

using namespace larderwick;
using namespace larderwick::testing;

namespace {

// A fixture that can't be opened gives an empty array, not an error here, so a missing or misnamed
// one shows up later as a drop without a recipe in it.
QByteArray Fixture(const QString& name)
{
    QFile file(QStringLiteral(LARDERWICK_FORMATS_FIXTURES "/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What is dropped: "file:NAME" a fixture file by its URL, "text:..." plain
// text, "html:..." HTML only, "ld+json:..." JSON-LD by its media type.
std::unique_ptr<QMimeData> Dropped(const QString& what)
{
    // The caller owns the result and must keep it alive while the drag events that point to it are
    // being sent.
    auto data = std::make_unique<QMimeData>();
    const QString kind = what.section(u':', 0, 0);
    // Everything after the first colon, later colons included, so dropped JSON or Meal-Master text
    // keeps its own. "text:@page.html" splits into "text" and "@page.html"; the "@" then asks for
    // the fixture's contents as text.
    const QString rest = what.section(u':', 1);
    if (kind == "file") {
        data->setUrls({QUrl::fromLocalFile(QStringLiteral(LARDERWICK_FORMATS_FIXTURES "/") + rest)});
    } else if (kind == "copy") {
        // "copy:FIXTURE=NAME": the fixture under another name.
        static const QTemporaryDir copies;
        // For "copy:graph.json=Apple Pie.JSONLD" this is "Apple Pie.JSONLD" in the temporary
        // folder, and the part before the "=" names the fixture. The folder is static because the
        // URL only names the file, which is read after this function has returned.
        const QString copy = copies.filePath(rest.section(u'=', 1));
        // QFile::copy does not overwrite, and the folder is shared by all calls in the run, so an
        // earlier copy of the same name has to go first.
        QFile::remove(copy);
        QFile::copy(QStringLiteral(LARDERWICK_FORMATS_FIXTURES "/") + rest.section(u'=', 0, 0), copy);
        data->setUrls({QUrl::fromLocalFile(copy)});
    } else if (kind == "text")
        data->setText(rest.startsWith(u'@') ? QString::fromUtf8(Fixture(rest.mid(1))) : rest);
    else if (kind == "html")
        data->setHtml(QString::fromUtf8(Fixture(rest)));
    else if (kind == "ld+json")
        data->setData("application/ld+json", Fixture(rest));
    // A kind that matches no branch comes back as data with no formats at all, so a mistyped
    // prefix in a row is not reported here.
    return data;
}

// A file made for the drop in `folder` by its name: "big.json" one byte past
// what an import reads (sparse), "folder.json" a folder, "pipe.json" a
// named pipe. Its URL, dropped.
std::unique_ptr<QMimeData> Made(const QTemporaryDir& folder, const QString& name)
{
    const QString path = folder.filePath(name);
    // Stays false both for a name not handled below and for a file that could not be created;
    // either way the caller gets null and has to check for it.
    bool made = false;
    if (name == "big.json") {
        QFile file(path);
        // 16 * 1024 * 1024 + 1 is 16777217 bytes, the very number the expected notice in
        // refused_data() quotes, so the two change together.
        made = file.open(QIODevice::WriteOnly) && file.resize(16 * 1024 * 1024 + 1);
    } else if (name == "folder.json") {
        made = QDir().mkdir(path);
    } else if (name == "pipe.json") {
        // Nothing ever writes to this pipe. An ordinary open for reading would block waiting for a
        // writer, so code that tried to read it would hang until WaitForReads() gives up.
        made = ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
    }
    if (!made)
        return nullptr;
    auto data = std::make_unique<QMimeData>();
    // Only the path travels in the data. The folder, and with it the file, must outlive the read.
    data->setUrls({QUrl::fromLocalFile(path)});
    return data;
}

// The widget a drag over `control` reaches: a multi-line box's viewport.
QWidget* DropTarget(const ShellFixture& fixture, const QString& control)
{
    toolkit::Form* window = fixture.Window(WindowName::AddWindow);
    if (control == "window")
        return window;
    // An unknown control name gives null, which StartDrop() would dereference, so the names in the
    // rows must be those of real children of the window.
    QWidget* widget = window->findChild<QWidget*>(control);
    // The viewport is also the widget whose cursor shows over the text, so the tests that compare
    // cursors get their widgets from here too.
    if (auto* box = qobject_cast<QPlainTextEdit*>(widget))
        return box->viewport();
    return widget;
}

// Drags the data over the target and drops it there, as the platform does:
// enter, move, drop, at the middle of the target. The read that follows
// goes on after this returns.
bool StartDrop(QWidget* target, const QMimeData& data)
{
    // In the target's own coordinates, which is what the events carry.
    const QPointF middle(target->width() / 2.0, target->height() / 2.0);
    QDragEnterEvent enter(middle.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // The enter has to come first: QApplication sends the move and the drop to the widget that
    // accepted the enter.
    QApplication::sendEvent(target, &enter);
    // A drag refused on entering gets no move and no drop. secondDropWhileReadingIsRefused()
    // counts on the false returned for it.
    if (!enter.isAccepted())
        return false;
    QDragMoveEvent move(middle.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    QDropEvent drop(middle, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    // Tells whether the drop was taken, not whether a recipe was found in it: a file that is later
    // refused with a notice still gives true here.
    return drop.isAccepted();
}

// Until every read started so far has ended, and its result, if any, has
// reached the window it was made for.
void WaitForReads()
{
    // Waits up to ten seconds. On a timeout QVERIFY records the failure and leaves this function
    // only, so the caller runs on and may report further failures that follow from this one.
    QVERIFY(QThreadPool::globalInstance()->waitForDone(10000));
    // Has to come after the wait: a result is posted from a pool thread, and before the pool is
    // idle it might not be in the queue yet. This delivers what is queued for the application
    // object, and Settle() then lets the windows catch up.
    QCoreApplication::sendPostedEvents(QCoreApplication::instance());
    ShellFixture::Settle();
}

// The whole drop, read included, for tests that look only at the outcome. Tests that check or
// disturb the window during the read call StartDrop() and wait on their own.
bool Drop(QWidget* target, const QMimeData& data)
{
    const bool accepted = StartDrop(target, data);
    WaitForReads();
    return accepted;
}

// A copy of the four boxes' text at one moment: Text1 the recipe's name, Text2 the ingredients,
// Text3 the directions, Text4 the dish type.
struct Boxes {
    QString Text1, Text2, Text3, Text4;
};

// Needs the Add window open, as the boxes are used without a null check. Text1 and Text4 are
// single-line edits, Text2 and Text3 multi-line boxes, hence the two kinds of lookup.
Boxes Read(const ShellFixture& fixture)
{
    return {fixture.Find<QLineEdit>(WindowName::AddWindow, "Text1")->text(),
            fixture.Find<toolkit::MultiLineTextBox>(WindowName::AddWindow, "Text2")->Text(),
            fixture.Find<toolkit::MultiLineTextBox>(WindowName::AddWindow, "Text3")->Text(),
            fixture.Find<QLineEdit>(WindowName::AddWindow, "Text4")->text()};
}

// What page.html is expected to give, shared by several tests; a change to that fixture has to be
// matched here and in BananaDirections.
const QString BananaIngredients =
    QStringLiteral("3 ripe bananas\n1/3 cup melted butter\n1 cup sugar\n1 egg\n1 1/2 cups flour");
// The steps come first, one to a line. The times and the source have no box of their own, so they
// follow as labelled lines at the end of the directions.
const QString BananaDirections = QStringLiteral(
    "Mash the bananas with the butter.\nMix in the sugar, egg and flour.\nBake at 350°F for an hour. Don't "
    "open "
    "the oven early.\nPrep time: 15 min\nCook time: 1 h\nSource: https://kitchen.example/banana-bread");

} // namespace

// Qt Test runs the private slots in the order declared, and a slot with a partner named "..._data"
// once for each row that partner adds. Every test builds its own ShellFixture, so no window or
// saved file carries over from one row to the next.
class TestAddDrop : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void fills_data();
    void fills();
    void refused_data();
    void refused();
    void plainTextOnABoxIsTyped_data();
    void plainTextOnABoxIsTyped();
    void droppedThenSaved();
    void readWhileTheWindowAnswers();
    void cancelledRead_data();
    void cancelledRead();
    void secondDropWhileReadingIsRefused();
    void textTooLongForAFile_data();
    void textTooLongForAFile();
};

void TestAddDrop::fills_data()
{
    // clang-format off
    QTest::addColumn<QString>("dropped");
    // "dropped" is in the notation of Dropped(), and "onto" is a name for DropTarget(). An empty
    // "notice" means that no notice window may open at all.
    QTest::addColumn<QString>("onto");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("ingredients");
    QTest::addColumn<QString>("directions");
    QTest::addColumn<QString>("notice");

    const QString none;
    // The same file on the window and on each box, the locked dish type included, must give the
    // same result: where a recipe file lands makes no difference.
    for (const char* onto : {"window", "Text1", "Text2", "Text3", "Text4"})
        QTest::addRow("a saved page onto %s", onto) << "file:page.html" << onto << "Banana Bread" << BananaIngredients
                                                    << BananaDirections << none;
    // Text dropped on a box is checked for a recipe first. This page fills all the boxes though it
    // lands on Text2, where plain text would simply be typed in.
    QTest::newRow("a page as text") << "text:@page.html" << "Text2" << "Banana Bread" << BananaIngredients
                                    << BananaDirections << none;
    // No plain text and no URL is set by the test here, so the recipe has to come from the HTML
    // format.
    QTest::newRow("a page as HTML only") << "html:page.html" << "window" << "Banana Bread" << BananaIngredients
                                         << BananaDirections << none;
    // The name has a space and an upper-case ending, so the row also covers a URL with an encoded
    // character and an ending matched without regard to case. "Crust" and "Filling" are section
    // names, kept as lines of their own among the directions.
    QTest::newRow("a .jsonld file, as import reads it")
        << "copy:graph.json=Apple Pie.JSONLD" << "window" << "Deep Dish Apple Pie"
        << "2 1/2 cups flour\n1 cup cold butter, cubed\n6 tart apples\n3/4 cup sugar\n1 tsp cinnamon"
        << "Crust\nRub the butter into the flour.\nAdd ice water until the dough holds; chill for an hour.\nFilling\n"
           "Slice the apples and toss with sugar and cinnamon.\nFill the crust, cover, and bake at 375°F for 75 "
           "minutes.\nServes: 8\nPrep time: 45 min\nCook time: 1 h 15 min\nTotal time: 2 h\nAuthor: Ada Crumb\n"
           "Source: https://bakery.example/apple-pie/"
        << QString();
    // The same recipe as the row above, but with no file name to tell the format by; only the
    // media type does.
    QTest::newRow("JSON-LD by its media type")
        << "ld+json:graph.json" << "Text3" << "Deep Dish Apple Pie"
        << "2 1/2 cups flour\n1 cup cold butter, cubed\n6 tart apples\n3/4 cup sugar\n1 tsp cinnamon"
        << "Crust\nRub the butter into the flour.\nAdd ice water until the dough holds; chill for an hour.\nFilling\n"
           "Slice the apples and toss with sugar and cinnamon.\nFill the crust, cover, and bake at 375°F for 75 "
           "minutes.\nServes: 8\nPrep time: 45 min\nCook time: 1 h 15 min\nTotal time: 2 h\nAuthor: Ada Crumb\n"
           "Source: https://bakery.example/apple-pie/"
        << none;
    // Only characters that Windows-1252 lacks are changed and reported: "⅓" twice, the arrow, the
    // thin space and the emoji. The en dash, "½", the curly quotes and the no-break space have a
    // place in it and stay as they are, unmentioned.
    QTest::newRow("characters changed, each said")
        << "file:markup-and-characters.json" << "window" << "Mac & Cheese Deluxe"
        << QString::fromUtf8("1 1/3 cups macaroni\n1/3 cup butter\n2 cups cheddar – sharp\n1 tsp salt\u00A0& pepper\n"
                             "½ cup “good” milk")
        << "Boil the macaroni -> drain.\nMelt the butter.\nBake 20 min until golden.\nAuthor: Kit Example"
        << QString::fromUtf8("The recipe from \"markup-and-characters.json\" is filled in, with these changes: "
                             "Ingredients: \"⅓\" (U+2153) became \"1/3\" (2 times). Directions: \"→\" (U+2192) "
                             "became \"->\". Directions: \"\u2009\" (U+2009) became \" \". Directions: "
                             "\"\U0001F9C0\" (U+1F9C0) was dropped; Windows-1252 has no form for it. Nothing is "
                             "saved until \"Save Recipe\".");
    // The record says Dessert and "Fudge.des", but the window was opened for Side Dish, so the
    // file name becomes "Fudge.sid". The notice tells of the new file name and is silent about the
    // type.
    QTest::newRow("an export of ours of another dish type: the type's change is not said")
        << "text:[{\"@type\": \"Recipe\", \"larderwick:record\": {\"name\": \"Fudge\", \"ingredients\": "
           "\"⅓ cup butter\", \"directions\": \"Boil.\", \"typeOfDish\": \"Dessert\", \"fileName\": "
           "\"Fudge.des\"}}]"
        << "window" << "Fudge" << "1/3 cup butter" << "Boil."
        << QString::fromUtf8("The recipe from the dropped text is filled in, with these changes: Ingredients: "
                             "\"⅓\" (U+2153) became \"1/3\". The file name \"Fudge.des\" became \"Fudge.sid\". "
                             "Nothing is saved until \"Save Recipe\".");
    QTest::newRow("the first of two Meal-Master recipes")
        << "file:classic.mmf" << "Text1" << "Chicken Pot Pie"
        << "FILLING\n3 tb Butter\n1 Onion, chopped\n1/3 c Flour\n2 c Chicken broth\n3 c Cooked chicken, cut into "
           "bite-size pieces\nCRUST\n1 Pie crust, unbaked"
        << "Melt the butter in a large saucepan and cook the onion until it is soft. Stir in the flour, then the "
           "broth, and cook until thick.\nAdd the chicken and pour it into a baking dish. Top with the crust and "
           "bake at 400 degrees for 30 minutes.\nSource: a church supper card\nServes: 6"
        << "The recipe from \"classic.mmf\" is filled in, with these changes: \"classic.mmf\" holds 2 recipes; the "
           "first is filled in. Nothing is saved until \"Save Recipe\".";
    // The whole first recipe is taken. The cut-short second one still counts toward the 2 in the
    // notice, but it isn't otherwise complained of because it is not the one filled in.
    QTest::newRow("a Meal-Master file whose last recipe is cut short")
        << "file:truncated.mmf" << "Text2" << "Toast" << "1 sl Bread" << "Toast the bread.\nServes: 1"
        << "The recipe from \"truncated.mmf\" is filled in, with these changes: \"truncated.mmf\" holds 2 recipes; the "
           "first is filled in. Nothing is saved until \"Save Recipe\".";
    QTest::newRow("Meal-Master text whose first recipe is cut short")
        << "text:MMMMM----- Recipe via Meal-Master (tm) v8.05\n      Title: One\n\n      1    Egg\n"
           "MMMMM----- Recipe via Meal-Master (tm) v8.05\n      Title: Two\n Categories: Breads\n\n      1    Roll\n\n"
           "  Warm it.\n\nMMMMM\n"
        << "window" << "Two" << "1 Roll" << "Warm it."
        << "The recipe from the dropped text is filled in, with these changes: The Meal-Master recipe \"One\" (from "
           "line 1) has no end line \"MMMMM\" before the next recipe at line 5: the file seems cut short. If the recipe "
           "is whole, add the end line and import again. the dropped text holds 2 recipes; the first whole one is "
           "filled in. Nothing is saved until \"Save Recipe\".";
    // clang-format on
}

void TestAddDrop::fills()
{
    QFETCH(QString, dropped);
    QFETCH(QString, onto);
    QFETCH(QString, name);
    QFETCH(QString, ingredients);
    QFETCH(QString, directions);
    QFETCH(QString, notice);

    ShellFixture fixture;
    // Opening through the menu entry is what sets the dish type that Text4 is checked against
    // below.
    QVERIFY(OpenFromMenu(fixture, "Side Dish", "Command1", WindowName::AddWindow));
    // What was typed before is replaced by the recipe.
    Type(fixture.Find<QLineEdit>(WindowName::AddWindow, "Text1"), "typed");
    const std::unique_ptr<QMimeData> data = Dropped(dropped);
    QVERIFY(Drop(DropTarget(fixture, onto), *data));

    const Boxes boxes = Read(fixture);
    QCOMPARE(boxes.Text1, name);
    QCOMPARE(boxes.Text2, ingredients);
    QCOMPARE(boxes.Text3, directions);
    // The dish type stays the menu's, whatever the source says.
    QCOMPARE(boxes.Text4, QStringLiteral("Side Dish"));
    // Compares the entire wording, so any change to the text of a notice has to be made in the
    // rows too.
    QCOMPARE(NoticeText(fixture), notice);
    // The notice window must be open exactly when a notice is expected; a recipe taken over
    // unchanged opens none.
    QCOMPARE(fixture.OpenWindows().contains(WindowName::FailureNotice), !notice.isEmpty());
    // Filling the boxes must not write anything; only saving does.
    QCOMPARE(fixture.Files(), QStringList());
}

void TestAddDrop::refused_data()
{
    // clang-format off
    QTest::addColumn<QString>("dropped");
    // As in fills_data(), with one more prefix: "made:" rows are built by Made() in the test
    // itself, since they need a folder that lives as long as the test.
    QTest::addColumn<QString>("onto");
    QTest::addColumn<QString>("notice");

    QTest::newRow("Meal-Master text whose one recipe is cut short onto the window")
        << "text:MMMMM----- Recipe via Meal-Master (tm) v8.05\n      Title: Half a Sandwich\n\n      2 sl Bread\n"
        << "window"
        << "No recipe could be taken from the dropped text. The Meal-Master recipe \"Half a Sandwich\" (from line 1) "
           "has no end line \"MMMMM\" before the file ends: the file seems cut short. If the recipe is whole, add "
           "the end line and import again. The window is as it was.";
    QTest::newRow("a page with no recipe onto the window")
        << "file:page-no-recipe.html" << "window"
        << "No recipe could be taken from \"page-no-recipe.html\". The page has 1 JSON-LD block, but none describes "
           "a schema.org recipe (\"@type\": \"Recipe\"). The window is as it was.";
    // The byte position belongs to the fixture's present contents; editing not-json.json moves it.
    QTest::newRow("malformed JSON onto the name")
        << "file:not-json.json" << "Text1"
        << "No recipe could be taken from \"not-json.json\". The file is not valid JSON: unterminated array (at byte "
           "108). The window is as it was.";
    // Depends on there being no gone.json among the fixtures.
    QTest::newRow("a file no longer there")
        << "file:gone.json" << "Text3"
        << "No recipe could be taken from \"gone.json\". The file is no longer there. The window is as it was.";
    // One byte over the limit, 16777217 against 16777216. Both sizes come to 16 MiB when rounded,
    // which is why the notice gives the bytes as well.
    QTest::newRow("a file past what an import reads")
        << "made:big.json" << "window"
        << "No recipe could be taken from \"big.json\". The file is 16.0 MiB (16777217 bytes); an import reads at "
           "most 16 MiB (16777216 bytes), so it was left unread. The window is as it was.";
    // The ending is one the import reads, so the name alone would let it through; what turns it
    // away is being a folder.
    QTest::newRow("a folder named as a recipe file")
        << "made:folder.json" << "Text2"
        << "No recipe could be taken from \"folder.json\". It is a folder, not a file. The window is as it was.";
    QTest::newRow("a named pipe named as a recipe file")
        << "made:pipe.json" << "window"
        << "No recipe could be taken from \"pipe.json\". It is not a regular file, so it was left unread. The "
           "window is as it was.";
    // The window itself has nowhere to type plain text, so it is refused here, as it is on the
    // locked Text4 in the next row. On the other boxes the same kind of text is typed in, see
    // plainTextOnABoxIsTyped().
    QTest::newRow("text that is no recipe onto the window")
        << "text:eggs, milk" << "window"
        << "No recipe could be taken from the dropped text. The file is in no format the import reads (.json, "
           ".jsonld, .html, .htm, .xhtml, .mmf, .mm, .txt, .rk, .mxp, .mx2, .xml, .kreml, .grmt). The window is as it "
           "was.";
    QTest::newRow("text that is no recipe onto the locked dish type")
        << "text:eggs, milk" << "Text4"
        << "No recipe could be taken from the dropped text. The file is in no format the import reads (.json, "
           ".jsonld, .html, .htm, .xhtml, .mmf, .mm, .txt, .rk, .mxp, .mx2, .xml, .kreml, .grmt). The window is as it "
           "was.";
    // clang-format on
}

void TestAddDrop::refused()
{
    QFETCH(QString, dropped);
    QFETCH(QString, onto);
    QFETCH(QString, notice);

    ShellFixture fixture;
    QVERIFY(OpenFromMenu(fixture, "Dessert", "Command1", WindowName::AddWindow));
    // Two boxes are given text and Text3 is left empty, so the comparisons below would catch a
    // refusal that cleared a box as well as one that filled it in part.
    Type(fixture.Find<QLineEdit>(WindowName::AddWindow, "Text1"), "Mine");
    Type(fixture.Find<QPlainTextEdit>(WindowName::AddWindow, "Text2"), "Flour");
    // Declared here so that it outlives the drop; its destructor deletes the file the URL names.
    const QTemporaryDir folder;
    const std::unique_ptr<QMimeData> data =
        dropped.startsWith("made:") ? Made(folder, dropped.section(u':', 1)) : Dropped(dropped);
    // Catches a file that Made() could not create, before the pointer is dereferenced.
    QVERIFY(data);
    // True is right even for a refusal: the window takes the drop and finds out only on reading
    // that there is no recipe in it.
    QVERIFY(Drop(DropTarget(fixture, onto), *data));

    QCOMPARE(NoticeText(fixture), notice);
    const Boxes boxes = Read(fixture);
    QCOMPARE(boxes.Text1, QStringLiteral("Mine"));
    QCOMPARE(boxes.Text2, QStringLiteral("Flour"));
    QCOMPARE(boxes.Text3, QString());
    QCOMPARE(boxes.Text4, QStringLiteral("Dessert"));
    QCOMPARE(fixture.Files(), QStringList());
}

// Text that is no recipe, dropped on a box, goes in as it always has.
void TestAddDrop::plainTextOnABoxIsTyped_data()
{
    // clang-format off
    QTest::addColumn<QString>("onto");
    // Text4 has no row here, as it is locked; refused_data() covers it.
    QTest::newRow("Text1") << "Text1";
    QTest::newRow("Text2") << "Text2";
    QTest::newRow("Text3") << "Text3";
    // clang-format on
}

void TestAddDrop::plainTextOnABoxIsTyped()
{
    QFETCH(QString, onto);

    ShellFixture fixture;
    QVERIFY(OpenFromMenu(fixture, "Dessert", "Command1", WindowName::AddWindow));
    QMimeData data;
    data.setText(QStringLiteral("2 eggs"));
    QVERIFY(Drop(DropTarget(fixture, onto), data));

    const Boxes boxes = Read(fixture);
    // Compares positions: dropped onto Text2, the text must be found at index 1, where "Text2"
    // stands in the list of names. Text found in no box gives -1 and fails.
    QCOMPARE(QStringList({boxes.Text1, boxes.Text2, boxes.Text3}).indexOf(QStringLiteral("2 eggs")),
             QList<QString>({"Text1", "Text2", "Text3"}).indexOf(onto));
    // The three boxes joined are just the one text, so the other two are empty and nothing was
    // inserted twice.
    QCOMPARE(boxes.Text1 + boxes.Text2 + boxes.Text3, QStringLiteral("2 eggs"));
    QVERIFY(!fixture.OpenWindows().contains(WindowName::FailureNotice));
}

// File to window to file: the dropped recipe saved under the menu's type.
void TestAddDrop::droppedThenSaved()
{
    ShellFixture fixture;
    QVERIFY(OpenFromMenu(fixture, "Breads", "Command1", WindowName::AddWindow));
    const std::unique_ptr<QMimeData> data = Dropped("file:page-windows-1252.htm");
    QVERIFY(Drop(DropTarget(fixture, "window"), *data));
    QVERIFY(!fixture.OpenWindows().contains(WindowName::FailureNotice));
    // Still no file after the drop; the one compared below comes from the click alone.
    QCOMPARE(fixture.Files(), QStringList());
    Click(fixture.Find<QPushButton>(WindowName::AddWindow, "Command1"));

    // Saving closes the Add window and leaves the menu alone on the screen.
    QCOMPARE(fixture.OpenWindows(), QList<WindowName>{WindowName::MenuWindow});
    // Named after the recipe, with the ending that goes with Breads, the type chosen on the menu.
    QCOMPARE(fixture.Files(), QStringList{QString::fromUtf8("Crème Brûlée.bre")});
    // The file is Windows-1252 with CRLF line ends: "è" is the single byte E8 and "½" is BD. It
    // holds the name, the ingredients, the directions and the dish type, in that order. The
    // literal is broken after \xE9 because the "e" that follows is a hex digit and would otherwise
    // be read as part of the escape.
    QCOMPARE(fixture.ReadFile(QString::fromUtf8("Crème Brûlée.bre")),
             QByteArray("Cr\xE8me Br\xFBl\xE9"
                        "e\r\n2 cups cream\n5 yolks\n\xBD cup sugar\r\n"
                        "Whisk, bake in a water bath, chill, then burn the sugar on top.\r\nBreads\r\n"));
}

// The drop returns at once, the boxes fill when the read is done, and
// until then the window says it is busy.
void TestAddDrop::readWhileTheWindowAnswers()
{
    ShellFixture fixture;
    QVERIFY(OpenFromMenu(fixture, "Side Dish", "Command1", WindowName::AddWindow));
    toolkit::Form* window = fixture.Window(WindowName::AddWindow);
    QWidget* name = DropTarget(fixture, "Text1");
    QWidget* ingredients = DropTarget(fixture, "Text2");
    const std::unique_ptr<QMimeData> data = Dropped("file:page.html");
    // StartDrop() and not Drop(), which would wait for the read and leave nothing to observe in
    // between.
    QVERIFY(StartDrop(ingredients, *data));

    // The test has not run the event loop since the drop, so a result that is already queued has
    // not reached the boxes, however quick the read was.
    QCOMPARE(Read(fixture).Text1, QString());
    // The cast gives the list a single element type; with a Form* among QWidget* it would not
    // compile.
    for (const QWidget* widget :
         {static_cast<QWidget*>(window), name, ingredients, DropTarget(fixture, "Text4")})
        QCOMPARE(CursorOver(widget), Qt::BusyCursor);
    // Retries while running the event loop, which is what lets the result in. A plain compare
    // would still see the empty box.
    QTRY_COMPARE(Read(fixture).Text1, QStringLiteral("Banana Bread"));
    QCOMPARE(Read(fixture).Text2, BananaIngredients);
    // The busy cursor must give way to each widget's own again: the arrow on the window, the text
    // cursor on the boxes.
    QCOMPARE(CursorOver(window), Qt::ArrowCursor);
    QCOMPARE(CursorOver(name), Qt::IBeamCursor);
    QCOMPARE(CursorOver(ingredients), Qt::IBeamCursor);
    QVERIFY(!fixture.OpenWindows().contains(WindowName::FailureNotice));
}

void TestAddDrop::cancelledRead_data()
{
    // clang-format off
    QTest::addColumn<QString>("dropped");
    QTest::addColumn<QString>("how");
    // Each way of cancelling is tried with a file that would fill the boxes and with one that
    // would bring up a notice, six rows in all, since either result could arrive late.
    for (const char* how : {"Esc", "Cancel", "close box"}) {
        QTest::addRow("a recipe, %s", how) << "file:page.html" << how;
        QTest::addRow("a refusal, %s", how) << "file:not-json.json" << how;
    }
    // clang-format on
}

// A cancelled read's result is dropped: it reaches neither the window it was
// made for nor the next one.
void TestAddDrop::cancelledRead()
{
    QFETCH(QString, dropped);
    QFETCH(QString, how);

    ShellFixture fixture;
    QVERIFY(OpenFromMenu(fixture, "Dessert", "Command1", WindowName::AddWindow));
    Type(fixture.Find<QLineEdit>(WindowName::AddWindow, "Text1"), "Mine");
    const std::unique_ptr<QMimeData> data = Dropped(dropped);
    // The read is under way from here, and the cancelling below happens before anything waits for
    // it.
    QVERIFY(StartDrop(DropTarget(fixture, "window"), *data));
    if (how == "Esc") {
        QTest::keyClick(fixture.Find<QLineEdit>(WindowName::AddWindow, "Text1"), Qt::Key_Escape);
        // Checked before any wait: Esc ends the busy state at once, even if the read itself is
        // still running.
        QCOMPARE(CursorOver(fixture.Window(WindowName::AddWindow)), Qt::ArrowCursor);
        QCOMPARE(CursorOver(DropTarget(fixture, "Text1")), Qt::IBeamCursor);
    } else {
        // The read may end before the unloaded window is deleted.
        if (how == "Cancel")
            QTest::mouseClick(fixture.Find<QPushButton>(WindowName::AddWindow, "Command2"), Qt::LeftButton);
        else
            fixture.Window(WindowName::AddWindow)->close();
        WaitForReads();
        // The menu alone, so the refusal rows also prove that no notice opens for a window that
        // has gone.
        QCOMPARE(fixture.OpenWindows(), QList<WindowName>{WindowName::MenuWindow});
        // Opens a fresh Add window, the "next one" that the old result must not reach.
        QVERIFY(ChooseOnMenu(fixture, "Dessert", "Command1"));
    }
    // After Esc the read may still be running. Waiting gives its result every chance to turn up,
    // without which the checks below would prove little.
    WaitForReads();

    QCOMPARE(fixture.OpenWindows(), QList<WindowName>{WindowName::AddWindow});
    const Boxes boxes = Read(fixture);
    // Esc keeps the window and what was typed in it; after the other two the window is a new one
    // and starts empty.
    QCOMPARE(boxes.Text1, how == "Esc" ? QStringLiteral("Mine") : QString());
    QCOMPARE(boxes.Text2, QString());
    QCOMPARE(CursorOver(fixture.Window(WindowName::AddWindow)), Qt::ArrowCursor);
    // The window takes the next drop.
    QVERIFY(Drop(DropTarget(fixture, "Text3"), *Dropped("file:page.html")));
    // A real recipe fills the boxes again, so cancelling left nothing behind that blocks the next
    // drop.
    QCOMPARE(Read(fixture).Text1, QStringLiteral("Banana Bread"));
}

// While a drop is read, the window takes no other drag from outside; the
// first drop's recipe is the one filled in.
void TestAddDrop::secondDropWhileReadingIsRefused()
{
    ShellFixture fixture;
    QVERIFY(OpenFromMenu(fixture, "Dessert", "Command1", WindowName::AddWindow));
    // The dropped data is a temporary, gone at the end of this statement while the read goes on,
    // so the window must have taken what it needs during the drop event.
    QVERIFY(StartDrop(DropTarget(fixture, "window"), *Dropped("file:page.html")));
    // Tried on the window, a single-line box and a multi-line one. The last is plain text that an
    // idle box would just take in, so typing by drop is held back as well.
    QVERIFY(!StartDrop(DropTarget(fixture, "window"), *Dropped("file:classic.mmf")));
    QVERIFY(!StartDrop(DropTarget(fixture, "Text1"), *Dropped("file:classic.mmf")));
    QVERIFY(!StartDrop(DropTarget(fixture, "Text2"), *Dropped("text:2 eggs")));
    WaitForReads();

    const Boxes boxes = Read(fixture);
    // All three boxes are compared, so a mixture of the two recipes would fail too.
    QCOMPARE(boxes.Text1, QStringLiteral("Banana Bread"));
    QCOMPARE(boxes.Text2, BananaIngredients);
    QCOMPARE(boxes.Text3, BananaDirections);
    QVERIFY(!fixture.OpenWindows().contains(WindowName::FailureNotice));
}

void TestAddDrop::textTooLongForAFile_data()
{
    // clang-format off
    QTest::addColumn<QString>("box");
    QTest::addColumn<bool>("pasted");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("notice");

    // 4000000 / 1048576 is about 3.81, hence the "3.8 MiB" in the notice; each line feed is one
    // character.
    const QString lineFeeds(4000000, u'\n');
    const QString notice = QStringLiteral("The text is 3.8 MiB (4000000 characters); a recipe file may hold at most 1 "
                                          "MiB (1048576 bytes), so the text was not put into the box. The box is as "
                                          "it was.");
    for (const char* box : {"Text1", "Text2", "Text3"})
        QTest::addRow("dropped onto %s", box) << box << false << lineFeeds << notice;
    for (const char* box : {"Text2", "Text3"})
        QTest::addRow("pasted into %s", box) << box << true << lineFeeds << notice;
    // Exactly 1 << 20 = 1048576 characters, which is at the limit and not over it, so the paste
    // goes through with no notice. The box then holds "Mine" as well, 1048580 characters: it is
    // the incoming text that is measured, not the sum.
    QTest::newRow("a file's worth of line feeds") << "Text2" << true << QString(1 << 20, u'\n') << QString();
    // clang-format on
}

// Text that no recipe file could hold is refused before it reaches a box,
// which keeps what it had.
void TestAddDrop::textTooLongForAFile()
{
    QFETCH(QString, box);
    QFETCH(bool, pasted);
    QFETCH(QString, text);
    QFETCH(QString, notice);

    ShellFixture fixture;
    QVERIFY(OpenFromMenu(fixture, "Dessert", "Command1", WindowName::AddWindow));
    // The box itself and not DropTarget()'s viewport, because typing and pasting go to the box.
    auto* target = fixture.Window(WindowName::AddWindow)->findChild<QWidget*>(box);
    Type(target, "Mine");
    QMimeData data;
    data.setText(text);
    if (pasted) {
        Paste(target, text);
    } else {
        QVERIFY(Drop(DropTarget(fixture, box), data));
    }

    QCOMPARE(NoticeText(fixture), notice);
    const Boxes boxes = Read(fixture);
    // Accepted text lands after "Mine", where typing left the cursor; refused text leaves "Mine"
    // untouched.
    const QString kept = notice.isEmpty() ? QStringLiteral("Mine") + text : QStringLiteral("Mine");
    QCOMPARE(box == "Text1" ? boxes.Text1 : box == "Text2" ? boxes.Text2 : boxes.Text3, kept);
    QCOMPARE(fixture.Files(), QStringList());
}

// Supplies main() with a QApplication, which the widgets need. The moc output is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestAddDrop)
#include "test_add_drop.moc"
