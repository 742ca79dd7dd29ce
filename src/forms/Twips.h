#pragma once

#include <QRect>
#include <cmath>

class QWidget;

namespace Glimmerwick {

// Every position and size in the program is in twips; pixels appear only where Qt is called.
constexpr int TwipsPerPixel = 15;

constexpr int toPixels(double twips)
{
    return static_cast<int>(std::lround(twips / TwipsPerPixel));
}

constexpr double toTwips(int pixels)
{
    return double(pixels) * TwipsPerPixel;
}

// Left, Top, Width, Height in twips, measured from the inside of the containing form or frame.
struct TwipsRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;

    QRect toPixels() const
    {
        return QRect(Glimmerwick::toPixels(left), Glimmerwick::toPixels(top),
                     Glimmerwick::toPixels(width), Glimmerwick::toPixels(height));
    }
    friend bool operator==(const TwipsRect&, const TwipsRect&) = default;
};

void place(QWidget* control, const TwipsRect& rect);

} // namespace Glimmerwick
