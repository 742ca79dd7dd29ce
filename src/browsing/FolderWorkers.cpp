/*
 * Runs jobs on a few background threads and their results on the user-interface thread. run queues
 * a job, work takes it and stores the function it returns, and a write to an eventfd wakes the
 * notifier, whose deliver calls the stored results. m_mutex guards the two queues; m_threads has
 * no lock, so run must be called from one thread.
 */
#include "browsing/FolderWorkers.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <cstdint>
#include <sys/eventfd.h>
#include <unistd.h>
#include <utility>

namespace Glimmerwick {

namespace {

FolderWorkers* workers = nullptr;

} // namespace

FolderWorkers& FolderWorkers::instance()
{
    if (!workers) {
        workers = new FolderWorkers;
        // Runs while the application object is being destroyed, so the threads end before the
        // program leaves main's objects behind.
        qAddPostRoutine([] { delete std::exchange(workers, nullptr); });
    }
    return *workers;
}

FolderWorkers::FolderWorkers()
    : m_wake(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)),
      m_notifier(std::make_unique<QSocketNotifier>(m_wake, QSocketNotifier::Read))
{
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(), [this] { deliver(); });
}

FolderWorkers::~FolderWorkers()
{
    // The threads go first: the job under way ends, the queued ones are dropped.
    for (std::jthread& thread : m_threads)
        thread.request_stop();
    // Clearing joins the threads. A job still ending may write to m_wake, so the descriptor must
    // outlive them.
    m_threads.clear();
    m_notifier.reset();
    ::close(m_wake);
}

void FolderWorkers::run(Job job)
{
    {
        const std::lock_guard lock(m_mutex);
        m_jobs.push_back(std::move(job));
    }
    m_jobAdded.notify_one();
    // Threads start with the first job. That job was queued before any thread could be notified,
    // but the wait in work checks the queue first and finds it.
    while (m_threads.size() < Threads)
        m_threads.emplace_back([this](const std::stop_token& stop) { work(stop); });
}

void FolderWorkers::work(const std::stop_token& stop)
{
    for (;;) {
        Job job;
        {
            std::unique_lock lock(m_mutex);
            // Wakes for a job or a stop request; the stop is tested first, which is what drops the
            // queued jobs.
            m_jobAdded.wait(lock, stop, [this] { return !m_jobs.empty(); });
            if (stop.stop_requested())
                return;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        // Runs without the lock, so other threads can go on taking jobs. An exception leaving the
        // job would end the program, so jobs must catch their own.
        std::function<void()> result = job();
        job = nullptr; // what the job held is freed here, off the user-interface thread
        if (!result)
            continue;
        {
            const std::lock_guard lock(m_mutex);
            m_results.push_back(std::move(result));
        }
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(m_wake, &one, sizeof one);
    }
}

void FolderWorkers::deliver()
{
    std::uint64_t count = 0;
    // Reading sets the counter back to zero: three writes may end in one call that takes all three
    // results. It comes before the swap, so a result added later wakes the notifier again.
    [[maybe_unused]] const ssize_t read = ::read(m_wake, &count, sizeof count);
    std::vector<std::function<void()>> results;
    {
        const std::lock_guard lock(m_mutex);
        // Taken out under the lock but called without it, so a result may itself call run.
        results.swap(m_results);
    }
    for (const std::function<void()>& result : results)
        result();
}

} // namespace Glimmerwick
