#pragma once

// What the benchmarks with drivers of their own share: their options, the
// spread of a figure over rounds and its results file, running the event
// loop, the floors of a folder's listing, a scratch folder's removal, the
// process's memory, the program run as a user runs it and the floor of a
// durable save.
#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QString>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/resource.h>
#include <sys/wait.h>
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

// How long `work` took, in milliseconds.
inline double Milliseconds(const std::function<void()>& work)
{
    QElapsedTimer clock;
    clock.start();
    work();
    return double(clock.nsecsElapsed()) / 1e6;
}

// A spread as the tables show it: "median (low-high)", the unit after the
// median where one is given.
inline QByteArray Shown(const Spread& spread, const char* unit = nullptr)
{
    return QByteArray::number(spread.Median, 'f', 1) + (unit ? ' ' + QByteArray(unit) : QByteArray()) + " ("
        + QByteArray::number(spread.Min, 'f', 1) + '-' + QByteArray::number(spread.Max, 'f', 1) + ')';
}

// The results, as --benchmark_out=FILE asks; nothing when no file is named.
inline void WriteResults(const std::string& path, const QJsonArray& results)
{
    if (path.empty())
        return;
    QFile file(QString::fromStdString(path));
    if (file.open(QIODevice::WriteOnly))
        file.write(QJsonDocument(results).toJson());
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

struct ProgramRun {
    double Ms = -1;
    double PeakMiB = -1;
};

// `program` run in `directory` as a user runs it, output discarded: its
// time and peak resident memory (wait4's ru_maxrss); negative when it
// failed.
inline ProgramRun RunProgram(const char* program, const QString& directory,
                             const std::vector<const char*>& arguments)
{
    QElapsedTimer clock;
    clock.start();
    const pid_t pid = ::fork();
    if (pid < 0)
        return {};
    if (pid == 0) {
        const int devNull = ::open("/dev/null", O_WRONLY);
        if (::chdir(QFile::encodeName(directory).constData()) != 0 || devNull < 0)
            ::_exit(127);
        ::dup2(devNull, STDOUT_FILENO);
        ::dup2(devNull, STDERR_FILENO);
        std::vector<char*> argv{const_cast<char*>(program)};
        for (const char* argument : arguments)
            argv.push_back(const_cast<char*>(argument));
        argv.push_back(nullptr);
        ::execv(program, argv.data());
        ::_exit(127);
    }
    int status = 0;
    rusage usage{};
    while (::wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {}
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return {};
    return {double(clock.nsecsElapsed()) / 1e6, double(usage.ru_maxrss) / 1024};
}

// Runs `work` on `threads` threads at once, this one among them.
inline void OnThreads(unsigned threads, const std::function<void()>& work)
{
    std::vector<std::thread> pool;
    for (unsigned i = 1; i < threads; ++i)
        pool.emplace_back(work);
    work();
    for (std::thread& thread : pool)
        thread.join();
}

// The durable floor of a save: the file written under a temporary name,
// fsync'd and renamed into place, as C does it; the folder fsync'd once
// after the last. On `threads` threads, each taking the next file.
inline bool BareDurableSaves(const QString& directory,
                             const std::vector<std::pair<QByteArray, QByteArray>>& files,
                             unsigned threads = 1)
{
    const int folder = ::open(QFile::encodeName(directory).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return false;
    std::atomic<std::size_t> next{0};
    std::atomic<bool> ok{true};
    const auto work = [&] {
        for (std::size_t i; ok && (i = next++) < files.size();) {
            const auto& [name, bytes] = files[i];
            const QByteArray temporary = "." + name + ".tmp";
            const int fd =
                ::openat(folder, temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            bool saved = fd >= 0 && ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size()
                && ::fsync(fd) == 0;
            saved = (fd < 0 || ::close(fd) == 0) && saved;
            saved = saved && ::renameat(folder, temporary.constData(), folder, name.constData()) == 0;
            if (!saved)
                ok = false;
        }
    };
    OnThreads(threads, work);
    const bool flushed = ok && ::fsync(folder) == 0;
    ::close(folder);
    return flushed;
}

} // namespace larderwick::bench
