// The two fast folds of recipe file text against the general fold that
// search and show apply to what the user types: for every byte a recipe
// file can hold, the same result.
#include "Folding.h"
#include "Windows1252.h"

#include <QRandomGenerator>
#include <QTest>

#include <string>
#include <string_view>

using namespace larderwick;

class FoldingTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void everyByteFoldsAsItsText_data();
    void everyByteFoldsAsItsText();
    void aRunOfBytesFoldsAsItsText_data();
    void aRunOfBytesFoldsAsItsText();
    void wordFoundAsInTheWholeFold_data();
    void wordFoundAsInTheWholeFold();
    void wordNotFoundPastTheBytes_data();
    void wordNotFoundPastTheBytes();
    void wordFoundAsInTheWholeFoldAtRandom_data();
    void wordFoundAsInTheWholeFoldAtRandom();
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

namespace {

// The word in the fold of all the bytes, as search once looked for it.
bool InWholeFold(const QByteArray& word, const QByteArray& bytes)
{
    std::string folded;
    const std::size_t end = cli::FoldRecipeBytes(bytes, folded, 0);
    return std::string_view(folded.data(), end).find(std::string_view(word.constData(), size_t(word.size())))
        != std::string_view::npos;
}

} // namespace

// The words a search looks for are found in a recipe's bytes exactly where
// they are in its whole fold, though only the bytes around a likely place
// are folded: across bytes whose folds are several characters, at the ends,
// in and past blocks of sixteen.
void FoldingTest::wordFoundAsInTheWholeFold_data()
{
    QTest::addColumn<QByteArray>("word");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("found");
    const QByteArray long40 = QByteArray(40, 'x');
    // clang-format off
    QTest::newRow("capitals") << QByteArray("flour") << QByteArray("2 cups FLOUR") << true;
    QTest::newRow("accent dropped") << QByteArray("creme") << QByteArray("Cr\xC8" "ME br\xFBl\xE9" "e") << true;
    QTest::newRow("in a trade mark") << QByteArray("m") << QByteArray("Brand\x99") << true;
    QTest::newRow("across a trade mark") << QByteArray("dtmx") << QByteArray("Brand\x99x") << true;
    QTest::newRow("inside an ellipsis") << QByteArray("a..") << QByteArray("wait a\x85") << true;
    QTest::newRow("a half") << QByteArray("1\xE2\x81\x84" "2") << QByteArray("\xBD cup") << true;
    QTest::newRow("a diaeresis alone as a blank") << QByteArray("a b") << QByteArray("A\xA8" "B") << true;
    QTest::newRow("three quarters") << QByteArray("43\xE2\x81\x84" "4") << QByteArray("4\xBE") << true;
    QTest::newRow("micro sign") << QByteArray("\xCE\xBCg") << QByteArray("5 \xB5g") << true;
    QTest::newRow("first byte") << QByteArray("f") << QByteArray("F") << true;
    QTest::newRow("last of sixteen") << QByteArray("zq") << long40.first(14) + "ZQ" + long40 << true;
    QTest::newRow("across sixteen") << QByteArray("zq") << long40.first(15) + "ZQ" + long40 << true;
    QTest::newRow("in the tail") << QByteArray("zq") << long40.first(33) + "zQ" << true;
    QTest::newRow("word longer than the bytes") << QByteArray("flours") << QByteArray("flour") << false;
    QTest::newRow("only part there") << QByteArray("flour") << long40 + "flou" + long40 + "lour" << false;
    QTest::newRow("no byte folds to it") << QByteArray("A") << QByteArray("A a") << false;
    QTest::newRow("no bytes") << QByteArray("a") << QByteArray() << false;
    // clang-format on
}

void FoldingTest::wordFoundAsInTheWholeFold()
{
    QFETCH(QByteArray, word);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, found);
    QCOMPARE(InWholeFold(word, bytes), found);
    std::string scratch;
    QCOMPARE(cli::FoldedWord(word).FoundIn(bytes, scratch), found);
}

// The bytes beside an item's in memory are another item's, or none: a word
// that would go on into them is not in the item.
void FoldingTest::wordNotFoundPastTheBytes_data()
{
    QTest::addColumn<QByteArray>("word");
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("after");
    // clang-format off
    QTest::newRow("going on after") << QByteArray("flour") << QByteArray() << QByteArray("2 cups Flou") << QByteArray("r");
    QTest::newRow("begun before") << QByteArray("salt") << QByteArray("sa") << QByteArray("lt to taste") << QByteArray();
    QTest::newRow("begun before, all of it") << QByteArray("salt") << QByteArray("sa") << QByteArray("lt") << QByteArray();
    QTest::newRow("folded, going on after") << QByteArray("creme") << QByteArray() << QByteArray("cr\xC8") << QByteArray("me");
    QTest::newRow("folded, begun before") << QByteArray("creme") << QByteArray("cr") << QByteArray("\xE8me") << QByteArray();
    // clang-format on
}

void FoldingTest::wordNotFoundPastTheBytes()
{
    QFETCH(QByteArray, word);
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, after);
    const QByteArray all = before + bytes + after;
    const cli::FoldedWord folded(word);
    std::string scratch;
    QVERIFY(folded.FoundIn(all, scratch));
    QVERIFY(!folded.FoundIn(QByteArrayView(all).sliced(before.size(), bytes.size()), scratch));
}

// Many recipes, and words cut from their folds anywhere, against the whole
// fold: of the code page's most awkward bytes, and of plain text with one
// of any byte now and then, where most words are compared without folding.
void FoldingTest::wordFoundAsInTheWholeFoldAtRandom_data()
{
    QTest::addColumn<QByteArray>("common");
    QTest::addColumn<int>("anyByteOneIn");
    QTest::newRow("awkward bytes") << QByteArray(
        "eE aAtTsS\r\n\x99\x85\xDF\xBD\xBC\xB5\xE9\xC9\xC6\xE6\x8C\x9C\xA8\xAA")
                                   << 3;
    QTest::newRow("plain text") << QByteArray("eEaAtTsS \r\n") << 40;
}

void FoldingTest::wordFoundAsInTheWholeFoldAtRandom()
{
    QFETCH(QByteArray, common);
    QFETCH(int, anyByteOneIn);
    QRandomGenerator random(7);
    const auto recipe = [&](int length) {
        QByteArray bytes;
        for (int i = 0; i < length; ++i)
            bytes.append(random.bounded(anyByteOneIn) == 0 ? char(random.bounded(256))
                                                           : common[random.bounded(common.size())]);
        return bytes;
    };
    int found = 0;
    for (int round = 0; round < 20000; ++round) {
        const QByteArray bytes = recipe(random.bounded(80));
        std::string folded;
        const QByteArray source = recipe(1 + random.bounded(6));
        const std::size_t end = cli::FoldRecipeBytes(source, folded, 0);
        const qsizetype from = random.bounded(qsizetype(end));
        const QByteArray word(folded.data() + from, 1 + random.bounded(qsizetype(end) - from));
        const bool expected = InWholeFold(word, bytes);
        std::string scratch;
        if (cli::FoldedWord(word).FoundIn(bytes, scratch) != expected)
            QFAIL(qPrintable(u"\"%1\" in %2: expected %3"_qs
                                 .arg(QString::fromLatin1(word.toHex()), QString::fromLatin1(bytes.toHex()))
                                 .arg(expected)));
        found += expected;
    }
    // Both answers came often enough to count.
    QVERIFY(found > 2000 && found < 18000);
}

QTEST_GUILESS_MAIN(FoldingTest)
#include "tst_folding.moc"
