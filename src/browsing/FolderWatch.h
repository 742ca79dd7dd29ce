#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>
#include <sys/stat.h>
#include <vector>

class QSocketNotifier;

namespace Glimmerwick {

// What a list does when its folder has changed: `FolderRead` runs away from the user-interface
// thread, reads the folder and does whatever else it can there; what it returns runs back on
// the user-interface thread and shows the result. A RuntimeError (the folder gone or not
// readable for now) leaves the list as it is.
using FolderRead = std::function<std::function<void()>()>;

// What a list does when its folder itself has gone: renamed or moved (the path where it is
// now), or removed (an empty path). It runs on the user-interface thread.
using FolderMoved = std::function<void(const QString& path)>;

// Watches one folder through inotify, which names entries by their bytes. A change waits
// Settle for the ones that follow it, then the folder is read again on a worker thread, one
// read at a time; changes during a read start another once it is done. So a burst of
// changes costs a few reads, and the user-interface thread only shows their results. A
// result comes back only while the same folder is still watched. A change of the folder's
// own attributes (its permissions) reads it again too. The folders above it are watched as
// well, so that when it, or one of them, is renamed, moved or removed, the watch can tell
// where it went: the new path where the move stayed within those folders, else that it is
// gone (removed, unmounted, or moved out of sight).
class FolderWatch final : public QObject {
public:
    static constexpr int Settle = 100; // ms

    FolderWatch(QObject* parent, std::function<FolderRead()> again, FolderMoved moved);
    ~FolderWatch() override;

    void watch(const QString& path);

private:
    void drain();
    void changed();
    void readAgain();
    void done(quint64 generation, const std::function<void()>& show);
    // Where the watched folder is now: its path when unchanged, the new path, or "" when removed.
    QString whereNow() const;
    void relocate(quint64 generation);

    std::function<FolderRead()> m_again;
    FolderMoved m_moved;
    QString m_path;
    struct stat m_identity {}; // of the watched folder, when it was watched
    bool m_known = false;
    QString m_movedTo; // where a move of the folder or one above it took it, as the events said
    int m_fd;
    int m_wd = -1;
    QList<QByteArray> m_parts; // the watched path's names, from the root down
    std::vector<int> m_above;  // the watch of each folder above, from the root down; -1 for none
    QSocketNotifier* m_notifier = nullptr;
    QTimer m_settle;
    quint64 m_generation = 0;
    bool m_reading = false;
    bool m_changedWhileReading = false;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

} // namespace Glimmerwick
