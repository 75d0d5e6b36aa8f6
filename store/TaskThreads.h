#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <future>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace larderwick {

// Tasks run on up to `most` threads of the pool's own, each started when a
// task finds no thread waiting; a task's outcome is had from its future.
// Tasks given before the pool goes are all run.
template <typename Result>
class TaskThreads {
public:
    using Task = std::packaged_task<Result()>;

    explicit TaskThreads(unsigned most) : most_(most) {}
    ~TaskThreads()
    {
        {
            const std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        for (std::thread& thread : threads_)
            thread.join();
    }
    TaskThreads(const TaskThreads&) = delete;
    TaskThreads& operator=(const TaskThreads&) = delete;

    // Runs the task on a thread; here, when there is none and none can be
    // started.
    void Run(Task task)
    {
        std::unique_lock lock(mutex_);
        if (idle_ <= 0 && threads_.size() < most_) {
            try {
                threads_.emplace_back([this] { Work(); });
            } catch (const std::system_error&) {
                if (threads_.empty()) {
                    lock.unlock();
                    task();
                    return;
                }
            }
        }
        tasks_.push_back(std::move(task));
        --idle_;
        lock.unlock();
        wake_.notify_one();
    }

private:
    void Work()
    {
        std::unique_lock lock(mutex_);
        ++idle_;
        for (;;) {
            wake_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
            if (tasks_.empty())
                return;
            Task task = std::move(tasks_.front());
            tasks_.pop_front();
            lock.unlock();
            task();
            lock.lock();
            ++idle_;
        }
    }

    const std::size_t most_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Task> tasks_;
    // Threads waiting for a task, less the tasks waiting for a thread.
    std::ptrdiff_t idle_ = 0;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

} // namespace larderwick
