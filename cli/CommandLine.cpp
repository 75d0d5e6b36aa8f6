#include "Cli.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>

#include <poll.h>
#include <unistd.h>

namespace larderwick::cli {

namespace {

constexpr std::string_view Program = "larderwick";

// An option the program takes in place of a subcommand.
struct Option {
    std::string_view Long;
    std::string_view Short;
    std::string_view Summary;
    int (*Run)(std::FILE* out);
};

void PrintUsage(std::FILE* stream);

int PrintHelp(std::FILE* out)
{
    PrintUsage(out);
    return 0;
}

int PrintVersion(std::FILE* out)
{
    std::fprintf(out, "%s %s\n", Program.data(), LARDERWICK_VERSION);
    return 0;
}

constexpr std::array<Option, 2> Options{{
    {"--help", "-h", "show this help and exit", &PrintHelp},
    {"--version", "", "show the program's version and exit", &PrintVersion},
}};

void PrintUsage(std::FILE* stream)
{
    const char* const program = Program.data();
    std::fprintf(stream, "Usage: %s [--help | --version]\n", program);
    std::fprintf(stream, "       %s SUBCOMMAND [ARGUMENT...]\n", program);
    std::fprintf(stream, "       %s help SUBCOMMAND\n", program);
    std::fprintf(stream,
                 "Opens Larderwick Recipe File on the recipes in the current folder.\n"
                 "\n"
                 "Options:\n");
    for (const Option& option : Options) {
        std::string names(option.Long);
        if (!option.Short.empty())
            names = std::string(option.Short) + ", " + names;
        std::fprintf(stream, "  %-15s %s\n", names.c_str(), option.Summary.data());
    }
    std::fprintf(stream, "\nSubcommands, which need no display (SUBCOMMAND --help tells more):\n");
    for (const Subcommand& subcommand : Subcommands())
        std::fprintf(stream, "  %-15.*s %.*s\n", int(subcommand.Name.size()), subcommand.Name.data(),
                     int(subcommand.Summary.size()), subcommand.Summary.data());
}

// The reason, then where the usage is told: the whole of it would hide the
// reason.
int UsageError(std::FILE* err, const char* what, const char* argument)
{
    std::fprintf(err, "%s: %s \"%s\"\n", Program.data(), what, argument);
    std::fprintf(err, "Try \"%s --help\" for more information.\n", Program.data());
    return 2;
}

// Whether the reader of `fd` has gone away, as a pipe's does when "| head"
// has read enough.
bool ReaderGone(int fd)
{
    pollfd status{fd, POLLOUT, 0};
    return ::poll(&status, 1, 0) == 1 && (status.revents & (POLLERR | POLLHUP)) != 0;
}

// Output that could not be written all is a failure, told with the reason
// when the last write gives it. A reader that has gone away ends the
// program by SIGPIPE before this, unless that is ignored: then it ends
// quietly all the same.
int Finished(int exitCode, std::FILE* out, std::FILE* err)
{
    errno = 0;
    const bool flushed = std::fflush(out) == 0;
    const int error = errno;
    if (flushed && !std::ferror(out))
        return exitCode;
    if (error == EPIPE || ReaderGone(::fileno(out)))
        return 1;
    if (flushed || error == 0)
        std::fprintf(err, "%s: standard output could not be written.\n", Program.data());
    else
        std::fprintf(err, "%s: standard output could not be written: %s.\n", Program.data(),
                     std::strerror(error));
    return 1;
}

int Dispatch(int argc, const char* const argv[], std::FILE* out, std::FILE* err)
{
    const std::string_view argument = argv[1];
    for (const Subcommand& subcommand : Subcommands())
        if (argument == subcommand.Name)
            return subcommand.Run(argc - 1, argv + 1, out, err);
    if (argument == "help") {
        if (argc == 2)
            return PrintHelp(out);
        if (argc > 3)
            return UsageError(err, "unexpected argument", argv[3]);
        for (const Subcommand& subcommand : Subcommands()) {
            if (argv[2] == subcommand.Name) {
                const std::array<const char*, 3> help{argv[2], "--help", nullptr};
                return subcommand.Run(2, help.data(), out, err);
            }
        }
        return UsageError(err, "unknown subcommand", argv[2]);
    }
    for (const Option& option : Options) {
        if (argument == option.Long || (!option.Short.empty() && argument == option.Short)) {
            if (argc > 2)
                return UsageError(err, "unexpected argument", argv[2]);
            return option.Run(out);
        }
    }
    if (argument.size() > 1 && argument[0] == '-')
        return UsageError(err, "unknown option", argv[1]);
    return UsageError(err, "unknown subcommand", argv[1]);
}

} // namespace

std::optional<int> RunCommandLine(int argc, const char* const argv[], std::FILE* out, std::FILE* err)
{
    if (argc <= 1)
        return std::nullopt;
    return Finished(Dispatch(argc, argv, out, err), out, err);
}

} // namespace larderwick::cli
