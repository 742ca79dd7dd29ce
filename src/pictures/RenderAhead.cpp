/*
 * Keeps rendered pictures by key and makes further ones on a single worker thread. A request
 * passes from m_pending through m_busy to m_done under m_mutex; the calling thread then moves
 * results from m_done into m_held, which the worker does not touch. Loading and rendering run
 * without the lock, so rendering() waits for a job only when it has its own key. A job is
 * abandoned through its stop source, and the generation number discards results asked for before a
 * clear().
 */
#include "pictures/RenderAhead.h"

namespace Glimmerwick {

namespace {

// A copy of its own, so that no reference count is shared between the threads.
QString ownCopy(const QString& text)
{
    return QString(text.constData(), text.size());
}

} // namespace

RenderAhead::RenderAhead(Loader load)
    : m_load(std::move(load))
{
}

RenderAhead::~RenderAhead()
{
    {
        std::unique_lock lock(m_mutex);
        if (m_busy)
            m_busy->stop.request_stop();
    }
    // The lock is released by now: the worker needs m_mutex to finish its job, and join() would
    // otherwise never return.
    if (m_worker.joinable()) {
        m_worker.request_stop();
        m_worker.join();
    }
}

Result<QImage> RenderAhead::rendering(int key, const Picture& picture, const QSize& size)
{
    {
        std::unique_lock lock(m_mutex);
        dropPendingLocked(key);  // not begun: made now instead
        if (m_busy && m_busy->key == key && (m_busy->path != picture.path() || m_busy->size != size))
            m_busy->stop.request_stop();
        // A stopped job is waited for as well, so that a wanted result is in m_done before it is
        // collected.
        m_finished.wait(lock, [&] { return !m_busy || m_busy->key != key; });
        collectLocked();
    }
    if (picture.isNull() || size.isEmpty()) {
        m_held.erase(key);
        return QImage();
    }
    if (const Held* held = find(key, picture.digest(), size)) {
        // Copied out first, as the entry found may be the very one assigned to; the copy shares
        // the image's pixels.
        const Held same = *held;
        m_held[key] = same;
        return same.image;
    }
    Result<QImage> image = picture.render(size);
    if (!image || image.value().isNull())
        m_held.erase(key);
    else
        m_held[key] = Held{picture.digest(), picture.file(), size, image.value()};
    return image;
}

void RenderAhead::renderAhead(int key, const QString& path, const QSize& size)
{
    if (path.isEmpty() || size.isEmpty())
        return;
    Job job{key, ownCopy(path), size, {}, 0, {}};
    std::unique_lock lock(m_mutex);
    collectLocked();
    if (m_busy && m_busy->key == key) {
        if (m_busy->path == path && m_busy->size == size) {
            // Already under way; a request behind it would only make it again.
            dropPendingLocked(key);
            return;
        }
        m_busy->stop.request_stop();
    }
    // Only a rendering of the same size can spare the work; the worker compares this identity with
    // the file's before loading.
    const auto held = m_held.find(key);
    if (held != m_held.end() && held->second.size == size)
        job.held = held->second.file;
    job.generation = m_generation;
    // The new request goes to the back: with keys 1, 2, 3 waiting, another for 1 leaves 2, 3, 1.
    dropPendingLocked(key);
    m_pending.push_back(std::move(job));
    if (!m_worker.joinable())
        m_worker = std::jthread([this](std::stop_token stop) { work(stop); });
    lock.unlock();
    m_wake.notify_one();
}

void RenderAhead::forget(int key)
{
    std::unique_lock lock(m_mutex);
    dropPendingLocked(key);
    // work() looks at the stop under this same mutex before it stores, so no result for the key
    // can arrive after the erasing below.
    if (m_busy && m_busy->key == key)
        m_busy->stop.request_stop();
    m_done.erase(key);
    m_held.erase(key);
}

// Must run on the thread that uses both m_held maps, since no lock guards them. Jobs that other
// has waiting or under way stay with it.
void RenderAhead::adopt(RenderAhead& other)
{
    {
        std::unique_lock lock(other.m_mutex);
        other.collectLocked();
    }
    for (auto& [key, held] : other.m_held)
        m_held[key] = std::move(held);
    other.m_held.clear();
}

void RenderAhead::clear()
{
    std::unique_lock lock(m_mutex);
    ++m_generation;
    m_pending.clear();
    if (m_busy)
        m_busy->stop.request_stop();
    m_done.clear();
    m_held.clear();
}

int RenderAhead::madeAhead() const
{
    std::unique_lock lock(m_mutex);
    return m_madeAhead;
}

void RenderAhead::dropPendingLocked(int key)
{
    std::erase_if(m_pending, [key](const Job& job) { return job.key == key; });
}

void RenderAhead::collectLocked()
{
    for (auto& [key, held] : m_done)
        m_held[key] = std::move(held);
    m_done.clear();
}

const RenderAhead::Held* RenderAhead::find(int key, const FileDigest& bytes, const QSize& size) const
{
    const auto matches = [&](const Held& held) { return held.size == size && held.bytes == bytes; };
    if (const auto own = m_held.find(key); own != m_held.end() && matches(own->second))
        return &own->second;
    // The same file in another slot.
    for (const auto& [other, held] : m_held) {
        if (matches(held))
            return &held;
    }
    return nullptr;
}

void RenderAhead::work(std::stop_token stop)
{
    for (;;) {
        Job job;
        {
            std::unique_lock lock(m_mutex);
            if (!m_wake.wait(lock, stop, [&] { return !m_pending.empty(); }))
                return;
            job = std::move(m_pending.front());
            m_pending.erase(m_pending.begin());
            // Set under the lock that took the job from m_pending, so callers see it in one place
            // or the other. The copied stop source shares its state with job.stop, so a stop asked
            // for through m_busy reaches the token below.
            m_busy = Busy{job.key, ownCopy(job.path), job.size, job.stop};
        }
        const std::stop_token dropped = job.stop.get_token();
        std::optional<Held> made;
        // A file whose identity settled and is the same cannot have changed since.
        if (!(job.held.settled && FileIdentity::ofPath(job.path) == job.held)) {
            // A file that does not load now shows as its turn finds it.
            if (const Result<Picture> loaded = m_load(job.path); loaded && !dropped.stop_requested()) {
                const Picture& picture = loaded.value();
                Result<QImage> image = picture.render(job.size, dropped);
                if (image && !image.value().isNull())
                    made = Held{picture.digest(), picture.file(), job.size, std::move(image).value()};
            }
        }
        {
            std::unique_lock lock(m_mutex);
            if (made && job.generation == m_generation && !dropped.stop_requested()) {
                m_done[job.key] = std::move(*made);
                ++m_madeAhead;
            }
            // Reset whether or not anything was made, or rendering() would wait for ever.
            m_busy.reset();
        }
        m_finished.notify_all();
    }
}

} // namespace Glimmerwick
