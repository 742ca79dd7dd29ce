/*
 * Pairs a byte count with the XXH3 128-bit hash of those bytes, taken from memory in one call or
 * from a descriptor in chunks; the same bytes give the same digest either way.
 */
#include "pictures/FileDigest.h"

#define XXH_INLINE_ALL
#include <xxhash.h>

#include <QByteArray>

#include <cerrno>
#include <memory>
#include <unistd.h>

namespace Glimmerwick {

FileDigest FileDigest::of(QByteArrayView bytes)
{
    const XXH128_hash_t hash = XXH3_128bits(bytes.data(), size_t(bytes.size()));
    return {bytes.size(), hash.high64, hash.low64};
}

FileDigest FileDigest::ofDescriptor(int descriptor)
{
    const std::unique_ptr<XXH3_state_t, decltype(&XXH3_freeState)> state(XXH3_createState(), &XXH3_freeState);
    if (!state || XXH3_128bits_reset(state.get()) != XXH_OK)
        return {};
    QByteArray buffer(256 * 1024, Qt::Uninitialized);
    qint64 size = 0;
    for (;;) {
        // The offset is passed explicitly, so the descriptor's own position neither matters nor
        // moves, and a short read just makes the next one start earlier.
        const ssize_t n = ::pread(descriptor, buffer.data(), size_t(buffer.size()), off_t(size));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return {};
        if (n == 0)
            break;
        XXH3_128bits_update(state.get(), buffer.constData(), size_t(n));
        size += n;
    }
    const XXH128_hash_t hash = XXH3_128bits_digest(state.get());
    return {size, hash.high64, hash.low64};
}

} // namespace Glimmerwick
