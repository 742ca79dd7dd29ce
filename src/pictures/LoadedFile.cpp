/*
 * Owns the descriptor of a loaded picture file and hands out its bytes again. bytes() returns the
 * copy kept from the load if there is one; otherwise it rereads the whole file and accepts the
 * result only if its digest equals the load's.
 */
#include "pictures/LoadedFile.h"

#include "pictures/PictureFile.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace Glimmerwick {

LoadedFile::LoadedFile(int descriptor, FileDigest digest)
    : m_descriptor(descriptor), m_digest(digest)
{
}

LoadedFile::~LoadedFile()
{
    ::close(m_descriptor);
}

LoadedFile::LoadedFile(int descriptor, FileDigest digest, QByteArray read)
    : m_descriptor(descriptor), m_digest(digest), m_read(std::move(read))
{
}

Result<QByteArray> LoadedFile::bytes(const QString& path) const
{
    if (m_read)
        return *m_read;
    std::optional<QByteArray> bytes = readAll(m_descriptor);
    if (!bytes)
        return failed(QStringLiteral("The file %1 cannot be read.").arg(PictureFile::shownName(path)));
    // An invalid digest equals nothing, so it is refused here too.
    if (!(FileDigest::of(*bytes) == m_digest))
        return failed(PictureFile::changed(path));
    return std::move(*bytes);
}

std::optional<QByteArray> LoadedFile::readAll(int descriptor)
{
    struct stat status {};
    if (::fstat(descriptor, &status) != 0)
        return std::nullopt;
    // The size the file has now, and more room should it grow while it is read.
    QByteArray bytes(qsizetype(status.st_size) + 1, Qt::Uninitialized);
    qsizetype got = 0;
    for (;;) {
        // A full buffer must grow first, since a read of zero bytes returns 0 and would pass for
        // the end. A steady 10-byte file gets 11 bytes of room, so the end shows without growing.
        if (got == bytes.size())
            bytes.resize(bytes.size() * 2);
        const ssize_t n = ::pread(descriptor, bytes.data() + got, size_t(bytes.size() - got), off_t(got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return std::nullopt;
        if (n == 0)
            break;
        got += n;
    }
    bytes.truncate(got);
    return bytes;
}

} // namespace Glimmerwick
