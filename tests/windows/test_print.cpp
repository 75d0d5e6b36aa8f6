// "Print Recipe" on a real CUPS queue that writes PDF files: the test
// services make it the default printer and name the folder it writes into.

#include "PrintTests.h"
#include "RecipeFixtures.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QTest>

using namespace larderwick;
using namespace larderwick::testing;

namespace {

// The PDFs in the queue's folder, each with the time it was last written:
// the queue may reuse a file name for a job of the same title.
QMap<QString, QDateTime> Pdfs(const QString& directory)
{
    QMap<QString, QDateTime> pdfs;
    for (const QFileInfo& file : QDir(directory).entryInfoList({QStringLiteral("*.pdf")}, QDir::Files))
        pdfs.insert(file.fileName(), file.lastModified());
    return pdfs;
}

bool IsWholePdf(const QByteArray& bytes)
{
    return bytes.startsWith("%PDF-") && bytes.trimmed().endsWith("%%EOF");
}

// The bytes of a PDF of this window written whole since `before` was taken,
// or empty. The queue names it after the job's title and writes it in
// place: it is whole once it ends with %%EOF and is readable by all.
QByteArray NewPdf(const QString& directory, const QMap<QString, QDateTime>& before)
{
    const QMap<QString, QDateTime> now = Pdfs(directory);
    for (auto it = now.cbegin(); it != now.cend(); ++it) {
        if (before.contains(it.key()) && before.value(it.key()) == it.value())
            continue;
        if (!it.key().startsWith(QStringLiteral("edit_a_recipe"), Qt::CaseInsensitive))
            continue;
        QFile file(directory + u'/' + it.key());
        if (!file.permissions().testFlag(QFileDevice::ReadOther))
            continue;
        if (!file.open(QIODevice::ReadOnly))
            continue;
        if (QByteArray bytes = file.readAll(); IsWholePdf(bytes))
            return bytes;
    }
    return QByteArray();
}

} // namespace

class TestPrint : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void defaultPrinter();
    void printsTheWindow();

private:
    QString pdfDirectory_;
};

void TestPrint::initTestCase()
{
    pdfDirectory_ = qEnvironmentVariable("LARDERWICK_TEST_PDF_DIR");
    if (pdfDirectory_.isEmpty()) {
        const QString why = qEnvironmentVariable("LARDERWICK_TEST_PDF_SKIP");
        const QString message = QStringLiteral("No PDF test printer: LARDERWICK_TEST_PDF_DIR is not set "
                                               "(run the tests through scripts/with-test-services)%1")
                                    .arg(why.isEmpty() ? QString() : QStringLiteral(": ") + why);
        QSKIP(qPrintable(message));
    }
    QVERIFY2(QFileInfo(pdfDirectory_).isDir(), qPrintable(pdfDirectory_));
}

void TestPrint::defaultPrinter()
{
    // The print support reaches CUPS on the offscreen platform too.
    const QPrinterInfo printer = QPrinterInfo::defaultPrinter();
    QVERIFY2(!printer.isNull(), "no default printer seen by Qt");
    const QString expected = qEnvironmentVariable("LARDERWICK_TEST_PRINTER");
    if (!expected.isEmpty())
        QCOMPARE(printer.printerName(), expected);
}

void TestPrint::printsTheWindow()
{
    ShellFixture fixture(QStringLiteral("Ada"));
    QVERIFY(OpenEditOnApplePie(fixture));
    // Unsaved changes are printed as they show, and stay unsaved.
    auto* ingredients = fixture.Find<QPlainTextEdit>(WindowName::EditWindow, "Text2");
    ingredients->moveCursor(QTextCursor::End);
    QTest::keyClicks(ingredients, QStringLiteral(" and cinnamon"));
    const Picture before = TakePicture(fixture);

    // Any number of presses: each one gives a page.
    for (int press = 1; press <= 2; ++press) {
        const QMap<QString, QDateTime> pdfsBefore = Pdfs(pdfDirectory_);
        PressPrint(fixture);
        QCOMPARE(NoticeText(fixture), QString());
        QCOMPARE(TakePicture(fixture), before);

        QByteArray bytes;
        QTRY_VERIFY_WITH_TIMEOUT(!(bytes = NewPdf(pdfDirectory_, pdfsBefore)).isEmpty(), 30000);
        // An image of the window: more than an empty page, far less than a poster.
        QVERIFY2(bytes.size() > 4 * 1024 && bytes.size() < 20 * 1024 * 1024,
                 qPrintable(QString::number(bytes.size())));
        // The page holds one picture of the window's client area, pixel for pixel.
        const QString text = QString::fromLatin1(bytes);
        QVERIFY(text.contains(QRegularExpression(QStringLiteral("/Subtype\\s*/Image"))));
        QVERIFY(text.contains(QRegularExpression(QStringLiteral("/Width\\s+538\\b"))));
        QVERIFY(text.contains(QRegularExpression(QStringLiteral("/Height\\s+490\\b"))));
    }
    QCOMPARE(TakePicture(fixture), before);
    QCOMPARE(fixture.ReadFile(QStringLiteral("Apple Pie.des")), ApplePieBytes);
}

QTEST_MAIN(TestPrint)
#include "test_print.moc"
