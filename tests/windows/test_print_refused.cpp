// "Print Recipe" on a printer that refuses the job: the notice gives the
// printing system's reason, and nothing else changes.

#include "PrintTests.h"

#include <QApplication>
#include <QPrinterInfo>
#include <QTest>

using namespace larderwick;
using namespace larderwick::testing;

class TestPrintRefused : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void noticeWithTheReasonAndNothingElse();
};

void TestPrintRefused::initTestCase()
{
    const QString refusing = qEnvironmentVariable("LARDERWICK_TEST_REFUSING_PRINTER");
    if (refusing.isEmpty())
        QSKIP("no refusing test printer: run the tests through scripts/with-test-services as root");
    QCOMPARE(QPrinterInfo::defaultPrinter().printerName(), refusing);
}

void TestPrintRefused::noticeWithTheReasonAndNothingElse()
{
    ShellFixture fixture(QStringLiteral("Ada"));
    QVERIFY(OpenEditOnApplePie(fixture));
    const Picture before = TakePicture(fixture);

    PressPrint(fixture);
    QCOMPARE(fixture.OpenWindows(), (QList<WindowName>{WindowName::EditWindow, WindowName::FailureNotice}));
    const QString notice = NoticeText(fixture);
    QVERIFY2(notice.startsWith(QStringLiteral("The recipe could not be printed.")), qPrintable(notice));
    QVERIFY2(notice.contains(QStringLiteral("did not take the page")), qPrintable(notice));
    QVERIFY2(notice.contains(QStringLiteral("not accepting jobs")), qPrintable(notice));

    Click(fixture.Find<QPushButton>(WindowName::FailureNotice, "Command1"));
    QCOMPARE(TakePicture(fixture), before);
}

int main(int argc, char* argv[])
{
    // The printing system takes the default printer from PRINTER, read once
    // when the application first asks for it.
    if (const QByteArray refusing = qgetenv("LARDERWICK_TEST_REFUSING_PRINTER"); !refusing.isEmpty())
        qputenv("PRINTER", refusing);
    QApplication application(argc, argv);
    TestPrintRefused test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_print_refused.moc"
