#pragma once

#include <QString>

#include <cstdio>
#include <optional>
#include <span>
#include <string_view>

namespace larderwick {

// A subcommand the program runs instead of opening its windows: its name,
// one line for the usage text, and what runs it on the arguments from its
// name on, giving the exit code.
struct Subcommand {
    std::string_view Name;
    std::string_view Summary;
    int (*Run)(int argc, const char* const argv[], std::FILE* out, std::FILE* err);
};

// The program's command line, read before any Qt application object exists,
// so that help, the version, a subcommand and a usage error touch neither the
// display nor the settings. Gives the exit code when the program is to stop
// here, or nothing when it is to open its windows. Writes to `out` and `err`.
std::optional<int> RunCommandLine(int argc, const char* const argv[], std::FILE* out, std::FILE* err,
                                  std::span<const Subcommand> subcommands = {});

// Why no window can be shown here, as one line for the user, or empty when
// the display Qt is going to use can be reached. Platforms other than X11
// and Wayland (offscreen, vnc, ...) are taken as they are.
QString DisplayUnavailable();

// When the user has chosen no platform (QT_QPA_PLATFORM unset): on a Wayland
// desktop with an X server beside it (XWayland) the X11 one, because a
// Wayland compositor places windows itself and the windows' places would not
// hold; on Wayland alone the Wayland one. Sets QT_QPA_PLATFORM to it. Gives
// why the program cannot start, in one line, when Qt's Wayland support that
// it needs is not installed; an empty text otherwise.
QString ChoosePlatform();

} // namespace larderwick
