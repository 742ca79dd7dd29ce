/*
 * Serves a file through QIODevice while hashing it. readData() passes what each read returned to
 * take(), which extends the hash only where the bytes continue the part already digested. finish()
 * then reads from that point to the end, so gaps left by seeks are still hashed in file order.
 */
#include "pictures/DigestingFile.h"

#define XXH_INLINE_ALL
#include <xxhash.h>

#include <QByteArray>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace Glimmerwick {

struct DigestingFile::State {
    XXH3_state_t hash;
};

DigestingFile::DigestingFile(int descriptor)
    : m_descriptor(descriptor), m_state(std::make_unique<State>())
{
    struct stat status {};
    m_size = ::fstat(descriptor, &status) == 0 ? qint64(status.st_size) : 0;
    XXH3_INITSTATE(&m_state->hash);
    m_failed = XXH3_128bits_reset(&m_state->hash) != XXH_OK;
    // Without QIODevice's buffer, pos() in readData() is the offset of the bytes being asked for.
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

DigestingFile::~DigestingFile() = default;

qint64 DigestingFile::readData(char* data, qint64 length)
{
    const qint64 from = pos();
    for (;;) {
        const ssize_t n = ::pread(m_descriptor, data, size_t(length), off_t(from));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            // The failure sticks: finish() gives an invalid digest even if later reads succeed.
            m_failed = true;
            return -1;
        }
        take(data, from, n);
        return n;
    }
}

void DigestingFile::take(const char* data, qint64 from, qint64 count)
{
    // Only what carries on from the bytes digested so far.
    if (m_failed || from > m_digested || from + count <= m_digested)
        return;
    // With 100 bytes digested, a read of 60 from offset 80 skips 20, hashes 40 and moves
    // m_digested to 140.
    const qint64 skip = m_digested - from;
    XXH3_128bits_update(&m_state->hash, data + skip, size_t(count - skip));
    m_digested = from + count;
}

FileDigest DigestingFile::finish()
{
    QByteArray buffer(256 * 1024, Qt::Uninitialized);
    while (!m_failed) {
        const ssize_t n = ::pread(m_descriptor, buffer.data(), size_t(buffer.size()), off_t(m_digested));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            m_failed = true;
        if (n <= 0)
            break;
        take(buffer.constData(), m_digested, n);
    }
    if (m_failed)
        return {};
    const XXH128_hash_t hash = XXH3_128bits_digest(&m_state->hash);
    return {m_digested, hash.high64, hash.low64};
}

} // namespace Glimmerwick
