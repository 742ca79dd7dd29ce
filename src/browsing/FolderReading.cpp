#include "browsing/FolderReading.h"

#include "browsing/Wildcards.h"
#include "files/FileNames.h"
#include "files/RuntimeError.h"

#include <QDir>
#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <dirent.h>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <sys/stat.h>
#include <time.h>
#include <vector>

namespace Glimmerwick {

namespace {

RuntimeError folderError(const QString& path, int error)
{
    return RuntimeError(QStringLiteral("Cannot open the folder %1: %2.")
                            .arg(QDir::toNativeSeparators(displayFileName(path)), qt_error_string(error)));
}

enum class Wanted { Folders, Files };

// One entry kept: its key and its name, as offsets into the read's text.
struct Found {
    size_t key;
    size_t name;
    uint32_t length; // of the name in bytes
    int decoded;     // index of the decoded name, or -1 for a name all of ASCII
    uint64_t head;   // for the sort: the key's first bytes after what all keys share
};

// Eight bytes of a key from `at`, the first in the highest place, zeros past its end: heads
// compare as the bytes do.
uint64_t headOf(const char* at)
{
    uint64_t head = 0;
    for (int i = 0; i < 8; ++i) {
        const unsigned char byte = static_cast<unsigned char>(at[i]);
        head |= uint64_t(byte) << (56 - 8 * i);
        if (byte == 0)
            break;
    }
    return head;
}

// The entries of one read, kept as bytes until they are sorted; only the names that stay
// become QStrings, most of them straight from ASCII.
class FolderEntries {
public:
    // Takes a name (zero-ended, `length` bytes) if it matches (no pattern: any name); gives
    // whether it did.
    bool take(const char* name, size_t length, const Wildcards* pattern)
    {
        const size_t start = m_text.size();
        // Room for the key and the name, each ended by a zero byte.
        m_text.resize(start + 2 * length + 2);
        char* key = m_text.data() + start;
        unsigned char high = 0;
        for (size_t i = 0; i < length; ++i) {
            const unsigned char byte = static_cast<unsigned char>(name[i]);
            high |= byte;
            key[i] = char(byte >= 'A' && byte <= 'Z' ? byte + ('a' - 'A') : byte);
        }
        key[length] = '\0';
        std::memcpy(key + length + 1, name, length + 1);
        int decoded = -1;
        if (high >= 0x80) {
            m_text.resize(start);
            QString full = decodeFileName(QByteArray(name, qsizetype(length)));
            appendFoldedKey(m_text, full.toCaseFolded());
            m_text += '\0';
            decoded = int(m_decoded.size());
            m_decoded.push_back(std::move(full));
        }
        if (pattern && !pattern->matchKey(std::string_view(m_text.data() + start))) {
            m_text.resize(start);
            if (decoded >= 0)
                m_decoded.pop_back();
            return false;
        }
        m_found.push_back({start, start + length + 1, uint32_t(length), decoded, 0});
        return true;
    }

    // Drops the name taken last.
    void dropLast()
    {
        const Found last = m_found.back();
        m_found.pop_back();
        m_text.resize(last.key);
        if (last.decoded >= 0)
            m_decoded.pop_back();
    }

    // By key; names whose keys are equal by their own units. Keys in a folder often share
    // a long start ("IMG_", "holiday 2026 "): that part is left out, and most comparisons
    // end at the next eight bytes, held in each entry.
    QStringList sorted()
    {
        const char* text = m_text.data();
        const size_t shared = sharedStart();
        for (Found& found : m_found)
            found.head = headOf(text + found.key + shared);
        std::sort(m_found.begin(), m_found.end(), [&](const Found& a, const Found& b) {
            if (a.head != b.head)
                return a.head < b.head;
            const bool longer = (a.head & 0xFF) != 0; // both keys go on past the head
            const int byKey = longer ? std::strcmp(text + a.key + shared + 8, text + b.key + shared + 8) : 0;
            if (byKey != 0)
                return byKey < 0;
            if (a.decoded < 0 && b.decoded < 0)
                return std::strcmp(text + a.name, text + b.name) < 0;
            return nameOf(a) < nameOf(b);
        });
        QStringList names;
        names.reserve(qsizetype(m_found.size()));
        for (const Found& found : m_found)
            names.append(found.decoded >= 0 ? std::move(m_decoded[size_t(found.decoded)]) : nameOf(found));
        return names;
    }

private:
    // How many bytes every key starts with.
    size_t sharedStart() const
    {
        if (m_found.empty())
            return 0;
        const char* first = m_text.data() + m_found.front().key;
        size_t shared = std::strlen(first);
        for (const Found& found : m_found) {
            const char* key = m_text.data() + found.key;
            size_t same = 0;
            while (same < shared && key[same] == first[same])
                ++same;
            shared = same;
        }
        return shared;
    }

    QString nameOf(const Found& found) const
    {
        if (found.decoded >= 0)
            return m_decoded[size_t(found.decoded)];
        return QString::fromLatin1(m_text.data() + found.name, qsizetype(found.length));
    }

    std::string m_text;
    std::vector<Found> m_found;
    std::vector<QString> m_decoded;
};

// The visible entries of a folder as the system gave them: for each its type byte, then its
// name and a zero byte.
struct Listing {
    dev_t device = 0;
    ino_t inode = 0;
    timespec modified {};
    timespec changed {};
    std::chrono::steady_clock::time_point readAt;
    std::string entries;
};

bool operator==(const timespec& a, const timespec& b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// Opening a folder lists it twice, its subfolders and then its files: the second list takes
// the entries the first read, while the folder is unchanged. Unchanged means the same
// modification and change times, and those stood still for a second before the read, so
// that a change made within the same tick of the file system's clock cannot hide.
class LastListing {
public:
    static constexpr std::chrono::milliseconds KeptFor{1000};

    std::shared_ptr<const Listing> find(const struct stat& folder)
    {
        const std::lock_guard lock(m_mutex);
        if (!m_last || m_last->device != folder.st_dev || m_last->inode != folder.st_ino
            || !(m_last->modified == folder.st_mtim) || !(m_last->changed == folder.st_ctim)
            || std::chrono::steady_clock::now() - m_last->readAt > KeptFor)
            return nullptr;
        return m_last;
    }

    void keep(std::shared_ptr<const Listing> listing, const timespec& readStart)
    {
        const auto settled = [&](const timespec& time) {
            return time.tv_sec < readStart.tv_sec - 1
                   || (time.tv_sec == readStart.tv_sec - 1 && time.tv_nsec < readStart.tv_nsec);
        };
        if (!settled(listing->modified) || !settled(listing->changed))
            listing = nullptr;
        std::shared_ptr<const Listing> old; // let go of after the lock
        const std::lock_guard lock(m_mutex);
        old = std::exchange(m_last, std::move(listing));
    }

private:
    std::mutex m_mutex;
    std::shared_ptr<const Listing> m_last;
};

LastListing& lastListing()
{
    static LastListing last;
    return last;
}

std::shared_ptr<const Listing> listFolder(const QString& path, DIR* dir)
{
    struct stat folder {};
    if (::fstat(::dirfd(dir), &folder) != 0)
        throw folderError(path, errno);
    if (std::shared_ptr<const Listing> kept = lastListing().find(folder))
        return kept;
    timespec readStart {};
    ::clock_gettime(CLOCK_REALTIME, &readStart);
    auto listing = std::make_shared<Listing>();
    listing->device = folder.st_dev;
    listing->inode = folder.st_ino;
    listing->modified = folder.st_mtim;
    listing->changed = folder.st_ctim;
    listing->readAt = std::chrono::steady_clock::now();
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(dir);
        if (!entry) {
            if (errno != 0)
                throw folderError(path, errno);
            break;
        }
        if (entry->d_name[0] == '.')
            continue;
        listing->entries += char(entry->d_type);
        listing->entries += entry->d_name;
        listing->entries += '\0';
    }
    lastListing().keep(listing, readStart);
    return listing;
}

QStringList readFolder(const QString& path, Wanted wanted, const Wildcards* pattern)
{
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(encodeFileName(path).constData()), &::closedir);
    if (!dir)
        throw folderError(path, errno);
    const std::shared_ptr<const Listing> listing = listFolder(path, dir.get());
    FolderEntries entries;
    const std::string& all = listing->entries;
    for (size_t at = 0; at < all.size();) {
        const unsigned char entryType = static_cast<unsigned char>(all[at]);
        const char* name = all.data() + at + 1;
        const size_t length = std::strlen(name);
        at += length + 2;
        // Most entries tell their type; the others, and links, are asked after the name is
        // known to be wanted.
        const bool ask = entryType == DT_LNK || entryType == DT_UNKNOWN;
        const unsigned char type = wanted == Wanted::Folders ? DT_DIR : DT_REG;
        if (!ask && entryType != type)
            continue;
        if (!entries.take(name, length, pattern) || !ask)
            continue;
        struct stat target {};
        // A dangling link or a loop has nothing to open.
        const bool isWanted = ::fstatat(::dirfd(dir.get()), name, &target, 0) == 0
                              && (wanted == Wanted::Folders ? S_ISDIR(target.st_mode) : S_ISREG(target.st_mode));
        if (!isWanted)
            entries.dropLast();
    }
    return entries.sorted();
}

} // namespace

QString absoluteFolderPath(const QString& path)
{
    const QString absolute = path.startsWith(u'/') ? path : currentFolder() + u'/' + path;
    return QDir::cleanPath(absolute);
}

QString childPath(const QString& folder, const QString& name)
{
    return folder.endsWith(u'/') ? folder + name : folder + u'/' + name;
}

QString parentPath(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

QStringList readSubfolders(const QString& path)
{
    return readFolder(path, Wanted::Folders, nullptr);
}

QStringList readFiles(const QString& path, const Wildcards& pattern)
{
    return readFolder(path, Wanted::Files, &pattern);
}

} // namespace Glimmerwick
