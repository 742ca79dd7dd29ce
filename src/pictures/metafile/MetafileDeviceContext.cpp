/*
 * Brings back saved device states and works out the scales and offsets that take logical
 * coordinates to device ones. The mapping is derived entirely from the current state and the units
 * per inch, so it has to be worked out anew when either changes.
 */
#include "pictures/metafile/MetafileDeviceContext.h"

namespace Glimmerwick::Wmf {

// Negative values count back from the latest save, positive ones up from the first. With three
// saved, -1 restores the third and returns 1, while 1 restores the first and returns 3. The
// restored state leaves the stack with those above it; 0 or a value out of range changes nothing.
int DeviceContext::restore(int which)
{
    const int depth = int(m_saved.size());
    const int keep = which < 0 ? depth + which : which - 1;
    if (which == 0 || keep < 0 || keep >= depth)
        return 0;
    m_state = m_saved[size_t(keep)];
    m_saved.resize(size_t(keep));
    changed();
    return depth - keep;
}

const Mapping& DeviceContext::remap()
{
    const State& s = m_state;
    double sx = 1, sy = 1;
    // Takes the mode's logical units to an inch: at 1440 device units per inch, 254 gives a scale
    // of about 5.67.
    auto physical = [&](double perInch) {
        sx = m_unitsPerInch / perInch;
        sy = -sx;  // the metric modes count upwards
    };
    switch (s.mapMode) {
    case MM_LOMETRIC: physical(254); break;
    case MM_HIMETRIC: physical(2540); break;
    case MM_LOENGLISH: physical(100); break;
    case MM_HIENGLISH: physical(1000); break;
    case MM_TWIPS: physical(1440); break;
    case MM_ISOTROPIC:
    case MM_ANISOTROPIC:
        sx = s.viewportWidth / s.windowWidth;
        sy = s.viewportHeight / s.windowHeight;
        // A window of 200 by 100 on a viewport of 400 by 100 gives scales 2 and 1, so both become
        // 1.
        if (s.mapMode == MM_ISOTROPIC) {
            // One scale on both axes, the smaller, each axis keeping its direction.
            const double scale = std::min(std::abs(sx), std::abs(sy));
            sx = std::copysign(scale, sx);
            sy = std::copysign(scale, sy);
        }
        break;
    default: break;
    }
    // The offsets put the window's origin on the viewport's: with windowX 10, scale 2 and
    // viewportX 5 the offset is -15, and 10 * 2 - 15 = 5.
    m_mapping = Mapping{sx, sy, s.viewportX - s.windowX * sx, s.viewportY - s.windowY * sy};
    m_mapped = true;
    return m_mapping;
}

} // namespace Glimmerwick::Wmf
