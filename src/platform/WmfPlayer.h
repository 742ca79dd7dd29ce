#pragma once

// Plays a Windows metafile through libwmf into a list of drawing steps in device units.
// This header stays free of libwmf's own headers, whose macros clash with Qt's.

#include <cstdint>
#include <string>
#include <vector>

namespace Glimmerwick::Wmf {

struct Colour {
    std::uint8_t r = 0, g = 0, b = 0;
};

struct Point {
    float x = 0, y = 0;
};

struct Pen {
    int style = 0;  // PS_* with the end cap and join bits
    double width = 0;
    Colour colour;
};

struct Brush {
    int style = 1;  // BS_NULL
    int hatch = 0;
    Colour colour;
};

enum class Op {
    Pixel,
    Line,
    PolyLine,
    Polygon,
    PolyPolygon,
    Rectangle,
    Ellipse,
    Arc,
    Pie,
    Chord,
    Text,
    Bitmap,
    FillRects,
    FrameRects,
    ClipRects,
};

struct Step {
    Op op = Op::Pixel;
    Pen pen;
    Brush brush;
    bool winding = false;
    // Polygons and polylines: one list per shape. Rectangle, ellipse and arcs: {top-left,
    // bottom-right} then, for arcs, {start, end}. Rectangle lists: pairs of corners.
    std::vector<std::vector<Point>> points;
    Point corner;           // rounded rectangle: axes of the corner ellipses
    Colour colour;          // pixel colour, text colour
    Colour background;
    bool opaque = false;    // text drawn on its background
    std::string text;       // Latin-1 bytes
    std::string face;
    double fontHeight = 0;
    double fontRatio = 0;
    int weight = 400;
    bool italic = false, underline = false, strikeOut = false;
    int escapement = 0;     // tenths of a degree, anticlockwise
    int bitmap = -1;        // index into Drawing::bitmaps
    Point size;             // bitmap: width and height in device units
    int cropX = 0, cropY = 0, cropW = 0, cropH = 0;
    float frameWidth = 0, frameHeight = 0;
};

struct Bitmap {
    std::vector<std::uint8_t> dib;  // BITMAPINFO and pixels, as stored in the record
    int width = 0;
    int height = 0;
};

struct Drawing {
    // The picture's frame in device units: the placeable header's frame, or the extent
    // of what is drawn for a plain metafile.
    Point topLeft, bottomRight;
    bool placeable = false;
    // The frame's size in metafile units and the units per inch (placeable files).
    int frameLeft = 0, frameTop = 0, frameRight = 0, frameBottom = 0, unitsPerInch = 0;
    // The logical window in force at the first drawing step, by which libwmf maps the
    // placeable frame to device units.
    bool windowSeen = false;
    int windowX = 0, windowY = 0;
    bool windowFlipsX = false, windowFlipsY = false;
    std::vector<Step> steps;
    std::vector<Bitmap> bitmaps;
};

// Largest embedded bitmap that is kept, in pixels.
constexpr long long MaxBitmapPixels = 16LL * 1024 * 1024;
// Most drawing steps kept from one metafile.
constexpr std::size_t MaxSteps = 200000;

// Plays `bytes`; returns false with `error` set when libwmf rejects the metafile.
bool play(const std::vector<std::uint8_t>& bytes, Drawing& drawing, std::string& error);

} // namespace Glimmerwick::Wmf
