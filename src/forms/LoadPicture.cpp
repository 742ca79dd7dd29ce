/*
 * Converts a failure returned as a value by loadPicture into a thrown RuntimeError.
 */
#include "forms/LoadPicture.h"

#include "files/RuntimeError.h"

namespace Glimmerwick {

Picture LoadPicture(const QString& path)
{
    Result<Picture> loaded = loadPicture(path);
    if (!loaded)
        throw RuntimeError(loaded.error());
    return std::move(loaded).value();
}

} // namespace Glimmerwick
