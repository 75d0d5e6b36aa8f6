// Listings at every size, side by side with their floors in one run:
//  - the kernel's directory read alone: getdents of the folder, no
//    matching, no sort;
//  - the C floor: readdir + fnmatch + a sort of std::strings;
//  - RecipeStore::ListRecipeFilesCompactly of the same folder;
//  - the Select and the Delete window, from the press (the shell asked to
//    show it) until its list is painted with the folder in, through the
//    real shell and windows, with the longest gap between two ticks of a
//    5 ms timer from the press until 200 ms after the paint;
// at 1,000, 10,000, 100,000 and 1,000,000 files of the dish type (and as
// many of another), on /tmp, made once per run. Besides:
//  - resident memory after 20 openings and closings of the Select window
//    against after the first (100k and 1M);
//  - the memory one listing holds, and its peak, against the bytes of its
//    names;
//  - at 1,000 files, the Select window against the same window built and
//    shown by a bare Qt program (bare_select.h), interleaved.
// Ratios are per run (each against its own run's floor), min/median/max.
//
// Usage: scale_bench [--sizes=1000,10000,...] [--runs=N] [--cycles=N]
//                    [--benchmark_out=FILE]; other --benchmark_* options of
// scripts/run-bench are ignored. With SCALE_BENCH_FOLDERS=DIR the folders
// are made in DIR, kept there and used again by later runs, since making
// two million files takes minutes.
#include "AppState.h"
#include "DriverSupport.h"
#include "RecipeStore.h"
#include "Shell.h"
#include "WindowRegistry.h"
#include "bare_select.h"
#include "toolkit/FileListBox.h"
#include "toolkit/Form.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <malloc.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

using namespace larderwick;
using namespace larderwick::bench;

namespace {

double NowMs(const QElapsedTimer& clock)
{
    return clock.nsecsElapsed() / 1e6;
}

// Names of mixed letter case and a scrambled number, so the sort has work.
std::string NameOf(int i, const char* extension)
{
    static const char* const words[] = {"apple", "Banana", "cherry", "Damson",
                                        "elder", "FIG",    "grape",  "Hazel"};
    const unsigned n = unsigned(i) * 2654435761u % 10000019u;
    return std::string(words[i % 8]) + " pie " + std::to_string(n) + '.' + extension;
}

bool MakeFolder(const std::string& directory, int files)
{
    if (::mkdir(directory.c_str(), 0755) != 0)
        return false;
    const int folder = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return false;
    bool ok = true;
    for (int i = 0; i < files && ok; ++i) {
        for (const char* extension : {"des", "app"}) {
            // Empty files: the listing never reads a file's content.
            const int fd =
                ::openat(folder, NameOf(i, extension).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            ok = ok && fd >= 0 && ::close(fd) == 0;
        }
    }
    ::close(folder);
    return ok;
}

// Sets the peak resident size back to the present one.
bool ResetPeak()
{
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.flush();
    return bool(clear);
}

// The longest time between two ticks of a 5 ms timer, counted from Start.
class Ticker {
public:
    Ticker()
    {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            const double now = NowMs(clock_);
            longest_ = std::max(longest_, now - last_);
            last_ = now;
        });
    }
    void Start()
    {
        clock_.start();
        last_ = 0;
        longest_ = 0;
        timer_.start();
    }
    double Stop()
    {
        timer_.stop();
        return std::max(longest_, NowMs(clock_) - last_);
    }

private:
    QTimer timer_;
    QElapsedTimer clock_;
    double last_ = 0;
    double longest_ = 0;
};

// Notes, once armed, the first paint of a list's viewport that shows its
// folder read in: `ready` says when the list holds it.
class PaintWatch : public QObject {
public:
    std::function<bool()> ready;
    const QElapsedTimer* clock = nullptr;
    bool painted = false;
    double paintedAt = 0;

    // The list exists only once its window is built; the filter goes on
    // its viewport at its first polish, before it can paint.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Polish && !viewport_) {
            if (auto* view = qobject_cast<QAbstractItemView*>(watched); view && view->objectName() == list_) {
                viewport_ = view->viewport();
                view_ = view;
            }
        }
        if (viewport_ && watched == viewport_ && event->type() == QEvent::Paint && !painted && ready
            && ready()) {
            painted = true;
            paintedAt = NowMs(*clock);
        }
        return false;
    }
    QAbstractItemView* View() const { return view_; }
    void Watch(const char* list) { list_ = QString::fromLatin1(list); }

private:
    QString list_;
    QWidget* viewport_ = nullptr;
    QAbstractItemView* view_ = nullptr;
};

struct Timing {
    double Ms = -1;
    double Gap = 0;
};

// Shows a window with `show`, until `list` is painted with `ready`; the
// window is left open for `close`.
Timing TimeWindow(const char* list, const std::function<bool()>& show,
                  const std::function<bool(QAbstractItemView*)>& ready, int timeoutMs)
{
    PaintWatch watch;
    QElapsedTimer clock;
    watch.clock = &clock;
    watch.Watch(list);
    watch.ready = [&] { return watch.View() && ready(watch.View()); };
    qApp->installEventFilter(&watch);
    Ticker ticker;
    clock.start();
    ticker.Start();
    Timing timing;
    const bool shown = show();
    if (qEnvironmentVariableIsSet("SCALE_BENCH_TRACE"))
        std::fprintf(stderr, "%s shown after %.2f ms\n", list, NowMs(clock));
    if (shown && RunUntil([&] { return watch.painted; }, timeoutMs)) {
        RunFor(200);
        timing.Ms = watch.paintedAt;
    }
    timing.Gap = ticker.Stop();
    qApp->removeEventFilter(&watch);
    return timing;
}

bool ListIn(QAbstractItemView* view, int files)
{
    auto* list = qobject_cast<toolkit::FileListBox*>(view);
    return list && !list->IsReading() && list->Count() == files;
}

struct SizeResult {
    int Files = 0;
    double NameMiB = 0;
    std::vector<double> Floor, Store, Select, Delete, SelectRatio, DeleteRatio, StoreRatio, Kernel,
        KernelRatio, SelectGaps;
    double Gap = 0;
    double RestBytes = 0;
    double PeakMiB = -1;
    double RssFirst = -1, RssLast = -1;
};

} // namespace

int main(int argc, char* argv[])
{
    const std::optional<DriverOptions> options =
        ParseDriverOptions(argc, argv, {1000, 10000, 100000, 1000000});
    if (!options)
        return 2;
    const std::vector<int>& sizes = options->Sizes;
    const int runs = options->Runs;
    const int cycles = options->Cycles;
    const std::string& out = options->Out;
    QElapsedTimer whole;
    whole.start();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    int fakeArgc = 1;
    QApplication application(fakeArgc, argv);
    application.setQuitOnLastWindowClosed(false);

    const QByteArray kept = qgetenv("SCALE_BENCH_FOLDERS");
    char rootTemplate[] = "/tmp/larderwick-scale-XXXXXX";
    if (kept.isEmpty() ? !::mkdtemp(rootTemplate) : ::mkdir(kept.constData(), 0755) != 0 && errno != EEXIST) {
        std::perror(kept.isEmpty() ? "mkdtemp" : kept.constData());
        return 1;
    }
    const std::string root = kept.isEmpty() ? std::string(rootTemplate) : kept.toStdString();
    std::vector<SizeResult> results;
    bool failed = false;
    bool bareWithin = true;

    for (const int files : sizes) {
        // Two files a name (the dish type and another), one inode each.
        struct statvfs space {};
        if (::statvfs(root.c_str(), &space) == 0 && space.f_favail < fsfilcnt_t(files) * 2 + 10000) {
            std::printf("%d files: skipped, /tmp has %llu free inodes\n", files,
                        (unsigned long long)space.f_favail);
            continue;
        }
        const std::string directory = root + '/' + std::to_string(files);
        QElapsedTimer making;
        making.start();
        struct stat made {};
        const bool reused = !kept.isEmpty() && ::stat(directory.c_str(), &made) == 0;
        if (!reused && !MakeFolder(directory, files)) {
            std::fprintf(stderr, "scale_bench: cannot make %d files in %s: %s\n", files, directory.c_str(),
                         std::strerror(errno));
            failed = true;
            break;
        }
        if (reused)
            std::printf("%d files: folder of an earlier run\n", files);
        else
            std::printf("%d files: folder made in %.1f s\n", files, making.elapsed() / 1000.0);
        std::fflush(stdout);
        const RecipeStore store(QString::fromStdString(directory));
        AppState state;
        Shell shell(state, store);
        RegisterWindows(shell);
        state.DishPattern = QStringLiteral("*.des");
        state.DishTypeName = QStringLiteral("Dessert");
        const int timeout = 30000 + files / 10;
        SizeResult result;
        result.Files = files;

        const auto openList = [&](WindowName name, const char* list) {
            const Timing timing = TimeWindow(
                list, [&] { return shell.Show(name); },
                [&](QAbstractItemView* view) { return ListIn(view, files); }, timeout);
            shell.Unload(name);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return timing;
        };

        // A warm-up of each, then the runs, interleaved: seven at least, so
        // that a median stands against the machine's noise.
        const int runsHere = std::max(runs, 7);
        for (int run = -1; run < runsHere && !failed; ++run) {
            QElapsedTimer clock;
            clock.start();
            const long kernelEntries = KernelDirectoryRead(directory);
            const double kernelMs = NowMs(clock);
            clock.start();
            const std::vector<std::string> floor = CListing(directory, "*.des");
            const double floorMs = NowMs(clock);
            clock.start();
            const Outcome<RecipeFileList> listed = store.ListRecipeFilesCompactly(QStringLiteral("*.des"));
            const double storeMs = NowMs(clock);
            if (kernelEntries < 2L * files || int(floor.size()) != files || !listed
                || listed.Value().Count() != files) {
                std::fprintf(stderr, "scale_bench: the listings of %d files went wrong\n", files);
                failed = true;
                break;
            }
            const Timing select = openList(WindowName::SelectWindow, "File1");
            const Timing deleting = openList(WindowName::DeleteWindow, "File1");
            if (select.Ms < 0 || deleting.Ms < 0) {
                std::fprintf(stderr, "scale_bench: a window did not show its list of %d files\n", files);
                failed = true;
                break;
            }
            if (run < 0)
                continue;
            result.Floor.push_back(floorMs);
            result.Store.push_back(storeMs);
            result.Select.push_back(select.Ms);
            result.Delete.push_back(deleting.Ms);
            result.StoreRatio.push_back(storeMs / floorMs);
            result.SelectRatio.push_back(select.Ms / floorMs);
            result.DeleteRatio.push_back(deleting.Ms / floorMs);
            result.Kernel.push_back(kernelMs);
            result.KernelRatio.push_back(select.Ms / kernelMs);
            result.SelectGaps.push_back(select.Gap);
            result.Gap = std::max({result.Gap, select.Gap, deleting.Gap});
        }
        if (failed)
            break;

        // The peak of one listing over what was resident before it.
        {
            malloc_trim(0);
            const double before = StatusMiB("VmRSS:");
            if (ResetPeak()) {
                const Outcome<RecipeFileList> listed =
                    store.ListRecipeFilesCompactly(QStringLiteral("*.des"));
                result.PeakMiB = StatusMiB("VmHWM:") - before;
                double bytes = 0;
                for (qsizetype row = 0; listed && row < listed.Value().Count(); ++row)
                    bytes += double(listed.Value().Bytes(row).size());
                result.NameMiB = bytes / (1024.0 * 1024.0);
                result.RestBytes = listed ? double(listed.Value().HeldBytes()) : 0;
            }
        }

        // Resident memory after the first opening and closing, and after
        // the last.
        if (files >= 100000) {
            for (int cycle = 0; cycle < cycles && !failed; ++cycle) {
                if (openList(WindowName::SelectWindow, "File1").Ms < 0) {
                    failed = true;
                    break;
                }
                RunFor(50);
                const double rss = StatusMiB("VmRSS:");
                if (cycle == 0)
                    result.RssFirst = rss;
                result.RssLast = rss;
            }
        }

        // The bare window at the smallest size, interleaved with the real one.
        if (files == sizes.front() && files <= 1000) {
            std::vector<double> real, bare, ratio;
            for (int run = -1; run < runs * 2 && !failed; ++run) {
                BareSelectWindow* window = nullptr;
                const Timing b = TimeWindow(
                    "BareList",
                    [&] {
                        window = new BareSelectWindow(directory);
                        window->show();
                        return true;
                    },
                    [&](QAbstractItemView* view) { return view->model()->rowCount() == files; }, timeout);
                delete window;
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                const Timing r = openList(WindowName::SelectWindow, "File1");
                if (b.Ms < 0 || r.Ms < 0) {
                    failed = true;
                    break;
                }
                if (run < 0)
                    continue;
                real.push_back(r.Ms);
                bare.push_back(b.Ms);
                ratio.push_back(r.Ms / b.Ms);
            }
            const Spread sr = SpreadOf(real), sb = SpreadOf(bare), q = SpreadOf(ratio);
            std::printf("%d files: Select window %.1f ms (min %.1f, max %.1f), bare Qt window %.1f ms (min "
                        "%.1f, max %.1f); "
                        "ratio min/median/max %.2f/%.2f/%.2f (goal: 1.20 or less) -> %s\n",
                        files, sr.Median, sr.Min, sr.Max, sb.Median, sb.Min, sb.Max, q.Min, q.Median, q.Max,
                        q.Median <= 1.20 ? "within the goal" : "OVER the goal");
            bareWithin = q.Median <= 1.20;
        }
        results.push_back(result);
        if (kept.isEmpty())
            RemoveFolder(directory);
        std::fflush(stdout);
    }
    if (kept.isEmpty())
        ::rmdir(root.c_str());
    if (failed)
        return 1;

    std::printf(
        "\nlistings of N files of the dish type (and N of another), platform %s, medians; ratios per run "
        "against the C floor (readdir + fnmatch + sort), min/median/max\n",
        qPrintable(QGuiApplication::platformName()));
    std::printf("%9s %9s %8s %16s %9s %16s %9s %16s %9s %8s\n", "files", "floor ms", "us/file", "store ratio",
                "Select ms", "Select ratio", "Delete ms", "Delete ratio", "us/file", "gap ms");
    std::ofstream json;
    if (!out.empty()) {
        json.open(out);
        json << "{\n  \"benchmark\": \"scale\",\n  \"sizes\": [";
    }
    bool within = true;
    for (size_t k = 0; k < results.size(); ++k) {
        const SizeResult& r = results[k];
        const Spread floor = SpreadOf(r.Floor), store = SpreadOf(r.StoreRatio),
                     select = SpreadOf(r.SelectRatio), del = SpreadOf(r.DeleteRatio);
        const double selectMs = SpreadOf(r.Select).Median, deleteMs = SpreadOf(r.Delete).Median;
        char storeText[32], selectText[32], deleteText[32];
        std::snprintf(storeText, sizeof storeText, "%.2f/%.2f/%.2f", store.Min, store.Median, store.Max);
        std::snprintf(selectText, sizeof selectText, "%.2f/%.2f/%.2f", select.Min, select.Median, select.Max);
        std::snprintf(deleteText, sizeof deleteText, "%.2f/%.2f/%.2f", del.Min, del.Median, del.Max);
        std::printf("%9d %9.1f %8.2f %16s %9.1f %16s %9.1f %16s %9.2f %8.1f\n", r.Files, floor.Median,
                    floor.Median * 1000 / r.Files, storeText, selectMs, selectText, deleteMs, deleteText,
                    selectMs * 1000 / r.Files, r.Gap);
        const double goal = r.Files >= 1000000 ? 1.35 : (r.Files >= 100000 ? 1.25 : 0);
        if (goal > 0)
            within = within && select.Median <= goal && del.Median <= goal;
        if (r.Files >= 1000000)
            within = within && r.Gap <= 50;
        if (json.is_open())
            json << (k ? ",\n" : "\n") << "    {\"files\": " << r.Files << ", \"floor_ms\": " << floor.Median
                 << ", \"store_ratio\": " << store.Median << ", \"select_ms\": " << selectMs
                 << ", \"select_ratio\": " << select.Median << ", \"delete_ms\": " << deleteMs
                 << ", \"delete_ratio\": " << del.Median << ", \"longest_gap_ms\": " << r.Gap
                 << ", \"peak_mib\": " << r.PeakMiB << ", \"name_mib\": " << r.NameMiB
                 << ", \"rss_first_mib\": " << r.RssFirst << ", \"rss_last_mib\": " << r.RssLast << "}";
    }
    std::printf(
        "goal: Select and Delete within 1.25 of the floor at 100k, 1.35 at 1M (medians); no gap over 50 ms "
        "at 1M -> %s\n",
        within ? "within the goal" : "OVER the goal");

    // The fixed amount: a listing's two blocks start at 64 KiB, and a page
    // or two of stack and small allocations come on top.
    constexpr double FixedMiB = 2;
    std::printf("\n%9s %12s %14s %12s %22s\n", "files", "names MiB", "listing peak", "peak/names",
                "RSS 1st -> 20th MiB");
    bool memoryWithin = true;
    for (const SizeResult& r : results) {
        char rss[48] = "-";
        if (r.RssFirst >= 0) {
            std::snprintf(rss, sizeof rss, "%.1f -> %.1f (%+.1f%%)", r.RssFirst, r.RssLast,
                          (r.RssLast / r.RssFirst - 1) * 100);
            memoryWithin = memoryWithin && r.RssLast <= r.RssFirst * 1.10;
        }
        if (r.Files >= 100000)
            memoryWithin = memoryWithin && r.PeakMiB <= 2 * r.NameMiB + FixedMiB;
        std::printf("%9d %12.2f %14.2f %12.2f %22s\n", r.Files, r.NameMiB, r.PeakMiB,
                    r.NameMiB > 0 ? r.PeakMiB / r.NameMiB : 0, rss);
    }
    std::printf("goal: a listing's peak within 2 x its names' bytes + %.0f MiB, resident size after %d "
                "openings within "
                "10%% of after the first (100k, 1M) -> %s\n",
                FixedMiB, cycles, memoryWithin ? "within the goal" : "OVER the goal");

    // Against the kernel's directory read of the same folder, and the
    // listing's bytes against its names' own.
    constexpr double KernelGoal = 1.15, StallGoalMs = 16, RestGoal = 1.25, PeakGoal = 1.4;
    std::printf("\nagainst the kernel's directory read (getdents, no matching, no sort), min/median/max\n");
    std::printf("%9s %20s %18s %18s %12s %12s\n", "files", "getdents ms", "Select/getdents",
                "Select stall ms", "rest/names", "peak/names");
    bool kernelWithin = true;
    for (const SizeResult& r : results) {
        const Spread kernel = SpreadOf(r.Kernel), ratio = SpreadOf(r.KernelRatio),
                     stall = SpreadOf(r.SelectGaps);
        const double names = r.NameMiB * 1024 * 1024;
        const double rest = names > 0 ? r.RestBytes / names : 0,
                     peak = r.NameMiB > 0 ? r.PeakMiB / r.NameMiB : 0;
        char kernelText[48], ratioText[32], stallText[32];
        std::snprintf(kernelText, sizeof kernelText, "%.1f/%.1f/%.1f", kernel.Min, kernel.Median, kernel.Max);
        std::snprintf(ratioText, sizeof ratioText, "%.2f/%.2f/%.2f", ratio.Min, ratio.Median, ratio.Max);
        std::snprintf(stallText, sizeof stallText, "%.1f/%.1f/%.1f", stall.Min, stall.Median, stall.Max);
        std::printf("%9d %20s %18s %18s %12.3f %12.3f\n", r.Files, kernelText, ratioText, stallText, rest,
                    peak);
        if (r.Files >= 1000000)
            kernelWithin = kernelWithin && ratio.Median <= KernelGoal && stall.Median <= StallGoalMs
                && rest <= RestGoal && peak <= PeakGoal;
    }
    std::printf("goal at 1M: Select within %.2f of getdents, its longest stall %.0f ms or less (medians), a "
                "listing's bytes within %.2f of its names' at rest and %.2f at peak -> %s\n",
                KernelGoal, StallGoalMs, RestGoal, PeakGoal,
                kernelWithin ? "within the goal" : "OVER the goal");
    std::printf("scale_bench took %.1f s\n", whole.elapsed() / 1000.0);
    if (json.is_open())
        json << "\n  ],\n  \"seconds\": " << whole.elapsed() / 1000.0 << "\n}\n";
    return within && memoryWithin && bareWithin && kernelWithin ? 0 : 1;
}
