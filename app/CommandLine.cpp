/*
 * Answers the command line before any window opens, and settles which display platform Qt starts
 * on. RunCommandLine passes the arguments to Dispatch, which tries the subcommands, then the word
 * "help", then the Options table; the exit code goes on to Finished, which replaces it when the
 * output could not be written. ChoosePlatform and DisplayUnavailable work through the environment:
 * the first may set QT_QPA_PLATFORM and the second reads it, so the choice has to come first for
 * the check to test the platform chosen.
 */
#include "CommandLine.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QStringList>

#include <array>
#include <cerrno>
#include <cstring>
#include <string_view>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

using namespace Qt::StringLiterals;

namespace larderwick {

namespace {

constexpr std::string_view Program = "larderwick";

// One entry a thing the command line takes; a subcommand joins this table
// with a handler of its own.
struct Option {
    std::string_view Long;
    // Empty when the option has no short form.
    std::string_view Short;
    // Printed through data() with a plain %s, so it has to be null-terminated, as a literal is.
    std::string_view Summary;
    int (*Run)(std::FILE* out);
};

// The subcommands of this run, for the usage text.
std::span<const Subcommand> Known;

// Declared ahead because PrintHelp calls it, while its body walks the Options table, which in turn
// points to PrintHelp.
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
    std::fprintf(stream, "Usage: %s [--help | --version]\n", Program.data());
    if (!Known.empty()) {
        std::fprintf(stream, "       %s SUBCOMMAND [ARGUMENT...]\n", Program.data());
        std::fprintf(stream, "       %s help SUBCOMMAND\n", Program.data());
    }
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
    if (Known.empty())
        return;
    std::fprintf(stream, "\nSubcommands, which need no display (SUBCOMMAND --help tells more):\n");
    // These texts are printed by length, so a subcommand's views need no terminating null.
    for (const Subcommand& subcommand : Known)
        std::fprintf(stream, "  %-15.*s %.*s\n", int(subcommand.Name.size()), subcommand.Name.data(),
                     int(subcommand.Summary.size()), subcommand.Summary.data());
}

// The reason, then where the usage is told: the whole of it would hide the
// reason.
int UsageError(std::FILE* err, const char* what, const char* argument)
{
    std::fprintf(err, "%s: %s \"%s\"\n", Program.data(), what, argument);
    std::fprintf(err, "Try \"%s --help\" for more information.\n", Program.data());
    // Differs from the 1 that Finished gives for failed output.
    return 2;
}

// Whether the reader of `fd` has gone away, as a pipe's does when "| head"
// has read enough.
bool ReaderGone(int fd)
{
    // The zero timeout makes poll return at once. It reports POLLERR and POLLHUP without being
    // asked for them.
    pollfd status{fd, POLLOUT, 0};
    return ::poll(&status, 1, 0) == 1 && (status.revents & (POLLERR | POLLHUP)) != 0;
}

// Output that could not be written all is a failure, told with the reason
// when the last write gives it. A reader that has gone away ends the
// program by SIGPIPE before this, unless that is ignored: then it ends
// quietly all the same.
int Finished(int exitCode, std::FILE* out, std::FILE* err)
{
    // Cleared so that a value left by an earlier call is not taken for the reason fflush failed.
    errno = 0;
    const bool flushed = std::fflush(out) == 0;
    const int error = errno;
    // fflush can succeed although an earlier write failed. The stream's error flag still shows
    // that, but the reason is no longer known.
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

int Dispatch(int argc, const char* const argv[], std::FILE* out, std::FILE* err,
             std::span<const Subcommand> subcommands)
{
    // RunCommandLine calls this only with argc above 1, so argv[1] is there.
    const char* const argument = argv[1];
    // Subcommands come first, so one named like an option would win over it. The handler finds its
    // own name in argv[0]: "larderwick NAME x" has argc 3 and reaches it with argc 2.
    for (const Subcommand& subcommand : subcommands)
        if (argument == subcommand.Name)
            return subcommand.Run(argc - 1, argv + 1, out, err);
    if (!subcommands.empty() && argument == std::string_view("help")) {
        if (argc == 2)
            return PrintHelp(out);
        if (argc > 3)
            return UsageError(err, "unexpected argument", argv[3]);
        for (const Subcommand& subcommand : subcommands) {
            if (argv[2] == subcommand.Name) {
                // "help NAME" runs the handler as if "NAME --help" had been typed, with argc 2 and
                // a closing null pointer as in main's argv.
                const std::array<const char*, 3> help{argv[2], "--help", nullptr};
                return subcommand.Run(2, help.data(), out, err);
            }
        }
        return UsageError(err, "unknown subcommand", argv[2]);
    }
    for (const Option& option : Options) {
        // Without the emptiness test, an empty argument would match the empty Short of --version.
        if (argument == option.Long || (!option.Short.empty() && argument == option.Short)) {
            if (argc > 2)
                return UsageError(err, "unexpected argument", argv[2]);
            return option.Run(out);
        }
    }
    // A lone "-" does not count as an option and gets the error below.
    if (argument[0] == '-' && argument[1] != '\0')
        return UsageError(err, "unknown option", argument);
    return UsageError(err, subcommands.empty() ? "unexpected argument" : "unknown subcommand", argument);
}

// The platform names Qt will try, from QT_QPA_PLATFORM ("xcb", "wayland;xcb",
// "offscreen:fontengine=freetype"), or none when it picks by itself.
QStringList RequestedPlatforms()
{
    QStringList names;
    for (const QString& entry : qEnvironmentVariable("QT_QPA_PLATFORM").split(u';', Qt::SkipEmptyParts))
        names.append(entry.section(u':', 0, 0).trimmed());
    // An entry of blanks, or one starting with ":", leaves an empty name. If no other name
    // remains, the list reads as no request at all.
    names.removeAll(QString());
    return names;
}

bool XServerAnswers()
{
    // xcb_connect gives a connection object even on failure, so the error state tells the outcome
    // and the object is released either way. The null name makes it use DISPLAY.
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    const bool reached = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    return reached;
}

bool WaylandCompositorAnswers()
{
    const QByteArray name = qgetenv("WAYLAND_DISPLAY");
    // An absolute name is the socket's path itself; "wayland-0" with XDG_RUNTIME_DIR
    // "/run/user/1000" becomes "/run/user/1000/wayland-0".
    const QByteArray path = name.startsWith('/') ? name : qgetenv("XDG_RUNTIME_DIR") + '/' + name;
    sockaddr_un address{};
    // A path exactly as long as sun_path is refused too, because the zeroed address must keep its
    // last byte as the terminator.
    if (path.size() >= qsizetype(sizeof address.sun_path))
        return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const bool reached = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return reached;
}

// Whether Qt can find its Wayland platform plugin, where it looks for
// platform plugins.
bool WaylandPluginInstalled()
{
    QStringList folders{QLibraryInfo::path(QLibraryInfo::PluginsPath) + "/platforms"_L1};
    for (const QString& folder : qEnvironmentVariable("QT_PLUGIN_PATH").split(u':', Qt::SkipEmptyParts))
        folders.append(folder + "/platforms"_L1);
    // This variable names the folder of platform plugins itself, so no "/platforms" is added.
    if (const QString folder = qEnvironmentVariable("QT_QPA_PLATFORM_PLUGIN_PATH"); !folder.isEmpty())
        folders.append(folder);
    for (const QString& folder : folders) {
        // Matched by file name alone, such as libqwayland-generic.so; the plugin is not loaded.
        if (!QDir(folder).entryList({u"libqwayland*.so"_s}, QDir::Files).isEmpty())
            return true;
    }
    return false;
}

} // namespace

std::optional<int> RunCommandLine(int argc, const char* const argv[], std::FILE* out, std::FILE* err,
                                  std::span<const Subcommand> subcommands)
{
    // Set before Dispatch, because PrintUsage takes no list and reads this one.
    Known = subcommands;
    if (argc <= 1)
        return std::nullopt;
    return Finished(Dispatch(argc, argv, out, err, subcommands), out, err);
}

QString DisplayUnavailable()
{
    const QStringList platforms = RequestedPlatforms();
    // With no platform requested, both kinds count as possible. A list such as "offscreen;xcb" is
    // still checked for X11.
    const bool x11 = platforms.isEmpty() || platforms.contains("xcb"_L1);
    const bool wayland =
        platforms.isEmpty() || platforms.contains("wayland"_L1) || platforms.contains("wayland-egl"_L1);
    if (!x11 && !wayland)
        return QString();

    const bool hasX = x11 && !qEnvironmentVariableIsEmpty("DISPLAY");
    const bool hasWayland = wayland && !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    if (!hasX && !hasWayland)
        return u"larderwick: no display: set DISPLAY or start it from the desktop"_s;
    // One answer is enough, and X is not contacted once the Wayland compositor has answered.
    if ((hasWayland && WaylandCompositorAnswers()) || (hasX && XServerAnswers()))
        return QString();
    const QString display = hasX ? qEnvironmentVariable("DISPLAY") : qEnvironmentVariable("WAYLAND_DISPLAY");
    return u"larderwick: cannot reach the display \"%1\": set DISPLAY to a running one or start it from the "
           "desktop"_s.arg(display);
}

QString ChoosePlatform()
{
    // An empty QT_QPA_PLATFORM counts as unset.
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return QString();
    if (!qEnvironmentVariableIsEmpty("DISPLAY")) {
        // Only the presence of DISPLAY is tested here. A later DisplayUnavailable sees "xcb" as
        // the request and tries the X server alone.
        qputenv("QT_QPA_PLATFORM", "xcb");
        return QString();
    }
    if (!WaylandPluginInstalled())
        return u"larderwick: this Wayland desktop has no X server and Qt's Wayland support is not installed: "
               "install qt6-wayland, or run XWayland and set DISPLAY"_s;
    qputenv("QT_QPA_PLATFORM", "wayland");
    return QString();
}

} // namespace larderwick
