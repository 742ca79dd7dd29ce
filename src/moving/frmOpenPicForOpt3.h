#pragma once

#include "forms/Form.h"
#include "saverkit/PictureBrowser.h"

class QPushButton;

namespace Glimmerwick {

class DecodeAhead;

// The moving-picture picker: finds the picture and starts the show, which reads its lists.
class frmOpenPicForOpt3 final : public Form {
public:
    static constexpr const char* Name = "frmOpenPicForOpt3";
    static const FormLayout Layout;

    explicit frmOpenPicForOpt3(FormRegistry& forms);

    void Command1_Click();
    void Command2_Click();

    PictureBrowser Browser1;
    DriveListBox* const Drive1;
    DirListBox* const Dir1;
    FileListBox* const File1;
    QPushButton* Command2;
    QPushButton* Command1;

    // The selected file, made ready at the size the show draws it.
    DecodeAhead& ahead() const { return *m_ahead; }

private:
    DecodeAhead* m_ahead;
};

} // namespace Glimmerwick
