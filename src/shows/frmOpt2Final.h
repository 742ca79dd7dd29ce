#pragma once

#include "platform/Form.h"

#include <functional>

namespace Glimmerwick {

class Picture;
class StretchImage;

// The slide show: the pictures of the list, one after the other, each for the delay.
class frmOpt2Final final : public Form {
public:
    static constexpr const char* Name = "frmOpt2Final";
    static const FormLayout Layout;
    static constexpr long CyclesPerCount = 1'000'000;

    explicit frmOpt2Final(FormRegistry& forms);

    void Form_Load() override;
    void Form_Click();
    void Image1_Click();

    // The order of the turns: slots 1 to N, `cycles` times over, then the same for N + 1,
    // up to 10. A step that throws (the pause of a show unloaded meanwhile) ends it.
    static void runTurns(int count, long cycles, const std::function<void(int slot)>& step);
    // The picture a slot's text names; a file that can no longer be read shows as black.
    static Picture slidePicture(const QString& path);

    StretchImage* Image1;

private:
    // Puts up slot k and waits for the delay.
    void showSlot(int k, const Interval& delay);
    void dismiss();
};

} // namespace Glimmerwick
