#pragma once

#include "forms/Form.h"
#include "saverkit/PictureBrowser.h"

#include <array>
#include <optional>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace Glimmerwick {

class DecodeAhead;
class StretchImage;

// The slide show's picture list. The picture count lives in nothing but the form's height.
class frmOpenPicsForOpt2 final : public Form {
public:
    static constexpr const char* Name = "frmOpenPicsForOpt2";
    static constexpr int Slots = 10;
    static const FormLayout Layout;

    // The list-height table: the form's outer height for each count, 2 to 10.
    struct ListHeight {
        int count;
        int height;
    };
    static constexpr std::array<ListHeight, 9> ListHeights{{
        {2, 4320}, {3, 4680}, {4, 5055}, {5, 5415}, {6, 5745}, {7, 6135}, {8, 6480}, {9, 6825}, {10, 7200},
    }};
    // The height of the count written as text, or nothing when the text is no count.
    static std::optional<int> heightForCount(const QString& count);
    // The count whose entry equals the height exactly; 2 for any other height.
    static int countFromHeight(int height);

    explicit frmOpenPicsForOpt2(FormRegistry& forms);

    void Form_Load() override;
    void Command1_Click();
    void Command2_Click();
    void Command3_Click();
    void Command4_Click();

    // Text1 to Text10 by number, 1 to 10.
    QLineEdit* slot(int k) const { return m_slots.at(k - 1); }

    PictureBrowser Browser1;
    DriveListBox* const Drive1;
    DirListBox* const Dir1;
    FileListBox* const File1;
    QPushButton* Command1;
    QPushButton* Command2;
    QPushButton* Command4;
    QPushButton* Command3;
    QGroupBox* Frame1;
    StretchImage* Image1;
    QLabel* Label3;
    QLabel* Label4;
    QLabel* Label5;
    QLabel* Label6;
    QLabel* Label7;
    QLabel* Label8;
    QLabel* Label9;
    QLabel* Label10;
    QLabel* Label11;
    QLabel* Label12;
    QLineEdit* Text1;
    QLineEdit* Text2;
    QLineEdit* Text3;
    QLineEdit* Text4;
    QLineEdit* Text5;
    QLineEdit* Text6;
    QLineEdit* Text7;
    QLineEdit* Text8;
    QLineEdit* Text9;
    QLineEdit* Text10;

    static const QString NoFileMessage;
    static const QString RootFolderNote;

    // Each slot's file, made ready at the size the show draws it.
    DecodeAhead& ahead() const { return *m_ahead; }

private:
    std::array<QLineEdit*, Slots> m_slots{};
    DecodeAhead* m_ahead;
};

} // namespace Glimmerwick
