/*
 * Drives a RecipeStore over real files in a temporary folder: saving, reading, listing, deleting
 * and clearing away temporary files left by saves. A test lays out the folder with the storetest
 * helpers, goes through the store, then looks at the folder with the helpers again, so a reason or
 * a result is checked together with what is on disk. init() gives each run a new folder and
 * cleanup() removes it; Path() and Store() lead to that folder. Tests that change the umask, the
 * working directory or a folder's mode restore it before their checks.
 */
#include "OtherUser.h"
#include "RecipeFixtures.h"
#include "RecipeFormatCases.h"
#include "RecipeStore.h"
#include "StoreTestSupport.h"
#include "SyncFault.h"
#include "TrashHome.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/types.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using larderwick::RecipeRecord;
using larderwick::RecipeStore;
using larderwick::testing::ApplePieBytes;
using larderwick::testing::CodePageCharacters;
using larderwick::testing::RandomRecords;
using larderwick::testing::RecipeFileOfSize;
using larderwick::testing::RecordOf;
using larderwick::testing::SyncFault;
using storetest::AllEntries;
using storetest::Bytes;
using storetest::PutBytes;

namespace {

// The record that belongs to ApplePieBytes, under a short name.
const RecipeRecord& ApplePie = larderwick::testing::ApplePieRecord;

// File names as the bytes a listing stores, sorted by those bytes.
QList<QByteArray> SortedBytes(QList<QByteArray> names)
{
    // Works on its own copy, as the list is taken by value; the caller's list keeps its order,
    // which HandedInPlace needs.
    std::sort(names.begin(), names.end());
    return names;
}

// Each row's name is the one handed on at the row's handed place.
bool HandedInPlace(const larderwick::RecipeFileList& list, const QList<QByteArray>& handed)
{
    // The callback of a compact listing may get the names in another order than the rows have. If
    // it got "Pear" and then "Apple", row 0 is "Apple" and its handed place is 1.
    for (qsizetype row = 0; row < list.Count(); ++row) {
        const qsizetype place = list.HandedPlace(row);
        // The range is checked before the name is looked up, so a wrong place gives a warning and
        // a failed test, not an index outside the list.
        if (place < 0 || place >= handed.size() || handed[place] != list.Bytes(row)) {
            qWarning("row %lld, %s, has handed place %lld", qlonglong(row),
                     list.Bytes(row).toByteArray().constData(), qlonglong(place));
            return false;
        }
    }
    return true;
}

QList<QByteArray> SortedBytes(const QStringList& names)
{
    // Goes through UTF-8, so it suits names that are proper Unicode; the tests of other names
    // compare raw bytes.
    QList<QByteArray> bytes;
    for (const QString& name : names)
        bytes.append(name.toUtf8());
    return SortedBytes(bytes);
}

} // namespace

// QTest calls init() before and cleanup() after each test function, and for a test with data
// around each of its rows, so rows leave nothing behind for one another.
class RecipeStoreTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void roundTripThroughTheFolder();

    void applePieByteForByte();
    void applePieFixtureReads();
    void recipeFileName_data();
    void recipeFileName();
    void savingDropsBlankLinesAfterTheFour();
    void refusesFilesOfOtherThanFourItems_data();
    void refusesFilesOfOtherThanFourItems();
    void replaces();
    void sameNameUnderTwoDishTypes();
    void listsByExtensionAlone();
    void listingLeavesOutWhatIsNoRecipeFile();
    void listingOrder();
    void listingOrderOfLongAndAlikeNames_data();
    void listingOrderOfLongAndAlikeNames();
    void listingOrderOfTensOfThousands();
    void listingPatterns_data();
    void listingPatterns();
    void emptyListings_data();
    void emptyListings();
    void listingFailures_data();
    void listingFailures();
    void deleteAndListAgain();
    void deleteTakesTheNameLiterally();
    void deleteRefuses_data();
    void deleteRefuses();
    void checkFileName_data();
    void checkFileName();
    void badNamesTouchNothing_data();
    void badNamesTouchNothing();
    void readRefusesWhatIsNoRecipeFile_data();
    void readRefusesWhatIsNoRecipeFile();
    void writeRefusesWhatIsNoRegularFile_data();
    void writeRefusesWhatIsNoRegularFile();
    void writeRefusesReadOnlyFile();
    void writeKeepsPermissions();
    void newFileFollowsUmask_data();
    void newFileFollowsUmask();
    void directoryGone();
    void readSizeLimit_data();
    void readSizeLimit();
    void writeSizeLimit_data();
    void writeSizeLimit();
    void removeStaleSaves();
    void syncFailures_data();
    void syncFailures();
    void codePageRefusal_data();
    void codePageRefusal();
    void everyByteValueComesBack();
    void namesThatAreNotUtf8_data();
    void namesThatAreNotUtf8();
    void listedNamesOpenAndDelete_data();
    void listedNamesOpenAndDelete();
    void readerReadsAsReadRecipe_data();
    void readerReadsAsReadRecipe();
    void checkListedName_data();
    void checkListedName();
    void extensionInAnyLetterCase();
    void folderHeldWhenRenamed();
    void workingDirectoryOfAnyName();
    void copiesShareOneFolder();
    void folderUnreadable();

private:
    QString Path(const QString& name) const { return dir_->filePath(name); }
    // Opens the folder anew on each call. Tests that must keep hold of one folder, as when it is
    // renamed or deleted, keep a single store instead.
    RecipeStore Store() const { return RecipeStore(dir_->path()); }
    // Apple Pie.des, and beside it one entry of each kind that is no
    // regular file: a folder, links in and out of the folder, a dangling
    // link and a named pipe.
    void MakeEntriesOfEveryKind(const QTemporaryDir& outside) const;

    // Declared before the folder, so even without cleanup() it would be destroyed after it.
    std::unique_ptr<larderwick::testing::TrashHome> trash_;
    std::unique_ptr<QTemporaryDir> dir_;
};

// QVERIFY returns from this helper alone, not from the test that calls it, so a caller has to ask
// QTest::currentTestFailed() before it goes on.
void RecipeStoreTest::MakeEntriesOfEveryKind(const QTemporaryDir& outside) const
{
    QVERIFY(PutBytes(outside.filePath(u"Far.des"_s), ApplePieBytes));
    QVERIFY(PutBytes(Path(u"Apple Pie.des"_s), ApplePieBytes));
    QVERIFY(QDir(dir_->path()).mkdir(u"Folder.des"_s));
    QVERIFY(QFile::link(Path(u"Apple Pie.des"_s), Path(u"Link.des"_s)));
    QVERIFY(QFile::link(outside.filePath(u"Far.des"_s), Path(u"Far.des"_s)));
    // Gone.des is not made, in this folder or outside; a save that followed the link would create
    // it there.
    QVERIFY(QFile::link(outside.filePath(u"Gone.des"_s), Path(u"Dangling.des"_s)));
    QCOMPARE(::mkfifo(QFile::encodeName(Path(u"Pipe.des"_s)).constData(), 0644), 0);
}

// The trash home stands before the folder and before any store is made, so a delete in a test
// finds it in place.
void RecipeStoreTest::init()
{
    trash_ = std::make_unique<larderwick::testing::TrashHome>();
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY2(dir_->isValid(), qPrintable(dir_->errorString()));
}

// Takes down in the reverse order of init().
void RecipeStoreTest::cleanup()
{
    dir_.reset();
    trash_.reset();
}

// Follows one recipe through saving and reading, and pins the file to the byte.
void RecipeStoreTest::applePieByteForByte()
{
    const RecipeStore store = Store();
    const QString name = RecipeStore::RecipeFileName(u"Apple Pie"_s, u"des"_s);
    QCOMPARE(name, u"Apple Pie.des"_s);

    const auto written = store.WriteRecipe(name, ApplePie);
    QVERIFY2(written.Ok(), qPrintable(written.Reason()));
    const QByteArray bytes = Bytes(Path(name));
    // Nine, sixteen, sixteen and seven characters, with two bytes of line end for each: 11 + 18 +
    // 18 + 9 = 56.
    QCOMPARE(bytes.size(), 56);
    QCOMPARE(bytes, ApplePieBytes);
    // The fixture is a file kept with the tests, so the constant and the fixture check each other
    // as well as the store.
    QCOMPARE(bytes, Bytes(QStringLiteral(LARDERWICK_STORE_FIXTURES "/apple-pie.des")));
    // The recipe is the sole entry: the temporary file of the save, which would have a hidden
    // name, is gone.
    QCOMPARE(AllEntries(dir_->path()), QStringList{name});

    const auto read = store.ReadRecipe(name);
    QVERIFY2(read.Ok(), qPrintable(read.Reason()));
    QCOMPARE(read.Value(), ApplePie);
}

// Reads a file the store did not write, copied byte for byte into the folder.
void RecipeStoreTest::applePieFixtureReads()
{
    QVERIFY(
        QFile::copy(QStringLiteral(LARDERWICK_STORE_FIXTURES "/apple-pie.des"), Path(u"Apple Pie.des"_s)));
    const auto read = Store().ReadRecipe(u"Apple Pie.des"_s);
    QVERIFY2(read.Ok(), qPrintable(read.Reason()));
    QCOMPARE(read.Value(), ApplePie);
}

void RecipeStoreTest::recipeFileName_data()
{
    // clang-format off
    QTest::addColumn<QString>("recipeName");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QString>("fileName");

    QTest::newRow("plain") << u"Apple Pie"_s << u"des"_s << u"Apple Pie.des"_s;
    QTest::newRow("side dish") << u"Greens"_s << u"sid"_s << u"Greens.sid"_s;
    QTest::newRow("blanks kept") << u" Apple Pie "_s << u"des"_s << u" Apple Pie .des"_s;
    QTest::newRow("case kept") << u"APPLE pie"_s << u"bre"_s << u"APPLE pie.bre"_s;
    // Building a name does not judge it. ".des" comes out here and is refused later by
    // CheckFileName.
    QTest::newRow("empty name") << QString() << u"des"_s << u".des"_s;
    // clang-format on
}

void RecipeStoreTest::recipeFileName()
{
    QFETCH(QString, recipeName);
    QFETCH(QString, extension);
    QFETCH(QString, fileName);
    QCOMPARE(RecipeStore::RecipeFileName(recipeName, extension), fileName);
}

// Blank lines after the fourth item are read past and not kept in the record, so saving what was
// read gives the plain 56 bytes.
void RecipeStoreTest::savingDropsBlankLinesAfterTheFour()
{
    const RecipeStore store = Store();
    QVERIFY(PutBytes(Path(u"Apple Pie.des"_s), ApplePieBytes + "\r\n\r\n"));
    const auto read = store.ReadRecipe(u"Apple Pie.des"_s);
    QVERIFY2(read.Ok(), qPrintable(read.Reason()));
    const auto written = store.WriteRecipe(u"Apple Pie.des"_s, read.Value());
    QVERIFY2(written.Ok(), qPrintable(written.Reason()));
    QCOMPARE(Bytes(Path(u"Apple Pie.des"_s)), ApplePieBytes);
    QCOMPARE(AllEntries(dir_->path()), QStringList{u"Apple Pie.des"_s});
}

void RecipeStoreTest::refusesFilesOfOtherThanFourItems_data()
{
    // The same rows as in the format's tests, with the name of the file that the next function
    // writes.
    larderwick::testing::AddFilesOfOtherThanFourItems(u"\"Odd.des\""_s);
}

// The reason must reach the caller unchanged through the store, and a file that cannot be read as
// a recipe must stay as it was.
void RecipeStoreTest::refusesFilesOfOtherThanFourItems()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);

    QVERIFY(PutBytes(Path(u"Odd.des"_s), bytes));
    const auto read = Store().ReadRecipe(u"Odd.des"_s);
    QVERIFY(!read.Ok());
    QCOMPARE(read.Reason(), reason);
    QCOMPARE(Bytes(Path(u"Odd.des"_s)), bytes);
}

// A second save under the same name replaces the whole content. One entry must be left: no
// numbered copy, no backup and no temporary file.
void RecipeStoreTest::replaces()
{
    const RecipeStore store = Store();
    QVERIFY(store.WriteRecipe(u"Apple Pie.des"_s, ApplePie).Ok());
    RecipeRecord other = ApplePie;
    other.Ingredients = u"Apples, sugar and cinnamon"_s;
    const auto written = store.WriteRecipe(u"Apple Pie.des"_s, other);
    QVERIFY2(written.Ok(), qPrintable(written.Reason()));

    QCOMPARE(AllEntries(dir_->path()), QStringList{u"Apple Pie.des"_s});
    QCOMPARE(Bytes(Path(u"Apple Pie.des"_s)),
             QByteArray("Apple Pie\r\nApples, sugar and cinnamon\r\nBake for an hour\r\nDessert\r\n"));
    QCOMPARE(store.ReadRecipe(u"Apple Pie.des"_s).Value(), other);
}

// The extension is part of the file name, so one recipe name can stand under two dish types.
// Saving or listing one of them must not touch the other.
void RecipeStoreTest::sameNameUnderTwoDishTypes()
{
    const RecipeStore store = Store();
    RecipeRecord bread = ApplePie;
    bread.TypeOfDish = u"Breads"_s;
    QVERIFY(store.WriteRecipe(u"Apple Pie.des"_s, ApplePie).Ok());
    QVERIFY(store.WriteRecipe(u"Apple Pie.bre"_s, bread).Ok());

    QCOMPARE(AllEntries(dir_->path()), (QStringList{u"Apple Pie.bre"_s, u"Apple Pie.des"_s}));
    QCOMPARE(store.ListRecipeFiles(u"*.des"_s).Value(), QStringList{u"Apple Pie.des"_s});
    QCOMPARE(store.ListRecipeFiles(u"*.bre"_s).Value(), QStringList{u"Apple Pie.bre"_s});
    QCOMPARE(store.ReadRecipe(u"Apple Pie.des"_s).Value(), ApplePie);
    QCOMPARE(store.ReadRecipe(u"Apple Pie.bre"_s).Value(), bread);
}

// A listing does not look into the files. Soup.des names "Breads" as its type and is still listed
// with the desserts, a file of plain text and an empty one are listed too, and Rolls.bre stays
// with the breads although it holds a dessert.
void RecipeStoreTest::listsByExtensionAlone()
{
    QVERIFY(PutBytes(Path(u"Soup.des"_s), "Soup\r\nWater\r\nBoil\r\nBreads\r\n"));
    QVERIFY(PutBytes(Path(u"Not a recipe.des"_s), "just some text"));
    QVERIFY(PutBytes(Path(u"Empty.des"_s), QByteArray()));
    QVERIFY(PutBytes(Path(u"Rolls.bre"_s), ApplePieBytes));

    const RecipeStore store = Store();
    QCOMPARE(store.ListRecipeFiles(u"*.des"_s).Value(),
             (QStringList{u"Empty.des"_s, u"Not a recipe.des"_s, u"Soup.des"_s}));
    QCOMPARE(store.ListRecipeFiles(u"*.bre"_s).Value(), QStringList{u"Rolls.bre"_s});
}

// Each entry but three fails on one point: a leading dot, no regular file, something after the
// extension, or no dot before it. Links are left out whether their target is a recipe file in this
// folder, one outside or nothing.
void RecipeStoreTest::listingLeavesOutWhatIsNoRecipeFile()
{
    QTemporaryDir outside;
    QVERIFY(outside.isValid());
    QVERIFY(PutBytes(outside.filePath(u"Far.des"_s), ApplePieBytes));

    QVERIFY(PutBytes(Path(u"Apple Pie.des"_s), ApplePieBytes));
    QVERIFY(PutBytes(Path(u".Hidden.des"_s), ApplePieBytes));
    QVERIFY(QDir(dir_->path()).mkdir(u"Folder.des"_s));
    QVERIFY(QFile::link(Path(u"Apple Pie.des"_s), Path(u"Link.des"_s)));
    QVERIFY(QFile::link(outside.filePath(u"Far.des"_s), Path(u"Far link.des"_s)));
    QVERIFY(QFile::link(Path(u"Gone.des"_s), Path(u"Dangling.des"_s)));
    // A pipe has a name that matches, so the listing has to tell it from a file by its kind.
    QCOMPARE(::mkfifo(QFile::encodeName(Path(u"Pipe.des"_s)).constData(), 0644), 0);
    QVERIFY(PutBytes(Path(u"Apple Pie.DES"_s), ApplePieBytes));
    QVERIFY(PutBytes(Path(u"Apple Pie.des.bak"_s), ApplePieBytes));
    QVERIFY(PutBytes(Path(u"des"_s), ApplePieBytes));
    QVERIFY(PutBytes(Path(u"Pie des"_s), ApplePieBytes));
    QVERIFY(PutBytes(Path(u"Ümlaut.des"_s), ApplePieBytes));

    // The extension matches in any letter case, as on the original platform.
    const QStringList listed{u"Apple Pie.DES"_s, u"Apple Pie.des"_s, u"Ümlaut.des"_s};
    QCOMPARE(Store().ListRecipeFiles(u"*.des"_s).Value(), listed);
    // Letter case in the extension does not matter on either side, in the file's name or in the
    // pattern.
    QCOMPARE(Store().ListRecipeFiles(u"*.DES"_s).Value(), listed);
}

// "Apple.des" must come before "Apple Crumble.des", though a dot sorts after a blank, so names are
// compared without their extension first. Case is ignored beyond ASCII too: by code point alone
// "ähre" (U+00E4) would come after "Éclair" (U+00C9).
void RecipeStoreTest::listingOrder()
{
    const QStringList names{u"banana.des"_s,   u"Cherry Pie.des"_s,    u"Apple.des"_s,
                            u"apple.des"_s,    u"cherry.des"_s,        u"Éclair.des"_s,
                            u"eggnog.des"_s,   u"Apple Crumble.des"_s, u"10 minute soup.des"_s,
                            u"Zucchini.des"_s, u"ähre.des"_s,          u"ÄHRE.des"_s};
    for (const QString& name : names)
        QVERIFY(PutBytes(Path(name), ApplePieBytes));

    // Case ignored; a name before a longer one it begins ("Cherry" before
    // "Cherry Pie"); ties upper case first; other letters by code point.
    const QStringList order{u"10 minute soup.des"_s, u"Apple.des"_s,  u"apple.des"_s,
                            u"Apple Crumble.des"_s,  u"banana.des"_s, u"cherry.des"_s,
                            u"Cherry Pie.des"_s,     u"eggnog.des"_s, u"Zucchini.des"_s,
                            u"ÄHRE.des"_s,           u"ähre.des"_s,   u"Éclair.des"_s};
    QCOMPARE(Store().ListRecipeFiles(u"*.des"_s).Value(), order);
}

// The rows give the names in the order the listing must have. They aim at names that stay equal
// for long, where a sort comparing a few bytes at a time has to go on to the next ones.
void RecipeStoreTest::listingOrderOfLongAndAlikeNames_data()
{
    // clang-format off
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QStringList>("order");

    // NUL (the dot) before a blank, a blank before a digit; ties by bytes.
    QTest::newRow("alike for their first sixteen bytes")
        << u"*.des"_s
        << QStringList{u"Chocolate cake 1.des"_s, u"chocolate cake 1.des"_s, u"CHOCOLATE CAKE 1 large.des"_s,
                       u"Chocolate Cake 10.des"_s, u"Chocolate cake 2.des"_s};
    // Names of seven, eight and nine letters, some with a dot: the difference lies just at the end
    // of an eight-byte piece or right after it.
    QTest::newRow("keys ending at the eighth byte and just past it")
        << u"*"_s
        << QStringList{u"Abcdefg"_s, u"Abcdefgh"_s, u"abcdefgh"_s, u"Abcdefgh."_s, u"Abcdefgh.des"_s, u"Abcdefghi"_s};
    // "Creme" comes before "Crème" and "brulee" before "brûlée", as accented letters sort after
    // plain ones; the spelling in capitals ties with the last one and comes first by its bytes.
    QTest::newRow("beyond ASCII, alike past eight bytes")
        << u"*.des"_s
        << QStringList{u"Creme.des"_s, u"Crème.des"_s, u"Crème brulee.des"_s, u"CRÈME BRÛLÉE.des"_s,
                       u"Crème brûlée.des"_s};
    // The first four differ in case alone and are ordered by bytes: "L" before "l", then "DES",
    // "Des", "des". "Lemon meringue pies" has a longer stem and follows them all.
    QTest::newRow("extension in any case, stems alike")
        << u"*.des"_s
        << QStringList{u"Lemon meringue pie.DES"_s, u"Lemon meringue pie.Des"_s, u"Lemon meringue pie.des"_s,
                       u"lemon meringue pie.des"_s, u"Lemon meringue pies.des"_s};
    QStringList many;
    // 300 numbers in three spellings give 900 names. The numbers stop at 000299, so the word, the
    // blank and the first three digits are the same in each name apart from case.
    for (int i = 0; i < 300; ++i) {
        // Leading zeros make the order of the names the order of the numbers; without them 10
        // would come before 2.
        const QString number = u"%1"_s.arg(i, 6, 10, QLatin1Char('0'));
        many << u"RECIPE %1.des"_s.arg(number) << u"Recipe %1.des"_s.arg(number) << u"recipe %1.des"_s.arg(number);
    }
    QTest::newRow("hundreds sharing their first ten bytes") << u"*.des"_s << many;
    // More short names than a run of the sort takes, so runs end by their
    // count rather than their bytes.
    QStringList shortNames;
    // 5000 numbers in two spellings give 10000 names with stems of five characters.
    for (int i = 0; i < 5000; ++i) {
        const QString number = u"%1"_s.arg(i, 4, 10, QLatin1Char('0'));
        shortNames << u"A%1.des"_s.arg(number) << u"a%1.des"_s.arg(number);
    }
    QTest::newRow("thousands of short names") << u"*.des"_s << shortNames;
    // clang-format on
}

void RecipeStoreTest::listingOrderOfTensOfThousands()
{
    // Enough names that the sort shares them out by their keys' bytes, in
    // parts of every size: many names alike in their first bytes and
    // apart at the third, the sixth and the eighteenth, one name apart from
    // thousands at the eighth and one at the tenth, pairs that tie but for
    // their case, names beyond ASCII.
    struct Run {
        // Spellings that differ in case alone, in the order they must be listed; each is used with
        // every number from 0 up to Count.
        QStringList Spellings;
        int Count;
    };
    // The runs stand in listing order, so the names built from them need no sorting and are the
    // expected result. Moving a run or changing its text must keep that order. Digits come before
    // letters, so "Zucchini 04999" precedes "Zucchini a 00000".
    const Run runs[] = {{{u"10 minute soup"_s}, 5000},
                        {{u"Apple pie with cream"_s}, 10000},
                        {{u"Apple pie with crust"_s}, 10000},
                        {{u"Apples in syrup"_s}, 5000},
                        {{u"Apricot"_s}, 5000},
                        {{u"Banana bread"_s, u"banana bread"_s}, 5000},
                        {{u"cherry"_s}, 10000},
                        {{u"Damson jam"_s}, 5000},
                        {{u"Zucchini"_s}, 5000},
                        {{u"Zucchini a"_s}, 1},
                        {{u"Zucchino"_s}, 1},
                        {{u"Ähre"_s}, 2500},
                        {{u"Éclair"_s, u"éclair"_s}, 1500}};
    QStringList order;
    for (const Run& run : runs) {
        // The number is the outer loop and the spelling the inner one, because two names that tie
        // follow each other: "Banana bread 00000", "banana bread 00000", "Banana bread 00001".
        for (int i = 0; i < run.Count; ++i) {
            for (const QString& spelling : run.Spellings)
                order << u"%1 %2.des"_s.arg(spelling).arg(i, 5, 10, QLatin1Char('0'));
        }
    }
    // The runs make 70502 names. The check keeps a later change of the counts from shrinking the
    // listing unnoticed.
    QVERIFY(order.size() > 65536);
    // The files are made through one open folder, which saves looking up the long path for each of
    // them. They stay empty, as a listing does not read them.
    const int folder =
        ::open(QFile::encodeName(dir_->path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    QVERIFY(folder >= 0);
    for (const QString& name : order) {
        // O_EXCL makes a name that occurs twice fail here, rather than as a missing row in the
        // comparison.
        const int fd =
            ::openat(folder, name.toUtf8().constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        QVERIFY2(fd >= 0 && ::close(fd) == 0, qPrintable(name));
    }
    // A name of another dish type among them is no part of the listing.
    const int other = ::openat(folder, "Apricot 00000.app", O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    QVERIFY(other >= 0 && ::close(other) == 0);
    ::close(folder);

    const auto listed = Store().ListRecipeFiles(u"*.des"_s);
    QVERIFY2(listed.Ok(), qPrintable(listed.Reason()));
    QCOMPARE(listed.Value(), order);
    // Merged on several threads, each row still finds its name as handed on.
    QList<QByteArray> handed;
    // The callback gets a view, so the name is copied into the list; the view need not outlive the
    // call.
    const auto compact = Store().ListRecipeFilesCompactly(
        u"*.des"_s, [&](QByteArrayView name) { handed.append(name.toByteArray()); });
    QVERIFY2(compact.Ok(), qPrintable(compact.Reason()));
    QCOMPARE(compact.Value().Count(), order.size());
    QVERIFY(HandedInPlace(compact.Value(), handed));
}

// Checks the order through both kinds of listing, and the compact one also by its lookups from
// name to row and back.
void RecipeStoreTest::listingOrderOfLongAndAlikeNames()
{
    QFETCH(QString, pattern);
    QFETCH(QStringList, order);
    // Written last to first, so the folder's own order is not the answer.
    for (auto name = order.crbegin(); name != order.crend(); ++name)
        QVERIFY(PutBytes(Path(*name), ApplePieBytes));
    const auto listed = Store().ListRecipeFiles(pattern);
    QVERIFY2(listed.Ok(), qPrintable(listed.Reason()));
    QCOMPARE(listed.Value(), order);
    QList<QByteArray> handed;
    const auto compact = Store().ListRecipeFilesCompactly(
        pattern, [&](QByteArrayView name) { handed.append(name.toByteArray()); });
    QVERIFY2(compact.Ok(), qPrintable(compact.Reason()));
    QCOMPARE(compact.Value().Count(), order.size());
    // Looks at every seventh row, from row 0 on, which reaches into the long listings without a
    // lookup for each of their thousands of names.
    for (qsizetype row = 0; row < order.size(); row += 7) {
        QCOMPARE(compact.Value().IndexOf(order[row]), row);
        // A row's bytes are the file name in UTF-8, extension included and with its case as on
        // disk.
        QCOMPARE(compact.Value().Bytes(row), QByteArrayView(order[row].toUtf8()));
    }
    // A name that is not in the listing gives -1, so row 0 is not mistaken for "not found".
    QCOMPARE(compact.Value().IndexOf(u"Not listed.des"_s), -1);
    // Names long and short, with sort keys kept and not: the names handed
    // on are the listing's, once each, and each row knows its own.
    QCOMPARE(SortedBytes(handed), SortedBytes(order));
    QVERIFY(HandedInPlace(compact.Value(), handed));
}

// The rows give the names in listing order; the files and the folder they are matched against are
// made in listingPatterns().
void RecipeStoreTest::listingPatterns_data()
{
    // clang-format off
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QStringList>("names");

    QTest::newRow("star and extension") << u"*.des"_s << QStringList{u"Apple.des"_s, u"Apple Pie.des"_s, u"Pear.des"_s};
    // "*" does not reach names that start with a dot, so the hidden recipe and the temporary file
    // of a save are missing here, and so is the folder.
    QTest::newRow("everything visible")
        << u"*"_s << QStringList{u"Apple.des"_s, u"Apple Pie.bre"_s, u"Apple Pie.des"_s, u"Pear.des"_s, u"Pear.desk"_s};
    QTest::newRow("prefix and star") << u"Apple*"_s << QStringList{u"Apple.des"_s, u"Apple Pie.bre"_s, u"Apple Pie.des"_s};
    // A question mark stands for exactly one character: "Pear" has four, "Apple" has five.
    QTest::newRow("question mark") << u"????.des"_s << QStringList{u"Pear.des"_s};
    // A bracket stands for one of its characters. "Apple Pie.bre" starts its extension with a "b",
    // but an "r" follows where the pattern wants an "e".
    QTest::newRow("bracket") << u"*.[bd]e[s]"_s << QStringList{u"Apple.des"_s, u"Apple Pie.des"_s, u"Pear.des"_s};
    // Without a wildcard the pattern is the whole name; "Pear.desk" does not match.
    QTest::newRow("one exact name") << u"Pear.des"_s << QStringList{u"Pear.des"_s};
    // clang-format on
}

void RecipeStoreTest::listingPatterns()
{
    QFETCH(QString, pattern);
    QFETCH(QStringList, names);
    for (const QString& name : {u"Apple Pie.des"_s, u"Apple Pie.bre"_s, u"Apple.des"_s, u"Pear.des"_s,
                                u"Pear.desk"_s, u".Hidden.des"_s, u".larderwick-save-1234.tmp"_s})
        QVERIFY(PutBytes(Path(name), ApplePieBytes));
    QVERIFY(QDir(dir_->path()).mkdir(u"Folder"_s));
    const auto listed = Store().ListRecipeFiles(pattern);
    QVERIFY2(listed.Ok(), qPrintable(listed.Reason()));
    QCOMPARE(listed.Value(), names);

    // The names handed on as they are taken are the listing's, once each.
    QList<QByteArray> handed;
    // Both kinds of listing must agree. The names handed on are compared after sorting, as the
    // callback's order is its own, and then matched to their rows.
    const auto compact = Store().ListRecipeFilesCompactly(
        pattern, [&](QByteArrayView name) { handed.append(name.toByteArray()); });
    QVERIFY2(compact.Ok(), qPrintable(compact.Reason()));
    QCOMPARE(SortedBytes(handed), SortedBytes(names));
    QVERIFY(HandedInPlace(compact.Value(), handed));
}

// An empty result is a success with no names, not a failure.
void RecipeStoreTest::emptyListings_data()
{
    // clang-format off
    QTest::addColumn<QString>("pattern");
    QTest::newRow("nothing matches") << u"*.veg"_s;
    QTest::newRow("empty pattern") << QString();
    // A pattern covers the whole name, so "des" would match a file called just that and not one
    // that ends so.
    QTest::newRow("extension alone") << u"des"_s;
    // clang-format on
}

void RecipeStoreTest::emptyListings()
{
    QFETCH(QString, pattern);
    QVERIFY(PutBytes(Path(u"Apple Pie.des"_s), ApplePieBytes));
    const auto listed = Store().ListRecipeFiles(pattern);
    QVERIFY2(listed.Ok(), qPrintable(listed.Reason()));
    QCOMPARE(listed.Value(), QStringList());
}

// The texts are the system's own for ENOENT and ENOTDIR, which the reason repeats after the
// folder's path.
void RecipeStoreTest::listingFailures_data()
{
    // clang-format off
    QTest::addColumn<QString>("directory");
    QTest::addColumn<QString>("error");
    QTest::newRow("missing") << u"missing"_s << u"No such file or directory"_s;
    QTest::newRow("a file") << u"file"_s << u"Not a directory"_s;
    // clang-format on
}

void RecipeStoreTest::listingFailures()
{
    QFETCH(QString, directory);
    QFETCH(QString, error);
    QVERIFY(PutBytes(Path(u"file"_s), ApplePieBytes));
    const QString path = Path(directory);
    // The store can be made for a folder that cannot be opened; the failure comes out with the
    // first call.
    const auto listed = RecipeStore(path).ListRecipeFiles(u"*.des"_s);
    QVERIFY(!listed.Ok());
    QCOMPARE(listed.Reason(), u"The recipe folder \"%1\" cannot be opened: %2."_s.arg(path, error));
}

// A delete takes one file: the same recipe name under another extension stays. A second delete of
// the same name is a failure with a reason, not a silent success.
void RecipeStoreTest::deleteAndListAgain()
{
    const RecipeStore store = Store();
    for (const QString& name : {u"Apple Pie.des"_s, u"Brownies.des"_s, u"Apple Pie.bre"_s})
        QVERIFY(store.WriteRecipe(name, ApplePie).Ok());
    QCOMPARE(store.ListRecipeFiles(u"*.des"_s).Value(), (QStringList{u"Apple Pie.des"_s, u"Brownies.des"_s}));

    const auto deleted = store.DeleteRecipeFile(u"Apple Pie.des"_s);
    QVERIFY2(deleted.Ok(), qPrintable(deleted.Reason()));
    QCOMPARE(store.ListRecipeFiles(u"*.des"_s).Value(), QStringList{u"Brownies.des"_s});
    QCOMPARE(AllEntries(dir_->path()), (QStringList{u"Apple Pie.bre"_s, u"Brownies.des"_s}));

    const auto again = store.DeleteRecipeFile(u"Apple Pie.des"_s);
    QVERIFY(!again.Ok());
    QCOMPARE(
        again.Reason(),
        u"There is no recipe file \"Apple Pie.des\" in the recipe folder; it may have been deleted or renamed."_s);
}

// Wildcards are legal characters in a file name. Taken as a pattern, "*.des" would remove all five
// files and "[A].des" would remove "A.des".
void RecipeStoreTest::deleteTakesTheNameLiterally()
{
    for (const QString& name : {u"*.des"_s, u"Apple Pie.des"_s, u"?.des"_s, u"A.des"_s, u"[A].des"_s})
        QVERIFY(PutBytes(Path(name), ApplePieBytes));
    const RecipeStore store = Store();
    QVERIFY(store.DeleteRecipeFile(u"*.des"_s).Ok());
    QVERIFY(store.DeleteRecipeFile(u"[A].des"_s).Ok());
    QCOMPARE(AllEntries(dir_->path()), (QStringList{u"?.des"_s, u"A.des"_s, u"Apple Pie.des"_s}));
    // No file is called "*", so this must fail and leave the other three.
    QVERIFY(!store.DeleteRecipeFile(u"*"_s).Ok());
    QCOMPARE(AllEntries(dir_->path()), (QStringList{u"?.des"_s, u"A.des"_s, u"Apple Pie.des"_s}));
}

void RecipeStoreTest::deleteRefuses_data()
{
    // clang-format off
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("reason");

    QTest::newRow("folder") << u"Folder.des"_s << u"\"Folder.des\" is a folder, not a recipe file, so it was not deleted."_s;
    QTest::newRow("symbolic link")
        << u"Link.des"_s << u"\"Link.des\" is a symbolic link, not a recipe file, so it was not deleted."_s;
    QTest::newRow("named pipe") << u"Pipe.des"_s << u"\"Pipe.des\" is a named pipe, not a recipe file, so it was not deleted."_s;
    QTest::newRow("missing")
        << u"Missing.des"_s
        << u"There is no recipe file \"Missing.des\" in the recipe folder; it may have been deleted or renamed."_s;
    // The name differs in the case of its stem, which counts, even though the extension may be in
    // any case.
    QTest::newRow("different case")
        << u"apple pie.des"_s
        << u"There is no recipe file \"apple pie.des\" in the recipe folder; it may have been deleted or renamed."_s;
    // clang-format on
}

// The folder holds one entry of each kind that must be refused. The folder's content and the
// link's target are checked too, since a delete that went into the folder or through the link
// would show there and not in the list of names.
void RecipeStoreTest::deleteRefuses()
{
    QFETCH(QString, name);
    QFETCH(QString, reason);

    QVERIFY(PutBytes(Path(u"Apple Pie.des"_s), ApplePieBytes));
    QVERIFY(QDir(dir_->path()).mkdir(u"Folder.des"_s));
    QVERIFY(PutBytes(Path(u"Folder.des/Inside.des"_s), ApplePieBytes));
    QVERIFY(QFile::link(Path(u"Apple Pie.des"_s), Path(u"Link.des"_s)));
    QCOMPARE(::mkfifo(QFile::encodeName(Path(u"Pipe.des"_s)).constData(), 0644), 0);
    const QStringList before = AllEntries(dir_->path());

    const auto deleted = Store().DeleteRecipeFile(name);
    QVERIFY(!deleted.Ok());
    QCOMPARE(deleted.Reason(), reason);
    QCOMPARE(AllEntries(dir_->path()), before);
    QCOMPARE(Bytes(Path(u"Folder.des/Inside.des"_s)), ApplePieBytes);
    QCOMPARE(Bytes(Path(u"Apple Pie.des"_s)), ApplePieBytes);
}

// An empty optional means that the name passes. The long names are built around the limit of 255
// bytes, which counts bytes of UTF-8 and not characters.
void RecipeStoreTest::checkFileName_data()
{
    // clang-format off
    QTest::addColumn<QString>("name");
    QTest::addColumn<std::optional<QString>>("reason");  // why it is refused, if it is

    using Reason = std::optional<QString>;
    const Reason taken;
    // %1 takes the code of the character found, so the reason can name something that could not be
    // shown as it is.
    const QString control = u"The recipe name holds a line break, tab or other control character (%1), which a file "
                            "name cannot hold."_s;
    QTest::newRow("plain") << u"Apple Pie.des"_s << taken;
    QTest::newRow("characters another system refuses") << u"a*b?c:d\\e\"f<g>h|i.des"_s << taken;
    QTest::newRow("blanks at both ends") << u" Pie .des"_s << taken;
    QTest::newRow("dot inside") << u"Mrs. Smith's pie.des"_s << taken;
    QTest::newRow("255 bytes") << (QString(251, u'x') + u".des"_s) << taken;
    // 125 letters of two bytes each and the five bytes of "x.des" make 255, from 130 characters.
    QTest::newRow("255 bytes with two-byte letters") << (QString(125, u'é') + u"x.des"_s) << taken;
    // A file name is not bound to the code page that limits what stands in the file.
    QTest::newRow("not in the code page") << u"Łosoś.des"_s << taken;

    QTest::newRow("empty") << QString() << Reason(u"No recipe file name was given."_s);
    // With no stem left, ".des" gets a reason of its own instead of the general one about a
    // leading dot.
    QTest::newRow("no name before the extension")
        << u".des"_s << Reason(u"The recipe needs a name: the file name would be \".des\" alone."_s);
    QTest::newRow("dot") << u"."_s << Reason(u"\".\" names a folder, not a recipe file."_s);
    QTest::newRow("dot dot") << u".."_s << Reason(u"\"..\" names a folder, not a recipe file."_s);
    QTest::newRow("leading dot")
        << u".Pie.des"_s
        << Reason(u"\".Pie.des\" starts with a dot, so the file would be hidden and never listed; a recipe name "
                  "cannot start with \".\"."_s);
    QTest::newRow("slash") << u"Pies/Apple.des"_s
                           << Reason(u"The recipe name cannot hold \"/\": \"Pies/Apple.des\" would name a file in "
                                     "another folder."_s);
    QTest::newRow("parent") << u"../Apple.des"_s
                            << Reason(u"The recipe name cannot hold \"/\": \"../Apple.des\" would name a file in "
                                      "another folder."_s);
    QTest::newRow("absolute") << u"/etc/passwd"_s
                              << Reason(u"The recipe name cannot hold \"/\": \"/etc/passwd\" would name a file in "
                                        "another folder."_s);
    QTest::newRow("NUL") << (u"Apple"_s + QChar(0) + u".des"_s) << Reason(control.arg(u"U+0000"_s));
    QTest::newRow("line feed") << u"Apple\nPie.des"_s << Reason(control.arg(u"U+000A"_s));
    QTest::newRow("carriage return") << u"Apple Pie\r.des"_s << Reason(control.arg(u"U+000D"_s));
    QTest::newRow("tab") << u"\tPie.des"_s << Reason(control.arg(u"U+0009"_s));
    QTest::newRow("unit separator") << u"Pie\x1F.des"_s << Reason(control.arg(u"U+001F"_s));
    QTest::newRow("delete") << u"Pie\x7F.des"_s << Reason(control.arg(u"U+007F"_s));
    QTest::newRow("256 bytes")
        << (QString(252, u'x') + u".des"_s)
        << Reason(u"The file name is 256 bytes long, and the file system allows at most 255; a shorter recipe name "
                  "will do."_s);
    // 126 * 2 + 4 = 256 bytes, one too many, although the name has just 130 characters.
    QTest::newRow("256 bytes with two-byte letters")
        << (QString(126, u'é') + u".des"_s)
        << Reason(u"The file name is 256 bytes long, and the file system allows at most 255; a shorter recipe name "
                  "will do."_s);
    QTest::newRow("lone surrogate")
        << (u"Pie"_s + QChar(0xD800) + u".des"_s)
        << Reason(u"The recipe name holds a broken character (a lone UTF-16 surrogate), which a file name cannot "
                  "hold."_s);
    // clang-format on
}

void RecipeStoreTest::checkFileName()
{
    QFETCH(QString, name);
    QFETCH(std::optional<QString>, reason);

    const auto checked = RecipeStore::CheckFileName(name);
    // A passing check has an empty reason, which the next line compares with as well.
    QCOMPARE(checked.Ok(), !reason);
    QCOMPARE(checked.Reason(), reason.value_or(QString()));

    // A name that passes is one file in the directory, under exactly that name.
    if (!reason) {
        // Uses the name for real, so the rule about names and what the file system takes cannot
        // drift apart: the 255-byte names must really be created.
        const auto written = Store().WriteRecipe(name, ApplePie);
        QVERIFY2(written.Ok(), qPrintable(written.Reason()));
        QCOMPARE(AllEntries(dir_->path()), QStringList{name});
        QCOMPARE(Store().ReadRecipe(name).Value(), ApplePie);
    }
}

// Names that would lead out of the folder, into another one, or to a hidden file. The test puts
// real files where most of them point.
void RecipeStoreTest::badNamesTouchNothing_data()
{
    // clang-format off
    QTest::addColumn<QString>("name");
    QTest::newRow("parent") << u"../Outside.des"_s;
    QTest::newRow("into a subfolder") << u"Folder/Inside.des"_s;
    QTest::newRow("absolute") << u"/tmp/Outside.des"_s;
    QTest::newRow("hidden") << u".Outside.des"_s;
    QTest::newRow("no name") << u".des"_s;
    QTest::newRow("dot dot") << u".."_s;
    QTest::newRow("empty") << QString();
    // clang-format on
}

void RecipeStoreTest::badNamesTouchNothing()
{
    QFETCH(QString, name);

    // The store works in Recipes/; Outside.des lies beside it and must stay.
    QVERIFY(QDir(dir_->path()).mkpath(u"Recipes/Folder"_s));
    // These three files are what a bad name could hit: beside the store's folder, inside a
    // subfolder and hidden in the folder itself.
    QVERIFY(PutBytes(Path(u"Outside.des"_s), ApplePieBytes));
    QVERIFY(PutBytes(Path(u"Recipes/Folder/Inside.des"_s), ApplePieBytes));
    QVERIFY(PutBytes(Path(u"Recipes/.Outside.des"_s), ApplePieBytes));
    const QString recipes = Path(u"Recipes"_s);
    const RecipeStore store(recipes);
    // Asks the check for its reason first. Writing, reading and deleting must then give that same
    // reason, so no one of them may skip the check or word it in its own way.
    const QString reason = RecipeStore::CheckFileName(name).Reason();
    QVERIFY(!reason.isEmpty());

    const auto written = store.WriteRecipe(
        name,
        RecipeRecord{
            .RecipeName = u"X"_s, .Ingredients = u"Y"_s, .Directions = u"Z"_s, .TypeOfDish = u"W"_s});
    QVERIFY(!written.Ok());
    QCOMPARE(written.Reason(), reason);
    const auto read = store.ReadRecipe(name);
    QVERIFY(!read.Ok());
    QCOMPARE(read.Reason(), reason);
    const auto deleted = store.DeleteRecipeFile(name);
    QVERIFY(!deleted.Ok());
    QCOMPARE(deleted.Reason(), reason);

    // Both folders are listed, as a file written to the wrong place might land in either.
    QCOMPARE(AllEntries(dir_->path()), (QStringList{u"Outside.des"_s, u"Recipes"_s}));
    QCOMPARE(AllEntries(recipes), (QStringList{u".Outside.des"_s, u"Folder"_s}));
    QCOMPARE(Bytes(Path(u"Outside.des"_s)), ApplePieBytes);
    QCOMPARE(Bytes(Path(u"Recipes/.Outside.des"_s)), ApplePieBytes);
    QCOMPARE(Bytes(Path(u"Recipes/Folder/Inside.des"_s)), ApplePieBytes);
}

// The reason names the kind of entry found. The links are refused even where they lead to a recipe
// file that could be read.
void RecipeStoreTest::readRefusesWhatIsNoRecipeFile_data()
{
    // clang-format off
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<bool>("device");  // needs the device file, which only root may make

    QTest::newRow("missing") << u"Missing.des"_s
                             << u"There is no recipe file \"Missing.des\" in the recipe folder; it may have been "
                                "deleted or renamed."_s << false;
    // The stem is in capitals too. A difference in the extension alone is another case, which
    // extensionInAnyLetterCase() covers.
    QTest::newRow("other letter case") << u"APPLE PIE.DES"_s
                                       << u"There is no recipe file \"APPLE PIE.DES\" in the recipe folder; it may have "
                                          "been deleted or renamed."_s << false;
    QTest::newRow("folder") << u"Folder.des"_s << u"\"Folder.des\" is a folder, not a recipe file."_s << false;
    QTest::newRow("link to a recipe file") << u"Link.des"_s << u"\"Link.des\" is a symbolic link, not a recipe file."_s
                                           << false;
    QTest::newRow("link out of the folder") << u"Far.des"_s << u"\"Far.des\" is a symbolic link, not a recipe file."_s
                                            << false;
    // A plain open of a pipe for reading waits until someone writes to it, so a store that did so
    // would hang here and not fail.
    QTest::newRow("named pipe, no one writing")
        << u"Pipe.des"_s << u"\"Pipe.des\" is a named pipe, not a recipe file."_s << false;
    QTest::newRow("device") << u"Null.des"_s << u"\"Null.des\" is a device, not a recipe file."_s << true;
    QTest::newRow("empty name") << QString() << u"No recipe file name was given."_s << false;
    // clang-format on
}

void RecipeStoreTest::readRefusesWhatIsNoRecipeFile()
{
    QFETCH(QString, name);
    QFETCH(QString, reason);
    QFETCH(bool, device);

    QTemporaryDir outside;
    MakeEntriesOfEveryKind(outside);
    // A failed QVERIFY in the helper came back to this point; without this the test would go on
    // with half the entries.
    if (QTest::currentTestFailed())
        return;
    // On Linux, character device 1, 3 is the null device. Without the right to make one, just the
    // row that needs it is skipped; the other rows run as usual.
    const bool deviceMade =
        ::mknod(QFile::encodeName(Path(u"Null.des"_s)).constData(), S_IFCHR | 0666, makedev(1, 3)) == 0;
    if (!deviceMade && device)
        QSKIP("mknod(2) is not allowed here (it needs root), so no device file can be made");

    const auto read = Store().ReadRecipe(name);
    QVERIFY(!read.Ok());
    QCOMPARE(read.Reason(), reason);
}

// For a save the name may be free or belong to a regular file; anything else there is refused.
void RecipeStoreTest::writeRefusesWhatIsNoRegularFile_data()
{
    // clang-format off
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("reason");

    QTest::newRow("folder") << u"Folder.des"_s << u"\"Folder.des\" is a folder, so no recipe can be saved under that name."_s;
    QTest::newRow("link to a recipe file")
        << u"Link.des"_s << u"\"Link.des\" is a symbolic link, so no recipe can be saved under that name."_s;
    QTest::newRow("link out of the folder")
        << u"Far.des"_s << u"\"Far.des\" is a symbolic link, so no recipe can be saved under that name."_s;
    // Nothing exists at the end of this link, so asking whether the target exists would call the
    // name free. The entry itself has to be looked at.
    QTest::newRow("dangling link")
        << u"Dangling.des"_s << u"\"Dangling.des\" is a symbolic link, so no recipe can be saved under that name."_s;
    QTest::newRow("named pipe") << u"Pipe.des"_s << u"\"Pipe.des\" is a named pipe, so no recipe can be saved under that name."_s;
    // clang-format on
}

void RecipeStoreTest::writeRefusesWhatIsNoRegularFile()
{
    QFETCH(QString, name);
    QFETCH(QString, reason);

    QTemporaryDir outside;
    MakeEntriesOfEveryKind(outside);
    if (QTest::currentTestFailed())
        return;
    // Taken before the save, so the comparison after it also shows a temporary file left behind by
    // the refusal.
    const QStringList before = AllEntries(dir_->path());

    const auto written = Store().WriteRecipe(
        name,
        RecipeRecord{
            .RecipeName = u"X"_s, .Ingredients = u"Y"_s, .Directions = u"Z"_s, .TypeOfDish = u"W"_s});
    QVERIFY(!written.Ok());
    QCOMPARE(written.Reason(), reason);
    QCOMPARE(AllEntries(dir_->path()), before);
    QVERIFY(QFileInfo(Path(u"Folder.des"_s)).isDir());
    // A save by rename would put a file in the link's place, and one through the link would change
    // its target; this line and the next ones tell the two apart.
    QCOMPARE(QFileInfo(Path(u"Link.des"_s)).symLinkTarget(), Path(u"Apple Pie.des"_s));
    QCOMPARE(Bytes(Path(u"Apple Pie.des"_s)), ApplePieBytes);
    QCOMPARE(Bytes(outside.filePath(u"Far.des"_s)), ApplePieBytes);
    // Gone.des must not have come into being at the end of the dangling link.
    QCOMPARE(AllEntries(outside.path()), QStringList{u"Far.des"_s});
}

// The folder stays writable, so a new file could be renamed over the old one whatever the old
// one's mode. The store has to look at the mode itself and refuse.
void RecipeStoreTest::writeRefusesReadOnlyFile()
{
    QVERIFY(PutBytes(Path(u"Apple Pie.des"_s), ApplePieBytes));
    QVERIFY(QFile::setPermissions(Path(u"Apple Pie.des"_s),
                                  QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));

    const auto written = Store().WriteRecipe(
        u"Apple Pie.des"_s,
        RecipeRecord{
            .RecipeName = u"X"_s, .Ingredients = u"Y"_s, .Directions = u"Z"_s, .TypeOfDish = u"W"_s});
    QVERIFY(!written.Ok());
    QCOMPARE(written.Reason(), u"\"Apple Pie.des\" is read-only, so it was not replaced."_s);
    QCOMPARE(Bytes(Path(u"Apple Pie.des"_s)), ApplePieBytes);
    QCOMPARE(AllEntries(dir_->path()), QStringList{u"Apple Pie.des"_s});
    QCOMPARE(storetest::PermissionBits(Path(u"Apple Pie.des"_s)), mode_t(0444));
}

// A save puts a new file in place of the old one, so the old one's mode has to be carried over.
// 0777 and 0604 are modes that a common umask such as 022 would not give to a new file.
void RecipeStoreTest::writeKeepsPermissions()
{
    for (const mode_t mode : {mode_t(0640), mode_t(0600), mode_t(0777), mode_t(0604)}) {
        // The mode is written in base 8, so 0640 gives "Pie 640.des" and each mode has its own
        // file.
        const QString name = u"Pie %1.des"_s.arg(mode, 0, 8);
        QVERIFY(PutBytes(Path(name), ApplePieBytes));
        // chmod sets the mode as given, while the umask would have cut bits from one asked for on
        // creating the file.
        QCOMPARE(::chmod(QFile::encodeName(Path(name)).constData(), mode), 0);
        const auto written = Store().WriteRecipe(
            name,
            RecipeRecord{
                .RecipeName = u"X"_s, .Ingredients = u"Y"_s, .Directions = u"Z"_s, .TypeOfDish = u"W"_s});
        QVERIFY2(written.Ok(), qPrintable(written.Reason()));
        QCOMPARE(Bytes(Path(name)), QByteArray("X\r\nY\r\nZ\r\nW\r\n"));
        QCOMPARE(storetest::PermissionBits(Path(name)), mode);
    }
}

// The mode is 0666 without the bits of the mask: with 027, the group loses write and others lose
// everything, which leaves 0640.
void RecipeStoreTest::newFileFollowsUmask_data()
{
    // clang-format off
    QTest::addColumn<int>("mask");
    QTest::addColumn<int>("mode");
    QTest::newRow("022") << 022 << 0644;
    QTest::newRow("027") << 027 << 0640;
    QTest::newRow("077") << 077 << 0600;
    QTest::newRow("002") << 002 << 0664;
    // clang-format on
}

void RecipeStoreTest::newFileFollowsUmask()
{
    QFETCH(int, mask);
    QFETCH(int, mode);
    // The umask belongs to the whole process. It is put back right after the save and before any
    // check, since a failed check returns at once and would leave it changed for the tests that
    // follow.
    const mode_t previous = ::umask(mode_t(mask));
    const auto written = Store().WriteRecipe(u"Apple Pie.des"_s, ApplePie);
    ::umask(previous);
    QVERIFY2(written.Ok(), qPrintable(written.Reason()));
    QCOMPARE(storetest::PermissionBits(Path(u"Apple Pie.des"_s)), mode_t(mode));
}

// One store is kept from before the removal, and each of its operations must give the same reason
// instead of one about a missing file.
void RecipeStoreTest::directoryGone()
{
    const QString gone = Path(u"Recipes"_s);
    QVERIFY(QDir(dir_->path()).mkdir(u"Recipes"_s));
    const RecipeStore store(gone);
    QVERIFY(store.WriteRecipe(u"Apple Pie.des"_s, ApplePie).Ok());
    QVERIFY(QDir(gone).removeRecursively());

    // The store holds the folder it opened; removed, it is reported as such.
    const QString reason = u"The recipe folder \"%1\" has been deleted."_s.arg(gone);
    const auto written = store.WriteRecipe(u"Apple Pie.des"_s, ApplePie);
    QVERIFY(!written.Ok());
    QCOMPARE(written.Reason(), reason);
    const auto read = store.ReadRecipe(u"Apple Pie.des"_s);
    QVERIFY(!read.Ok());
    QCOMPARE(read.Reason(), reason);
    const auto listed = store.ListRecipeFiles(u"*.des"_s);
    QVERIFY(!listed.Ok());
    QCOMPARE(listed.Reason(), reason);
    const auto deleted = store.DeleteRecipeFile(u"Apple Pie.des"_s);
    QVERIFY(!deleted.Ok());
    QCOMPARE(deleted.Reason(), reason);
    // Clearing away old saves looks through the folder too, so it must fail here and not report
    // that it removed nothing.
    const auto cleaned = store.RemoveStaleSaves(RecipeStore::StaleSaveAge);
    QVERIFY(!cleaned.Ok());
    QCOMPARE(cleaned.Reason(), reason);
    // The failed save must not have made the folder again.
    QVERIFY(!QFileInfo::exists(gone));
}

// The large sizes are holes in the file: they take no room on disk, and their size alone must be
// enough to refuse them.
void RecipeStoreTest::readSizeLimit_data()
{
    // clang-format off
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("sparse");  // the Apple Pie recipe, then a hole up to `size`
    QTest::addColumn<std::optional<QString>>("reason");  // why it is not read, if it is not

    using Reason = std::optional<QString>;
    const qint64 limit = RecipeStore::MaxRecipeFileBytes;
    QCOMPARE(limit, qint64(1048576));
    // The store and the format each have a constant of this name; a file the store lets through
    // must not be too large for the format.
    QCOMPARE(larderwick::MaxRecipeFileBytes, limit);
    const QString tail = u"; a recipe file may hold at most 1 MiB (1048576 bytes), so it was left unread."_s;
    QTest::newRow("exactly the limit") << limit << false << Reason();
    QTest::newRow("one byte over") << limit + 1 << false << Reason(u"\"Big.des\" is 1.0 MiB (1048577 bytes)"_s + tail);
    // Both sparse sizes are past what 32 bits hold. Cut to 32 bits, 1 TiB would become 0 and 6 GiB
    // would become 2 GiB.
    QTest::newRow("sparse, 6 GiB") << (qint64(6) << 30) << true
                                   << Reason(u"\"Big.des\" is 6.0 GiB (6442450944 bytes)"_s + tail);
    QTest::newRow("sparse, 1 TiB") << (qint64(1) << 40) << true
                                   << Reason(u"\"Big.des\" is 1.0 TiB (1099511627776 bytes)"_s + tail);
    // clang-format on
}

void RecipeStoreTest::readSizeLimit()
{
    QFETCH(qint64, size);
    QFETCH(bool, sparse);
    QFETCH(std::optional<QString>, reason);

    const QString path = Path(u"Big.des"_s);
    // A sparse file starts with a whole recipe, so reading its beginning alone would succeed; the
    // refusal has to come from the size.
    const QByteArray bytes = sparse ? ApplePieBytes : RecipeFileOfSize(size);
    QVERIFY(PutBytes(path, bytes));
    // truncate(2) also lengthens a file, and the part added is a hole. Some file systems do not
    // take such a size, and the row is then skipped.
    if (sparse && ::truncate(QFile::encodeName(path).constData(), off_t(size)) != 0)
        QSKIP(qPrintable(u"this file system holds no sparse file of %1 bytes: %2"_s.arg(size).arg(
            qt_error_string(errno))));
    // Makes sure that the file has the size the reason will quote before the store is asked.
    QCOMPARE(QFileInfo(path).size(), size);

    const auto read = Store().ReadRecipe(u"Big.des"_s);
    if (!reason) {
        QVERIFY2(read.Ok(), qPrintable(read.Reason()));
        QCOMPARE(read.Value(), RecordOf(bytes));
        return;
    }
    QVERIFY(!read.Ok());
    QCOMPARE(read.Reason(), *reason);
    // Left as it was: its size, and what it begins with.
    QCOMPARE(QFileInfo(path).size(), size);
    // Reads back just as many bytes as were written. Reading the whole file would mean up to 1 TiB
    // of zeros.
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.read(bytes.size()), bytes);
}

// The limit counts the bytes as encoded, line ends included, and holds for a new file as for a
// replaced one.
void RecipeStoreTest::writeSizeLimit_data()
{
    // clang-format off
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("replacing");
    QTest::addColumn<std::optional<QString>>("reason");  // why it is not written, if it is not

    using Reason = std::optional<QString>;
    const qint64 limit = RecipeStore::MaxRecipeFileBytes;
    const QString over = u"\"Big.des\" would be 1.0 MiB (1048577 bytes); a recipe file may hold at most 1 MiB "
                         "(1048576 bytes)."_s;
    QTest::newRow("exactly the limit, new") << limit << false << Reason();
    QTest::newRow("exactly the limit, replacing") << limit << true << Reason();
    QTest::newRow("one byte over, new") << limit + 1 << false << Reason(over);
    QTest::newRow("one byte over, replacing") << limit + 1 << true << Reason(over);
    QTest::newRow("far over") << limit * 5 << false
                              << Reason(u"\"Big.des\" would be 5.0 MiB (5242880 bytes); a recipe file may hold at most "
                                        "1 MiB (1048576 bytes)."_s);
    // clang-format on
}

void RecipeStoreTest::writeSizeLimit()
{
    QFETCH(qint64, size);
    QFETCH(bool, replacing);
    QFETCH(std::optional<QString>, reason);

    if (replacing)
        QVERIFY(PutBytes(Path(u"Big.des"_s), ApplePieBytes));
    const QByteArray bytes = RecipeFileOfSize(size);
    const RecipeStore store = Store();
    // The limit has to be found before the folder is touched; the checks at the end look for what
    // a save begun too early would leave.
    const auto written = store.WriteRecipe(u"Big.des"_s, RecordOf(bytes));
    if (!reason) {
        QVERIFY2(written.Ok(), qPrintable(written.Reason()));
        QCOMPARE(Bytes(Path(u"Big.des"_s)), bytes);
        QCOMPARE(store.ReadRecipe(u"Big.des"_s).Value(), RecordOf(bytes));
        return;
    }
    QVERIFY(!written.Ok());
    QCOMPARE(written.Reason(), *reason);
    // Nothing written: no new file, no temporary one, the earlier one whole.
    QCOMPARE(AllEntries(dir_->path()), replacing ? QStringList{u"Big.des"_s} : QStringList());
    if (replacing)
        QCOMPARE(Bytes(Path(u"Big.des"_s)), ApplePieBytes);
}

// Old temporary files of saves go, and everything else stays. To go, an entry needs a name of the
// exact form, an age of more than an hour and to be a regular file; the entries below each miss
// one of these, apart from three.
void RecipeStoreTest::removeStaleSaves()
{
    QCOMPARE(RecipeStore::StaleSaveAge, std::chrono::seconds(3600));
    QTemporaryDir outside;
    QVERIFY(outside.isValid());
    const QString outsideFile = outside.filePath(u".larderwick-save-ab.tmp"_s);
    QVERIFY(PutBytes(outsideFile, ApplePieBytes));

    // Each entry with the age of its last write, in seconds.
    const QList<std::pair<QString, qint64>> files{
        {u".larderwick-save-1f2e3d4c5b6a7988.tmp"_s, 7200}, // left by a save cut short
        {u".larderwick-save-0.tmp"_s, 3 * 86400},
        {u".larderwick-save-9c.tmp"_s, 3601},
        {u".larderwick-save-5d0e.tmp"_s, 0}, // a save going on now
        {u".larderwick-save-5d0f.tmp"_s, 3540}, // a slow one
        {u".larderwick-save-5d10.tmp"_s, -600}, // written "later", by a clock ahead
        {u".larderwick-save-.tmp"_s, 7200}, // look-alikes
        {u".larderwick-save-ABC.tmp"_s, 7200},
        {u".larderwick-save-xyz.tmp"_s, 7200},
        {u".larderwick-save--1.tmp"_s, 7200},
        {u".larderwick-save-a b.tmp"_s, 7200},
        {u".larderwick-save-12345678901234567.tmp"_s, 7200},
        {u".larderwick-save-abc.TMP"_s, 7200},
        {u".larderwick-save-abc.tmp.des"_s, 7200},
        {u".larderwick-save-abc.tmp~"_s, 7200},
        {u"larderwick-save-abc.tmp"_s, 7200},
        {u".Larderwick-save-abc.tmp"_s, 7200},
        {u"Apple Pie.des"_s, 7200},
    };
    // Sets the time of the last write to `seconds` ago; a negative number gives a time to come.
    // AT_SYMLINK_NOFOLLOW changes a link's own times, so a link and its target can be aged apart.
    const auto setAge = [](const QString& path, qint64 seconds) {
        const timespec then{::time(nullptr) - time_t(seconds), 0};
        const timespec times[2]{then, then};
        return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW) == 0;
    };
    // The first three entries are old enough: 3601 seconds is just past the limit, 3540 just short
    // of it. Between the prefix and ".tmp" stand one to sixteen hex digits in small letters;
    // "12345678901234567" has seventeen.
    for (const auto& [name, age] : files) {
        QVERIFY(PutBytes(Path(name), ApplePieBytes));
        // Comes after the write, which would set the time to now again.
        QVERIFY(setAge(Path(name), age));
    }
    // Entries of the same name that are no regular files stay as well, and
    // a link's target is never reached.
    QVERIFY(QDir(dir_->path()).mkdir(u".larderwick-save-dd.tmp"_s));
    QVERIFY(PutBytes(Path(u".larderwick-save-dd.tmp/inside"_s), ApplePieBytes));
    // The folder is aged after the file was put in it, since a new entry renews a folder's time.
    // It must stay for being a folder, not for being recent.
    QVERIFY(setAge(Path(u".larderwick-save-dd.tmp"_s), 7200));
    QVERIFY(QFile::link(outsideFile, Path(u".larderwick-save-ee.tmp"_s)));
    QVERIFY(setAge(Path(u".larderwick-save-ee.tmp"_s), 7200));
    // The target is old as well and has a matching name, so following the link would show as a
    // missing file.
    QVERIFY(setAge(outsideFile, 7200));
    QCOMPARE(::mkfifo(QFile::encodeName(Path(u".larderwick-save-ff.tmp"_s)).constData(), 0644), 0);
    QVERIFY(setAge(Path(u".larderwick-save-ff.tmp"_s), 7200));

    // Built from what is really in the folder, so the look-alikes need not be listed a second
    // time; the three old saves are then taken out.
    QStringList expected = AllEntries(dir_->path());
    for (const QString& gone : {u".larderwick-save-1f2e3d4c5b6a7988.tmp"_s, u".larderwick-save-0.tmp"_s,
                                u".larderwick-save-9c.tmp"_s})
        expected.removeOne(gone);
    const auto removed = Store().RemoveStaleSaves(RecipeStore::StaleSaveAge);
    QVERIFY2(removed.Ok(), qPrintable(removed.Reason()));
    QCOMPARE(removed.Value(), 3);
    QCOMPARE(AllEntries(dir_->path()), expected);
    QCOMPARE(Bytes(Path(u".larderwick-save-5d0e.tmp"_s)), ApplePieBytes);
    QCOMPARE(Bytes(Path(u".larderwick-save-dd.tmp/inside"_s)), ApplePieBytes);
    QCOMPARE(Bytes(outsideFile), ApplePieBytes);
    QCOMPARE(QFileInfo(Path(u".larderwick-save-ee.tmp"_s)).symLinkTarget(), outsideFile);

    // Nothing left to remove the second time; a save still works beside the files that stay.
    QCOMPARE(Store().RemoveStaleSaves(RecipeStore::StaleSaveAge).Value(), 0);
    const auto written = Store().WriteRecipe(u"Apple Pie.des"_s, ApplePie);
    QVERIFY2(written.Ok(), qPrintable(written.Reason()));
    // Apple Pie.des was already among the files, so the save replaces it and the list of names
    // does not change.
    QCOMPARE(AllEntries(dir_->path()), expected);
}

// A save flushes the new file before it is put in place and the folder after that. A failure of
// the first means nothing was saved; after a failure of the second the file is already there, so
// the save succeeds with a warning.
void RecipeStoreTest::syncFailures_data()
{
    // clang-format off
    QTest::addColumn<std::optional<SyncFault::Target>>("target");  // where the flush fails, if anywhere
    QTest::addColumn<bool>("replacing");
    QTest::addColumn<bool>("saved");
    QTest::addColumn<QString>("message");  // the reason, or the warning

    using Target = std::optional<SyncFault::Target>;
    const Target file = SyncFault::Target::File;
    const Target folder = SyncFault::Target::Folder;
    const QString notFlushed = u"\"Apple Pie.des\" is in place, but the recipe folder could not be flushed to disk "
                               "(Input/output error), so the save may not survive a power cut."_s;
    QTest::newRow("no fault") << Target() << true << true << QString();
    QTest::newRow("file not flushed, new") << file << false << false
                                           << u"\"Apple Pie.des\" cannot be saved: Input/output error."_s;
    QTest::newRow("file not flushed, replacing") << file << true << false
                                                 << u"\"Apple Pie.des\" cannot be saved: Input/output error."_s;
    QTest::newRow("folder not flushed, new") << folder << false << true << notFlushed;
    QTest::newRow("folder not flushed, replacing") << folder << true << true << notFlushed;
    // clang-format on
}

void RecipeStoreTest::syncFailures()
{
    QFETCH(std::optional<SyncFault::Target>, target);
    QFETCH(bool, replacing);
    QFETCH(bool, saved);
    QFETCH(QString, message);

    const QByteArray earlier("Apple Pie\r\nPears\r\nStew\r\nDessert\r\n");
    if (replacing)
        QVERIFY(PutBytes(Path(u"Apple Pie.des"_s), earlier));
    const RecipeStore store = Store();
    // The fault lasts as long as the object. It is made after the earlier file was written and
    // ended right after the save, so it hits the flushes of the store's save and nothing else.
    std::optional<SyncFault> fault;
    if (target)
        fault.emplace(*target);
    const auto written = store.WriteRecipe(u"Apple Pie.des"_s, ApplePie);
    fault.reset();

    QCOMPARE(written.Ok(), saved);
    // A refused save has a reason and a finished one has a warning, which is empty when both
    // flushes worked.
    QCOMPARE(saved ? written.Value().Warning : written.Reason(), message);
    // The new file in place or the earlier one whole; no temporary file left.
    if (saved || replacing)
        QCOMPARE(AllEntries(dir_->path()), QStringList{u"Apple Pie.des"_s});
    else
        QCOMPARE(AllEntries(dir_->path()), QStringList());
    if (saved)
        QCOMPARE(Bytes(Path(u"Apple Pie.des"_s)), ApplePieBytes);
    else if (replacing)
        QCOMPARE(Bytes(Path(u"Apple Pie.des"_s)), earlier);
}

void RecipeStoreTest::codePageRefusal_data()
{
    larderwick::testing::AddCodePageRefusals();
}

// Tries the record over an existing file and under a new name. The first must keep its old bytes,
// the second must not appear, and no temporary file may be left.
void RecipeStoreTest::codePageRefusal()
{
    QFETCH(RecipeRecord, record);
    QFETCH(QString, reason);

    const RecipeStore store = Store();
    QVERIFY(store.WriteRecipe(u"Pie.des"_s, ApplePie).Ok());
    const auto replaced = store.WriteRecipe(u"Pie.des"_s, record);
    QVERIFY(!replaced.Ok());
    QCOMPARE(replaced.Reason(), reason);
    const auto fresh = store.WriteRecipe(u"New.des"_s, record);
    QVERIFY(!fresh.Ok());
    QCOMPARE(fresh.Reason(), reason);
    QCOMPARE(AllEntries(dir_->path()), QStringList{u"Pie.des"_s});
    QCOMPARE(Bytes(Path(u"Pie.des"_s)), ApplePieBytes);
}

// Takes all 256 byte values through reading and writing, so none is lost or changed on the way.
void RecipeStoreTest::everyByteValueComesBack()
{
    // Four items of 64 byte values each; in order, 0D is never followed by 0A.
    QByteArray bytes;
    // The first item holds both 0A and 0D. The file has CR LF line ends, so the 0A is text, and
    // the 0D is followed by 0E and ends nothing.
    for (int item = 0; item < 4; ++item) {
        for (int b = item * 64; b < item * 64 + 64; ++b)
            bytes.append(char(b));
        bytes.append("\r\n");
    }
    // 256 values and four line ends of two bytes.
    QCOMPARE(bytes.size(), 256 + 8);
    QVERIFY(PutBytes(Path(u"All.des"_s), bytes));

    const RecipeStore store = Store();
    const auto read = store.ReadRecipe(u"All.des"_s);
    QVERIFY2(read.Ok(), qPrintable(read.Reason()));
    const RecipeRecord& record = read.Value();
    const QString all = CodePageCharacters();
    QCOMPARE(record.RecipeName, all.mid(0, 64));
    QCOMPARE(record.Ingredients, all.mid(64, 64));
    QCOMPARE(record.Directions, all.mid(128, 64));
    QCOMPARE(record.TypeOfDish, all.mid(192, 64));
    // Byte 80 is the euro sign in Windows-1252. Byte 81 is unassigned there and must come back as
    // U+0081, so that it can be written as 81 again.
    QCOMPARE(record.Directions[0], QChar(0x20AC));
    QCOMPARE(record.Directions[1], QChar(0x0081));

    const auto written = store.WriteRecipe(u"Again.des"_s, record);
    QVERIFY2(written.Ok(), qPrintable(written.Reason()));
    QCOMPARE(Bytes(Path(u"Again.des"_s)), bytes);
    // The record was read from this very file, so saving it there must leave the bytes as they
    // were.
    const auto inPlace = store.WriteRecipe(u"All.des"_s, record);
    QVERIFY2(inPlace.Ok(), qPrintable(inPlace.Reason()));
    QCOMPARE(Bytes(Path(u"All.des"_s)), bytes);
}

// A recipe whose name item is `name`.
QByteArray RecipeNamed(const QByteArray& name)
{
    // The name item carries a mark that tells which file was read; the other three make the recipe
    // complete.
    return name + "\r\nFlour\r\nBake\r\nDessert\r\n";
}

// Builds a string from single UTF-16 units, lone surrogates included. In the store's spelling a
// byte that is not part of valid UTF-8 becomes the unit 0xDC00 plus the byte: E8 becomes U+DCE8.
QString Escaped(const char16_t* text)
{
    return QString::fromUtf16(text);
}

// Each row gives one name three ways: the bytes on disk, the string the store uses for them and
// the text to show. The string must lead back to the same bytes, while the shown text may be the
// same for two files.
void RecipeStoreTest::namesThatAreNotUtf8_data()
{
    // clang-format off
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("name");    // as the store gives and takes it
    QTest::addColumn<QString>("display"); // as a person reads it

    QTest::newRow("Windows-1252") << QByteArray("Cr\xE8me.des") << Escaped(u"Cr\xDCE8me.des") << u"Crème.des"_s;
    // This file's name really holds U+FFFD. If bytes that are not UTF-8 were replaced by that
    // character, the row above would give the same name and the two files could not be told apart.
    QTest::newRow("UTF-8 of U+FFFD, the look-alike")
        << QByteArray("Cr\xEF\xBF\xBDme.des") << u"Cr\uFFFDme.des"_s << u"Cr\uFFFDme.des"_s;
    QTest::newRow("UTF-8 of the same letter") << QByteArray("Cr\xC3\xA8me.des") << u"Crème.des"_s << u"Crème.des"_s;
    QTest::newRow("bytes the code page leaves unassigned")
        << QByteArray("\x81\x8D\x8F\x90\x9D.des") << Escaped(u"\xDC81\xDC8D\xDC8F\xDC90\xDC9D.des")
        << u"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD.des"_s;
    // C3 begins a two-byte letter in UTF-8, but a dot follows. The byte is escaped and shown by
    // its meaning in Windows-1252.
    QTest::newRow("a lone lead byte") << QByteArray("\xC3.des") << Escaped(u"\xDCC3.des") << u"Ã.des"_s;
    // C0 AF would be a slash if UTF-8 were decoded loosely. It is not valid, so the two bytes stay
    // two escapes, and the name holds no slash.
    QTest::newRow("an overlong slash") << QByteArray("a\xC0\xAF.des") << Escaped(u"a\xDCC0\xDCAF.des") << u"aÀ¯.des"_s;
    // clang-format on
}

void RecipeStoreTest::namesThatAreNotUtf8()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, name);
    QFETCH(QString, display);

    // Every row's file lies in the folder at once, so each must reach its own.
    const QByteArray folder = QFile::encodeName(dir_->path()) + '/';
    // Three of these look like "Crème.des" or nearly so, which is why all are there while one is
    // read and deleted.
    const QList<QByteArray> all{"Cr\xE8me.des",     "Cr\xEF\xBF\xBDme.des",
                                "Cr\xC3\xA8me.des", "\x81\x8D\x8F\x90\x9D.des",
                                "\xC3.des",         "a\xC0\xAF.des"};
    // Each recipe is named by the hex digits of its file name, so what is read tells which file
    // was opened.
    for (const QByteArray& file : all)
        QVERIFY(storetest::PutBytesAt(folder + file, RecipeNamed(file.toHex())));

    const RecipeStore store = Store();
    const auto listed = store.ListRecipeFiles(u"*.des"_s);
    QVERIFY2(listed.Ok(), qPrintable(listed.Reason()));
    QCOMPARE(listed.Value().size(), all.size());
    QVERIFY(listed.Value().contains(name));
    // The shown text is for people alone; reading and deleting go by `name`.
    QCOMPARE(RecipeStore::DisplayName(name), display);
    QVERIFY2(RecipeStore::CheckListedName(name).Ok(),
             qPrintable(RecipeStore::CheckListedName(name).Reason()));

    const auto read = store.ReadRecipe(name);
    QVERIFY2(read.Ok(), qPrintable(read.Reason()));
    QCOMPARE(read.Value().RecipeName, QString::fromLatin1(bytes.toHex()));

    const auto deleted = store.DeleteRecipeFile(name);
    QVERIFY2(deleted.Ok(), qPrintable(deleted.Reason()));
    QList<QByteArray> left = all;
    left.removeOne(bytes);
    std::sort(left.begin(), left.end());
    // Compared as bytes, since QStringList names would bring in the decoding that is under test.
    QCOMPARE(storetest::ByteEntries(QFile::encodeName(dir_->path())), left);
    const auto again = store.DeleteRecipeFile(name);
    // The reason uses the shown text and not the escapes.
    QCOMPARE(again.Reason(),
             u"There is no recipe file \"%1\" in the recipe folder; it may have been deleted or "
             "renamed."_s.arg(display));
}

// Names that CheckFileName may refuse for a new file but that can exist on disk. A control
// character is shown by the symbol at U+2400 plus its code: a tab, 09, as U+2409. Delete, 7F, has
// its symbol at U+2421.
void RecipeStoreTest::listedNamesOpenAndDelete_data()
{
    // clang-format off
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("display");

    QTest::newRow("tab") << QByteArray("Tab\tPie.des") << u"Tab\u2409Pie.des"_s;
    QTest::newRow("line feed") << QByteArray("Line\nPie.des") << u"Line\u240APie.des"_s;
    QTest::newRow("carriage return") << QByteArray("Pie\r.des") << u"Pie\u240D.des"_s;
    QTest::newRow("leading dash") << QByteArray("-rf.des") << u"-rf.des"_s;
    QTest::newRow("start of heading") << QByteArray("\x01Pie.des") << u"\u2401Pie.des"_s;
    QTest::newRow("delete") << QByteArray("Pie\x7F.des") << u"Pie\u2421.des"_s;
    // Joins both rules: 1B is shown as a control symbol, and E9, which is not UTF-8, as the letter
    // it is in Windows-1252.
    QTest::newRow("escape in Windows-1252") << QByteArray("\x1B\xE9.des") << u"\u241Bé.des"_s;
    // clang-format on
}

void RecipeStoreTest::listedNamesOpenAndDelete()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, display);

    QVERIFY(storetest::PutBytesAt(QFile::encodeName(dir_->path()) + '/' + bytes, ApplePieBytes));
    QVERIFY(PutBytes(Path(u"Other.des"_s), ApplePieBytes));
    const RecipeStore store = Store();
    const auto listed = store.ListRecipeFiles(u"*.des"_s);
    QVERIFY2(listed.Ok(), qPrintable(listed.Reason()));
    QCOMPARE(listed.Value().size(), 2);
    // Takes the name from the listing instead of building it, as a user of the store would. Which
    // of the two rows it is depends on the sort: a leading 01 comes before "Other", "Tab" after
    // it.
    const QString name =
        listed.Value().first() == u"Other.des"_s ? listed.Value().last() : listed.Value().first();
    QCOMPARE(RecipeStore::DisplayName(name), display);

    const auto read = store.ReadRecipe(name);
    QVERIFY2(read.Ok(), qPrintable(read.Reason()));
    QCOMPARE(read.Value(), ApplePie);
    const auto deleted = store.DeleteRecipeFile(name);
    QVERIFY2(deleted.Ok(), qPrintable(deleted.Reason()));
    QCOMPARE(AllEntries(dir_->path()), QStringList{u"Other.des"_s});
}

// What may become of a listed file before a reader reaches it.
enum class Since {
    Nothing,
    Emptied,
    // A fifth line with text in it, unlike a blank one, makes the file no recipe.
    GotFiveLines,
    Deleted,
    Folder,
    Link,
    Pipe,
    TooLarge,
    // This is the folder that holds the recipes, while Folder stands for a folder put in the
    // file's place.
    FolderDeleted,
    // Changes nothing on disk; the listing comes from another store object.
    OtherListing
};

// Each row pairs the file's first content with a change made after the listing. Where the reason
// is not empty, it must be the one ReadRecipe gives at that moment.
void RecipeStoreTest::readerReadsAsReadRecipe_data()
{
    // clang-format off
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("since");
    QTest::addColumn<QString>("reason"); // empty: read as the bytes decode

    const QString four = u"a recipe file has four: name, ingredients, directions and type of dish."_s;
    const QByteArray limit = RecipeFileOfSize(RecipeStore::MaxRecipeFileBytes);
    QTest::newRow("as listed") << ApplePieBytes << int(Since::Nothing) << QString();
    QTest::newRow("Unix line ends") << QByteArray("Pie\napples\nbake\nDessert\n") << int(Since::Nothing) << QString();
    QTest::newRow("exactly the limit") << limit << int(Since::Nothing) << QString();
    QTest::newRow("empty") << QByteArray() << int(Since::Nothing) << u"\"Pie.des\" is empty; "_s + four;
    QTest::newRow("emptied since") << ApplePieBytes << int(Since::Emptied) << u"\"Pie.des\" is empty; "_s + four;
    QTest::newRow("five lines since") << ApplePieBytes << int(Since::GotFiveLines)
                                      << u"\"Pie.des\" holds 5 lines; "_s + four;
    QTest::newRow("deleted since") << ApplePieBytes << int(Since::Deleted)
                                   << u"There is no recipe file \"Pie.des\" in the recipe folder; it may have been "
                                      "deleted or renamed."_s;
    QTest::newRow("a folder since") << ApplePieBytes << int(Since::Folder)
                                    << u"\"Pie.des\" is a folder, not a recipe file."_s;
    QTest::newRow("a link since") << ApplePieBytes << int(Since::Link)
                                  << u"\"Pie.des\" is a symbolic link, not a recipe file."_s;
    QTest::newRow("a named pipe since, no one writing")
        << ApplePieBytes << int(Since::Pipe) << u"\"Pie.des\" is a named pipe, not a recipe file."_s;
    QTest::newRow("past the limit since")
        << ApplePieBytes << int(Since::TooLarge)
        << u"\"Pie.des\" is 1.0 MiB (1048577 bytes); a recipe file may hold at most 1 MiB (1048576 bytes), so "
           "it was left unread."_s;
    // %1 stays open here, as the folder's path is not known before the test runs; the test fills
    // it in.
    QTest::newRow("the folder deleted since") << ApplePieBytes << int(Since::FolderDeleted)
                                              << u"The recipe folder \"%1\" has been deleted."_s;
    QTest::newRow("a listing of another folder") << ApplePieBytes << int(Since::OtherListing) << QString();
    // clang-format on
}

// A reader reads a listed file as ReadRecipe does, whatever became of it
// since the listing, with one buffer for many files: a file of the largest
// size is read first each time.
void RecipeStoreTest::readerReadsAsReadRecipe()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, since);
    QFETCH(QString, reason);

    const QString folder = Path(u"Recipes"_s);
    QVERIFY(QDir(dir_->path()).mkdir(u"Recipes"_s));
    const QString pie = folder + u"/Pie.des"_s;
    const QByteArray big = RecipeFileOfSize(RecipeStore::MaxRecipeFileBytes);
    QVERIFY(PutBytes(folder + u"/Big.des"_s, big));
    QVERIFY(PutBytes(pie, bytes));
    const RecipeStore store(folder);
    // Another store of the same folder, whose listing the reader takes for a
    // stranger's.
    const RecipeStore other(folder);
    const auto listed =
        (Since(since) == Since::OtherListing ? other : store).ListRecipeFilesCompactly(u"*.des"_s);
    QVERIFY2(listed.Ok(), qPrintable(listed.Reason()));
    const larderwick::RecipeFileList& list = listed.Value();
    // Big.des sorts before Pie.des, so row 0 is the large file and row 1 the one that changes.
    QCOMPARE(list.Count(), 2);
    QCOMPARE(list.Name(1), u"Pie.des"_s);

    const QByteArray path = QFile::encodeName(pie);
    // The change falls between the listing and the first read, so what the listing knew about the
    // file is out of date.
    switch (Since(since)) {
    case Since::Emptied:
        QVERIFY(PutBytes(pie, QByteArray()));
        break;
    case Since::GotFiveLines:
        QVERIFY(PutBytes(pie, bytes + "More\r\n"));
        break;
    case Since::Deleted:
        QVERIFY(QFile::remove(pie));
        break;
    case Since::Folder:
        QVERIFY(QFile::remove(pie) && QDir(folder).mkdir(u"Pie.des"_s));
        break;
    case Since::Link:
        // The link leads to a good recipe in the same folder; a reader that followed it would
        // succeed with the wrong content.
        QVERIFY(QFile::remove(pie) && QFile::link(folder + u"/Big.des"_s, pie));
        break;
    case Since::Pipe:
        QVERIFY(QFile::remove(pie));
        QCOMPARE(::mkfifo(path.constData(), 0644), 0);
        break;
    case Since::TooLarge:
        QVERIFY(PutBytes(pie, RecipeFileOfSize(RecipeStore::MaxRecipeFileBytes + 1)));
        break;
    case Since::FolderDeleted:
        QVERIFY(QDir(folder).removeRecursively());
        reason = reason.arg(folder);
        break;
    case Since::Nothing:
    case Since::OtherListing:
        break;
    }

    larderwick::RecipeFileReader reader(store);
    // The large file comes first to fill the reader's buffer. What is left of it there must not
    // show in the small file read next.
    const auto first = reader.Read(list, 0);
    const auto read = reader.Read(list, 1);
    const auto expected = store.ReadRecipe(u"Pie.des"_s);
    // The name as a listing of the store hands it on, read the same way.
    larderwick::RecipeFileReader takenReader(store);
    // Row 0 is untouched by the changes except when the whole folder goes, which is why its
    // success depends on that one case.
    QVERIFY(takenReader.ReadItemsAsTaken(list.Bytes(0)).Ok() == (Since(since) != Since::FolderDeleted));
    const auto taken = takenReader.ReadItemsAsTaken(list.Bytes(1));
    // Each way of reading must agree on success and on the reason: Read, ReadItems,
    // ReadItemsAsTaken with a name alone, and ReadRecipe as the measure.
    QCOMPARE(taken.Ok(), reason.isEmpty());
    if (!taken.Ok())
        QCOMPARE(taken.Reason(), reason);
    else
        QCOMPARE(taken.Value()[0].toByteArray(),
                 bytes.first(bytes.indexOf(bytes.contains('\r') ? '\r' : '\n')));
    if (Since(since) != Since::FolderDeleted) {
        QVERIFY2(first.Ok(), qPrintable(first.Reason()));
        QCOMPARE(first.Value(), RecordOf(big));
    }
    if (reason.isEmpty()) {
        QVERIFY2(read.Ok(), qPrintable(read.Reason()));
        // The expected record comes from the decoder on the row's own bytes, so a row needs no
        // record of its own.
        const auto decoded = larderwick::DecodeRecipe(bytes, u"\"Pie.des\""_s);
        QVERIFY2(decoded.Ok(), qPrintable(decoded.Reason()));
        QCOMPARE(read.Value(), decoded.Value());
        QVERIFY2(expected.Ok(), qPrintable(expected.Reason()));
        QCOMPARE(expected.Value(), read.Value());
        const auto items = reader.ReadItems(list, 1);
        QVERIFY2(items.Ok(), qPrintable(items.Reason()));
        // The first item runs to the first line end: the first CR if the bytes hold one, else the
        // first LF. For "Pie\napples\nbake\nDessert\n" that is "Pie".
        QCOMPARE(items.Value()[0].toByteArray(),
                 bytes.first(bytes.indexOf(bytes.contains('\r') ? '\r' : '\n')));
        return;
    }
    QVERIFY(!read.Ok());
    QCOMPARE(read.Reason(), reason);
    QVERIFY(!expected.Ok());
    QCOMPARE(expected.Reason(), reason);
    // Comes after Read on the same reader, so a failed read must not leave it in a state that lets
    // the next one pass.
    const auto items = reader.ReadItems(list, 1);
    QVERIFY(!items.Ok());
    QCOMPARE(items.Reason(), reason);
}

// A listed name belongs to a file that exists, so this check takes tabs, line feeds and escaped
// bytes, which CheckFileName refuses for new names. What cannot be a listed name is still refused:
// a NUL, a slash, a leading dot.
void RecipeStoreTest::checkListedName_data()
{
    // clang-format off
    QTest::addColumn<QString>("name");
    QTest::addColumn<std::optional<QString>>("reason");  // why it is refused, if it is

    using Reason = std::optional<QString>;
    const Reason taken;
    QTest::newRow("tab") << u"Tab\tPie.des"_s << taken;
    QTest::newRow("line feed") << u"Line\nPie.des"_s << taken;
    QTest::newRow("escaped byte") << Escaped(u"Cr\xDCE8me.des") << taken;
    QTest::newRow("empty") << QString() << Reason(u"No recipe file name was given."_s);
    QTest::newRow("dot dot") << u".."_s << Reason(u"\"..\" names a folder, not a recipe file."_s);
    QTest::newRow("slash") << u"a/b.des"_s
                           << Reason(u"The recipe name cannot hold \"/\": \"a/b.des\" would name a file in another "
                                     "folder."_s);
    QTest::newRow("NUL") << (u"Apple"_s + QChar(0) + u".des"_s)
                         << Reason(u"The recipe name holds a line break, tab or other control character (U+0000), "
                                   "which a file name cannot hold."_s);
    QTest::newRow("hidden") << u".larderwick-save-1.tmp"_s
                            << Reason(u"\".larderwick-save-1.tmp\" starts with a dot, so the file would be hidden and "
                                      "never listed; a recipe name cannot start with \".\"."_s);
    const QString broken = u"The recipe name holds a broken character (a lone UTF-16 surrogate), which a file name "
                           "cannot hold."_s;
    // U+D800 is not one of the units that stand for a byte, so no file name can be made from it.
    QTest::newRow("surrogate that stands for no byte") << Escaped(u"Pie\xD800.des") << Reason(broken);
    // Two escapes spelling valid UTF-8 would reach "é.des", which a listing gives as itself.
    QTest::newRow("escapes that spell UTF-8") << Escaped(u"\xDCC3\xDCA9.des") << Reason(broken);
    // clang-format on
}

void RecipeStoreTest::checkListedName()
{
    QFETCH(QString, name);
    QFETCH(std::optional<QString>, reason);
    // This is the file that the two escapes C3 A9 would reach if they were simply turned into
    // bytes. It must still be there after the refused delete.
    QVERIFY(PutBytes(Path(u"é.des"_s), ApplePieBytes));
    const auto checked = RecipeStore::CheckListedName(name);
    QCOMPARE(checked.Ok(), !reason);
    QCOMPARE(checked.Reason(), reason.value_or(QString()));
    if (reason) {
        // Reading and deleting must run the same check and pass on its reason.
        QCOMPARE(Store().ReadRecipe(name).Reason(), *reason);
        QCOMPARE(Store().DeleteRecipeFile(name).Reason(), *reason);
        QCOMPARE(AllEntries(dir_->path()), QStringList{u"é.des"_s});
    }
}

// Some of the names fall just outside the rule: "DESS" is too long, "DE" too short, "DE S" has a
// blank, and "DES" has no dot before it.
void RecipeStoreTest::extensionInAnyLetterCase()
{
    for (const QString& name : {u"APPLE PIE.DES"_s, u"Apple Pie.Des"_s, u"Tart.dEs"_s, u"X.DESS"_s, u"X.de"_s,
                                u"X.DE S"_s, u"Rolls.BRE"_s, u"DES"_s})
        QVERIFY(PutBytes(Path(name), ApplePieBytes));
    const RecipeStore store = Store();
    // Stems that differ in case alone tie, and the bytes put "APPLE PIE" before "Apple Pie".
    QCOMPARE(store.ListRecipeFiles(u"*.des"_s).Value(),
             (QStringList{u"APPLE PIE.DES"_s, u"Apple Pie.Des"_s, u"Tart.dEs"_s}));
    QCOMPARE(store.ListRecipeFiles(u"*.bre"_s).Value(), QStringList{u"Rolls.BRE"_s});
    // The rest of the name is matched as it is.
    QCOMPARE(store.ListRecipeFiles(u"*Pie.des"_s).Value(), (QStringList{u"Apple Pie.Des"_s}));

    QCOMPARE(store.ReadRecipe(u"APPLE PIE.DES"_s).Value(), ApplePie);
    QVERIFY(store.DeleteRecipeFile(u"Tart.dEs"_s).Ok());
    // Saving lands on the file of the same name with its extension in
    // another case, which keeps its name; the rest of the name counts.
    const auto written = store.WriteRecipe(RecipeStore::RecipeFileName(u"Apple Pie"_s, u"des"_s), ApplePie);
    QVERIFY2(written.Ok(), qPrintable(written.Reason()));
    // The save asked for "Apple Pie.des" and reports the name it really used, which a caller needs
    // to find the file again.
    QCOMPARE(written.Value().FileName, u"Apple Pie.Des"_s);
    // No third file has come up beside the two, and "APPLE PIE.DES" was not taken for the same
    // name.
    QCOMPARE(store.ListRecipeFiles(u"*.des"_s).Value(),
             (QStringList{u"APPLE PIE.DES"_s, u"Apple Pie.Des"_s}));
    QCOMPARE(Bytes(Path(u"APPLE PIE.DES"_s)), ApplePieBytes);
}

// A store holds the open folder and not its path, so it must keep working on the same folder after
// a rename.
void RecipeStoreTest::folderHeldWhenRenamed()
{
    QDir top(dir_->path());
    QVERIFY(top.mkdir(u"Recipes"_s) && top.mkdir(u"Elsewhere"_s));
    QVERIFY(PutBytes(Path(u"Recipes/Apple Pie.des"_s), ApplePieBytes));
    QVERIFY(PutBytes(Path(u"Elsewhere/Decoy.des"_s), ApplePieBytes));
    const RecipeStore store(Path(u"Recipes"_s));

    // Renamed while in use, and another folder put at its old path.
    QVERIFY(top.rename(u"Recipes"_s, u"Renamed"_s));
    // The old path now leads to Elsewhere. A store that looked the path up again would list
    // Decoy.des and write there.
    QVERIFY(QFile::link(Path(u"Elsewhere"_s), Path(u"Recipes"_s)));

    QCOMPARE(store.ListRecipeFiles(u"*.des"_s).Value(), QStringList{u"Apple Pie.des"_s});
    QVERIFY(store.WriteRecipe(u"Cherry Pie.des"_s, ApplePie).Ok());
    QCOMPARE(store.ReadRecipe(u"Apple Pie.des"_s).Value(), ApplePie);
    QVERIFY(store.DeleteRecipeFile(u"Apple Pie.des"_s).Ok());
    // The decoy can be reached through the old path alone, so failing to find it shows that the
    // path was not used.
    QVERIFY(!store.DeleteRecipeFile(u"Decoy.des"_s).Ok());
    QCOMPARE(AllEntries(Path(u"Renamed"_s)), QStringList{u"Cherry Pie.des"_s});
    QCOMPARE(AllEntries(Path(u"Elsewhere"_s)), QStringList{u"Decoy.des"_s});
}

// The store is made for the current directory itself, without going through its name as text,
// which may not survive decoding.
void RecipeStoreTest::workingDirectoryOfAnyName()
{
    // Started in "Rezepte\xE9" (Windows-1252), with a sibling whose name is
    // what a lossy decoding of that name would give back as UTF-8.
    const QByteArray top = QFile::encodeName(dir_->path()) + '/';
    const QByteArray folder = top + "Rezepte\xE9";
    // EF BF BD is U+FFFD in UTF-8. A name decoded with that character in place of E9 and encoded
    // again would lead here, to the decoy.
    const QByteArray lookAlike = top + "Rezepte\xEF\xBF\xBD";
    QCOMPARE(::mkdir(folder.constData(), 0755), 0);
    QCOMPARE(::mkdir(lookAlike.constData(), 0755), 0);
    QVERIFY(storetest::PutBytesAt(folder + "/Apple Pie.des", ApplePieBytes));
    QVERIFY(storetest::PutBytesAt(lookAlike + "/Decoy.des", ApplePieBytes));

    // The working directory belongs to the whole process, so it is changed just while the store is
    // made and put back before the store is used. What follows then also shows that the store does
    // not depend on it.
    const QString startedIn = QDir::currentPath();
    QCOMPARE(::chdir(folder.constData()), 0);
    const RecipeStore store = RecipeStore::WorkingDirectory();
    QVERIFY(QDir::setCurrent(startedIn));

    // Directory() gives the text to show, with E9 as the letter é, and not the escaped spelling
    // used below.
    QCOMPARE(store.Directory(), dir_->path() + u"/Rezepteé"_s);
    QCOMPARE(store.ListRecipeFiles(u"*.des"_s).Value(), QStringList{u"Apple Pie.des"_s});
    QVERIFY(store.WriteRecipe(u"Cherry Pie.des"_s, ApplePie).Ok());
    QVERIFY(store.DeleteRecipeFile(u"Apple Pie.des"_s).Ok());
    QCOMPARE(storetest::ByteEntries(folder), QList<QByteArray>{"Cherry Pie.des"});
    QCOMPARE(storetest::ByteEntries(lookAlike), QList<QByteArray>{"Decoy.des"});

    // The same folder named by its path in the store's spelling.
    const RecipeStore byPath(dir_->path() + u"/Rezepte"_s + QChar(0xDCE9));
    QCOMPARE(byPath.ListRecipeFiles(u"*.des"_s).Value(), QStringList{u"Cherry Pie.des"_s});
}

// Descriptors this process has open.
int OpenDescriptors()
{
    // Linux lists a process's descriptors in this folder. Reading the list needs a descriptor too,
    // but it is counted the same way on each call, so differences between two counts are right.
    // QDir::System takes in links to pipes and sockets.
    return int(
        QDir(u"/proc/self/fd"_s).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System).size());
}

// A store costs one descriptor, however many copies there are, and the folder stays open until the
// last copy is gone.
void RecipeStoreTest::copiesShareOneFolder()
{
    const int before = OpenDescriptors();
    auto store = std::make_unique<RecipeStore>(dir_->path());
    QCOMPARE(OpenDescriptors(), before + 1);
    const RecipeStore copy = *store;
    QCOMPARE(OpenDescriptors(), before + 1);
    {
        // This copy ends with the block after a save; its end must not close the folder for the
        // others.
        const RecipeStore another = copy;
        QVERIFY(another.WriteRecipe(u"Apple Pie.des"_s, ApplePie).Ok());
    }
    // The store that opened the folder goes first, so the remaining copy must keep it open by
    // itself.
    store.reset();
    QCOMPARE(OpenDescriptors(), before + 1);
    QCOMPARE(copy.ReadRecipe(u"Apple Pie.des"_s).Value(), ApplePie);
    QCOMPARE(copy.ListRecipeFiles(u"*.des"_s).Value(), QStringList{u"Apple Pie.des"_s});
    QCOMPARE(OpenDescriptors(), before + 1);
}

// The store opens the folder while it still may. After that the mode is taken away, so the refusal
// comes with the listing and the read, not with opening.
void RecipeStoreTest::folderUnreadable()
{
    QVERIFY(QDir(dir_->path()).mkdir(u"Recipes"_s));
    const QString folder = Path(u"Recipes"_s);
    QVERIFY(PutBytes(folder + u"/Apple Pie.des"_s, ApplePieBytes));
    const RecipeStore store(folder);
    QCOMPARE(::chmod(QFile::encodeName(folder).constData(), 0), 0);
    // The results are kept in optionals because the calls run inside the lambda, while the checks
    // have to wait until the mode is back.
    std::optional<larderwick::Outcome<QStringList>> listed;
    std::optional<larderwick::Outcome<RecipeRecord>> read;
    // Root reads a folder whatever its mode; "nobody" does not.
    const QString cannot = larderwick::testing::AsAnotherUserWhenRoot([&] {
        listed.emplace(store.ListRecipeFiles(u"*.des"_s));
        read.emplace(store.ReadRecipe(u"Apple Pie.des"_s));
    });
    // Comes before the skip and the checks, each of which may leave the function: with mode 0 the
    // temporary folder could not be emptied afterwards.
    QCOMPARE(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
    if (!cannot.isEmpty())
        QSKIP(qPrintable(cannot));
    QVERIFY(!listed->Ok());
    QCOMPARE(listed->Reason(), u"The recipe folder \"%1\" cannot be read: Permission denied."_s.arg(folder));
    QVERIFY(!read->Ok());
    QCOMPARE(read->Reason(), u"\"Apple Pie.des\" cannot be read: Permission denied."_s);
}

// Generated records saved again and again under one name through the
// folder: each reads back as the file keeps it, and no save leaves anything
// beside the one file.
void RecipeStoreTest::roundTripThroughTheFolder()
{
    // The same number as in the format's own round trip, so a failure here in a round that passes
    // there points to the folder side.
    RandomRecords records(20241220);
    const RecipeStore store = Store();
    const QString name = u"Generated.des"_s;
    // Starts out empty, for the first round has no earlier file; from then on it holds the version
    // of the last save.
    larderwick::RecipeFileVersion saved;
    for (int round = 0; round < 3000; ++round) {
        const RecipeRecord record = records.Next();
        // Each save over the one before it, as the Edit window saves.
        const auto written = store.WriteRecipe(name, record, saved);
        QVERIFY2(written.Ok(), qPrintable(u"round %1: %2"_s.arg(round).arg(written.Reason())));
        // A save told which version it replaces must find nothing unexpected under the name: no
        // file in the first round, and its own last save in the later ones.
        QCOMPARE(written.Value().Earlier, larderwick::EarlierFile::None);
        saved = written.Value().Version;
        const RecipeRecord expected = RandomRecords::Stored(record);
        // Read with the test's helper before the store reads the file, so a wrong size is seen on
        // disk and not in the record.
        const QByteArray bytes = Bytes(Path(name));
        QCOMPARE(bytes.size(), RandomRecords::FileSize(expected));
        QVERIFY(bytes.endsWith("\r\n"));
        const auto read = store.ReadRecipe(name);
        QVERIFY2(read.Ok(), qPrintable(u"round %1: %2"_s.arg(round).arg(read.Reason())));
        if (read.Value() != expected)
            QFAIL(qPrintable(u"round %1 came back changed: %2"_s.arg(round).arg(
                QString::fromLatin1(QTest::toString(read.Value())))));
    }
    // After 3000 saves one entry is left, so no round has left a temporary file or an earlier
    // version behind.
    QCOMPARE(AllEntries(dir_->path()), QStringList{name});
}

QTEST_GUILESS_MAIN(RecipeStoreTest)
#include "tst_recipestore.moc"
