// A save over another recipe's file puts the earlier file into the
// desktop's trash, and so does Delete where the settings ask for it; the
// file the Edit window has open is saved over in place.
#include "WorkingWindowTests.h"

#include "PosixFile.h"
#include "RecipeStore.h"
#include "Windows1252.h"

#include <QComboBox>
#include <QDir>
#include <QPlainTextEdit>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

using namespace larderwick;
using namespace larderwick::testing;

namespace {

// Each array is a whole recipe file: name, ingredients, the text of the third box and the dish
// type, each ended by CR LF. The two differ in their first three items, so a byte comparison tells
// which recipe a file holds.
const QByteArray OldApplePie("Apple Pie\r\nPears\r\nStew\r\nDessert\r\n");
const QByteArray AppleTart("Apple Tart\r\nApples\r\nBake\r\nDessert\r\n");

// Hidden and system entries are listed too, so a stray temporary file shows up in a comparison.
// The list is sorted by name to compare in a fixed order. A folder that does not exist also gives
// an empty list, so an empty result does not prove that the folder is there.
QStringList Entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

// The marker text keeps a file that cannot be opened apart from one that is empty; both would
// otherwise read as an empty array.
QByteArray Read(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// The trash holds exactly the earlier Apple Pie.des, and knows where it was.
void CheckOldApplePieInTrash(const ShellFixture& fixture)
{
    // A failed check returns from this helper only, not from the test that called it, so the call
    // belongs at the end of a test. The comparison is with the whole list, so a second copy in the
    // trash fails as well.
    QCOMPARE(Entries(fixture.Trash().Files()), QStringList{QStringLiteral("Apple Pie.des")});
    QCOMPARE(Read(fixture.Trash().Files() + QStringLiteral("/Apple Pie.des")), OldApplePie);
    // The path in the info file is percent-encoded, hence "Apple%20Pie.des" for "Apple Pie.des".
    // The folder part is compared as plain bytes, which holds only while the fixture's directory
    // has no character that needs encoding. What follows the path line is left unchecked.
    const QByteArray info = Read(fixture.Trash().Info() + QStringLiteral("/Apple Pie.des.trashinfo"));
    QVERIFY2(info.startsWith("[Trash Info]\nPath=" + QFile::encodeName(fixture.Directory())
                             + "/Apple%20Pie.des\n"),
             info.constData());
}

// Goes from the menu through the select window, picks the file there and confirms. The result is
// true only if the Edit window is then the one window open, so a select window that stayed behind
// counts as a failure.
bool OpenEdit(ShellFixture& fixture, const QString& fileName)
{
    if (!OpenFromMenu(fixture, QStringLiteral("Dessert"), "Command2", WindowName::SelectWindow))
        return false;
    auto* list = fixture.Find<toolkit::FileListBox>(WindowName::SelectWindow, "File1");
    if (!list || !ClickEntry(list, fileName))
        return false;
    Click(fixture.Find<QPushButton>(WindowName::SelectWindow, "Command1"));
    return fixture.OpenWindows() == QList<WindowName>{WindowName::EditWindow};
}

// Selects all and deletes first, because typing alone would add to what the box holds: "Apple
// Tart" has to be gone before "Apple Pie" is typed.
void TypeOver(QWidget* box, const QString& text)
{
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(box, Qt::Key_Delete);
    Type(box, text);
}

// Gives false where the file cannot be opened, the file system has no such flags, or the process
// may not change this one. Callers can then tell "not possible here" from a failed test.
bool SetImmutable(const QString& path, bool immutable)
{
    const larderwick::FileDescriptor file(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC));
    if (!file.Valid())
        return false;
    int flags = 0;
    if (::ioctl(file.Get(), FS_IOC_GETFLAGS, &flags) != 0)
        return false;
    // Only the one bit changes. The flags were read first because the second call writes the whole
    // set, and starting from zero would clear the others the file had.
    flags = immutable ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    return ::ioctl(file.Get(), FS_IOC_SETFLAGS, &flags) == 0;
}

} // namespace

// Each private slot runs as a test, except that a slot ending in _data fills the table of rows for
// the test it is named after. Each test builds its own ShellFixture, so none relies on files or
// windows another one left.
class TestTrash : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void earlierFileGoesToTrash_data();
    void earlierFileGoesToTrash();
    void editSavesOverItsOwnFile();
    void failedMoveIsReported();
    void deleteKeepsNoCopyByDefault();
    void saveLandsOnTheSameRecipeFile_data();
    void saveLandsOnTheSameRecipeFile();
    void anotherProgramsVersionGoesToTrash();
    void trashThatRefusesStopsTheSave();
};

namespace {
// Which window puts the earlier file away.
enum class Way { Delete, Add, Edit };
} // namespace

// The macro has to stand at global scope, outside the unnamed namespace that holds the enum, and
// ahead of the test table that uses Way as a column type.
Q_DECLARE_METATYPE(Way)

void TestTrash::earlierFileGoesToTrash_data()
{
    // clang-format off
    QTest::addColumn<Way>("way");
    QTest::addColumn<QStringList>("filesAfter");
    QTest::addColumn<QList<WindowName>>("windowsAfter");
    // The windows differ by row: Delete stays open after its work, Add gives way to the menu, and
    // Edit stays open on the recipe it saved.
    QTest::newRow("Delete") << Way::Delete << QStringList{"Apple Tart.des"} << QList<WindowName>{WindowName::DeleteWindow};
    QTest::newRow("Add under the name of a stored recipe")
        << Way::Add << QStringList{"Apple Pie.des", "Apple Tart.des"} << QList<WindowName>{WindowName::MenuWindow};
    QTest::newRow("Edit saved under the name of another recipe")
        << Way::Edit << QStringList{"Apple Pie.des", "Apple Tart.des"} << QList<WindowName>{WindowName::EditWindow};
    // clang-format on
}

void TestTrash::earlierFileGoesToTrash()
{
    QFETCH(Way, way);
    QFETCH(QStringList, filesAfter);
    QFETCH(QList<WindowName>, windowsAfter);

    ShellFixture fixture;
    // Delete keeps a copy only where the user's settings ask for one.
    fixture.Shell().SetDeleteMode(Deleted::ToTrash);
    // Both files are present for each row, so the later check on Apple Tart.des shows that only
    // the named recipe was touched.
    fixture.WriteFile(QStringLiteral("Apple Pie.des"), OldApplePie);
    fixture.WriteFile(QStringLiteral("Apple Tart.des"), AppleTart);
    switch (way) {
    case Way::Delete:
        QVERIFY(OpenFromMenu(fixture, QStringLiteral("Dessert"), "Command3", WindowName::DeleteWindow));
        // The Delete window takes the full file name with its extension. Add and Edit take the
        // bare recipe name, and the file name follows from it and the dish type: "Apple Pie" under
        // Dessert becomes Apple Pie.des.
        Type(fixture.Find<QLineEdit>(WindowName::DeleteWindow, "Text1"), QStringLiteral("Apple Pie.des"));
        Click(fixture.Find<QPushButton>(WindowName::DeleteWindow, "Command1"));
        break;
    case Way::Add:
        QVERIFY(OpenFromMenu(fixture, QStringLiteral("Dessert"), "Command1", WindowName::AddWindow));
        Type(fixture.Find<QLineEdit>(WindowName::AddWindow, "Text1"), QStringLiteral("Apple Pie"));
        Type(fixture.Find<QPlainTextEdit>(WindowName::AddWindow, "Text2"), QStringLiteral("Apples"));
        Type(fixture.Find<QPlainTextEdit>(WindowName::AddWindow, "Text3"), QStringLiteral("Bake"));
        Click(fixture.Find<QPushButton>(WindowName::AddWindow, "Command1"));
        break;
    case Way::Edit:
        QVERIFY(OpenEdit(fixture, QStringLiteral("Apple Tart.des")));
        // The window has Apple Tart.des open, so the new name points at a file that belongs to
        // another recipe. Ingredients and third box stay as read, "Apples" and "Bake", which are
        // the words the Add case types; both cases therefore end in the same bytes.
        TypeOver(fixture.Find<QLineEdit>(WindowName::EditWindow, "Text1"), QStringLiteral("Apple Pie"));
        Click(fixture.Find<QPushButton>(WindowName::EditWindow, "Command1"));
        break;
    }
    ShellFixture::Settle();

    QCOMPARE(fixture.Files(), filesAfter);
    QCOMPARE(fixture.OpenWindows(), windowsAfter);
    // Holds for Edit too: saving under a new name writes another file and leaves the one that was
    // opened as it was.
    QCOMPARE(fixture.ReadFile(QStringLiteral("Apple Tart.des")), AppleTart);
    // Delete leaves no Apple Pie.des in the folder to read, so only the two saving cases look at
    // its new content.
    if (way == Way::Add || way == Way::Edit)
        QCOMPARE(fixture.ReadFile(QStringLiteral("Apple Pie.des")),
                 QByteArray("Apple Pie\r\nApples\r\nBake\r\nDessert\r\n"));
    CheckOldApplePieInTrash(fixture);
}

// Saved as it was opened, then under a new name, then again under that name:
// each save is over the file the window has open, so the trash stays empty.
void TestTrash::editSavesOverItsOwnFile()
{
    ShellFixture fixture;
    fixture.WriteFile(QStringLiteral("Apple Pie.des"), OldApplePie);
    QVERIFY(OpenEdit(fixture, QStringLiteral("Apple Pie.des")));
    // These pointers serve all three saves, which works because the Edit window stays open between
    // them.
    auto* name = fixture.Find<QLineEdit>(WindowName::EditWindow, "Text1");
    auto* ingredients = fixture.Find<QPlainTextEdit>(WindowName::EditWindow, "Text2");
    auto* save = fixture.Find<QPushButton>(WindowName::EditWindow, "Command1");

    // Ctrl+End puts the cursor behind the existing text, so "Pears" becomes "Pears and plums"
    // rather than having the words typed in front.
    QTest::keyClick(ingredients, Qt::Key_End, Qt::ControlModifier);
    Type(ingredients, QStringLiteral(" and plums"));
    Click(save);
    QCOMPARE(fixture.ReadFile(QStringLiteral("Apple Pie.des")),
             QByteArray("Apple Pie\r\nPears and plums\r\nStew\r\nDessert\r\n"));
    // From this save on, the window's own file is Plum Stew.des, so the third save replaces that
    // one and not Apple Pie.des.
    TypeOver(name, QStringLiteral("Plum Stew"));
    Click(save);
    QTest::keyClick(ingredients, Qt::Key_End, Qt::ControlModifier);
    Type(ingredients, QStringLiteral(" and more"));
    Click(save);

    // A save under a new name does not remove the old file: Apple Pie.des remains with the content
    // of the first save, beside Plum Stew.des.
    QCOMPARE(fixture.Files(),
             (QStringList{QStringLiteral("Apple Pie.des"), QStringLiteral("Plum Stew.des")}));
    QCOMPARE(fixture.ReadFile(QStringLiteral("Plum Stew.des")),
             QByteArray("Plum Stew\r\nPears and plums and more\r\nStew\r\nDessert\r\n"));
    // Passes both when the folder is empty and when it was never created, since either gives an
    // empty list.
    QCOMPARE(Entries(fixture.Trash().Trash() + QStringLiteral("/files")), QStringList());
    QCOMPARE(fixture.OpenWindows(), QList<WindowName>{WindowName::EditWindow});
}

// The trash is there but the file cannot be moved (marked immutable): the
// notice says the recipe is still in the folder, and it is.
void TestTrash::failedMoveIsReported()
{
    ShellFixture fixture;
    fixture.WriteFile(QStringLiteral("Apple Pie.des"), OldApplePie);
    const QString path = fixture.Directory() + QStringLiteral("/Apple Pie.des");
    // The mark goes on after the file is written, because an immutable file cannot be opened for
    // writing. Where it cannot be set, the move would succeed and the test would have nothing to
    // show, so it is skipped.
    if (!SetImmutable(path, true))
        QSKIP("Cannot mark a file immutable here (it needs root and a file system that has the mark)");
    fixture.Shell().SetDeleteMode(Deleted::ToTrash);
    QVERIFY(OpenFromMenu(fixture, QStringLiteral("Dessert"), "Command3", WindowName::DeleteWindow));
    Type(fixture.Find<QLineEdit>(WindowName::DeleteWindow, "Text1"), QStringLiteral("Apple Pie.des"));
    Click(fixture.Find<QPushButton>(WindowName::DeleteWindow, "Command1"));
    ShellFixture::Settle();
    // The results are taken into locals and the mark is cleared before the comparisons below. A
    // failed comparison returns at once, and while marked the file could not be removed, not even
    // by root.
    const QString notice = NoticeText(fixture);
    const QStringList files = fixture.Files();
    QVERIFY(SetImmutable(path, false));

    // The words in brackets are the system's text for EPERM, which Linux returns when an immutable
    // file is renamed.
    QCOMPARE(
        notice,
        QStringLiteral("The recipe file could not be deleted. \"Apple Pie.des\" could not be moved to the "
                       "trash (Operation not permitted), so it is still in the recipe folder. Choose the "
                       "file from the list, or type its name exactly, and press Delete again."));
    QCOMPARE(files, QStringList{QStringLiteral("Apple Pie.des")});
    QCOMPARE(fixture.ReadFile(QStringLiteral("Apple Pie.des")), OldApplePie);
    QCOMPARE(Entries(fixture.Trash().Files()), QStringList());
}

// As designed, Delete removes the file at once and keeps no copy.
void TestTrash::deleteKeepsNoCopyByDefault()
{
    ShellFixture fixture;
    fixture.WriteFile(QStringLiteral("Apple Pie.des"), OldApplePie);
    QVERIFY(OpenFromMenu(fixture, QStringLiteral("Dessert"), "Command3", WindowName::DeleteWindow));
    Type(fixture.Find<QLineEdit>(WindowName::DeleteWindow, "Text1"), QStringLiteral("Apple Pie.des"));
    Click(fixture.Find<QPushButton>(WindowName::DeleteWindow, "Command1"));
    ShellFixture::Settle();

    QCOMPARE(fixture.Files(), QStringList());
    QCOMPARE(fixture.OpenWindows(), QList<WindowName>{WindowName::DeleteWindow});
    // Stricter than an empty trash: a plain delete must not even create the trash folder.
    QVERIFY(!QDir(fixture.Trash().Trash()).exists());
}

// A name and dish type stand for the file that lists as that name with its
// extension in any case, or whose Windows-1252 name reads so: the save
// replaces that file under its own name bytes and writes no twin beside it.
void TestTrash::saveLandsOnTheSameRecipeFile_data()
{
    // clang-format off
    QTest::addColumn<QByteArray>("present");
    QTest::addColumn<QString>("recipeName");
    QTest::addColumn<bool>("edit");
    QTest::newRow("Edit SHOUT.DES saved unchanged") << QByteArray("SHOUT.DES") << QStringLiteral("SHOUT") << true;
    // In Windows-1252 the letter è is the single byte E8, where UTF-8 would use C3 A8, so this
    // name is not valid UTF-8. That is why the column holds bytes and not a QString. The "m" after
    // the escape is no hex digit and so ends it.
    QTest::newRow("Edit a Windows-1252 name saved unchanged")
        << QByteArray("Cr\xE8me.des") << QStringLiteral("Crème") << true;
    QTest::newRow("Add SHOUT under Dessert") << QByteArray("SHOUT.DES") << QStringLiteral("SHOUT") << false;
    // clang-format on
}

void TestTrash::saveLandsOnTheSameRecipeFile()
{
    QFETCH(QByteArray, present);
    QFETCH(QString, recipeName);
    QFETCH(bool, edit);
    ShellFixture fixture;
    QByteArray nameItem;
    // A result that tests false counts as success here. "Crème" gives five bytes, with E8 as the
    // third, and these form the first item of the file content.
    QVERIFY(!Windows1252::Encode(recipeName, nameItem));
    const QByteArray old = nameItem + "\r\nPears\r\nStew\r\nDessert\r\n";
    // The name goes in as bytes; passed as a QString, it would be encoded anew and could reach the
    // disk as a different name.
    fixture.WriteFileNamed(present, old);

    if (edit) {
        QVERIFY(OpenFromMenu(fixture, QStringLiteral("Dessert"), "Command2", WindowName::SelectWindow));
        auto* list = fixture.Find<toolkit::FileListBox>(WindowName::SelectWindow, "File1");
        // Waits for the list to fill, then the file is chosen by position. With exactly one entry,
        // row 0 must be the file under test, however its name is shown.
        QTRY_COMPARE(list->Count(), 1);
        list->setCurrentIndex(list->model()->index(0, 0));
        Click(fixture.Find<QPushButton>(WindowName::SelectWindow, "Command1"));
        QCOMPARE(fixture.OpenWindows(), QList<WindowName>{WindowName::EditWindow});
        Click(fixture.Find<QPushButton>(WindowName::EditWindow, "Command1"));
        QCOMPARE(fixture.OpenWindows(), QList<WindowName>{WindowName::EditWindow});
    } else {
        QVERIFY(OpenFromMenu(fixture, QStringLiteral("Dessert"), "Command1", WindowName::AddWindow));
        Type(fixture.Find<QLineEdit>(WindowName::AddWindow, "Text1"), recipeName);
        Type(fixture.Find<QPlainTextEdit>(WindowName::AddWindow, "Text2"), QStringLiteral("Apples"));
        Type(fixture.Find<QPlainTextEdit>(WindowName::AddWindow, "Text3"), QStringLiteral("Bake"));
        Click(fixture.Find<QPushButton>(WindowName::AddWindow, "Command1"));
        QCOMPARE(fixture.OpenWindows(), QList<WindowName>{WindowName::MenuWindow});
    }
    ShellFixture::Settle();

    // Comparing the byte names of the whole folder catches both faults at once: a renamed file,
    // and a second one such as SHOUT.des beside SHOUT.DES.
    QCOMPARE(fixture.ByteNames(), QList<QByteArray>{present});
    // An Edit saved unchanged must give back the same bytes. Add replaces ingredients and third
    // box, while name and dish type stay the same.
    const QByteArray now = edit ? old : nameItem + "\r\nApples\r\nBake\r\nDessert\r\n";
    const QString fileName = fixture.State().RecipePath;
    QCOMPARE(RecipeStore(fixture.Directory()).ReadRecipe(fileName).Value().RecipeName, recipeName);
    QByteArray bytes;
    {
        // Opened by its raw bytes, since a name that is not valid UTF-8 may not survive the way
        // through QString. The buffer is far larger than these files, so one read takes the whole
        // content, and the array is then cut to the count read.
        const FileDescriptor file(::open((QFile::encodeName(fixture.Directory()) + '/' + present).constData(),
                                         O_RDONLY | O_CLOEXEC));
        QVERIFY(file.Valid());
        bytes.resize(4096);
        bytes.truncate(::read(file.Get(), bytes.data(), 4096));
    }
    QCOMPARE(bytes, now);
    // Replacing another recipe keeps it in the trash; the file the window
    // opened is its own.
    QCOMPARE(QDir(fixture.Trash().Files()).exists() ? Entries(fixture.Trash().Files()).size() : 0,
             edit ? 0 : 1);
}

// Another program changes the file after the Edit window read it: the save
// puts that version into the trash first and says so; the save after it is
// over the window's own file again.
void TestTrash::anotherProgramsVersionGoesToTrash()
{
    ShellFixture fixture;
    fixture.WriteFile(QStringLiteral("Apple Pie.des"), OldApplePie);
    QVERIFY(OpenEdit(fixture, QStringLiteral("Apple Pie.des")));
    const QByteArray theirs("Apple Pie\r\nQuinces\r\nStew\r\nDessert\r\n");
    const QString path = fixture.Directory() + QStringLiteral("/Apple Pie.des");
    fixture.WriteFile(QStringLiteral("Apple Pie.des.new"), theirs);
    // The other version is written beside the file and renamed over it, so the name now leads to a
    // different file and not to the same one rewritten. This must come after OpenEdit(), or the
    // window would simply have read the new version.
    QVERIFY(::rename(QFile::encodeName(path + QStringLiteral(".new")).constData(),
                     QFile::encodeName(path).constData())
            == 0);
    auto* ingredients = fixture.Find<QPlainTextEdit>(WindowName::EditWindow, "Text2");
    auto* save = fixture.Find<QPushButton>(WindowName::EditWindow, "Command1");
    QTest::keyClick(ingredients, Qt::Key_End, Qt::ControlModifier);
    Type(ingredients, QStringLiteral(" and plums"));

    Click(save);
    ShellFixture::Settle();
    QCOMPARE(NoticeText(fixture),
             QStringLiteral("The recipe was saved. \"Apple Pie.des\" had been changed by another "
                            "program since it was opened; that version is in the trash."));
    // The saved text builds on what the window had read, "Pears", and takes nothing from the other
    // version's "Quinces".
    QCOMPARE(fixture.ReadFile(QStringLiteral("Apple Pie.des")),
             QByteArray("Apple Pie\r\nPears and plums\r\nStew\r\nDessert\r\n"));
    QCOMPARE(Entries(fixture.Trash().Files()), QStringList{QStringLiteral("Apple Pie.des")});
    QCOMPARE(Read(fixture.Trash().Files() + QStringLiteral("/Apple Pie.des")), theirs);
    // The notice has to be closed first: the check after the next save expects the Edit window
    // alone.
    Click(fixture.Find<QPushButton>(WindowName::FailureNotice, "Command1"));
    ShellFixture::Settle();

    // The cursor is still behind the last typed word, so this gives "Pears and plums!" and makes
    // the second save differ from the first.
    Type(ingredients, QStringLiteral("!"));
    Click(save);
    ShellFixture::Settle();
    QCOMPARE(fixture.OpenWindows(), QList<WindowName>{WindowName::EditWindow});
    QCOMPARE(fixture.ReadFile(QStringLiteral("Apple Pie.des")),
             QByteArray("Apple Pie\r\nPears and plums!\r\nStew\r\nDessert\r\n"));
    // Still a single entry: had the second save put its predecessor in the trash as well, another
    // name would be listed.
    QCOMPARE(Entries(fixture.Trash().Files()), QStringList{QStringLiteral("Apple Pie.des")});
}

// A trash that will not take the recipe a save would replace: the save is
// refused with the reason, the window keeps what was typed, and the folder
// and the trash stay as they were.
void TestTrash::trashThatRefusesStopsTheSave()
{
    ShellFixture fixture;
    fixture.WriteFile(QStringLiteral("Apple Pie.des"), OldApplePie);
    // The trash folder exists, but an ordinary empty file takes the place of its info folder. No
    // folder of that name can be made, so no info file can be written for the recipe.
    QVERIFY(QDir().mkpath(fixture.Trash().Trash()));
    QFile blocker(fixture.Trash().Info());
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QVERIFY(OpenFromMenu(fixture, QStringLiteral("Dessert"), "Command1", WindowName::AddWindow));
    Type(fixture.Find<QLineEdit>(WindowName::AddWindow, "Text1"), QStringLiteral("Apple Pie"));
    Type(fixture.Find<QPlainTextEdit>(WindowName::AddWindow, "Text2"), QStringLiteral("Apples"));
    Click(fixture.Find<QPushButton>(WindowName::AddWindow, "Command1"));
    ShellFixture::Settle();

    const QString notice = NoticeText(fixture);
    // The cause given after the colon is left out of the comparison; only the fixed text before it
    // and the closing words are checked.
    QVERIFY2(notice.startsWith(
                 QStringLiteral("The recipe could not be saved. \"Apple Pie.des\" could not be kept in "
                                "the trash (there is no trash that can take it: ")),
             qPrintable(notice));
    QVERIFY2(notice.contains(QStringLiteral("so it was not replaced. Nothing was saved")),
             qPrintable(notice));
    // The Add window must still be open under the notice, since a closed one would have lost the
    // typed text that the next check reads.
    QCOMPARE(fixture.OpenWindows(), (QList<WindowName>{WindowName::AddWindow, WindowName::FailureNotice}));
    QCOMPARE(fixture.Find<QPlainTextEdit>(WindowName::AddWindow, "Text2")->toPlainText(),
             QStringLiteral("Apples"));
    QCOMPARE(fixture.Files(), QStringList{QStringLiteral("Apple Pie.des")});
    QCOMPARE(fixture.ReadFile(QStringLiteral("Apple Pie.des")), OldApplePie);
    // The files folder may or may not have been created before the refusal; either is accepted as
    // long as nothing was left in it.
    QVERIFY(!QDir(fixture.Trash().Files()).exists() || Entries(fixture.Trash().Files()).isEmpty());
}

// Provides main() with a QApplication, which the widgets need. The moc output is included below it
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestTrash)
#include "test_trash.moc"
