#include "Recipes.h"

#include <algorithm>
#include <atomic>
#include <optional>
#include <thread>
#include <vector>

namespace larderwick::cli {

Outcome<QList<RecipeFile>> ListFiles(const RecipeStore& store, const DishType* type)
{
    // Each dish type's listing reads the whole folder; on threads of their
    // own, eight take about as long as one.
    std::vector<const DishType*> rows;
    for (const DishType& row : DishTypeTable)
        if (!type || type == &row)
            rows.push_back(&row);
    std::vector<std::optional<Outcome<RecipeFileList>>> listings(rows.size());
    std::vector<std::thread> pool;
    for (std::size_t i = 1; i < rows.size(); ++i)
        pool.emplace_back([&, i] { listings[i] = store.ListRecipeFilesCompactly(rows[i]->ListPattern); });
    if (!rows.empty())
        listings[0] = store.ListRecipeFilesCompactly(rows[0]->ListPattern);
    for (std::thread& thread : pool)
        thread.join();

    QList<RecipeFile> files;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const Outcome<RecipeFileList>& listed = *listings[r];
        if (!listed)
            return Outcome<QList<RecipeFile>>::Failure(listed.Reason());
        const RecipeFileList& list = listed.Value();
        files.reserve(files.size() + list.Count());
        for (qsizetype i = 0; i < list.Count(); ++i)
            files.append({rows[r], list.Name(i), list, i});
    }
    return files;
}

void InParallel(qsizetype count, const std::function<std::function<void(qsizetype)>()>& start)
{
    // Reading is mostly waiting on the kernel for small files, so a few
    // threads take turns well even on two cores; more gain little.
    constexpr qsizetype Batch = 64;
    const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
    std::atomic<qsizetype> next{0};
    const auto work = [&] {
        const std::function<void(qsizetype)> one = start();
        for (;;) {
            const qsizetype first = next.fetch_add(Batch);
            if (first >= count)
                return;
            const qsizetype last = std::min(first + Batch, count);
            for (qsizetype i = first; i < last; ++i)
                one(i);
        }
    };
    if (count <= Batch || threads == 1) {
        work();
        return;
    }
    std::vector<std::thread> pool;
    for (unsigned i = 1; i < threads; ++i)
        pool.emplace_back(work);
    work();
    for (std::thread& thread : pool)
        thread.join();
}

Outcome<RecipeRecord> Read(RecipeFileReader& reader, const RecipeFile& file)
{
    return reader.Read(file.Listing, file.Row);
}

void ReadEach(const RecipeStore& store, const QList<RecipeFile>& files,
              const std::function<void(qsizetype, Outcome<RecipeRecord>)>& take)
{
    InParallel(files.size(), [&]() -> std::function<void(qsizetype)> {
        return
            [&, reader = RecipeFileReader(store)](qsizetype i) mutable { take(i, Read(reader, files[i])); };
    });
}

} // namespace larderwick::cli
