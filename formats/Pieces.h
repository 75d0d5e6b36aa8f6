#pragma once

#include "Formats.h"

#include <QByteArray>
#include <QByteArrayView>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include <sched.h>

namespace larderwick::formats {

// Each format's text of one recipe, which ExportRecipe gives.
QByteArray JsonRecipe(const ExportItem& item);
Outcome<QByteArray> MealMasterRecipe(const ExportItem& item);
QByteArray MarkdownRecipe(const ExportItem& item);
QByteArray PaprikaRecipe(const ExportItem& item);
QByteArray CooklangRecipe(const ExportItem& item);

// The threads worth starting for work on every recipe: one for each CPU this
// process may run on, as its affinity says (taskset, a container's CPU set),
// from 1 to 8.
inline unsigned WorkerThreads()
{
    cpu_set_t cpus;
    CPU_ZERO(&cpus);
    const int count = ::sched_getaffinity(0, sizeof cpus, &cpus) == 0
        ? CPU_COUNT(&cpus)
        : int(std::thread::hardware_concurrency());
    return std::clamp(unsigned(std::max(count, 0)), 1u, 8u);
}

// Runs the work of batches 0 to `batches` - 1, on up to WorkerThreads()
// threads at once, this one among them; a single batch runs on this thread
// alone. `start()` is called once on each thread and gives what does one
// batch there, `work(b)`, so each thread may keep state of its own.
template <typename Start>
void ForEachBatch(qsizetype batches, const Start& start)
{
    std::atomic<qsizetype> next{0};
    const auto run = [&] {
        auto work = start();
        for (qsizetype b; (b = next.fetch_add(1)) < batches;)
            work(b);
    };
    const unsigned threads = WorkerThreads();
    std::vector<std::thread> pool;
    for (unsigned i = 1; i < threads && qsizetype(i) < batches; ++i)
        pool.emplace_back(run);
    run();
    for (std::thread& thread : pool)
        thread.join();
}

// An export of a whole folder is a hundred thousand small documents made
// one from each recipe, each alone: made on several threads at once, then
// joined in the items' order with `separator` between two, after `head`
// and before `tail`. `piece(i)` gives item i's bytes and may be called from
// any thread.
template <typename Piece>
QByteArray JoinedPieces(QByteArrayView head, qsizetype count, QByteArrayView separator, QByteArrayView tail,
                        const Piece& piece)
{
    constexpr qsizetype Batch = 256;
    std::vector<QByteArray> batches(std::size_t((count + Batch - 1) / Batch));
    ForEachBatch(qsizetype(batches.size()), [&] {
        return [&](qsizetype b) {
            QByteArray& out = batches[std::size_t(b)];
            const qsizetype first = b * Batch;
            for (qsizetype i = first; i < std::min(count, first + Batch); ++i) {
                if (i > first)
                    out += separator;
                out += piece(i);
            }
        };
    });

    qsizetype size = head.size() + tail.size();
    for (const QByteArray& batch : batches)
        size += batch.size() + separator.size();
    QByteArray joined;
    joined.reserve(size);
    joined += head;
    for (std::size_t b = 0; b < batches.size(); ++b) {
        if (b > 0)
            joined += separator;
        joined += batches[b];
        batches[b] = QByteArray();
    }
    joined += tail;
    return joined;
}

} // namespace larderwick::formats
