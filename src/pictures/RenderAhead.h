#pragma once

#include "pictures/FileDigest.h"
#include "pictures/FileIdentity.h"
#include "pictures/Picture.h"

#include <QImage>
#include <QSize>
#include <QString>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <stop_token>
#include <thread>
#include <vector>

namespace Glimmerwick {

// Renderings of pictures at the size they are shown, held under a key of the caller's (a
// slide show's slot, a picker's selection), with the next one made ahead on one worker
// thread. A held rendering is put up only for a picture whose load read the very bytes it
// was made from (the same digest), whatever the file's name, times or file system. The
// worker makes only pixels: it loads and renders files, and touches no form, control or
// widget.
class RenderAhead {
public:
    // How the worker loads a file: loadPictureToDraw, which reads it once for the load and
    // the drawing; another for tests that change files under it.
    using Loader = std::function<Result<Picture>(const QString& path)>;

    explicit RenderAhead(Loader load = loadPictureToDraw);
    ~RenderAhead();
    RenderAhead(const RenderAhead&) = delete;
    RenderAhead& operator=(const RenderAhead&) = delete;

    // `picture`, just loaded for `key`, rendered at `size`: a rendering held or made ahead
    // from the same bytes, or else made now, or why it cannot be. One being made for `key`
    // from the same path is waited for; one from another path is stopped. An empty picture,
    // or one whose file no longer renders, drops what `key` held.
    Result<QImage> rendering(int key, const Picture& picture, const QSize& size);
    // Starts loading and rendering the file at `path` for `key` on the worker, after the
    // requests for other keys not yet begun and in place of one for `key`; one being made
    // for `key` from another file is stopped and thrown away. Nothing is done while `key` holds a rendering of that file and the
    // file cannot have changed since (its identity is the same, and was settled).
    void renderAhead(int key, const QString& path, const QSize& size);
    // Lets go of what `key` holds, and of whatever is being made for it.
    void forget(int key);
    // Takes over, under their keys, the renderings that `other` holds or has finished.
    void adopt(RenderAhead& other);
    // Drops every held rendering, and whatever is being made.
    void clear();

    int heldCount() const { return int(m_held.size()); }
    // How many renderings the worker has made so far.
    int madeAhead() const;

private:
    struct Held {
        FileDigest bytes;  // what it was made from
        FileIdentity file; // the file as the load found it, for skipping work ahead
        QSize size;
        QImage image;
    };
    struct Job {
        int key = 0;
        QString path;
        QSize size;
        FileIdentity held;  // what the key holds now: no work while the file still matches
        quint64 generation = 0;
        std::stop_source stop;
    };
    struct Busy {
        int key = 0;
        QString path;
        QSize size;
        std::stop_source stop;
    };

    void work(std::stop_token stop);
    // Moves the finished renderings into the held ones; m_mutex is held.
    void collectLocked();
    void dropPendingLocked(int key);
    const Held* find(int key, const FileDigest& bytes, const QSize& size) const;

    Loader m_load;
    std::map<int, Held> m_held;  // the UI thread's alone

    mutable std::mutex m_mutex;
    std::condition_variable_any m_wake;    // a job is waiting, or the worker must stop
    std::condition_variable m_finished;    // the worker has finished a job
    std::vector<Job> m_pending;            // in the order asked, one a key
    std::optional<Busy> m_busy;            // the job being done now
    std::map<int, Held> m_done;
    quint64 m_generation = 0;              // moved on by clear(): older jobs' results are dropped
    int m_madeAhead = 0;

    std::jthread m_worker;  // last: stopped and joined before the rest goes
};

} // namespace Glimmerwick
