// `import` run in this process, so the disk's answers can be chosen: every
// recipe is synced before it takes its name, the folder is flushed once
// for the whole run, and a folder the disk will not flush is told and
// fails the run rather than being reported as a success.
#include "Cli.h"
#include "SyncFault.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <memory>

using namespace Qt::StringLiterals;
using larderwick::testing::SyncFault;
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

// `larderwick import FILE` in `folder`.
Run Import(const QString& folder, const QByteArray& file)
{
    Run run;
    const QString startedIn = QDir::currentPath();
    if (!QDir::setCurrent(folder))
        return run;
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> out(std::tmpfile(), &std::fclose);
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> err(std::tmpfile(), &std::fclose);
    const char* argv[] = {"import", file.constData()};
    for (const larderwick::cli::Subcommand& subcommand : larderwick::cli::Subcommands())
        if (subcommand.Name == "import")
            run.Code = subcommand.Run(2, argv, out.get(), err.get());
    run.Out = Contents(out.get());
    run.Err = Contents(err.get());
    QDir::setCurrent(startedIn);
    return run;
}

} // namespace

class ImportSavesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void eachFileSyncedTheFolderOnce();
    void folderThatCannotBeFlushedFailsTheRun();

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

QTEST_GUILESS_MAIN(ImportSavesTest)
#include "tst_importsaves.moc"
