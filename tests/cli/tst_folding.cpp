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
    void aRunOfBytesFoldsAsItsText_data();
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

void FoldingTest::aRunOfBytesFoldsAsItsText_data()
{
    // ASCII is folded eight bytes at a time: every byte at each place in
    // such a group, and runs cut short at the end.
    QTest::addColumn<int>("shift");
    QTest::addColumn<int>("cut");
    for (int shift = 0; shift < 8; ++shift)
        QTest::addRow("shifted by %d", shift) << shift << 0;
    for (int cut = 1; cut < 8; ++cut)
        QTest::addRow("ending %d short", cut) << 0 << cut;
}

// All of them at once, in one buffer grown as it goes.
void FoldingTest::aRunOfBytesFoldsAsItsText()
{
    QFETCH(int, shift);
    QFETCH(int, cut);
    QByteArray bytes(shift, 'Q');
    for (int byte = 0; byte <= 0xFF; ++byte)
        bytes.append(char(byte));
    // The upper half of ASCII again, after the code page's own bytes.
    for (int byte = 0x40; byte < 0x80 - cut; ++byte)
        bytes.append(char(byte));
    const QString text = Windows1252::Decode(bytes);
    std::string out;
    const std::size_t end = cli::FoldRecipeBytes(bytes, out, 0);
    QCOMPARE(QByteArray(out.data(), qsizetype(end)), cli::FoldForSearch(text).toUtf8());
    QCOMPARE(cli::FoldRecipeText(text), cli::FoldForSearch(text));
}

QTEST_GUILESS_MAIN(FoldingTest)
#include "tst_folding.moc"
