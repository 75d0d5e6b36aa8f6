// The whole recipe on paper, from the built program: print on a test CUPS
// queue (scripts/with-test-services), and export --format pdf. The pages'
// text is read back with pdftotext.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// A program that does not start, runs past the time limit or crashes leaves ExitCode at -1, which
// matches neither the 0 nor the 1 the tests compare with.
struct Run {
    int ExitCode = -1;
    QByteArray Out;
    QByteArray Err;
};

// 200 lines of directions, one of them long enough to wrap several times.
QStringList Directions()
{
    QStringList lines;
    for (int i = 1; i <= 200; ++i)
        lines.append(QStringLiteral("Step %1: stir the pot, then taste.").arg(i));
    QStringList words;
    for (int i = 1; i <= 80; ++i)
        words.append(QStringLiteral("word%1").arg(i));
    // Takes the place of "Step 100", so there are still 200 lines; the 80 words make one line that
    // has to wrap on the page.
    lines[99] = words.join(u' ');
    return lines;
}

// CRLF ends each field and a bare LF parts the lines inside one: "Beef\nOnions" is one field of
// two ingredients, and all 200 directions are another. The last field is the dish type that the
// tests look for as "Dish type: Entrees".
QByteArray LongStew()
{
    return "Long Stew\r\nBeef\nOnions\r\n" + Directions().join(u'\n').toUtf8() + "\r\nEntrees\r\n";
}

// Both members stay empty when pdftotext fails, so a caller must check for a least Count before it
// trusts Text.
struct Pages {
    int Count = 0;
    QString Text;
};

// The text of a PDF, one page after the other.
Pages ReadPages(const QByteArray& pdf)
{
    QProcess pdftotext;
    // The first dash makes pdftotext read the PDF from standard input, the second makes it write
    // the text to standard output.
    pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-"), QStringLiteral("-")});
    pdftotext.write(pdf);
    // pdftotext needs the end of its input; with the channel left open it would wait until the
    // timeout.
    pdftotext.closeWriteChannel();
    if (!pdftotext.waitForFinished(30000) || pdftotext.exitCode() != 0)
        return {};
    const QString text = QString::fromUtf8(pdftotext.readAllStandardOutput());
    // pdftotext ends each page with a form feed, the last one too, so their number is the number
    // of pages.
    return {int(text.count(u'\f')), text};
}

// Every one of `lines` in the text, in this order, page numbers and line
// wrapping aside.
QString MissingOrOutOfOrder(QString text, const QStringList& lines)
{
    static const QRegularExpression pageNumber(QStringLiteral("Page \\d+ of \\d+"));
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    // Page numbers go before the blanks are collapsed: a line that runs over a page break has one
    // in its middle, and taking it out afterwards would leave two blanks there and hide the line.
    // The form feed at the break counts as a blank.
    text.remove(pageNumber);
    text = text.replace(blanks, QStringLiteral(" "));
    qsizetype from = 0;
    for (const QString& line : lines) {
        // Each search starts where the last match ended, which is what checks the order. For the
        // toast, "Bread" is looked for only after "Ingredients", so the "Breads" of the dish type
        // cannot pass for it.
        const qsizetype at = text.indexOf(QString(line).replace(blanks, QStringLiteral(" ")), from);
        if (at < 0)
            return line;
        from = at + line.size();
    }
    // The empty string means that nothing is missing; otherwise the first line not found is
    // returned, and the failed comparison shows it.
    return QString();
}

} // namespace

class PaperTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void exportPdf_data();
    void exportPdf();
    void printsOnTheDefaultPrinter();
    void unknownNamePrintsNothing();
    void noPrinterToReach();

private:
    // Each of `settings` is NAME=value and overrides the environment the test itself runs in.
    Run Start(const QStringList& arguments, const QStringList& settings = {}) const;
    std::unique_ptr<QTemporaryDir> recipes_;
    // Also takes the exported files, which keeps them out of the folder the recipes are read from.
    std::unique_ptr<QTemporaryDir> home_;
};

// A skip here skips every test of the class, also those that read no PDF.
void PaperTest::initTestCase()
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext is not installed (Debian's poppler-utils)");
}

// Runs before every test and every data row, so each gets new folders and the previous ones are
// deleted. The two files are flushed and closed on return, before a test starts the program.
void PaperTest::init()
{
    recipes_ = std::make_unique<QTemporaryDir>();
    home_ = std::make_unique<QTemporaryDir>();
    QVERIFY(recipes_->isValid() && home_->isValid());
    QFile stew(recipes_->filePath(QStringLiteral("Long Stew.ent")));
    QVERIFY(stew.open(QIODevice::WriteOnly) && stew.write(LongStew()) > 0);
    QFile toast(recipes_->filePath(QStringLiteral("Toast.bre")));
    QVERIFY(toast.open(QIODevice::WriteOnly) && toast.write("Toast\r\nBread\r\nToast it.\r\nBreads\r\n") > 0);
}

Run PaperTest::Start(const QStringList& arguments, const QStringList& settings) const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // On paper without a display.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XAUTHORITY"})
        environment.remove(QLatin1StringView(name));
    environment.insert(QStringLiteral("HOME"), home_->path());
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home_->path());
    // Only the first "=" splits, so a value may hold more of them; "PRINTER=" sets the variable to
    // an empty value.
    for (const QString& setting : settings)
        environment.insert(setting.section(u'=', 0, 0), setting.section(u'=', 1));
    QProcess program;
    // No argument names the recipe folder; the program gets it only as its working directory.
    program.setWorkingDirectory(recipes_->path());
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(LARDERWICK_PROGRAM), arguments);
    Run run;
    if (!program.waitForFinished(60000) || program.exitStatus() != QProcess::NormalExit)
        return run;
    run.ExitCode = program.exitCode();
    run.Out = program.readAllStandardOutput();
    run.Err = program.readAllStandardError();
    return run;
}

void PaperTest::exportPdf_data()
{
    // clang-format off
    QTest::addColumn<QString>("type");
    // A lower bound, since the exact number of pages depends on the paper and the fonts.
    QTest::addColumn<int>("fewestPages");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("long") << "entrees" << 2
                          << (QStringList{"Long Stew", "Dish type: Entrees", "Ingredients", "Beef", "Onions",
                                          "Directions"}
                              + Directions());
    QTest::newRow("short") << "breads" << 1
                           << QStringList{"Toast", "Dish type: Breads", "Ingredients", "Bread", "Directions",
                                          "Toast it."};
    // clang-format on
}

void PaperTest::exportPdf()
{
    QFETCH(QString, type);
    QFETCH(int, fewestPages);
    QFETCH(QStringList, lines);
    const QString output = home_->filePath(QStringLiteral("recipes.pdf"));
    const Run run = Start({"export", "--format", "pdf", "--type", type, "--output", output});
    QCOMPARE(run.ExitCode, 0);
    QFile file(output);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const Pages pages = ReadPages(file.readAll());
    QVERIFY2(pages.Count >= fewestPages, qPrintable(QString::number(pages.Count)));
    QCOMPARE(MissingOrOutOfOrder(pages.Text, lines), QString());
    // Numbered when there is more than one page, and only then.
    for (int page = 1; page <= pages.Count; ++page)
        QCOMPARE(pages.Text.contains(QStringLiteral("Page %1 of %2").arg(page).arg(pages.Count)),
                 pages.Count > 1);
}

// The job as the printer gets it, from a queue that keeps what characters
// the text is (scripts/with-test-services), made the default printer the
// way a user makes one: PRINTER, and LPDEST which comes before it.
void PaperTest::printsOnTheDefaultPrinter()
{
    const QString printer = qEnvironmentVariable("LARDERWICK_TEST_TEXT_PRINTER");
    const QString jobs = qEnvironmentVariable("LARDERWICK_TEST_TEXT_JOBS");
    if (printer.isEmpty() || jobs.isEmpty())
        QSKIP(qPrintable(
            QStringLiteral("No test printer keeping its jobs: %1")
                .arg(qEnvironmentVariable("LARDERWICK_TEST_TEXT_SKIP",
                                          QStringLiteral("run under scripts/with-test-services")))));
    const QStringList defaultPrinter{"PRINTER=" + printer, "LPDEST=" + printer};
    // The folder may hold jobs of earlier tests or runs; only a name not in this list is the job
    // printed here.
    const QStringList before = QDir(jobs).entryList({QStringLiteral("job-*.pdf")}, QDir::Files);
    const Run run = Start({"print", "Long Stew"}, defaultPrinter);
    QCOMPARE(run.ExitCode, 0);
    QCOMPARE(run.Out, QByteArray("Printed 1 recipe.\n"));

    // The printer's end names a job job-N.pdf once it has all of it.
    QByteArray pdf;
    // Called again and again until a new job is there; a file that cannot be opened yet is left
    // for the next call.
    const auto printed = [&] {
        for (const QString& name : QDir(jobs).entryList({QStringLiteral("job-*.pdf")}, QDir::Files)) {
            QFile file(jobs + u'/' + name);
            if (before.contains(name) || !file.open(QIODevice::ReadOnly))
                continue;
            pdf = file.readAll();
            return true;
        }
        return false;
    };
    QTRY_VERIFY_WITH_TIMEOUT(printed(), 30000);
    const Pages printedPages = ReadPages(pdf);
    QVERIFY2(printedPages.Count >= 2, qPrintable(QString::number(printedPages.Count)));
    QCOMPARE(MissingOrOutOfOrder(
                 printedPages.Text,
                 QStringList{"Long Stew", "Dish type: Entrees", "Ingredients", "Beef", "Onions", "Directions"}
                     + Directions()),
             QString());
    for (int page = 1; page <= printedPages.Count; ++page)
        QVERIFY2(
            printedPages.Text.contains(QStringLiteral("Page %1 of %2").arg(page).arg(printedPages.Count)),
            qPrintable(QString::number(page)));

    // The export lays out the same pages on the same printer's paper.
    const QString exported = home_->filePath(QStringLiteral("stew.pdf"));
    QCOMPARE(Start({"export", "--format", "pdf", "--type", "entrees", "--output", exported}, defaultPrinter)
                 .ExitCode,
             0);
    QFile file(exported);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // A PDF that cannot be read counts 0 pages and so cannot match the two or more checked above.
    QCOMPARE(ReadPages(file.readAll()).Count, printedPages.Count);
}

// Toast exists and could be printed, but one unknown name among the arguments keeps the whole
// command from printing.
void PaperTest::unknownNamePrintsNothing()
{
    const Run run = Start({"print", "Toast", "Porridge"});
    QCOMPARE(run.ExitCode, 1);
    QVERIFY2(run.Err.contains("no recipe file or recipe is named \"Porridge\""), run.Err.constData());
    QCOMPARE(run.Out, QByteArray());
}

// CUPS out of reach: said on standard error, exit status 1, nothing
// reported printed.
void PaperTest::noPrinterToReach()
{
    // Nothing creates this socket in the new home folder, and the empty PRINTER and LPDEST
    // override a default printer set outside the test.
    const Run run =
        Start({"print", "Toast"},
              {"CUPS_SERVER=" + home_->filePath(QStringLiteral("no-cups-here.sock")), "PRINTER=", "LPDEST="});
    QCOMPARE(run.ExitCode, 1);
    QVERIFY2(run.Err.contains("larderwick: nothing was printed. "), run.Err.constData());
    QCOMPARE(run.Out, QByteArray());
}

// The test needs no display of its own either, as the program runs in a separate process.
QTEST_GUILESS_MAIN(PaperTest)
#include "tst_paper.moc"
