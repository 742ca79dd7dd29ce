#pragma once

#include "pictures/FileIdentity.h"
#include "pictures/Picture.h"

#include <QImage>
#include <QSize>
#include <QString>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <stop_token>
#include <thread>

namespace Glimmerwick {

// Renderings of pictures at the size they are shown, held under a key of the caller's (a
// slide show's slot), with the next one made ahead on one worker thread. A held rendering
// is used again only for a picture loaded from the very same file, unchanged: same device,
// inode, size and modification and change times to the nanosecond; a file changed within
// the clock tick in which it was loaded is not held. The worker makes only
// pixels: it loads and renders files, and touches no form, control or widget.
class RenderAhead {
public:
    RenderAhead();
    ~RenderAhead();
    RenderAhead(const RenderAhead&) = delete;
    RenderAhead& operator=(const RenderAhead&) = delete;

    // `picture`, just loaded for `key`, rendered at `size`: a rendering held or made ahead
    // from the same unchanged file, or else made now, or why it cannot be. One being made
    // for `key` is waited for. An empty picture, or one whose file no longer renders, drops
    // what `key` held.
    Result<QImage> rendering(int key, const Picture& picture, const QSize& size);
    // Starts loading and rendering the file at `path` for `key` on the worker, in place of
    // any such request not yet begun. Nothing is done while `key` holds a rendering of
    // that file as it is now.
    void renderAhead(int key, const QString& path, const QSize& size);
    // Drops every held rendering, and whatever is being made.
    void clear();

    int heldCount() const { return int(m_held.size()); }
    // How many renderings the worker has made so far.
    int madeAhead() const;

private:
    struct Held {
        FileIdentity file;
        QSize size;
        QImage image;
    };
    struct Job {
        int key = 0;
        QString path;
        QSize size;
        FileIdentity held;  // what the key holds now: no work while the file still matches
        quint64 generation = 0;
    };

    void work(std::stop_token stop);
    // Moves a finished rendering into the held ones; m_mutex is held.
    void collectLocked();
    const Held* find(int key, const FileIdentity& file, const QSize& size) const;

    std::map<int, Held> m_held;  // the UI thread's alone

    mutable std::mutex m_mutex;
    std::condition_variable_any m_wake;    // a job is waiting, or the worker must stop
    std::condition_variable m_finished;    // the worker has finished a job
    std::optional<Job> m_pending;
    std::optional<int> m_busyKey;          // the key being rendered now
    std::optional<std::pair<int, Held>> m_done;
    quint64 m_generation = 0;              // moved on by clear(): older jobs' results are dropped
    int m_madeAhead = 0;

    std::jthread m_worker;  // last: stopped and joined before the rest goes
};

} // namespace Glimmerwick
