#pragma once

#include <cstdio>
#include <optional>
#include <span>
#include <string_view>

// The subcommands: list, show, search, export, import. Each works on the
// recipe folder, the working directory, without a display, writes UTF-8 text
// to `out` and errors to `err`, and gives the exit code: 0 all went well,
// 1 some recipe or file was refused (each says why), 2 a usage error.
namespace larderwick::cli {

struct Subcommand {
    std::string_view Name;
    std::string_view Summary;
    // argv[0] is the subcommand's name.
    int (*Run)(int argc, const char* const argv[], std::FILE* out, std::FILE* err);
};

std::span<const Subcommand> Subcommands();

// The program's command line, read before any Qt application object exists,
// so that help, the version, a subcommand and a usage error touch neither the
// display nor the settings. Gives the exit code when the program is to stop
// here, or nothing when it is to open its windows. Writes to `out` and `err`;
// output that could not be written all is a failure.
std::optional<int> RunCommandLine(int argc, const char* const argv[], std::FILE* out, std::FILE* err);

} // namespace larderwick::cli
