#include "browsing/FolderWatch.h"

#include "files/FileNames.h"
#include "files/RuntimeError.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QThreadPool>
#include <algorithm>
#include <fcntl.h>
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

// Whether a path names the very folder held open.
bool leadsTo(const QByteArray& path, const struct stat& folder)
{
    struct stat there {};
    return ::stat(path.constData(), &there) == 0 && sameFile(there, folder);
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
    if (m_folder >= 0)
        ::close(m_folder);
}

void FolderWatch::watch(const QString& path)
{
    ++m_generation;
    m_settle.stop();
    m_changedWhileReading = false;
    m_path = path;
    if (m_folder >= 0)
        ::close(m_folder);
    m_folder = -1;
    if (m_fd < 0)
        return;
    if (m_wd >= 0)
        ::inotify_rm_watch(m_fd, m_wd);
    for (const int above : std::exchange(m_above, {}))
        ::inotify_rm_watch(m_fd, above);
    m_parentWd = -1;
    const QByteArray name = encodeFileName(path);
    // A folder held open sends no event of its own when it is removed, until it is let go:
    // the folder that holds it tells instead.
    const qsizetype last = name.lastIndexOf('/');
    m_name = name.mid(last + 1);
    for (qsizetype slash = name == "/" ? -1 : name.indexOf('/'); slash >= 0 && slash <= last;
         slash = name.indexOf('/', slash + 1)) {
        const bool parent = slash == last;
        const int above = ::inotify_add_watch(m_fd, slash == 0 ? "/" : name.left(slash).constData(),
                                              IN_MOVE_SELF | IN_ONLYDIR | (parent ? IN_DELETE | IN_MOVED_FROM : 0));
        if (above >= 0)
            m_above.push_back(above);
        if (parent)
            m_parentWd = above;
    }
    m_wd = ::inotify_add_watch(m_fd, name.constData(),
                               IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF
                                   | IN_ATTRIB | IN_ONLYDIR);
    m_folder = ::open(name.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
}

QString FolderWatch::whereNow() const
{
    struct stat folder {};
    if (m_folder < 0 || ::fstat(m_folder, &folder) != 0)
        return m_path;
    if (leadsTo(encodeFileName(m_path), folder))
        return m_path;
    if (folder.st_nlink == 0)
        return {};
    // The system knows the held folder's path; a removed one's ends in " (deleted)", which
    // then leads nowhere.
    char target[4096];
    const QByteArray link = "/proc/self/fd/" + QByteArray::number(m_folder);
    const ssize_t length = ::readlink(link.constData(), target, sizeof target);
    if (length <= 0 || size_t(length) >= sizeof target)
        return {};
    const QByteArray now(target, length);
    return leadsTo(now, folder) ? decodeFileName(now) : QString();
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
    bool self = false;
    for (ssize_t length; (length = ::read(m_fd, buffer, sizeof buffer)) > 0;) {
        for (ssize_t at = 0; at < length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            if (event->wd == m_wd && (event->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED)))
                self = true;
            if ((event->mask & IN_MOVE_SELF) && std::find(m_above.cbegin(), m_above.cend(), event->wd) != m_above.cend())
                self = true;
            if (event->wd == m_parentWd && (event->mask & (IN_DELETE | IN_MOVED_FROM)) && event->len > 0
                && m_name == event->name)
                self = true;
            at += ssize_t(sizeof(inotify_event) + event->len);
        }
    }
    if (m_wd < 0)
        return;
    if (self) {
        // The folder itself went: the list moves after it, outside this read of events.
        QMetaObject::invokeMethod(this, [this, generation = m_generation] { relocate(generation); },
                                  Qt::QueuedConnection);
        return;
    }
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
    QThreadPool::globalInstance()->start([alive = std::weak_ptr<int>(m_alive), this, generation, work = m_again()] {
        std::function<void()> show;
        try {
            show = work();
        } catch (const RuntimeError&) {
        }
        QCoreApplication* app = QCoreApplication::instance();
        if (!app)
            return;
        QMetaObject::invokeMethod(
            app,
            [alive, this, generation, show = std::move(show)] {
                if (!alive.expired())
                    done(generation, show);
            },
            Qt::QueuedConnection);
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
