// `import` run in this process, so the disk's answers can be chosen: every
// recipe is synced before it takes its name, the folder is flushed once
// for the whole run, and a folder the disk will not flush is told and
// fails the run rather than being reported as a success. Saves run side by
// side, and what each came to is told in the import's order all the same.
#include "Cli.h"
#include "FileNames.h"
#include "SyncFault.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>

#include <dirent.h>

using namespace Qt::StringLiterals;
using larderwick::testing::SyncFault;
using larderwick::testing::SyncFaultOnOne;
using larderwick::testing::SyncLog;

namespace {

// Three recipes in schema.org JSON-LD, as recipe sites give them.
const QByteArray Source =
    "[\n"
    " {\"@type\": \"Recipe\", \"name\": \"Pear Tart\", \"recipeCategory\": \"Dessert\",\n"
    "  \"recipeIngredient\": [\"4 pears\"], \"recipeInstructions\": \"Bake.\"},\n"
    " {\"@type\": \"Recipe\", \"name\": \"Barley Bread\", \"recipeCategory\": \"Bread\",\n"
    "  \"recipeIngredient\": [\"3 cups flour\"], \"recipeInstructions\": \"Knead.\"},\n"
    " {\"@type\": \"Recipe\", \"name\": \"Leek Soup\", \"recipeCategory\": \"Vegetable\",\n"
    "  \"recipeIngredient\": [\"2 leeks\"], \"recipeInstructions\": \"Simmer.\"}\n"
    "]\n";

const char* const Saved[] = {"Pear Tart.des", "Barley Bread.bre", "Leek Soup.veg"};

struct Run {
    int Code = -1;
    QByteArray Out;
    QByteArray Err;
};

QByteArray Contents(std::FILE* stream)
{
    std::fflush(stream);
    std::rewind(stream);
    QByteArray bytes;
    char buffer[4096];
    for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, stream)) > 0;)
        bytes.append(buffer, qsizetype(got));
    return bytes;
}

enum class Streams { Two, One };

// `larderwick import FILE` in `folder`; with `Streams::One`, standard error
// goes where standard output does, so that Out holds every line in the
// order told.
Run Import(const QString& folder, const QByteArray& file, Streams streams = Streams::Two)
{
    Run run;
    const QString startedIn = QDir::currentPath();
    if (!QDir::setCurrent(folder))
        return run;
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> out(std::tmpfile(), &std::fclose);
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> err(std::tmpfile(), &std::fclose);
    std::FILE* const errors = streams == Streams::One ? out.get() : err.get();
    const char* argv[] = {"import", file.constData()};
    for (const larderwick::cli::Subcommand& subcommand : larderwick::cli::Subcommands())
        if (subcommand.Name == "import")
            run.Code = subcommand.Run(2, argv, out.get(), errors);
    run.Out = Contents(out.get());
    run.Err = Contents(err.get());
    QDir::setCurrent(startedIn);
    return run;
}

// A record of this program's own export: its items, and its file's name,
// empty where it gives none. It says nothing of where a recipe came from,
// so no note is told beside it.
QByteArray Own(const char* name, const char* type, const char* ingredients, const char* fileName = "")
{
    return QByteArray(" {\"@context\": [\"https://schema.org\", {\"larderwick\": "
                      "\"https://larderwick.org/ns#\", \"larderwick:record\": {\"@type\": \"@json\"}}], "
                      "\"@type\": \"Recipe\", \"larderwick:record\": {\"name\": \"")
        + name + "\", \"ingredients\": \"" + ingredients + "\", \"directions\": \"Cook.\", \"typeOfDish\": \""
        + type + "\", \"fileName\": \"" + fileName + "\"}}";
}

// The names of the folder's entries, hidden ones too, as their bytes.
QList<QByteArray> Entries(const QString& folder)
{
    QList<QByteArray> names;
    DIR* stream = ::opendir(QFile::encodeName(folder).constData());
    if (!stream)
        return {"(unreadable)"};
    while (const dirent* entry = ::readdir(stream))
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            names << entry->d_name;
    ::closedir(stream);
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

class ImportSavesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void eachFileSyncedTheFolderOnce();
    void folderThatCannotBeFlushedFailsTheRun();
    void failedSaveToldInItsPlace_data();
    void failedSaveToldInItsPlace();
    void laterRecipeMeetingASaveAsBefore_data();
    void laterRecipeMeetingASaveAsBefore();

private:
    std::unique_ptr<QTemporaryDir> folder_;
    std::unique_ptr<QTemporaryDir> sources_;
    QByteArray source_;
};

void ImportSavesTest::init()
{
    folder_ = std::make_unique<QTemporaryDir>();
    sources_ = std::make_unique<QTemporaryDir>();
    QVERIFY(folder_->isValid() && sources_->isValid());
    source_ = QFile::encodeName(sources_->filePath(u"recipes.json"_s));
    QFile file(QFile::decodeName(source_));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(Source), Source.size());
}

// A name that is not UTF-8 is beyond QDir, so the folder is emptied by
// its bytes.
void ImportSavesTest::cleanup()
{
    for (const QByteArray& name : Entries(folder_->path()))
        ::unlink(QFile::encodeName(folder_->path()) + '/' + name);
}

void ImportSavesTest::eachFileSyncedTheFolderOnce()
{
    const SyncLog log;
    const Run run = Import(folder_->path(), source_);
    QCOMPARE(run.Err, QByteArray());
    QCOMPARE(run.Code, 0);
    QVERIFY2(run.Out.endsWith("Imported 3 recipes, skipped 0 as duplicates, refused 0.\n"),
             run.Out.constData());
    for (const char* name : Saved)
        QCOMPARE(log.TimesSynced(QFile::encodeName(folder_->filePath(QString::fromUtf8(name))).constData()),
                 1);
    QCOMPARE(log.FoldersSynced(), 1);
    QCOMPARE(log.TimesSynced(QFile::encodeName(folder_->path()).constData()), 1);
}

void ImportSavesTest::folderThatCannotBeFlushedFailsTheRun()
{
    const SyncFault fault(SyncFault::Target::Folder);
    const Run run = Import(folder_->path(), source_);
    QCOMPARE(run.Code, 1);
    QCOMPARE(
        run.Err,
        u"larderwick: The recipe folder \"%1\" could not be flushed to disk (Input/output error), so the "
        "recipes just saved in it may not survive a power cut.\n"_s.arg(folder_->path())
            .toUtf8());
    // The recipes are in place all the same, and said to be.
    QVERIFY2(run.Out.endsWith("Imported 3 recipes, skipped 0 as duplicates, refused 0.\n"),
             run.Out.constData());
    for (const char* name : Saved)
        QVERIFY(QFile::exists(folder_->filePath(QString::fromUtf8(name))));
}

// A save that fails among others is told in its place, however soon it
// fails: the saves begun before it wait for it to fail, and are still told
// first, and so is what was refused or skipped around them. The others are
// in place, and nothing else is left in the folder.
void ImportSavesTest::failedSaveToldInItsPlace_data()
{
    QTest::addColumn<QByteArray>("failing");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QList<QByteArray>>("files");

    const QString noType =
        u"larderwick: %1: \"Odd Thing\" says no dish type this program knows; give --type with one of "
        "Appetizer, Breads, Dessert, Drinks, Entrees, Ethnic, Side Dish, Vegetable. It was not imported."_s;
    const QString failed =
        u"larderwick: %1: \"%2\" cannot be saved: Input/output error. It was not imported."_s;
    const QString imported = u"Imported \"%2\" from %1."_s;
    const QString skipped = u"Skipped \"LEEK SOUP\" from %1: the same recipe is in \"Leek Soup.veg\"."_s;
    QTest::newRow("none fails") << QByteArray()
                                << QStringList{imported.arg(u"%1", u"Pear Tart.des"),
                                               noType,
                                               imported.arg(u"%1", u"Barley Bread.bre"),
                                               imported.arg(u"%1", u"Leek Soup.veg"),
                                               skipped,
                                               u"Imported 3 recipes, skipped 1 as a duplicate, refused 1."_s}
                                << QList<QByteArray>{"Barley Bread.bre", "Leek Soup.veg", "Pear Tart.des"};
    QTest::newRow("the first fails") << QByteArray(
        "Pear Tart") << QStringList{failed.arg(u"%1", u"Pear Tart.des"),
                                    noType,
                                    imported.arg(u"%1", u"Barley Bread.bre"),
                                    imported.arg(u"%1", u"Leek Soup.veg"),
                                    skipped,
                                    u"Imported 2 recipes, skipped 1 as a duplicate, refused 2."_s}
                                     << QList<QByteArray>{"Barley Bread.bre", "Leek Soup.veg"};
    QTest::newRow("one in the middle fails")
        << QByteArray("Barley Bread")
        << QStringList{imported.arg(u"%1", u"Pear Tart.des"),
                       noType,
                       failed.arg(u"%1", u"Barley Bread.bre"),
                       imported.arg(u"%1", u"Leek Soup.veg"),
                       skipped,
                       u"Imported 2 recipes, skipped 1 as a duplicate, refused 2."_s}
        << QList<QByteArray>{"Leek Soup.veg", "Pear Tart.des"};
    // Its twin is no duplicate then, and is saved.
    QTest::newRow("the one a later recipe is the same as fails")
        << QByteArray("Leek Soup")
        << QStringList{imported.arg(u"%1", u"Pear Tart.des"),
                       noType,
                       imported.arg(u"%1", u"Barley Bread.bre"),
                       failed.arg(u"%1", u"Leek Soup.veg"),
                       imported.arg(u"%1", u"LEEK SOUP.veg"),
                       u"Imported 3 recipes, skipped 0 as duplicates, refused 2."_s}
        << QList<QByteArray>{"Barley Bread.bre", "LEEK SOUP.veg", "Pear Tart.des"};
}

void ImportSavesTest::failedSaveToldInItsPlace()
{
    QFETCH(QByteArray, failing);
    QFETCH(QStringList, lines);
    QFETCH(QList<QByteArray>, files);
    const QByteArray source = "[\n" + Own("Pear Tart", "Dessert", "4 pears") + ",\n"
        + Own("Odd Thing", "Nonsense", "1 thing") + ",\n" + Own("Barley Bread", "Breads", "3 cups flour")
        + ",\n" + Own("Leek Soup", "Vegetable", "2 leeks") + ",\n" + Own("LEEK SOUP", "Vegetable", "2 Leeks")
        + "\n]\n";
    QFile file(QFile::decodeName(source_));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(source), source.size());
    file.close();

    std::optional<SyncFaultOnOne> fault;
    if (!failing.isEmpty())
        fault.emplace(failing);
    const Run run = Import(folder_->path(), source_, Streams::One);
    fault.reset();
    QCOMPARE(run.Code, 1);
    QCOMPARE(QString::fromUtf8(run.Out), lines.join(u'\n').arg(QString::fromUtf8(source_)) + u'\n');
    QCOMPARE(Entries(folder_->path()), files);
}

// A recipe whose file a save still going may be writing, or whose twin it
// may be, comes to what it came to when saves went one at a time: many
// pairs, each second one following the first at once, while its save may
// still be on the disk.
void ImportSavesTest::laterRecipeMeetingASaveAsBefore_data()
{
    QTest::addColumn<QByteArray>("first");
    QTest::addColumn<QByteArray>("second");
    QTest::addColumn<QString>("told");
    QTest::addColumn<QByteArray>("saved");

    // %1 is the pair's number; in `told`, %2 is the source and %3 the
    // first one's file.
    const QString importedBefore =
        u"larderwick: %2: %3 was imported from %2 before in this run; this one was not imported."_s;
    QTest::newRow("the same name twice")
        << Own("Pie %1", "Dessert", "2 plums") << Own("Pie %1", "Dessert", "3 pears") << importedBefore
        << QByteArray("Pie %1.des");
    QTest::newRow("its extension in other letters")
        << Own("Pie %1", "Dessert", "2 plums", "Pie %1.des")
        << Own("Pie %1", "Dessert", "3 pears", "Pie %1.DES") << importedBefore << QByteArray("Pie %1.des");
    QTest::newRow("the same recipe under its other spelling")
        << Own("Pie %1", "Dessert", "2 plums", "Pie %1.des")
        << Own("Pie %1", "Dessert", "2 plums", "Pie %1.DES")
        << u"Skipped \"Pie %1\" from %2: the same recipe is in %3."_s << QByteArray("Pie %1.des");
    QTest::newRow("its name in Windows-1252")
        << Own("Cr\\u00e8me %1", "Dessert", "2 plums", "Cr\\udce8me %1.des")
        << Own("Cr\\u00e8me %1", "Dessert", "3 pears") << importedBefore << QByteArray("Cr\xE8me %1.des");
    QTest::newRow("the same recipe by another name")
        << Own("Leek Soup %1", "Vegetable", "2 leeks") << Own("LEEK SOUP %1", "Vegetable", "2 Leeks")
        << u"Skipped \"LEEK SOUP %1\" from %2: the same recipe is in %3."_s << QByteArray("Leek Soup %1.veg");
}

void ImportSavesTest::laterRecipeMeetingASaveAsBefore()
{
    QFETCH(QByteArray, first);
    QFETCH(QByteArray, second);
    QFETCH(QString, told);
    QFETCH(QByteArray, saved);
    constexpr int Pairs = 40;
    QByteArray source = "[\n";
    QStringList expected;
    QList<QByteArray> files;
    const QString shown = QString::fromUtf8(source_);
    for (int pair = 0; pair < Pairs; ++pair) {
        const QByteArray number = QByteArray::number(pair);
        source += QByteArray(first).replace("%1", number) + ",\n" + QByteArray(second).replace("%1", number)
            + (pair + 1 < Pairs ? ",\n" : "\n");
        files << QByteArray(saved).replace("%1", number);
        const QString quoted = larderwick::FileNames::Quoted(larderwick::FileNames::FromBytes(files.back()));
        expected << u"Imported %1 from %2."_s.arg(quoted, shown)
                 << QString(told)
                        .replace(u"%1"_s, QString::number(pair))
                        .replace(u"%2"_s, shown)
                        .replace(u"%3"_s, quoted);
    }
    source += "]\n";
    QFile file(QFile::decodeName(source_));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(source), source.size());
    file.close();

    const Run run = Import(folder_->path(), source_, Streams::One);
    const bool skips = told.startsWith(u"Skipped"_s);
    expected << (skips ? u"Imported %1 recipes, skipped %1 as duplicates, refused 0."_s.arg(Pairs)
                       : u"Imported %1 recipes, skipped 0 as duplicates, refused %1."_s.arg(Pairs));
    QCOMPARE(QString::fromUtf8(run.Out), expected.join(u'\n') + u'\n');
    QCOMPARE(run.Code, skips ? 0 : 1);
    std::sort(files.begin(), files.end());
    QCOMPARE(Entries(folder_->path()), files);
}

QTEST_GUILESS_MAIN(ImportSavesTest)
#include "tst_importsaves.moc"
