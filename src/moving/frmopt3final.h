#pragma once

#include "forms/Form.h"

#include <array>
#include <optional>

class QPushButton;
class QWidget;

namespace Glimmerwick {

class StretchImage;
class frmDir;

// Frame1's place on the show in twips, kept in single precision; whole pixels only on screen.
struct FramePosition {
    float left = 2520;
    float top = 1680;
    friend bool operator==(const FramePosition&, const FramePosition&) = default;
};

// One of the eight directions of the chooser: the change per step and the line past which
// the frame jumps back to the far side.
struct Direction {
    enum class Test { LeftBelow, LeftAbove, TopBelow, TopAbove };
    // Where Left goes when the frame jumps back: nowhere, a fixed value, or the form's width.
    enum class LeftReset { Keep, Fixed, FormWidth };

    float topChange;
    float leftChange;
    Test test;
    float threshold;
    std::optional<float> resetTop;
    LeftReset leftReset;
    float resetLeft;

    // One step's move: Top first, then Left.
    void move(FramePosition& frame) const;
    // The test after the pause; when it holds, the reset values, Top first. Returns whether
    // the frame jumped.
    bool wrap(FramePosition& frame, float formWidth) const;
};

// opt1 to opt8, in that order.
extern const std::array<Direction, 8> Directions;

// The index into Directions of the first option on, testing opt1 to opt8; 0 if none is on.
int chosenDirection(const frmDir& chooser);

// The moving-picture show: the picture in Frame1 travels over a black screen until clicked.
class frmopt3final final : public Form {
public:
    static constexpr const char* Name = "frmopt3final";
    static const FormLayout Layout;
    static constexpr int StepCount = 10'000'000;
    static const QString LoadFailedMessage;

    explicit frmopt3final(FormRegistry& forms);

    void Form_Load() override;
    void Form_Click();
    void Image1_Click();
    void Command1_Click();

    QWidget* Frame1;
    StretchImage* Image1;
    QPushButton* Command1;
    FramePosition Frame1Position;

private:
    void putUpPicture();
    void runSteps(const Direction& direction);
    void placeFrame1();
    void reportLoadFailure();
    // A click on the show: the pointer and the picker back; the hidden show goes on moving.
    void dismiss();
};

} // namespace Glimmerwick
