// The recipe store beside its floors, measured in the same run, the
// benchmarks' repetitions interleaved at random: listing against readdir +
// fnmatch + a sort of the names, saving over a file as it was read against
// the same system calls made by hand. The fixture files lie on disk (LARDERWICK_BENCH_DIR, else
// /var/tmp), made once per run: a tmpfs would hide what readdir and fsync
// cost on the file systems recipes really live on.
#include "RecipeFixtures.h"
#include "RecipeStore.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QString>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using larderwick::RecipeStore;
using larderwick::testing::ApplePieBytes;
using larderwick::testing::ApplePieRecord;

namespace {

constexpr std::array<int, 3> Sizes{1000, 10000, 100000};

std::string root;

std::string ListingDirectory(int files)
{
    return root + "/list-" + std::to_string(files);
}

void PutFile(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0 || ::write(fd, ApplePieBytes.constData(), size_t(ApplePieBytes.size())) < 0
        || ::close(fd) != 0) {
        std::perror(path.c_str());
        std::exit(1);
    }
}

// `files` recipes of one dish type and as many of another, with names of
// mixed letter case so the sort has real work.
void MakeFixtures()
{
    const char* base = std::getenv("LARDERWICK_BENCH_DIR");
    std::string pattern = std::string(base ? base : "/var/tmp") + "/larderwick-bench-XXXXXX";
    if (!::mkdtemp(pattern.data())) {
        std::perror("mkdtemp");
        std::exit(1);
    }
    root = pattern;
    static const std::array<const char*, 8> words{"apple", "Banana", "cherry", "Damson",
                                                  "elder", "FIG",    "grape",  "Hazel"};
    for (const int files : Sizes) {
        const std::string directory = ListingDirectory(files);
        ::mkdir(directory.c_str(), 0755);
        for (int i = 0; i < files; ++i) {
            // A scrambled number, so the names do not come sorted.
            const unsigned n = unsigned(i) * 2654435761u % 1000003u;
            const std::string stem = directory + '/' + words[i % words.size()] + " pie " + std::to_string(n);
            PutFile(stem + ".des");
            PutFile(stem + ".bre");
        }
    }
    ::mkdir((root + "/save").c_str(), 0755);
    PutFile(root + "/save/Apple Pie.des");
}

void RemoveFixtures()
{
    QDir(QString::fromStdString(root)).removeRecursively();
}

void BM_ListRecipeFiles(benchmark::State& state)
{
    const int files = int(state.range(0));
    const RecipeStore store(QString::fromStdString(ListingDirectory(files)));
    for (auto _ : state) {
        const auto listed = store.ListRecipeFiles(u"*.des"_s);
        if (!listed.Ok() || listed.Value().size() != files) {
            state.SkipWithError("the listing went wrong");
            break;
        }
        benchmark::DoNotOptimize(listed.Value().constData());
    }
    state.SetItemsProcessed(state.iterations() * files);
}

void BM_ListFloor(benchmark::State& state)
{
    const int files = int(state.range(0));
    const std::string directory = ListingDirectory(files);
    for (auto _ : state) {
        DIR* stream = ::opendir(directory.c_str());
        std::vector<std::string> names;
        while (const dirent* entry = ::readdir(stream))
            if (entry->d_type == DT_REG && ::fnmatch("*.des", entry->d_name, 0) == 0)
                names.emplace_back(entry->d_name);
        ::closedir(stream);
        std::sort(names.begin(), names.end());
        if (int(names.size()) != files) {
            state.SkipWithError("the floor listing went wrong");
            break;
        }
        benchmark::DoNotOptimize(names.data());
    }
    state.SetItemsProcessed(state.iterations() * files);
}

void BM_ReadRecipe(benchmark::State& state)
{
    const RecipeStore store(QString::fromStdString(root + "/save"));
    for (auto _ : state) {
        const auto read = store.ReadRecipe(u"Apple Pie.des"_s);
        if (!read.Ok()) {
            state.SkipWithError("the read went wrong");
            break;
        }
        benchmark::DoNotOptimize(read.Value().Ingredients.constData());
    }
}

// open, read, close.
void BM_ReadFloor(benchmark::State& state)
{
    const std::string path = root + "/save/Apple Pie.des";
    char buffer[4096];
    for (auto _ : state) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        ::close(fd);
        if (got != ssize_t(ApplePieBytes.size())) {
            state.SkipWithError("the floor read went wrong");
            break;
        }
        benchmark::DoNotOptimize(buffer);
    }
}

// A save over the file as it was read, as the Edit window saves: nothing
// goes to the trash.
void BM_WriteRecipe(benchmark::State& state)
{
    const RecipeStore store(QString::fromStdString(root + "/save"));
    auto opened = store.OpenRecipe(u"Apple Pie.des"_s);
    if (!opened.Ok()) {
        state.SkipWithError("the file to save over could not be read");
        return;
    }
    larderwick::RecipeFileVersion version = opened.Value().Version;
    for (auto _ : state) {
        const auto written = store.WriteRecipe(u"Apple Pie.des"_s, ApplePieRecord, version);
        if (!written.Ok() || written.Value().Earlier != larderwick::EarlierFile::None) {
            state.SkipWithError("the save went wrong");
            break;
        }
        version = written.Value().Version;
    }
}

// The system calls of that save, made by hand: the folder and the file
// looked at, the temporary file made, written, synced and looked at, the two
// swapped in one step, the old one looked at and removed, the folder synced.
// With range 0 the folder is not synced, to show what that costs.
void BM_WriteFloor(benchmark::State& state)
{
    const bool syncFolder = state.range(0) != 0;
    const std::string directory = root + "/save";
    const char* const temporary = ".larderwick-floor.tmp";
    const char* const target = "Apple Pie.des";
    const int folder = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (auto _ : state) {
        struct stat status {};
        bool ok = ::fstatat(folder, "", &status, AT_EMPTY_PATH) == 0
            && ::fstatat(folder, target, &status, AT_SYMLINK_NOFOLLOW) == 0;
        const int fd =
            ::openat(folder, temporary, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        ok = ok && fd >= 0 && ::fchmod(fd, 0644) == 0
            && ::write(fd, ApplePieBytes.constData(), size_t(ApplePieBytes.size())) > 0 && ::fsync(fd) == 0
            && ::fstat(fd, &status) == 0;
        ok = ::close(fd) == 0 && ok;
        ok = ok && ::renameat2(folder, temporary, folder, target, RENAME_EXCHANGE) == 0
            && ::fstatat(folder, temporary, &status, AT_SYMLINK_NOFOLLOW) == 0
            && ::unlinkat(folder, temporary, 0) == 0 && (!syncFolder || ::fsync(folder) == 0);
        if (!ok) {
            state.SkipWithError("the floor save went wrong");
            break;
        }
    }
    ::close(folder);
}

// A plain write without fsync: what durability costs on top.
void BM_WritePlain(benchmark::State& state)
{
    const std::string target = root + "/save/Plain.des";
    for (auto _ : state) {
        const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0 || ::write(fd, ApplePieBytes.constData(), size_t(ApplePieBytes.size())) < 0
            || ::close(fd) != 0) {
            state.SkipWithError("the plain write went wrong");
            break;
        }
    }
}

void ListingSizes(benchmark::internal::Benchmark* b)
{
    for (const int files : Sizes)
        b->Arg(files);
    b->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(BM_ListRecipeFiles)->Apply(ListingSizes);
BENCHMARK(BM_ListFloor)->Apply(ListingSizes);
BENCHMARK(BM_ReadRecipe)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_ReadFloor)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_WriteRecipe)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_WriteFloor)
    ->ArgName("sync_folder")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();
BENCHMARK(BM_WritePlain)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    // Interleaved unless told otherwise, so a busy moment of a shared
    // machine does not fall on one benchmark alone.
    std::vector<char*> arguments(argv, argv + argc);
    char interleaved[] = "--benchmark_enable_random_interleaving=true";
    if (std::none_of(argv + 1, argv + argc, [](const char* argument) {
            return std::string(argument).rfind("--benchmark_enable_random_interleaving", 0) == 0;
        }))
        arguments.insert(arguments.begin() + 1, interleaved);
    argc = int(arguments.size());
    arguments.push_back(nullptr);
    argv = arguments.data();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    MakeFixtures();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    RemoveFixtures();
    return 0;
}
