#pragma once

#include "forms/Form.h"
#include "saverkit/PictureBrowser.h"

class QPushButton;

namespace Glimmerwick {

class DecodeAhead;

// The still-picture picker: find a picture and put it on the still-picture show.
class frmOpenPicForOpt1 final : public Form {
public:
    static constexpr const char* Name = "frmOpenPicForOpt1";
    static const FormLayout Layout;
    // Shown after the loader's own description whenever a picture could not be added.
    static const QString LoadNote;

    explicit frmOpenPicForOpt1(FormRegistry& forms);

    void Command1_Click();
    void Command2_Click();

    PictureBrowser Browser1;
    DriveListBox* const Drive1;
    DirListBox* const Dir1;
    FileListBox* const File1;
    QPushButton* Command1;
    QPushButton* Command2;

    // The selected file, made ready at the size the show draws it.
    DecodeAhead& ahead() const { return *m_ahead; }

private:
    DecodeAhead* m_ahead;
};

} // namespace Glimmerwick
