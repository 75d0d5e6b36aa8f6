/*
 * Writes text as UTF-8 through Print and reads arguments through Start, which a subcommand calls
 * first, returning at once if it gives an exit code.
 */
#include "Console.h"

#include "RecipeStore.h"

using namespace Qt::StringLiterals;

namespace larderwick::cli {

void Print(std::FILE* stream, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    // A short write is not told here; for `out`, Finished finds it later in the stream's error
    // flag.
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
}

void PrintLine(std::FILE* stream, const QString& text)
{
    Print(stream, text + u'\n');
}

void Error(std::FILE* err, const QString& text)
{
    PrintLine(err, "larderwick: "_L1 + text);
}

int UsageError(std::FILE* err, const QString& reason, const char* subcommand)
{
    Error(err, reason);
    std::fprintf(err, "Try \"larderwick %s --help\" for more information.\n", subcommand);
    return 2;
}

std::optional<int> Start(int argc, const char* const argv[], std::initializer_list<OptionSpec> specs,
                         const char* usage, std::FILE* out, std::FILE* err, Arguments& arguments)
{
    Outcome<Arguments> parsed = Arguments::Parse(argc, argv, specs);
    // This comes before help is looked for, so a refused option beside --help gives 2, not the
    // usage.
    if (!parsed)
        return UsageError(err, u"%1: %2"_s.arg(QString::fromUtf8(argv[0]), parsed.Reason()), argv[0]);
    arguments = std::move(parsed).Value();
    if (arguments.Has("--help")) {
        std::fputs(usage, out);
        return 0;
    }
    return std::nullopt;
}

QString Shown(const QString& fileName)
{
    return RecipeStore::DisplayName(fileName);
}

QString ShownArgument(const QByteArray& argument)
{
    // ArgumentText first, so bytes that are not UTF-8 show as they would in a file name.
    return RecipeStore::DisplayName(ArgumentText(argument));
}

} // namespace larderwick::cli
