// Resident memory over many openings of the working windows, the way a user
// goes: each run is a fresh process (a cold start, as the program's own
// main() sets it up) that shows the menu, then, cycle after cycle, chooses
// Dessert and, through the menu's buttons, opens and closes the Add window,
// the Select window and from it the Edit window, and the Delete window.
// The floor is the resident size after the first cycle; the goal is 1.05
// of it after the last, at 10 and at 100,000 files of the dish type (and
// as many of another), per run, median of the runs.
//
// Usage: memory_bench [--sizes=10,100000] [--runs=N] [--cycles=N]
//                     [--benchmark_out=FILE]; other --benchmark_* options of
// scripts/run-bench are ignored.
#include "AppState.h"
#include "DriverSupport.h"
#include "RecipeStore.h"
#include "Shell.h"
#include "WindowRegistry.h"
#include "toolkit/FileListBox.h"
#include "toolkit/Form.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTest>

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
#include <sys/stat.h>
#include <unistd.h>

using namespace larderwick;
using namespace larderwick::bench;

namespace {

// Highest allowed median of the per-run ratios, last cycle over first: from 80 MiB a run may grow
// to 84.
constexpr double Goal = 1.05;

// Small recipes, as the Edit window reads the one chosen.
bool MakeFolder(const std::string& directory, int files)
{
    // An existing directory counts as a failure, so the folder holds just the files made here and
    // the exact count that ListRead waits for can be relied on.
    if (::mkdir(directory.c_str(), 0755) != 0)
        return false;
    // Files are made relative to this descriptor, which spares the kernel resolving the whole path
    // for each of up to hundreds of thousands of names.
    const int folder = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return false;
    bool ok = true;
    for (int i = 0; i < files && ok; ++i) {
        // Each number gives one file per extension, so 10 files of the dish type mean 20 in the
        // folder, and a listing has to pick out its half.
        for (const auto& [extension, type] : {std::pair{"des", "Dessert"}, std::pair{"app", "Appetizer"}}) {
            const std::string name = "Recipe " + std::to_string(i);
            const std::string bytes = name + "\r\nFlour, water\r\nMix and bake\r\n" + type + "\r\n";
            const int fd = ::openat(folder, (name + '.' + extension).c_str(),
                                    O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            // A short write counts as a failure, and so does a failing close, which can be where a
            // write error first shows.
            ok = ok && fd >= 0 && ::write(fd, bytes.data(), bytes.size()) == ssize_t(bytes.size());
            ok = ok && ::close(fd) == 0;
        }
    }
    ::close(folder);
    return ok;
}

// The event loop, for a while: paints, deferred deletes and the rest.
void Settle(int ms)
{
    RunFor(ms);
    // Deferred deletes can wait for control to return to an outer event loop, so they are forced
    // here. Otherwise windows already closed could still be counted in the memory read after the
    // cycle.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Clicks the control `name` of the loaded window, once it is shown.
bool Click(Shell& shell, WindowName window, const char* name, int timeoutMs)
{
    QWidget* control = nullptr;
    // The window and the control are looked up anew at each poll, since the window may not be
    // loaded yet when the wait begins. This waiting lets the steps of a cycle follow one another
    // with no pauses of their own.
    const bool shown = RunUntil(
        [&] {
            toolkit::Form* form = shell.Loaded(window);
            control =
                form && form->isVisible() ? form->findChild<QWidget*>(QLatin1StringView(name)) : nullptr;
            return control && control->isVisible();
        },
        timeoutMs);
    if (!shown)
        return false;
    QTest::mouseClick(control, Qt::LeftButton, {}, control->rect().center());
    return true;
}

// Waits until the window's list has finished reading and holds exactly the expected number. A list
// that also took in the other dish type would hold twice as many and run into the timeout.
bool ListRead(Shell& shell, WindowName window, int files, int timeoutMs)
{
    return RunUntil(
        [&] {
            toolkit::Form* form = shell.Loaded(window);
            auto* list = form ? form->findChild<toolkit::FileListBox*>(QStringLiteral("File1")) : nullptr;
            return list && !list->IsReading() && list->Count() == files;
        },
        timeoutMs);
}

// Clicks the list's first entry, once it is laid out.
bool ChooseFirst(Shell& shell, WindowName window, int timeoutMs)
{
    // The window is used without a null check, so it has to be loaded already; Cycle calls this
    // only after ListRead has succeeded on the same window.
    auto* list = shell.Loaded(window)->findChild<toolkit::FileListBox*>(QStringLiteral("File1"));
    return RunUntil(
        [&] {
            // Before layout the first entry has no valid rectangle and nothing is clicked. After
            // that the click is repeated at each poll until row 0 is current.
            const QRect first = list->visualRect(list->model()->index(0, 0));
            if (first.isValid())
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, first.center());
            return list->currentIndex().row() == 0;
        },
        timeoutMs);
}

// One cycle through the menu and back, for every working window.
bool Cycle(Shell& shell, int files, int timeoutMs)
{
    // The dish type is chosen before the task's button is pressed, and the button is left alone if
    // the first click fails. Both clicks wait for the menu, so this also waits for the menu to
    // come back after the previous window.
    const auto open = [&](const char* task) {
        return Click(shell, WindowName::MenuWindow, "Option2", timeoutMs)
            && Click(shell, WindowName::MenuWindow, task, timeoutMs);
    };
    // The order matters: choosing a recipe needs the list read, and Edit is reached only through
    // Select. The names serve the error message alone, and the callables hold references to this
    // function's locals, so the table must not outlive the call.
    const std::vector<std::pair<const char*, std::function<bool()>>> steps{
        {"Add", [&] { return open("Command1"); }},
        {"Add's Cancel", [&] { return Click(shell, WindowName::AddWindow, "Command2", timeoutMs); }},
        {"View/Edit", [&] { return open("Command2"); }},
        {"Select's list", [&] { return ListRead(shell, WindowName::SelectWindow, files, timeoutMs); }},
        {"a recipe chosen", [&] { return ChooseFirst(shell, WindowName::SelectWindow, timeoutMs); }},
        {"Select", [&] { return Click(shell, WindowName::SelectWindow, "Command1", timeoutMs); }},
        {"Edit's Close", [&] { return Click(shell, WindowName::EditWindow, "Command2", timeoutMs); }},
        {"Delete", [&] { return open("Command3"); }},
        {"Delete's list", [&] { return ListRead(shell, WindowName::DeleteWindow, files, timeoutMs); }},
        {"Delete's Close", [&] { return Click(shell, WindowName::DeleteWindow, "Command2", timeoutMs); }},
        {"the menu",
         [&] {
             return RunUntil([&] { return shell.Loaded(WindowName::MenuWindow) != nullptr; }, timeoutMs);
         }},
    };
    for (const auto& [step, run] : steps) {
        if (!run()) {
            std::fprintf(stderr, "memory_bench: %s did not come\n", step);
            return false;
        }
    }
    // Closed windows get time to be destroyed before the caller reads the resident size.
    Settle(50);
    return true;
}

// A run of its own: prints the resident MiB after the first and the last
// cycle.
int Child(const std::string& directory, int files, int cycles, char* program)
{
    // The directory is changed before the store is made below, because the store is taken from the
    // working directory.
    if (::chdir(directory.c_str()) != 0) {
        std::perror("chdir");
        return 1;
    }
    // The application gets just the program name, not the benchmark's options. QApplication keeps
    // a reference to argc and uses argv for its whole life, so both are declared before it in the
    // same scope.
    int argc = 1;
    char* argv[] = {program, nullptr};
    QApplication application(argc, argv);
    // A cycle closes windows over and over; without this, closing the last visible one could quit
    // the application midway.
    application.setQuitOnLastWindowClosed(false);
    AppState state;
    Shell shell(state, RecipeStore::WorkingDirectory());
    RegisterWindows(shell);
    shell.Show(WindowName::MenuWindow);
    // Milliseconds for a single wait, not for the cycle: 30,001 at 10 files and 40,000 at 100,000,
    // so larger folders get longer to be read.
    const int timeout = 30000 + files / 10;
    double first = 0, last = 0;
    for (int cycle = 0; cycle < cycles; ++cycle) {
        if (!Cycle(shell, files, timeout)) {
            std::fprintf(stderr, "memory_bench: cycle %d through the menu did not finish\n", cycle + 1);
            return 1;
        }
        // Overwritten after each cycle, so it ends as the last one's value. With a single cycle
        // both figures are the same and the ratio is 1.
        last = StatusMiB("VmRSS:");
        if (cycle == 0)
            first = last;
    }
    // The parent parses these two numbers from the start of standard output, so nothing else may
    // be printed there before them; messages go to standard error.
    std::printf("%.3f %.3f\n", first, last);
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    const std::optional<DriverOptions> options = ParseDriverOptions(argc, argv, {10, 100000});
    if (!options)
        return 2;
    const std::vector<int>& sizes = options->Sizes;
    const int runs = options->Runs;
    const int cycles = options->Cycles;
    const std::string& out = options->Out;
    const std::string& child = options->Child;
    // Qt reads the platform when the application object is made, so it is settled first. Child
    // processes inherit the variable.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The same program serves as parent and child. The child branches off before the
    // QCoreApplication below, since a process may hold only one application object and the child
    // needs a QApplication. The parent passes it a single size, hence the front.
    if (!child.empty())
        return Child(child, sizes.front(), cycles, argv[0]);

    QCoreApplication application(argc, argv);
    // A writable array, because mkdtemp puts the generated name in place of the X's.
    char rootTemplate[] = "/tmp/larderwick-memory-XXXXXX";
    if (!::mkdtemp(rootTemplate)) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string root = rootTemplate;
    bool failed = false, within = true;
    std::ofstream json;
    if (!out.empty()) {
        json.open(out);
        json << "{\n  \"benchmark\": \"memory\",\n  \"sizes\": [";
    }
    std::printf("resident MiB after %d cycles through the menu (Add, Select and Edit, Delete) against after "
                "the first, a fresh process a run, platform %s\n",
                cycles,
                qgetenv("QT_QPA_PLATFORM").isEmpty() ? "xcb" : qgetenv("QT_QPA_PLATFORM").constData());
    for (size_t k = 0; k < sizes.size() && !failed; ++k) {
        const int files = sizes[k];
        const std::string directory = root + '/' + std::to_string(files);
        if (!MakeFolder(directory, files)) {
            std::fprintf(stderr, "memory_bench: cannot make %d files in %s: %s\n", files, directory.c_str(),
                         std::strerror(errno));
            failed = true;
            break;
        }
        std::vector<double> first, last, ratio;
        for (int run = 0; run < runs; ++run) {
            // A new process for each run keeps heap growth and caches of one run out of the next
            // one's first figure. Standard error goes straight through, while standard output is
            // captured for parsing.
            QProcess process;
            process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            process.start(QCoreApplication::applicationFilePath(),
                          {QStringLiteral("--child=%1").arg(QString::fromStdString(directory)),
                           QStringLiteral("--sizes=%1").arg(files),
                           QStringLiteral("--cycles=%1").arg(cycles)});
            double a = 0, b = 0;
            // There is no time limit here, since the child's own waits time out. A child that did
            // not start, crashed, returned an error or printed no two numbers ends the benchmark,
            // and a first figure of zero is refused because it is divided by below.
            if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit
                || process.exitCode() != 0
                || std::sscanf(process.readAllStandardOutput().constData(), "%lf %lf", &a, &b) != 2
                || a <= 0) {
                std::fprintf(stderr, "memory_bench: the run at %d files failed\n", files);
                failed = true;
                break;
            }
            first.push_back(a);
            last.push_back(b);
            // Taken within a run, then the median over runs. With firsts of 80, 100 and 90 and
            // lasts of 84, 101 and 99, the ratios are 1.05, 1.01 and 1.10 with median 1.05, while
            // the quotient of the medians, 99 over 90, would be 1.10.
            ratio.push_back(b / a);
        }
        // Done before the failure check, so a failed run doesn't leave its folder behind.
        RemoveFolder(directory);
        if (failed)
            break;
        const Spread f = SpreadOf(first), l = SpreadOf(last), r = SpreadOf(ratio);
        const bool met = r.Median <= Goal;
        within = within && met;
        std::printf("%7d files: after the first %.1f MiB (min %.1f, max %.1f), after the last %.1f MiB (min "
                    "%.1f, max %.1f); ratio min/median/max %.3f/%.3f/%.3f (goal: %.2f or less) -> %s\n",
                    files, f.Median, f.Min, f.Max, l.Median, l.Min, l.Max, r.Min, r.Median, r.Max, Goal,
                    met ? "within the goal" : "OVER the goal");
        // Shows the line at once even when the output is a pipe or a file, as the next size may
        // take long.
        std::fflush(stdout);
        if (json.is_open())
            json << (k ? ",\n" : "\n") << "    {\"files\": " << files << ", \"first_mib\": " << f.Median
                 << ", \"last_mib\": " << l.Median << ", \"ratio\": " << r.Median
                 << ", \"ratio_min\": " << r.Min << ", \"ratio_max\": " << r.Max << "}";
    }
    ::rmdir(root.c_str());
    // The array is closed after a failure too, so the file stays well-formed with the sizes
    // finished until then.
    if (json.is_open())
        json << "\n  ]\n}\n";
    if (failed)
        return 1;
    return within ? 0 : 1;
}
