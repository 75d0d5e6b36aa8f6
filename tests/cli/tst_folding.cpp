// The two fast folds of recipe file text against the general fold that
// search and show apply to what the user types: for every byte a recipe
// file can hold, the same result.
#include "Folding.h"
#include "Windows1252.h"

#include <QTest>

#include <string>

using namespace larderwick;

class FoldingTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void everyByteFoldsAsItsText_data();
    void everyByteFoldsAsItsText();
    void aRunOfBytesFoldsAsItsText();
};

void FoldingTest::everyByteFoldsAsItsText_data()
{
    // clang-format off
    QTest::addColumn<int>("byte");
    for (int byte = 0; byte <= 0xFF; ++byte)
        QTest::addRow("byte 0x%02X", byte) << byte;
    // clang-format on
}

void FoldingTest::everyByteFoldsAsItsText()
{
    QFETCH(int, byte);
    const char raw = char(byte);
    const QString text = Windows1252::Decode(QByteArrayView(&raw, 1));
    const QString expected = cli::FoldForSearch(text);

    QCOMPARE(cli::FoldRecipeText(text), expected);
    // Written after bytes already in the buffer, as a search folds a file's
    // items one after the other.
    std::string out = "kept";
    const std::size_t end = cli::FoldRecipeBytes(QByteArrayView(&raw, 1), out, 4);
    QCOMPARE(QByteArray(out.data(), qsizetype(end)), "kept" + expected.toUtf8());
}

// All of them at once, in one buffer grown as it goes.
void FoldingTest::aRunOfBytesFoldsAsItsText()
{
    QByteArray bytes;
    for (int byte = 0; byte <= 0xFF; ++byte)
        bytes.append(char(byte));
    const QString text = Windows1252::Decode(bytes);
    std::string out;
    const std::size_t end = cli::FoldRecipeBytes(bytes, out, 0);
    QCOMPARE(QByteArray(out.data(), qsizetype(end)), cli::FoldForSearch(text).toUtf8());
    QCOMPARE(cli::FoldRecipeText(text), cli::FoldForSearch(text));
}

QTEST_GUILESS_MAIN(FoldingTest)
#include "tst_folding.moc"
