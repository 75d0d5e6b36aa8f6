// The subcommands of the built program, run as a user runs them: in a
// temporary recipe folder as the working directory, with a home, settings
// and trash of the test's own and no display anywhere. What each prints,
// where, with which exit code, and what is in the folder afterwards.
#include "ProgramRun.h"
#include "RecipeFixtures.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <csignal>

#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <memory>

using Folder = QMap<QByteArray, QByteArray>;
// Lets a Folder travel through QVariant, which is how QTest::addColumn and QFETCH carry a row's
// values. The map goes from file name to file content, both as raw bytes, and QMap keeps its keys
// sorted by byte, so two folders compare equal whatever order the file system lists them in, and
// keys() can be checked against a written list.
Q_DECLARE_METATYPE(Folder)
using clitest::Recipe;

namespace {

// The recipe folder most rows start from, by file name bytes.
// clang-format off
Folder Collection()
{
    // File names are UTF-8 here while the contents are Windows-1252, so è is C3 A8 in a name and
    // E8 inside the file. Items end in CRLF; a bare LF, as between the cream and the yolks, is a
    // line break within one item. The literals are split before "e" and "che" because a hex escape
    // swallows all hex digits after it: "\xA9e" would be read as one number.
    return {
        {"Apple Pie.des", larderwick::testing::ApplePieBytes},
        {"Apple Pie.bre", "Apple Pie\r\nFlour, apples\r\nBake\r\nBreads\r\n"},
        {"Cr\xC3\xA8me Br\xC3\xBBl\xC3\xA9" "e.des",
         "Cr\xE8me Br\xFBl\xE9" "e\r\n2 cups cream\n5 yolks\r\nBake, then burn the sugar\r\nDessert\r\n"},
        {"Sugar Cookies.des", "Sugar Cookies\r\nFlour, butter\r\nRoll and cut\r\nDessert\r\n"},
        {"Pumpkin Soup.sid", "Pumpkin Soup\r\n1 pumpkin\r\nSimmer; serve with CR\xC8ME fra\xEE" "che\r\nSide Dish\r\n"},
    };
}

// The order is part of what is tested: dish type by dish type, then by name, so Pumpkin Soup comes
// after Sugar Cookies because Side Dish follows Dessert. Both columns are UTF-8, though the recipe
// name is stored in Windows-1252. Changing Collection means changing this text and the search rows
// in answers_data too.
const QByteArray ListAll = "Apple Pie.bre\tApple Pie\n"
                           "Apple Pie.des\tApple Pie\n"
                           "Cr\xC3\xA8me Br\xC3\xBBl\xC3\xA9" "e.des\tCr\xC3\xA8me Br\xC3\xBBl\xC3\xA9" "e\n"
                           "Sugar Cookies.des\tSugar Cookies\n"
                           "Pumpkin Soup.sid\tPumpkin Soup\n";
// clang-format on

const QByteArray ListUsage = "Usage: larderwick list [--type TYPE]\n"
                             "Lists the recipes in the current folder, one a line: the file name, a tab\n"
                             "and the recipe name, dish type by dish type.\n"
                             "\n"
                             "Options:\n"
                             "  -t, --type TYPE only recipes of this dish type, by name or extension in any\n"
                             "                  letter case: \"Side Dish\", \"side dish\", \"sid\"\n"
                             "  -h, --help      show this help and exit\n";

// Second line of the complaint about a wrong command line. The rows that expect exit code 2 end in
// it; a failure while working, with exit code 1, does not send the user to the help.
QByteArray HelpPointer(const QByteArray& subcommand)
{
    return "Try \"larderwick " + subcommand + " --help\" for more information.\n";
}

// Follows "larderwick: list: " in the expected text and brings its own line end, so HelpPointer
// can be added straight after it.
const QByteArray NotADishType =
    "\"Dinner\" is not a dish type; give one of Appetizer (app), Breads (bre), Dessert (des), Drinks (dri), "
    "Entrees (ent), Ethnic (eth), Side Dish (sid), Vegetable (veg)\n";

// Root passes permission checks, so a file of mode 0 is still readable to it. Tests that depend on
// permissions ask this first, and so do those that need root, to make a device node or to give a
// file to another user. The effective id is the one those checks go by.
bool IsRoot()
{
    return ::geteuid() == 0;
}

} // namespace

// Qt Test calls the private slots by name: a slot ending in _data fills the table for the slot of
// the same name without it, and that one then runs once a row, with init before and cleanup after.
// A typical test writes the recipe folder with Put, runs the program with Start, and compares
// output, errors, exit code and the folder read back by Recipes, all as bytes. One object serves
// all rows, so whatever a row leaves in the members reaches the next unless init clears it.
class SubcommandsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void answers_data();
    void answers();
    void listOfThousands();
    void exportOfThousands_data();
    void exportOfThousands();
    void importsFixture_data();
    void importsFixture();
    void importLeavesOutARecipeCutShort();
    void importsOtherProgramsText();
    void importRefuses_data();
    void importRefuses();
    void importKeepsOrReplaces_data();
    void importKeepsOrReplaces();
    void importWithoutDishType();
    void exportThenImportIsExact();
    void importLandsOnTheSameRecipeFile_data();
    void importLandsOnTheSameRecipeFile();
    void exportOutput_data();
    void exportOutput();
    void exportRemovesStaleTemporaries();
    void manyRecipesAsOnOneCpu_data();
    void manyRecipesAsOnOneCpu();
    void searchInTheListingsOrder_data();
    void searchInTheListingsOrder();
    void unwritableOutput_data();
    void unwritableOutput();
    void readerGone_data();
    void readerGone();
    void importFromStandardInput_data();
    void importFromStandardInput();

private:
    using Run = clitest::Run;
    // Runs the program in the recipe folder; as another user than root
    // when `unprivileged`, so that permissions hold; on one CPU alone when
    // `oneCpu`, as `taskset` runs it.
    Run Start(const QStringList& arguments, bool unprivileged = false, bool oneCpu = false);
    // Path of a file beside the recipe folder, not in it, so sources to import and exported files
    // do not show up in what Recipes returns.
    QString Source(const QString& name) const { return sources_->filePath(name); }
    void Put(const Folder& files) const;
    Folder Contents(const QString& path) const;
    // Reads the folder recipes_ points to at the time of the call, which matters in
    // exportThenImportIsExact, where the pointer is given a new folder between two runs.
    Folder Recipes() const { return Contents(recipes_->path()); }

    // Also holds the trash, which the replacing imports look into under data/Trash/files. The
    // three folders are held by pointer so that init can make new ones for a row and cleanup can
    // delete them.
    std::unique_ptr<QTemporaryDir> home_;
    std::unique_ptr<QTemporaryDir> recipes_;
    std::unique_ptr<QTemporaryDir> sources_;
    // Where Start sends standard output instead of reading it, and what it
    // gives on standard input.
    QString outputFile_;
    // Set it before calling Start, which writes it to the program and then closes the channel.
    // Left empty, the program meets the end of its input at once.
    QByteArray input_;
};

// Gives the row three new, empty folders. Nothing an earlier row saved, exported or put in the
// trash can be seen by this one.
void SubcommandsTest::init()
{
    home_ = std::make_unique<QTemporaryDir>();
    recipes_ = std::make_unique<QTemporaryDir>();
    sources_ = std::make_unique<QTemporaryDir>();
    QVERIFY(home_->isValid() && recipes_->isValid() && sources_->isValid());
    QVERIFY(QDir().mkpath(home_->filePath("data")));
    // These two outlive a row. Without clearing them, the /dev/full that unwritableOutput sets
    // would swallow the output of the tests after it, and an input would be fed to runs that
    // expect none.
    outputFile_.clear();
    input_.clear();
}

// The modes must be given back before the resets below: importRefuses can leave the recipe folder
// at 0555, and in such a folder a user other than root cannot delete the entries, so the temporary
// folder would stay on disk.
void SubcommandsTest::cleanup()
{
    // Permissions a row took away are given back, so the folders can go.
    for (const auto* dir : {recipes_.get(), sources_.get()})
        ::chmod(QFile::encodeName(dir->path()).constData(), 0700);
    // Destroying a QTemporaryDir deletes its folder with all that is in it, so no path from this
    // row may be used after this point.
    home_.reset();
    recipes_.reset();
    sources_.reset();
}

// Builds one process from independent choices: where standard output goes, which CPUs the program
// may use and which user it runs as. It then feeds input_, and returns once clitest::Finish has
// the result. QProcess searches no recipe folder argument here: the program works on its current
// folder, so the working directory is what points it at the test's recipes.
SubcommandsTest::Run SubcommandsTest::Start(const QStringList& arguments, bool unprivileged, bool oneCpu)
{
    QProcess program;
    program.setWorkingDirectory(recipes_->path());
    program.setProcessEnvironment(clitest::Isolated(home_->path()));
    // With a file set, the output goes there directly and not through QProcess, so a test that
    // sets outputFile_ has to judge the run by Err and ExitCode.
    if (!outputFile_.isEmpty())
        program.setStandardOutputFile(outputFile_);
    if (oneCpu) {
        // This runs in the child between fork and exec, where the memory is a copy of the test's
        // and locks may be held by threads that no longer exist. Hence bare system calls only, and
        // _exit, which runs none of the test's exit handlers, to report a failure with 125 as exit
        // code.
        program.setChildProcessModifier([] {
            cpu_set_t cpus;
            if (::sched_getaffinity(0, sizeof cpus, &cpus) != 0)
                ::_exit(125);
            // Takes the lowest CPU the process is allowed to use instead of assuming CPU 0, which
            // a container or taskset may have ruled out. With CPUs 2, 3 and 6 allowed, the set
            // shrinks to 2 alone.
            for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
                if (CPU_ISSET(cpu, &cpus)) {
                    CPU_ZERO(&cpus);
                    CPU_SET(cpu, &cpus);
                    break;
                }
            }
            // The mask survives exec and is inherited by new threads, so all threads the program
            // starts share that one CPU.
            if (::sched_setaffinity(0, sizeof cpus, &cpus) != 0)
                ::_exit(125);
        });
    }
    // A test that is not run as root needs no change of user, since permissions hold for it
    // already. QTemporaryDir makes its folders 0700, which would shut the other user out of home
    // and sources, so these two are opened. The recipe folder is left alone: its mode may be what
    // the row is about, and 0777 would undo the 0555 set by importRefuses.
    if (unprivileged && IsRoot()) {
        // nobody, who may pass through the test's folders but owns nothing.
        for (const QString& path : {home_->path(), sources_->path()})
            ::chmod(QFile::encodeName(path).constData(), 0777);
        // setpriv changes the ids and then replaces itself with the program, so the exit code and
        // the output are the program's own. Clearing the supplementary groups matters as well,
        // because a group kept from root could still grant access.
        program.start("setpriv",
                      QStringList{"--reuid=65534", "--regid=65534", "--clear-groups", LARDERWICK_PROGRAM}
                          + arguments);
    } else {
        program.start(LARDERWICK_PROGRAM, arguments);
    }
    // Writing makes sense only to a process that has started. Closing the channel is the step that
    // counts even when input_ is empty: without it a program reading standard input would wait for
    // more, and the run would not end by itself.
    if (program.waitForStarted(60000)) {
        program.write(input_);
        program.closeWriteChannel();
    }
    return clitest::Finish(program);
}

// Writes files into the recipe folder. O_EXCL makes a name that is already there a failure, so a
// test cannot overwrite its own file unnoticed. QVERIFY returns from this function alone: after a
// failure the calling test goes on, with the failure recorded.
void SubcommandsTest::Put(const Folder& files) const
{
    // By the names' bytes: QFile cannot spell a name that is not UTF-8.
    const QByteArray base = QFile::encodeName(recipes_->path()) + '/';
    for (auto file = files.begin(); file != files.end(); ++file) {
        const int fd = ::open((base + file.key()).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        QVERIFY2(fd >= 0, file.key().constData());
        // A short write and an error (-1) both differ from the size and count as failure; an empty
        // file writes 0 bytes and passes. The result is kept in a variable so that the descriptor
        // is closed before QVERIFY, which would otherwise return with it open.
        const bool whole =
            ::write(fd, file.value().constData(), std::size_t(file.value().size())) == file.value().size();
        ::close(fd);
        QVERIFY(whole);
    }
}

// Every entry of a folder, hidden ones too, by its bytes, with its bytes.
Folder SubcommandsTest::Contents(const QString& path) const
{
    // A folder that cannot be opened gives an empty map, the same as a folder with nothing in it.
    // An entry that cannot be opened still appears, with "<unreadable>" as its content, so its
    // presence is compared even if its bytes are not. Links are followed.
    Folder found;
    const QByteArray base = QFile::encodeName(path);
    DIR* dir = ::opendir(base.constData());
    if (!dir)
        return found;
    while (const dirent* entry = ::readdir(dir)) {
        // Copied at once, because the next readdir may reuse the buffer the name lies in.
        const QByteArray name(entry->d_name);
        if (name == "." || name == "..")
            continue;
        QFile file;
        // Opened by its bytes relative to the folder's descriptor, so names that are not UTF-8
        // work. Opening a named pipe this way waits until somebody writes to it, so do not call
        // Contents on a folder that holds one; exportOutput checks those rows by lstat instead.
        const int fd = ::openat(::dirfd(dir), name.constData(), O_RDONLY | O_CLOEXEC);
        const bool open = fd >= 0 && file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle);
        found.insert(name, open ? file.readAll() : QByteArray("<unreadable>"));
        // On success QFile owns the descriptor and closes it at the end of this round, as
        // AutoCloseHandle asks. If QFile::open failed it took nothing over, and the descriptor has
        // to be closed by hand.
        if (fd >= 0 && !open)
            ::close(fd);
    }
    ::closedir(dir);
    return found;
}

// Everything but import, on the collection above. None changes the folder.
void SubcommandsTest::answers_data()
{
    // clang-format off
    QTest::addColumn<Folder>("extra");
    QTest::addColumn<QStringList>("arguments");
    // Three values occur: 0 when the subcommand did its work, even if it found nothing; 1 when
    // something could not be read or shown; 2 for a command line that is wrong, where standard
    // output stays empty and the complaint ends in HelpPointer.
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("standardOutput");
    QTest::addColumn<QByteArray>("standardError");

    const Folder none;
    // One item where a recipe file needs four. It is added to the collection by the rows that use
    // it, so the sound recipes are there beside it.
    const Folder broken{{"Broken.veg", "only one line\r\n"}};
    QTest::newRow("list") << none << QStringList{"list"} << 0 << ListAll << QByteArray();
    QTest::newRow("list --help") << none << QStringList{"list", "--help"} << 0 << ListUsage << QByteArray();
    QTest::newRow("list of a type by its name")
        << none << QStringList{"list", "--type", "Side Dish"} << 0 << QByteArray("Pumpkin Soup.sid\tPumpkin Soup\n")
        << QByteArray();
    QTest::newRow("list of a type by its name in small letters")
        << none << QStringList{"list", "--type=side dish"} << 0 << QByteArray("Pumpkin Soup.sid\tPumpkin Soup\n")
        << QByteArray();
    QTest::newRow("list of a type by its extension in capitals")
        << none << QStringList{"list", "--type", "BRE"} << 0 << QByteArray("Apple Pie.bre\tApple Pie\n") << QByteArray();
    // An empty answer is not an error: nothing on either stream and exit code 0. Compare show,
    // where a name that matches no recipe gives a message and 1.
    QTest::newRow("list of a type with no recipe") << none << QStringList{"list", "--type", "veg"} << 0 << QByteArray()
                                                   << QByteArray();
    // The broken file costs the listing nothing: all other lines are printed, the reason goes to
    // standard error, and only the exit code tells a script that something was left out.
    QTest::newRow("list with a file that is no recipe")
        << broken << QStringList{"list"} << 1 << ListAll
        << QByteArray("larderwick: \"Broken.veg\" holds 1 line; a recipe file has four: name, ingredients, "
                      "directions and type of dish.\n");
    QTest::newRow("list of an unknown type") << none << QStringList{"list", "--type", "Dinner"} << 2 << QByteArray()
                                             << "larderwick: list: " + NotADishType + HelpPointer("list");
    QTest::newRow("list with an unknown option") << none << QStringList{"list", "--all"} << 2 << QByteArray()
                                                 << "larderwick: list: unknown option \"--all\"\n" + HelpPointer("list");
    QTest::newRow("list with --type lacking its value")
        << none << QStringList{"list", "--type"} << 2 << QByteArray()
        << "larderwick: list: --type needs a value\n" + HelpPointer("list");
    QTest::newRow("list -t") << none << QStringList{"list", "-t", "sid"} << 0
                             << QByteArray("Pumpkin Soup.sid\tPumpkin Soup\n") << QByteArray();
    QTest::newRow("list -t with its value joined") << none << QStringList{"list", "-tbre"} << 0
                                                   << QByteArray("Apple Pie.bre\tApple Pie\n") << QByteArray();
    // The short and the long spelling are one option, so giving both counts as twice, and the
    // message uses the long name. Where a value is missing, as in the next row, the option is
    // named as it was typed.
    QTest::newRow("list with both -t and --type")
        << none << QStringList{"list", "-t", "sid", "--type", "bre"} << 2 << QByteArray()
        << "larderwick: list: --type is given twice\n" + HelpPointer("list");
    QTest::newRow("list -t lacking its value") << none << QStringList{"list", "-t"} << 2 << QByteArray()
                                               << "larderwick: list: -t needs a value\n" + HelpPointer("list");
    QTest::newRow("list -h") << none << QStringList{"list", "-h"} << 0 << ListUsage << QByteArray();
    // What is joined to -t is its value, as in "-tbre". -h takes no value, so the same form makes
    // it an unknown option, reported whole.
    QTest::newRow("list -h with something joined") << none << QStringList{"list", "-hx"} << 2 << QByteArray()
                                                   << "larderwick: list: unknown option \"-hx\"\n" + HelpPointer("list");

    // The layout show prints: name, dish type and file name, an empty line, then a headed block
    // for each of the two long items. The items' bare LFs come out as line breaks, as the two
    // ingredients of the next text show.
    const QByteArray applePie = "Apple Pie\nDish type: Dessert\nFile: Apple Pie.des\n\nIngredients:\nApples and "
                                "sugar\n\nDirections:\nBake for an hour\n";
    const QByteArray cremeBrulee = "Cr\xC3\xA8me Br\xC3\xBBl\xC3\xA9" "e\nDish type: Dessert\n"
                                   "File: Cr\xC3\xA8me Br\xC3\xBBl\xC3\xA9" "e.des\n\n"
                                   "Ingredients:\n2 cups cream\n5 yolks\n\nDirections:\nBake, then burn the sugar\n";
    QTest::newRow("show by file name") << none << QStringList{"show", "Apple Pie.des"} << 0 << applePie
                                       << QByteArray();
    QTest::newRow("show by recipe name") << none << QStringList{"show", "Crème Brûlée"} << 0 << cremeBrulee
                                         << QByteArray();
    QTest::newRow("show by recipe name, case and accents ignored")
        << none << QStringList{"show", "CREME brulee"} << 0 << cremeBrulee << QByteArray();
    // With two candidates show prints neither. The candidates come in list's own line format, on
    // standard error, so their first column can be given to show as it stands.
    QTest::newRow("show by a recipe name two recipes have")
        << none << QStringList{"show", "Apple Pie"} << 1 << QByteArray()
        << QByteArray("larderwick: 2 recipes are named \"Apple Pie\"; show one by its file name:\n"
                      "Apple Pie.bre\tApple Pie\nApple Pie.des\tApple Pie\n");
    QTest::newRow("show a name no recipe has") << none << QStringList{"show", "Pizza"} << 1 << QByteArray()
                                               << QByteArray("larderwick: no recipe file or recipe is named \"Pizza\".\n");
    QTest::newRow("show a file that is no recipe")
        << broken << QStringList{"show", "Broken.veg"} << 1 << QByteArray()
        << QByteArray("larderwick: \"Broken.veg\" holds 1 line; a recipe file has four: name, ingredients, "
                      "directions and type of dish.\n");
    QTest::newRow("show without a name") << none << QStringList{"show"} << 2 << QByteArray()
                                         << "larderwick: show: give the name of one recipe\n" + HelpPointer("show");

    // "creme" is in the name Crème Brûlée and, as "CRÈME", in the directions of the soup. Both
    // lose case and accents before they are compared.
    QTest::newRow("search: accents and case ignored, names first")
        << none << QStringList{"search", "creme"} << 0
        << QByteArray("Cr\xC3\xA8me Br\xC3\xBBl\xC3\xA9" "e.des\tCr\xC3\xA8me Br\xC3\xBBl\xC3\xA9" "e\n"
                      "Pumpkin Soup.sid\tPumpkin Soup\n")
        << QByteArray();
    // Tells name matches from text matches by order. The listing has Apple Pie, Crème Brûlée,
    // Sugar Cookies; the first two hold "sugar" only in their ingredients or directions, so Sugar
    // Cookies moves ahead and the other two keep the listing's order behind it.
    QTest::newRow("search: a name match before text matches listed earlier")
        << none << QStringList{"search", "SUGAR"} << 0
        << QByteArray("Sugar Cookies.des\tSugar Cookies\nApple Pie.des\tApple Pie\n"
                      "Cr\xC3\xA8me Br\xC3\xBBl\xC3\xA9" "e.des\tCr\xC3\xA8me Br\xC3\xBBl\xC3\xA9" "e\n")
        << QByteArray();
    // The two words are found in different items, "Pumpkin" in the name and "fraiche" in the
    // directions. A search that wanted them all in one item would miss this recipe.
    QTest::newRow("search: every word, in any item")
        << none << QStringList{"search", "Pumpkin", "fraiche"} << 0 << QByteArray("Pumpkin Soup.sid\tPumpkin Soup\n")
        << QByteArray();
    // U+0302 is a combining circumflex that applies to the letter before it, here the a, whereas
    // the recipe has its accent on the i. The match holds because accents are dropped on both
    // sides, leaving "fraiche".
    QTest::newRow("search: an accent typed as a mark of its own")
        << none << QStringList{"search", QString::fromUtf16(u"Fra\u0302iche")} << 0
        << QByteArray("Pumpkin Soup.sid\tPumpkin Soup\n") << QByteArray();
    // "apple" is in the two pies and "cream" in the Crème Brûlée, but no recipe has both, so the
    // answer is empty and the exit code still 0.
    QTest::newRow("search: the words must all be there")
        << none << QStringList{"search", "apple", "cream"} << 0 << QByteArray() << QByteArray();
    QTest::newRow("search: a word found only in capitals")
        << none << QStringList{"search", "apple", "--type", "Dessert"} << 0 << QByteArray("Apple Pie.des\tApple Pie\n")
        << QByteArray();
    QTest::newRow("search: within a dish type")
        << none << QStringList{"search", "apple", "--type", "Breads"} << 0 << QByteArray("Apple Pie.bre\tApple Pie\n")
        << QByteArray();
    // Several recipes here have Dessert as their fourth item, yet none is found: the dish type is
    // chosen by --type, not by a search word.
    QTest::newRow("search: the dish type item is not searched")
        << none << QStringList{"search", "dessert"} << 0 << QByteArray() << QByteArray();
    QTest::newRow("search without a word") << none << QStringList{"search"} << 2 << QByteArray()
                                           << "larderwick: search: give at least one word\n" + HelpPointer("search");

    // Markdown is written in UTF-8: the È stored as C8 comes out as C3 88. The next row expects
    // the stored bytes unchanged, as Meal-Master text is written in Windows-1252.
    QTest::newRow("export as Markdown")
        << none << QStringList{"export", "--format", "markdown", "--type", "sid"} << 0
        << QByteArray("# Pumpkin Soup\n\nDish type: Side Dish\n\n## Ingredients\n\n- 1 pumpkin\n\n## Directions\n\n"
                      "1. Simmer; serve with CR\xC3\x88ME fra\xC3\xAE" "che\n")
        << QByteArray();
    // Meal-Master lines end in CRLF and ingredients stand in fixed columns: the quantity
    // right-aligned in seven, a space, two for the unit, a space, then the text. "1 pumpkin" has
    // no unit, so the 1 in column 7 is followed by four spaces.
    QTest::newRow("export as Meal-Master, in Windows-1252")
        << none << QStringList{"export", "--format=mealmaster", "--type=Side Dish"} << 0
        << QByteArray("MMMMM----- Recipe via Meal-Master (tm) v8.05\r\n\r\n      Title: Pumpkin Soup\r\n"
                      " Categories: Side Dish\r\n\r\n      1    pumpkin\r\n\r\n"
                      "  Simmer; serve with CR\xC8ME fra\xEE" "che\r\n\r\nMMMMM\r\n\r\n")
        << QByteArray();
    QTest::newRow("export with no format") << none << QStringList{"export"} << 2 << QByteArray()
                                           << "larderwick: export: give --format json, mealmaster, markdown, pdf, paprika or cooklang\n" + HelpPointer("export");
    QTest::newRow("export in an unknown format")
        << none << QStringList{"export", "--format", "xml"} << 2 << QByteArray()
        << "larderwick: export: \"xml\" is not a format; give json, mealmaster, markdown, pdf, paprika or cooklang\n" + HelpPointer("export");
    // An import reads HTML, as importsFixture shows, but there is no writer for it, so export's
    // list of formats leaves it out and gives the same answer as for a format it has never heard
    // of.
    QTest::newRow("export in a format only read")
        << none << QStringList{"export", "-f", "html"} << 2 << QByteArray()
        << "larderwick: export: \"html\" is not a format; give json, mealmaster, markdown, pdf, paprika or cooklang\n" + HelpPointer("export");
    QTest::newRow("export --force without --output")
        << none << QStringList{"export", "--format", "json", "--force"} << 2 << QByteArray()
        << "larderwick: export: --force goes with --output\n" + HelpPointer("export");
    QTest::newRow("export -f and -t") << none << QStringList{"export", "-f", "markdown", "-t", "sid"} << 0
        << QByteArray("# Pumpkin Soup\n\nDish type: Side Dish\n\n## Ingredients\n\n- 1 pumpkin\n\n## Directions\n\n"
                      "1. Simmer; serve with CR\xC3\x88ME fra\xC3\xAE" "che\n")
        << QByteArray();
    QTest::newRow("export -o - to standard output")
        << none << QStringList{"export", "-fmarkdown", "--type=sid", "-o", "-"} << 0
        << QByteArray("# Pumpkin Soup\n\nDish type: Side Dish\n\n## Ingredients\n\n- 1 pumpkin\n\n## Directions\n\n"
                      "1. Simmer; serve with CR\xC3\x88ME fra\xC3\xAE" "che\n")
        << QByteArray();
    // "-" counts as an --output, so --force is accepted beside it, unlike in the row where --force
    // stands alone. There is no file to replace, and the bytes are the same as without either
    // option.
    QTest::newRow("export --output=- --force to standard output")
        << none << QStringList{"export", "-f", "markdown", "-t", "sid", "--output=-", "--force"} << 0
        << QByteArray("# Pumpkin Soup\n\nDish type: Side Dish\n\n## Ingredients\n\n- 1 pumpkin\n\n## Directions\n\n"
                      "1. Simmer; serve with CR\xC3\x88ME fra\xC3\xAE" "che\n")
        << QByteArray();
    // clang-format on
}

void SubcommandsTest::answers()
{
    QFETCH(Folder, extra);
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, standardOutput);
    QFETCH(QByteArray, standardError);

    Folder folder = Collection();
    // Merges the row's extra files into the collection. The merged map serves twice, as what Put
    // writes and as what the folder must still hold after the run.
    folder.insert(extra);
    Put(folder);
    const Run run = Start(arguments);
    // Texts are compared before the exit code, so that when a row fails the report shows what the
    // program said and not just a number.
    QCOMPARE(run.Out, standardOutput);
    QCOMPARE(run.Err, standardError);
    QCOMPARE(run.ExitCode, exitCode);
    // The whole folder by its bytes: a recipe changed, a file added or a temporary one left behind
    // would all fail here.
    QCOMPARE(Recipes(), folder);
}

// A folder of thousands is listed in parts; every file comes once, in order,
// types after one another, and the broken ones are named.
void SubcommandsTest::listOfThousands()
{
    // 4,500 numbers under two dish types make 9,000 files, of which three are broken, so 8,997
    // lines are expected. Both types use the same numbers: "Pie 00000.sid" must come after "Pie
    // 04499.des", which a listing sorted by name alone would get wrong.
    Folder files;
    QByteArray expected;
    for (const QByteArray type : {"Dessert", "Side Dish"}) {
        const QByteArray extension = type == "Dessert" ? "des" : "sid";
        for (int i = 0; i < 4500; ++i) {
            // Padded to five digits so that the order of the names is the order of the numbers;
            // unpadded, "Pie 10" could sort before "Pie 2".
            const QByteArray name = "Pie " + QByteArray::number(i).rightJustified(5, '0');
            // A broken file at each end of the first type and in the middle
            // of the second.
            if ((type == "Dessert" && (i == 0 || i == 4499)) || (type == "Side Dish" && i == 4100)) {
                // A name with nothing after it is one line of the four. The file goes into the
                // folder but adds no expected line.
                files.insert(name + '.' + extension, name + "\r\n");
                continue;
            }
            files.insert(name + '.' + extension, Recipe(name + " of " + type, "Flour", "Bake", type));
            expected += name + '.' + extension + '\t' + name + " of " + type + '\n';
        }
    }
    Put(files);
    const Run run = Start({"list"});
    QCOMPARE(run.ExitCode, 1);
    QCOMPARE(run.Out, expected);
    const auto broken = [](const char* name) {
        return "larderwick: \"" + QByteArray(name)
            + "\" holds 1 line; a recipe file has four: name, ingredients, directions and type of dish.\n";
    };
    // The reasons follow the listing's order across the two types, even though the folder is
    // worked through in parts.
    QCOMPARE(run.Err, broken("Pie 00000.des") + broken("Pie 04499.des") + broken("Pie 04100.sid"));
}

void SubcommandsTest::exportOfThousands_data()
{
    QTest::addColumn<QString>("format");
    QTest::newRow("json") << QStringLiteral("json");
    QTest::newRow("markdown") << QStringLiteral("markdown");
    QTest::newRow("mealmaster") << QStringLiteral("mealmaster");
}

// A folder of thousands is exported in parts; to standard output and to a
// file alike, every recipe comes once, in order, each part joined to the
// next as one document, and the broken file is named once.
void SubcommandsTest::exportOfThousands()
{
    QFETCH(QString, format);
    Folder files;
    // The recipe names in the order the exported document must give them. The dish type is part of
    // the name, so the two halves cannot be mistaken for one another.
    QList<QByteArray> names;
    for (const QByteArray type : {"Dessert", "Side Dish"}) {
        const QByteArray extension = type == "Dessert" ? "des" : "sid";
        for (int i = 0; i < 1500; ++i) {
            const QByteArray name = "Pie " + QByteArray::number(i).rightJustified(5, '0') + " of " + type;
            if (type == "Side Dish" && i == 1200) {
                files.insert(name + '.' + extension, name + "\r\n");
                continue;
            }
            files.insert(name + '.' + extension, Recipe(name, "Flour", "Bake", type));
            names.append(name);
        }
    }
    Put(files);
    const QByteArray broken =
        "larderwick: \"Pie 01200 of Side Dish.sid\" holds 1 line; a recipe file has four: "
        "name, ingredients, directions and type of dish.\n";

    // The same export twice, once to standard output and once to a file. Two types of 1,500 files
    // with one broken leave 2,999 recipes. The broken one makes both runs end in 1, yet the file
    // is written with all the rest.
    const Run toOutput = Start({"export", "--format", format});
    QCOMPARE(toOutput.ExitCode, 1);
    QCOMPARE(toOutput.Err, broken);
    const Run toFile = Start({"export", "--format", format, "--output", Source("all")});
    QCOMPARE(toFile.ExitCode, 1);
    QCOMPARE(toFile.Err, broken);
    QCOMPARE(toFile.Out, "Exported 2999 recipes to " + QFile::encodeName(Source("all")) + ".\n");
    QFile written(Source("all"));
    QVERIFY(written.open(QIODevice::ReadOnly));
    const QByteArray bytes = written.readAll();
    // To a file, the summary goes to standard output; without one, standard output is the document
    // itself. Equal bytes show that no summary is mixed in, and let the checks below look at one
    // copy for both.
    QCOMPARE(bytes, toOutput.Out);

    // The names as the document gives them, and where each recipe starts.
    QList<QByteArray> found;
    if (format == "json") {
        QJsonParseError error;
        // Parsing the whole text proves the parts were joined into one array: a missing comma
        // between two parts, or a bracket closed too early, is a parse error.
        const QJsonDocument json = QJsonDocument::fromJson(bytes, &error);
        QCOMPARE(error.error, QJsonParseError::NoError);
        for (const QJsonValue recipe : json.array())
            found.append(recipe.toObject().value("name").toString().toUtf8());
    } else {
        // Every recipe name starts "Pie", and no other heading does.
        const QByteArray start =
            format == "markdown" ? "# Pie " : "MMMMM----- Recipe via Meal-Master (tm) v8.05\r\n";
        // What must stand right before a recipe that is not the first: an empty line in Markdown,
        // the end line and an empty line in Meal-Master. Checked at each start, it covers the
        // seams between parts as well.
        const QByteArray before = format == "markdown" ? "\n\n" : "MMMMM\r\n\r\n";
        const QByteArray title = format == "markdown" ? "# " : "\r\n      Title: ";
        // Goes from one recipe start to the next, stepping past the mark just found; indexOf gives
        // -1 after the last, which ends the loop.
        for (qsizetype at = 0; (at = bytes.indexOf(start, at)) >= 0; at += start.size()) {
            QVERIFY2(at == 0 || bytes.first(at).endsWith(before), bytes.mid(at - 20, 40).constData());
            // Cuts the name out between the title mark and the end of its line. In "# Pie 00000 of
            // Dessert" the mark is found at the start itself and the name begins two bytes on; in
            // Meal-Master the title line follows the header line, so the search runs forward to
            // it.
            const qsizetype from = bytes.indexOf(title, at) + title.size();
            found.append(bytes.mid(from, bytes.indexOf(format == "markdown" ? "\n" : "\r\n", from) - from));
        }
        // The loop accepts a start at byte 0 without a look at what precedes it; this makes sure
        // there is one, so nothing comes before the first recipe.
        QVERIFY(bytes.startsWith(start));
    }
    // One comparison for three faults: a recipe missing, given twice or out of order all make the
    // lists differ.
    QCOMPARE(found, names);
}

void SubcommandsTest::importsFixture_data()
{
    // clang-format off
    QTest::addColumn<QString>("fixture");
    // The whole recipe folder after the import, not just the files of interest. It starts empty,
    // so a file too many fails the row. The output column names the source by its bare file name,
    // as importsFixture takes the folder off.
    QTest::addColumn<Folder>("imported");
    QTest::addColumn<QByteArray>("standardOutput");

    // A recipe file has four items, so what else the source tells (servings, times, author,
    // address) is kept as lines at the end of the directions, and the names of the sections,
    // "Crust" and "Filling", become lines of their own before their steps.
    QTest::newRow("@graph JSON-LD")
        << "graph.json"
        << Folder{{"Deep Dish Apple Pie.des",
                   Recipe("Deep Dish Apple Pie",
                          "2 1/2 cups flour\n1 cup cold butter, cubed\n6 tart apples\n3/4 cup sugar\n1 tsp cinnamon",
                          "Crust\nRub the butter into the flour.\nAdd ice water until the dough holds; chill for an "
                          "hour.\nFilling\nSlice the apples and toss with sugar and cinnamon.\nFill the crust, cover, "
                          "and bake at 375\xB0" "F for 75 minutes.\nServes: 8\nPrep time: 45 min\nCook time: 1 h 15 "
                          "min\nTotal time: 2 h\nAuthor: Ada Crumb\nSource: https://bakery.example/apple-pie/",
                          "Dessert")}}
        << QByteArray("Imported \"Deep Dish Apple Pie.des\" from graph.json.\n"
                      "  The dish type Dessert comes from the category \"Desserts\".\n"
                      "Imported 1 recipe, skipped 0 as duplicates, refused 0.\n");
    // The report goes through the recipes in the order of the source, Pad Thai first, while the
    // folder map is sorted by name. Without a fitting category the dish type may come from the
    // cuisine or a keyword, and the note says which.
    QTest::newRow("two recipes in one array")
        << "array-typelist.json"
        << Folder{{"Pad Thai.eth", Recipe("Pad Thai", "8 oz rice noodles\n2 tbsp fish sauce\n1 lime",
                                          "Soak the noodles in warm water.\nFry the garlic, add the noodles and "
                                          "sauce.\nServe with lime.\nServes: 4\nAuthor: Somchai Example, Lee "
                                          "Example\nSource: https://news.example/food/pad-thai",
                                          "Ethnic")},
                  {"Lemonade.dri", Recipe("Lemonade", "6 lemons\n1 cup sugar\n5 cups water",
                                          "Juice the lemons.\nStir in sugar and water.\nChill.\nYield: 1 "
                                          "pitcher\nTotal time: 10 min",
                                          "Drinks")}}
        << QByteArray("Imported \"Pad Thai.eth\" from array-typelist.json.\n"
                      "  The dish type Ethnic comes from the cuisine \"Thai\".\n"
                      "Imported \"Lemonade.dri\" from array-typelist.json.\n"
                      "  The dish type Drinks comes from the keyword \"Drinks\".\n"
                      "Imported 2 recipes, skipped 0 as duplicates, refused 0.\n");
    // A note is due only where a character changed. The dash, the half and the curly quotes have
    // places in Windows-1252 (96, BD, 93 and 94) and are stored without one. The third sign has
    // none: it is spelled out in two lines of the ingredients, reported once with "(2 times)".
    QTest::newRow("characters Windows-1252 lacks, each change a note")
        << "markup-and-characters.json"
        << Folder{{"Mac & Cheese Deluxe.ent",
                   Recipe("Mac & Cheese Deluxe",
                          "1 1/3 cups macaroni\n1/3 cup butter\n2 cups cheddar \x96 sharp\n1 tsp salt\xA0& pepper\n"
                          "\xBD cup \x93good\x94 milk",
                          "Boil the macaroni -> drain.\nMelt the butter.\nBake 20 min until golden.\nAuthor: Kit "
                          "Example",
                          "Entrees")}}
        << QByteArray("Imported \"Mac & Cheese Deluxe.ent\" from markup-and-characters.json.\n"
                      "  Ingredients: \"\xE2\x85\x93\" (U+2153) became \"1/3\" (2 times).\n"
                      "  Directions: \"\xE2\x86\x92\" (U+2192) became \"->\".\n"
                      "  Directions: \"\xE2\x80\x89\" (U+2009) became \" \".\n"
                      "  Directions: \"\xF0\x9F\xA7\x80\" (U+1F9C0) was dropped; Windows-1252 has no form for it.\n"
                      "  The dish type Entrees comes from the category \"Main Course\".\n"
                      "Imported 1 recipe, skipped 0 as duplicates, refused 0.\n");
    QTest::newRow("saved page")
        << "page.html"
        << Folder{{"Banana Bread.bre",
                   Recipe("Banana Bread", "3 ripe bananas\n1/3 cup melted butter\n1 cup sugar\n1 egg\n1 1/2 cups flour",
                          "Mash the bananas with the butter.\nMix in the sugar, egg and flour.\nBake at 350\xB0"
                          "F for an hour. Don't open the oven early.\nPrep time: 15 min\nCook time: 1 h\nSource: "
                          "https://kitchen.example/banana-bread",
                          "Breads")}}
        << QByteArray("Imported \"Banana Bread.bre\" from page.html.\n"
                      "  The dish type Breads comes from the category \"Quick Breads\".\n"
                      "Imported 1 recipe, skipped 0 as duplicates, refused 0.\n");
    QTest::newRow("saved page in Windows-1252")
        << "page-windows-1252.htm"
        << Folder{{"Cr\xC3\xA8me Br\xC3\xBBl\xC3\xA9" "e.des",
                   Recipe("Cr\xE8me Br\xFBl\xE9" "e", "2 cups cream\n5 yolks\n\xBD cup sugar",
                          "Whisk, bake in a water bath, chill, then burn the sugar on top.", "Dessert")}}
        << QByteArray("Imported \"Cr\xC3\xA8me Br\xC3\xBBl\xC3\xA9" "e.des\" from page-windows-1252.htm.\n"
                      "  The dish type Dessert comes from the category \"Dessert\".\n"
                      "Imported 1 recipe, skipped 0 as duplicates, refused 0.\n");
    QTest::newRow("saved page with microdata")
        << "microdata-page.html"
        << Folder{{"Lentil Soup with Lemon.ent",
                   Recipe("Lentil Soup with Lemon",
                          "1 cup red lentils\n1 onion, chopped\n6 cups broth & water\n\xBD lemon",
                          "Soften the onion in a little oil.\nAdd the lentils and broth;\nsimmer 30 minutes.\nSqueeze "
                          "in the lemon \x96 serve hot.\nServes: 6\nPrep time: 10 min\nCook time: 40 min\nAuthor: "
                          "Rosa Example\nSource: https://hillside.example/recipes/lentil-soup",
                          "Entrees")}}
        << QByteArray("Imported \"Lentil Soup with Lemon.ent\" from microdata-page.html.\n"
                      "  The dish type Entrees comes from the category \"Main Course\".\n"
                      "Imported 1 recipe, skipped 0 as duplicates, refused 0.\n");
    QTest::newRow("saved page with RDFa")
        << "rdfa-page.html"
        << Folder{{"Ginger Lemonade.dri",
                   Recipe("Ginger Lemonade", "4 lemons\n2 inches fresh ginger, sliced\n\xBD cup honey",
                          "Simmer the ginger in two cups of water for ten minutes.\nStir in the honey, cool, and add "
                          "the lemon juice.\nTop up with cold water and ice.\nYield: 8 glasses\nTotal time: 20 "
                          "min\nAuthor: Al Example\nSource: https://porch.example/ginger-lemonade",
                          "Drinks")}}
        << QByteArray("Imported \"Ginger Lemonade.dri\" from rdfa-page.html.\n"
                      "  The dish type Drinks comes from the category \"Drinks\".\n"
                      "Imported 1 recipe, skipped 0 as duplicates, refused 0.\n");
    // Damage beside a good recipe is told as a note on standard output. importsFixture demands an
    // empty standard error and exit code 0 of this row too, so it does not count as a refusal.
    QTest::newRow("saved page, a broken block beside the recipe's")
        << "page-broken-beside-good.html"
        << Folder{{"Oat Biscuits.des",
                   Recipe("Oat Biscuits", "1 cup oats\n1/2 cup flour\n1/2 cup butter\n1/3 cup golden syrup",
                          "Melt the butter with the syrup.\nStir in the oats and flour.\nBake in spoonfuls at 350\xB0"
                          "F for 12 minutes.",
                          "Dessert")}}
        << QByteArray("Imported \"Oat Biscuits.des\" from page-broken-beside-good.html.\n"
                      "  The dish type Dessert comes from the category \"Cookies\".\n"
                      "  The page holds more data that was skipped: its JSON-LD block 1 of 2 is not valid JSON: "
                      "object is missing after a comma (at byte 169).\n"
                      "Imported 1 recipe, skipped 0 as duplicates, refused 0.\n");
    // Headings inside the ingredients, FILLING and CRUST, stay as lines among them, and units keep
    // the file's short forms such as "tb" and "c". The yield turns into "Serves: 6" or, where it
    // is no number of people, "Yield: 2 quarts".
    QTest::newRow("Meal-Master, two recipes")
        << "classic.mmf"
        << Folder{{"Chicken Pot Pie.ent",
                   Recipe("Chicken Pot Pie",
                          "FILLING\n3 tb Butter\n1 Onion, chopped\n1/3 c Flour\n2 c Chicken broth\n3 c Cooked chicken, "
                          "cut into bite-size pieces\nCRUST\n1 Pie crust, unbaked",
                          "Melt the butter in a large saucepan and cook the onion until it is soft. Stir in the flour, "
                          "then the broth, and cook until thick.\nAdd the chicken and pour it into a baking dish. Top "
                          "with the crust and bake at 400 degrees for 30 minutes.\nSource: a church supper "
                          "card\nServes: 6",
                          "Entrees")},
                  {"Iced Tea.dri", Recipe("Iced Tea", "6 Tea bags\n2 qt Water\n1/2 c Sugar",
                                          "Steep the tea in boiling water for five minutes.\nStir in the sugar and "
                                          "chill.\nYield: 2 quarts",
                                          "Drinks")}}
        << QByteArray("Imported \"Chicken Pot Pie.ent\" from classic.mmf.\n"
                      "  The dish type Entrees comes from the category \"Main dish\".\n"
                      "Imported \"Iced Tea.dri\" from classic.mmf.\n"
                      "  The dish type Drinks comes from the category \"Beverages\".\n"
                      "Imported 2 recipes, skipped 0 as duplicates, refused 0.\n");
    // The accented name shows the two encodings side by side: E8 in the saved file, C3 A8 in its
    // name and in the report. The note on how the source was read comes before the one on the dish
    // type.
    QTest::newRow("Meal-Master, dash framing, two columns")
        << "dashes-two-columns.mmf"
        << Folder{{"Cr\xC3\xA8me Caramel.des",
                   Recipe("Cr\xE8me Caramel",
                          "3/4 c Sugar\n2 c Milk\n1/4 ts Salt\n4 Eggs\n1 ts Vanilla\n2 tb Brandy; or rum\nTOPPING\n1/2 "
                          "c Whipped cream",
                          "Caramelize the sugar and pour it into a warm mold.\nScald the milk; beat the eggs with the "
                          "salt and vanilla.\nServes: 8",
                          "Dessert")}}
        << QByteArray("Imported \"Cr\xC3\xA8me Caramel.des\" from dashes-two-columns.mmf.\n"
                      "  The file is read as Windows-1252 (it is not UTF-8).\n"
                      "  The dish type Dessert comes from the category \"Desserts\".\n"
                      "Imported 1 recipe, skipped 0 as duplicates, refused 0.\n");
    // clang-format on
}

void SubcommandsTest::importsFixture()
{
    QFETCH(QString, fixture);
    QFETCH(Folder, imported);
    QFETCH(QByteArray, standardOutput);

    // The run works on a copy in the sources folder, so the fixtures themselves are not handed to
    // the program.
    QVERIFY(QFile::copy(LARDERWICK_FORMATS_FIXTURES "/" + fixture, Source(fixture)));
    // Named relative to the recipe folder, as a user in it would.
    const Run run = Start({"import", QDir(recipes_->path()).relativeFilePath(Source(fixture))});
    QCOMPARE(run.Err, QByteArray());
    QByteArray out = run.Out;
    // The program repeats the path as it was given, and that path holds the random name of a
    // temporary folder, so it cannot be written in the table. Taking out the part up to the last
    // slash turns "../some-name/graph.json" into "graph.json". replace changes out itself, which
    // is why it is a copy of run.Out.
    QCOMPARE(
        out.replace(QFile::encodeName(QDir(recipes_->path()).relativeFilePath(sources_->path())) + '/', ""),
        standardOutput);
    QCOMPARE(run.ExitCode, 0);
    QCOMPARE(Recipes(), imported);
}

// Text exports of other programs, all named .txt as they often are: each is
// read by its content, in the code page its bytes show.
void SubcommandsTest::importsOtherProgramsText()
{
    QVERIFY(QFile::copy(LARDERWICK_FORMATS_FIXTURES "/nowyourecooking-export.txt", Source("export.txt")));
    QVERIFY(QFile::copy(LARDERWICK_FORMATS_FIXTURES "/mealmaster-collection-cp850.mmf", Source("box.txt")));
    QVERIFY(QFile::copy(LARDERWICK_FORMATS_FIXTURES "/rezkonv-two-recipes.rk", Source("kuchen.txt")));
    // Two files in one run; the third waits for a run of its own, since it needs --type and that
    // option would hold for these two as well.
    const Run run = Start({"import", Source("export.txt"), Source("box.txt")});
    QCOMPARE(run.Err, QByteArray());
    QCOMPARE(run.ExitCode, 0);
    const QByteArray nyc = QFile::encodeName(Source("export.txt")),
                     box = QFile::encodeName(Source("box.txt"));
    const QByteArray dos850 = "  The file is read as DOS code page 850, which its letters fit best.\n";
    // Lines follow the order of the arguments and, within a file, of its recipes: two from the
    // first, three from the second. The note on the code page is repeated for each recipe of that
    // file.
    QCOMPARE(run.Out,
             "Imported \"Apple Crumble.des\" from " + nyc
                 + ".\n  The dish type Dessert comes from the category \"desserts\".\n"
                   "Imported \"Lemonade.dri\" from "
                 + nyc
                 + ".\n  The dish type Drinks comes from the category \"beverages\".\n"
                   "Imported \"Feij\xC3\xA3o Tropeiro.ent\" from "
                 + box + ".\n" + dos850
                 + "  The dish type Entrees comes from the category \"Main dish\".\n"
                   "Imported \"P\xC3\xA3o de Queijo.bre\" from "
                 + box + ".\n" + dos850
                 + "  The dish type Breads comes from the category \"Breads\".\n"
                   "Imported \"Camar\xC3\xB5"
                   "es na Moranga.ent\" from "
                 + box + ".\n" + dos850
                 + "  The dish type Entrees comes from the category \"Main dish\".\n"
                   "Imported 5 recipes, skipped 0 as duplicates, refused 0.\n");
    const Folder saved = Recipes();
    QCOMPARE(saved.keys(),
             (QList<QByteArray>{"Apple Crumble.des",
                                "Camar\xC3\xB5"
                                "es na Moranga.ent",
                                "Feij\xC3\xA3o Tropeiro.ent", "Lemonade.dri", "P\xC3\xA3o de Queijo.bre"}));
    QCOMPARE(saved["Lemonade.dri"],
             Recipe("Lemonade", "6 lemons\n1 cup sugar\n6 cups water",
                    "Squeeze the lemons; stir in the sugar and the water.\nYield: 6 cups", "Drinks"));
    // Checks the path from DOS letters to the stored ones: ã has to arrive as E3 inside the file
    // and as C3 A3 in its name. A wrong guess of the code page would put another letter there.
    QCOMPARE(saved["Feij\xC3\xA3o Tropeiro.ent"],
             Recipe("Feij\xE3o Tropeiro",
                    "500 g Feij\xE3o, cooked\n200 g Bacon, diced\n2 Cebolas, chopped\n1 Lim\xE3o",
                    "Fry the bacon, then the onions; stir in the beans and the flour.\nServes: 6",
                    "Entrees"));

    // Their categories name no dish type here: the one given is taken.
    const Run german = Start({"import", "--type=Dessert", Source("kuchen.txt")});
    QCOMPARE(german.Err, QByteArray());
    QCOMPARE(german.ExitCode, 0);
    // The folder still holds the five recipes of the first run, so this looks at single files, not
    // the whole. The umlauts are in Windows-1252: C4 and E4 for Ä and ä, FC for ü.
    QCOMPARE(Recipes()["Apfelkuchen vom Blech.des"],
             Recipe("Apfelkuchen vom Blech",
                    "250 g Mehl\n125 g Butter\n1 Prise Salz\n1,5 Essl. Zucker fein\nBELAG\n1 kg \xC4pfel, "
                    "s\xE4uerlich\n2 "
                    "Teel. Zimt",
                    "Mehl, Butter und Salz zu einem M\xFCrbeteig verkneten und eine Stunde k\xFChl "
                    "stellen.\nDie \xC4pfel "
                    "sch\xE4len, in Spalten schneiden und auf dem Teig verteilen. Bei 200 Grad 35 Minuten "
                    "backen.\nYield: 1 "
                    "Blech\nSource: Eigenes Rezept Erfasst *RK* 03.10.2004 von Greta Beispiel",
                    "Dessert"));
    QVERIFY(Recipes().contains("Kartoffelsuppe.des"));
}

// A recipe cut short is left out alone: the whole ones beside it, in the
// same file and in the next, are imported.
void SubcommandsTest::importLeavesOutARecipeCutShort()
{
    QVERIFY(QFile::copy(LARDERWICK_FORMATS_FIXTURES "/truncated.mmf", Source("truncated.mmf")));
    QVERIFY(QFile::copy(LARDERWICK_FORMATS_FIXTURES "/graph.json", Source("pie.json")));
    // The damaged file comes first, so the pie is reached only if the refusal does not end the
    // run.
    const Run run = Start({"import", Source("truncated.mmf"), Source("pie.json")});

    const QByteArray truncated = QFile::encodeName(Source("truncated.mmf"));
    const QByteArray pie = QFile::encodeName(Source("pie.json"));
    // The line number is where the damaged recipe starts in the file, behind the whole one, which
    // tells a user with a long collection where to look.
    QCOMPARE(
        run.Err,
        "larderwick: " + truncated
            + ": The Meal-Master recipe \"Half a Sandwich\" (from line 13) has "
              "no end line \"MMMMM\" before the file ends: the file seems cut short. If the recipe is whole, "
              "add the end line and import again. It was not imported.\n");
    QCOMPARE(run.Out,
             "Imported \"Toast.bre\" from " + truncated
                 + ".\n"
                   "  The dish type Breads comes from the category \"Breads\".\n"
                   "Imported \"Deep Dish Apple Pie.des\" from "
                 + pie
                 + ".\n"
                   "  The dish type Dessert comes from the category \"Desserts\".\n"
                   "Imported 2 recipes, skipped 0 as duplicates, refused 1.\n");
    // One refusal is enough for exit code 1, even with two recipes imported. A script has to read
    // the summary to tell this from a run that saved nothing.
    QCOMPARE(run.ExitCode, 1);
    const Folder recipes = Recipes();
    QCOMPARE(recipes.keys(), (QList<QByteArray>{"Deep Dish Apple Pie.des", "Toast.bre"}));
    QCOMPARE(recipes.value("Toast.bre"),
             Recipe("Toast", "1 sl Bread", "Toast the bread.\nServes: 1", "Breads"));
}

void SubcommandsTest::importRefuses_data()
{
    // clang-format off
    QTest::addColumn<QString>("source");
    // Either the bytes of the source file or a word in angle brackets that tells importRefuses
    // what to set up instead, for things bytes cannot express: a pipe, a missing file, a lack of
    // permission.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("unprivileged");
    // The reason as it follows "larderwick: ", the path and a colon. Left empty, the wording is
    // not fixed and just the beginning of the message is checked.
    QTest::addColumn<QByteArray>("standardError");

    // A fixture that cannot be opened gives no bytes. The row then imports an empty file, whose
    // message differs from the one expected, so a lost fixture makes the test fail and not pass.
    const auto fixture = [](const char* name) {
        QFile file(LARDERWICK_FORMATS_FIXTURES "/" + QString::fromLatin1(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    QTest::newRow("malformed JSON") << "not-json.json" << fixture("not-json.json") << false
                                    << QByteArray("The file is not valid JSON: unterminated array (at byte 108).");
    QTest::newRow("JSON with no recipe")
        << "no-recipe.json" << fixture("no-recipe.json") << false
        << QByteArray("The JSON holds no schema.org recipe: no object in it has \"@type\": \"Recipe\".");
    QTest::newRow("a page with no recipe")
        << "page-no-recipe.html" << fixture("page-no-recipe.html") << false
        << QByteArray("The page has 1 JSON-LD block, but none describes a schema.org recipe (\"@type\": \"Recipe\"), "
                      "nor does microdata or RDFa on it.");
    QTest::newRow("a page without recipe data")
        << "page-no-data.html" << fixture("page-no-data.html") << false
        << QByteArray("The page holds no recipe data: it has no <script type=\"application/ld+json\"> block, and no "
                      "schema.org recipe in microdata or RDFa. A recipe shown only as text on the page cannot be read.");
    QTest::newRow("a Meal-Master file whose one recipe is cut short")
        << "truncated.mmf"
        << QByteArray("MMMMM----- Recipe via Meal-Master (tm) v8.05\r\n\r\n      Title: Half a Sandwich\r\n"
                      " Categories: Entrees\r\n\r\n      2 sl Bread\r\n")
        << false
        << QByteArray("The Meal-Master recipe \"Half a Sandwich\" (from line 1) has no end line \"MMMMM\" before the "
                      "file ends: the file seems cut short. If the recipe is whole, add the end line and import "
                      "again.");
    // The length is given because the data has NUL bytes in it: built from the literal alone, the
    // array would end before the first one, after 8 bytes, and hold no NUL at all. The name says
    // JSON, so it is the content that decides.
    QTest::newRow("a binary file") << "photo.json" << QByteArray("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16) << false
                                   << QByteArray("The file holds NUL bytes, so it is binary data, not text; no recipe "
                                                 "can be read from it.");
    QTest::newRow("an empty file") << "empty.json" << QByteArray() << false
                                   << QByteArray("The file is empty; it holds no recipe.");
    QTest::newRow("a file in none of the formats") << "notes.md" << QByteArray("# Shopping\n- eggs\n") << false
                                                   << QByteArray();
    // Made sparse, so it takes no disk; it is refused before it is read.
    QTest::newRow("a 100 MB file") << "huge.json" << QByteArray("<sparse>") << false
                                   << QByteArray("The file is 100.0 MiB (104857600 bytes); an import reads at most 16 MiB "
                                                 "(16777216 bytes), so it was left unread.");
    QTest::newRow("a named pipe") << "pipe.json" << QByteArray("<fifo>") << false
                                  << QByteArray("it is a named pipe, not a regular file, so it was left unread.");
    QTest::newRow("a file that does not exist") << "missing.json" << QByteArray("<missing>") << false
                                                << QByteArray("it cannot be read: No such file or directory.");
    // Needs another user than root, who could read the file despite its mode.
    QTest::newRow("an unreadable file") << "locked.json" << QByteArray("<unreadable>") << true
                                        << QByteArray("it cannot be read: Permission denied.");
    QTest::newRow("an unwritable recipe folder")
        << "graph.json" << QByteArray("<unwritable folder>") << true << QByteArray();
    // clang-format on
}

void SubcommandsTest::importRefuses()
{
    QFETCH(QString, source);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, unprivileged);
    QFETCH(QByteArray, standardError);

    const QByteArray path = QFile::encodeName(Source(source));
    if (bytes == "<fifo>") {
        // Opening a pipe for reading waits for a writer, and none comes here. A program that
        // opened its source before looking at what kind of file it is would hang in this row.
        QVERIFY(::mkfifo(path.constData(), 0600) == 0);
    } else if (bytes == "<sparse>") {
        QFile file(Source(source));
        // Extends the empty file to 100 × 1,048,576 = 104,857,600 bytes without writing any. The
        // limit the message names, 16 MiB, is 16,777,216.
        QVERIFY(file.open(QIODevice::WriteOnly) && file.resize(qint64(100) << 20));
    } else if (bytes == "<unreadable>") {
        QFile file(Source(source));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("[]") == 2);
        file.close();
        QVERIFY(::chmod(path.constData(), 0) == 0);
    } else if (bytes == "<unwritable folder>") {
        // The source is a good one that importsFixture imports without trouble, so saving is the
        // one step that can fail. Mode 0555 still lets the folder be listed and entered.
        QVERIFY(QFile::copy(LARDERWICK_FORMATS_FIXTURES "/graph.json", Source(source)));
        QVERIFY(::chmod(QFile::encodeName(recipes_->path()).constData(), 0555) == 0);
    } else if (bytes != "<missing>") {
        QFile file(Source(source));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
    }
    if (unprivileged && IsRoot() && ::access("/usr/bin/setpriv", X_OK) != 0)
        QSKIP("Run as root without setpriv(1), so permissions cannot be made to hold.");

    // Given relative to the recipe folder, as a user there would type it; the messages must repeat
    // that form and not an absolute path.
    const QString shownSource = QDir(recipes_->path()).relativeFilePath(Source(source));
    const Run run = Start({"import", shownSource}, unprivileged);
    // Three degrees of strictness. Where the folder cannot be written, the text in the middle is
    // not compared, just the two ends; a row without a reason checks the beginning; the others
    // compare the message whole. All expect the same summary with one refusal.
    if (bytes == "<unwritable folder>") {
        QVERIFY2(run.Err.startsWith("larderwick: " + QFile::encodeName(shownSource)
                                    + ": \"Deep Dish Apple Pie.des\" cannot be saved"),
                 run.Err.constData());
        QVERIFY2(run.Err.endsWith(" It was not imported.\n"), run.Err.constData());
        QCOMPARE(run.Out, "Imported 0 recipes, skipped 0 as duplicates, refused 1.\n");
    } else if (standardError.isEmpty()) {
        QVERIFY2(run.Err.startsWith("larderwick: " + QFile::encodeName(shownSource) + ": "),
                 run.Err.constData());
        QCOMPARE(run.Out, "Imported 0 recipes, skipped 0 as duplicates, refused 1.\n");
    } else {
        QCOMPARE(run.Err, "larderwick: " + QFile::encodeName(shownSource) + ": " + standardError + "\n");
        QCOMPARE(run.Out, "Imported 0 recipes, skipped 0 as duplicates, refused 1.\n");
    }
    QCOMPARE(run.ExitCode, 1);
    // Nothing half-written: no recipe, no temporary file.
    QCOMPARE(Recipes(), Folder());
}

void SubcommandsTest::importKeepsOrReplaces_data()
{
    // clang-format off
    QTest::addColumn<bool>("replace");
    QTest::newRow("kept without --replace") << false;
    QTest::newRow("replaced with --replace, the old file in the trash") << true;
    // clang-format on
}

void SubcommandsTest::importKeepsOrReplaces()
{
    QFETCH(bool, replace);
    // Shares the name and the dish type with the recipe in graph.json but no other item. It is
    // therefore no duplicate, yet it claims the same file name, which is the case that needs a
    // decision.
    const QByteArray old = Recipe("Deep Dish Apple Pie", "Mine", "My own way", "Dessert");
    Put({{"Deep Dish Apple Pie.des", old}});
    QVERIFY(QFile::copy(LARDERWICK_FORMATS_FIXTURES "/array-typelist.json", Source("two.json")));
    QVERIFY(QFile::copy(LARDERWICK_FORMATS_FIXTURES "/graph.json", Source("pie.json")));
    // The same recipe twice in one run: the second is never saved over the
    // first; once the first is in, the second is the same recipe.
    QStringList arguments{"import", Source("pie.json"), Source("two.json"), Source("pie.json")};
    // Goes in at index 1, after the subcommand and before the sources.
    if (replace)
        arguments.insert(1, "--replace");
    // Traced without --replace: both pies are refused, as the old file stays, and the two recipes
    // between them are saved, which makes 2 imported and 2 refused. With it, the first pie
    // replaces the old file and the second finds its own copy there, which makes 3 imported and 1
    // duplicate.
    const Run run = Start(arguments);

    const QByteArray pie = QFile::encodeName(Source("pie.json"));
    const QByteArray two = QFile::encodeName(Source("two.json"));
    const QByteArray otherTwo = "Imported \"Pad Thai.eth\" from " + two
        + ".\n"
          "  The dish type Ethnic comes from the cuisine \"Thai\".\n"
          "Imported \"Lemonade.dri\" from "
        + two
        + ".\n"
          "  The dish type Drinks comes from the keyword \"Drinks\".\n";
    const Folder recipes = Recipes();
    QCOMPARE(recipes.keys(), (QList<QByteArray>{"Deep Dish Apple Pie.des", "Lemonade.dri", "Pad Thai.eth"}));
    const QDir trash(home_->filePath("data/Trash/files"));
    if (replace) {
        QCOMPARE(run.Err, QByteArray());
        QCOMPARE(run.Out,
                 "Imported \"Deep Dish Apple Pie.des\" from " + pie
                     + ".\n"
                       "  The dish type Dessert comes from the category \"Desserts\".\n"
                     + otherTwo + "Skipped \"Deep Dish Apple Pie\" from " + pie
                     + ": the same recipe is in \"Deep Dish Apple Pie.des\".\n"
                       "Imported 3 recipes, skipped 1 as a duplicate, refused 0.\n");
        QVERIFY(
            recipes.value("Deep Dish Apple Pie.des").startsWith("Deep Dish Apple Pie\r\n2 1/2 cups flour\n"));
        // Just the user's old file is in the trash. A second entry would mean that the repeated
        // pie had replaced the first one instead of being skipped.
        QCOMPARE(trash.entryList(QDir::Files), QStringList{"Deep Dish Apple Pie.des"});
        QFile trashed(trash.filePath("Deep Dish Apple Pie.des"));
        QVERIFY(trashed.open(QIODevice::ReadOnly));
        QCOMPARE(trashed.readAll(), old);
    } else {
        const QByteArray kept = "larderwick: " + pie
            + ": \"Deep Dish Apple Pie.des\" is already in the recipe "
              "folder; it was left as it is and this one was not imported (--replace replaces it).\n";
        // The message comes twice because the source was given twice; a refusal is not remembered
        // and shortened.
        QCOMPARE(run.Err, kept + kept);
        QCOMPARE(run.Out, otherTwo + "Imported 2 recipes, skipped 0 as duplicates, refused 2.\n");
        QCOMPARE(recipes.value("Deep Dish Apple Pie.des"), old);
        QCOMPARE(trash.entryList(QDir::Files), QStringList());
    }
    QCOMPARE(run.ExitCode, replace ? 0 : 1);
}

// A recipe whose source names no dish type needs one given.
void SubcommandsTest::importWithoutDishType()
{
    // Holds no category, cuisine or keyword, the three places the fixtures take a dish type from,
    // so the program has nothing to choose by.
    const QByteArray json = R"({"@context": "https://schema.org", "@type": "Recipe", "name": "Toast",
        "recipeIngredient": ["1 slice of bread"], "recipeInstructions": "Toast it."})";
    QFile file(Source("toast.json"));
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(json) == json.size());
    file.close();
    const QByteArray source = QFile::encodeName(Source("toast.json"));

    Run run = Start({"import", Source("toast.json")});
    QCOMPARE(
        run.Err,
        "larderwick: " + source
            + ": \"Toast\" says no dish type this program knows; give --type with "
              "one of Appetizer, Breads, Dessert, Drinks, Entrees, Ethnic, Side Dish, Vegetable. It was not "
              "imported.\n");
    QCOMPARE(run.Out, "Imported 0 recipes, skipped 0 as duplicates, refused 1.\n");
    QCOMPARE(run.ExitCode, 1);
    QCOMPARE(Recipes(), Folder());

    // The same source again, into the folder the refusal left empty. The report has no note on
    // where the dish type comes from, since the user gave it.
    run = Start({"import", "--type", "bre", Source("toast.json")});
    QCOMPARE(run.Err, QByteArray());
    QCOMPARE(run.Out,
             "Imported \"Toast.bre\" from " + source
                 + ".\nImported 1 recipe, skipped 0 as duplicates, refused 0.\n");
    QCOMPARE(run.ExitCode, 0);
    QCOMPARE(Recipes(), (Folder{{"Toast.bre", Recipe("Toast", "1 slice of bread", "Toast it.", "Breads")}}));
}

// A whole folder exported as JSON and imported into an empty one comes back
// byte for byte, names and files: every character of the code page, line
// breaks of every kind, a dish type item that is not its extension's.
void SubcommandsTest::exportThenImportIsExact()
{
    Folder folder = Collection();
    // 253 characters: the bytes 01 to FF without CR and LF, which the next item tests as lone line
    // breaks. It includes the values to which Windows-1252 assigns no character, and these must
    // come back unchanged too.
    QByteArray everyByte;
    for (int byte = 0x01; byte <= 0xFF; ++byte)
        if (byte != '\r' && byte != '\n')
            everyByte.append(char(byte));
    folder.insert("Every Byte.des",
                  Recipe("Every Byte", everyByte, "one\rlone CR\nbare LF\r\rtwo", "Dessert"));
    // The extension says Appetizer while the item says Dessert, and the next file has no dish type
    // item at all. An import that rebuilt the item from the extension, or the extension from the
    // item, would fail on these.
    folder.insert("Odd Type.app", Recipe("Odd Type", "", "", "Dessert"));
    folder.insert("Empty Type.eth", Recipe("Empty Type", "x", "y", ""));
    // Names as a folder from another system lists them: the extension in
    // capitals, a name in Windows-1252, a control character.
    folder.insert("odd.DES", Recipe("odd", "a", "b", "Dessert"));
    folder.insert("Pie.Bre", Recipe("Pie", "a", "b", "Breads"));
    folder.insert("Cr\xE8me.des", Recipe("Cr\xE8me", "Cream", "Whip", "Dessert"));
    folder.insert("Tab\tPie.sid", Recipe("Tab Pie", "a", "b", "Side Dish"));
    // Names holding every printable character of the code page, as UTF-8.
    for (int first = 0x20; first < 0x100; first += 0x20) {
        // Seven files, for 20, 40 and so on up to E0, with up to 32 characters each. One name for
        // all would be longer than the 255 bytes that common Linux file systems allow, as many
        // characters take two or three bytes in UTF-8.
        QString name = QStringLiteral("Name %1 ").arg(first, 2, 16);
        for (int byte = first; byte < first + 0x20; ++byte) {
            // The code page's own characters for 80..9F, by their names.
            static const char16_t high[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                              0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                              0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                              0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
            // Outside 80 to 9F a byte and its Unicode number are the same, so it is used directly.
            // Inside, the table is indexed from 0x80: byte 0x80 takes high[0], which is 0x20AC. A
            // 0 in the table marks a byte without a character and is left out below, as are the
            // slash, which no file name can hold, and the unprintable 7F.
            const char16_t c = byte >= 0x80 && byte < 0xA0 ? high[byte - 0x80] : char16_t(byte);
            if (c != 0 && c != u'/' && c != 0x7F)
                name.append(QChar(c));
        }
        // The seven files hold one and the same recipe and differ by name alone. They must return
        // as seven files, so the import may not drop them as duplicates of each other.
        folder.insert(name.toUtf8() + ".ent", Recipe("x", "y", "z", "Entrees"));
    }
    Put(folder);
    const QString json = Source("all.json");
    Run run = Start({"export", "--format", "json", "--output", json});
    QCOMPARE(run.Err, QByteArray());
    QCOMPARE(run.Out,
             "Exported " + QByteArray::number(folder.size()) + " recipes to " + QFile::encodeName(json)
                 + ".\n");
    QCOMPARE(run.ExitCode, 0);

    // Deletes the folder just exported and puts an empty one in its place; Start and Recipes
    // follow the pointer. The JSON is in the sources folder and is not touched by this.
    recipes_ = std::make_unique<QTemporaryDir>();
    run = Start({"import", json});
    QCOMPARE(run.Err, QByteArray());
    QCOMPARE(run.ExitCode, 0);
    const Folder imported = Recipes();
    // Names first, so that a lost or renamed file is reported as such; the loop then compares file
    // by file, and a failure concerns one recipe.
    QCOMPARE(imported.keys(), folder.keys());
    for (auto file = folder.begin(); file != folder.end(); ++file)
        QCOMPARE(imported.value(file.key()), file.value());
}

// An import lands on the file that stands for the recipe's name and dish
// type already (its extension in another case here), named as it is: kept
// without --replace, replaced with it, the old one in the trash; no twin.
void SubcommandsTest::importLandsOnTheSameRecipeFile_data()
{
    // clang-format off
    QTest::addColumn<bool>("replace");
    QTest::newRow("kept") << false;
    QTest::newRow("replaced") << true;
    // clang-format on
}

void SubcommandsTest::importLandsOnTheSameRecipeFile()
{
    QFETCH(bool, replace);
    const QByteArray old = Recipe("SHOUT", "Mine", "Loud", "Dessert");
    // An import would by itself write the extension in small letters, as the other tests show, so
    // "SHOUT.DES" can be met only by a program that compares extensions without regard to case.
    Put({{"SHOUT.DES", old}});
    const QByteArray json = R"({"@context": "https://schema.org", "@type": "Recipe", "name": "SHOUT",
        "recipeCategory": "Dessert", "recipeIngredient": ["Theirs"], "recipeInstructions": "Quiet."})";
    QFile file(Source("shout.json"));
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(json) == json.size());
    file.close();
    QStringList arguments{"import", Source("shout.json")};
    if (replace)
        arguments.insert(1, "--replace");
    const Run run = Start(arguments);

    const Folder recipes = Recipes();
    // In both rows a single file, under its old spelling. On a file system that tells case apart,
    // a "SHOUT.des" beside it would be easy to create and would show up here.
    QCOMPARE(recipes.keys(), QList<QByteArray>{"SHOUT.DES"});
    const QDir trash(home_->filePath("data/Trash/files"));
    if (replace) {
        QCOMPARE(run.ExitCode, 0);
        QVERIFY2(run.Out.startsWith("Imported \"SHOUT.DES\" from "), run.Out.constData());
        QCOMPARE(recipes.value("SHOUT.DES"), Recipe("SHOUT", "Theirs", "Quiet.", "Dessert"));
        // The old file keeps its own name in the trash as well, capitals included.
        QCOMPARE(trash.entryList(QDir::Files), QStringList{"SHOUT.DES"});
    } else {
        QCOMPARE(run.ExitCode, 1);
        QVERIFY2(run.Err.contains(": \"SHOUT.DES\" is already in the recipe folder; it was left as it is"),
                 run.Err.constData());
        QCOMPARE(recipes.value("SHOUT.DES"), old);
        QCOMPARE(trash.entryList(QDir::Files), QStringList());
    }
}

void SubcommandsTest::exportOutput_data()
{
    // clang-format off
    QTest::addColumn<QByteArray>("existing");
    // For an existing file, the mode it is given before the run and, if it is replaced, must have
    // after it; for a new file, the mode expected of it. The rows with a word in angle brackets do
    // not use it.
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("force");
    // What follows the quoted path in the message. Empty means that the export has to succeed, and
    // exportOutput picks its checks by that.
    QTest::addColumn<QByteArray>("refusal");

    const QByteArray kept = " already exists; it was left as it is (--force replaces it).";
    const QByteArray notRegular = ", not a regular file; it was left as it is (--force replaces only a regular file).";
    // The program runs under the umask 027; a new file gets 0640 from it.
    QTest::newRow("a new file") << QByteArray() << 0640 << false << QByteArray();
    QTest::newRow("an existing file, kept") << QByteArray("mine\n") << 0644 << false << kept;
    // QByteArray("") is empty but not null, and QByteArray() is null. exportOutput goes by isNull,
    // so this row creates a file of 0 bytes, while the one for a new file creates none. Even an
    // empty file is not overwritten without --force.
    QTest::newRow("an existing empty file, kept") << QByteArray("") << 0644 << false << kept;
    QTest::newRow("an existing file, replaced with --force") << QByteArray("mine\n") << 0644 << true << QByteArray();
    QTest::newRow("a private file, replaced with --force, still private")
        << QByteArray("mine\n") << 0600 << true << QByteArray();
    QTest::newRow("a file others may read, replaced with --force, still theirs to read")
        << QByteArray("mine\n") << 0664 << true << QByteArray();
    QTest::newRow("a folder, even with --force") << QByteArray("<folder>") << 0 << true
                                                 << QByteArray(" is a folder, not a file.");
    QTest::newRow("a symbolic link to a file, kept") << QByteArray("<symlink>") << 0 << false << kept;
    // With --force the link itself is refused: replacing it would turn a link into a plain file,
    // and writing through it would change a file the user did not name. Without --force, the row
    // above, it is simply something that already exists.
    QTest::newRow("a symbolic link to a file, even with --force")
        << QByteArray("<symlink>") << 0 << true << " is a symbolic link" + notRegular;
    QTest::newRow("a symbolic link to nothing, even with --force")
        << QByteArray("<dangling>") << 0 << true << " is a symbolic link" + notRegular;
    QTest::newRow("a named pipe, even with --force") << QByteArray("<fifo>") << 0 << true
                                                     << " is a named pipe" + notRegular;
    QTest::newRow("a device, even with --force") << QByteArray("<device>") << 0 << true
                                                 << " is a character device" + notRegular;
    // clang-format on
}

void SubcommandsTest::exportOutput()
{
    QFETCH(QByteArray, existing);
    QFETCH(int, mode);
    QFETCH(bool, force);
    QFETCH(QByteArray, refusal);

    Put(Collection());
    const QString path = Source("out.md");
    const QByteArray shown = QFile::encodeName(path);
    // What the sources folder must list afterwards, sorted by name, which is why mine.md is put in
    // front. For the dangling link the list stays at out.md, so a gone.md created by writing
    // through the link would fail the test.
    QStringList entries{"out.md"};
    if (existing == "<folder>") {
        QVERIFY(QDir().mkdir(path));
    } else if (existing == "<symlink>" || existing == "<dangling>") {
        if (existing == "<symlink>") {
            QFile target(Source("mine.md"));
            QVERIFY(target.open(QIODevice::WriteOnly) && target.write("mine\n") == 5);
            entries.prepend("mine.md");
        }
        QVERIFY(::symlink(existing == "<symlink>" ? "mine.md" : "gone.md", shown.constData()) == 0);
    } else if (existing == "<fifo>") {
        QVERIFY(::mkfifo(shown.constData(), 0644) == 0);
    } else if (existing == "<device>") {
        if (!IsRoot())
            QSKIP("Only root can make a device node.");
        // The node /dev/null is, which a replacing rename would remove.
        QVERIFY(::mknod(shown.constData(), S_IFCHR | 0666, makedev(1, 3)) == 0);
    } else if (!existing.isNull()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(existing) == existing.size());
        // Set by chmod, as the mode a file gets on creation is cut down by the umask of whoever
        // runs the tests.
        QVERIFY(::chmod(shown.constData(), mode_t(mode)) == 0);
    }
    struct stat before {};
    // lstat looks at the entry itself; stat would follow a link and report its target, or fail on
    // the dangling one. For a new file this is false, which is fine, as existed is asked for only
    // after a refusal.
    const bool existed = ::lstat(shown.constData(), &before) == 0;

    QStringList arguments{"export", "--format", "markdown", "--output", path};
    if (force)
        arguments.append("--force");
    // The child inherits the umask, and the test's own is put back right after the run. A new file
    // gets 0666 without the bits of 027, that is 0640. The row with 0664 shows that a replaced
    // file takes its mode from the old one: under this umask it would otherwise lose bits.
    const mode_t umask = ::umask(027);
    const Run run = Start(arguments);
    ::umask(umask);
    // Supplies the bytes the file must hold, so they need not be written out here. The check on
    // its beginning makes sure that two empty results are not taken for a match.
    const Run toStandardOutput = Start({"export", "--format", "markdown"});
    QCOMPARE(toStandardOutput.ExitCode, 0);
    QVERIFY(toStandardOutput.Out.startsWith("# Apple Pie\n"));

    // Nothing else in the folder: no temporary file left, and nothing
    // opened, as a pipe or a device must not be.
    QCOMPARE(QDir(sources_->path())
                 .entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot),
             entries);
    struct stat after {};
    QVERIFY(::lstat(shown.constData(), &after) == 0);
    if (refusal.isEmpty()) {
        QCOMPARE(run.Err, QByteArray());
        QCOMPARE(run.Out, "Exported 5 recipes to " + shown + ".\n");
        QCOMPARE(run.ExitCode, 0);
        QVERIFY(S_ISREG(after.st_mode));
        // The mask takes off the bits for the file type and leaves the permissions with the
        // setuid, setgid and sticky bits.
        QCOMPARE(after.st_mode & 07777, mode_t(mode));
        QCOMPARE(Contents(sources_->path()).value("out.md"), toStandardOutput.Out);
    } else {
        QCOMPARE(run.Err, "larderwick: \"" + shown + "\"" + refusal + "\n");
        QCOMPARE(run.Out, QByteArray());
        QCOMPARE(run.ExitCode, 1);
        // The very same entry, untouched.
        QVERIFY(existed);
        // The same inode means that the entry was not removed and made anew under its old name.
        // The device number tells the same of the device node. Pipes and devices are judged by
        // these alone, since reading them could block.
        QCOMPARE(after.st_ino, before.st_ino);
        QCOMPARE(after.st_mode, before.st_mode);
        QCOMPARE(after.st_rdev, before.st_rdev);
        if (existing == "<symlink>")
            QCOMPARE(Contents(sources_->path()).value("mine.md"), "mine\n");
        else if (!existing.startsWith('<'))
            QCOMPARE(Contents(sources_->path()).value("out.md"), existing);
    }
}

// An export killed midway, where the file system gives a temporary file no
// name, leaves a hidden one; the next export into the folder removes those
// an export names so and left long ago, and nothing else.
void SubcommandsTest::exportRemovesStaleTemporaries()
{
    Put(Collection());
    const QByteArray folder = QFile::encodeName(sources_->path()) + '/';
    // Makes a file and dates it the given number of seconds back. The file is closed first: data
    // written after the time was set would make it young again. Inside the lambda, QVERIFY returns
    // from the lambda, not from the test.
    const auto make = [&](const QByteArray& name, qint64 age) {
        QFile file(QFile::decodeName(folder + name));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("part of an export") == 17);
        file.close();
        const timespec times[2] = {{::time(nullptr) - age, 0}, {::time(nullptr) - age, 0}};
        QVERIFY(::utimensat(AT_FDCWD, (folder + name).constData(), times, AT_SYMLINK_NOFOLLOW) == 0);
    };
    // Two hours, against the 60 seconds of the young file below. The age at which the program
    // takes a file for abandoned has to lie between the two.
    const qint64 stale = 2 * 3600;
    // These two are to go. They span the lengths of the number in the name, from one hex digit to
    // sixteen.
    make(".larderwick-export-9f3c2a7b1e0d4c58.tmp", stale);
    make(".larderwick-export-0.tmp", stale);
    // Young, perhaps an export running now; and names of another pattern.
    make(".larderwick-export-5b1d.tmp", 60);
    // Each of these old files misses the pattern in one way: capitals among the digits, seventeen
    // digits in place of at most sixteen, something after ".tmp", no leading dot, another
    // program's naming. A looser match would delete a user's file.
    make(".larderwick-export-5B1D.tmp", stale);
    make(".larderwick-export-12345678901234567.tmp", stale);
    make(".larderwick-export-5b1d.tmp.orig", stale);
    make("larderwick-export-5b1d.tmp", stale);
    make(".out.md.Ab12Cd", stale);
    // The names fit and the age will, but one is a folder and the other a link, and an export
    // leaves neither behind.
    QVERIFY(QDir().mkdir(QFile::decodeName(folder + ".larderwick-export-d1.tmp")));
    QVERIFY(::symlink(".out.md.Ab12Cd", (folder + ".larderwick-export-d2.tmp").constData()) == 0);
    // mkdir and symlink give the current time, so these entries have to be aged too, or they would
    // be spared for being young and prove nothing. NOFOLLOW dates the link itself and not the file
    // it points to.
    const timespec old[2] = {{::time(nullptr) - stale, 0}, {::time(nullptr) - stale, 0}};
    for (const char* name : {".larderwick-export-d1.tmp", ".larderwick-export-d2.tmp"})
        QVERIFY(::utimensat(AT_FDCWD, (folder + name).constData(), old, AT_SYMLINK_NOFOLLOW) == 0);
    if (IsRoot()) {
        // Another user's, as in a shared folder.
        make(".larderwick-export-77.tmp", stale);
        // Giving a file away takes root, hence the condition. The program runs as root here as
        // well and could delete the file, so it stays only if the program looks at the owner.
        QVERIFY(::lchown((folder + ".larderwick-export-77.tmp").constData(), 65534, 65534) == 0);
    }
    // A picture of the folder before the run, less the two files that are to go. Comparing it with
    // the folder afterwards shows both that these went and that nothing else did.
    Folder expected = Contents(sources_->path());
    expected.remove(".larderwick-export-9f3c2a7b1e0d4c58.tmp");
    expected.remove(".larderwick-export-0.tmp");

    const Run run = Start({"export", "--format", "json", "--output", Source("all.json")});
    QCOMPARE(run.Err, QByteArray());
    QCOMPARE(run.ExitCode, 0);
    Folder found = Contents(sources_->path());
    // take checks the start of the new export and removes it from the map in one step, leaving
    // what was there before.
    QVERIFY(found.take("all.json").startsWith("[\n"));
    QCOMPARE(found, expected);
}

// Search and export read and write several hundred recipes on several
// threads (batches of 64 files read, of 256 recipes written), and must give
// what they give on one CPU: the same recipes, in the listing's order, and
// the same reasons for the files that cannot be read.
void SubcommandsTest::manyRecipesAsOnOneCpu_data()
{
    // clang-format off
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("search") << QStringList{"search", "pie"};
    QTest::newRow("export as JSON") << QStringList{"export", "--format", "json"};
    QTest::newRow("export as Meal-Master") << QStringList{"export", "--format", "mealmaster"};
    // All files are desserts, so the filter leaves none out. The order and the counts checked
    // below hold for this row as for the others.
    QTest::newRow("export as Markdown") << QStringList{"export", "--format", "markdown", "--type", "Dessert"};
    // clang-format on
}

void SubcommandsTest::manyRecipesAsOnOneCpu()
{
    QFETCH(QStringList, arguments);

    cpu_set_t cpus;
    QCOMPARE(::sched_getaffinity(0, sizeof cpus, &cpus), 0);
    // The CPUs this process may use, not those of the machine. With one, the two runs would be the
    // same run twice and the comparison would say nothing.
    if (CPU_COUNT(&cpus) < 2)
        QSKIP("One CPU: every run is on one thread.");

    // 700 recipes: a third with "Pie" in the name, a fifth with "pie" in
    // the directions; three empty files among them.
    constexpr int count = 700;
    // With contents, all three would match a search for "pie": 100 and 350 are multiples of 5, 699
    // is one of 3. Their lines are missing because the files are empty. 699 is also the last file,
    // at the end of a batch that is not full.
    const QSet<int> empty{100, 350, 699};
    Folder folder;
    // One phrase for each readable recipe, 697 in all. The padded number makes it unlike the
    // others, so its place in an export can be found by searching for it.
    QList<QByteArray> expected; // the recipes' own words, in the listing's order
    QByteArray byName; // search's answer: names that hold the word
    QByteArray byText; // then the others
    for (int i = 0; i < count; ++i) {
        const QByteArray number = QByteArray::number(i).rightJustified(4, '0');
        const QByteArray fileName = "Recipe " + number + ".des";
        const QByteArray name = (i % 3 == 0 ? "Pie " : "Dish ") + number;
        const QByteArray directions = i % 5 == 0 ? "Bake as a pie, " + number : "Stir, " + number;
        if (empty.contains(i)) {
            folder.insert(fileName, QByteArray());
            continue;
        }
        folder.insert(fileName, Recipe(name, "Item " + number + " of flour", directions, "Dessert"));
        expected.append("Item " + number + " of flour");
        // A number divisible by both 3 and 5, such as 15, has the word in its name and in its
        // directions. It belongs with the name matches and must be given once, hence the else.
        if (i % 3 == 0)
            byName += fileName + '\t' + name + '\n';
        else if (i % 5 == 0)
            byText += fileName + '\t' + name + '\n';
    }
    Put(folder);

    const Run threaded = Start(arguments);
    // The same arguments on one CPU. This run is also held against the values worked out above, so
    // that two runs wrong in the same way do not pass.
    const Run alone = Start(arguments, false, true);
    QCOMPARE(alone.ExitCode, 1);
    QCOMPARE(threaded.ExitCode, alone.ExitCode);
    QCOMPARE(threaded.Err, alone.Err);
    QCOMPARE(threaded.Out, alone.Out);
    const QByteArray why =
        " is empty; a recipe file has four: name, ingredients, directions and type of dish.\n";
    QCOMPARE(alone.Err,
             "larderwick: \"Recipe 0100.des\"" + why + "larderwick: \"Recipe 0350.des\"" + why
                 + "larderwick: \"Recipe 0699.des\"" + why);
    if (arguments.first() == "search") {
        QCOMPARE(alone.Out, byName + byText);
        return;
    }
    // An export holds every recipe that could be read, in the listing's order.
    qsizetype at = -1;
    // Starts from -1 so that one comparison covers both faults: a phrase that is not found gives
    // -1, which is not greater than at, and one out of order gives a place before the previous
    // one.
    for (const QByteArray& words : expected) {
        const qsizetype next = alone.Out.indexOf(words);
        QVERIFY2(next > at, words.constData());
        // As many occurrences as the first recipe has, so none was written twice where two batches
        // meet.
        QCOMPARE(alone.Out.count(words), alone.Out.count(expected.first()));
        at = next;
    }
}

// Search reads the files as the listing takes their names, in the folder's
// own order, and answers in the listing's: list's lines of the files whose
// name holds the word, then of the others that hold it, and list's reasons,
// in list's order, for the files that cannot be read, whatever the dish
// types and however the names sort. A file of no dish type is not read.
void SubcommandsTest::searchInTheListingsOrder_data()
{
    QTest::addColumn<bool>("oneCpu");
    QTest::newRow("several threads") << false;
    QTest::newRow("one CPU") << true;
}

void SubcommandsTest::searchInTheListingsOrder()
{
    QFETCH(bool, oneCpu);
    // 2,500 recipes under the eight dish types, in any letter case, named
    // beyond ASCII too, numbered out of the order they are made in; a few
    // empty, and empty files of no dish type beside them. Enough that the
    // lines are put in order in several parts.
    const QByteArrayList extensions{"app", "BRE", "des", "dri", "Ent", "eth", "sid", "veg"};
    const QByteArrayList stems{"Cr\xC3\xA8me",
                               "creme",
                               "Apple",
                               "apple",
                               "\xC3\x84hre",
                               "zucchini",
                               "10",
                               "\xC3\x89"
                               "clair"};
    Folder folder;
    QSet<QByteArray> byName;
    QSet<QByteArray> byText;
    for (int i = 0; i < 8500; ++i) {
        // 7919 shares no factor with 10,000, so the numbers are different for all 8,500 rounds and
        // no file name is made twice. They jump about: 1 gives 7919, 2 gives 5838. They are not
        // padded, so the order depends on how the listing compares names, which the test takes
        // from list and does not work out itself.
        const QByteArray number = QByteArray::number(i * 7919 % 10000);
        const QByteArray fileName =
            stems[i % stems.size()] + ' ' + number + '.' + extensions[i / 3 % extensions.size()];
        // The multiples of 97 below 8,500, from 0 to 8,439, are 88 empty files, the number of
        // lines expected on standard error below.
        if (i % 97 == 0) {
            folder.insert(fileName, QByteArray());
            continue;
        }
        // The recipe's name has nothing to do with the file's: "pie" is in no file name of a
        // recipe here, so a search that looked at file names by mistake would find nothing. The
        // dish type item says Dessert throughout, while the extension varies.
        const QByteArray name = (i % 3 == 0 ? "Pie " : "Dish ") + number;
        folder.insert(fileName, Recipe(name, "flour", i % 5 == 0 ? "Bake as a pie" : "Stir", "Dessert"));
        if (i % 3 == 0)
            byName.insert(fileName);
        else if (i % 5 == 0)
            byText.insert(fileName);
    }
    // Empty, so that reading them would produce a complaint. The checks on list's errors show that
    // they are passed over in silence.
    folder.insert("notes.txt", QByteArray());
    folder.insert("Pie 1.des.bak", QByteArray());
    Put(folder);

    const Run list = Start({"list"}, false, oneCpu);
    const Run search = Start({"search", "pie"}, false, oneCpu);
    QCOMPARE(list.ExitCode, 1);
    QCOMPARE(list.Err.count('\n'), 88);
    QVERIFY(!list.Err.contains("notes.txt") && !list.Err.contains(".bak"));
    QCOMPARE(search.ExitCode, list.ExitCode);
    // Reasons are compared as one text, so their order counts as well as their number, although
    // search reads the files in the folder's own order.
    QCOMPARE(search.Err, list.Err);
    QByteArray expected[2];
    for (const QByteArray& line : list.Out.split('\n')) {
        // The text ends in a line feed, so split gives a last, empty piece. There indexOf returns
        // -1, max makes it 0, and the empty file name is in neither set, so the piece is passed
        // over.
        const QByteArray fileName = line.first(std::max<qsizetype>(line.indexOf('\t'), 0));
        if (byName.contains(fileName) || byText.contains(fileName))
            expected[byName.contains(fileName) ? 0 : 1] += line + '\n';
    }
    // Guards the comparison that follows: expected is drawn from list's output, so a recipe
    // missing from both list and search would otherwise go unnoticed.
    QCOMPARE(expected[0].count('\n'), byName.size());
    QCOMPARE(expected[1].count('\n'), byText.size());
    QCOMPARE(search.Out, expected[0] + expected[1]);
}

// Output that cannot be written is a failure of every subcommand, told in
// one line, not a success with nothing said.
void SubcommandsTest::unwritableOutput_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("list") << QStringList{"list"};
    QTest::newRow("show") << QStringList{"show", "Apple Pie.des"};
    QTest::newRow("search") << QStringList{"search", "apple"};
    QTest::newRow("export as JSON") << QStringList{"export", "--format", "json"};
    QTest::newRow("export as Meal-Master") << QStringList{"export", "-f", "mealmaster"};
    QTest::newRow("export as Markdown to -") << QStringList{"export", "-f", "markdown", "-o", "-"};
    QTest::newRow("export as PDF") << QStringList{"export", "-f", "pdf"};
    // The file is made in the test's own source folder.
    QTest::newRow("import") << QStringList{"import", "Toast.json"};
    QTest::newRow("a subcommand's help") << QStringList{"export", "--help"};
    QTest::newRow("help for a subcommand") << QStringList{"help", "import"};
}

void SubcommandsTest::unwritableOutput()
{
    QFETCH(QStringList, arguments);
    // Every write to this device fails as if the disk were full, which gives the failure without
    // filling one. It belongs to Linux, hence the skip elsewhere.
    if (!QFileInfo(QStringLiteral("/dev/full")).isWritable())
        QSKIP("/dev/full is not here to be written");
    Put(Collection());
    QFile toast(Source("Toast.json"));
    QVERIFY(toast.open(QIODevice::WriteOnly));
    // The category supplies the dish type, so the import needs no option and has a report to
    // print. It is that report, not the import, that cannot be delivered.
    toast.write(R"({"@type": "Recipe", "name": "Toast", "recipeCategory": "Breads"})");
    toast.close();
    // The table is filled without knowing the row's temporary folder, so it holds a bare name that
    // is turned into the full path here. The anchors keep other arguments as they are, such as the
    // "Apple Pie.des" of the show row.
    arguments.replaceInStrings(QRegularExpression("^Toast.json$"), Source("Toast.json"));
    outputFile_ = QStringLiteral("/dev/full");
    const Run run = Start(arguments);
    QVERIFY2(run.Err.startsWith("larderwick: standard output could not be written"), run.Err.constData());
    // The cause in the middle is left open. One line feed in all means one line: the failure is
    // not reported a second time by another part of the program.
    QVERIFY2(run.Err.endsWith(".\n") && run.Err.count('\n') == 1, run.Err.constData());
    QCOMPARE(run.ExitCode, 1);
}

// A reader that goes away before the end, as "| head" does, ends the
// program without a word, whether SIGPIPE ends it or, ignored, the write
// fails.
void SubcommandsTest::readerGone_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("exitCode");
    // A shell reports a process ended by a signal as 128 plus its number; SIGPIPE is 13 on Linux,
    // so 141.
    QTest::newRow("by SIGPIPE") << QString() << 128 + SIGPIPE;
    // An ignored signal stays ignored across exec, so the program inherits this from the shell.
    // Its write then fails with an error instead of ending it, and it must leave with 1 and print
    // nothing.
    QTest::newRow("SIGPIPE ignored") << QStringLiteral("trap '' PIPE; ") << 1;
}

void SubcommandsTest::readerGone()
{
    QFETCH(QString, before);
    QFETCH(int, exitCode);
    // More than a pipe holds, so the program still writes when head is gone.
    Put({{"Long.des", Recipe("Long", "flour", QByteArray(900 << 10, 'x'), "Dessert")}});
    // A real pipeline is needed, with a reader that leaves early, so the shell is started here
    // directly instead of through Start. The recipe's 900 × 1,024 = 921,600 bytes are far beyond
    // the 64 KiB a Linux pipe holds by default.
    QProcess shell;
    shell.setWorkingDirectory(recipes_->path());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("DISPLAY");
    environment.insert("HOME", home_->path());
    shell.setProcessEnvironment(environment);
    // bash, because PIPESTATUS is its own: it gives the exit code of the program, where the
    // pipeline's would be that of head. The program's path is passed as "$0" and quoted in the
    // script, so spaces in it do no harm.
    shell.start("bash",
                {"-c", before + R"("$0" show Long.des | head -c 1 >/dev/null; exit "${PIPESTATUS[0]}")",
                 LARDERWICK_PROGRAM});
    QVERIFY(shell.waitForFinished(60000));
    // Checked in both rows: a message about a closed pipe would clutter the screen of anyone using
    // head.
    QCOMPARE(shell.readAllStandardError(), QByteArray());
    QCOMPARE(shell.exitCode(), exitCode);
}

// "import -" reads standard input, its format told by its bytes alone.
void SubcommandsTest::importFromStandardInput_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("standardOutput");
    QTest::addColumn<QByteArray>("standardError");
    QTest::addColumn<Folder>("saved");

    // Names no dish type, like the source in importWithoutDishType, so the row that imports it
    // gives -t.
    const QByteArray toast = R"({"@context": "https://schema.org", "@type": "Recipe", "name": "Toast",
        "recipeIngredient": ["bread"], "recipeInstructions": "Toast it"})";
    QTest::newRow("JSON-LD") << toast << QStringList{"import", "-t", "bre", "-"} << 0
                             << QByteArray("Imported \"Toast.bre\" from standard input.\n"
                                           "Imported 1 recipe, skipped 0 as duplicates, refused 0.\n")
                             << QByteArray()
                             << Folder{{"Toast.bre", Recipe("Toast", "bread", "Toast it", "Breads")}};
    QTest::newRow("nothing") << QByteArray() << QStringList{"import", "-"} << 1
                             << QByteArray("Imported 0 recipes, skipped 0 as duplicates, refused 1.\n")
                             << QByteArray(
                                    "larderwick: standard input: The file is empty; it holds no recipe.\n")
                             << Folder();
    // Refused as a wrong command line before anything is imported: no summary is printed and the
    // folder stays empty, although the input itself would be readable.
    QTest::newRow("given twice") << toast << QStringList{"import", "-", "-"} << 2 << QByteArray()
                                 << "larderwick: import: standard input (\"-\") can be read once\n"
            + HelpPointer("import")
                                 << Folder();
}

void SubcommandsTest::importFromStandardInput()
{
    QFETCH(QByteArray, input);
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, standardOutput);
    QFETCH(QByteArray, standardError);
    QFETCH(Folder, saved);

    // Has to come before Start, which sends it. In the other tests it stays as init left it,
    // empty.
    input_ = input;
    const Run run = Start(arguments);
    QCOMPARE(run.Err, standardError);
    QCOMPARE(run.Out, standardOutput);
    QCOMPARE(run.ExitCode, exitCode);
    QCOMPARE(Recipes(), saved);
}

// Makes a main with a QCoreApplication, which needs no display. The moc file is included after the
// class because Q_OBJECT stands in a source file here, and the generated code needs the full class
// definition.
QTEST_GUILESS_MAIN(SubcommandsTest)
#include "tst_subcommands.moc"
