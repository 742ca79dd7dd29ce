/*
 * Turns the records of a scanned metafile into drawing steps. The free play() builds a Player,
 * which first sets up the mapping from the placeable frame or the first usable window extent, then
 * walks the records in file order up to the end record and hands them to record(). There a record
 * changes the device state, fills or empties the object table, or adds steps through the canvas,
 * which maps points with the mapping of that moment. Both walks take the record sizes as they
 * stand, so the bytes must first have come through the scan as fine.
 */
#include "pictures/metafile/MetafilePlayer.h"

#include "pictures/metafile/MetafileCanvas.h"
#include "pictures/metafile/MetafileDeviceContext.h"
#include "pictures/metafile/MetafileObjectTable.h"
#include "pictures/metafile/MetafileRecord.h"
#include "pictures/metafile/MetafileRegionRecords.h"
#include "pictures/metafile/MetafileShapeRecords.h"
#include "pictures/metafile/MetafileTextRecord.h"

#include <QtEndian>

#include <algorithm>
#include <cmath>

namespace Glimmerwick::Wmf {

namespace {

// Plays the records one by one on its device context, with the file's object table.
class Player {
public:
    // The bytes and the scan are kept by reference and must outlive the player, while the measurer
    // is copied. The canvas is built from m_device, which therefore has to stay declared above it.
    Player(const QByteArray& bytes, const Scan& scan, const MetafileText::TextMeasurer& measure, Drawing& drawing)
        : m_bytes(bytes), m_scan(scan), m_measure(measure), m_objects(scan.objects), m_canvas(drawing, m_device)
    {
    }

    // False means a broken record ended the play. True also covers a drawing cut short as too
    // complex, so the caller has to look at the drawing's tooComplex as well.
    bool play();

private:
    bool record(const Record& r, quint16 function);
    bool selectObject(int index);

    const QByteArray& m_bytes;
    const Scan& m_scan;
    MetafileText::TextMeasurer m_measure;
    ObjectTable m_objects;
    DeviceContext m_device;
    Canvas m_canvas;
};

bool Player::play()
{
    State& state = m_device.state();
    // The player's own set-up, before the file's records: a placeable file's frame fills
    // the picture; a plain file's first window is shown on a viewport of its size, upright.
    if (m_scan.placeable) {
        // Window and viewport get the same size, so one unit of the frame becomes one device unit.
        // With a frame that starts at (100, 50), the point (100, 50) lands on the picture's
        // corner.
        const QRect& frame = m_scan.frame;
        state.windowX = frame.left();
        state.windowY = frame.top();
        state.windowWidth = state.viewportWidth = frame.width();
        state.windowHeight = state.viewportHeight = frame.height();
        m_device.setUnitsPerInch(m_scan.unitsPerInch);
    } else {
        // Looks ahead, without playing anything, for the first window extent with neither side 0;
        // one with a 0 is passed over. When none is found the device's starting extents stay.
        for (qsizetype at = m_scan.recordsAt; at + 6 <= m_scan.recordsEnd;) {
            const quint32 words = qFromLittleEndian<quint32>(m_bytes.constData() + at);
            const quint16 function = qFromLittleEndian<quint16>(m_bytes.constData() + at + 4);
            if (function == SetWindowExt && words >= 5) {
                const int height = qint16(qFromLittleEndian<quint16>(m_bytes.constData() + at + 6));
                const int width = qint16(qFromLittleEndian<quint16>(m_bytes.constData() + at + 8));
                if (width != 0 && height != 0) {
                    // Both extents get the absolute value here, but playing the record later gives
                    // the window its signed one. A height of -500 then meets a viewport of 500,
                    // which turns a y axis that points up the right way round.
                    state.windowWidth = state.viewportWidth = std::abs(width);
                    state.windowHeight = state.viewportHeight = std::abs(height);
                    break;
                }
            }
            // The size counts the whole record in 16-bit words. The scan refuses sizes below 3, so
            // each step is at least 6 bytes and the loop ends.
            at += qsizetype(words) * 2;
        }
    }
    for (qsizetype at = m_scan.recordsAt; at + 6 <= m_scan.recordsEnd;) {
        const quint32 words = qFromLittleEndian<quint32>(m_bytes.constData() + at);
        const quint16 function = qFromLittleEndian<quint16>(m_bytes.constData() + at + 4);
        if (function == End)
            break;
        if (!record(Record(m_bytes, at + 6, qsizetype(words) - 3), function))
            return false;
        // Asking for too much is not the same as being broken: the play stops with true and the
        // flag tells.
        if (m_canvas.drawing().tooComplex)
            return true;
        at += qsizetype(words) * 2;
    }
    return true;
}


// Copies the pen, brush or font into the state, so deleting the object afterwards leaves the
// selected one as it is. An index for which the table gives no object at all breaks the file,
// unlike an empty slot.
bool Player::selectObject(int index)
{
    const Object* object = m_objects.at(index);
    if (!object)
        return false;
    State& state = m_device.state();
    switch (object->kind) {
    case Object::Kind::Pen: state.pen = object->pen; break;
    case Object::Kind::Brush: state.brush = object->brush; break;
    case Object::Kind::Font: state.font = object->font; break;
    case Object::Kind::Region: selectClip(m_canvas, object); break;
    default: break;  // an empty slot: the device selects nothing
    }
    return true;
}

bool Player::record(const Record& r, quint16 function)
{
    // The records that set a value the device takes as it is; a record without the words it
    // needs is broken.
    auto needs = [&r](qsizetype words) { return r.needs(words); };
    State& state = m_device.state();
    switch (function) {
    case SaveDC:
        m_device.save();
        // Clipping is kept in the steps, not in the device state, so a save needs its own step or
        // a later restore would have no clip to go back to.
        m_canvas.add(Op::ClipSave);
        return true;
    case RestoreDC:
        if (!needs(1))
            return false;
        // The device turns the record's number into a count of levels, and 0 adds no step. The
        // step carries the count so that clipping goes back as far as the state did.
        if (const int count = m_device.restore(r.s16(0)))
            if (Step* step = m_canvas.add(Op::ClipRestore))
                step->count = count;
        return true;
    case SetMapMode:
        if (!needs(1))
            return false;
        // A mode the device does not have leaves the mode as it is.
        if (r.word(0) >= MM_TEXT && r.word(0) <= MM_ANISOTROPIC) {
            state.mapMode = r.word(0);
            m_device.changed();
        }
        return true;
    case SetWindowOrg:
    case SetViewportOrg:
    case OffsetWindowOrg:
    case OffsetViewportOrg: {
        if (!needs(2))
            return false;
        // Parameters are stored last to first, so y is word 0 and x is word 1. An offset adds to
        // the origin in place: a window x of 100 offset by -30 becomes 70.
        const bool window = function == SetWindowOrg || function == OffsetWindowOrg;
        const bool offset = function == OffsetWindowOrg || function == OffsetViewportOrg;
        double& x = window ? state.windowX : state.viewportX;
        double& y = window ? state.windowY : state.viewportY;
        x = (offset ? x : 0) + r.s16(1);
        y = (offset ? y : 0) + r.s16(0);
        // Tells the device that its mapping fields were edited; a new case that writes them needs
        // the same call, after the writes.
        m_device.changed();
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
        double width = r.s16(1), height = r.s16(0);
        if (scale) {
            // x numerator, x denominator, y numerator, y denominator, last to first.
            const double xNum = r.s16(3), xDen = r.s16(2), yNum = r.s16(1), yDen = r.s16(0);
            if (xDen == 0 || yDen == 0)
                return true;
            // A width of 1000 scaled by 3 over 2 becomes 1500. A numerator of 0 gives an extent of
            // 0, which the check below refuses for both axes together.
            width = (window ? state.windowWidth : state.viewportWidth) * xNum / xDen;
            height = (window ? state.windowHeight : state.viewportHeight) * yNum / yDen;
        }
        // An extent of nothing is refused by the device and changes nothing.
        if (width == 0 || height == 0 || !std::isfinite(width) || !std::isfinite(height))
            return true;
        (window ? state.windowWidth : state.viewportWidth) = width;
        (window ? state.windowHeight : state.viewportHeight) = height;
        m_device.changed();
        return true;
    }
    case SetBkMode:
        if (!needs(1))
            return false;
        if (r.word(0) == 1 || r.word(0) == 2)
            state.opaque = r.word(0) == 2;
        return true;
    case SetBkColor:
        if (!needs(2))
            return false;
        state.background = r.colour(0);
        return true;
    case SetTextColor:
        if (!needs(2))
            return false;
        state.text = r.colour(0);
        return true;
    case SetTextAlign:
        if (!needs(1))
            return false;
        state.textAlign = r.word(0);
        return true;
    case SetTextCharExtra:
        if (!needs(1))
            return false;
        state.charExtra = r.s16(0);
        return true;
    case SetPolyFillMode:
        if (!needs(1))
            return false;
        state.winding = r.word(0) == 2;
        return true;
    case MoveTo:
        if (!needs(2))
            return false;
        // The position stays in logical units until a line uses it, so a change of mapping between
        // MoveTo and LineTo moves the line's start too.
        state.x = r.s16(1);
        state.y = r.s16(0);
        return true;
    case LineTo: {
        if (!needs(2))
            return false;
        const double x = r.s16(1), y = r.s16(0);
        if (Step* step = m_canvas.add(Op::Line)) {
            step->points = {{m_canvas.map(state.x, state.y), m_canvas.map(x, y)}};
            m_canvas.extendBy(*step);
        }
        state.x = x;
        state.y = y;
        return true;
    }
    case SetPixel:
        if (!needs(4))
            return false;
        if (Step* step = m_canvas.add(Op::Pixel)) {
            const Point p = m_canvas.map(r.s16(3), r.s16(2));
            // A pixel covers one logical unit: with scales of 0.5 and -2 it reaches 0.5 right and
            // 2 down from its mapped point, as the signs are dropped.
            const Mapping& m = m_device.mapping();
            step->points = {{p, Point{float(p.x + std::abs(m.sx)), float(p.y + std::abs(m.sy))}}};
            step->colour = r.colour(0);
            m_canvas.extendBy(*step);
        }
        return true;
    case Rectangle: return rectangleRecord(r, m_canvas, Op::Rectangle, 0);
    case Ellipse: return rectangleRecord(r, m_canvas, Op::Ellipse, 0);
    case RoundRect:
        // The first two words are the corner's height and width, so the rectangle begins at word
        // 2. The corner goes into the step this call adds, so it has to come second.
        if (!rectangleRecord(r, m_canvas, Op::Rectangle, 2))
            return false;
        if (!m_canvas.drawing().steps.empty() && m_canvas.drawing().steps.back().op == Op::Rectangle)
            m_canvas.drawing().steps.back().corner = Point{float(m_device.deviceWidth(r.s16(1))), float(std::abs(r.s16(0) * m_device.mapping().sy))};
        return true;
    case Polygon: return polyRecord(r, m_canvas, Op::Polygon);
    case PolyLine: return polyRecord(r, m_canvas, Op::PolyLine);
    case PolyPolygon: return polyPolygonRecord(r, m_canvas);
    case Arc: return arcRecord(r, m_canvas, Op::Arc);
    case Pie: return arcRecord(r, m_canvas, Op::Pie);
    case Chord: return arcRecord(r, m_canvas, Op::Chord);
    case TextOut: return textRecord(r, m_canvas, m_measure, false);
    case ExtTextOut: return textRecord(r, m_canvas, m_measure, true);
    case PatBlt:
        if (!needs(6))
            return false;
        return patBlt(r, m_canvas, r.dword(0), 2);
    case DibBitBlt:
    case DibStretchBlt:
    case StretchDib:
        return bitmapRecord(r, m_canvas, function);
    case CreatePen: {
        if (!needs(5))
            return false;
        Object pen;
        pen.kind = Object::Kind::Pen;
        pen.pen = Pen{r.word(0), double(std::abs(r.s16(1))), r.colour(3)};
        m_objects.create(std::move(pen));
        return true;
    }
    case CreateBrush: {
        if (!needs(4))
            return false;
        Object brush;
        brush.kind = Object::Kind::Brush;
        brush.brush = Brush{r.word(0), r.word(3), r.colour(1), -1};
        m_objects.create(std::move(brush));
        return true;
    }
    case DibCreatePatternBrush:
    case CreatePatternBrush: {
        Object brush;
        brush.kind = Object::Kind::Brush;
        brush.brush = Brush{BS_DIBPATTERN, 0, Colour{0, 0, 0}, -1};
        // Only a DIB record with more than its two leading words has a bitmap to keep. The others
        // become a pattern brush without one, which still takes a slot, so later objects keep
        // their indexes.
        if (function == DibCreatePatternBrush && r.count() > 2)
            brush.brush.bitmap = m_canvas.keepBitmap(r, 2);
        else
            brush.brush.style = BS_PATTERN;
        m_objects.create(std::move(brush));
        return true;
    }
    case CreateFont: {
        if (!needs(9))
            return false;
        Object font;
        font.kind = Object::Kind::Font;
        Font& f = font.font;
        f.height = r.s16(0);
        f.escapement = r.s16(2);
        f.weight = r.s16(4);
        // Words 5, 6 and 8 pack two fields of a byte each, low byte first: 0x0100 in word 5 means
        // underlined but not italic.
        f.italic = quint8(r.word(5));
        f.underline = r.word(5) >> 8;
        f.strikeOut = quint8(r.word(6));
        f.charset = r.word(6) >> 8;
        f.pitchAndFamily = r.word(8) >> 8;
        const QByteArray name = r.bytesAt(9, std::min<qsizetype>(32, 2 * (r.count() - 9)));
        f.face = QString::fromLatin1(name.left(name.indexOf('\0') < 0 ? name.size() : name.indexOf('\0')));
        m_objects.create(std::move(font));
        return true;
    }
    case CreatePalette: {
        Object palette;
        // The palette itself is not kept, but it must take a slot, or the indexes of objects
        // created after it would no longer match.
        palette.kind = Object::Kind::Other;
        m_objects.create(std::move(palette));
        return true;
    }
    case CreateRegion: {
        Object region;
        region.kind = Object::Kind::Region;
        if (!regionRecord(r, m_canvas, region))
            return false;
        m_objects.create(std::move(region));
        return true;
    }
    case DeleteObject:
        if (!needs(1))
            return false;
        m_objects.remove(r.word(0));
        return true;
    case SelectObject:
        if (!needs(1))
            return false;
        return selectObject(r.word(0));
    case SelectClipRegion: {
        if (!needs(1))
            return false;
        // A number that names no region gives null, and selectClip() then lifts the clipping
        // instead of failing.
        selectClip(m_canvas, m_objects.find(r.word(0), Object::Kind::Region));
        return true;
    }
    case IntersectClipRect:
    case ExcludeClipRect:
        if (!needs(4))
            return false;
        clipRectangle(r, m_canvas, function == IntersectClipRect ? Op::ClipIntersect : Op::ClipExclude);
        return true;
    case OffsetClipRgn:
        if (!needs(2))
            return false;
        // This is a distance, not a place: it is scaled by sx and sy with their signs, and no
        // origin is added.
        if (Step* step = m_canvas.add(Op::ClipOffset))
            step->points = {{Point{float(r.s16(1) * m_device.mapping().sx), float(r.s16(0) * m_device.mapping().sy)}}};
        return true;
    case FillRegion:
    case FrameRegion:
    case PaintRegion: {
        if (!needs(function == FrameRegion ? 4 : function == FillRegion ? 2 : 1))
            return false;
        const Object* region = m_objects.find(r.word(0), Object::Kind::Region);
        if (!region)
            return true;
        // PaintRegion uses the selected brush; the other two name theirs in word 1 and leave the
        // selected one as it is.
        Brush brush = state.brush;
        if (function != PaintRegion) {
            const Object* b = m_objects.find(r.word(1), Object::Kind::Brush);
            if (!b)
                return true;
            brush = b->brush;
        }
        if (function == FrameRegion)
            fillRegion(m_canvas, *region, brush, Op::FrameRects, r.s16(3), r.s16(2));
        else
            fillRegion(m_canvas, *region, brush, Op::FillRects);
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
