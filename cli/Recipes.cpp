#include "Recipes.h"

#include "Pieces.h"

#include <algorithm>
#include <atomic>
#include <optional>
#include <thread>
#include <vector>

namespace larderwick::cli {

namespace {

static_assert(std::all_of(DishTypeTable.begin(), DishTypeTable.end(),
                          [](const DishType& row) { return row.Extension.size() == 3; }));

// The dish type whose list pattern takes the file name: its extension, in
// any ASCII letter case, as the store matches a dish type's pattern.
const DishType* TypeOfName(QByteArrayView name)
{
    if (name.size() < 4 || name[name.size() - 4] != '.')
        return nullptr;
    char extension[3];
    for (int i = 0; i < 3; ++i) {
        const char c = name[name.size() - 3 + i];
        extension[i] = (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
    }
    for (const DishType& row : DishTypeTable)
        if (std::equal(extension, extension + 3, row.Extension.data()))
            return &row;
    return nullptr;
}

} // namespace

RecipeFile RecipeFiles::operator[](qsizetype index) const
{
    const auto type = std::upper_bound(starts_.begin(), starts_.end(), index) - starts_.begin() - 1;
    return {&DishTypeTable[std::size_t(type)], &listing_, qsizetype(rows_[std::size_t(index)])};
}

Outcome<RecipeFiles> ListFiles(const RecipeStore& store, const DishType* type,
                               const std::function<void(QByteArrayView name, bool listed)>& handOn)
{
    // All eight dish types come from one reading of the folder: each file
    // goes to the type its extension names. The listing's order is the same
    // within a dish type as that type's own listing gives.
    constexpr quint8 NoType = 0xff;
    const auto typeIndex = [](const DishType* row) {
        return row ? quint8(row - DishTypeTable.data()) : NoType;
    };
    // Names handed on have their dish types noted as they are taken.
    std::vector<quint8> handedTypes;
    std::function<void(QByteArrayView)> taken;
    if (handOn)
        taken = [&](QByteArrayView name) {
            const DishType* row = type ? type : TypeOfName(name);
            handedTypes.push_back(typeIndex(row));
            handOn(name, row != nullptr);
        };
    Outcome<RecipeFileList> listed =
        store.ListRecipeFilesCompactly(type ? QString(type->ListPattern) : QStringLiteral("*"), taken);
    if (!listed)
        return listed;
    RecipeFiles files;
    files.listing_ = std::move(listed).Value();
    const RecipeFileList& list = files.listing_;
    // Each row's dish type first, then the rows counted out type by type.
    // Looking at the names in the listing's order is a jump in memory a
    // row, so parts of the rows are looked at side by side; the types noted
    // as names were handed on are read on this thread alone.
    const qsizetype count = list.Count();
    const qsizetype Part = handOn ? std::max<qsizetype>(count, 1) : 8192;
    using Counts = std::array<qsizetype, DishTypeTable.size()>;
    std::vector<quint8> types(static_cast<std::size_t>(count));
    std::vector<Counts> partCounts(std::size_t((count + Part - 1) / Part));
    formats::ForEachBatch(qsizetype(partCounts.size()), [&] {
        return [&](qsizetype p) {
            Counts& counts = partCounts[std::size_t(p)];
            for (qsizetype i = p * Part; i < std::min(count, (p + 1) * Part); ++i) {
                const quint8 r = handOn ? handedTypes[std::size_t(list.HandedPlace(i))]
                                        : typeIndex(type ? type : TypeOfName(list.Bytes(i)));
                types[std::size_t(i)] = r;
                if (r != NoType)
                    ++counts[r];
            }
        };
    });
    Counts counts{};
    for (const Counts& part : partCounts)
        for (std::size_t r = 0; r < counts.size(); ++r)
            counts[r] += part[r];
    for (std::size_t r = 0; r < counts.size(); ++r)
        files.starts_[r + 1] = files.starts_[r] + counts[r];
    files.rows_.resize(std::size_t(files.starts_.back()));
    Counts next{};
    std::copy(files.starts_.begin(), files.starts_.end() - 1, next.begin());
    for (qsizetype i = 0; i < count; ++i)
        if (const quint8 r = types[std::size_t(i)]; r != NoType)
            files.rows_[std::size_t(next[r]++)] = quint32(i);
    return files;
}

void InParallel(qsizetype count, const std::function<std::function<void(qsizetype)>()>& start)
{
    // Reading is mostly waiting on the kernel for small files, so a few
    // threads take turns well even on two cores; more gain little.
    constexpr qsizetype Batch = 64;
    formats::ForEachBatch((count + Batch - 1) / Batch, [&] {
        return [&, one = start()](qsizetype b) {
            for (qsizetype i = b * Batch; i < std::min((b + 1) * Batch, count); ++i)
                one(i);
        };
    });
}

void InOrder(qsizetype batches, qsizetype window,
             const std::function<std::function<void(qsizetype)>()>& start,
             const std::function<bool(qsizetype)>& take)
{
    // Each slot says which batch it is free for and which was made in it,
    // so a maker waits only on its own slot and the taker only on the batch
    // it takes next: no one is woken for another's progress.
    constexpr qsizetype Stopped = -1;
    struct Slot {
        std::atomic<qsizetype> FreeFor;
        std::atomic<qsizetype> Made{-1};
    };
    std::vector<Slot> slots(static_cast<std::size_t>(window));
    for (qsizetype s = 0; s < window; ++s)
        slots[std::size_t(s)].FreeFor.store(s, std::memory_order_relaxed);
    std::atomic<qsizetype> next{0};
    const auto run = [&] {
        const std::function<void(qsizetype)> make = start();
        for (qsizetype b; (b = next.fetch_add(1)) < batches;) {
            Slot& slot = slots[std::size_t(b % window)];
            for (qsizetype free; (free = slot.FreeFor.load(std::memory_order_acquire)) != b;) {
                if (free == Stopped)
                    return;
                slot.FreeFor.wait(free, std::memory_order_acquire);
            }
            make(b);
            slot.Made.store(b, std::memory_order_release);
            slot.Made.notify_one();
        }
    };
    std::vector<std::thread> pool;
    const unsigned threads = formats::WorkerThreads();
    for (unsigned i = 0; i < threads && qsizetype(i) < batches; ++i)
        pool.emplace_back(run);
    for (qsizetype b = 0; b < batches; ++b) {
        Slot& slot = slots[std::size_t(b % window)];
        for (qsizetype made; (made = slot.Made.load(std::memory_order_acquire)) != b;)
            slot.Made.wait(made, std::memory_order_acquire);
        if (!take(b)) {
            for (Slot& each : slots) {
                each.FreeFor.store(Stopped, std::memory_order_release);
                each.FreeFor.notify_all();
            }
            break;
        }
        slot.FreeFor.store(b + window, std::memory_order_release);
        slot.FreeFor.notify_all();
    }
    for (std::thread& thread : pool)
        thread.join();
}

Outcome<RecipeRecord> Read(RecipeFileReader& reader, const RecipeFile& file)
{
    return reader.Read(*file.Listing, file.Row);
}

void ReadEach(const RecipeStore& store, const RecipeFiles& files,
              const std::function<void(qsizetype, Outcome<RecipeRecord>)>& take)
{
    InParallel(files.size(), [&]() -> std::function<void(qsizetype)> {
        return
            [&, reader = RecipeFileReader(store)](qsizetype i) mutable { take(i, Read(reader, files[i])); };
    });
}

} // namespace larderwick::cli
