// Paprika and Cooklang through the built program, as a user meets them:
// export a recipe folder, import what came out into another, and import
// other programs' files, whole and damaged.
#include "Archive.h"
#include "Formats.h"
#include "ProgramRun.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace larderwick;
using namespace larderwick::formats;
using namespace Qt::StringLiterals;

using Folder = QMap<QString, QByteArray>;

namespace {

// An empty item still takes its CR LF, so Recipe("Bare Toast", "", "", "Breads") is "Bare
// Toast\r\n\r\n\r\nBreads\r\n". Lines within an item are parted by a bare LF.
QByteArray Recipe(const QByteArray& name, const QByteArray& ingredients, const QByteArray& directions,
                  const QByteArray& type)
{
    return name + "\r\n" + ingredients + "\r\n" + directions + "\r\n" + type + "\r\n";
}

// Recipes whose lines are tidy come back byte for byte; the untidy one
// comes back tidied, as every export but JSON's tidies.
struct Recipes {
    Folder Before;
    Folder After;
};

Recipes Collection()
{
    Recipes recipes;
    // An empty `back` means the file returns unchanged; real recipe bytes are never empty, as four
    // CR LFs are in them.
    const auto add = [&](const QString& file, const QByteArray& bytes, const QByteArray& back = {}) {
        recipes.Before.insert(file, bytes);
        recipes.After.insert(file, back.isEmpty() ? bytes : back);
    };
    add(u"Apple Pie.des"_s,
        Recipe("Apple Pie", "6 apples\n1 1/2 cups sugar\n1 crust", "Peel.\nBake.", "Dessert"));
    // Literals are split where the character after an escape would be read as one more hex digit,
    // as in "\xE9e". The bytes 0x80, 0x93, 0x94 and 0x96 mean other characters in Windows-1252
    // than in Latin-1, so a mix-up of the two shows here.
    add(u"Crème Brûlée.des"_s,
        Recipe("Cr\xE8me Br\xFBl\xE9"
               "e",
               "2 cups cr\xE8me fra\xEE"
               "che\n\xBD tsp vanilla",
               "Bake at 150 \xB0"
               "C \x96 no more.\n\x93"
               "Burn\x94 the sugar \x80"
               "2.",
               "Dessert"));
    // Plain text full of what Cooklang reads as markup: ingredient, cookware, timer, comment,
    // section, metadata and escape. It must come back as the same text, so the export has to keep
    // it from being read as markup.
    add(u"Mail @ Home.dri"_s,
        Recipe("Mail @ Home", "@gin{2%oz}\n#1 tonic -- cold",
               "Stir ~{1%minute} -- then #serve.\n= Not a section\n"
               ">> not: metadata\n[- not a comment -] \\@ \\\\",
               "Drinks"));
    add(u"Bare Toast.bre"_s, Recipe("Bare Toast", "", "", "Breads"));
    // Runs of blanks become one space, lines are trimmed at both ends and empty lines dropped:
    // "\t2  leeks" becomes "2 leeks".
    add(u"Loose Lines.veg"_s,
        Recipe("  Loose   Lines ", " 1 carrot \n\n\t2  leeks", "\nChop.\n\n  Stew.\t ", "Vegetable"),
        Recipe("Loose Lines", "1 carrot\n2 leeks", "Chop.\nStew.", "Vegetable"));
    return recipes;
}

} // namespace

// Runs the built program once or twice per case and judges it by exit code, output and the files
// left behind. Put lays out the input, Start runs the program in one of the folders under `work_`,
// and Contents reads the result back for comparison. The folders are new for each case, so no case
// sees another's recipes.
class AppFormatsCliTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void exportThenImport_data();
    void exportThenImport();
    void importsOtherProgramsFiles();
    void importsCookbookFolders();
    void importsPaprikaArchiveWithPhotos();

private:
    using Run = clitest::Run;
    Run Start(const QString& folder, const QStringList& arguments);
    static void Put(const QString& folder, const Folder& files);
    static Folder Contents(const QString& folder);

    std::unique_ptr<QTemporaryDir> home_;
    // Holds "from" (recipes to export), "to" (where imports land), "files" (archives and other
    // sources) and "data" (the program's own data folder).
    std::unique_ptr<QTemporaryDir> work_;
};

// Qt Test calls this before each test function and each data row; replacing the pointers deletes
// the former folders with their contents.
void AppFormatsCliTest::init()
{
    home_ = std::make_unique<QTemporaryDir>();
    work_ = std::make_unique<QTemporaryDir>();
    QVERIFY(home_->isValid() && work_->isValid());
    for (const char* folder : {"from", "to", "files", "data"})
        QVERIFY(QDir(work_->path()).mkpath(QLatin1StringView(folder)));
}

// The program works on its current folder, so `folder`, a name under `work_`, picks the recipe
// folder that is exported from or imported into. A run that hangs or crashes comes back with exit
// code -1 and empty output, so an empty `Err` alone proves nothing: the exit code has to be
// checked too.
AppFormatsCliTest::Run AppFormatsCliTest::Start(const QString& folder, const QStringList& arguments)
{
    QProcessEnvironment environment = clitest::WithoutDisplay(home_->path());
    environment.insert("XDG_CONFIG_HOME", home_->filePath("config"));
    environment.insert("XDG_DATA_HOME", work_->filePath("data"));
    environment.insert("LC_ALL", "C.UTF-8");
    QProcess program;
    program.setWorkingDirectory(work_->filePath(folder));
    program.setProcessEnvironment(environment);
    program.start(LARDERWICK_PROGRAM, arguments);
    // With standard input closed, a program that reads it gets end of file instead of waiting
    // until Finish gives up.
    program.closeWriteChannel();
    return clitest::Finish(program);
}

// `folder` must exist already, and NewOnly refuses a name that is taken. A failed check returns
// from Put alone: the test is marked failed, yet the caller goes on.
void AppFormatsCliTest::Put(const QString& folder, const Folder& files)
{
    for (auto file = files.begin(); file != files.end(); ++file) {
        QFile out(folder + u'/' + file.key());
        QVERIFY(out.open(QIODevice::NewOnly));
        QCOMPARE(out.write(file.value()), file.value().size());
    }
}

// Hidden files are listed too, so a leftover temporary file makes a comparison fail; subfolders
// are not looked at. The map sorts by name, which makes results independent of the order on disk.
Folder AppFormatsCliTest::Contents(const QString& folder)
{
    Folder found;
    for (const QFileInfo& entry : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden)) {
        QFile file(entry.filePath());
        found.insert(entry.fileName(), file.open(QIODevice::ReadOnly) ? file.readAll() : "<unreadable>");
    }
    return found;
}

void AppFormatsCliTest::exportThenImport_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<bool>("toStandardOutput");
    QTest::addColumn<bool>("unpacked");
    QTest::newRow("paprika, to a file") << u"paprika"_s << false << false;
    QTest::newRow("paprika, to standard output") << u"paprika"_s << true << false;
    QTest::newRow("cooklang, to a file, imported as it is") << u"cooklang"_s << false << false;
    QTest::newRow("cooklang, to a file, unpacked") << u"cooklang"_s << false << true;
}

// Each recipe exported comes back to the same recipe file.
void AppFormatsCliTest::exportThenImport()
{
    QFETCH(QString, format);
    QFETCH(bool, toStandardOutput);
    QFETCH(bool, unpacked);
    const Recipes recipes = Collection();
    Put(work_->filePath(u"from"_s), recipes.Before);
    const QString archive =
        work_->filePath(u"files/export."_s + (format == "paprika"_L1 ? "paprikarecipes"_L1 : "zip"_L1));
    Run run = Start(u"from"_s,
                    toStandardOutput ? QStringList{u"export"_s, u"-f"_s, format}
                                     : QStringList{u"export"_s, u"--format"_s, format, u"-o"_s, archive});
    QCOMPARE(run.Err, QByteArray());
    QCOMPARE(run.ExitCode, 0);
    // Standard output is then the archive itself, so there is no message to compare; it is saved
    // under the same name for the import.
    if (toStandardOutput) {
        QFile out(archive);
        QVERIFY(out.open(QIODevice::NewOnly));
        out.write(run.Out);
    } else {
        QCOMPARE(run.Out, "Exported 5 recipes to " + QFile::encodeName(archive) + ".\n");
    }

    // Either archive is imported as it is; Cooklang's is also a folder of
    // .cook files once unpacked, which the user imports.
    QStringList sources{archive};
    if (unpacked) {
        // The archive must go from the list, or its recipes would be imported a second time beside
        // the members.
        sources.clear();
        QFile file(archive);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const Outcome<qsizetype> read =
            ForEachZipMember(file.readAll(), DefaultArchiveLimits, [&](const ArchiveMember& member) {
                Put(work_->filePath(u"files"_s), {{member.Name, member.Bytes}});
                sources.append(work_->filePath(u"files/"_s + member.Name));
                return true;
            });
        QVERIFY2(read.Ok(), qPrintable(read.Reason()));
        QCOMPARE(sources.size(), 5);
    }
    run = Start(u"to"_s, QStringList{u"import"_s} + sources);
    QCOMPARE(run.Err, QByteArray());
    QCOMPARE(run.ExitCode, 0);
    QVERIFY(run.Out.endsWith("Imported 5 recipes, skipped 0 as duplicates, refused 0.\n"));
    const Folder imported = Contents(work_->filePath(u"to"_s));
    QCOMPARE(imported.keys(), recipes.After.keys());
    for (auto file = recipes.After.begin(); file != recipes.After.end(); ++file)
        QCOMPARE(imported.value(file.key()), file.value());
}

// Files as Paprika and a Cooklang editor write them, with one damaged
// beside them: its one-line reason, the others imported.
void AppFormatsCliTest::importsOtherProgramsFiles()
{
    // One recipe as gzipped JSON. The blank line in the directions and the servings give the
    // import something to work on: the recipe file gets "Mix.\nBake.\nServes: 4".
    const auto paprika = [](const QString& name, const QString& ingredients, const QStringList& categories) {
        return Gzip(QJsonDocument(QJsonObject{{u"name"_s, name},
                                              {u"ingredients"_s, ingredients},
                                              {u"directions"_s, u"Mix.\n\nBake."_s},
                                              {u"categories"_s, QJsonArray::fromStringList(categories)},
                                              {u"servings"_s, u"4 servings"_s},
                                              {u"photo_data"_s, QJsonValue::Null}})
                        .toJson());
    };
    // One member that imports, one whose category "Summer" is no dish type, and one cut to 20
    // bytes, which leaves the ten-byte gzip header and the start of the data.
    const Outcome<QByteArray> archive =
        WriteZip({{u"Scones.paprikarecipe"_s, paprika(u"Scones"_s, u"2 cups flour"_s, {u"Breads"_s}), {}},
                  {u"Soda.paprikarecipe"_s, paprika(u"Soda"_s, u"water"_s, {u"Summer"_s}), {}},
                  {u"Broken.paprikarecipe"_s, paprika(u"Broken"_s, u"x"_s, {}).first(20), {}}});
    QVERIFY(archive.Ok());
    const Outcome<QByteArray> cut = WriteZip({{u"Cut.paprikarecipe"_s, paprika(u"Cut"_s, u"x"_s, {}), {}}});
    const QString files = work_->filePath(u"files"_s);
    // A zip's end record takes at least 22 bytes and comes last, so dropping 30 bytes removes it
    // and the whole file fails, not just a member. The Cooklang file has no ingredient list of its
    // own: the import makes "2 sea bass" from `@sea bass{2}` in the step.
    Put(files,
        {{u"Collection.paprikarecipes"_s, archive.Value()},
         {u"Cut short.paprikarecipes"_s, cut.Value().first(cut.Value().size() - 30)},
         {u"Sea Bass.cook"_s, ">> course: main\n\nRoast the @sea bass{2} on a #tray{} for ~{20%minutes}.\n"},
         {u"Lemonade.paprikarecipe"_s, paprika(u"Lemonade"_s, u"3 lemons"_s, {u"Summer"_s})}});

    Run run = Start(u"to"_s,
                    {u"import"_s, files + u"/Collection.paprikarecipes"_s,
                     files + u"/Cut short.paprikarecipes"_s, files + u"/Sea Bass.cook"_s});
    QCOMPARE(run.ExitCode, 1);
    const QByteArray shown = QFile::encodeName(files);
    // All of standard error is compared, so the order counts too: files as given, members as they
    // lie in the archive.
    QCOMPARE(
        run.Err,
        "larderwick: " + shown
            + "/Collection.paprikarecipes: \"Soda\" says no dish type this program knows; give --type "
              "with one of Appetizer, Breads, Dessert, Drinks, Entrees, Ethnic, Side Dish, Vegetable. It "
              "was not imported.\n"
              "larderwick: "
            + shown
            + "/Collection.paprikarecipes: The archive's member \"Broken.paprikarecipe\" cannot be "
              "read: the gzip stream is cut short. It was not imported.\n"
              "larderwick: "
            + shown
            + "/Cut short.paprikarecipes: The Paprika archive was not read: it cannot be read as a "
              "zip archive: Not a zip archive.\n");
    const Folder first{
        {u"Scones.bre"_s, Recipe("Scones", "2 cups flour", "Mix.\nBake.\nServes: 4", "Breads")},
        {u"Sea Bass.ent"_s,
         Recipe("Sea Bass", "2 sea bass", "Roast the sea bass on a tray for 20 minutes.", "Entrees")}};
    QCOMPARE(Contents(work_->filePath(u"to"_s)), first);

    // The type given where the file's categories name none.
    run = Start(u"to"_s, {u"import"_s, u"--type"_s, u"dri"_s, files + u"/Lemonade.paprikarecipe"_s});
    QCOMPARE(run.Err, QByteArray());
    QCOMPARE(run.ExitCode, 0);
    Folder second = first;
    second.insert(u"Lemonade.dri"_s, Recipe("Lemonade", "3 lemons", "Mix.\nBake.\nServes: 4", "Drinks"));
    QCOMPARE(Contents(work_->filePath(u"to"_s)), second);
}

// A cookbook app's folder of recipes, a folder each with its recipe.json
// and photos beside it: the recipes imported, the photos passed over.
void AppFormatsCliTest::importsCookbookFolders()
{
    const QString cookbook = work_->filePath(u"files/Recipes"_s);
    for (const char* recipe : {"Apple Crumble", "Spaghetti Carbonara"})
        QVERIFY(QDir(cookbook).mkpath(QLatin1StringView(recipe)));
    const auto fixture = [](const char* name) {
        QFile file(QStringLiteral(LARDERWICK_FORMATS_FIXTURES "/") + QLatin1StringView(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    // The length is given because the bytes hold NULs, at the first of which a plain C string
    // would end after four bytes. Twelve counts the eleven written bytes and the literal's closing
    // NUL.
    const QByteArray photo("\xFF\xD8\xFF\xE0\0\x10JFIF\0", 12);
    Put(cookbook + u"/Apple Crumble"_s,
        {{u"recipe.json"_s, fixture("nextcloud-recipe.json")},
         {u"full.jpg"_s, photo},
         {u"thumb.jpg"_s, photo},
         {u"thumb16.jpg"_s, photo}});
    Put(cookbook + u"/Spaghetti Carbonara"_s, {{u"recipe.json"_s, fixture("nextcloud-keywords.json")}});

    const Run run = Start(u"to"_s, {u"import"_s, cookbook});
    QCOMPARE(run.Err, QByteArray());
    QCOMPARE(run.ExitCode, 0);
    QVERIFY(run.Out.endsWith("Imported 2 recipes, skipped 0 as duplicates, refused 0.\n"));
    QCOMPARE(Contents(work_->filePath(u"to"_s)).keys(),
             (QStringList{u"Apple Crumble.des"_s, u"Spaghetti Carbonara.ent"_s}));
}

// Paprika keeps each recipe's photo in its JSON, so an archive of a few
// dozen recipes is larger than a file an import reads whole: it is read
// a member at a time.
void AppFormatsCliTest::importsPaprikaArchiveWithPhotos()
{
    // Photos deflate poorly: bytes that do not repeat, as base64.
    QByteArray noise(384 << 10, Qt::Uninitialized);
    // A fixed start gives the same bytes on each run; it must not be zero, from which shifts and
    // XORs never get away.
    quint32 state = 2463534242u;
    for (char& byte : noise) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        byte = char(state);
    }
    // Base64 makes 524288 characters of the 393216 noise bytes, and deflate can win back little
    // more than that growth. Each recipe is gzipped by itself, so the photo they share is stored
    // anew each time: 48 members of some 384 KiB come to about 18 MiB.
    QList<ArchiveMember> members;
    for (int i = 1; i <= 48; ++i) {
        const QString name = u"Tart %1"_s.arg(i);
        members.append(
            {name + u".paprikarecipe"_s,
             Gzip(QJsonDocument(QJsonObject{{u"name"_s, name},
                                            {u"ingredients"_s, u"1 crust\n4 pears"_s},
                                            {u"directions"_s, u"Bake."_s},
                                            {u"categories"_s, QJsonArray{u"Dessert"_s}},
                                            {u"photo_data"_s, QString::fromLatin1(noise.toBase64())}})
                      .toJson(QJsonDocument::Compact)),
             {}});
    }
    const Outcome<QByteArray> archive = WriteZip(members);
    QVERIFY(archive.Ok());
    // Without this the archive could fall under the limit for files read whole, and the test would
    // pass without reaching the member-by-member path.
    QVERIFY(archive.Value().size() > MaxImportBytes);
    const QString files = work_->filePath(u"files"_s);
    Put(files, {{u"With photos.paprikarecipes"_s, archive.Value()}});

    const Run run = Start(u"to"_s, {u"import"_s, files + u"/With photos.paprikarecipes"_s});
    QCOMPARE(run.Err, QByteArray());
    QCOMPARE(run.ExitCode, 0);
    QVERIFY(run.Out.endsWith("Imported 48 recipes, skipped 0 as duplicates, refused 0.\n"));
    const Folder imported = Contents(work_->filePath(u"to"_s));
    QCOMPARE(imported.size(), 48);
    // The last of the 48 stands for the rest; `photo_data` leaves no trace in the recipe file.
    QCOMPARE(imported.value(u"Tart 48.des"_s), Recipe("Tart 48", "1 crust\n4 pears", "Bake.", "Dessert"));
}

QTEST_GUILESS_MAIN(AppFormatsCliTest)
#include "tst_appformats_cli.moc"
