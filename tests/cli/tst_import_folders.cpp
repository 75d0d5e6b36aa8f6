// Import of whole folders, zip archives and standard input, the duplicates
// it skips and the duplicates subcommand, through the built program run in
// a temporary recipe folder as a user runs it.
#include "Archive.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

using Tree = QMap<QByteArray, QByteArray>;
// Lays out recipe sources in temporary folders, runs the built program on them, and checks its
// messages, its exit code and the files the recipe folder holds afterwards. A Tree maps relative
// paths to file contents or to marks such as "<link>"; declaring it as a meta type lets it be a
// column of test data. The usual path is Put() to write the sources, Start() to run the program
// and collect a Run, then Recipes() and Held() to read the folder back. All of it happens inside
// one temporary home that init() makes anew for each row. Expected messages carry placeholders or
// shortened paths, which the test functions complete, as the temporary names differ from run to
// run.
Q_DECLARE_METATYPE(Tree)

namespace {

// The values are pasted in as they are, so they must hold no quotes or backslashes. The
// ingredients Flour and Apples become ["Flour", "Apples"], the outer quotes coming from the text
// around the join. The category decides the dish type and with it the file's extension: Dessert
// gives .des, Breads gives .bre.
QByteArray Json(const QByteArray& name, const QByteArrayList& ingredients,
                const QByteArray& category = "Dessert")
{
    return R"({"@context": "https://schema.org", "@type": "Recipe", "name": ")" + name
        + R"(", "recipeCategory": ")" + category + R"(", "recipeIngredient": [")" + ingredients.join("\", \"")
        + R"("], "recipeInstructions": "Bake it."})";
}

// The title and heading say "A recipe" whatever the JSON holds, so a file named after the real
// recipe shows that its name came from the script element.
QByteArray Page(const QByteArray& json)
{
    return "<!DOCTYPE html>\n<html><head><title>A recipe</title>\n<script type=\"application/ld+json\">"
        + json + "</script></head><body><h1>A recipe</h1></body></html>\n";
}

// A recipe file's bytes, as the store writes them.
QByteArray Recipe(const QByteArray& name, const QByteArray& ingredients, const QByteArray& directions,
                  const QByteArray& type)
{
    // Each of the four parts ends in CR LF, while lines within a part are parted by a bare LF.
    // Name "Apple Pie", ingredients "Flour\nApples", directions "Bake" and type "Dessert" make
    // "Apple Pie\r\nFlour\nApples\r\nBake\r\nDessert\r\n".
    return name + "\r\n" + ingredients + "\r\n" + directions + "\r\n" + type + "\r\n";
}

// Gives an empty array when the archive cannot be written. importsArchives() checks for that
// first, so a failure here is not taken for one of the import.
QByteArray Zip(const QList<larderwick::formats::ArchiveMember>& members)
{
    const larderwick::Outcome<QByteArray> zip = larderwick::formats::WriteZip(members);
    return zip ? zip.Value() : QByteArray();
}

const QByteArray Pie = Json("Apple Pie", {"Flour", "Apples"});
const QByteArray Cake = Json("Carrot Cake", {"Carrots", "Flour"});
const QByteArray Bread = Json("Banana Bread", {"Bananas", "Flour"}, "Breads");
// Breaks off inside the object, right after the colon and blank that follow "name".
const QByteArray NotJson = "[{\"@type\": \"Recipe\", \"name\": ";
// Byte 29 is the end of NotJson, which is 29 bytes long. Changing that text changes the number
// here.
const QByteArray NotJsonReason = "The file is not valid JSON: unterminated object (at byte 29).";

// The last line an import prints. Only a count of 1 takes the singular: Summary(1, 0, 2) is
// "Imported 1 recipe, skipped 0 as duplicates, refused 2."
QByteArray Summary(int imported, int duplicates, int refused)
{
    return "Imported " + QByteArray::number(imported) + (imported == 1 ? " recipe" : " recipes")
        + ", skipped " + QByteArray::number(duplicates)
        + (duplicates == 1 ? " as a duplicate" : " as duplicates") + ", refused "
        + QByteArray::number(refused) + ".\n";
}

} // namespace

class ImportFoldersTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();

    void importsTrees_data();
    void importsTrees();
    void readsEachFolderOnce_data();
    void readsEachFolderOnce();
    void refusesTheRecipeFolderItself();
    void importsArchives_data();
    void importsArchives();
    void importingTwiceChangesNothing();
    void tellsDuplicates_data();
    void tellsDuplicates();
    void progressOnlyOnATerminal();
    void listsDuplicates_data();
    void listsDuplicates();
    void duplicatesTellsAFileItCannotRead();

private:
    // What one run of the program gave. The exit code stays -1 and both texts stay empty when the
    // program did not start, did not end in time or crashed, so no expected exit code can match.
    struct Run {
        int ExitCode = -1;
        QByteArray Out;
        QByteArray Err;
    };
    QProcessEnvironment Environment() const;
    Run Start(const QStringList& arguments, const QByteArray& input = {});
    // Files (and "<link>target" symbolic links, "<dir>" folders) under `base`.
    static void Put(const QString& base, const Tree& tree);
    // Sorted by name without regard to letter case, QDir's default, and the expected lists are
    // written in that order. Hidden files are included, so that a temporary file left behind would
    // show.
    QStringList Recipes() const { return QDir(recipes_->path()).entryList(QDir::Files | QDir::Hidden); }
    QByteArray Held(const QString& fileName) const
    {
        QFile file(recipes_->filePath(fileName));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
    }

    // The other two folders lie inside this one. There is no cleanup(), so a row's folders stay
    // until the next init() replaces them or the test object goes.
    std::unique_ptr<QTemporaryDir> home_;
    std::unique_ptr<QTemporaryDir> recipes_;
    std::unique_ptr<QTemporaryDir> sources_;
};

// Runs before each data row. The home has to be made first, since the recipe and source folders
// are created in it.
void ImportFoldersTest::init()
{
    home_ = std::make_unique<QTemporaryDir>();
    QVERIFY(home_->isValid());
    // Inside the home, where the test sees what lands beside it.
    recipes_ = std::make_unique<QTemporaryDir>(home_->filePath("recipes-XXXXXX"));
    // The X's are replaced with random characters, so tests must ask for the path and cannot spell
    // it out.
    sources_ = std::make_unique<QTemporaryDir>(home_->filePath("sources-XXXXXX"));
    QVERIFY(recipes_->isValid() && sources_->isValid());
    QVERIFY(QDir().mkpath(home_->filePath("data")));
}

// Like the user's own environment, but with no display and with the settings, data and runtime
// folders moved into the temporary home. The user's real settings are neither read nor changed.
QProcessEnvironment ImportFoldersTest::Environment() const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XAUTHORITY"})
        environment.remove(QLatin1StringView(name));
    environment.insert("HOME", home_->path());
    environment.insert("XDG_CONFIG_HOME", home_->filePath("config"));
    environment.insert("XDG_DATA_HOME", home_->filePath("data"));
    environment.insert("XDG_RUNTIME_DIR", home_->path());
    // File names and messages with accents, such as "Crème Brûlée.des", need a UTF-8 locale.
    // Fixing it here makes the result independent of the locale the tests are run in.
    environment.insert("LC_ALL", "C.UTF-8");
    return environment;
}

// Runs the program in the recipe folder, hands it all of the input at once and waits for its end.
// The three values are filled in together, and only after a normal exit.
ImportFoldersTest::Run ImportFoldersTest::Start(const QStringList& arguments, const QByteArray& input)
{
    QProcess program;
    program.setWorkingDirectory(recipes_->path());
    program.setProcessEnvironment(Environment());
    program.start(LARDERWICK_PROGRAM, arguments);
    if (program.waitForStarted(60000)) {
        program.write(input);
        // The end of input is what "import -" waits for. Left open, the channel would keep the
        // program reading until the time is up. With empty input it sees the end at once.
        program.closeWriteChannel();
    }
    Run run;
    // A program still running at this point is killed when the QProcess goes out of scope.
    if (!program.waitForFinished(60000) || program.exitStatus() != QProcess::NormalExit)
        return run;
    run.ExitCode = program.exitCode();
    run.Out = program.readAllStandardOutput();
    run.Err = program.readAllStandardError();
    return run;
}

// Can be called for any base folder, existing or not, since missing parents are made. QVERIFY
// returns from this function alone: after a failure the test is marked as failed, but its caller
// goes on.
void ImportFoldersTest::Put(const QString& base, const Tree& tree)
{
    for (auto entry = tree.begin(); entry != tree.end(); ++entry) {
        const QString path = base + u'/' + QString::fromUtf8(entry.key());
        // Succeeds as well when the folder is there already, as it is for the second file in it.
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        if (entry.value() == "<dir>") {
            QVERIFY(QDir().mkpath(path));
        } else if (entry.value().startsWith("<link>")) {
            // The mark is six characters long, so "<link>../elsewhere" leaves the target
            // "../elsewhere". A relative target counts from the folder the link lies in, not from
            // the base, and it need not exist when the link is made.
            QVERIFY(::symlink(entry.value().sliced(6).constData(), QFile::encodeName(path).constData()) == 0);
        } else {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write(entry.value()) == entry.value().size());
        }
    }
}

// A folder named is read with every folder in it; a file that holds no
// recipe is refused with its path and the reason, and the rest go on.
void ImportFoldersTest::importsTrees_data()
{
    // Refusals are given from "source/" on; importsTrees() puts the program's name and the path to
    // that folder before them.
    QTest::addColumn<Tree>("tree");
    QTest::addColumn<QStringList>("recipes");
    QTest::addColumn<QByteArrayList>("refusals");
    QTest::addColumn<QByteArray>("summary");
    QTest::addColumn<int>("exitCode");

    // The three recipes lie at three depths, and one is inside a web page. With nothing refused
    // the exit code is 0.
    QTest::newRow("nested folders") << Tree{{"pie.json", Pie},
                                            {"cakes/carrot.html", Page(Cake)},
                                            {"cakes/breads/banana.json", Bread}}
                                    << QStringList{"Apple Pie.des", "Banana Bread.bre", "Carrot Cake.des"}
                                    << QByteArrayList{} << Summary(3, 0, 0) << 0;
    // Refusals are expected in the order the files are read. One is enough for exit code 1,
    // although the three good recipes are still saved. The .txt file is taken for Meal-Master
    // text, hence its reason.
    QTest::newRow("a bad file among good ones")
        << Tree{{"a.json", Pie},
                {"b.json", NotJson},
                {"c/d.json", Cake},
                {"c/notes.txt", "Buy eggs.\n"},
                {"c/e.html", Page(Bread)}}
        << QStringList{"Apple Pie.des", "Banana Bread.bre", "Carrot Cake.des"}
        << QByteArrayList{"source/b.json: " + NotJsonReason,
                          "source/c/notes.txt: The file holds no Meal-Master recipe: no line starts a recipe "
                          "the way "
                          "\"MMMMM----- Recipe via Meal-Master\" or \"---------- Recipe via Meal-Master\" "
                          "does."}
        << Summary(3, 0, 2) << 1;
    // Opening a named pipe for reading blocks until someone writes to it, so the import would hang
    // if it treated the pipe as a file. "<fifo>" is a mark importsTrees() handles itself; Put()
    // does not know it.
    QTest::newRow("an empty file and a named pipe")
        << Tree{{"a.json", Pie}, {"empty.json", ""}, {"pipe", "<fifo>"}} << QStringList{"Apple Pie.des"}
        << QByteArrayList{"source/empty.json: The file is empty; it holds no recipe.",
                          "source/pipe: it is a named pipe, not a regular file, so it was left unread."}
        << Summary(1, 0, 2) << 1;
    // A saved page's own folder of images and scripts holds no recipe; a
    // hidden file is no one's recipe either.
    QTest::newRow("a page's folder and hidden files passed over")
        << Tree{{"Pie.html", Page(Pie)},
                {"Pie_files/app.js", "var x;"},
                {"Pie_files/photo.jpg", "\xFF\xD8\xFF"},
                {".notes.json", NotJson},
                {".git/config", "[core]"},
                {"Other_files/a.js", "var y;"}}
        << QStringList{"Apple Pie.des"}
        << QByteArrayList{"source/Other_files/a.js: \"a.js\" is in no format the import reads (.json, "
                          ".jsonld, "
                          ".html, .htm, .xhtml, .mmf, .mm, .txt, .rk, .mxp, .mx2, .xml, .kreml, .grmt)."}
        << Summary(1, 0, 1) << 1;
    // Makes "d/" 33 times over, one folder more than the import goes down.
    QByteArray nested;
    for (int i = 0; i < 33; ++i)
        nested += "d/";
    // The refusal names the 33rd folder, without the slash that chopped(1) takes off, and not the
    // recipe in it. It counts as one refusal whatever the folder holds. The cake one folder down
    // is imported as usual.
    QTest::newRow("folders deeper than 32")
        << Tree{{nested + "pie.json", Pie}, {"d/cake.json", Cake}} << QStringList{"Carrot Cake.des"}
        << QByteArrayList{"source/" + nested.chopped(1)
                          + ": it lies more than 32 folders deep in the folder named, so it was not read."}
        << Summary(1, 0, 1) << 1;
}

void ImportFoldersTest::importsTrees()
{
    QFETCH(Tree, tree);
    QFETCH(QStringList, recipes);
    QFETCH(QByteArrayList, refusals);
    QFETCH(QByteArray, summary);
    QFETCH(int, exitCode);

    // Pipes are left out of what Put() gets, as it would write "<fifo>" into an ordinary file.
    Tree files;
    for (auto entry = tree.begin(); entry != tree.end(); ++entry)
        if (entry.value() != "<fifo>")
            files.insert(entry.key(), entry.value());
    Put(sources_->filePath("source"), files);
    // Comes after Put(), which has made the folder the pipe goes into; mkfifo() makes no parents.
    for (auto entry = tree.begin(); entry != tree.end(); ++entry)
        if (entry.value() == "<fifo>")
            QVERIFY(::mkfifo(QFile::encodeName(sources_->filePath("source/" + entry.key())).constData(), 0600)
                    == 0);
    // A relative path, since the program is to repeat paths as they were given to it.
    const QString source = QDir(recipes_->path()).relativeFilePath(sources_->filePath("source"));
    const Run run = Start({"import", source});

    QByteArray expectedErr;
    // Dropping the last 6 characters takes "source" off the path, because each refusal starts with
    // it. From "../sources-AbCdEf/source" and "source/b.json: ..." comes
    // "../sources-AbCdEf/source/b.json: ...".
    for (const QByteArray& refusal : refusals)
        expectedErr += "larderwick: " + QFile::encodeName(source).chopped(6) + refusal + '\n';
    QCOMPARE(run.Err, expectedErr);
    QVERIFY2(run.Out.endsWith(summary), run.Out.constData());
    // Counts the lines that tell of a saved recipe. The first line has no line break before it, so
    // startsWith() adds 1 for it. The summary also starts with "Imported", but a number follows
    // there and not a quote.
    QCOMPARE(run.Out.count("\nImported \"") + run.Out.startsWith("Imported \""), recipes.size());
    QCOMPARE(run.ExitCode, exitCode);
    QCOMPARE(Recipes(), recipes);
}

// Links are followed, but no folder is read twice: not through a loop, not
// through a second link to it, not when named twice.
void ImportFoldersTest::readsEachFolderOnce_data()
{
    QTest::addColumn<Tree>("tree");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("recipes");

    // From source/sub the target ".." is source itself, so following the link again and again
    // would never come to an end.
    QTest::newRow("a link back to the folder above")
        << Tree{{"source/pie.json", Pie}, {"source/sub/cake.json", Cake}, {"source/sub/up", "<link>.."}}
        << QStringList{"source"} << QStringList{"Apple Pie.des", "Carrot Cake.des"};
    // The target "." is the folder a that holds the link, and b and c lead there too. The one pie
    // can be reached in four ways and has to be counted once.
    QTest::newRow("a link to itself and two links to one folder")
        << Tree{{"source/a/pie.json", Pie},
                {"source/a/self", "<link>."},
                {"source/b", "<link>a"},
                {"source/c", "<link>a"}}
        << QStringList{"source"} << QStringList{"Apple Pie.des"};
    // The folder is met first through the link and then as an argument of its own, so what has
    // been read is remembered across all arguments of a run.
    QTest::newRow("a link to a folder elsewhere, named too")
        << Tree{{"source/pie.json", Pie},
                {"source/more", "<link>../elsewhere"},
                {"elsewhere/cake.json", Cake}}
        << QStringList{"source", "elsewhere"} << QStringList{"Apple Pie.des", "Carrot Cake.des"};
    // The file the link points to lies outside the folder named and is reached through the link
    // alone.
    QTest::newRow("a link to a file") << Tree{{"source/pie.json", "<link>../pie.json"}, {"pie.json", Pie}}
                                      << QStringList{"source"} << QStringList{"Apple Pie.des"};
}

void ImportFoldersTest::readsEachFolderOnce()
{
    QFETCH(Tree, tree);
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, recipes);

    // These trees start at the sources folder itself, so that a row can put files beside "source"
    // for its links to reach.
    Put(sources_->path(), tree);
    QStringList paths{"import"};
    for (const QString& argument : arguments)
        paths.append(sources_->filePath(argument));
    const Run run = Start(paths);
    // A folder passed over because it was read before is not reported.
    QCOMPARE(run.Err, QByteArray());
    // Read twice, the second reading would skip its recipes as duplicates.
    QVERIFY2(run.Out.endsWith(Summary(int(recipes.size()), 0, 0)), run.Out.constData());
    QCOMPARE(run.ExitCode, 0);
    QCOMPARE(Recipes(), recipes);
}

// The recipe folder holds recipe files already: named, or reached from a
// folder named, it is refused rather than read into itself.
void ImportFoldersTest::refusesTheRecipeFolderItself()
{
    // Directions and layout are this file's own, so the comparison at the end would notice if it
    // were written anew.
    const QByteArray pie = Recipe("Apple Pie", "Flour\nApples", "Bake it.", "Dessert");
    Put(recipes_->path(), {{"Apple Pie.des", pie}});
    // The link's target is the absolute path of the recipe folder, which makes a second way to it
    // besides the "." named below.
    Put(sources_->path(), {{"cake.json", Cake}, {"recipes", "<link>" + QFile::encodeName(recipes_->path())}});

    const Run run = Start({"import", ".", sources_->path()});
    const QByteArray reason = ": it is the recipe folder itself; its recipes are in it already.\n";
    // Each refusal gives the path by which the folder was reached, "." or the link's own path, and
    // not the place it leads to.
    QCOMPARE(run.Err,
             "larderwick: ." + reason + "larderwick: " + QFile::encodeName(sources_->path()) + "/recipes"
                 + reason);
    // Both refusals are counted, and the cake lying beside the link is still imported.
    QVERIFY2(run.Out.endsWith(Summary(1, 0, 2)), run.Out.constData());
    QCOMPARE(run.ExitCode, 1);
    QCOMPARE(Recipes(), (QStringList{"Apple Pie.des", "Carrot Cake.des"}));
    QCOMPARE(Held("Apple Pie.des"), pie);
}

// A zip archive's members are read as files of their own, by their names
// and their content; a member's name only ever tells its format and is
// shown in quotes, never taken as a path.
void ImportFoldersTest::importsArchives_data()
{
    using larderwick::formats::ArchiveMember;
    // ARCHIVE in a refusal stands for the path of the archive, which is known only once the row
    // runs.
    QTest::addColumn<QByteArray>("archive");
    QTest::addColumn<bool>("standardInput");
    QTest::addColumn<QStringList>("recipes");
    QTest::addColumn<QByteArrayList>("refusals");
    QTest::addColumn<QByteArray>("summary");

    // "../x" has no extension to tell its format, so its content has to. The last two members are
    // the kind of entry macOS adds to archives; the expected results neither import nor refuse
    // them.
    const QByteArray members = Zip({{"../x", Pie, {}},
                                    {"/etc/cake.html", Page(Cake), {}},
                                    {"pages/bread.json", Bread, {}},
                                    {"pages/bad.json", NotJson, {}},
                                    {"__MACOSX/pages/._bread.json", "\0\5\26\7", {}},
                                    {"pages/.DS_Store", "\0\0\0\1Bud1", {}}});
    QTest::newRow("member names that climb out, and a bad member")
        << members << false << QStringList{"Apple Pie.des", "Banana Bread.bre", "Carrot Cake.des"}
        << QByteArrayList{"ARCHIVE \"pages/bad.json\": " + NotJsonReason} << Summary(3, 0, 1);
    // The same archive without a file name: it has to be known as a zip archive by its content,
    // and messages say "standard input" where a path would stand.
    QTest::newRow("from standard input")
        << members << true << QStringList{"Apple Pie.des", "Banana Bread.bre", "Carrot Cake.des"}
        << QByteArrayList{"standard input \"pages/bad.json\": " + NotJsonReason} << Summary(3, 0, 1);

    const QByteArray inner = Zip({{"cake.json", Cake, {}}});
    // The inner archive's recipes are saved like those beside it, and being an archive adds
    // nothing to the counts.
    QTest::newRow("an archive in an archive")
        << Zip({{"pie.json", Pie, {}}, {"more/inner.zip", inner, {}}}) << false
        << QStringList{"Apple Pie.des", "Carrot Cake.des"} << QByteArrayList{} << Summary(2, 0, 0);
    // Three deep are read; the fourth is refused, whatever it holds.
    const QByteArray third =
        Zip({{"cake.json", Cake, {}}, {"fourth.zip", Zip({{"bread.json", Bread, {}}}), {}}});
    // The file named is the first archive, second.zip the second and third.zip the third, so its
    // cake is still imported. fourth.zip would be the fourth; its bread is left out, and the
    // message lists the members that lead to it.
    QTest::newRow("archives four deep")
        << Zip({{"pie.json", Pie, {}}, {"second.zip", Zip({{"third.zip", third, {}}}), {}}}) << false
        << QStringList{"Apple Pie.des", "Carrot Cake.des"}
        << QByteArrayList{"ARCHIVE \"second.zip\" \"third.zip\" \"fourth.zip\": it is an archive inside 3 "
                          "others; "
                          "archives are read 3 deep at most."}
        << Summary(2, 0, 1);
    // The first 30 bytes still begin like a zip archive, but the directory that closes one is cut
    // off. No member can be named, so the refusal is for the archive as a whole.
    QTest::newRow("a damaged archive")
        << Zip({{"pie.json", Pie, {}}}).first(30) << false << QStringList{}
        << QByteArrayList{"ARCHIVE: It cannot be read as a zip archive: Not a zip "
                          "archive."}
        << Summary(0, 0, 1);
}

void ImportFoldersTest::importsArchives()
{
    QFETCH(QByteArray, archive);
    QFETCH(bool, standardInput);
    QFETCH(QStringList, recipes);
    QFETCH(QByteArrayList, refusals);
    QFETCH(QByteArray, summary);
    // Empty means that Zip() failed, not the import.
    QVERIFY(!archive.isEmpty());

    // Deep in a folder of its own, so that a name climbing out would land
    // somewhere the test looks.
    const QString path = sources_->filePath("a/b/c/recipes.zip");
    // Written for the standard input rows as well, although the program is not told of it there,
    // so that the check of the folders below holds for each row.
    Put(sources_->path(), {{"a/b/c/recipes.zip", archive}});
    const Run run = standardInput ? Start({"import", "-"}, archive) : Start({"import", path});
    QByteArray expectedErr;
    // Taken by value, since replace() changes the text in place. Rows that read standard input
    // hold no ARCHIVE and stay as they are.
    for (QByteArray refusal : refusals)
        expectedErr += "larderwick: " + refusal.replace("ARCHIVE", QFile::encodeName(path)) + '\n';
    QCOMPARE(run.Err, expectedErr);
    QVERIFY2(run.Out.endsWith(summary), run.Out.constData());
    QCOMPARE(run.ExitCode, refusals.isEmpty() ? 0 : 1);
    QCOMPARE(Recipes(), recipes);
    // Nothing was written anywhere but as recipe files in the recipe folder.
    for (const char* folder : {"a/b/c", "a/b", "a"})
        QCOMPARE(QDir(sources_->filePath(folder)).entryList(QDir::Files | QDir::Hidden),
                 qstrcmp(folder, "a/b/c") == 0 ? QStringList{"recipes.zip"} : QStringList{});
    // The recipe folder lies directly in the home, so a member "../x" taken as a path from there
    // would land here. Folders are not listed, as the home has several of its own.
    QCOMPARE(QDir(home_->path()).entryList(QDir::Files | QDir::Hidden), QStringList{});
    QCOMPARE(QDir(sources_->path()).entryList(QDir::Files | QDir::Hidden), QStringList{});
}

// A second import of the same folder finds every recipe in it already.
void ImportFoldersTest::importingTwiceChangesNothing()
{
    Put(sources_->filePath("source"),
        {{"pie.json", Pie},
         {"sub/cake.html", Page(Cake)},
         {"brulee.json", Json("Crème Brûlée", {"Cream", "Sugar"})}});
    // The first import fills the folder; its names and bytes are kept for comparison with what the
    // second one leaves.
    Run run = Start({"import", sources_->filePath("source")});
    QCOMPARE(run.ExitCode, 0);
    const QStringList first = Recipes();
    QCOMPARE(first, (QStringList{"Apple Pie.des", "Carrot Cake.des", "Crème Brûlée.des"}));
    QMap<QString, QByteArray> held;
    for (const QString& name : first)
        held.insert(name, Held(name));

    run = Start({"import", sources_->filePath("source")});
    const QByteArray source = QFile::encodeName(sources_->filePath("source"));
    QCOMPARE(run.Err, QByteArray());
    // All of the output is compared, so the order counts as well: files are read by name,
    // "brulee.json" first and the folder "sub" last. The names in quotes are the recipe's and then
    // the file's that holds it already.
    QCOMPARE(run.Out,
             "Skipped \"Crème Brûlée\" from " + source
                 + "/brulee.json: the same recipe is in \"Crème Brûlée.des\".\n"
                   "Skipped \"Apple Pie\" from "
                 + source
                 + "/pie.json: the same recipe is in \"Apple Pie.des\".\n"
                   "Skipped \"Carrot Cake\" from "
                 + source + "/sub/cake.html: the same recipe is in \"Carrot Cake.des\".\n"
                 + Summary(0, 3, 0));
    // A duplicate skipped is no failure, unlike a refusal.
    QCOMPARE(run.ExitCode, 0);
    QCOMPARE(Recipes(), first);
    for (const QString& name : first)
        QCOMPARE(Held(name), held.value(name));
}

// The same recipe is the same name and ingredients, letter case, accents
// and blanks aside, under the same dish type; --allow-duplicates saves it
// all the same.
void ImportFoldersTest::tellsDuplicates_data()
{
    // SOURCE in the two texts stands for the path of the imported file. There is no column for the
    // exit code: it follows from whether err is empty.
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("allowDuplicates");
    QTest::addColumn<QByteArray>("out");
    QTest::addColumn<QByteArray>("err");
    QTest::addColumn<QStringList>("recipes");

    // The two files tellsDuplicates() puts into the folder first. Rows that save nothing expect
    // this list unchanged.
    const QStringList folder{"Apple Pie.des", "Creme Brulee.des"};
    // The file there is named "Apple  Pie ", with a doubled blank and one at the end, and still
    // matches. Its directions differ from the imported ones, so they play no part.
    QTest::newRow("letter case and blanks")
        << Json("apple PIE", {"flour", "APPLES"}) << false
        << "Skipped \"apple PIE\" from SOURCE: the same recipe is in \"Apple Pie.des\".\n" + Summary(0, 1, 0)
        << QByteArray() << folder;
    QTest::newRow("accents")
        << Json("Crème Brûlée", {"Crème", "Sucre"}) << false
        << "Skipped \"Crème Brûlée\" from SOURCE: the same recipe is in \"Creme Brulee.des\".\n"
            + Summary(0, 1, 0)
        << QByteArray() << folder;
    // The accents that do not count in the comparison do count in the file name, so the second
    // recipe gets a file of its own beside the first.
    QTest::newRow("accents, duplicates allowed")
        << Json("Crème Brûlée", {"Crème", "Sucre"}) << true
        << "Imported \"Crème Brûlée.des\" from SOURCE.\n  The dish type Dessert comes from the category "
           "\"Dessert\".\n"
            + Summary(1, 0, 0)
        << QByteArray() << QStringList{"Apple Pie.des", "Creme Brulee.des", "Crème Brûlée.des"};
    // Name and ingredients are the same, but the category gives another dish type, hence another
    // extension and no clash of names.
    QTest::newRow("another dish type")
        << Json("Apple Pie", {"Flour", "Apples"}, "Breads") << false
        << "Imported \"Apple Pie.bre\" from SOURCE.\n  The dish type Breads comes "
           "from the category \"Breads\".\n"
            + Summary(1, 0, 0)
        << QByteArray() << QStringList{"Apple Pie.bre", "Apple Pie.des", "Creme Brulee.des"};
    // Pears instead of apples make it another recipe, so it is not skipped. It would still need
    // the same file name, and an existing file is kept unless --replace is given.
    QTest::newRow("other ingredients under the name of a file there")
        << Json("Apple Pie", {"Flour", "Pears"}) << false << Summary(0, 0, 1)
        << QByteArray(
               "larderwick: SOURCE: \"Apple Pie.des\" is already in the recipe folder; it was left as it "
               "is and this one was not imported (--replace replaces it).\n")
        << folder;
    // The option lifts the comparison of recipes alone. A file of the same name is still not
    // overwritten.
    QTest::newRow("duplicates allowed under the name of a file there")
        << Json("Apple Pie", {"Flour", "Apples"}) << true << Summary(0, 0, 1)
        << QByteArray(
               "larderwick: SOURCE: \"Apple Pie.des\" is already in the recipe folder; it was left as it "
               "is and this one was not imported (--replace replaces it).\n")
        << folder;
    // Both recipes come in one JSON array. The first has been saved when the second needs its file
    // name, and the message then blames this run and not a file that was there before.
    QTest::newRow("the same name twice in one run, other ingredients")
        << QByteArray("[" + Json("Pear Pie", {"Pears"}) + ", " + Json("Pear Pie", {"Pears", "Sugar"}) + "]")
        << false
        << "Imported \"Pear Pie.des\" from SOURCE.\n  The dish type Dessert comes from the category "
           "\"Dessert\".\n"
            + Summary(1, 0, 1)
        << QByteArray(
               "larderwick: SOURCE: \"Pear Pie.des\" was imported from SOURCE before in this run; this one "
               "was not imported.\n")
        << QStringList{"Apple Pie.des", "Creme Brulee.des", "Pear Pie.des"};
    // Recipes saved earlier in the same run are compared too, so the second is skipped by its
    // content before its file name matters.
    QTest::newRow("the same recipe twice in one run")
        << QByteArray("[" + Json("Pear Pie", {"Pears"}) + ", " + Json("PEAR PIE", {"pears"}) + "]") << false
        << "Imported \"Pear Pie.des\" from SOURCE.\n  The dish type Dessert comes from the category "
           "\"Dessert\".\n"
           "Skipped \"PEAR PIE\" from SOURCE: the same recipe is in \"Pear Pie.des\".\n"
            + Summary(1, 1, 0)
        << QByteArray() << QStringList{"Apple Pie.des", "Creme Brulee.des", "Pear Pie.des"};
}

void ImportFoldersTest::tellsDuplicates()
{
    QFETCH(QByteArray, json);
    QFETCH(bool, allowDuplicates);
    QFETCH(QByteArray, out);
    QFETCH(QByteArray, err);
    QFETCH(QStringList, recipes);

    // The extra blanks and the tab are in the stored files, so the comparison has to even out both
    // sides and not just the imported one.
    Put(recipes_->path(),
        {{"Apple Pie.des", Recipe("Apple  Pie ", "Flour \n\tApples", "My own way", "Dessert")},
         {"Creme Brulee.des", Recipe("Creme Brulee", "Creme\nSucre", "Burn it", "Dessert")}});
    Put(sources_->path(), {{"recipe.json", json}});
    QStringList arguments{"import", sources_->filePath("recipe.json")};
    // Position 1 is right after "import" and before the path.
    if (allowDuplicates)
        arguments.insert(1, "--allow-duplicates");
    const Run run = Start(arguments);
    const QByteArray source = QFile::encodeName(sources_->filePath("recipe.json"));
    // Replaces in a copy, as err is looked at again for the exit code.
    QCOMPARE(run.Err, QByteArray(err).replace("SOURCE", source));
    QCOMPARE(run.Out, QByteArray(out).replace("SOURCE", source));
    QCOMPARE(run.ExitCode, err.isEmpty() ? 0 : 1);
    QCOMPARE(Recipes(), recipes);
    // In no row may the file that was there first be touched, not even where the import wanted its
    // name.
    QCOMPARE(Held("Apple Pie.des"), Recipe("Apple  Pie ", "Flour \n\tApples", "My own way", "Dessert"));
}

// The progress line goes to standard error when it is a terminal and the
// work has taken more than a second, here waiting on standard input; it
// is gone before the program ends. Standard error that is no terminal, in
// a run as long, never gets it.
void ImportFoldersTest::progressOnlyOnATerminal()
{
    // Opens a pseudo-terminal: the program gets one end as its standard error, and the test reads
    // from this end what a user would see. O_NOCTTY keeps it from becoming the test's own
    // controlling terminal.
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    QVERIFY(master >= 0);
    // Closes it on each way out, including a QVERIFY that fails below.
    const auto closeMaster = qScopeGuard([&] { ::close(master); });
    // Both calls have to succeed before the other end can be opened.
    QVERIFY(::grantpt(master) == 0 && ::unlockpt(master) == 0);
    // Without this, reading would block as soon as the program has nothing new on the screen.
    QVERIFY(::fcntl(master, F_SETFL, O_NONBLOCK) == 0);
    const QString terminal = QString::fromLocal8Bit(::ptsname(master));

    QProcess piped;
    QProcess onTerminal;
    for (QProcess* program : {&piped, &onTerminal}) {
        program->setWorkingDirectory(recipes_->path());
        program->setProcessEnvironment(Environment());
    }
    // Has to be set before start(). Standard output stays a pipe, so the results can be read apart
    // from the progress line.
    onTerminal.setStandardErrorFile(terminal);
    // Started first and given no input yet, this run waits at least as long as the one on the
    // terminal. Its empty standard error therefore cannot come from having ended too soon.
    piped.start(LARDERWICK_PROGRAM, {"import", "-"});
    onTerminal.start(LARDERWICK_PROGRAM, {"import", "-"});
    QVERIFY(piped.waitForStarted() && onTerminal.waitForStarted());

    QByteArray screen;
    // Takes what has arrived since the last call and returns all of it so far, so that a text
    // split over two reads is still found.
    const auto readScreen = [&] {
        char buffer[4096];
        for (ssize_t got; (got = ::read(master, buffer, sizeof buffer)) > 0;)
            screen.append(buffer, got);
        return screen;
    };
    QTRY_VERIFY_WITH_TIMEOUT(readScreen().contains("\rImporting: 0 files read, 0 imported"), 20000);
    for (QProcess* program : {&piped, &onTerminal}) {
        // Both programs save into the same recipe folder. Given the same recipe, the later one
        // would skip it as a duplicate, so each gets its own.
        program->write(program == &piped ? Cake : Pie);
        program->closeWriteChannel();
        QVERIFY(program->waitForFinished());
        QCOMPARE(program->exitCode(), 0);
    }
    // Fetches what was written between the last look and the program's end, the clearing of the
    // line among it.
    readScreen();
    const QByteArray summary =
        "Imported \"Apple Pie.des\" from standard input.\n  The dish type Dessert comes from "
        "the category \"Dessert\".\n";
    QVERIFY2(onTerminal.readAllStandardOutput().startsWith(summary), screen.constData());
    // Cleared last, with nothing after it.
    QVERIFY2(screen.endsWith("\r\x1b[K"), screen.constData());
    QCOMPARE(piped.readAllStandardError(), QByteArray());
    QVERIFY(piped.readAllStandardOutput().endsWith("refused 0.\n"));
}

// duplicates: groups of likely duplicates, each with what differs; the
// same content twice in one group only.
void ImportFoldersTest::listsDuplicates_data()
{
    QTest::addColumn<Tree>("folder");
    QTest::addColumn<QByteArray>("out");

    const QByteArray pie = Recipe("Apple Pie", "Flour\nApples", "Bake", "Dessert");
    // The two pies share just the flour, which is not enough. The last two recipes have no
    // ingredients at all, and that does not make them alike.
    QTest::newRow("nothing alike") << Tree{{"Apple Pie.des", pie},
                                           {"Pear Pie.des",
                                            Recipe("Pear Pie", "Flour\nPears", "Bake", "Dessert")},
                                           {"Empty.des", Recipe("Empty", "", "", "Dessert")},
                                           {"Blank.des", Recipe("Blank", "", "x", "Dessert")}}
                                   << QByteArray();
    // Apple Pie.des appears in two groups, once for its ingredients and once for its name. An
    // empty line parts the groups, and each file is shown with a tab between file name and recipe
    // name.
    QTest::newRow("same ingredients under other names")
        << Tree{{"Apple Pie.des", pie},
                {"Grandma's Pie.des", Recipe("Grandma's Pie", "flour\n apples", "Bake", "Dessert")},
                {"Apple Pie.bre", Recipe("Apple Pie", "Flour\nApples", "Bake", "Breads")},
                {"Pear Pie.des", Recipe("Pear Pie", "Flour\nPears", "Bake", "Dessert")}}
        << QByteArray(
               "Same ingredients under other names (the names differ; the ingredients differ only in letter "
               "case, accents or blanks):\n"
               "  Apple Pie.des\tApple Pie\n"
               "  Grandma's Pie.des\tGrandma's Pie\n"
               "\n"
               "Same name under other dish types (only the dish types differ):\n"
               "  Apple Pie.bre\tApple Pie\n"
               "  Apple Pie.des\tApple Pie\n");
    // The byte C4 is an A with diaeresis in the recipe file's code page and is printed as the
    // UTF-8 bytes C3 84. With the accent dropped the name equals the others. The heading adds up
    // what differs anywhere in the group.
    QTest::newRow("same name under other dish types")
        << Tree{{"Apple Pie.des", pie},
                {"apple pie.ent", Recipe("apple pie", "Apples\nPastry", "Bake", "Entrees")},
                {"Apple Pie.dri", Recipe("\xC4pple Pie", "Apple juice", "Pour", "Drinks")}}
        << QByteArray(
               "Same name under other dish types (the names differ only in letter case, accents or blanks; "
               "the ingredients differ; the directions differ):\n"
               "  Apple Pie.des\tApple Pie\n"
               "  Apple Pie.dri\t\xC3\x84pple Pie\n"
               "  apple pie.ent\tapple pie\n");
    // Covers several ways of marking a conflict copy in a file name. The original heads its group
    // and the copies follow by name. One copy that differs is enough for the heading to say so, as
    // the one with sugar does. The plum pie has no original beside it and is not listed.
    QTest::newRow("conflict copies of sync tools")
        << Tree{{"Apple Pie.des", pie},
                {"Apple Pie.sync-conflict-20261220-101010-ABCDEF.des",
                 Recipe("Apple Pie", "Flour\nApples\nSugar", "Bake", "Dessert")},
                {"Apple Pie (conflicted copy).des", pie},
                {"Apple Pie (Anna's conflicted copy 2026-12-20).des", pie},
                {"Pear Pie.des", Recipe("Pear Pie", "Pears", "Bake", "Dessert")},
                {"Pear Pie (conflicted copy 2026-12-20 101010).des",
                 Recipe("Pear Pie", "Pears", "Bake well", "Dessert")},
                {"Pear Pie_conflict-20261220-101010.des", Recipe("Pear Pie", "Pears", "Bake", "Dessert")},
                {"Pear Pie (SFConflict anna@example.org 2026-12-20-10-10-10).des",
                 Recipe("Pear Pie", "Pears", "Bake", "Dessert")},
                {"Plum Pie.sync-conflict-20261220-101010-ABCDEF.des",
                 Recipe("Plum Pie", "Plums", "Bake", "Dessert")}}
        << QByteArray("Conflict copies beside their original (the ingredients differ):\n"
                      "  Apple Pie.des\tApple Pie\n"
                      "  Apple Pie (Anna's conflicted copy 2026-12-20).des\tApple Pie\n"
                      "  Apple Pie (conflicted copy).des\tApple Pie\n"
                      "  Apple Pie.sync-conflict-20261220-101010-ABCDEF.des\tApple Pie\n"
                      "\n"
                      "Conflict copies beside their original (the directions differ):\n"
                      "  Pear Pie.des\tPear Pie\n"
                      "  Pear Pie (conflicted copy 2026-12-20 101010).des\tPear Pie\n"
                      "  Pear Pie (SFConflict anna@example.org 2026-12-20-10-10-10).des\tPear Pie\n"
                      "  Pear Pie_conflict-20261220-101010.des\tPear Pie\n");
}

void ImportFoldersTest::listsDuplicates()
{
    QFETCH(Tree, folder);
    QFETCH(QByteArray, out);
    Put(recipes_->path(), folder);
    const Run run = Start({"duplicates"});
    QCOMPARE(run.Err, QByteArray());
    QCOMPARE(run.Out, out);
    QCOMPARE(run.ExitCode, 0);
    // The subcommand reports and removes nothing, so there are as many files as before.
    QCOMPARE(Recipes().size(), folder.size());
}

// A file that is no recipe is told, exit status 1, and the rest are still
// compared.
void ImportFoldersTest::duplicatesTellsAFileItCannotRead()
{
    Put(recipes_->path(),
        {{"Apple Pie.des", Recipe("Apple Pie", "Flour", "Bake", "Dessert")},
         {"Notes.des", "just one line"},
         {"apple pie.bre", Recipe("apple pie", "Flour", "Bake", "Breads")}});
    const Run run = Start({"duplicates"});
    // Exactly one line about the file, starting with its name in quotes. The wording of the reason
    // is left open here.
    QVERIFY2(run.Err.startsWith("larderwick: \"Notes.des\" ") && run.Err.count('\n') == 1,
             run.Err.constData());
    // The two readable files are still compared. Letter case does not count in the order, so .bre
    // comes before .des.
    QCOMPARE(run.Out,
             "Same name under other dish types (the names differ only in letter case, accents or blanks):\n"
             "  apple pie.bre\tapple pie\n"
             "  Apple Pie.des\tApple Pie\n");
    QCOMPARE(run.ExitCode, 1);
}

// Gives the test an application object but no GUI, so it runs where there is no display, like the
// program it starts.
QTEST_GUILESS_MAIN(ImportFoldersTest)
#include "tst_import_folders.moc"
