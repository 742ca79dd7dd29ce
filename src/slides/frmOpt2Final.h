#pragma once

#include "forms/Form.h"

#include <functional>
#include <memory>

namespace Glimmerwick {

class Picture;
class RenderAhead;
class StretchImage;

// The slide show: the pictures of the list, one after the other, each for the delay.
class frmOpt2Final final : public Form {
public:
    static constexpr const char* Name = "frmOpt2Final";
    static const FormLayout Layout;
    static constexpr long CyclesPerCount = 1'000'000;

    explicit frmOpt2Final(FormRegistry& forms);
    ~frmOpt2Final() override;

    void Form_Load() override;
    void Form_Unload() override;
    void Form_Click();
    void Image1_Click();

    // The order of the turns: slots 1 to N, `cycles` times over, then the same for N + 1,
    // up to 10. Each step is told the slot whose turn follows. A step that throws (the pause
    // of a show unloaded meanwhile) ends it.
    static void runTurns(int count, long cycles, const std::function<void(int slot, int next)>& step);
    // The picture a slot's text names; a file that can no longer be read shows as black.
    static Picture slidePicture(const QString& path);

    StretchImage* Image1;
    // The slides' renderings, held and made ahead.
    const RenderAhead& slides() const { return *m_slides; }

private:
    // Puts up slot k and waits for the delay, the next slot's picture made ready meanwhile.
    void showSlot(int k, int next, const Interval& delay);
    void dismiss();

    std::unique_ptr<RenderAhead> m_slides;
};

} // namespace Glimmerwick
