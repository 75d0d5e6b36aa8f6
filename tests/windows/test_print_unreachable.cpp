// "Print Recipe" with no printer to be reached: the test runs with CUPS
// pointed at a socket that does not exist.

#include "PrintTests.h"

#include <QPrinterInfo>
#include <QTest>

using namespace larderwick;
using namespace larderwick::testing;

class TestPrintUnreachable : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void noticeAndNothingElse();
};

void TestPrintUnreachable::initTestCase()
{
    // The premise of this test, set by its ctest environment.
    QVERIFY2(qEnvironmentVariable("CUPS_SERVER").startsWith(u'/'), "CUPS_SERVER is not a socket path");
    QVERIFY2(QPrinterInfo::defaultPrinter().isNull(), "a default printer is reachable after all");
}

void TestPrintUnreachable::noticeAndNothingElse()
{
    ShellFixture fixture(QStringLiteral("Ada"));
    QVERIFY(OpenEditOnApplePie(fixture));
    auto* name = fixture.Find<QLineEdit>(WindowName::EditWindow, "Text1");
    QTest::keyClicks(name, QStringLiteral(" Deluxe"));
    const Picture before = TakePicture(fixture);

    PressPrint(fixture);
    QCOMPARE(fixture.OpenWindows(), (QList<WindowName>{WindowName::EditWindow, WindowName::FailureNotice}));
    const QString notice = NoticeText(fixture);
    QVERIFY2(notice.startsWith(QStringLiteral("The recipe could not be printed.")), qPrintable(notice));
    QVERIFY2(notice.contains(QStringLiteral("There is no default printer")), qPrintable(notice));

    // Everything else as it was, and the notice closes by itself alone.
    Click(fixture.Find<QPushButton>(WindowName::FailureNotice, "Command1"));
    QCOMPARE(TakePicture(fixture), before);
    QCOMPARE(name->text(), QStringLiteral("Apple Pie Deluxe"));
}

QTEST_MAIN(TestPrintUnreachable)
#include "test_print_unreachable.moc"
