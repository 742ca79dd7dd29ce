#pragma once

#include <Qt>

namespace Glimmerwick {

// Roles through which the folder and file lists give more than their shown text.
enum ListRole {
    NameRole = Qt::UserRole, // the entry's own name, decoded (see FileNames.h)
    PathRole,                // folder list: the entry's full path
    DepthRole,               // folder list: how far the entry is indented
};

} // namespace Glimmerwick
