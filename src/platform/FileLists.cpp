/*
 * Fills three list widgets from the file system: the mounted drives, a folder's ancestors and
 * subfolders, and a folder's files that match a pattern. Setting a path reads the folder at once
 * on the calling thread, and a folder that cannot be read throws before the list has changed.
 * Later changes come through inotify: a settle timer, a read on a worker thread, then a result
 * queued back to the user-interface thread, which drops it if the list has moved on. The models
 * keep names as they were decoded and turn them into display text when a view asks for it.
 */
#include "platform/FileLists.h"

#include "platform/Controls.h"
#include "platform/RuntimeError.h"

#include <QAbstractListModel>
#include <QCoreApplication>
#include <QDir>
#include <QKeyEvent>
#include <QPainter>
#include <QPen>
#include <QPointer>
#include <QScrollBar>
#include <QSocketNotifier>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QThreadPool>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <functional>
#include <dirent.h>
#include <memory>
#include <mntent.h>
#include <optional>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace Glimmerwick {

namespace {

// ---- Folders and names

QString absoluteFolderPath(const QString& path)
{
    const QString absolute = path.startsWith(u'/') ? path : currentFolder() + u'/' + path;
    // Works on the text alone: "/a/b/../c" becomes "/a/c" even when b is a symbolic link to
    // somewhere else. A trailing separator goes too, which the comparisons of paths below count
    // on.
    return QDir::cleanPath(absolute);
}

// The root already ends in the separator: "/" and "etc" give "/etc", "/usr" and "lib" give
// "/usr/lib".
QString childPath(const QString& folder, const QString& name)
{
    return folder.endsWith(u'/') ? folder + name : folder + u'/' + name;
}

// Takes the error as an argument, so errno is read before building the message can change it.
RuntimeError folderError(const QString& path, int error)
{
    return RuntimeError(QStringLiteral("Cannot open the folder %1: %2.")
                            .arg(QDir::toNativeSeparators(displayFileName(path)), qt_error_string(error)));
}

// The wildcards of a pattern, case-folded once so that a long folder is matched quickly.
class Wildcards {
public:
    explicit Wildcards(const QString& pattern)
    {
        // Empty parts are dropped: "*.bmp;;*.gif" holds two wildcards, and an empty pattern holds
        // none and so matches nothing.
        for (const QString& part : pattern.split(u';', Qt::SkipEmptyParts))
            m_parts.append(part.toCaseFolded());
    }

    bool match(const QString& name) const { return matchFolded(name.toCaseFolded()); }
    // For a name that the caller has already case-folded; capitals left in it would not match.
    bool matchFolded(const QString& folded) const
    {
        return std::any_of(m_parts.cbegin(), m_parts.cend(),
                           [&](const QString& part) { return matchOne(folded, part); });
    }

private:
    // '*' matches any run; after a mismatch the last '*' takes one more character.
    static bool matchOne(const QString& name, const QString& wildcard)
    {
        // `star` is where the last '*' stands, `resume` the first character of the name it has not
        // taken. With "*.bmp" and "a.b.bmp", ".b" matches at 1 and 2, then '.' meets 'm': `resume`
        // goes from 1 to 2 and matching starts again after the '*', until the second '.' carries
        // it to the end.
        qsizetype n = 0, w = 0, star = -1, resume = 0;
        while (n < name.size()) {
            // Tested before the plain comparison, or a '*' in a file's own name would use up the
            // wildcard as a letter. No other character is special: '?' matches just itself.
            if (w < wildcard.size() && wildcard[w] == u'*') {
                star = w++;
                resume = n;
            } else if (w < wildcard.size() && wildcard[w] == name[n]) {
                ++w, ++n;
            } else if (star >= 0) {
                // Going back to the last '*' is enough, since it can take whatever an earlier one
                // would have taken by growing.
                w = star + 1;
                n = ++resume;
            } else {
                return false;
            }
        }
        // The name is used up, so what is left of the wildcard must be '*' alone, matching
        // nothing: "a*" matches "a", "a*b" does not.
        while (w < wildcard.size() && wildcard[w] == u'*')
            ++w;
        return w == wildcard.size();
    }

    QStringList m_parts;
};

enum class Wanted { Folders, Files };

// The visible entries of one folder: its subfolders, or its files that match a pattern,
// sorted by name. Hidden entries (names starting with a dot) are left out. All or nothing:
// a folder that cannot be read to its end throws.
QStringList readFolder(const QString& path, Wanted wanted, const Wildcards* pattern = nullptr)
{
    // The pointer closes the folder on every way out, the throws included.
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(encodeFileName(path).constData()), &::closedir);
    if (!dir)
        throw folderError(path, errno);
    // Pairs sort by folded key, then by the name itself, so "Readme" and "readme" come in the same
    // order at each read. The `follow` methods compare lists entry by entry and would otherwise
    // see changes where there are none.
    std::vector<std::pair<QString, QString>> found; // case-folded key, name
    for (;;) {
        // readdir returns null both at the end and on failure, and leaves errno alone at the end:
        // only an errno cleared beforehand tells the two apart.
        errno = 0;
        const dirent* entry = ::readdir(dir.get());
        if (!entry) {
            if (errno != 0)
                throw folderError(path, errno);
            break;
        }
        // This drops "." and ".." as well.
        if (entry->d_name[0] == '.')
            continue;
        QString name = decodeFileName(QByteArray(entry->d_name));
        QString folded = name.toCaseFolded();
        // A pattern must be given when files are wanted; for folders it is not looked at. Testing
        // the name before the type spares a file that does not match the fstatat below.
        if (wanted == Wanted::Files && !pattern->matchFolded(folded))
            continue;
        bool isFolder = entry->d_type == DT_DIR;
        bool isFile = entry->d_type == DT_REG;
        // d_type is that of the entry itself, and some file systems do not fill it in. Without
        // flags fstatat follows a link, so a link to a folder is listed among the folders.
        if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
            struct stat target {};
            if (::fstatat(::dirfd(dir.get()), entry->d_name, &target, 0) != 0)
                continue; // a dangling link or a loop: nothing to open
            isFolder = S_ISDIR(target.st_mode);
            isFile = S_ISREG(target.st_mode);
        }
        // Sockets, pipes and devices are neither, and are left out of both lists.
        if ((wanted == Wanted::Folders && isFolder) || (wanted == Wanted::Files && isFile))
            found.emplace_back(std::move(folded), std::move(name));
    }
    std::sort(found.begin(), found.end());
    QStringList names;
    names.reserve(qsizetype(found.size()));
    for (auto& [key, name] : found)
        names.append(std::move(name));
    return names;
}

// ---- Mounts

const QStringList& pseudoTypes()
{
    // Types that userDrives leaves out, compared by their exact names. The root is kept whatever
    // its type, so an overlay at "/" still counts as a drive.
    static const QStringList types = {
        QStringLiteral("autofs"),     QStringLiteral("binfmt_misc"), QStringLiteral("bpf"),
        QStringLiteral("cgroup"),     QStringLiteral("cgroup2"),     QStringLiteral("configfs"),
        QStringLiteral("debugfs"),    QStringLiteral("devpts"),      QStringLiteral("devtmpfs"),
        QStringLiteral("efivarfs"),   QStringLiteral("fuse.gvfsd-fuse"), QStringLiteral("fuse.lxcfs"),
        QStringLiteral("fuse.portal"), QStringLiteral("fusectl"),    QStringLiteral("hugetlbfs"),
        QStringLiteral("mqueue"),     QStringLiteral("nsfs"),        QStringLiteral("overlay"),
        QStringLiteral("proc"),       QStringLiteral("pstore"),      QStringLiteral("ramfs"),
        QStringLiteral("rootfs"),     QStringLiteral("rpc_pipefs"),  QStringLiteral("securityfs"),
        QStringLiteral("selinuxfs"),  QStringLiteral("squashfs"),    QStringLiteral("sysfs"),
        QStringLiteral("tmpfs"),      QStringLiteral("tracefs"),
    };
    return types;
}

bool isUnder(const QString& path, const QString& folder)
{
    // The added separator keeps neighbours apart: "/media/usb2" is not under "/media/usb". It also
    // means that "/" does not hold "/home" here, which is why driveOf starts from the root instead
    // of looking for it.
    return path == folder || path.startsWith(folder + u'/');
}

bool isSystemArea(const QString& mountPoint)
{
    static const QStringList areas = {
        QStringLiteral("/proc"), QStringLiteral("/sys"),     QStringLiteral("/dev"),  QStringLiteral("/run"),
        QStringLiteral("/var/run"), QStringLiteral("/var/lock"), QStringLiteral("/boot"), QStringLiteral("/snap"),
    };
    // Must come before the search below, where "/run" would take these mounts too. "/run/media"
    // itself stays a system area.
    if (isUnder(mountPoint, QStringLiteral("/run/media")) && mountPoint != QStringLiteral("/run/media"))
        return false; // where removable media are mounted on some systems
    return std::any_of(areas.cbegin(), areas.cend(), [&](const QString& area) { return isUnder(mountPoint, area); });
}

// Device to label, from the links that udev keeps; names there escape bytes as \xHH.
QHash<QString, QString> deviceLabels()
{
    QHash<QString, QString> labels;
    const QDir byLabel(QStringLiteral("/dev/disk/by-label"));
    // The links lead to device nodes, which QDir lists only when System is in the filter.
    for (const QFileInfo& link : byLabel.entryInfoList(QDir::System | QDir::Files | QDir::NoDotAndDotDot)) {
        QByteArray raw = link.fileName().toUtf8();
        QByteArray label;
        // With `My\x20Disk` the escape is met at 2: "20" is read as hexadecimal and adds a space,
        // `i` moves on by 3 and the loop by one more, and the result is "My Disk". The test on `i
        // + 3` makes sure that both digits are there.
        for (qsizetype i = 0; i < raw.size(); ++i) {
            bool ok = false;
            if (raw[i] == '\\' && i + 3 < raw.size() && raw[i + 1] == 'x') {
                const char byte = char(raw.mid(i + 2, 2).toInt(&ok, 16));
                if (ok) {
                    label += byte;
                    i += 3;
                }
            }
            // A plain byte, or a backslash that starts no complete escape, is copied as it stands.
            if (!ok)
                label += raw[i];
        }
        // The label is put together as bytes and decoded only here, since one UTF-8 character may
        // be spread over several escapes. The key is the device the link resolves to, the form in
        // which mountedFileSystems looks it up.
        labels.insert(link.canonicalFilePath(), QString::fromUtf8(label));
    }
    return labels;
}

bool isFolder(const QString& path)
{
    // Follows symbolic links; a path that cannot be examined counts as no folder.
    struct stat info {};
    return ::stat(encodeFileName(path).constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

} // namespace

// ---- Following a folder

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

    // `again` is called on the user-interface thread before each read, and what it returns does
    // the work on the worker.
    FolderWatch(QObject* parent, std::function<FolderRead()> again)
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
    ~FolderWatch() override
    {
        delete m_notifier; // before its descriptor closes
        if (m_fd >= 0)
            ::close(m_fd);
    }

    void watch(const QString& path)
    {
        // A read already under way is not stopped: the new generation makes `done` drop its
        // result.
        ++m_generation;
        m_settle.stop();
        // Waiting changes can be forgotten, because the lists read the folder themselves before
        // they call this.
        m_changedWhileReading = false;
        if (m_fd < 0)
            return;
        if (m_wd >= 0)
            ::inotify_rm_watch(m_fd, m_wd);
        // The mask covers names that appear or vanish and the folder itself going away, not
        // writing into a file, as that alters no list. On failure m_wd is -1, so the next call has
        // nothing to remove and `drain` starts no read.
        m_wd = ::inotify_add_watch(m_fd, encodeFileName(path).constData(),
                                   IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF
                                       | IN_MOVE_SELF | IN_ONLYDIR);
    }

private:
    void drain()
    {
        // What the events say is not looked at, since a change leads to a full read anyway. They
        // must still be taken out, or the notifier would fire again at once. The descriptor does
        // not block, so the loop ends once it is empty.
        alignas(inotify_event) char buffer[16384];
        while (::read(m_fd, buffer, sizeof buffer) > 0) {
        }
        if (m_wd < 0)
            return;
        // A running timer is not started afresh, so a steady stream of changes cannot put the read
        // off: it begins about 100 ms after the first one.
        if (m_reading)
            m_changedWhileReading = true;
        else if (!m_settle.isActive())
            m_settle.start();
    }

    void readAgain()
    {
        m_reading = true;
        const quint64 generation = m_generation;
        // m_again() is called here, while the captures are made, so it still runs on the
        // user-interface thread and can copy the list's state without a lock. Only the function it
        // returns runs on the worker.
        QThreadPool::globalInstance()->start(
            [alive = std::weak_ptr<int>(m_alive), this, generation, work = m_again()] {
                std::function<void()> show;
                try {
                    show = work();
                } catch (const RuntimeError&) {
                }
                QCoreApplication* app = QCoreApplication::instance();
                if (!app)
                    return;
                // Posted to the application object because the watch may be deleted during the
                // read. `alive` is tested on the thread that deletes the watch, so the watch
                // cannot go between the test and the call.
                QMetaObject::invokeMethod(
                    app,
                    [alive, this, generation, show = std::move(show)] {
                        if (!alive.expired())
                            done(generation, show);
                    },
                    Qt::QueuedConnection);
            });
    }

    void done(quint64 generation, const std::function<void()>& show)
    {
        // Cleared for an outdated or failed read too, or `drain` would go on noting changes
        // without starting a read. After a RuntimeError `show` is empty and nothing is shown.
        m_reading = false;
        if (generation == m_generation && show)
            show();
        // Such a change may concern a part of the folder that had already been read, so one more
        // read follows after the usual wait.
        if (std::exchange(m_changedWhileReading, false))
            m_settle.start();
    }

    std::function<FolderRead()> m_again;
    int m_fd;
    int m_wd = -1;
    QSocketNotifier* m_notifier = nullptr;
    QTimer m_settle;
    // Goes up at each call of `watch`, also for the same folder; a read's result counts only if
    // the number is still the one it started with.
    quint64 m_generation = 0;
    bool m_reading = false;
    bool m_changedWhileReading = false;
    // The only owner of this pointer, so the weak copies held by reads expire with the watch. The
    // number in it is not used.
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

// ---- Models

class NameListModel final : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    // Gives back the names it held, for the caller to let go of where it suits.
    QStringList setNames(QStringList names, int widestRow)
    {
        beginResetModel();
        std::swap(m_names, names);
        m_widestRow = widestRow;
        endResetModel();
        return names;
    }
    const QStringList& names() const { return m_names; }
    int widestRow() const { return m_widestRow; }

    // A list has nothing below its rows, so a valid parent must give 0.
    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : int(m_names.size()); }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= m_names.size())
            return {};
        if (role == Qt::DisplayRole)
            return displayFileName(m_names[index.row()]);
        // The name to open the file by, which may differ from the text shown. FileName and
        // `follow` use this one.
        if (role == NameRole)
            return m_names[index.row()];
        return {};
    }

private:
    QStringList m_names;
    int m_widestRow = 0;
};

class FolderListModel final : public QAbstractListModel {
public:
    struct Row {
        QString name;
        QString path;
        // 0 for the root and one more for each ancestor; the subfolders of the open folder all
        // share one depth.
        int depth;
        bool open; // the open folder or one of its ancestors
    };

    FolderListModel(QObject* parent, QIcon openIcon, QIcon closedIcon)
        : QAbstractListModel(parent), m_openIcon(std::move(openIcon)), m_closedIcon(std::move(closedIcon))
    {
    }

    void setRows(std::vector<Row> rows, int widestRow)
    {
        // The reset clears the view's current entry, which showFolder sets again right afterwards.
        beginResetModel();
        m_rows = std::move(rows);
        m_widestRow = widestRow;
        endResetModel();
    }
    int widestRow() const { return m_widestRow; }
    const std::vector<Row>& rows() const { return m_rows; }

    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : int(m_rows.size()); }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || size_t(index.row()) >= m_rows.size())
            return {};
        const Row& row = m_rows[size_t(index.row())];
        switch (role) {
        case Qt::DisplayRole: return displayFileName(row.name);
        case Qt::DecorationRole: return row.open ? m_openIcon : m_closedIcon;
        case NameRole: return row.name;
        case PathRole: return row.path;
        case DepthRole: return row.depth;
        default: return {};
        }
    }

private:
    std::vector<Row> m_rows;
    int m_widestRow = 0;
    QIcon m_openIcon;
    QIcon m_closedIcon;
};

namespace {

int indentOf(const QFontMetrics& metrics, int depth)
{
    // Two average letters for each level: at 7 pixels a letter, depth 3 gives 42. Painting, the
    // size hint and the search for the widest row must share this, or the row found would not be
    // the one that runs furthest.
    return depth * metrics.averageCharWidth() * 2;
}

// Draws each entry indented by its depth, and gives every row the size of the widest, so
// that a long list is laid out at once (uniform item sizes) and still scrolls sideways to
// the end of its longest name.
class ListDelegate final : public QStyledItemDelegate {
public:
    ListDelegate(QObject* parent, std::function<int()> widestRow)
        : QStyledItemDelegate(parent), m_widestRow(std::move(widestRow))
    {
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem indented(option);
        // The file list's model has no DepthRole; the empty value turns into 0 and its names are
        // not indented.
        indented.rect.setLeft(option.rect.left() + indentOf(option.fontMetrics, index.data(DepthRole).toInt()));
        QStyledItemDelegate::paint(painter, indented, index);
        // The style's focus frame vanishes into the highlight of a selected entry, where the
        // folder list's open folder always is: a dotted frame in the highlight's text colour.
        if ((option.state & QStyle::State_HasFocus) && (option.state & QStyle::State_Selected)) {
            painter->save();
            painter->setPen(QPen(option.palette.color(QPalette::HighlightedText), 1, Qt::DotLine));
            painter->setBrush(Qt::NoBrush);
            // A one-pixel pen draws one pixel beyond the width and height. A rectangle 20 wide
            // becomes 17 and covers 18, which leaves one pixel free on either side.
            painter->drawRect(indented.rect.adjusted(1, 1, -2, -2));
            painter->restore();
        }
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The answer is the same whichever row is asked about: uniform item sizes let the view ask
        // once and use it for all. If the noted row does not exist, the row asked about is
        // measured.
        const QModelIndex widest = index.model()->index(m_widestRow(), 0);
        const QModelIndex& row = widest.isValid() ? widest : index;
        QSize size = QStyledItemDelegate::sizeHint(option, row);
        size.rwidth() += indentOf(option.fontMetrics, row.data(DepthRole).toInt());
        return size;
    }

private:
    std::function<int()> m_widestRow;
};

// The row whose shown text, with its indent, runs furthest. Measuring every text of a long
// list exactly costs more than listing it, so the widths are first estimated from cached
// letter widths, and only the few widest estimates are measured.
class WidestRow {
public:
    explicit WidestRow(const QFontMetrics& metrics) : m_metrics(metrics) {}

    template <class Text, class Indent>
    int find(int rows, Text text, Indent indent)
    {
        std::vector<std::pair<int, int>> estimates; // estimated width, row
        estimates.reserve(size_t(rows));
        // Adding up single letters misses what the font does between them, and it goes by the
        // stored name, not the shown one. So the largest estimate need not be the widest row, but
        // that row is expected among the first 16.
        for (int row = 0; row < rows; ++row)
            estimates.emplace_back(indent(row) + estimate(text(row)), row);
        const size_t measured = std::min<size_t>(estimates.size(), 16);
        // Only the front needs sorting, which keeps a folder of many thousand names cheap.
        std::partial_sort(estimates.begin(), estimates.begin() + qsizetype(measured), estimates.end(),
                          std::greater<>());
        // With no rows nothing is measured and 0 comes back; the delegate checks that the row
        // exists before using it.
        int widest = 0, best = -1;
        for (size_t i = 0; i < measured; ++i) {
            const int row = estimates[i].second;
            const int width = indent(row) + m_metrics.horizontalAdvance(displayFileName(text(row)));
            if (width > best)
                best = width, widest = row;
        }
        return widest;
    }

private:
    int estimate(const QString& text)
    {
        int width = 0;
        for (const QChar c : text) {
            // Each UTF-16 unit is measured once and then looked up. A character made of two units
            // counts as two, which is close enough for an estimate.
            auto found = m_letters.constFind(c.unicode());
            if (found == m_letters.cend())
                found = m_letters.insert(c.unicode(), m_metrics.horizontalAdvance(c));
            width += *found;
        }
        return width;
    }

    QFontMetrics m_metrics;
    QHash<char16_t, int> m_letters;
};

int widestName(const QFontMetrics& metrics, const QStringList& names)
{
    return WidestRow(metrics).find(int(names.size()), [&](int row) { return names[row]; }, [](int) { return 0; });
}

void setUpList(QListView* view)
{
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Works only together with ListDelegate, which gives every row the widest one's size;
    // otherwise the first row's width would decide how far the list scrolls.
    view->setUniformItemSizes(true);
    view->setTextElideMode(Qt::ElideNone);
}

} // namespace

// ---- Mount functions

QList<MountEntry> mountedFileSystems()
{
    QList<MountEntry> mounts;
    // The mounts as this process sees them. If the table cannot be opened the list is empty, and
    // userDrives still adds the root.
    const std::unique_ptr<FILE, int (*)(FILE*)> table(::setmntent("/proc/self/mounts", "r"), &::endmntent);
    if (!table)
        return mounts;
    const QHash<QString, QString> labels = deviceLabels();
    mntent buffer {};
    // Holds the strings of the entry just read. The next call overwrites them, so each is decoded
    // into a string of its own first.
    char strings[4096];
    while (const mntent* entry = ::getmntent_r(table.get(), &buffer, strings, sizeof strings)) {
        MountEntry mount{decodeFileName(entry->mnt_dir), decodeFileName(entry->mnt_fsname),
                         QString::fromLatin1(entry->mnt_type), {}};
        // Only a device given as a path can have a label. It is resolved first because the table
        // may name a link, while the labels are filed under the real device.
        if (mount.device.startsWith(u'/'))
            mount.label = labels.value(QFileInfo(mount.device).canonicalFilePath());
        mounts.append(mount);
    }
    return mounts;
}

QList<MountEntry> userDrives(const QList<MountEntry>& mounts)
{
    QList<MountEntry> drives;
    for (const MountEntry& mount : mounts) {
        const bool root = mount.mountPoint == QStringLiteral("/");
        if (!root && (pseudoTypes().contains(mount.type) || isSystemArea(mount.mountPoint)))
            continue;
        const auto same = std::find_if(drives.begin(), drives.end(),
                                       [&](const MountEntry& d) { return d.mountPoint == mount.mountPoint; });
        // A later mount on the same point covers the earlier one, so it takes that one's place and
        // the point is listed once.
        if (same != drives.end())
            *same = mount;
        else
            drives.append(mount);
    }
    // driveOf falls back on the root, so there must be an entry for it even when the table shows
    // none.
    if (std::none_of(drives.cbegin(), drives.cend(), [](const MountEntry& d) { return d.mountPoint == u"/"; }))
        drives.append(MountEntry{QStringLiteral("/"), {}, {}, {}});
    std::sort(drives.begin(), drives.end(), [](const MountEntry& a, const MountEntry& b) {
        // The root goes first and the others follow by mount point, compared by character code, so
        // capitals come before small letters.
        const bool aRoot = a.mountPoint == u"/", bRoot = b.mountPoint == u"/";
        return aRoot != bRoot ? aRoot : a.mountPoint < b.mountPoint;
    });
    return drives;
}

QString driveOf(const QString& path, const QList<MountEntry>& drives)
{
    // The longest mount point that holds the path wins, in whatever order the drives come: of "/",
    // "/home" and "/home/data", the path "/home/data/x" gives "/home/data". Only text is compared,
    // so the path must be absolute and cleaned.
    QString best = QStringLiteral("/");
    for (const MountEntry& drive : drives) {
        if (drive.mountPoint.size() > best.size() && isUnder(path, drive.mountPoint))
            best = drive.mountPoint;
    }
    return best;
}

bool matchesPattern(const QString& name, const QString& pattern)
{
    return Wildcards(pattern).match(name);
}

// ---- DriveListBox

namespace {

QList<MountEntry> systemDrives()
{
    // A mount point that cannot be examined is left out as well. The root passes without a test,
    // so the list is never empty.
    QList<MountEntry> drives;
    for (const MountEntry& drive : userDrives(mountedFileSystems())) {
        // Files bound over files (as containers do for /etc/hosts) are no drives.
        if (drive.mountPoint == u"/" || isFolder(drive.mountPoint))
            drives.append(drive);
    }
    return drives;
}

QString entryText(const MountEntry& drive)
{
    const QString shown = QDir::toNativeSeparators(displayFileName(drive.mountPoint));
    return drive.label.isEmpty() ? shown : QStringLiteral("%1  [%2]").arg(shown, drive.label);
}

} // namespace

DriveListBox::DriveListBox(QWidget* parent)
    : QComboBox(parent)
{
    setEditable(false);
    const QList<MountEntry> drives = systemDrives();
    // Must be set before `fill`, which makes this drive the current entry.
    m_picked = driveOf(currentFolder(), drives);
    fill(drives, m_picked);
    // Qt sends `activated` for the user's choices alone, so an index set from code does not lead
    // back into `picked`.
    connect(this, &QComboBox::activated, this, &DriveListBox::picked);
    pickWithKeys(this);
}

QString DriveListBox::Drive() const
{
    return m_picked;
}

void DriveListBox::setDrive(const QString& drive)
{
    // A drive not yet listed makes the mounts be read again, and `fill` adds it even if it is not
    // mounted. So the index looked up below is a valid one.
    if (indexOf(drive) < 0)
        fill(systemDrives(), drive);
    picked(indexOf(drive));
}

void DriveListBox::showPopup()
{
    // The mounts are read again each time the list opens, so drives plugged in since then show up
    // without a watch. Opening it by key comes through here too.
    fill(systemDrives(), m_picked);
    QComboBox::showPopup();
}

void DriveListBox::fill(const QList<MountEntry>& drives, const QString& keep)
{
    // Clearing and refilling moves the current index about; listeners must not take that for a
    // choice.
    const QSignalBlocker quiet(this);
    clear();
    const QIcon icon = style()->standardIcon(QStyle::SP_DriveHDIcon);
    for (const MountEntry& drive : drives)
        addItem(icon, entryText(drive), drive.mountPoint);
    // The drive just picked stays listed even once it has gone.
    if (indexOf(keep) < 0)
        addItem(icon, entryText(MountEntry{keep, {}, {}, {}}), keep);
    // Goes by the drive picked so far, not by `keep`: setDrive fills the list first and then lets
    // `picked` move to the new drive and report it.
    setCurrentIndex(indexOf(m_picked));
}

int DriveListBox::indexOf(const QString& drive) const
{
    // Searches the mount points stored with the items, not their texts, which may carry a label;
    // -1 when there is none.
    return findData(drive);
}

void DriveListBox::picked(int index)
{
    const QString drive = itemData(index).toString();
    setCurrentIndex(index);
    if (drive == m_picked)
        return;
    // Set before the signal, so a handler that asks for Drive gets the new one. Picking the same
    // drive again sends nothing.
    m_picked = drive;
    emit Change();
}

// ---- DirListBox

DirListBox::DirListBox(QWidget* parent)
    : QListView(parent),
      m_model(new FolderListModel(this, style()->standardIcon(QStyle::SP_DirOpenIcon),
                                  style()->standardIcon(QStyle::SP_DirClosedIcon))),
      m_watch(nullptr)
{
    // m_watch stays null while the list is first filled: showFolder tests for that, and the watch
    // needs the m_path that showFolder sets.
    setUpList(this);
    setModel(m_model);
    setItemDelegate(new ListDelegate(this, [this] { return m_model->widestRow(); }));
    const QString start = absoluteFolderPath(currentFolder());
    try {
        showFolder(start, readFolder(start, Wanted::Folders));
    } catch (const RuntimeError&) {
        showFolder(start, {}); // a current folder that has gone: its ancestors still lead on
    }
    connect(this, &QAbstractItemView::doubleClicked, this, &DirListBox::open);
    // Three functions, one inside the other. The outer one copies m_path on the user-interface
    // thread, the middle one reads that folder on a worker, and the innermost shows the result
    // back on the user-interface thread. The read happens while the innermost is being made, so
    // its RuntimeError is thrown on the worker, where FolderWatch catches it.
    m_watch = new FolderWatch(this, [this]() -> FolderRead {
        return [this, path = m_path]() -> std::function<void()> {
            return [this, path, subfolders = readFolder(path, Wanted::Folders)] { follow(path, subfolders); };
        };
    });
    m_watch->watch(m_path);
}

void DirListBox::setPath(const QString& path)
{
    const QString folder = absoluteFolderPath(path);
    // The folder is read before showFolder is entered, so when that throws, the path, the rows and
    // the watch stay as they were and no Change is sent. Change is sent even if this folder was
    // already open.
    showFolder(folder, readFolder(folder, Wanted::Folders));
    emit Change();
}

void DirListBox::keyPressEvent(QKeyEvent* event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && currentIndex().isValid()) {
        // Enter does what a double click does, and the base class does not see the key.
        open(currentIndex());
        return;
    }
    QListView::keyPressEvent(event);
}

void DirListBox::open(const QModelIndex& index)
{
    // Copied first, because setPath resets the model and `index` is then no longer valid.
    const QString path = index.data(PathRole).toString();
    try {
        setPath(path);
    } catch (const RuntimeError& error) {
        // Kept before the signal goes out, so that a handler can find it. The rows have not
        // changed, so m_openRow still points at the open folder and the highlight returns there.
        m_openError = error.description();
        setCurrentIndex(m_model->index(m_openRow, 0));
        emit OpenFailed();
    }
}

void DirListBox::showFolder(const QString& path, const QStringList& subfolders)
{
    std::vector<FolderListModel::Row> rows;
    // For "/usr/share" the rows are "/" at depth 0, "usr" at 1 and "share" at 2; m_openRow is 2
    // and the subfolders follow at depth 3.
    rows.push_back({QStringLiteral("/"), QStringLiteral("/"), 0, true});
    QString ancestor;
    for (const QString& part : path.split(u'/', Qt::SkipEmptyParts)) {
        ancestor += u'/' + part;
        // Up to here each row lies one level below the row before it, so the number of rows so far
        // is the new row's depth.
        rows.push_back({part, ancestor, int(rows.size()), true});
    }
    m_openRow = int(rows.size()) - 1;
    for (const QString& name : subfolders)
        rows.push_back({name, childPath(path, name), m_openRow + 1, false});
    // Has to be done before the rows are moved into the model.
    const int widest = WidestRow(fontMetrics()).find(
        int(rows.size()), [&](int row) { return rows[size_t(row)].name; },
        [&, metrics = fontMetrics()](int row) { return indentOf(metrics, rows[size_t(row)].depth); });
    // Compared before m_path changes. The same folder keeps its watch, since setting it anew would
    // discard a read under way and the changes waiting.
    const bool sameFolder = path == m_path;
    m_path = path;
    m_model->setRows(std::move(rows), widest);
    setCurrentIndex(m_model->index(m_openRow, 0));
    scrollTo(currentIndex());
    if (!sameFolder && m_watch)
        m_watch->watch(path);
}

void DirListBox::follow(const QString& path, const QStringList& subfolders)
{
    const std::vector<FolderListModel::Row>& rows = m_model->rows();
    // A result for another folder is dropped. One with the same subfolders, as after a mere change
    // of files, leaves the view alone. The sizes are compared first because std::equal takes as
    // many rows as there are names.
    if (path != m_path || (rows.size() == size_t(m_openRow + 1 + subfolders.size())
                           && std::equal(subfolders.cbegin(), subfolders.cend(), rows.cbegin() + m_openRow + 1,
                                         [](const QString& name, const FolderListModel::Row& row) { return name == row.name; })))
        return;
    // Remembered by path, since rows move when folders come and go. If that folder has gone, the
    // open folder stays current, as showFolder left it.
    const QString current = currentIndex().data(PathRole).toString();
    const int across = horizontalScrollBar()->value(), down = verticalScrollBar()->value();
    showFolder(path, subfolders);
    for (int row = 0; row < m_model->rowCount({}); ++row) {
        if (m_model->index(row, 0).data(PathRole).toString() == current) {
            setCurrentIndex(m_model->index(row, 0));
            break;
        }
    }
    // After a reset Qt puts the layout off. It is done now so that the scroll bars have their new
    // range; otherwise the old positions could be cut down to a range not yet worked out.
    doItemsLayout();
    horizontalScrollBar()->setValue(across);
    verticalScrollBar()->setValue(down);
}

// ---- FileListBox

FileListBox::FileListBox(QWidget* parent, const QString& pattern)
    : QListView(parent), m_model(new NameListModel(this)), m_watch(nullptr), m_pattern(pattern)
{
    setUpList(this);
    setModel(m_model);
    setItemDelegate(new ListDelegate(this, [this] { return m_model->widestRow(); }));
    // Set even if the read below fails, since the watch and a later setPattern go by it.
    m_path = absoluteFolderPath(currentFolder());
    try {
        list(m_path, m_pattern);
    } catch (const RuntimeError&) {
        // A current folder that has gone lists nothing.
    }
    connect(this, &QAbstractItemView::doubleClicked, this, &FileListBox::DblClick);
    // Path, pattern and font are copied on the user-interface thread, because the worker must not
    // ask the widget for them. The worker also finds the widest name, so a long folder does not
    // hold up the window.
    m_watch = new FolderWatch(this, [this]() -> FolderRead {
        return [this, path = m_path, pattern = m_pattern, font = font()]() -> std::function<void()> {
            const Wildcards wildcards(pattern);
            QStringList names = readFolder(path, Wanted::Files, &wildcards);
            const int widest = widestName(QFontMetrics(font), names);
            return [this, path, pattern, names = std::move(names), widest] { follow(path, pattern, names, widest); };
        };
    });
    m_watch->watch(m_path);
}

void FileListBox::setPath(const QString& path)
{
    const QString folder = absoluteFolderPath(path);
    // Throws before m_path is set: if the folder cannot be read, the old list, path and watch all
    // stay.
    list(folder, m_pattern);
    m_path = folder;
    m_watch->watch(m_path);
}

void FileListBox::setPattern(const QString& pattern)
{
    list(m_path, pattern);
    // Noted only once the read has succeeded.
    m_pattern = pattern;
    // The folder is the same, but the new generation discards a read that was started with the old
    // pattern.
    m_watch->watch(m_path);
}

QString FileListBox::FileName() const
{
    // Goes by the selection and not by the current entry, which may have the focus without being
    // selected. Empty when nothing is selected.
    const QModelIndexList selected = selectionModel()->selectedRows();
    return selected.isEmpty() ? QString() : selected.first().data(NameRole).toString();
}

void FileListBox::setFileName(const QString& name)
{
    // The name must match exactly, capitals included. One that is not listed clears both the
    // selection and the current entry.
    const qsizetype row = m_model->names().indexOf(name);
    if (row < 0) {
        selectionModel()->clear();
        return;
    }
    const QModelIndex index = m_model->index(int(row), 0);
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    scrollTo(index);
}

void FileListBox::keyPressEvent(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && currentIndex().isValid()) {
        // The current entry is selected first, so a DblClick handler that asks for FileName gets
        // the one Enter was pressed on.
        selectionModel()->select(currentIndex(), QItemSelectionModel::ClearAndSelect);
        emit DblClick();
        return;
    }
    QListView::keyPressEvent(event);
}

int FileListBox::count() const
{
    return int(m_model->names().size());
}

void FileListBox::list(const QString& path, const QString& pattern)
{
    const Wildcards wildcards(pattern);
    // Sets neither m_path nor m_pattern: setPath and setPattern do that once this has returned
    // without a throw.
    showNames(readFolder(path, Wanted::Files, &wildcards));
}

void FileListBox::showNames(QStringList names)
{
    // Measured before the names are moved into the model.
    const int widest = widestName(fontMetrics(), names);
    m_model->setNames(std::move(names), widest);
}

void FileListBox::follow(const QString& path, const QString& pattern, const QStringList& names, int widest)
{
    // A result for an earlier path or pattern is dropped, and an unchanged list keeps its
    // selection and scroll position untouched.
    if (path != m_path || pattern != m_pattern || names == m_model->names())
        return;
    // Both names are taken before setNames, whose reset clears the selection and the current
    // entry.
    const QString selected = FileName();
    const QString current = currentIndex().data(NameRole).toString();
    const int across = horizontalScrollBar()->value(), down = verticalScrollBar()->value();
    // Freeing a long list of names takes milliseconds: the worker threads do it.
    QThreadPool::globalInstance()->start([old = m_model->setNames(names, widest)] {});
    // A selected file that is still there is selected again at its new row. If nothing was
    // selected, the current entry gets the focus back with NoUpdate, so FileName stays empty.
    const qsizetype selectedRow = selected.isEmpty() ? -1 : names.indexOf(selected);
    const qsizetype currentRow = names.indexOf(current);
    if (selectedRow >= 0)
        selectionModel()->setCurrentIndex(m_model->index(int(selectedRow), 0), QItemSelectionModel::ClearAndSelect);
    else if (currentRow >= 0 && selected.isEmpty())
        selectionModel()->setCurrentIndex(m_model->index(int(currentRow), 0), QItemSelectionModel::NoUpdate);
    else
        selectionModel()->clear(); // the selected file has gone: nothing is selected
    // Laid out now so that the scroll bars accept the old positions, as in DirListBox.
    doItemsLayout();
    horizontalScrollBar()->setValue(across);
    verticalScrollBar()->setValue(down);
}

} // namespace Glimmerwick
