// Opening the largest recipe the store reads (1 MiB, the whole file) in the
// Edit window, through the real shell: Show (its Load reads the file and
// fills the boxes) and the window's first paint. Three recipes: realistic text
// with blanks and line breaks, ingredients that are one unbroken line, and
// ingredients that are nothing but line feeds.
//
// Each iteration also measures two floors, interleaved with the window:
//  - floor_ms: the store's read of the same file and two bare QPlainTextEdits
//    of the ingredients and directions boxes' size and font, already shown,
//    given the two texts with Qt's linear wrap-anywhere wrapping, painted:
//    what plain Qt takes to show the recipe's long texts (for line feeds a
//    block each, over a microsecond apiece, which the window's boxes avoid);
//  - layout_ms: one QTextLayout pass over the ingredients at the box's width,
//    wrapping anywhere: the least any wrapped display of them costs.
// The counters give both and the window's ratio to each.
#include "AppState.h"
#include "RecipeStore.h"
#include "Shell.h"
#include "WindowLook.h"
#include "WindowRegistry.h"
#include "toolkit/Form.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTextLayout>

#include <cstdio>
#include <cstdlib>
#include <memory>

using namespace larderwick;

namespace {

// The largest recipe file the store opens.
constexpr qsizetype FileBytes = qsizetype(MaxRecipeFileBytes);

// About 1 MiB of recipe text: lines of words, blanks and punctuation, a
// blank line now and then.
QByteArray RealisticText(qsizetype bytes)
{
    static const char* const lines[] = {
        "2 cups plain flour, sifted twice with a pinch of salt",
        "Rub the butter into the flour until it looks like fine crumbs; add the sugar.",
        "3 large eggs, beaten with 4 tbsp milk",
        "Bake at 180 C for 35 to 40 minutes, until a skewer comes out clean.",
        "",
        "Leave in the tin for ten minutes, then turn out onto a wire rack to cool.",
    };
    QByteArray text;
    for (int i = 0; text.size() < bytes; ++i) {
        text += lines[i % std::size(lines)];
        text += '\n';
    }
    text.truncate(bytes);
    return text;
}

struct Recipe {
    const char* FileName;
    QByteArray Ingredients;
    QByteArray Directions;
};

QByteArray FileBytesOf(const Recipe& recipe)
{
    return "Large Loaf\r\n" + recipe.Ingredients + "\r\n" + recipe.Directions + "\r\nBreads\r\n";
}

enum class Shape { Realistic, Unbroken, LineFeeds };

// A recipe file of exactly FileBytes.
Recipe MakeRecipe(Shape shape)
{
    const qsizetype rest = FileBytes - qsizetype(sizeof "Large Loaf\r\n\r\n\r\nBreads\r\n" - 1);
    if (shape != Shape::Realistic) {
        const QByteArray directions = "Knead and bake.";
        return {"Large Loaf.bre", QByteArray(rest - directions.size(), shape == Shape::Unbroken ? 'x' : '\n'),
                directions};
    }
    // The line break where the text is split is the one between the items.
    const QByteArray text = RealisticText(rest + 1);
    const qsizetype half = text.indexOf('\n', text.size() / 2);
    return {"Large Loaf.bre", text.left(half), text.mid(half + 1)};
}

QTemporaryDir* directory = nullptr;

void WriteRecipe(const Recipe& recipe)
{
    QFile file(directory->filePath(QString::fromLatin1(recipe.FileName)));
    const QByteArray bytes = FileBytesOf(recipe);
    if (bytes.size() != FileBytes || !file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "textbox_bench: cannot write the recipe\n");
        std::exit(1);
    }
}

// The floor: the store's read and two bare text boxes, already shown, given
// the two texts.
double FloorMs(const RecipeStore& store, const QString& fileName, QPlainTextEdit& ingredients,
               QPlainTextEdit& directions)
{
    QElapsedTimer clock;
    clock.start();
    const Outcome<RecipeRecord> read = store.ReadRecipe(fileName);
    if (!read)
        return -1;
    ingredients.setPlainText(read.Value().Ingredients);
    directions.setPlainText(read.Value().Directions);
    ingredients.window()->repaint();
    const double ms = clock.nsecsElapsed() / 1e6;
    ingredients.clear();
    directions.clear();
    return ms;
}

// One layout of the ingredients at the box's width, wrapping anywhere:
// what any box that shows them wrapped must do at least once.
double LayoutMs(const QString& text, const QFont& font, int width)
{
    QElapsedTimer clock;
    clock.start();
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine())
        line.setLineWidth(width);
    layout.endLayout();
    return clock.nsecsElapsed() / 1e6;
}

QPlainTextEdit* FloorBox(QWidget* window, const QRect& place)
{
    auto* box = new QPlainTextEdit(window);
    box->setGeometry(place);
    box->setFont(CourierNew(9.75));
    box->setWordWrapMode(QTextOption::WrapAnywhere);
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    return box;
}

void BM_OpenEditWindow(benchmark::State& state)
{
    const Recipe recipe = MakeRecipe(Shape(state.range(0)));
    WriteRecipe(recipe);
    const RecipeStore store(directory->path());
    AppState appState;
    appState.DishPattern = QStringLiteral("*.bre");
    appState.RecipePath = QString::fromLatin1(recipe.FileName);
    Shell shell(appState, store);
    RegisterWindows(shell);

    // The Edit window's ingredients and directions boxes, by pixels at 96 DPI.
    QWidget floorWindow;
    floorWindow.resize(538, 490);
    QPlainTextEdit* ingredients = FloorBox(&floorWindow, QRect(16, 104, 505, 89));
    QPlainTextEdit* directions = FloorBox(&floorWindow, QRect(16, 216, 505, 225));
    floorWindow.show();
    QCoreApplication::processEvents();
    const QString ingredientsText = QString::fromLatin1(recipe.Ingredients);

    double windowMs = 0;
    double floorMs = 0;
    double layoutMs = 0;
    for (auto _ : state) {
        const double floor = FloorMs(store, appState.RecipePath, *ingredients, *directions);
        const double layout =
            LayoutMs(ingredientsText, ingredients->font(), ingredients->viewport()->width());
        QElapsedTimer clock;
        clock.start();
        const bool shown = shell.Show(WindowName::EditWindow);
        toolkit::Form* form = shell.Loaded(WindowName::EditWindow);
        if (form)
            form->repaint();
        const double ms = clock.nsecsElapsed() / 1e6;
        if (!shown || !form || floor < 0) {
            state.SkipWithError("the recipe did not open");
            break;
        }
        state.SetIterationTime(ms / 1e3);
        windowMs += ms;
        floorMs += floor;
        layoutMs += layout;
        shell.Unload(form);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    const double n = double(state.iterations());
    if (n > 0) {
        state.counters["floor_ms"] = floorMs / n;
        state.counters["ratio_to_floor"] = windowMs / floorMs;
        state.counters["layout_ms"] = layoutMs / n;
        state.counters["ratio_to_layout"] = windowMs / layoutMs;
    }
    state.SetBytesProcessed(state.iterations() * FileBytes);
}

BENCHMARK(BM_OpenEditWindow)
    ->ArgName("shape")
    ->Arg(int(Shape::Realistic))
    ->Arg(int(Shape::Unbroken))
    ->Arg(int(Shape::LineFeeds))
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // The X server when there is one (make bench starts Xvfb), else offscreen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    int fakeArgc = 1;
    QApplication application(fakeArgc, argv);
    application.setQuitOnLastWindowClosed(false);
    QTemporaryDir made;
    if (!made.isValid())
        return 1;
    directory = &made;
    QDir::setCurrent(made.path());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
