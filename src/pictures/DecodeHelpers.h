#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

#include <pthread.h>

namespace Glimmerwick {

// Threads that decode parts of one picture side by side with the thread that asked for it:
// at most the cores less one, at most eight, each with a small stack of its own size (a
// thread's default stack is as large as the stack limit the program started with). They are
// started once, at the first call of instance(), and kept for good, so that no decoding ever
// depends on a thread that could not be started once memory ran short. Work handed to them
// must never be waited for unless it has begun: if a helper is busy, or none could be
// started, the asking thread does the work itself.
class DecodeHelpers {
public:
    static DecodeHelpers& instance();
    ~DecodeHelpers();
    DecodeHelpers(const DecodeHelpers&) = delete;
    DecodeHelpers& operator=(const DecodeHelpers&) = delete;

    // The helpers that are running.
    int count() const { return int(m_threads.size()); }
    // Hands `task` to `copies` helpers (or fewer, short of memory), each to run it once as
    // soon as it is free. Never throws.
    void run(const std::function<void()>& task, int copies);

private:
    DecodeHelpers();
    static void* threadMain(void* helpers);
    void work();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_tasks;
    bool m_stopping = false;
    std::vector<pthread_t> m_threads;
};

constexpr int MaxDecodeHelpers = 8;

} // namespace Glimmerwick
