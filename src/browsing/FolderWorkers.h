#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>
#include <thread>
#include <vector>

class QSocketNotifier;

namespace Glimmerwick {

// The threads that read folders for the lists, and free the names a list has let go of, away
// from the user-interface thread. A job runs on one of them; the function it returns, if any,
// then runs on the user-interface thread. Jobs and results pass under a mutex and the
// user-interface thread is woken through an eventfd: hand-offs that ThreadSanitizer sees,
// where those of Qt's own thread pool and event queue are hidden from it.
class FolderWorkers final {
public:
    using Job = std::function<std::function<void()>()>;
    static constexpr int Threads = 2;

    // The program's one set, made at the first job and gone with the application object,
    // which waits for the job under way.
    static FolderWorkers& instance();

    void run(Job job);

    FolderWorkers(const FolderWorkers&) = delete;
    FolderWorkers& operator=(const FolderWorkers&) = delete;

private:
    FolderWorkers();
    ~FolderWorkers();
    void work(const std::stop_token& stop);
    void deliver();

    std::mutex m_mutex;
    std::condition_variable_any m_jobAdded;
    std::deque<Job> m_jobs;                      // under m_mutex
    std::vector<std::function<void()>> m_results; // under m_mutex
    int m_wake;                                   // eventfd, written once a result is queued
    std::unique_ptr<QSocketNotifier> m_notifier;
    std::vector<std::jthread> m_threads;
};

} // namespace Glimmerwick
