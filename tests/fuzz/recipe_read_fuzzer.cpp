// Reads arbitrary bytes as a recipe file. Whatever reads must write back:
// to the same bytes when the input was in the form the store writes (CR LF
// items, the last one ended; empty lines after the last item left out), and
// always to bytes that read the same. The format is pure, so no file is
// written: each run is a call on bytes.
#include "RecipeFormat.h"

#include <QByteArray>
#include <QString>

#include <cstdio>
#include <cstdlib>

using namespace Qt::StringLiterals;

namespace {

[[noreturn]] void Fail(const char* what, const QString& detail = QString())
{
    std::fprintf(stderr, "%s %s\n", what, qPrintable(detail));
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString shownAs = u"\"Input.des\""_s;

    const auto read = larderwick::DecodeRecipe(input, shownAs);
    if (!read.Ok()) {
        if (read.Reason().isEmpty())
            Fail("a refusal without a reason");
        return 0;
    }

    const auto written = larderwick::EncodeRecipe(read.Value(), u"\"Output.des\""_s);
    if (!written.Ok())
        Fail("what was read cannot be written back:", written.Reason());
    const QByteArray& output = written.Value();
    const bool canonical = input.contains("\r\n") && input.endsWith("\r\n");
    // Empty lines after the last item are an editor's last line end, not
    // part of the recipe; the written form leaves them out.
    // Counted once: a count a step would make this check quadratic in the
    // empty lines, and the time limit would take it for the reader's.
    QByteArray expected = input;
    qsizetype lineEnds = expected.count("\r\n");
    while (lineEnds > qsizetype(larderwick::RecipeItems.size()) && expected.endsWith("\r\n\r\n")) {
        expected.chop(2);
        --lineEnds;
    }
    if (canonical && output != expected)
        Fail("a file in the written form came back with other bytes");

    const auto again = larderwick::DecodeRecipe(output, u"\"Output.des\""_s);
    if (!again.Ok())
        Fail("a written file cannot be read:", again.Reason());
    if (!(again.Value() == read.Value()))
        Fail("a written file reads differently");
    return 0;
}
