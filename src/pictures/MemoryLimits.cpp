#include "pictures/MemoryLimits.h"

#include "pictures/DecodeHelpers.h"

#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

#include <malloc.h>
#include <memory>

namespace Glimmerwick {

namespace {

// Each malloc arena reserves 64 MB of address space; threads beyond the first share one.
constexpr int MallocArenas = 2;
// Blocks from this size on (a picture file's bytes, decodings) are mapped on their
// own and given back when freed; left to itself, malloc raises the size to that of the
// largest block freed and keeps such blocks in its heap.
constexpr int OwnMappingBytes = 4 << 20;
constexpr uint HelperStackBytes = 2u << 20;
constexpr int HelperStartMilliseconds = 5000;

} // namespace

void limitMemoryUse()
{
    mallopt(M_ARENA_MAX, MallocArenas);
    mallopt(M_MMAP_THRESHOLD, OwnMappingBytes);

    // Qt's smooth scaling, conversions and large fills hand parts of an image to the global
    // pool and wait for them all; a part whose thread failed to start is waited for forever.
    QThreadPool* pool = QThreadPool::globalInstance();
    const int helpers = qBound(1, QThread::idealThreadCount(), ImageHelperThreads);
    pool->setMaxThreadCount(helpers);
    pool->setStackSize(HelperStackBytes);
    pool->setExpiryTimeout(-1);
    // Each task holds its thread until all have started, so that every helper is made now.
    auto started = std::make_shared<QSemaphore>();
    auto go = std::make_shared<QSemaphore>();
    for (int i = 0; i < helpers; ++i)
        pool->start([started, go] {
            started->release();
            go->acquire();
        });
    started->tryAcquire(helpers, HelperStartMilliseconds);
    go->release(helpers);

    DecodeHelpers::instance();
}

} // namespace Glimmerwick
