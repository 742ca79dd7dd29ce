#pragma once

#include "pictures/metafile/MetafileDrawing.h"
#include "pictures/metafile/MetafileObjectTable.h"
#include "pictures/metafile/MetafileRecord.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Glimmerwick::Wmf {

// Everything SaveDC keeps. The selected objects are kept by value, as the device keeps
// them selected after the file deletes them.
struct State {
    int mapMode = MM_ANISOTROPIC;
    double windowX = 0, windowY = 0, windowWidth = 1, windowHeight = 1;
    double viewportX = 0, viewportY = 0, viewportWidth = 1, viewportHeight = 1;
    Pen pen;  // the device's black pen of the thinnest width
    Brush brush{BS_SOLID, 0, Colour{255, 255, 255}, -1};
    Font font;
    bool winding = false;
    Colour text{0, 0, 0}, background{255, 255, 255};
    bool opaque = true;
    int textAlign = 0;
    int charExtra = 0;    // logical units added after each character
    double x = 0, y = 0;  // the current position, logical
};

// Logical to device: device = logical * scale + offset. Extents scaled again and again can
// reach any size: what no picture could show is held at a size the painter still takes.
struct Mapping {
    double sx = 1, sy = 1, ox = 0, oy = 0;
    static float bounded(double v) { return std::isfinite(v) ? float(std::clamp(v, -1e9, 1e9)) : 0.0f; }
    Point map(double x, double y) const { return Point{bounded(x * sx + ox), bounded(y * sy + oy)}; }
};

// The device context: its state, the states saved by SaveDC, and the mapping the state's
// window, viewport and map mode make.
class DeviceContext {
public:
    State& state() { return m_state; }
    // Of the device, for the metric map modes.
    void setUnitsPerInch(double unitsPerInch) { m_unitsPerInch = unitsPerInch; }
    bool metric() const { return m_state.mapMode >= MM_LOMETRIC && m_state.mapMode <= MM_TWIPS; }

    // After a change to the window, the viewport or the map mode.
    void changed() { m_mapped = false; }
    const Mapping& mapping() { return m_mapped ? m_mapping : remap(); }
    Point map(double x, double y) { return mapping().map(x, y); }
    double deviceWidth(double logical) { return Mapping::bounded(std::abs(logical * mapping().sx)); }

    void save() { m_saved.push_back(m_state); }
    // RestoreDC: a negative number counts back from the last state saved, a positive one is
    // the saved state's own number. How many saved states were given back; none when it
    // names no saved state.
    int restore(int which);

private:
    const Mapping& remap();

    State m_state;
    std::vector<State> m_saved;
    Mapping m_mapping;
    bool m_mapped = false;
    double m_unitsPerInch = 72;
};

} // namespace Glimmerwick::Wmf
