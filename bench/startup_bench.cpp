// Start-up: from just before fork to the MapNotify of the main menu on the X
// server, for larderwick and for a bare Qt program showing the same controls
// (bare_menu), interleaved run by run; and the peak resident memory of each
// (wait4's ru_maxrss). Prints medians and ratios; the goal is 1.10 or less.
//
// Usage: startup_bench [--runs=N] [--benchmark_out=FILE]; other --benchmark_*
// options of scripts/run-bench are accepted and ignored.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr const char* Caption = "Larderwick Recipe File Menu";
constexpr int MenuWidth = 473;
constexpr int MenuHeight = 302;
// After the map the program paints its first frame; its peak memory is read
// when that is surely done.
constexpr int SettleMs = 400;
constexpr int MapTimeoutMs = 20000;

double Now()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

struct Run {
    double MapMs = 0;
    double PeakMiB = 0;
    double CpuMs = 0; // user and system time until killed, settling included
};

class Watcher {
public:
    Watcher()
    {
        display_ = XOpenDisplay(nullptr);
        if (!display_)
            return;
        root_ = DefaultRootWindow(display_);
        XSelectInput(display_, root_, SubstructureNotifyMask);
        XSync(display_, False);
    }
    ~Watcher()
    {
        if (display_)
            XCloseDisplay(display_);
    }
    bool Ok() const { return display_ != nullptr; }

    // Drops events of earlier runs.
    void Drain()
    {
        XSync(display_, False);
        while (XPending(display_)) {
            XEvent event;
            XNextEvent(display_, &event);
        }
    }

    // The time of the first map of a top-level window of the menu's caption
    // and size, or nothing when none comes in time.
    std::optional<double> WaitForMenu(double start)
    {
        const int fd = ConnectionNumber(display_);
        while (Now() - start < MapTimeoutMs) {
            while (XPending(display_)) {
                XEvent event;
                XNextEvent(display_, &event);
                if (event.type != MapNotify || event.xmap.event != root_)
                    continue;
                const double at = Now();
                if (IsMenu(event.xmap.window))
                    return at;
            }
            pollfd p{fd, POLLIN, 0};
            poll(&p, 1, 100);
        }
        return std::nullopt;
    }

private:
    bool IsMenu(Window window)
    {
        XWindowAttributes attributes{};
        if (!XGetWindowAttributes(display_, window, &attributes))
            return false;
        if (attributes.width != MenuWidth || attributes.height != MenuHeight)
            return false;
        char* name = nullptr;
        const bool named = XFetchName(display_, window, &name) && name && std::strcmp(name, Caption) == 0;
        if (name)
            XFree(name);
        return named;
    }

    Display* display_ = nullptr;
    Window root_ = 0;
};

std::optional<Run> StartOnce(Watcher& watcher, const std::string& program,
                             const std::filesystem::path& directory)
{
    watcher.Drain();
    const double start = Now();
    const pid_t pid = fork();
    if (pid < 0)
        return std::nullopt;
    if (pid == 0) {
        if (chdir(directory.c_str()) != 0)
            _exit(127);
        // Qt's start-up warnings are not what is measured.
        if (const int devNull = open("/dev/null", O_WRONLY); devNull >= 0)
            dup2(devNull, STDERR_FILENO);
        execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    const std::optional<double> mapped = watcher.WaitForMenu(start);
    if (mapped)
        usleep(SettleMs * 1000);
    kill(pid, SIGKILL);
    int status = 0;
    rusage usage{};
    while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {}
    if (!mapped)
        return std::nullopt;
    const auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
    return Run{*mapped - start, usage.ru_maxrss / 1024.0, ms(usage.ru_utime) + ms(usage.ru_stime)};
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace

int main(int argc, char* argv[])
{
    int runs = 15;
    std::string out;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument.rfind("--runs=", 0) == 0)
            runs = std::max(1, std::atoi(argument.c_str() + 7));
        else if (argument.rfind("--benchmark_out=", 0) == 0)
            out = argument.substr(16);
        else if (argument.rfind("--benchmark_", 0) != 0) {
            std::fprintf(stderr, "usage: %s [--runs=N] [--benchmark_out=FILE]\n", argv[0]);
            return 2;
        }
    }
    if (!std::getenv("DISPLAY")) {
        std::fprintf(stderr,
                     "startup_bench: DISPLAY is not set; run it under "
                     "scripts/with-test-services (make bench does)\n");
        return 2;
    }
    Watcher watcher;
    if (!watcher.Ok()) {
        std::fprintf(stderr, "startup_bench: cannot open the display %s\n", std::getenv("DISPLAY"));
        return 2;
    }

    // Both run on the real X server, in an empty recipe directory, with a
    // settings file of their own (larderwick writes it on its first run).
    for (const char* name :
         {"QT_QPA_PLATFORM", "QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS", "QT_FONT_DPI", "QT_DEBUG_PLUGINS"})
        unsetenv(name);
    char scratchTemplate[] = "/tmp/larderwick-startup-XXXXXX";
    const char* scratchPath = mkdtemp(scratchTemplate);
    if (!scratchPath) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::filesystem::path scratch(scratchPath);
    std::filesystem::create_directories(scratch / "recipes");
    std::filesystem::create_directories(scratch / "config");
    setenv("XDG_CONFIG_HOME", (scratch / "config").c_str(), 1);

    struct Subject {
        const char* Name;
        std::string Program;
        std::vector<Run> Runs;
    };
    Subject subjects[] = {{"larderwick", LARDERWICK_PROGRAM, {}}, {"bare_menu", BARE_MENU_PROGRAM, {}}};

    int status = 0;
    // One warm-up run each (file cache, fontconfig cache, the settings file),
    // then the runs, alternating which goes first.
    for (int round = -1; round < runs && status == 0; ++round) {
        for (int k = 0; k < 2; ++k) {
            Subject& subject = subjects[(round + k + 2) % 2];
            const std::optional<Run> run = StartOnce(watcher, subject.Program, scratch / "recipes");
            if (!run) {
                std::fprintf(stderr, "startup_bench: %s showed no menu window within %d ms\n", subject.Name,
                             MapTimeoutMs);
                status = 1;
                break;
            }
            if (round >= 0)
                subject.Runs.push_back(*run);
        }
    }
    std::filesystem::remove_all(scratch);
    if (status != 0)
        return status;

    double medianMs[2];
    double medianMiB[2];
    std::printf("start-up to the menu mapped on the X server, %d runs each, interleaved\n", runs);
    std::printf("%-12s %12s %12s %12s %14s %12s\n", "program", "median ms", "min ms", "max ms",
                "peak RSS MiB", "CPU ms");
    for (int s = 0; s < 2; ++s) {
        std::vector<double> times;
        std::vector<double> peaks;
        std::vector<double> cpu;
        for (const Run& run : subjects[s].Runs) {
            times.push_back(run.MapMs);
            peaks.push_back(run.PeakMiB);
            cpu.push_back(run.CpuMs);
        }
        medianMs[s] = Median(times);
        medianMiB[s] = Median(peaks);
        std::printf("%-12s %12.1f %12.1f %12.1f %14.1f %12.1f\n", subjects[s].Name, medianMs[s],
                    *std::min_element(times.begin(), times.end()),
                    *std::max_element(times.begin(), times.end()), medianMiB[s], Median(cpu));
    }
    const double timeRatio = medianMs[0] / medianMs[1];
    const double memoryRatio = medianMiB[0] / medianMiB[1];
    std::printf("ratio larderwick / bare: time %.3f, memory %.3f (goal: 1.10 or less) -> %s\n", timeRatio,
                memoryRatio, timeRatio <= 1.10 && memoryRatio <= 1.10 ? "within the goal" : "OVER the goal");

    if (!out.empty()) {
        std::ofstream json(out);
        json << "{\n  \"benchmark\": \"startup\",\n  \"runs\": " << runs << ",\n";
        json << "  \"larderwick_median_ms\": " << medianMs[0] << ",\n  \"bare_median_ms\": " << medianMs[1]
             << ",\n  \"larderwick_peak_rss_mib\": " << medianMiB[0]
             << ",\n  \"bare_peak_rss_mib\": " << medianMiB[1] << ",\n  \"time_ratio\": " << timeRatio
             << ",\n  \"memory_ratio\": " << memoryRatio << "\n}\n";
    }
    return 0;
}
