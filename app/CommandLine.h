#pragma once

#include <QString>

#include <cstdio>
#include <optional>

namespace larderwick {

// The program's command line, read before any Qt application object exists,
// so that help, the version and a usage error touch neither the display nor
// the settings. Gives the exit code when the program is to stop here, or
// nothing when it is to open its windows. Writes to `out` and `err`.
std::optional<int> RunCommandLine(int argc, const char* const argv[], std::FILE* out, std::FILE* err);

// Why no window can be shown here, as one line for the user, or empty when
// the display Qt is going to use can be reached. Platforms other than X11
// and Wayland (offscreen, vnc, ...) are taken as they are.
QString DisplayUnavailable();

} // namespace larderwick
