#pragma once

#include "pictures/Picture.h"

#include <QString>

namespace Glimmerwick {

// The handlers' LoadPicture: path text in, picture out. An empty path gives an empty picture;
// a path that names no readable picture raises the run-time error that the handler's error
// branch shows, a sentence that names the file and says what went wrong.
Picture LoadPicture(const QString& path);

} // namespace Glimmerwick
