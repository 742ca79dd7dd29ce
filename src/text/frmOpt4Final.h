#pragma once

#include "forms/Form.h"

namespace Glimmerwick {

class CaptionLabel;

// The text show: the text from the text setup in its colours and size, in a fixed band
// across a full screen of the background colour, until a click.
class frmOpt4Final final : public Form {
public:
    static constexpr const char* Name = "frmOpt4Final";
    static const FormLayout Layout;
    // The font sizes, in points, that the show draws.
    static constexpr double SmallestFontSize = 1.0;
    static constexpr double LargestFontSize = 2160.0;

    explicit frmOpt4Final(FormRegistry& forms);

    void Form_Load() override;
    void Form_Click();
    void Label1_Click();

    // The font size that a size text stands for: the whole text, blanks around it aside,
    // must be a number with "." as the decimal point, within the sizes above. Throws a
    // RuntimeError that says so otherwise.
    static float fontSize(const QString& text);

    CaptionLabel* Label1;

private:
    void dismiss();
};

} // namespace Glimmerwick
