/*
 * Reads the visible subfolders or matching files of a folder in one pass over its entries, and
 * does the path arithmetic the lists need. Both public readers go through readFolder, which
 * collects names with their case-folded keys, sorts them and returns the names alone. It keeps no
 * shared state, so workers and the user-interface thread can both call it.
 */
#include "browsing/FolderReading.h"

#include "browsing/Wildcards.h"
#include "files/FileNames.h"
#include "files/RuntimeError.h"

#include <QDir>
#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <memory>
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

QStringList readFolder(const QString& path, Wanted wanted, const Wildcards* pattern)
{
    // Closes the folder on each way out, the throws below included.
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(encodeFileName(path).constData()), &::closedir);
    if (!dir)
        throw folderError(path, errno);
    std::vector<std::pair<QString, QString>> found; // case-folded key, name
    for (;;) {
        // readdir returns null both at the end and on an error, and only errno tells them apart.
        // It is cleared in each round because calls further down may have set it.
        errno = 0;
        const dirent* entry = ::readdir(dir.get());
        if (!entry) {
            if (errno != 0)
                throw folderError(path, errno);
            break;
        }
        if (entry->d_name[0] == '.')
            continue;
        QString name = decodeFileName(QByteArray(entry->d_name));
        QString folded = name.toCaseFolded();
        // Folders come with a null pattern, so Wanted must be tested first. Matching before the
        // stat below spares that call for names that are left out anyway.
        if (wanted == Wanted::Files && !pattern->matchFolded(folded))
            continue;
        bool isFolder = entry->d_type == DT_DIR;
        bool isFile = entry->d_type == DT_REG;
        // For a link the entry type does not tell what it leads to, and some file systems report
        // no type at all. fstatat with no flags follows the link, so a link to a folder counts as
        // a folder.
        if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
            struct stat target {};
            if (::fstatat(::dirfd(dir.get()), entry->d_name, &target, 0) != 0)
                continue; // a dangling link or a loop: nothing to open
            isFolder = S_ISDIR(target.st_mode);
            isFile = S_ISREG(target.st_mode);
        }
        if ((wanted == Wanted::Folders && isFolder) || (wanted == Wanted::Files && isFile))
            found.emplace_back(std::move(folded), std::move(name));
    }
    // Pairs compare by folded key, then by name, so names differing only in case keep a fixed
    // order: "b", "a", "A" become "A", "a", "b".
    std::sort(found.begin(), found.end());
    QStringList names;
    names.reserve(qsizetype(found.size()));
    for (auto& [key, name] : found)
        names.append(std::move(name));
    return names;
}

} // namespace

QString absoluteFolderPath(const QString& path)
{
    // With /home/u as the current folder, "../v" becomes "/home/u/../v" and then "/home/v". This
    // works on the text alone, without following links.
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
    // "/a/b" has its last slash at 2 and gives "/a"; "/a" has it at 0 and gives "/", where left(0)
    // would be empty.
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
