#include "pictures/FileDigest.h"

#define XXH_INLINE_ALL
#include <xxhash.h>

namespace Glimmerwick {

FileDigest FileDigest::of(QByteArrayView bytes)
{
    const XXH128_hash_t hash = XXH3_128bits(bytes.data(), size_t(bytes.size()));
    return {bytes.size(), hash.high64, hash.low64};
}

} // namespace Glimmerwick
