#pragma once

// Plays a Windows metafile through libwmf into a list of drawing steps in device units.
// This header stays free of libwmf's own headers, whose macros clash with Qt's.

#include <cstdint>
#include <functional>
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
    // Text: `points[0][0]` is the reference point the alignment is taken from.
    bool characterHeight = false;  // the font's height is that of the characters, not the cell
    int verticalAlign = 0;  // TA_TOP, TA_BOTTOM or TA_BASELINE
    int horizontalAlign = 0;  // TA_LEFT, TA_CENTER or TA_RIGHT
    int bitmap = -1;        // index into Drawing::bitmaps
    Point size;             // bitmap: width and height in device units
    int cropX = 0, cropY = 0, cropW = 0, cropH = 0;
    float frameWidth = 0, frameHeight = 0;
    // Under MM_ISOTROPIC: what brings each axis to the smaller of the two scales, which
    // libwmf leaves apart.
    float isotropicX = 1, isotropicY = 1;
};

struct Bitmap {
    // Room for a BMP file header, then BITMAPINFO and pixels as stored in the record.
    std::vector<std::uint8_t> file;
    int width = 0;
    int height = 0;
};

struct Drawing {
    // The picture's frame in device units: the placeable header's frame, or the extent
    // of what is drawn for a plain metafile.
    Point topLeft, bottomRight;
    bool placeable = false;
    // The map mode in force at the first drawing step (MM_TEXT when nothing is drawn).
    bool drawn = false;
    int mapMode = 1;
    // Past the budget for embedded bitmaps or for the points kept.
    bool tooComplex = false;
    std::vector<Step> steps;
    std::vector<Bitmap> bitmaps;
};

// Largest embedded bitmap that is kept, and all of them together, in pixels.
constexpr long long MaxBitmapPixels = 16LL * 1024 * 1024;
constexpr long long MaxBitmapPixelsInAll = 24LL * 1024 * 1024;
// What a BMP file header takes.
constexpr std::size_t BmpFileHeaderSize = 14;
// Most drawing steps kept from one metafile, and most points in them together.
constexpr std::size_t MaxSteps = 200000;
constexpr std::size_t MaxStoredPoints = 4000000;

// The width of a text in a font, in units of the font's height: the characters' height when
// `characterHeight`, else the cell's.
struct TextFont {
    std::string face;
    int weight = 400;
    bool italic = false;
    bool characterHeight = false;
};
using MeasureText = std::function<double(const TextFont& font, const std::string& text)>;

// Plays `bytes` into `drawing`; false when libwmf rejects the metafile.
// `characterHeight` holds, for each font in the order the records create them, whether its
// height is that of the characters.
bool play(const std::uint8_t* bytes, std::size_t size, const std::vector<bool>& characterHeight, const MeasureText& measure,
          Drawing& drawing);

} // namespace Glimmerwick::Wmf
