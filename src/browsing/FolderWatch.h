#pragma once

#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>

class QSocketNotifier;

namespace Glimmerwick {

// What a list does when its folder has changed: `FolderRead` runs away from the user-interface
// thread, reads the folder and does whatever else it can there; what it returns runs back on
// the user-interface thread and shows the result. A RuntimeError (the folder gone or not
// readable for now) leaves the list as it is.
using FolderRead = std::function<std::function<void()>()>;

// Watches one folder through inotify, which names entries by their bytes. A change waits
// Settle for the ones that follow it, then the folder is read again on a worker thread, one
// read at a time; changes during a read start another once it is done. So a burst of
// changes costs a few reads, and the user-interface thread only shows their results. A
// result comes back only while the same folder is still watched.
class FolderWatch final : public QObject {
public:
    static constexpr int Settle = 100; // ms

    FolderWatch(QObject* parent, std::function<FolderRead()> again);
    ~FolderWatch() override;

    void watch(const QString& path);

private:
    void drain();
    void readAgain();
    void done(quint64 generation, const std::function<void()>& show);

    std::function<FolderRead()> m_again;
    int m_fd;
    int m_wd = -1;
    QSocketNotifier* m_notifier = nullptr;
    QTimer m_settle;
    quint64 m_generation = 0;
    bool m_reading = false;
    bool m_changedWhileReading = false;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

} // namespace Glimmerwick
