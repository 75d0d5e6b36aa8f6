/*
 * Checks a Windows-1252 codec in both directions, and the text that describes a character.
 * Expected() is the reference: decoding is compared with it byte by byte, and encoding must then
 * lead back to the same bytes, both for the whole set at once and at shifting places in a longer
 * text. The refusal and description cases are tables: Qt Test runs each _data slot first, then the
 * slot of the same name once per row.
 */
#include "Windows1252.h"

#include <QTest>

#include <array>

using namespace Qt::StringLiterals;
namespace cp = larderwick::Windows1252;

namespace {

// Bytes 0x80..0x9F as the code page assigns them; 0x81, 0x8D, 0x8F, 0x90 and
// 0x9D are unassigned and must stand for themselves.
constexpr std::array<char32_t, 32> High{
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Only 0x80..0x9F goes through the table: 0x80 reads High[0], U+20AC, while 0xE9 is its own code
// point, U+00E9.
char32_t Expected(int byte)
{
    return (byte >= 0x80 && byte < 0xA0) ? High[std::size_t(byte - 0x80)] : char32_t(byte);
}

} // namespace

class Windows1252Test : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void decodesEveryByte();
    void encodesEveryByteBack();
    void everyByteAmongOthers();
    void refuses_data();
    void refuses();
    void describes_data();
    void describes();
};

void Windows1252Test::decodesEveryByte()
{
    for (int byte = 0; byte < 256; ++byte) {
        // The count-and-char constructor keeps a zero byte as data, so byte 0 is tested like the
        // others.
        const QString text = cp::Decode(QByteArray(1, char(byte)));
        QCOMPARE(text.size(), 1);
        QCOMPARE(char32_t(text[0].unicode()), Expected(byte));
    }
    // The literal is split because a hex escape takes in every hex digit after it: \xE9e and \x805
    // would each be read as one number.
    QCOMPARE(cp::Decode(QByteArrayView("Cr\xE8me br\xFBl\xE9"
                                       "e \x80"
                                       "5")),
             u"Crème brûlée €5"_s);
}

void Windows1252Test::encodesEveryByteBack()
{
    QByteArray all;
    for (int byte = 0; byte < 256; ++byte)
        all.append(char(byte));
    // Starts with content to show that Encode appends to the array and leaves what it held.
    QByteArray out("kept");
    QCOMPARE(cp::Encode(cp::Decode(all), out), std::nullopt);
    QCOMPARE(out, "kept" + all);
}

void Windows1252Test::everyByteAmongOthers()
{
    // Each byte at every place of a longer text, so that it falls at each
    // place of the characters taken together, both ways.
    for (int byte = 0; byte < 256; ++byte) {
        for (qsizetype at = 0; at < 40; ++at) {
            QByteArray bytes(40, 'a');
            bytes[at] = char(byte);
            QString text(40, u'a');
            // Expected() stays below U+10000, so one QChar holds each value and text and bytes
            // keep the same length.
            text[at] = QChar(char16_t(Expected(byte)));
            QCOMPARE(cp::Decode(bytes), text);
            QByteArray out;
            QCOMPARE(cp::Encode(text, out), std::nullopt);
            QCOMPARE(out, bytes);
        }
    }
}

void Windows1252Test::refuses_data()
{
    // clang-format off
    QTest::addColumn<QString>("text");
    QTest::addColumn<uint>("refused");
    QTest::addColumn<QByteArray>("bytesBefore");

    QTest::newRow("l with stroke") << u"Pierogi z łososiem"_s << 0x0142u << QByteArray("Pierogi z ");
    // Byte 0x80 means U+20AC, which leaves U+0080 no byte, unlike U+0081, which stands for itself.
    QTest::newRow("C1 control without a byte") << u"a\u0080"_s << 0x0080u << QByteArray("a");
    QTest::newRow("U+009F, whose byte is Y diaeresis") << u"\u009F"_s << 0x009Fu << QByteArray();
    QTest::newRow("A macron") << u"\u0100"_s << 0x0100u << QByteArray();
    QTest::newRow("far above the code page") << u"\uFFFF"_s << 0xFFFFu << QByteArray();
    // A pair is reported as the code point it forms, not as its first half, 0xD83E.
    QTest::newRow("emoji, a surrogate pair") << u"Pie \U0001F967!"_s << 0x1F967u << QByteArray("Pie ");
    // refuses() puts an 'a' after this, which cannot complete the pair.
    QTest::newRow("lone high surrogate") << QString(QChar(0xD800)) << 0xD800u << QByteArray();
    QTest::newRow("lone low surrogate") << (u"x"_s + QChar(0xDC00)) << 0xDC00u << QByteArray("x");
    // clang-format on
}

void Windows1252Test::refuses()
{
    QFETCH(QString, text);
    QFETCH(uint, refused);
    QFETCH(QByteArray, bytesBefore);

    // After every count of characters that it takes, so that the refused
    // one falls at each place of the characters taken together.
    for (qsizetype before = 0; before < 20; ++before) {
        QByteArray out;
        // Bytes before the refused character stay in out, and nothing after it is added: with
        // before = 3, the first row leaves "aaaPierogi z ".
        const std::optional<char32_t> result =
            cp::Encode(QString(before, u'a') + text + QString(20, u'a'), out);
        QVERIFY(result.has_value());
        QCOMPARE(uint(*result), refused);
        QCOMPARE(out, QByteArray(before, 'a') + bytesBefore);
    }
}

void Windows1252Test::describes_data()
{
    // clang-format off
    QTest::addColumn<uint>("character");
    QTest::addColumn<QString>("description");

    QTest::newRow("letter") << 0x0142u << u"\"ł\" (U+0142)"_s;
    QTest::newRow("outside the BMP") << 0x1F967u << u"\"\U0001F967\" (U+1F967)"_s;
    // From here on the code stands alone, without the quoted character.
    QTest::newRow("C1 control") << 0x0080u << u"U+0080"_s;
    QTest::newRow("line feed") << 0x000Au << u"U+000A"_s;
    QTest::newRow("surrogate") << 0xD800u << u"U+D800"_s;
    QTest::newRow("ideographic space") << 0x3000u << u"U+3000"_s;
    // clang-format on
}

void Windows1252Test::describes()
{
    QFETCH(uint, character);
    QFETCH(QString, description);
    QCOMPARE(cp::DescribeCharacter(char32_t(character)), description);
}

// Runs under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(Windows1252Test)
#include "tst_windows1252.moc"
