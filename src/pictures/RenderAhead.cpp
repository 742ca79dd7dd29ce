#include "pictures/RenderAhead.h"


namespace Glimmerwick {

RenderAhead::RenderAhead() = default;

RenderAhead::~RenderAhead()
{
    if (m_worker.joinable()) {
        m_worker.request_stop();
        m_worker.join();
    }
}

Result<QImage> RenderAhead::rendering(int key, const Picture& picture, const QSize& size)
{
    {
        std::unique_lock lock(m_mutex);
        if (m_pending && m_pending->key == key)
            m_pending.reset();  // not begun: made now instead
        m_finished.wait(lock, [&] { return m_busyKey != key; });
        collectLocked();
    }
    if (picture.isNull() || size.isEmpty()) {
        m_held.erase(key);
        return QImage();
    }
    if (const Held* held = find(key, picture.file(), size)) {
        const Held same = *held;
        m_held[key] = same;
        return same.image;
    }
    Result<QImage> image = picture.render(size);
    if (!image || image.value().isNull() || !picture.file().settled)
        m_held.erase(key);
    else
        m_held[key] = Held{picture.file(), size, image.value()};
    return image;
}

void RenderAhead::renderAhead(int key, const QString& path, const QSize& size)
{
    if (path.isEmpty() || size.isEmpty())
        return;
    // A copy of its own, so that no reference count is shared between the threads.
    Job job{key, QString(path.constData(), path.size()), size, {}, 0};
    std::unique_lock lock(m_mutex);
    collectLocked();
    const auto held = m_held.find(key);
    if (held != m_held.end() && held->second.size == size)
        job.held = held->second.file;
    job.generation = m_generation;
    m_pending = std::move(job);
    if (!m_worker.joinable())
        m_worker = std::jthread([this](std::stop_token stop) { work(stop); });
    lock.unlock();
    m_wake.notify_one();
}

void RenderAhead::clear()
{
    std::unique_lock lock(m_mutex);
    ++m_generation;
    m_pending.reset();
    m_done.reset();
    m_held.clear();
}

int RenderAhead::madeAhead() const
{
    std::unique_lock lock(m_mutex);
    return m_madeAhead;
}

void RenderAhead::collectLocked()
{
    if (!m_done)
        return;
    m_held[m_done->first] = std::move(m_done->second);
    m_done.reset();
}

const RenderAhead::Held* RenderAhead::find(int key, const FileIdentity& file, const QSize& size) const
{
    const auto matches = [&](const Held& held) { return held.size == size && held.file == file; };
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
            if (!m_wake.wait(lock, stop, [&] { return m_pending.has_value(); }))
                return;
            job = std::move(*m_pending);
            m_pending.reset();
            m_busyKey = job.key;
        }
        std::optional<Held> made;
        if (!(FileIdentity::ofPath(job.path) == job.held)) {
            // A file that does not load now shows as its turn finds it.
            if (const Result<Picture> loaded = loadPicture(job.path)) {
                const Picture& picture = loaded.value();
                Result<QImage> image = picture.render(job.size);
                // A file changed while it was being read is left to its turn.
                if (image && !image.value().isNull() && picture.file().settled && picture.file() == FileIdentity::ofPath(job.path))
                    made = Held{picture.file(), job.size, std::move(image).value()};
            }
        }
        {
            std::unique_lock lock(m_mutex);
            if (made && job.generation == m_generation) {
                m_done.emplace(job.key, std::move(*made));
                ++m_madeAhead;
            }
            m_busyKey.reset();
        }
        m_finished.notify_all();
    }
}

} // namespace Glimmerwick
