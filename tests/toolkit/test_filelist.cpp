// The file list box over a recipe folder, listed through the store.
#include "RecipeListing.h"
#include "RecipeStore.h"
#include "toolkit/Controls.h"
#include "toolkit/FileListBox.h"
#include "toolkit/Form.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

using namespace larderwick::toolkit;

namespace {

// A window with nothing but the list. Where the entries come from is passed in, so a test can list
// a real folder or a list it made up.
class ListForm : public Form {
    Q_OBJECT
public:
    explicit ListForm(FileLister lister)
        : Form(
            {"ListWindow", QStringLiteral("List"), {1500, 1500, 6000, 6000}, Taskbar::Listed, Qt::white, {}}),
          File1(this, "File1", {120, 120, 4215, 4920}, DesignFont(QStringLiteral("Courier New"), 12), 0,
                std::move(lister))
    {}
    void CloseBox() override {}
    // At 15 twips a pixel the box is 281 by 328 pixels, high enough to leave free room under the
    // few entries, which the click below them needs.
    FileListBox File1;
};

// How the chosen entry is taken away again.
enum class TakeAway { ClickBelow, CtrlClick, CtrlSpace };

} // namespace

// Lets the enum be the type of a test data column, since QTest keeps column values by metatype.
// The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(TakeAway)

class FileListTest : public QObject {
    Q_OBJECT

private:
    // A new folder for each test, so files added or removed in one are not seen by the next.
    std::unique_ptr<QTemporaryDir> directory;
    std::unique_ptr<ListForm> form;
    QString startedIn;

    // Makes an empty file. A failed QVERIFY in a helper marks the test as failed but returns only
    // from the helper; the test itself goes on.
    void Touch(const QString& name)
    {
        QFile file(directory->filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }

    // The folder is read on a worker thread; waits for the read in hand.
    void WaitForRead()
    {
        // The wait has to run the event loop, as the worker's result is taken over on the window's
        // thread. A plain sleep would leave IsReading() true until the time ran out.
        QVERIFY(QTest::qWaitFor([this] { return !form->File1.IsReading(); }, 10000));
    }

    // Sets the pattern and returns once the list is filled. For the pattern already set no new
    // read starts, so the wait ends at once.
    void SetPattern(const QString& pattern)
    {
        form->File1.SetPattern(pattern);
        WaitForRead();
    }

    void ClickRow(int row)
    {
        // visualRect() counts from the viewport, and so the click is sent there and not to the
        // list box itself.
        const QRect rect = form->File1.visualRect(form->File1.model()->index(row, 0));
        QTest::mouseClick(form->File1.viewport(), Qt::LeftButton, {}, rect.center());
    }

private Q_SLOTS:
    void init()
    {
        startedIn = QDir::currentPath();
        directory = std::make_unique<QTemporaryDir>();
        // Three plain files match *.des and two match *.bre. The hidden file, and the folder made
        // below with the same ending, match *.des by name as well and must not be listed.
        for (const char* name :
             {"Scones.bre", "apple pie.des", "Brownies.des", "Zabaglione.des", "Rye.bre", ".hidden.des"})
            Touch(QString::fromLatin1(name));
        QVERIFY(QDir(directory->path()).mkdir(QStringLiteral("Folder.des")));
        form = std::make_unique<ListForm>(
            larderwick::RecipeFileLister(larderwick::RecipeStore(directory->path())));
        form->FinishDesign();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    }
    void cleanup()
    {
        // The list goes before the folder it reads. After a test that has already destroyed the
        // window this does nothing.
        form.reset();
        // The list reads the folder it is given; nothing moves the process.
        QCOMPARE(QDir::currentPath(), startedIn);
        directory.reset();
    }

    void listsItsFolderByPattern()
    {
        // Until a pattern is set the list is empty, even though the folder has files.
        QCOMPARE(form->File1.FileNames(), QStringList());
        SetPattern(QStringLiteral("*.des"));
        // Sorted without regard to letter case; by character code "apple pie.des" would come last.
        QCOMPARE(form->File1.FileNames(),
                 (QStringList{QStringLiteral("apple pie.des"), QStringLiteral("Brownies.des"),
                              QStringLiteral("Zabaglione.des")}));
        QCOMPARE(form->File1.CurrentFileName(), QString());
        SetPattern(QStringLiteral("*.bre"));
        QCOMPARE(form->File1.FileNames(),
                 (QStringList{QStringLiteral("Rye.bre"), QStringLiteral("Scones.bre")}));
    }

    void mouseChoiceMakesAnEntryCurrentAndRaisesClick()
    {
        SetPattern(QStringLiteral("*.des"));
        QSignalSpy clicks(&form->File1, &FileListBox::Click);
        ClickRow(1);
        QCOMPARE(clicks.size(), 1);
        QCOMPARE(form->File1.CurrentFileName(), QStringLiteral("Brownies.des"));
        ClickRow(2);
        QCOMPARE(clicks.size(), 2);
        QCOMPARE(form->File1.CurrentFileName(), QStringLiteral("Zabaglione.des"));
    }

    void focusAloneMakesNoEntryCurrentButKeysDo()
    {
        SetPattern(QStringLiteral("*.des"));
        QSignalSpy clicks(&form->File1, &FileListBox::Click);
        form->activateWindow();
        // Qt's item views may set a current index of their own as they take the focus. The box
        // must not pass that off as a choice: no name and no Click.
        form->File1.setFocus(Qt::TabFocusReason);
        QVERIFY(form->File1.hasFocus());
        QCOMPARE(form->File1.CurrentFileName(), QString());
        QCOMPARE(clicks.size(), 0);

        // The first Down lands on row 0 and not on row 1, so the focus alone has not used up a
        // step.
        QTest::keyClick(&form->File1, Qt::Key_Down);
        QCOMPARE(form->File1.CurrentFileName(), QStringLiteral("apple pie.des"));
        QCOMPARE(clicks.size(), 1);
        QTest::keyClick(&form->File1, Qt::Key_Down);
        QCOMPARE(form->File1.CurrentFileName(), QStringLiteral("Brownies.des"));
        QCOMPARE(clicks.size(), 2);
    }

    void settingTheSamePatternKeepsTheCurrentEntry()
    {
        SetPattern(QStringLiteral("*.des"));
        ClickRow(2);
        // Added to tell whether the folder is read again: a new read would make the list 4 long,
        // but it stays at 3 and the choice is kept.
        Touch(QStringLiteral("Added later.des"));
        SetPattern(QStringLiteral("*.des"));
        QCOMPARE(form->File1.CurrentFileName(), QStringLiteral("Zabaglione.des"));
        QCOMPARE(form->File1.FileNames().size(), 3);
    }

    // ReRead() finds the current entry again by name. If its file is gone there is no current
    // entry any more. Neither case raises Click, as the user has chosen nothing.
    void reReadShowsTheDirectoryNowAndKeepsAListedCurrentEntry()
    {
        SetPattern(QStringLiteral("*.des"));
        ClickRow(2);
        QSignalSpy clicks(&form->File1, &FileListBox::Click);
        QVERIFY(QFile::remove(directory->filePath(QStringLiteral("Brownies.des"))));
        Touch(QStringLiteral("Added later.des"));
        form->File1.ReRead();
        WaitForRead();
        QCOMPARE(form->File1.FileNames(),
                 (QStringList{QStringLiteral("Added later.des"), QStringLiteral("apple pie.des"),
                              QStringLiteral("Zabaglione.des")}));
        QCOMPARE(form->File1.CurrentFileName(), QStringLiteral("Zabaglione.des"));

        QVERIFY(QFile::remove(directory->filePath(QStringLiteral("Zabaglione.des"))));
        form->File1.ReRead();
        WaitForRead();
        QCOMPARE(form->File1.CurrentFileName(), QString());
        QCOMPARE(clicks.size(), 0);
    }

    void readsOffTheWindowsThreadAndFillsInWhenDone()
    {
        QSignalSpy done(&form->File1, &FileListBox::ReadDone);
        form->File1.SetPattern(QStringLiteral("*.des"));
        // This is no race with the worker: the result is only taken over when the event loop runs,
        // so the list still counts as reading even if the worker has finished.
        QVERIFY(form->File1.IsReading());
        QCOMPARE(form->File1.FileNames(), QStringList());
        QVERIFY(done.wait(10000));
        QVERIFY(!form->File1.IsReading());
        QCOMPARE(form->File1.FileNames().size(), 3);
    }

    void aNewerReadSupersedesOneStillGoing()
    {
        QSignalSpy done(&form->File1, &FileListBox::ReadDone);
        form->File1.SetPattern(QStringLiteral("*.des"));
        form->File1.SetPattern(QStringLiteral("*.bre"));
        // Waits for both reads to end before their results are delivered, so the older one has its
        // chance to do harm whichever finishes first.
        QVERIFY(QThreadPool::globalInstance()->waitForDone(10000));
        QCoreApplication::processEvents();
        // Just the later read is reported, and its files are the ones shown. If the older result
        // were let through, *.des names could replace the *.bre ones.
        QCOMPARE(done.size(), 1);
        QCOMPARE(form->File1.FileNames(),
                 (QStringList{QStringLiteral("Rye.bre"), QStringLiteral("Scones.bre")}));
    }

    void reReadTellsWhenTheNewListIsShown()
    {
        SetPattern(QStringLiteral("*.bre"));
        ClickRow(0);
        QVERIFY(QFile::remove(directory->filePath(QStringLiteral("Rye.bre"))));
        QStringList seen;
        // A value that no read can leave behind, so that "the handler has not run" differs from
        // "it ran and found no current entry".
        QString current = QStringLiteral("unset");
        connect(&form->File1, &FileListBox::ReadDone, this, [&] {
            // Reads the list from inside the signal: by the time ReadDone is raised, the new names
            // must be in place and the choice of the removed Rye.bre gone.
            seen = form->File1.FileNames();
            current = form->File1.CurrentFileName();
        });
        form->File1.ReRead();
        QCOMPARE(current, QStringLiteral("unset"));
        WaitForRead();
        QCOMPARE(seen, QStringList{QStringLiteral("Scones.bre")});
        QCOMPARE(current, QString());
    }

    void aListGoneBeforeItsReadIsDoneDropsTheRead()
    {
        form->File1.SetPattern(QStringLiteral("*.des"));
        form->File1.ReRead();
        // Makes sure a read is still in hand when the window is destroyed; without one the test
        // would show nothing.
        QVERIFY(form->File1.IsReading());
        form.reset();
        // The reads end and are handed over to a list no longer there.
        QVERIFY(QThreadPool::globalInstance()->waitForDone(10000));
        // Delivers what the workers left for the window's thread. There is nothing to compare: the
        // test passes if no result reaches the destroyed list.
        QCoreApplication::processEvents();
    }

    void aFailedReadIsToldAndLeavesTheListEmpty()
    {
        SetPattern(QStringLiteral("*.des"));
        ClickRow(0);
        QSignalSpy failed(&form->File1, &FileListBox::ReadFailed);
        QSignalSpy clicks(&form->File1, &FileListBox::Click);
        QSignalSpy done(&form->File1, &FileListBox::ReadDone);
        // Removes the folder itself, so the next read has nothing to open, while the list still
        // shows the three entries of the read before.
        QVERIFY(directory->remove());
        form->File1.ReRead();
        WaitForRead();
        QCOMPARE(failed.size(), 1);
        QCOMPARE(failed.first().first().toString(),
                 QStringLiteral("The recipe folder \"%1\" has been deleted.").arg(directory->path()));
        // ReadDone is raised after a failed read too, so code that waits for it is not left
        // waiting. ReadFailed comes in addition, once, with the message.
        QCOMPARE(done.size(), 1);
        QCOMPARE(form->File1.FileNames(), QStringList());
        QCOMPARE(form->File1.CurrentFileName(), QString());
        QCOMPARE(clicks.size(), 0);
    }

    void droppedEntryLeavesAtOnceAndTheRestStay()
    {
        SetPattern(QStringLiteral("*.des"));
        ClickRow(2);
        QSignalSpy clicks(&form->File1, &FileListBox::Click);
        // Drop() takes a row out of the list without reading the folder and without touching the
        // file. The choice stays with Zabaglione.des, though its row moves from 2 to 1.
        form->File1.Drop(QStringLiteral("apple pie.des"));
        QCOMPARE(form->File1.FileNames(),
                 (QStringList{QStringLiteral("Brownies.des"), QStringLiteral("Zabaglione.des")}));
        QCOMPARE(form->File1.CurrentFileName(), QStringLiteral("Zabaglione.des"));
        // A name not listed, or listed in another letter case, takes nothing.
        form->File1.Drop(QStringLiteral("Rye.bre"));
        form->File1.Drop(QStringLiteral("brownies.des"));
        QCOMPARE(form->File1.Count(), 2);

        // Each row still stands for its own file after a second drop.
        form->File1.Drop(QStringLiteral("Zabaglione.des"));
        QCOMPARE(form->File1.FileNames(), QStringList{QStringLiteral("Brownies.des")});
        QCOMPARE(form->File1.Texts(), QStringList{QStringLiteral("Brownies.des")});
        QCOMPARE(form->File1.CurrentFileName(), QString());
        QCOMPARE(clicks.size(), 0);
        ClickRow(0);
        QCOMPARE(form->File1.CurrentFileName(), QStringLiteral("Brownies.des"));
        QCOMPARE(clicks.size(), 1);

        // Nothing left the folder: the next read lists it all, and keeps
        // the choice.
        form->File1.ReRead();
        WaitForRead();
        // Brownies.des moves from row 0 to row 1 as the dropped files come back, and stays current
        // because it is found by name.
        QCOMPARE(form->File1.FileNames(),
                 (QStringList{QStringLiteral("apple pie.des"), QStringLiteral("Brownies.des"),
                              QStringLiteral("Zabaglione.des")}));
        QCOMPARE(form->File1.CurrentFileName(), QStringLiteral("Brownies.des"));
    }

    void entriesShowTheirTextAndKeepTheirName()
    {
        // Two files that show alike; the list tells them apart by name.
        QList<FileListEntry> entries{{QStringLiteral("Crème.des"), QStringLiteral("one")},
                                     {QStringLiteral("Crème.des"), QStringLiteral("two")}};
        // The lister holds a reference to entries and is called on a worker thread, so entries may
        // only be changed while no read is going. It is declared before the window and so outlives
        // it.
        ListForm own([&entries](const QString&) { return FileListing{entries, QString()}; });
        own.FinishDesign();
        own.show();
        QVERIFY(QTest::qWaitForWindowExposed(&own));
        own.File1.SetPattern(QStringLiteral("*.des"));
        QVERIFY(QTest::qWaitFor([&] { return !own.File1.IsReading(); }, 10000));
        QCOMPARE(own.File1.Texts(), (QStringList{QStringLiteral("Crème.des"), QStringLiteral("Crème.des")}));
        QCOMPARE(own.File1.FileNames(), (QStringList{QStringLiteral("one"), QStringLiteral("two")}));
        QTest::mouseClick(own.File1.viewport(), Qt::LeftButton, {},
                          own.File1.visualRect(own.File1.model()->index(1, 0)).center());
        // Both rows show "Crème.des", so only the name can tell that the second one was chosen.
        QCOMPARE(own.File1.CurrentFileName(), QStringLiteral("two"));
        QCOMPARE(own.File1.CurrentText(), QStringLiteral("Crème.des"));

        // A re-read keeps the entry of the same file, wherever it now is.
        std::swap(entries[0], entries[1]);
        own.File1.ReRead();
        QVERIFY(QTest::qWaitFor([&] { return !own.File1.IsReading(); }, 10000));
        QCOMPARE(own.File1.CurrentFileName(), QStringLiteral("two"));
        // After the swap "two" stands in row 0. Keeping the row number, or looking for the shown
        // text, could have ended at "one".
        QCOMPARE(own.File1.selectionModel()->selectedIndexes().first().row(), 0);

        // Dropped by the name of its file, not by the text it shows.
        own.File1.Drop(QStringLiteral("one"));
        QCOMPARE(own.File1.FileNames(), QStringList{QStringLiteral("two")});
        QCOMPARE(own.File1.CurrentFileName(), QStringLiteral("two"));
    }

    void takingTheChoiceAwayRaisesClick_data()
    {
        // clang-format off
        QTest::addColumn<TakeAway>("how");
        QTest::newRow("click below the entries") << TakeAway::ClickBelow;
        QTest::newRow("Ctrl+click on the choice") << TakeAway::CtrlClick;
        QTest::newRow("Ctrl+Space on the choice") << TakeAway::CtrlSpace;
        // clang-format on
    }

    void takingTheChoiceAwayRaisesClick()
    {
        QFETCH(TakeAway, how);
        SetPattern(QStringLiteral("*.des"));
        ClickRow(1);
        // Made after ClickRow(), so the click that made the choice is not counted, only the one
        // that takes it away.
        QSignalSpy clicks(&form->File1, &FileListBox::Click);
        form->File1.setFocus();
        const QRect chosen = form->File1.visualRect(form->File1.model()->index(1, 0));
        switch (how) {
        case TakeAway::ClickBelow:
            // Four pixels above the lower edge of the viewport, well below the three entries, at a
            // point that belongs to no row.
            QTest::mouseClick(form->File1.viewport(), Qt::LeftButton, {},
                              QPoint(chosen.center().x(), form->File1.viewport()->height() - 4));
            break;
        case TakeAway::CtrlClick:
            QTest::mouseClick(form->File1.viewport(), Qt::LeftButton, Qt::ControlModifier, chosen.center());
            break;
        case TakeAway::CtrlSpace:
            // Acts on the entry the keyboard is at, which is row 1 after ClickRow(), and needs the
            // focus set above.
            QTest::keyClick(&form->File1, Qt::Key_Space, Qt::ControlModifier);
            break;
        }
        QCOMPARE(form->File1.CurrentFileName(), QString());
        // Losing the choice by the user's own hand raises Click once, unlike a re-read or a
        // Drop(). A handler of Click must therefore be ready for an empty CurrentFileName().
        QCOMPARE(clicks.size(), 1);
    }

    // The new list has a row 0 as well, but the choice does not pass to it: it belongs to the file
    // and not to the row.
    void aNewPatternStartsWithNoCurrentEntry()
    {
        SetPattern(QStringLiteral("*.des"));
        ClickRow(0);
        SetPattern(QStringLiteral("*.bre"));
        QCOMPARE(form->File1.CurrentFileName(), QString());
    }
};

// Supplies main() with a QApplication and runs the slots; the moc include after it is needed for
// the Q_OBJECT classes of this .cpp.
QTEST_MAIN(FileListTest)
#include "test_filelist.moc"
