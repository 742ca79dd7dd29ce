#include "browsing/FolderWatch.h"

#include "browsing/FolderWorkers.h"
#include "files/FileNames.h"
#include "files/RuntimeError.h"

#include <QSocketNotifier>
#include <algorithm>
#include <cstdint>
#include <optional>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace Glimmerwick {

namespace {

bool sameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether a path names the very folder that was watched.
bool leadsTo(const QByteArray& path, const struct stat& folder)
{
    struct stat there {};
    return ::stat(path.constData(), &there) == 0 && sameFile(there, folder);
}

// The folder that the first `depth` parts of a path name, "/" for none.
QByteArray prefix(const QList<QByteArray>& parts, qsizetype depth)
{
    QByteArray path;
    for (qsizetype i = 0; i < depth; ++i)
        path += '/' + parts[i];
    return path.isEmpty() ? QByteArray("/") : path;
}

} // namespace

FolderWatch::FolderWatch(QObject* parent, std::function<FolderRead()> again, FolderMoved moved)
    : QObject(parent),
      m_again(std::move(again)),
      m_moved(std::move(moved)),
      m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
{
    m_settle.setSingleShot(true);
    m_settle.setInterval(Settle);
    connect(&m_settle, &QTimer::timeout, this, &FolderWatch::readAgain);
    if (m_fd < 0)
        return; // no inotify: the lists show what they read when a folder is opened
    m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &FolderWatch::drain);
}

FolderWatch::~FolderWatch()
{
    delete m_notifier; // before its descriptor closes
    if (m_fd >= 0)
        ::close(m_fd);
}

void FolderWatch::watch(const QString& path)
{
    ++m_generation;
    m_settle.stop();
    m_changedWhileReading = false;
    m_path = path;
    m_movedTo.clear();
    if (m_fd < 0)
        return;
    if (m_wd >= 0)
        ::inotify_rm_watch(m_fd, m_wd);
    for (const int above : std::exchange(m_above, {}))
        if (above >= 0)
            ::inotify_rm_watch(m_fd, above);
    const QByteArray name = encodeFileName(path);
    m_known = ::stat(name.constData(), &m_identity) == 0;
    m_wd = ::inotify_add_watch(m_fd, name.constData(),
                               IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF
                                   | IN_ATTRIB | IN_ONLYDIR);
    // Each folder above tells when the next one down is renamed or moved, and where to; the
    // one that holds the watched folder also when it is removed. No descriptor is held on
    // any of them, so each can still be unmounted.
    m_parts = name.split('/');
    m_parts.removeAll(QByteArray());
    for (qsizetype depth = 0; depth < m_parts.size(); ++depth) {
        const bool parent = depth == m_parts.size() - 1;
        m_above.push_back(::inotify_add_watch(m_fd, prefix(m_parts, depth).constData(),
                                              IN_MOVED_FROM | IN_MOVED_TO | IN_ONLYDIR | (parent ? IN_DELETE : 0)));
    }
}

QString FolderWatch::whereNow() const
{
    if (!m_known || leadsTo(encodeFileName(m_path), m_identity))
        return m_path;
    if (!m_movedTo.isEmpty() && leadsTo(encodeFileName(m_movedTo), m_identity))
        return m_movedTo;
    return {};
}

void FolderWatch::relocate(quint64 generation)
{
    if (generation != m_generation || m_wd < 0)
        return;
    const QString now = whereNow();
    if (now != m_path)
        m_moved(now);
    else
        changed();
}

void FolderWatch::drain()
{
    alignas(inotify_event) char buffer[16384];
    bool mine = false, self = false;
    std::optional<std::pair<std::uint32_t, qsizetype>> from; // a move out of the path: cookie, depth
    for (ssize_t length; (length = ::read(m_fd, buffer, sizeof buffer)) > 0;) {
        for (ssize_t at = 0; at < length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            at += ssize_t(sizeof(inotify_event) + event->len);
            if (event->wd == m_wd) {
                if (event->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED | IN_UNMOUNT))
                    self = true;
                else
                    mine = true;
                continue;
            }
            const auto above = std::find(m_above.cbegin(), m_above.cend(), event->wd);
            if (above == m_above.cend() || event->len == 0)
                continue;
            const qsizetype depth = above - m_above.cbegin();
            if ((event->mask & (IN_MOVED_FROM | IN_DELETE)) && m_parts[depth] == event->name) {
                self = true;
                if (event->mask & IN_MOVED_FROM)
                    from = std::pair(event->cookie, depth);
            } else if ((event->mask & IN_MOVED_TO) && from && from->first == event->cookie) {
                // Where the moved folder went: the rest of the path now hangs from here.
                QByteArray path = prefix(m_parts, depth);
                path += (path.endsWith('/') ? "" : "/") + QByteArray(event->name);
                for (qsizetype rest = from->second + 1; rest < m_parts.size(); ++rest)
                    path += '/' + m_parts[rest];
                m_movedTo = decodeFileName(path);
            }
        }
    }
    if (m_wd < 0)
        return;
    if (self) {
        // The folder or one above it went: the list moves after it, outside this read of events.
        QMetaObject::invokeMethod(this, [this, generation = m_generation] { relocate(generation); },
                                  Qt::QueuedConnection);
        return;
    }
    if (mine)
        changed();
}

void FolderWatch::changed()
{
    if (m_reading)
        m_changedWhileReading = true;
    else if (!m_settle.isActive())
        m_settle.start();
}

void FolderWatch::readAgain()
{
    m_reading = true;
    const quint64 generation = m_generation;
    FolderWorkers::instance().run([alive = std::weak_ptr<int>(m_alive), this, generation,
                                   work = m_again()]() -> std::function<void()> {
        std::function<void()> show;
        try {
            show = work();
        } catch (const RuntimeError&) {
        }
        return [alive, this, generation, show = std::move(show)] {
            if (!alive.expired())
                done(generation, show);
        };
    });
}

void FolderWatch::done(quint64 generation, const std::function<void()>& show)
{
    m_reading = false;
    if (generation == m_generation && show)
        show();
    if (std::exchange(m_changedWhileReading, false))
        m_settle.start();
}

} // namespace Glimmerwick
