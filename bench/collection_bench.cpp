// A large collection: a recipe directory of 100,000 recipe files of one dish
// type and as many of another. Measures, through the real shell and windows:
//  - the Select window opened on it, until its list's first paint;
//  - the Delete window likewise, and one recipe deleted in it, until the
//    list's next paint;
// each against two floors of the same directory read in the same round: the
// kernel's directory read (getdents, no matching, no sort) and the C floor
// (readdir + fnmatch + a sort of std::strings); and the longest gap in a
// 5 ms timer's ticks from the moment the window is asked for (or "Delete"
// is pressed) to a second later. Ratios are taken within each round, their
// min/median/max printed. Goal: medians within 2 times the kernel's read,
// no gap over 100 ms.
//
// Usage: collection_bench [--files=N] [--runs=N] [--benchmark_out=FILE];
// other --benchmark_* options of scripts/run-bench are ignored.
#include "AppState.h"
#include "DriverSupport.h"
#include "RecipeStore.h"
#include "Shell.h"
#include "WindowRegistry.h"
#include "toolkit/FileListBox.h"
#include "toolkit/Form.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <vector>

using namespace larderwick;
using namespace larderwick::bench;

namespace {

QByteArray RecipeBytes(const QString& name, const char* dishType)
{
    return name.toLatin1() + "\r\nFlour, water\r\nMix and bake\r\n" + dishType + "\r\n";
}

bool MakeCollection(const QString& directory, int files)
{
    const QByteArray base = QFile::encodeName(directory) + '/';
    for (int i = 0; i < files; ++i) {
        for (const auto& [extension, dishType] :
             {std::pair{"des", "Dessert"}, std::pair{"app", "Appetizer"}}) {
            const QString name = QStringLiteral("Recipe %1").arg(i, 6, 10, QLatin1Char('0'));
            const QByteArray path = base + name.toLatin1() + '.' + extension;
            const QByteArray bytes = RecipeBytes(name, dishType);
            const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (fd < 0)
                return false;
            const bool written = ::write(fd, bytes.constData(), bytes.size()) == bytes.size();
            if (::close(fd) != 0 || !written)
                return false;
        }
    }
    return true;
}

// Notes the first paint of a list's viewport, once armed, that shows the
// list's folder read in (the list reads on a worker thread).
class PaintWatch : public QObject {
public:
    void Arm(toolkit::FileListBox* list)
    {
        list_ = list;
        viewport_ = list->viewport();
        painted_ = false;
        viewport_->installEventFilter(this);
    }
    bool Painted() const { return painted_; }
    double PaintedAtMs() const { return paintedAt_; }
    const QElapsedTimer* clock = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == viewport_ && event->type() == QEvent::Paint && !painted_ && !list_->IsReading()) {
            painted_ = true;
            paintedAt_ = clock->nsecsElapsed() / 1e6;
        }
        return false;
    }

private:
    toolkit::FileListBox* list_ = nullptr;
    QWidget* viewport_ = nullptr;
    bool painted_ = false;
    double paintedAt_ = 0;
};

// The longest time between two ticks of a 5 ms timer, counted from Start.
class Ticker {
public:
    Ticker()
    {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            const double now = clock_.nsecsElapsed() / 1e6;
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
        return longest_;
    }

private:
    QTimer timer_;
    QElapsedTimer clock_;
    double last_ = 0;
    double longest_ = 0;
};

struct Measure {
    std::vector<double> Ms;
    std::vector<double> Gap;
};

toolkit::FileListBox* ListOf(toolkit::Form* form)
{
    return form ? form->findChild<toolkit::FileListBox*>(QStringLiteral("File1")) : nullptr;
}

// Shows a list window and measures it until its list is painted; leaves it
// open and returns false on a failure.
bool OpenAndMeasure(Shell& shell, WindowName name, Measure& measure, toolkit::Form** opened)
{
    PaintWatch watch;
    Ticker ticker;
    QElapsedTimer clock;
    watch.clock = &clock;
    // The window's list exists only once it is built; the filter goes on
    // the viewport as soon as it is, before it can paint.
    QApplication* app = qApp;
    struct Arming : QObject {
        PaintWatch* Watch;
        bool armed = false;
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (!armed && event->type() == QEvent::Polish) {
                if (auto* list = qobject_cast<toolkit::FileListBox*>(watched)) {
                    Watch->Arm(list);
                    armed = true;
                }
            }
            return false;
        }
    } arming;
    arming.Watch = &watch;
    app->installEventFilter(&arming);

    clock.start();
    ticker.Start();
    if (!shell.Show(name))
        return false;
    *opened = shell.Loaded(name);
    if (!arming.armed && ListOf(*opened)) {
        watch.Arm(ListOf(*opened));
        arming.armed = true;
    }
    const bool painted = RunUntil([&] { return watch.Painted(); }, 20000);
    const double shownAt = clock.nsecsElapsed() / 1e6;
    app->removeEventFilter(&arming);
    if (!painted)
        return false;
    RunFor(std::max(0, 1000 - static_cast<int>(shownAt)));
    measure.Ms.push_back(watch.PaintedAtMs());
    measure.Gap.push_back(ticker.Stop());
    return ListOf(*opened)->FileNames().size() > 0;
}

} // namespace

int main(int argc, char* argv[])
{
    int files = 100000;
    int runs = 7;
    QString out;
    for (int i = 1; i < argc; ++i) {
        const QString argument = QString::fromLocal8Bit(argv[i]);
        if (argument.startsWith(QLatin1StringView("--files=")))
            files = std::max(1, argument.mid(8).toInt());
        else if (argument.startsWith(QLatin1StringView("--runs=")))
            runs = std::max(1, argument.mid(7).toInt());
        else if (argument.startsWith(QLatin1StringView("--benchmark_out=")))
            out = argument.mid(16);
        else if (!argument.startsWith(QLatin1StringView("--benchmark_"))) {
            std::fprintf(stderr, "usage: %s [--files=N] [--runs=N] [--benchmark_out=FILE]\n", argv[0]);
            return 2;
        }
    }
    // The X server when there is one (make bench starts Xvfb), else offscreen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    int fakeArgc = 1;
    QApplication application(fakeArgc, argv);
    application.setQuitOnLastWindowClosed(false);

    QTemporaryDir directory;
    if (!directory.isValid() || !MakeCollection(directory.path(), files)) {
        std::fprintf(stderr, "collection_bench: cannot make the collection\n");
        return 1;
    }
    QDir::setCurrent(directory.path());
    const RecipeStore store(directory.path());

    AppState state;
    Shell shell(state, store);
    RegisterWindows(shell);
    Measure select, deleteWindow, deleting;
    std::vector<double> kernel, cFloor;
    const std::string folder = QFile::encodeName(directory.path()).toStdString();
    const QString victim = QStringLiteral("Recipe 000000.des");
    const QByteArray victimBytes = RecipeBytes(QStringLiteral("Recipe 000000"), "Dessert");

    for (int i = 0; i < runs + 1; ++i) {
        QElapsedTimer floorClock;
        floorClock.start();
        const long entries = KernelDirectoryRead(folder);
        const double kernelMs = floorClock.nsecsElapsed() / 1e6;
        floorClock.start();
        const size_t listed = CListing(folder, "*.des").size();
        const double cMs = floorClock.nsecsElapsed() / 1e6;
        if (entries < 2L * files || listed != size_t(files)) {
            std::fprintf(stderr, "collection_bench: the floors read the wrong files\n");
            return 1;
        }
        if (i) {
            kernel.push_back(kernelMs);
            cFloor.push_back(cMs);
        }
        Measure warmUp;
        state.DishPattern = QStringLiteral("*.des");
        state.DishTypeName = QStringLiteral("Dessert");
        toolkit::Form* form = nullptr;
        if (!OpenAndMeasure(shell, WindowName::SelectWindow, i ? select : warmUp, &form)) {
            std::fprintf(stderr, "collection_bench: the Select window did not show its list\n");
            return 1;
        }
        shell.Unload(WindowName::SelectWindow);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        if (!OpenAndMeasure(shell, WindowName::DeleteWindow, i ? deleteWindow : warmUp, &form)) {
            std::fprintf(stderr, "collection_bench: the Delete window did not show its list\n");
            return 1;
        }
        // Choose the first entry as a user would, then press Delete.
        toolkit::FileListBox* list = ListOf(form);
        const QRect first = list->visualRect(list->model()->index(0, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, first.center());
        auto* button = form->findChild<QAbstractButton*>(QStringLiteral("Command1"));
        if (list->CurrentFileName() != victim || !button) {
            std::fprintf(stderr, "collection_bench: could not choose %s\n", qPrintable(victim));
            return 1;
        }
        PaintWatch watch;
        Ticker ticker;
        QElapsedTimer clock;
        watch.clock = &clock;
        watch.Arm(list);
        clock.start();
        ticker.Start();
        button->click();
        if (!RunUntil([&] { return watch.Painted(); }, 20000) || QFile::exists(victim)
            || list->FileNames().size() != files - 1) {
            std::fprintf(stderr, "collection_bench: Delete did not remove %s\n", qPrintable(victim));
            return 1;
        }
        RunFor(std::max(0, 1000 - static_cast<int>(clock.elapsed())));
        if (i) {
            deleting.Ms.push_back(watch.PaintedAtMs());
            deleting.Gap.push_back(ticker.Stop());
        }
        shell.Unload(WindowName::DeleteWindow);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QFile restore(victim);
        if (!restore.open(QIODevice::WriteOnly) || restore.write(victimBytes) < 0)
            return 1;
    }

    const Spread kernelMs = SpreadOf(kernel), cMs = SpreadOf(cFloor);
    std::printf("large collection: %d files of the dish type and %d of another, platform %s, "
                "%d rounds, interleaved\n",
                files, files, qPrintable(QGuiApplication::platformName()), runs);
    std::printf(
        "floors: getdents %.1f ms (min %.1f, max %.1f), readdir + fnmatch + sort %.1f ms (min %.1f, max "
        "%.1f)\n",
        kernelMs.Median, kernelMs.Min, kernelMs.Max, cMs.Median, cMs.Min, cMs.Max);
    std::printf("%-44s %10s %22s %16s %14s\n", "measure", "median ms", "/getdents min/med/max",
                "/C floor median", "longest gap ms");
    bool within = true;
    struct Row {
        const char* Name;
        const Measure* M;
    };
    std::ofstream json;
    if (!out.isEmpty()) {
        json.open(out.toStdString());
        json << "{\n  \"benchmark\": \"collection\",\n  \"files\": " << files
             << ",\n  \"getdents_ms\": " << kernelMs.Median << ",\n  \"c_floor_ms\": " << cMs.Median;
    }
    for (const Row& row : {Row{"Select window shown until its list is painted", &select},
                           Row{"Delete window shown until its list is painted", &deleteWindow},
                           Row{"Delete pressed until the list is repainted", &deleting}}) {
        std::vector<double> toKernel, toC;
        for (size_t r = 0; r < row.M->Ms.size(); ++r) {
            toKernel.push_back(row.M->Ms[r] / kernel[r]);
            toC.push_back(row.M->Ms[r] / cFloor[r]);
        }
        const Spread ms = SpreadOf(row.M->Ms), ratio = SpreadOf(toKernel), c = SpreadOf(toC);
        const double gap = *std::max_element(row.M->Gap.begin(), row.M->Gap.end());
        within = within && ratio.Median <= 2 && gap <= 100;
        char ratioText[32];
        std::snprintf(ratioText, sizeof ratioText, "%.2f/%.2f/%.2f", ratio.Min, ratio.Median, ratio.Max);
        std::printf("%-44s %10.1f %22s %16.2f %14.1f\n", row.Name, ms.Median, ratioText, c.Median, gap);
        if (json.is_open())
            json << ",\n  \"" << row.Name << "\": {\"ms\": " << ms.Median
                 << ", \"getdents_ratio\": " << ratio.Median << ", \"c_floor_ratio\": " << c.Median
                 << ", \"longest_gap_ms\": " << gap << "}";
    }
    if (json.is_open())
        json << "\n}\n";
    std::printf(
        "goal: medians within 2 times the kernel's directory read, no gap over 100 ms (longest of all "
        "runs) -> %s\n",
        within ? "within the goal" : "OVER the goal");
    return within ? 0 : 1;
}
