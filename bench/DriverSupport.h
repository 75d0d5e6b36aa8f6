#pragma once

// What the benchmarks with drivers of their own share: their options, the
// spread of a figure over rounds, running the event loop, the floors of a
// folder's listing, a scratch folder's removal and the process's memory.
#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <unistd.h>

namespace larderwick::bench {

struct Spread {
    double Min = 0, Median = 0, Max = 0;
};

inline Spread SpreadOf(std::vector<double> values)
{
    if (values.empty())
        return {};
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    const double median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    return {values.front(), median, values.back()};
}

// --sizes=N,... --runs=N --cycles=N --benchmark_out=FILE, and --child=...
// for a driver that runs itself again; run-bench's other --benchmark_*
// options are taken and ignored.
struct DriverOptions {
    std::vector<int> Sizes;
    int Runs = 5;
    int Cycles = 20;
    std::string Out;
    std::string Child;
};

// The options, with `sizes` unless given, or nothing when one is unknown,
// the usage then said.
inline std::optional<DriverOptions> ParseDriverOptions(int argc, char* argv[], std::vector<int> sizes)
{
    DriverOptions options;
    options.Sizes = std::move(sizes);
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument.rfind("--sizes=", 0) == 0) {
            options.Sizes.clear();
            for (size_t at = 8; at < argument.size();) {
                options.Sizes.push_back(std::max(1, std::atoi(argument.c_str() + at)));
                const size_t comma = argument.find(',', at);
                at = comma == std::string::npos ? argument.size() : comma + 1;
            }
        } else if (argument.rfind("--runs=", 0) == 0) {
            options.Runs = std::max(1, std::atoi(argument.c_str() + 7));
        } else if (argument.rfind("--cycles=", 0) == 0) {
            options.Cycles = std::max(1, std::atoi(argument.c_str() + 9));
        } else if (argument.rfind("--child=", 0) == 0) {
            options.Child = argument.substr(8);
        } else if (argument.rfind("--benchmark_out=", 0) == 0) {
            options.Out = argument.substr(16);
        } else if (argument.rfind("--benchmark_", 0) != 0) {
            std::fprintf(stderr, "usage: %s [--sizes=N,...] [--runs=N] [--cycles=N] [--benchmark_out=FILE]\n",
                         argv[0]);
            return std::nullopt;
        }
    }
    return options;
}

inline bool RunUntil(const std::function<bool()>& condition, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    }
    return true;
}

// The event loop, for a while: paints, timers and the rest.
inline void RunFor(int ms)
{
    QElapsedTimer clock;
    clock.start();
    RunUntil([&] { return clock.elapsed() >= ms; }, ms + 1000);
}

// The kernel's own directory read of the folder, and nothing else: getdents
// with a large buffer, no matching, no sort. The count of entries, or -1.
inline long KernelDirectoryRead(const std::string& directory)
{
    const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    static std::vector<char> buffer(1 << 20);
    long entries = 0;
    for (;;) {
        const ssize_t got = ::getdents64(fd, buffer.data(), buffer.size());
        if (got <= 0) {
            entries = got < 0 ? -1 : entries;
            break;
        }
        for (ssize_t at = 0; at < got; ++entries)
            at += reinterpret_cast<const dirent64*>(buffer.data() + at)->d_reclen;
    }
    ::close(fd);
    return entries;
}

// The C floor: what any program listing a folder by a pattern, sorted,
// does: readdir, fnmatch and a sort of std::strings.
inline std::vector<std::string> CListing(const std::string& directory, const char* pattern)
{
    std::vector<std::string> names;
    DIR* stream = ::opendir(directory.c_str());
    if (!stream)
        return names;
    while (const dirent* entry = ::readdir(stream))
        if (entry->d_type == DT_REG && ::fnmatch(pattern, entry->d_name, 0) == 0)
            names.emplace_back(entry->d_name);
    ::closedir(stream);
    std::sort(names.begin(), names.end());
    return names;
}

// A scratch folder of files, and the folder, gone.
inline void RemoveFolder(const std::string& directory)
{
    if (DIR* stream = ::opendir(directory.c_str())) {
        const int fd = ::dirfd(stream);
        while (const dirent* entry = ::readdir(stream)) {
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                ::unlinkat(fd, entry->d_name, 0);
        }
        ::closedir(stream);
    }
    ::rmdir(directory.c_str());
}

// A line of /proc/self/status, given in KiB, in MiB: "VmRSS:", "VmHWM:".
inline double StatusMiB(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const size_t length = std::strlen(field);
    while (std::getline(status, line))
        if (line.compare(0, length, field) == 0)
            return std::atof(line.c_str() + length) / 1024.0;
    return 0;
}

} // namespace larderwick::bench
