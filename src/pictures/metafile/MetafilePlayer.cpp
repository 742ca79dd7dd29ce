#include "pictures/metafile/MetafilePlayer.h"

#include "pictures/metafile/MetafileCharset.h"

#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <set>

namespace Glimmerwick::Wmf {

namespace {

enum Function : quint16 {
    End = 0x0000,
    SaveDC = 0x001E,
    CreatePalette = 0x00F7,
    SetBkMode = 0x0102,
    SetMapMode = 0x0103,
    SetPolyFillMode = 0x0106,
    RestoreDC = 0x0127,
    SelectClipRegion = 0x012C,
    SelectObject = 0x012D,
    SetTextAlign = 0x012E,
    DibCreatePatternBrush = 0x0142,
    DeleteObject = 0x01F0,
    CreatePatternBrush = 0x01F9,
    SetBkColor = 0x0201,
    SetTextCharExtra = 0x0108,
    SetTextColor = 0x0209,
    SetWindowOrg = 0x020B,
    SetWindowExt = 0x020C,
    SetViewportOrg = 0x020D,
    SetViewportExt = 0x020E,
    OffsetWindowOrg = 0x020F,
    OffsetViewportOrg = 0x0211,
    LineTo = 0x0213,
    MoveTo = 0x0214,
    OffsetClipRgn = 0x0220,
    FillRegion = 0x0228,
    CreatePen = 0x02FA,
    CreateFont = 0x02FB,
    CreateBrush = 0x02FC,
    Polygon = 0x0324,
    PolyLine = 0x0325,
    ScaleWindowExt = 0x0410,
    ScaleViewportExt = 0x0412,
    ExcludeClipRect = 0x0415,
    IntersectClipRect = 0x0416,
    Ellipse = 0x0418,
    FrameRegion = 0x0429,
    Rectangle = 0x041B,
    SetPixel = 0x041F,
    TextOut = 0x0521,
    PolyPolygon = 0x0538,
    PaintRegion = 0x012B,
    PatBlt = 0x061D,
    RoundRect = 0x061C,
    CreateRegion = 0x06FF,
    Arc = 0x0817,
    Pie = 0x081A,
    Chord = 0x0830,
    DibBitBlt = 0x0940,
    ExtTextOut = 0x0A32,
    DibStretchBlt = 0x0B41,
    StretchDib = 0x0F43,
};

constexpr int MM_TEXT = 1, MM_LOMETRIC = 2, MM_HIMETRIC = 3, MM_LOENGLISH = 4, MM_HIENGLISH = 5, MM_TWIPS = 6,
              MM_ISOTROPIC = 7, MM_ANISOTROPIC = 8;
constexpr int TA_UPDATECP = 1, TA_RIGHT = 2, TA_CENTER = 6, TA_BOTTOM = 8, TA_BASELINE = 24;
constexpr int ETO_OPAQUE = 0x0002, ETO_CLIPPED = 0x0004, ETO_GLYPH_INDEX = 0x0010, ETO_PDY = 0x2000;
constexpr int PS_NULL = 5;
constexpr int BS_SOLID = 0, BS_NULL = 1, BS_PATTERN = 3, BS_DIBPATTERN = 5;
constexpr quint32 BLACKNESS = 0x00000042, WHITENESS = 0x00FF0062, PATCOPY = 0x00F00021, DSTCOPY = 0x00AA0029;

struct Font {
    QString face;
    int height = 0;  // logical units; negative for the characters' height
    int weight = 400;
    bool italic = false, underline = false, strikeOut = false;
    int escapement = 0;
    int charset = 0;
    int pitchAndFamily = 0;
};

struct Object {
    enum class Kind { Empty, Pen, Brush, Font, Region, Other };
    Kind kind = Kind::Empty;
    Pen pen;  // width in logical units
    Brush brush;
    Font font;
    std::vector<QRect> region;  // logical units
};

// The device context: everything SaveDC keeps. The selected objects are kept by value, as
// the device keeps them selected after the file deletes them.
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

class Player {
public:
    Player(const QByteArray& bytes, const Scan& scan, const MetafileText::TextMeasurer& measure, Drawing& drawing)
        : m_bytes(bytes), m_scan(scan), m_measure(measure), m_drawing(drawing), m_objects(size_t(scan.objects))
    {
        for (int i = 0; i < scan.objects; ++i)
            m_free.insert(m_free.end(), i);
    }

    bool play();

private:
    // The parameter words of the record being played.
    quint16 word(qsizetype i) const
    {
        if (i >= m_count)
            return 0;
        const qsizetype at = m_params + 2 * i;
        return quint16(quint8(m_bytes.at(at)) | quint8(m_bytes.at(at + 1)) << 8);
    }
    int s16(qsizetype i) const { return qint16(word(i)); }
    quint32 dword(qsizetype i) const { return quint32(word(i)) | quint32(word(i + 1)) << 16; }
    Colour colour(qsizetype i) const { return Colour{quint8(word(i)), quint8(word(i) >> 8), quint8(word(i + 1))}; }
    QByteArray bytesAt(qsizetype word, qsizetype length) const { return m_bytes.mid(m_params + 2 * word, length); }

    bool record(quint16 function);
    const Mapping& mapping();
    Point map(double x, double y) { return mapping().map(x, y); }
    double deviceWidth(double logical) { return Mapping::bounded(std::abs(logical * mapping().sx)); }
    void changed() { m_mapped = false; }

    Step* add(Op op);
    void extend(const Point& p, double scope);
    void extendBy(const Step& step);
    bool rectangleRecord(Op op, qsizetype at);
    bool polyRecord(Op op);
    bool polyPolygon();
    bool arcRecord(Op op);
    bool text(bool extended);
    bool bitmap(quint16 function);
    bool patBlt(quint32 rop, qsizetype at);
    void clipRectangle(Op op);
    void selectClip(const Object* region);
    bool regionRecord(Object& object);
    void fillRegion(const Object& region, const Brush& brush, Op op, double width = 0, double height = 0);
    int keepBitmap(qsizetype at);
    bool keepPoints(std::size_t count);
    void createObject(Object object);
    bool selectObject(int index);
    void restore(int which);

    const QByteArray& m_bytes;
    const Scan& m_scan;
    MetafileText::TextMeasurer m_measure;
    Drawing& m_drawing;
    qsizetype m_params = 0, m_count = 0;
    std::vector<Object> m_objects;
    std::set<int> m_free;
    State m_state;
    std::vector<State> m_saved;
    Mapping m_mapping;
    bool m_mapped = false;
    double m_unitsPerInch = 72;  // of the device, for the metric map modes
    long long m_bitmapPixels = 0;
    std::size_t m_points = 0;
};

bool Player::play()
{
    // The player's own set-up, before the file's records: a placeable file's frame fills
    // the picture; a plain file's first window is shown on a viewport of its size, upright.
    if (m_scan.placeable) {
        const QRect& frame = m_scan.frame;
        m_state.windowX = frame.left();
        m_state.windowY = frame.top();
        m_state.windowWidth = m_state.viewportWidth = frame.width();
        m_state.windowHeight = m_state.viewportHeight = frame.height();
        m_unitsPerInch = m_scan.unitsPerInch;
    } else {
        for (qsizetype at = m_scan.recordsAt; at + 6 <= m_scan.recordsEnd;) {
            const quint32 words = qFromLittleEndian<quint32>(m_bytes.constData() + at);
            const quint16 function = qFromLittleEndian<quint16>(m_bytes.constData() + at + 4);
            if (function == SetWindowExt && words >= 5) {
                const int height = qint16(qFromLittleEndian<quint16>(m_bytes.constData() + at + 6));
                const int width = qint16(qFromLittleEndian<quint16>(m_bytes.constData() + at + 8));
                if (width != 0 && height != 0) {
                    m_state.windowWidth = m_state.viewportWidth = std::abs(width);
                    m_state.windowHeight = m_state.viewportHeight = std::abs(height);
                    break;
                }
            }
            at += qsizetype(words) * 2;
        }
    }
    for (qsizetype at = m_scan.recordsAt; at + 6 <= m_scan.recordsEnd;) {
        const quint32 words = qFromLittleEndian<quint32>(m_bytes.constData() + at);
        const quint16 function = qFromLittleEndian<quint16>(m_bytes.constData() + at + 4);
        m_params = at + 6;
        m_count = qsizetype(words) - 3;
        if (function == End)
            break;
        if (!record(function))
            return false;
        if (m_drawing.tooComplex)
            return true;
        at += qsizetype(words) * 2;
    }
    return true;
}

const Mapping& Player::mapping()
{
    if (m_mapped)
        return m_mapping;
    const State& s = m_state;
    double sx = 1, sy = 1;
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
        if (s.mapMode == MM_ISOTROPIC) {
            // One scale on both axes, the smaller, each axis keeping its direction.
            const double scale = std::min(std::abs(sx), std::abs(sy));
            sx = std::copysign(scale, sx);
            sy = std::copysign(scale, sy);
        }
        break;
    default: break;
    }
    m_mapping = Mapping{sx, sy, s.viewportX - s.windowX * sx, s.viewportY - s.windowY * sy};
    m_mapped = true;
    return m_mapping;
}

Step* Player::add(Op op)
{
    if (m_drawing.steps.size() >= MaxSteps) {
        m_drawing.tooComplex = true;
        return nullptr;
    }
    const bool drawing = op != Op::ClipSave && op != Op::ClipRestore && op != Op::ClipIntersect && op != Op::ClipExclude &&
                         op != Op::ClipSelect && op != Op::ClipOffset;
    if (drawing && !m_drawing.drawn) {
        m_drawing.drawn = true;
        m_drawing.metric = m_state.mapMode >= MM_LOMETRIC && m_state.mapMode <= MM_TWIPS;
    }
    Step& step = m_drawing.steps.emplace_back();
    step.op = op;
    step.pen = m_state.pen;
    step.pen.width = deviceWidth(m_state.pen.width);
    step.brush = m_state.brush;
    step.winding = m_state.winding;
    step.background = m_state.background;
    step.opaque = m_state.opaque;
    return &step;
}

void Player::extend(const Point& p, double scope)
{
    if (!std::isfinite(p.x) || !std::isfinite(p.y))
        return;
    const Point low{float(p.x - scope), float(p.y - scope)}, high{float(p.x + scope), float(p.y + scope)};
    if (!m_drawing.drawnExtent) {
        m_drawing.topLeft = low;
        m_drawing.bottomRight = high;
        m_drawing.drawnExtent = true;
        return;
    }
    m_drawing.topLeft = Point{std::min(m_drawing.topLeft.x, low.x), std::min(m_drawing.topLeft.y, low.y)};
    m_drawing.bottomRight = Point{std::max(m_drawing.bottomRight.x, high.x), std::max(m_drawing.bottomRight.y, high.y)};
}

// What a step covers, its pen included: half the pen's width on each side, and at least
// half a logical unit.
void Player::extendBy(const Step& step)
{
    const Mapping& m = mapping();
    const double scope = std::max(step.pen.width, std::min(std::abs(m.sx), std::abs(m.sy))) / 2;
    const bool arc = step.op == Op::Arc || step.op == Op::Pie || step.op == Op::Chord;
    if (!arc) {
        for (const auto& shape : step.points)
            for (const Point& p : shape)
                extend(p, scope);
        return;
    }
    // An arc reaches its ends, and the sides of its ellipse that it passes on the way; a
    // pie also its centre.
    const Point a = step.points[0][0], b = step.points[0][1];
    const double cx = (a.x + b.x) / 2.0, cy = (a.y + b.y) / 2.0, rx = std::abs(b.x - a.x) / 2.0, ry = std::abs(b.y - a.y) / 2.0;
    auto angle = [&](const Point& p) { return std::atan2(-(p.y - cy) / std::max(ry, 1e-9), (p.x - cx) / std::max(rx, 1e-9)); };
    const double from = angle(step.points[1][0]);
    double sweep = angle(step.points[1][1]) - from;
    while (sweep <= 0)
        sweep += 2 * M_PI;
    for (int i = 0; i <= 8; ++i) {
        // The ends, then each quarter passed.
        double t = i == 0 ? from : i == 1 ? from + sweep : (i - 2) * M_PI / 2;
        if (i >= 2 && i < 6) {
            double d = t - from;
            while (d < 0)
                d += 2 * M_PI;
            if (d > sweep)
                continue;
        } else if (i >= 6) {
            break;
        }
        extend(Point{float(cx + rx * std::cos(t)), float(cy - ry * std::sin(t))}, scope);
    }
    if (step.op == Op::Pie)
        extend(Point{float(cx), float(cy)}, scope);
}

bool Player::rectangleRecord(Op op, qsizetype at)
{
    if (m_count < at + 4)
        return false;
    if (Step* step = add(op)) {
        step->points = {{map(s16(at + 3), s16(at + 2)), map(s16(at + 1), s16(at))}};
        extendBy(*step);
    }
    return true;
}

bool Player::polyRecord(Op op)
{
    const qsizetype n = word(0);
    if (m_count < 1 + 2 * n)
        return false;
    if (!keepPoints(size_t(n)))
        return true;
    if (Step* step = add(op)) {
        std::vector<Point> points;
        points.reserve(size_t(n));
        for (qsizetype i = 0; i < n; ++i)
            points.push_back(map(s16(1 + 2 * i), s16(2 + 2 * i)));
        step->points.push_back(std::move(points));
        extendBy(*step);
    }
    return true;
}

bool Player::polyPolygon()
{
    const qsizetype polygons = word(0);
    if (m_count < 1 + polygons)
        return false;
    qsizetype total = 0;
    for (qsizetype i = 0; i < polygons; ++i)
        total += word(1 + i);
    if (m_count < 1 + polygons + 2 * total)
        return false;
    if (!keepPoints(size_t(total)))
        return true;
    if (Step* step = add(Op::PolyPolygon)) {
        qsizetype at = 1 + polygons;
        for (qsizetype i = 0; i < polygons; ++i) {
            std::vector<Point> points;
            for (qsizetype j = 0; j < word(1 + i); ++j, at += 2)
                points.push_back(map(s16(at), s16(at + 1)));
            step->points.push_back(std::move(points));
        }
        extendBy(*step);
    }
    return true;
}

bool Player::arcRecord(Op op)
{
    if (m_count < 8)
        return false;
    if (Step* step = add(op)) {
        Point start = map(s16(3), s16(2)), end = map(s16(1), s16(0));
        // Anticlockwise in the logical space, which a mapping with one axis turned over
        // shows clockwise.
        if ((mapping().sx < 0) != (mapping().sy < 0))
            std::swap(start, end);
        step->points = {{map(s16(7), s16(6)), map(s16(5), s16(4))}, {start, end}};
        extendBy(*step);
    }
    return true;
}

bool Player::text(bool extended)
{
    int x = 0, y = 0, options = 0;
    qsizetype length = 0, textAt = 0;
    QRect rect;
    if (extended) {
        if (m_count < 4)
            return false;
        y = s16(0);
        x = s16(1);
        length = word(2);
        options = word(3);
        textAt = 4;
        if (options & (ETO_OPAQUE | ETO_CLIPPED)) {
            if (m_count < 8)
                return false;
            rect = QRect(QPoint(s16(4), s16(5)), QPoint(s16(6), s16(7)));
            textAt = 8;
        }
    } else {
        length = word(0);
        textAt = 1;
    }
    const qsizetype textWords = (length + 1) / 2;
    if (m_count < textAt + textWords + (extended ? 0 : 2))
        return false;
    if (!extended) {
        y = s16(textAt + textWords);
        x = s16(textAt + textWords + 1);
    }
    const bool updateCp = m_state.textAlign & TA_UPDATECP;
    if (updateCp) {
        x = int(std::lround(m_state.x));
        y = int(std::lround(m_state.y));
    }
    if (options & ETO_GLYPH_INDEX)
        return true;  // glyphs of a font this device does not have
    const Font& font = m_state.font;
    std::vector<int> firstByte;
    const QByteArray bytes = bytesAt(textAt, length);
    const QString characters = MetafileCharset::decode(bytes, font.charset, font.face, &firstByte);

    // The text's own advances, when the record holds them: one for each byte, or a pair
    // (across, then up) with ETO_PDY.
    const qsizetype dxAt = textAt + textWords;
    const bool pairs = options & ETO_PDY;
    const bool ownAdvances = extended && length > 0 && m_count >= dxAt + length * (pairs ? 2 : 1);
    const Mapping& m = mapping();
    const double ax = std::abs(m.sx), ay = std::abs(m.sy);
    std::vector<Point> advances;
    double advance = 0;  // logical
    if (ownAdvances) {
        std::vector<double> byteX(size_t(length) + 1), byteY(size_t(length) + 1);
        for (qsizetype i = 0; i < length; ++i) {
            byteX[size_t(i) + 1] = byteX[size_t(i)] + s16(dxAt + (pairs ? 2 * i : i));
            byteY[size_t(i) + 1] = byteY[size_t(i)] - (pairs ? s16(dxAt + 2 * i + 1) : 0);
        }
        advances.reserve(firstByte.size() + 1);
        for (int first : firstByte)
            advances.push_back(Point{float(byteX[size_t(first)] * ax), float(byteY[size_t(first)] * ay)});
        advances.push_back(Point{float(byteX.back() * ax), float(byteY.back() * ay)});
        advance = byteX.back();
    } else if (m_state.charExtra != 0 && !characters.isEmpty()) {
        // Spacing of its own after each character: each at its font's advance and the extra.
        const MetafileText::TextFont measured{font.face, font.weight, font.italic, font.height < 0,
                                              MetafileCharset::hasOwnTable(font.charset, font.face), font.pitchAndFamily};
        advances.reserve(size_t(characters.size()) + 1);
        for (qsizetype i = 0; i < characters.size(); ++i) {
            advances.push_back(Point{float(advance * ax), 0});
            advance += m_measure(measured, characters.mid(i, 1)) * std::abs(font.height) + m_state.charExtra;
        }
        advances.push_back(Point{float(advance * ax), 0});
    } else if (updateCp && !characters.isEmpty()) {
        const MetafileText::TextFont measured{font.face, font.weight, font.italic, font.height < 0,
                                              MetafileCharset::hasOwnTable(font.charset, font.face), font.pitchAndFamily};
        advance = m_measure(measured, characters) * std::abs(font.height);
    }
    if (updateCp) {
        const int horizontal = m_state.textAlign & TA_CENTER;
        if (horizontal == TA_RIGHT)
            m_state.x = x - advance;
        else if (horizontal != TA_CENTER)
            m_state.x = x + advance;
    }

    Step* step = add(Op::Text);
    if (!step)
        return true;
    step->text = characters;
    step->advances = std::move(advances);
    step->colour = m_state.text;
    step->face = font.face;
    step->ownTable = MetafileCharset::hasOwnTable(font.charset, font.face);
    step->pitchAndFamily = font.pitchAndFamily;
    // A font of height 0 is the device's default size.
    step->fontHeight = (font.height == 0 ? 12 : std::abs(font.height)) * ay;
    step->characterHeight = font.height < 0;
    step->weight = font.weight;
    step->italic = font.italic;
    step->underline = font.underline;
    step->strikeOut = font.strikeOut;
    step->escapement = font.escapement;
    const int align = m_state.textAlign;
    step->verticalAlign = (align & TA_BASELINE) == TA_BASELINE ? TA_BASELINE : (align & TA_BOTTOM) ? TA_BOTTOM : 0;
    step->horizontalAlign = (align & TA_CENTER) == TA_CENTER ? TA_CENTER : (align & TA_RIGHT) ? TA_RIGHT : 0;
    step->points = {{map(x, y)}};
    step->opaqueRect = options & ETO_OPAQUE;
    step->clipRect = options & ETO_CLIPPED;
    if (step->opaqueRect || step->clipRect) {
        step->points.push_back({map(rect.left(), rect.top()), map(rect.right(), rect.bottom())});
        if (step->opaqueRect)
            for (const Point& p : step->points[1])
                extend(p, 0);
    }
    return true;
}

// Counts `count` more points kept; past the budget the drawing is refused.
bool Player::keepPoints(std::size_t count)
{
    m_points += count;
    if (m_points <= MaxStoredPoints)
        return true;
    m_drawing.tooComplex = true;
    return false;
}

// Keeps the device-independent bitmap that starts at parameter word `at`, for Qt's decoder
// to read when drawing; -1 when it is none or larger than a bitmap may be.
int Player::keepBitmap(qsizetype at)
{
    const qsizetype from = m_params + 2 * at, length = 2 * (m_count - at);
    if (length < 12)
        return -1;
    const auto* dib = reinterpret_cast<const std::uint8_t*>(m_bytes.constData() + from);
    long long width = 0, height = 0;
    const quint32 headerSize = qFromLittleEndian<quint32>(dib);
    if (headerSize == 12) {
        width = qFromLittleEndian<quint16>(dib + 4);
        height = qFromLittleEndian<quint16>(dib + 6);
    } else if (headerSize >= 40 && length >= 40) {
        width = qFromLittleEndian<qint32>(dib + 4);
        height = std::abs(qint64(qFromLittleEndian<qint32>(dib + 8)));
    } else {
        return -1;
    }
    if (width <= 0 || height <= 0 || width > 0xFFFF || height > 0xFFFF || width * height > MaxBitmapPixels)
        return -1;
    if (m_drawing.bitmaps.size() >= MaxBitmaps || m_bitmapPixels + width * height > MaxBitmapPixelsInAll) {
        m_drawing.tooComplex = true;
        return -1;
    }
    m_bitmapPixels += width * height;
    Bitmap& bitmap = m_drawing.bitmaps.emplace_back();
    bitmap.file.reserve(BmpFileHeaderSize + std::size_t(length));
    bitmap.file.assign(BmpFileHeaderSize, 0);
    bitmap.file.insert(bitmap.file.end(), dib, dib + length);
    bitmap.width = int(width);
    bitmap.height = int(height);
    return int(m_drawing.bitmaps.size()) - 1;
}

bool Player::bitmap(quint16 function)
{
    // With the bitmap: source and target (StretchDIB has its colour use between), then the
    // DIB. Without it, the record only paints its target with the brush by its raster
    // operation.
    const bool withBitmap = function == StretchDib || m_count > (function >> 8);
    if (!withBitmap) {
        if (m_count < (function >> 8))
            return false;
        return patBlt(dword(0), function == DibBitBlt ? 5 : 7);
    }
    qsizetype at = 2;
    int srcX = 0, srcY = 0, srcW = 0, srcH = 0, dstX = 0, dstY = 0, dstW = 0, dstH = 0;
    if (function == DibBitBlt) {
        srcY = s16(2), srcX = s16(3), dstH = srcH = s16(4), dstW = srcW = s16(5), dstY = s16(6), dstX = s16(7);
        at = 8;
    } else {
        if (function == StretchDib)
            at = 3;  // the colour use
        srcH = s16(at), srcW = s16(at + 1), srcY = s16(at + 2), srcX = s16(at + 3);
        dstH = s16(at + 4), dstW = s16(at + 5), dstY = s16(at + 6), dstX = s16(at + 7);
        at += 8;
    }
    if (m_count < at)
        return false;
    const int index = keepBitmap(at);
    if (index < 0)
        return true;
    if (Step* step = add(Op::Bitmap)) {
        const Point a = map(dstX, dstY), b = map(dstX + dstW, dstY + dstH);
        step->bitmap = index;
        step->points = {{Point{std::min(a.x, b.x), std::min(a.y, b.y)}}};
        step->size = Point{std::abs(b.x - a.x), std::abs(b.y - a.y)};
        step->cropX = srcX;
        // StretchDIB counts its source from the bitmap's bottom row.
        const Bitmap& kept = m_drawing.bitmaps[size_t(index)];
        step->cropY = function == StretchDib ? kept.height - srcY - std::abs(srcH) : srcY;
        step->cropW = std::abs(srcW);
        step->cropH = std::abs(srcH);
        extend(a, 0);
        extend(b, 0);
    }
    return true;
}

// Paints the rectangle whose height, width, y and x start at parameter word `at` by the
// raster operation: with the brush, in black or in white, or not at all.
bool Player::patBlt(quint32 rop, qsizetype at)
{
    if (m_count < at + 4)
        return false;
    if (rop == DSTCOPY)
        return true;
    Step* step = add(Op::FillRects);
    if (!step)
        return true;
    const int height = s16(at), width = s16(at + 1), y = s16(at + 2), x = s16(at + 3);
    step->points = {{map(x, y), map(x + width, y + height)}};
    if (rop == BLACKNESS || rop == WHITENESS) {
        const std::uint8_t v = rop == BLACKNESS ? 0 : 255;
        step->brush = Brush{BS_SOLID, 0, Colour{v, v, v}, -1};
    } else if (rop != PATCOPY && step->brush.style == BS_NULL) {
        step->brush = Brush{BS_NULL, 0, Colour{}, -1};
    }
    for (const Point& p : step->points[0])
        extend(p, 0);
    return true;
}

void Player::clipRectangle(Op op)
{
    if (Step* step = add(op))
        step->points = {{map(s16(3), s16(2)), map(s16(1), s16(0))}};
}

void Player::selectClip(const Object* region)
{
    // Each use of a region keeps its rectangles again.
    if (region && !keepPoints(2 * region->region.size()))
        return;
    Step* step = add(Op::ClipSelect);
    if (!step || !region)
        return;
    std::vector<Point> corners;
    for (const QRect& r : region->region) {
        corners.push_back(map(r.left(), r.top()));
        corners.push_back(map(r.right(), r.bottom()));
    }
    step->points.push_back(std::move(corners));
}

// A region: its header (next, type, count, size, scans, largest scan, bounds), then each scan
// as its count of edges, top, bottom, the left and right edges, and the count again.
bool Player::regionRecord(Object& object)
{
    if (m_count < 11)
        return false;
    const int scans = s16(5);
    qsizetype at = 11;
    for (int i = 0; i < scans; ++i) {
        if (m_count < at + 3)
            return false;
        const int edges = word(at);
        if (edges % 2 || m_count < at + 3 + edges + 1)
            return false;
        const int top = s16(at + 1), bottom = s16(at + 2);
        for (int e = 0; e < edges; e += 2)
            object.region.push_back(QRect(QPoint(s16(at + 3 + e), top), QPoint(s16(at + 4 + e), bottom)));
        at += 3 + edges + 1;
        if (!keepPoints(size_t(edges)))
            return true;
    }
    if (scans == 0 && s16(7) < s16(9) && s16(8) < s16(10))
        object.region.push_back(QRect(QPoint(s16(7), s16(8)), QPoint(s16(9), s16(10))));
    return true;
}

void Player::fillRegion(const Object& region, const Brush& brush, Op op, double width, double height)
{
    if (!keepPoints(2 * region.region.size()))
        return;
    Step* step = add(op);
    if (!step)
        return;
    step->brush = brush;
    std::vector<Point> corners;
    for (const QRect& r : region.region) {
        corners.push_back(map(r.left(), r.top()));
        corners.push_back(map(r.right(), r.bottom()));
        extend(corners[corners.size() - 2], 0);
        extend(corners.back(), 0);
    }
    step->points.push_back(std::move(corners));
    step->frameWidth = float(deviceWidth(width));
    step->frameHeight = float(std::abs(height * mapping().sy));
}

// Each object takes the lowest free slot; one made when the table is full is lost, as the
// device loses it.
void Player::createObject(Object object)
{
    if (m_free.empty())
        return;
    const int slot = *m_free.begin();
    m_free.erase(m_free.begin());
    m_objects[size_t(slot)] = std::move(object);
}

bool Player::selectObject(int index)
{
    if (index < 0 || index >= int(m_objects.size()))
        return false;
    const Object& object = m_objects[size_t(index)];
    switch (object.kind) {
    case Object::Kind::Pen: m_state.pen = object.pen; break;
    case Object::Kind::Brush: m_state.brush = object.brush; break;
    case Object::Kind::Font: m_state.font = object.font; break;
    case Object::Kind::Region: selectClip(&object); break;
    default: break;  // an empty slot: the device selects nothing
    }
    return true;
}

// RestoreDC: a negative number counts back from the last state saved, a positive one is the
// saved state's own number. One that names no saved state is ignored.
void Player::restore(int which)
{
    const int depth = int(m_saved.size());
    const int keep = which < 0 ? depth + which : which - 1;
    if (which == 0 || keep < 0 || keep >= depth)
        return;
    m_state = m_saved[size_t(keep)];
    m_saved.resize(size_t(keep));
    changed();
    if (Step* step = add(Op::ClipRestore))
        step->count = depth - keep;
}

bool Player::record(quint16 function)
{
    // The records that set a value the device takes as it is; a record without the words it
    // needs is broken.
    auto needs = [this](qsizetype words) { return m_count >= words; };
    switch (function) {
    case SaveDC:
        m_saved.push_back(m_state);
        add(Op::ClipSave);
        return true;
    case RestoreDC:
        if (!needs(1))
            return false;
        restore(s16(0));
        return true;
    case SetMapMode:
        if (!needs(1))
            return false;
        // A mode the device does not have leaves the mode as it is.
        if (word(0) >= MM_TEXT && word(0) <= MM_ANISOTROPIC) {
            m_state.mapMode = word(0);
            changed();
        }
        return true;
    case SetWindowOrg:
    case SetViewportOrg:
    case OffsetWindowOrg:
    case OffsetViewportOrg: {
        if (!needs(2))
            return false;
        const bool window = function == SetWindowOrg || function == OffsetWindowOrg;
        const bool offset = function == OffsetWindowOrg || function == OffsetViewportOrg;
        double& x = window ? m_state.windowX : m_state.viewportX;
        double& y = window ? m_state.windowY : m_state.viewportY;
        x = (offset ? x : 0) + s16(1);
        y = (offset ? y : 0) + s16(0);
        changed();
        return true;
    }
    case SetWindowExt:
    case SetViewportExt:
    case ScaleWindowExt:
    case ScaleViewportExt: {
        const bool scale = function == ScaleWindowExt || function == ScaleViewportExt;
        if (!needs(scale ? 4 : 2))
            return false;
        const bool window = function == SetWindowExt || function == ScaleWindowExt;
        double width = s16(1), height = s16(0);
        if (scale) {
            // x numerator, x denominator, y numerator, y denominator, last to first.
            const double xNum = s16(3), xDen = s16(2), yNum = s16(1), yDen = s16(0);
            if (xDen == 0 || yDen == 0)
                return true;
            width = (window ? m_state.windowWidth : m_state.viewportWidth) * xNum / xDen;
            height = (window ? m_state.windowHeight : m_state.viewportHeight) * yNum / yDen;
        }
        // An extent of nothing is refused by the device and changes nothing.
        if (width == 0 || height == 0 || !std::isfinite(width) || !std::isfinite(height))
            return true;
        (window ? m_state.windowWidth : m_state.viewportWidth) = width;
        (window ? m_state.windowHeight : m_state.viewportHeight) = height;
        changed();
        return true;
    }
    case SetBkMode:
        if (!needs(1))
            return false;
        if (word(0) == 1 || word(0) == 2)
            m_state.opaque = word(0) == 2;
        return true;
    case SetBkColor:
        if (!needs(2))
            return false;
        m_state.background = colour(0);
        return true;
    case SetTextColor:
        if (!needs(2))
            return false;
        m_state.text = colour(0);
        return true;
    case SetTextAlign:
        if (!needs(1))
            return false;
        m_state.textAlign = word(0);
        return true;
    case SetTextCharExtra:
        if (!needs(1))
            return false;
        m_state.charExtra = s16(0);
        return true;
    case SetPolyFillMode:
        if (!needs(1))
            return false;
        m_state.winding = word(0) == 2;
        return true;
    case MoveTo:
        if (!needs(2))
            return false;
        m_state.x = s16(1);
        m_state.y = s16(0);
        return true;
    case LineTo: {
        if (!needs(2))
            return false;
        const double x = s16(1), y = s16(0);
        if (Step* step = add(Op::Line)) {
            step->points = {{map(m_state.x, m_state.y), map(x, y)}};
            extendBy(*step);
        }
        m_state.x = x;
        m_state.y = y;
        return true;
    }
    case SetPixel:
        if (!needs(4))
            return false;
        if (Step* step = add(Op::Pixel)) {
            const Point p = map(s16(3), s16(2));
            const Mapping& m = mapping();
            step->points = {{p, Point{float(p.x + std::abs(m.sx)), float(p.y + std::abs(m.sy))}}};
            step->colour = colour(0);
            extendBy(*step);
        }
        return true;
    case Rectangle: return rectangleRecord(Op::Rectangle, 0);
    case Ellipse: return rectangleRecord(Op::Ellipse, 0);
    case RoundRect:
        if (!rectangleRecord(Op::Rectangle, 2))
            return false;
        if (!m_drawing.steps.empty() && m_drawing.steps.back().op == Op::Rectangle)
            m_drawing.steps.back().corner = Point{float(deviceWidth(s16(1))), float(std::abs(s16(0) * mapping().sy))};
        return true;
    case Polygon: return polyRecord(Op::Polygon);
    case PolyLine: return polyRecord(Op::PolyLine);
    case PolyPolygon: return polyPolygon();
    case Arc: return arcRecord(Op::Arc);
    case Pie: return arcRecord(Op::Pie);
    case Chord: return arcRecord(Op::Chord);
    case TextOut: return text(false);
    case ExtTextOut: return text(true);
    case PatBlt:
        if (!needs(6))
            return false;
        return patBlt(dword(0), 2);
    case DibBitBlt:
    case DibStretchBlt:
    case StretchDib:
        return bitmap(function);
    case CreatePen: {
        if (!needs(5))
            return false;
        Object pen;
        pen.kind = Object::Kind::Pen;
        pen.pen = Pen{word(0), double(std::abs(s16(1))), colour(3)};
        createObject(std::move(pen));
        return true;
    }
    case CreateBrush: {
        if (!needs(4))
            return false;
        Object brush;
        brush.kind = Object::Kind::Brush;
        brush.brush = Brush{word(0), word(3), colour(1), -1};
        createObject(std::move(brush));
        return true;
    }
    case DibCreatePatternBrush:
    case CreatePatternBrush: {
        Object brush;
        brush.kind = Object::Kind::Brush;
        brush.brush = Brush{BS_DIBPATTERN, 0, Colour{0, 0, 0}, -1};
        if (function == DibCreatePatternBrush && m_count > 2)
            brush.brush.bitmap = keepBitmap(2);
        else
            brush.brush.style = BS_PATTERN;
        createObject(std::move(brush));
        return true;
    }
    case CreateFont: {
        if (!needs(9))
            return false;
        Object font;
        font.kind = Object::Kind::Font;
        Font& f = font.font;
        f.height = s16(0);
        f.escapement = s16(2);
        f.weight = s16(4);
        f.italic = quint8(word(5));
        f.underline = word(5) >> 8;
        f.strikeOut = quint8(word(6));
        f.charset = word(6) >> 8;
        f.pitchAndFamily = word(8) >> 8;
        const QByteArray name = bytesAt(9, std::min<qsizetype>(32, 2 * (m_count - 9)));
        f.face = QString::fromLatin1(name.left(name.indexOf('\0') < 0 ? name.size() : name.indexOf('\0')));
        createObject(std::move(font));
        return true;
    }
    case CreatePalette: {
        Object palette;
        palette.kind = Object::Kind::Other;
        createObject(std::move(palette));
        return true;
    }
    case CreateRegion: {
        Object region;
        region.kind = Object::Kind::Region;
        if (!regionRecord(region))
            return false;
        createObject(std::move(region));
        return true;
    }
    case DeleteObject:
        if (!needs(1))
            return false;
        // A slot past the table, or one already free, is not an object: nothing to delete.
        if (word(0) < m_objects.size() && m_objects[word(0)].kind != Object::Kind::Empty) {
            m_objects[word(0)] = Object();
            m_free.insert(word(0));
        }
        return true;
    case SelectObject:
        if (!needs(1))
            return false;
        return selectObject(word(0));
    case SelectClipRegion: {
        if (!needs(1))
            return false;
        const Object* region = word(0) < m_objects.size() && m_objects[word(0)].kind == Object::Kind::Region ? &m_objects[word(0)] : nullptr;
        selectClip(region);
        return true;
    }
    case IntersectClipRect:
    case ExcludeClipRect:
        if (!needs(4))
            return false;
        clipRectangle(function == IntersectClipRect ? Op::ClipIntersect : Op::ClipExclude);
        return true;
    case OffsetClipRgn:
        if (!needs(2))
            return false;
        if (Step* step = add(Op::ClipOffset))
            step->points = {{Point{float(s16(1) * mapping().sx), float(s16(0) * mapping().sy)}}};
        return true;
    case FillRegion:
    case FrameRegion:
    case PaintRegion: {
        if (!needs(function == FrameRegion ? 4 : function == FillRegion ? 2 : 1))
            return false;
        const quint16 region = word(0);
        if (region >= m_objects.size() || m_objects[region].kind != Object::Kind::Region)
            return true;
        Brush brush = m_state.brush;
        if (function != PaintRegion) {
            const quint16 b = word(1);
            if (b >= m_objects.size() || m_objects[b].kind != Object::Kind::Brush)
                return true;
            brush = m_objects[b].brush;
        }
        if (function == FrameRegion)
            fillRegion(m_objects[region], brush, Op::FrameRects, s16(3), s16(2));
        else
            fillRegion(m_objects[region], brush, Op::FillRects);
        return true;
    }
    default:
        // Escapes, palettes, raster and stretch modes, mapper flags and justification:
        // nothing this device draws differently for.
        return true;
    }
}

} // namespace

bool play(const QByteArray& bytes, const Scan& scan, const MetafileText::TextMeasurer& measure, Drawing& drawing)
{
    Player player(bytes, scan, measure, drawing);
    return player.play();
}

} // namespace Glimmerwick::Wmf
