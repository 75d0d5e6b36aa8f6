#include "Recipes.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace larderwick::cli {

Outcome<QList<RecipeFile>> ListFiles(const RecipeStore& store, const DishType* type)
{
    QList<RecipeFile> files;
    for (const DishType& row : DishTypeTable) {
        if (type && type != &row)
            continue;
        const Outcome<QStringList> listed = store.ListRecipeFiles(row.ListPattern);
        if (!listed)
            return Outcome<QList<RecipeFile>>::Failure(listed.Reason());
        for (const QString& name : listed.Value())
            files.append({&row, name});
    }
    return files;
}

void ReadEach(const RecipeStore& store, const QList<RecipeFile>& files,
              const std::function<void(qsizetype, Outcome<RecipeRecord>)>& take)
{
    // Reading is mostly waiting on the kernel for small files, so a few
    // threads take turns well even on two cores; more gain little.
    constexpr qsizetype Batch = 64;
    const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
    std::atomic<qsizetype> next{0};
    const auto work = [&] {
        for (;;) {
            const qsizetype first = next.fetch_add(Batch);
            if (first >= files.size())
                return;
            const qsizetype last = std::min(first + Batch, files.size());
            for (qsizetype i = first; i < last; ++i)
                take(i, store.ReadRecipe(files[i].FileName));
        }
    };
    if (files.size() <= Batch || threads == 1) {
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

} // namespace larderwick::cli
