#include "browsing/FolderWatch.h"

#include "browsing/FolderWorkers.h"
#include "files/FileNames.h"
#include "files/RuntimeError.h"

#include <QSocketNotifier>
#include <sys/inotify.h>
#include <unistd.h>
#include <utility>

namespace Glimmerwick {

FolderWatch::FolderWatch(QObject* parent, std::function<FolderRead()> again)
    : QObject(parent), m_again(std::move(again)), m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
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
    if (m_fd < 0)
        return;
    if (m_wd >= 0)
        ::inotify_rm_watch(m_fd, m_wd);
    m_wd = ::inotify_add_watch(m_fd, encodeFileName(path).constData(),
                               IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF
                                   | IN_ONLYDIR);
}

void FolderWatch::drain()
{
    alignas(inotify_event) char buffer[16384];
    while (::read(m_fd, buffer, sizeof buffer) > 0) {
    }
    if (m_wd < 0)
        return;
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
