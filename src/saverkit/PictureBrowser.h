#pragma once

#include "browsing/DirListBox.h"
#include "browsing/DriveListBox.h"
#include "browsing/FileListBox.h"
#include "forms/MessageBoxes.h"

#include <functional>

namespace Glimmerwick {

class Form;

// The drive, folder and file lists that the three picker forms carry, with their handlers:
// the folder list follows the drive, the file list follows the folder, and a double-click
// on a file runs the host's Command1 handler. A folder that cannot be listed when the user
// opens it is reported, and the lists stay where they were. The lists are the host's
// Drive1, Dir1 and File1, made by its layout with the pattern below.
class PictureBrowser {
public:
    static constexpr const char* Pattern = "*.bmp*;*.gif*;*.jpg*;*.wmf*";

    PictureBrowser(Form& host, MsgBoxStyle driveErrorStyle, std::function<void()> command1Click);

    // The chosen file's full path: Dir1's Path, one separator, File1's FileName.
    QString composedPath() const;

    void Drive1_Change();
    void Dir1_Change();
    void Dir1_OpenFailed();
    void File1_DblClick();

    DriveListBox* const Drive1;
    DirListBox* const Dir1;
    FileListBox* const File1;

private:
    Form& m_host;
    MsgBoxStyle m_driveErrorStyle;
    std::function<void()> m_command1Click;
};

} // namespace Glimmerwick
