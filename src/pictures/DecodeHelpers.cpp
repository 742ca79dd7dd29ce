/*
 * Keeps one process-wide pool of threads that run queued copies of a task. The mutex guards the
 * queue and the stop flag. Callers are not told how many copies run or when they finish, so they
 * must track completion themselves and cope with no helper taking part.
 */
#include "pictures/DecodeHelpers.h"

#include <QThread>

#include <algorithm>
#include <new>

namespace Glimmerwick {

namespace {

// libjpeg's decoding needs a few kilobytes of stack; the sanitizers' builds need more.
constexpr size_t HelperStackBytes = size_t(1) << 20;

} // namespace

DecodeHelpers& DecodeHelpers::instance()
{
    static DecodeHelpers helpers;
    return helpers;
}

DecodeHelpers::DecodeHelpers()
{
    // One processor is left for the caller: four give up to three helpers, one gives none, and run
    // then queues nothing.
    const int wanted = std::clamp(QThread::idealThreadCount() - 1, 0, MaxDecodeHelpers);
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0)
        return;
    pthread_attr_setstacksize(&attributes, HelperStackBytes);
    for (int i = 0; i < wanted; ++i) {
        pthread_t thread;
        // Threads already started are kept and used.
        if (pthread_create(&thread, &attributes, threadMain, this) != 0)
            break;
        m_threads.push_back(thread);
    }
    pthread_attr_destroy(&attributes);
}

DecodeHelpers::~DecodeHelpers()
{
    {
        std::lock_guard lock(m_mutex);
        // Set under the lock, so a worker about to wait cannot miss it.
        m_stopping = true;
    }
    m_wake.notify_all();
    for (pthread_t thread : m_threads)
        pthread_join(thread, nullptr);
}

void DecodeHelpers::run(const std::function<void()>& task, int copies)
{
    if (copies <= 0 || m_threads.empty())
        return;
    {
        std::lock_guard lock(m_mutex);
        if (m_stopping)
            return;
        // Short of memory, fewer helpers take part.
        try {
            for (int i = 0; i < copies; ++i)
                m_tasks.push_back(task);
        } catch (const std::bad_alloc&) {
        }
    }
    m_wake.notify_all();
}

void* DecodeHelpers::threadMain(void* helpers)
{
    static_cast<DecodeHelpers*>(helpers)->work();
    return nullptr;
}

void DecodeHelpers::work()
{
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_tasks.empty(); });
            // Tested before the queue, so tasks still waiting at shutdown are dropped.
            if (m_stopping)
                return;
            task = std::move(m_tasks.front());
            m_tasks.pop_front();
        }
        // Run without the lock, so that other helpers can take tasks meanwhile. An exception
        // escaping the task would end the program.
        task();
    }
}

} // namespace Glimmerwick
