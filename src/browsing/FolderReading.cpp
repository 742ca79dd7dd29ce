#include "browsing/FolderReading.h"

#include "browsing/Wildcards.h"
#include "files/FileNames.h"
#include "files/RuntimeError.h"

#include <QDir>
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <dirent.h>
#include <memory>
#include <string>
#include <string_view>
#include <sys/stat.h>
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
    // Takes a name if it matches (no pattern: any name); gives whether it did.
    bool take(const char* name, const Wildcards* pattern)
    {
        const size_t start = m_text.size(), length = std::strlen(name);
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
        return found.decoded >= 0 ? m_decoded[size_t(found.decoded)] : QString::fromLatin1(m_text.data() + found.name, qsizetype(found.length));
    }

    std::string m_text;
    std::vector<Found> m_found;
    std::vector<QString> m_decoded;
};

QStringList readFolder(const QString& path, Wanted wanted, const Wildcards* pattern)
{
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(encodeFileName(path).constData()), &::closedir);
    if (!dir)
        throw folderError(path, errno);
    FolderEntries entries;
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(dir.get());
        if (!entry) {
            if (errno != 0)
                throw folderError(path, errno);
            break;
        }
        if (entry->d_name[0] == '.')
            continue;
        // Most entries tell their type; the others, and links, are asked after the name is
        // known to be wanted.
        const bool ask = entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN;
        const unsigned char type = wanted == Wanted::Folders ? DT_DIR : DT_REG;
        if (!ask && entry->d_type != type)
            continue;
        if (!entries.take(entry->d_name, pattern) || !ask)
            continue;
        struct stat target {};
        // A dangling link or a loop has nothing to open.
        const bool isWanted = ::fstatat(::dirfd(dir.get()), entry->d_name, &target, 0) == 0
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

QStringList readSubfolders(const QString& path)
{
    return readFolder(path, Wanted::Folders, nullptr);
}

QStringList readFiles(const QString& path, const Wildcards& pattern)
{
    return readFolder(path, Wanted::Files, &pattern);
}

} // namespace Glimmerwick
