#pragma once

#include "support/PictureFolder.h"

#include <QString>

namespace Glimmerwick::Testing {

// A picture folder with a.bmp at the top and b.bmp in the subfolder Sub; the lists start there.
class StartFolder {
public:
    StartFolder();
    ~StartFolder();
    StartFolder(const StartFolder&) = delete;
    StartFolder& operator=(const StartFolder&) = delete;

    PictureFolder pictures;

private:
    QString m_previous;
};

} // namespace Glimmerwick::Testing
