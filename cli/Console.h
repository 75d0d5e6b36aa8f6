#pragma once

#include "Arguments.h"

#include <QByteArray>
#include <QString>

#include <cstdio>
#include <initializer_list>
#include <optional>

// What the subcommands share: their common options, how they write text and
// errors, and how they show names.
namespace larderwick::cli {

inline constexpr OptionSpec Help{"--help", false, "-h"};
inline constexpr OptionSpec Type{"--type", true, "-t"};

inline const char* const TypeHelp =
    "  -t, --type TYPE only recipes of this dish type, by name or extension in any\n"
    "                  letter case: \"Side Dish\", \"side dish\", \"sid\"\n";
inline const char* const HelpHelp = "  -h, --help      show this help and exit\n";

void Print(std::FILE* stream, const QString& text);
void PrintLine(std::FILE* stream, const QString& text);
// "larderwick: " and the text, as one line.
void Error(std::FILE* err, const QString& text);

// The reason, then where the usage is told: the whole of it would hide the
// reason. Gives 2, the exit code of a usage error.
int UsageError(std::FILE* err, const QString& reason, const char* subcommand);

// The common start of every subcommand: its options read, help answered.
// Gives the exit code when the subcommand is to stop here.
std::optional<int> Start(int argc, const char* const argv[], std::initializer_list<OptionSpec> specs,
                         const char* usage, std::FILE* out, std::FILE* err, Arguments& arguments);

// A file or recipe name as one line of visible characters.
QString Shown(const QString& fileName);
QString ShownArgument(const QByteArray& argument);

int RunImport(int argc, const char* const argv[], std::FILE* out, std::FILE* err);
int RunDuplicates(int argc, const char* const argv[], std::FILE* out, std::FILE* err);

} // namespace larderwick::cli
