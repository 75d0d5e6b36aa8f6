// Start-up: from just before fork until the main menu is painted on the X
// server (its window mapped, and a strip of its white background drawn where
// the server showed the root's pattern before), for larderwick and for a
// bare Qt program showing the same controls (bare_menu), interleaved round
// by round, in an empty recipe folder and in one of a million recipe files;
// and the peak resident memory of each (wait4's ru_maxrss). The ratio is
// taken within each round, and its median over the rounds is the figure;
// min, median and max are printed with a verdict each. The goal is 1.10 or
// less in both folders, and a miss is the exit status 1.
//
// Usage: startup_bench [--runs=N] [--files=N] [--benchmark_out=FILE]; other
// --benchmark_* options of scripts/run-bench are accepted and ignored.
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
    double PaintMs = 0;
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

    struct Mapped {
        double At;
        Window Menu;
    };

    // The time of the first map of a top-level window of the menu's caption
    // and size, or nothing when none comes in time.
    std::optional<Mapped> WaitForMenu(double start)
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
                    return Mapped{at, event.xmap.window};
            }
            pollfd p{fd, POLLIN, 0};
            poll(&p, 1, 100);
        }
        return std::nullopt;
    }

    // The time the menu's background is first drawn: a strip of it by the
    // bottom right corner, where no control stands, all white. Until the
    // program paints, the server shows the root's pattern there, which is
    // never eight white pixels in a row.
    std::optional<double> WaitForPaint(Window menu, double start)
    {
        constexpr int Strip = 8;
        while (Now() - start < MapTimeoutMs) {
            XImage* image = XGetImage(display_, menu, MenuWidth - Strip - 4, MenuHeight - 4, Strip, 1,
                                      AllPlanes, ZPixmap);
            if (!image)
                return std::nullopt;
            bool white = true;
            for (int x = 0; x < Strip && white; ++x)
                white = (XGetPixel(image, x, 0) & 0xFFFFFF) == 0xFFFFFF;
            XDestroyImage(image);
            if (white)
                return Now();
            usleep(250);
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
    const std::optional<Watcher::Mapped> mapped = watcher.WaitForMenu(start);
    const std::optional<double> painted = mapped ? watcher.WaitForPaint(mapped->Menu, start) : std::nullopt;
    if (painted)
        usleep(SettleMs * 1000);
    kill(pid, SIGKILL);
    int status = 0;
    rusage usage{};
    while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {}
    if (!painted)
        return std::nullopt;
    const auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
    return Run{mapped->At - start, *painted - start, usage.ru_maxrss / 1024.0,
               ms(usage.ru_utime) + ms(usage.ru_stime)};
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Empty recipe files of one dish type: the program must not read the folder
// before its menu shows, so only the names count. Most are links to a few
// files (a file system takes some tens of thousands a file), made and
// removed in half the time of new files.
bool MakeFolder(const std::filesystem::path& directory, int files)
{
    std::filesystem::create_directories(directory);
    const int folder = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return false;
    const auto name = [](int i) {
        return "Pie " + std::to_string(unsigned(i) * 2654435761u % 10000019u) + ".des";
    };
    constexpr int LinksAFile = 30000;
    bool ok = true;
    std::string file;
    for (int i = 0; i < files && ok; ++i) {
        if (i % LinksAFile == 0) {
            file = name(i);
            const int fd = openat(folder, file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            ok = fd >= 0 && close(fd) == 0;
        } else {
            ok = linkat(folder, file.c_str(), folder, name(i).c_str(), 0) == 0;
        }
    }
    close(folder);
    return ok;
}

} // namespace

int main(int argc, char* argv[])
{
    int runs = 21;
    int files = 1000000;
    std::string out;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument.rfind("--runs=", 0) == 0)
            runs = std::max(1, std::atoi(argument.c_str() + 7));
        else if (argument.rfind("--files=", 0) == 0)
            files = std::max(1, std::atoi(argument.c_str() + 8));
        else if (argument.rfind("--benchmark_out=", 0) == 0)
            out = argument.substr(16);
        else if (argument.rfind("--benchmark_", 0) != 0) {
            std::fprintf(stderr, "usage: %s [--runs=N] [--files=N] [--benchmark_out=FILE]\n", argv[0]);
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

    // All run on the real X server, with a settings file of their own
    // (larderwick writes it on its first run).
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
    std::filesystem::create_directories(scratch / "empty");
    std::filesystem::create_directories(scratch / "config");
    setenv("XDG_CONFIG_HOME", (scratch / "config").c_str(), 1);
    if (!MakeFolder(scratch / "big", files)) {
        std::perror("startup_bench: making the large folder");
        std::filesystem::remove_all(scratch);
        return 1;
    }

    struct Subject {
        const char* Name;
        std::string Program;
        std::filesystem::path Folder;
        std::vector<Run> Runs;
    };
    const std::string big = std::to_string(files) + " files";
    Subject subjects[] = {{"larderwick", LARDERWICK_PROGRAM, scratch / "empty", {}},
                          {"bare_menu", BARE_MENU_PROGRAM, scratch / "empty", {}},
                          {"larderwick", LARDERWICK_PROGRAM, scratch / "big", {}},
                          {"bare_menu", BARE_MENU_PROGRAM, scratch / "big", {}}};
    constexpr int SubjectCount = 4;

    int status = 0;
    // One warm-up round (file cache, fontconfig cache, the settings file),
    // then the rounds, each starting with another of the four.
    for (int round = -1; round < runs && status == 0; ++round) {
        for (int k = 0; k < SubjectCount; ++k) {
            Subject& subject = subjects[(round + 1 + k) % SubjectCount];
            const std::optional<Run> run = StartOnce(watcher, subject.Program, subject.Folder);
            if (!run) {
                std::fprintf(stderr, "startup_bench: %s showed no menu window within %d ms\n", subject.Name,
                             MapTimeoutMs);
                status = 2;
                break;
            }
            if (round >= 0)
                subject.Runs.push_back(*run);
        }
    }
    std::filesystem::remove_all(scratch);
    if (status != 0)
        return status;

    double medianMs[SubjectCount];
    double medianMiB[SubjectCount];
    std::printf("start-up until the menu is painted on the X server, %d rounds of the four, interleaved\n",
                runs);
    std::printf("%-12s %-14s %16s %24s %14s %10s\n", "program", "folder", "mapped ms median",
                "painted ms min/median/max", "peak RSS MiB", "CPU ms");
    for (int s = 0; s < SubjectCount; ++s) {
        std::vector<double> mapped, painted, peaks, cpu;
        for (const Run& run : subjects[s].Runs) {
            mapped.push_back(run.MapMs);
            painted.push_back(run.PaintMs);
            peaks.push_back(run.PeakMiB);
            cpu.push_back(run.CpuMs);
        }
        medianMs[s] = Median(painted);
        medianMiB[s] = Median(peaks);
        char spread[48];
        std::snprintf(spread, sizeof spread, "%.1f/%.1f/%.1f",
                      *std::min_element(painted.begin(), painted.end()), medianMs[s],
                      *std::max_element(painted.begin(), painted.end()));
        std::printf("%-12s %-14s %16.1f %24s %14.1f %10.1f\n", subjects[s].Name,
                    s < 2 ? "empty" : big.c_str(), Median(mapped), spread, medianMiB[s], Median(cpu));
    }
    // Each round's larderwick against the same round's bare program.
    double timeRatio[2];
    double memoryRatio[2];
    bool met = true;
    for (int f = 0; f < 2; ++f) {
        std::vector<double> times, memory;
        for (int r = 0; r < runs; ++r) {
            const Run& own = subjects[2 * f].Runs[size_t(r)];
            const Run& bare = subjects[2 * f + 1].Runs[size_t(r)];
            times.push_back(own.PaintMs / bare.PaintMs);
            memory.push_back(own.PeakMiB / bare.PeakMiB);
        }
        timeRatio[f] = Median(times);
        memoryRatio[f] = Median(memory);
        const bool within = timeRatio[f] <= 1.10 && memoryRatio[f] <= 1.10;
        met = met && within;
        std::printf("%s folder: larderwick / bare, per round, time min/median/max %.3f/%.3f/%.3f, memory "
                    "median %.3f (goal: medians 1.10 or less) -> %s\n",
                    f == 0 ? "empty" : big.c_str(), *std::min_element(times.begin(), times.end()),
                    timeRatio[f], *std::max_element(times.begin(), times.end()), memoryRatio[f],
                    within ? "PASS" : "FAIL");
    }

    if (!out.empty()) {
        std::ofstream json(out);
        json << "{\n  \"benchmark\": \"startup\",\n  \"runs\": " << runs << ",\n  \"files\": " << files
             << ",\n";
        for (int f = 0; f < 2; ++f) {
            const char* folder = f == 0 ? "empty" : "big";
            json << "  \"" << folder << "_larderwick_median_ms\": " << medianMs[2 * f] << ",\n  \"" << folder
                 << "_bare_median_ms\": " << medianMs[2 * f + 1] << ",\n  \"" << folder
                 << "_larderwick_peak_rss_mib\": " << medianMiB[2 * f] << ",\n  \"" << folder
                 << "_bare_peak_rss_mib\": " << medianMiB[2 * f + 1] << ",\n  \"" << folder
                 << "_time_ratio\": " << timeRatio[f] << ",\n  \"" << folder
                 << "_memory_ratio\": " << memoryRatio[f] << ",\n";
        }
        json << "  \"met\": " << (met ? "true" : "false") << "\n}\n";
    }
    return met ? 0 : 1;
}
