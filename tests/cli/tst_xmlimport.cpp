// `larderwick import` of the files other recipe programs write: MasterCook
// text and XML, RecipeML, KRecipes and Gourmet, each under the name a user
// finds it by, next to a file cut short and one of another format. Run in a
// temporary recipe folder with no display; what it prints and saves.
#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using Folder = QMap<QByteArray, QByteArray>;

namespace {

// Gives back an empty array for a file that cannot be opened, just as for an empty one, so a
// missing fixture is noticed only by what a test checks afterwards.
QByteArray Fixture(const QString& name)
{
    QFile file(LARDERWICK_FORMATS_FIXTURES "/" + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A recipe file's bytes: four items in Windows-1252, each ended by CR LF.
QByteArray Recipe(const char* name, const char* ingredients, const char* directions, const char* type)
{
    // The first operand has to be a QByteArray, since two plain char pointers cannot be added.
    // Line breaks inside an item stay a bare LF; CR LF marks only the item's end.
    return QByteArray(name) + "\r\n" + ingredients + "\r\n" + directions + "\r\n" + type + "\r\n";
}

} // namespace

// Each test writes its input files with Put, runs the program on them with Start, then compares
// the printed text, the exit code and what Recipes finds in the folder.
class XmlImportTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls the slot of this name before every test function, so each one starts with
    // empty folders. Under another name it would run as a test itself and leave the pointers null
    // for the others.
    void init();
    void importsEachProgramsFiles();
    void givenTypeSavesWhatNamesNone();

private:
    struct Run {
        // Stays -1, with Out and Err empty, when the program did not start, crashed or ran out of
        // time, so a comparison with 0 or 1 fails.
        int ExitCode = -1;
        QByteArray Out;
        QByteArray Err;
    };
    Run Start(const QStringList& arguments);
    QString Put(const QString& name, const QByteArray& bytes) const;
    Folder Recipes() const;
    // The output with the sources' folder taken out of every path.
    QByteArray Shown(QByteArray text) const
    {
        // Takes its argument by value because replace() changes it in place. The folder and its
        // slash go, so "/tmp/x/cut.mx2" reads "cut.mx2" and the expected text does not depend on
        // the random folder name.
        return text.replace(QFile::encodeName(sources_->path()) + '/', "");
    }

    std::unique_ptr<QTemporaryDir> home_;
    std::unique_ptr<QTemporaryDir> recipes_;
    // Kept apart from recipes_, so that the files given to the import never show up among the ones
    // it saved.
    std::unique_ptr<QTemporaryDir> sources_;
};

void XmlImportTest::init()
{
    // Assigning a new folder destroys the one of the test before, which removes it from the disk
    // with its contents.
    home_ = std::make_unique<QTemporaryDir>();
    recipes_ = std::make_unique<QTemporaryDir>();
    sources_ = std::make_unique<QTemporaryDir>();
    QVERIFY(home_->isValid() && recipes_->isValid() && sources_->isValid());
}

XmlImportTest::Run XmlImportTest::Start(const QStringList& arguments)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // With these gone the child can neither reach the display of whoever runs the tests nor take
    // over their choice of Qt platform.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XAUTHORITY"})
        environment.remove(QLatin1StringView(name));
    // Home, settings and data all point into the temporary folder, so the user's own settings
    // neither change the result nor get written to.
    environment.insert("HOME", home_->path());
    environment.insert("XDG_CONFIG_HOME", home_->filePath("config"));
    environment.insert("XDG_DATA_HOME", home_->filePath("data"));
    environment.insert("XDG_RUNTIME_DIR", home_->path());
    // LC_ALL overrides the other locale variables. The tests compare whole messages and file names
    // with accents byte by byte, which needs one fixed language and UTF-8.
    environment.insert("LC_ALL", "C.UTF-8");
    QProcess program;
    // The tests pass no recipe folder on the command line; the working directory is what ties the
    // run to the folder Recipes reads.
    program.setWorkingDirectory(recipes_->path());
    program.setProcessEnvironment(environment);
    program.start(LARDERWICK_PROGRAM, arguments);
    // Ends the child's standard input, so a read from it meets the end of the file instead of
    // waiting for the timeout.
    program.closeWriteChannel();
    Run run;
    // The exit code means something only after a normal exit, hence the second check. A child
    // still running after 60 s is killed when the QProcess goes out of scope.
    if (!program.waitForFinished(60000) || program.exitStatus() != QProcess::NormalExit)
        return run;
    run.ExitCode = program.exitCode();
    run.Out = program.readAllStandardOutput();
    run.Err = program.readAllStandardError();
    return run;
}

// Returns the full path, or a null string when the file could not be written whole, which callers
// must check. Empty bytes count as written, so an absent fixture passes here and shows up in the
// program's output instead.
QString XmlImportTest::Put(const QString& name, const QByteArray& bytes) const
{
    QFile file(sources_->filePath(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return QString();
    return file.fileName();
}

Folder XmlImportTest::Recipes() const
{
    Folder found;
    const QDir dir(recipes_->path());
    // Hidden files are listed too, so a temporary dot file left behind by the import makes the
    // comparison of names fail.
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden)) {
        QFile file(dir.filePath(name));
        found.insert(name.toUtf8(),
                     file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>"));
    }
    return found;
}

// Every whole recipe of every file is saved; the one a break falls in, the
// one without a dish type and the file of another format are said, and
// stop nothing; a whole one before the break, saved already, is skipped.
void XmlImportTest::importsEachProgramsFiles()
{
    const QByteArray mx2 = Fixture("mastercook.mx2");
    QVERIFY(!mx2.isEmpty());
    // The order matters: desserts.mx2 saves the crème brûlée that cut.mx2 then repeats. The cut
    // looks for the punch recipe first and for "<DirS>" from there on, so the first recipe stays
    // whole and the second breaks off. The last file is JSON under a KRecipes name.
    const QStringList files{
        Put("cookbook.txt", Fixture("mastercook-two.mxp")),
        Put("desserts.mx2", mx2),
        Put("breads.xml", Fixture("recipeml.xml")),
        Put("breakfast.kreml", Fixture("krecipes.kreml")),
        Put("thai.grmt", Fixture("gourmet.grmt")),
        Put("cut.mx2", mx2.left(mx2.indexOf("<DirS>", mx2.indexOf("<RcpE name=\"Grandmother")))),
        Put("pie.kreml", Fixture("graph.json")),
    };
    QVERIFY(!files.contains(QString()));
    const Run run = Start(QStringList{"import"} + files);

    // Compared before the output and the exit code, so that a failing run shows its own error
    // messages first.
    QCOMPARE(
        Shown(run.Err),
        QByteArray(
            "larderwick: desserts.mx2: \"Grandmother's Punch\" says no dish type this program knows; give "
            "--type with one of Appetizer, Breads, Dessert, Drinks, Entrees, Ethnic, Side Dish, Vegetable. "
            "It "
            "was not imported.\n"
            "larderwick: cut.mx2: The file is not well-formed XML: Premature end of document (line 64, "
            "column "
            "0). This recipe and anything after it were not read; the recipe before it was. It was not "
            "imported.\n"
            "larderwick: pie.kreml: The file is not well-formed XML: Start tag expected (line 1, column "
            "1).\n"));
    // Nine imported are two each from the cookbook, breads, breakfast and thai files and one from
    // desserts; the three refused match the three messages above. Literals break after \xA9
    // because a following "e" would be read as another hex digit of the escape.
    QCOMPARE(Shown(run.Out),
             QByteArray("Imported \"Chicken Marsala.ent\" from cookbook.txt.\n"
                        "  The dish type Entrees comes from the category \"Main Dish\".\n"
                        "Imported \"Oatmeal Bread.bre\" from cookbook.txt.\n"
                        "  The dish type Breads comes from the category \"Breads\".\n"
                        "Imported \"Cr\xC3\xA8me Br\xC3\xBBl\xC3\xA9"
                        "e.des\" from desserts.mx2.\n"
                        "  The dish type Dessert comes from the category \"Desserts\".\n"
                        "Imported \"Banana Bread.bre\" from breads.xml.\n"
                        "  The dish type Breads comes from the category \"Breads\".\n"
                        "Imported \"Hot Cocoa.dri\" from breads.xml.\n"
                        "  The dish type Drinks comes from the category \"Beverages\".\n"
                        "Imported \"Buttermilk Pancakes.bre\" from breakfast.kreml.\n"
                        "  The dish type Breads comes from the category \"Breads\".\n"
                        "Imported \"Spinach Salad.veg\" from breakfast.kreml.\n"
                        "  The dish type Vegetable comes from the category \"Salads\".\n"
                        "Imported \"Green Curry.eth\" from thai.grmt.\n"
                        "  The dish type Ethnic comes from the cuisine \"Thai\".\n"
                        "Imported \"Roasted Carrots.sid\" from thai.grmt.\n"
                        "  The dish type Side Dish comes from the category \"Side Dish\".\n"
                        "Skipped \"Cr\xC3\xA8me Br\xC3\xBBl\xC3\xA9"
                        "e\" from cut.mx2: the same recipe is in "
                        "\"Cr\xC3\xA8me Br\xC3\xBBl\xC3\xA9"
                        "e.des\".\n"
                        "Imported 9 recipes, skipped 1 as a duplicate, refused 3.\n"));
    // Refusing something gives 1 even though nine recipes were saved; the other test, with nothing
    // refused, expects 0.
    QCOMPARE(run.ExitCode, 1);

    const Folder recipes = Recipes();
    // QMap keeps its keys in byte order, so the list is sorted whatever order the files were saved
    // in. Comparing all of it also shows that the refused recipes left no file.
    QCOMPARE(recipes.keys(),
             (QList<QByteArray>{"Banana Bread.bre", "Buttermilk Pancakes.bre", "Chicken Marsala.ent",
                                "Cr\xC3\xA8me Br\xC3\xBBl\xC3\xA9"
                                "e.des",
                                "Green Curry.eth", "Hot Cocoa.dri", "Oatmeal Bread.bre",
                                "Roasted Carrots.sid", "Spinach Salad.veg"}));
    // The file's own code page kept: curly quotes and dashes as they were.
    QCOMPARE(
        recipes.value("Cr\xC3\xA8me Br\xC3\xBBl\xC3\xA9"
                      "e.des"),
        Recipe("Cr\xE8me Br\xFBl\xE9"
               "e",
               "2 cups heavy cream\n5 egg yolks\n1/2 cup sugar -- plus more for the tops\n1 vanilla bean -- "
               "split",
               "Heat the cream with the vanilla bean until it steams; whisk it slowly into the yolks and "
               "sugar.\nBake in a water bath at 300\xB0"
               "F for 40 minutes \x96 until just set \x96 then "
               "chill.\nSprinkle with sugar and burn it with a torch; \x93"
               "crack\x94 the top to serve.\nNotes: "
               "Make it a day ahead & keep it cold; it keeps three days.\nServes: 6\nPrep time: 30 min\nCook "
               "time: 40 min\nTotal time: 5 h\nAuthor: Ada Crumb\nSource: Ada's recipe box, "
               "http://crumb.example/creme-brulee",
               "Dessert"));
    // Covers a heading, "SAUCE", kept as an ingredient line of its own, and details such as notes
    // and servings added as lines after the directions. The category "Main Dish" is saved as the
    // type "Entrees".
    QCOMPARE(
        recipes.value("Chicken Marsala.ent"),
        Recipe(
            "Chicken Marsala",
            "4 boneless chicken breast halves -- pounded thin\n1/2 cup flour\n3 tablespoons butter\nSAUCE\n8 "
            "ounces mushrooms -- sliced\n1 cup dry Marsala",
            "Dredge the chicken in the flour and shake off what does not cling.\nBrown it in the butter, two "
            "minutes a side, and set it aside. Cook the mushrooms in the same pan, pour in the Marsala and "
            "let "
            "it bubble for a minute; return the chicken and simmer ten minutes.\nNotes: Veal scallops work "
            "as "
            "well.\nServes: 4\nPrep time: 45 min\nAuthor: Ada Crumb",
            "Entrees"));
}

// Takes the same fixture as desserts.mx2 above, but with a type given: the punch is now saved, and
// the crème brûlée becomes a drink although its category led to Dessert there. No line about where
// the type came from is printed.
void XmlImportTest::givenTypeSavesWhatNamesNone()
{
    const QString source = Put("party.mx2", Fixture("mastercook.mx2"));
    QVERIFY(!source.isEmpty());
    const Run run = Start({"import", "--type", "dri", source});
    QCOMPARE(run.Err, QByteArray());
    QCOMPARE(Shown(run.Out),
             QByteArray("Imported \"Cr\xC3\xA8me Br\xC3\xBBl\xC3\xA9"
                        "e.dri\" from party.mx2.\n"
                        "Imported \"Grandmother's Punch.dri\" from party.mx2.\n"
                        "Imported 2 recipes, skipped 0 as duplicates, refused 0.\n"));
    QCOMPARE(run.ExitCode, 0);
    // A missing file gives an empty value here, so the comparison fails without a separate check.
    // The option's "dri" is the file ending; the recipe itself holds the full name, "Drinks".
    QCOMPARE(
        Recipes().value("Grandmother's Punch.dri"),
        Recipe("Grandmother's Punch", "2 quarts cranberry juice\n1 liter ginger ale\n1 orange -- sliced thin",
               "Stir everything together in a punch bowl over a block of ice.\nYield: 1 gallon", "Drinks"));
}

// Makes a main() with a QCoreApplication, so the test, like the program it starts, runs without a
// display.
QTEST_GUILESS_MAIN(XmlImportTest)
#include "tst_xmlimport.moc"
