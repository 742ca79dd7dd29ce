#pragma once

// What playing a Windows metafile leaves: a list of drawing steps in device units, each with
// the pen, brush and text state it is drawn with.

#include <QString>

#include <cstdint>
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
    double width = 0;  // device units; 0 is the thinnest line the device draws
    Colour colour;
};

struct Brush {
    int style = 0;  // BS_SOLID
    int hatch = 0;
    Colour colour;
    int bitmap = -1;  // a pattern brush's pattern, in Drawing::bitmaps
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
    // The clipping region, kept by the painter in its own pixels, as the device keeps it.
    ClipSave,       // SaveDC: the region is saved with the rest of the state
    ClipRestore,    // RestoreDC: `count` saved regions given back, the last one in force
    ClipIntersect,  // points[0]: the corners of a rectangle
    ClipExclude,
    ClipSelect,     // points[0]: pairs of corners; none for no clipping at all
    ClipOffset,     // points[0][0]: by how much
};

struct Step {
    Op op = Op::Pixel;
    Pen pen;
    Brush brush;
    bool winding = false;
    // Polygons and polylines: one list per shape. Rectangle, ellipse and arcs: {top-left,
    // bottom-right} then, for arcs, {start, end} to be drawn anticlockwise on the picture.
    // Rectangle lists: pairs of corners. Text: {reference point}, then, when the text has
    // a rectangle of its own, its corners.
    std::vector<std::vector<Point>> points;
    Point corner;           // rounded rectangle: axes of the corner ellipses
    Colour colour;          // pixel colour, text colour
    Colour background;
    bool opaque = false;    // text drawn on its background
    int count = 0;          // ClipRestore: the saved regions given back
    // Text, already in Unicode; with `advances`, each character's own place from the
    // reference point along the baseline (x) and across it (y, downwards), device units.
    QString text;
    std::vector<Point> advances;
    QString face;
    bool ownTable = false;  // the text was read by a symbol font's own table
    int pitchAndFamily = 0;
    double fontHeight = 0;  // device units
    int weight = 400;
    bool italic = false, underline = false, strikeOut = false;
    int escapement = 0;     // tenths of a degree, anticlockwise
    bool characterHeight = false;  // the font's height is that of the characters, not the cell
    int verticalAlign = 0;  // TA_TOP, TA_BOTTOM or TA_BASELINE
    int horizontalAlign = 0;  // TA_LEFT, TA_CENTER or TA_RIGHT
    bool opaqueRect = false;  // ETO_OPAQUE: points[1] filled with the background first
    bool clipRect = false;    // ETO_CLIPPED: the text clipped to points[1]
    int bitmap = -1;        // index into Drawing::bitmaps
    Point size;             // bitmap: width and height in device units
    int cropX = 0, cropY = 0, cropW = 0, cropH = 0;
    float frameWidth = 0, frameHeight = 0;
};

struct Bitmap {
    // Room for a BMP file header, then BITMAPINFO and pixels as stored in the record.
    std::vector<std::uint8_t> file;
    int width = 0;
    int height = 0;
};

struct Drawing {
    // The extent of what is drawn, in device units, pens included (texts are measured later).
    Point topLeft, bottomRight;
    bool drawnExtent = false;
    bool drawn = false;
    // Whether the first drawing step was made under a metric map mode.
    bool metric = false;
    // Past the budget for embedded bitmaps, steps or points kept.
    bool tooComplex = false;
    std::vector<Step> steps;
    std::vector<Bitmap> bitmaps;
};

// Largest embedded bitmap that is kept, and all of them together, in pixels.
constexpr long long MaxBitmapPixels = 16LL * 1024 * 1024;
constexpr long long MaxBitmapPixelsInAll = 24LL * 1024 * 1024;
constexpr std::size_t MaxBitmaps = 4096;
// What a BMP file header takes.
constexpr std::size_t BmpFileHeaderSize = 14;
// Most drawing steps kept from one metafile, and most points in them together.
constexpr std::size_t MaxSteps = 200000;
constexpr std::size_t MaxStoredPoints = 4000000;

} // namespace Glimmerwick::Wmf
