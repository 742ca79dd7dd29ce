// libwmf's headers define U8, U16, U32, S16 and S32 as macros: no Qt header may follow them,
// so this file includes none.
#include "pictures/metafile/WmfDevice.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace Glimmerwick::Wmf {

namespace {

// device_data must point to the Recorder before any callback runs; it is not checked here.
Recorder& recorder(wmfAPI* api)
{
    return *static_cast<Recorder*>(api->device_data);
}

Colour colour(const wmfRGB& rgb)
{
    return Colour{rgb.r, rgb.g, rgb.b};
}

Point point(const wmfD_Coord& c)
{
    return Point{c.x, c.y};
}

// A step carrying the device context's pen, brush and fill mode.
Step* addStep(wmfAPI* api, wmfDC* dc, Op op)
{
    Recorder& r = recorder(api);
    // Callers must expect null: there is no drawing, it was already refused, or it is full.
    if (!r.drawing || r.drawing->tooComplex)
        return nullptr;
    // A full recorder only sets `full`, and the steps so far stay. That differs from tooComplex,
    // which refuses the drawing.
    if (r.drawing->steps.size() >= MaxSteps) {
        r.full = true;
        return nullptr;
    }
    // The map mode is taken once, from the device context of the first step that has one.
    if (dc && !r.drawing->drawn) {
        r.drawing->drawn = true;
        r.drawing->mapMode = dc->map_mode;
    }
    Step& step = r.drawing->steps.emplace_back();
    step.op = op;
    if (dc) {
        if (dc->pen) {
            step.pen.style = dc->pen->lopnStyle;
            step.pen.width = dc->pen->width;
            step.pen.colour = colour(dc->pen->lopnColor);
        } else {
            // No pen means no outline, so the step must say so rather than keep its default style.
            step.pen.style = PS_NULL;
        }
        if (dc->brush) {
            step.brush.style = dc->brush->lbStyle;
            step.brush.hatch = dc->brush->lbHatch;
            step.brush.colour = colour(dc->brush->lbColor);
        }
        step.winding = dc->polyfillmode == WINDING;
        // Both axes must end up at one scale, so the larger is brought down to the smaller: pixels
        // of 2 by 4 give factors of 1 and 0.5. Zero or endless sizes leave the factors alone, as
        // the division would have no useful result.
        if (dc->map_mode == 7 /* MM_ISOTROPIC */) {
            const double x = std::abs(dc->pixel_width), y = std::abs(dc->pixel_height);
            if (x > 0 && y > 0 && std::isfinite(x) && std::isfinite(y)) {
                step.isotropicX = float(std::min(x, y) / x);
                step.isotropicY = float(std::min(x, y) / y);
            }
        }
        step.background = colour(dc->bgcolor);
        step.opaque = dc->bgmode == OPAQUE;
    }
    return &step;
}

// Counts `count` more points kept; past the budget the drawing is refused.
bool keepPoints(wmfAPI* api, std::size_t count)
{
    Recorder& r = recorder(api);
    // The total runs over the whole play and is raised before the test, so the shape that crosses
    // the limit is already turned away.
    r.points += count;
    if (r.points > MaxStoredPoints && r.drawing) {
        r.drawing->tooComplex = true;
        return false;
    }
    return true;
}

void noop(wmfAPI*) {}

// Play starts after libwmf has made its default font: the records' fonts count from here.
void beginPlay(wmfAPI* api)
{
    // fontMap then gives 1 to the first font a record makes, which characterHeight reads as entry
    // 0 of its list.
    recorder(api).fonts = 0;
}
void noFlood(wmfAPI*, wmfFlood_t*) {}
void noUserData(wmfAPI*, wmfUserData_t*) {}

void drawPixel(wmfAPI* api, wmfDrawPixel_t* p)
{
    if (Step* s = addStep(api, p->dc, Op::Pixel)) {
        // The pixel becomes a box from its point to that point plus one logical pixel's size in
        // device units.
        s->points = {{point(p->pt), Point{float(p->pt.x + p->pixel_width), float(p->pt.y + p->pixel_height)}}};
        s->colour = colour(p->color);
    }
}

// Pie, chord and arc share this layout: the first list holds the corners of the ellipse's box, the
// second the start and end points.
void drawArcLike(wmfAPI* api, wmfDrawArc_t* a, Op op)
{
    if (Step* s = addStep(api, a->dc, op))
        s->points = {{point(a->TL), point(a->BR)}, {point(a->start), point(a->end)}};
}

void drawPie(wmfAPI* api, wmfDrawArc_t* a) { drawArcLike(api, a, Op::Pie); }
void drawChord(wmfAPI* api, wmfDrawArc_t* a) { drawArcLike(api, a, Op::Chord); }
void drawArc(wmfAPI* api, wmfDrawArc_t* a) { drawArcLike(api, a, Op::Arc); }
// libwmf leaves an ellipse's start and end unset.
void drawEllipse(wmfAPI* api, wmfDrawArc_t* a)
{
    if (Step* s = addStep(api, a->dc, Op::Ellipse))
        s->points = {{point(a->TL), point(a->BR)}};
}

void drawLine(wmfAPI* api, wmfDrawLine_t* l)
{
    if (Step* s = addStep(api, l->dc, Op::Line))
        s->points = {{point(l->from), point(l->to)}};
}

void polyPoints(wmfAPI* api, wmfPolyLine_t* p, Op op)
{
    // The budget is asked before anything is copied, so a refused shape costs no memory for
    // points.
    if (!p->pt || !keepPoints(api, p->count))
        return;
    if (Step* s = addStep(api, p->dc, op)) {
        std::vector<Point> points;
        points.reserve(p->count);
        for (unsigned i = 0; i < p->count; ++i)
            points.push_back(point(p->pt[i]));
        s->points.push_back(std::move(points));
    }
}

void polyLine(wmfAPI* api, wmfPolyLine_t* p) { polyPoints(api, p, Op::PolyLine); }
void drawPolygon(wmfAPI* api, wmfPolyLine_t* p) { polyPoints(api, p, Op::Polygon); }

void drawPolyPolygon(wmfAPI* api, wmfPolyPoly_t* p)
{
    if (!p->pt || !p->count)
        return;
    // All polygons are counted together and accepted or refused as one shape.
    std::size_t total = 0;
    for (unsigned i = 0; i < p->npoly; ++i)
        total += p->count[i];
    if (!keepPoints(api, total))
        return;
    if (Step* s = addStep(api, p->dc, Op::PolyPolygon)) {
        for (unsigned i = 0; i < p->npoly; ++i) {
            std::vector<Point> points;
            // A polygon without points still gets an empty list, which keeps the lists in step
            // with the record's polygons.
            if (p->pt[i]) {
                for (unsigned j = 0; j < p->count[i]; ++j)
                    points.push_back(point(p->pt[i][j]));
            }
            s->points.push_back(std::move(points));
        }
    }
}

void drawRectangle(wmfAPI* api, wmfDrawRectangle_t* r)
{
    if (Step* s = addStep(api, r->dc, Op::Rectangle)) {
        s->points = {{point(r->TL), point(r->BR)}};
        s->corner = Point{r->width, r->height};
    }
}

// PatBlt: fills with the brush, or with black or white.
void ropDraw(wmfAPI* api, wmfROP_Draw_t* r)
{
    Step* s = addStep(api, r->dc, Op::FillRects);
    if (!s)
        return;
    s->points = {{point(r->TL), point(r->BR)}};
    // The step came with the device context's brush. Black and white replace it, the operation
    // that leaves the target alone turns it off, and any other keeps it.
    if (r->ROP == BLACKNESS || r->ROP == WHITENESS) {
        s->brush.style = BS_SOLID;
        const std::uint8_t v = r->ROP == BLACKNESS ? 0 : 255;
        s->brush.colour = Colour{v, v, v};
    } else if (r->ROP == 0x00AA0029 /* D: leave as is */) {
        s->brush.style = BS_NULL;
    }
}

// `data` holds a number, not an address: bmpRead stores the bitmap's place counted from 1, so that
// null can mean none. A stored 1 gives index 0, and null gives -1, which bmpDraw turns down.
int bitmapIndex(const wmfBMP& bmp)
{
    return int(reinterpret_cast<std::intptr_t>(bmp.data)) - 1;
}

void bmpDraw(wmfAPI* api, wmfBMP_Draw_t* b)
{
    const int index = bitmapIndex(b->bmp);
    Recorder& r = recorder(api);
    if (!r.drawing || index < 0 || index >= int(r.drawing->bitmaps.size()))
        return;
    if (Step* s = addStep(api, b->dc, Op::Bitmap)) {
        s->bitmap = index;
        s->points = {{point(b->pt)}};
        s->cropX = b->crop.x;
        s->cropY = b->crop.y;
        s->cropW = b->crop.w;
        s->cropH = b->crop.h;
        // The size drawn is the cropped part times the size of one pixel: 40 columns at 0.5 come
        // out 20 wide.
        s->size = Point{float(b->crop.w * b->pixel_width), float(b->crop.h * b->pixel_height)};
    }
}

// Reads four bytes, lowest first, whatever the machine's own byte order. Each is widened to
// unsigned before its shift, so a high top byte does not overflow a signed int. The caller makes
// sure that four bytes are there.
std::int32_t readInt32(const unsigned char* p)
{
    return std::int32_t(std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24);
}

// Keeps the record's device-independent bitmap; Qt's decoder reads it when drawing.
void bmpRead(wmfAPI* api, wmfBMP_Read_t* b)
{
    // Cleared first, so every early return below leaves a bitmap that bmpDraw passes over.
    b->bmp.data = nullptr;
    b->bmp.width = 0;
    b->bmp.height = 0;
    Recorder& r = recorder(api);
    if (!r.drawing || !b->buffer || b->length < 12)
        return;
    // Wide enough to turn the lowest 32-bit height positive and to multiply the two sides without
    // overflow.
    long long width = 0, height = 0;
    const std::uint32_t headerSize = std::uint32_t(readInt32(b->buffer));
    // The short header has 16-bit sides at bytes 4 and 6; the longer ones have 32-bit sides at
    // bytes 4 and 8. Any other header size is passed over.
    if (headerSize == 12) {
        width = b->buffer[4] | b->buffer[5] << 8;
        height = b->buffer[6] | b->buffer[7] << 8;
    } else if (headerSize >= 40 && b->length >= 40) {
        width = readInt32(b->buffer + 4);
        height = readInt32(b->buffer + 8);
        // A negative height marks rows stored from the top down; only the number of rows matters
        // here.
        if (height < 0)
            height = -height;
    } else {
        return;
    }
    // The sides must fit the 16-bit fields filled in below. One bitmap outside these limits is
    // just left out, whereas too many bitmaps or pixels in all refuse the whole drawing.
    if (width <= 0 || height <= 0 || width > 0xFFFF || height > 0xFFFF || width * height > MaxBitmapPixels)
        return;
    if (r.drawing->bitmaps.size() >= 4096 || r.bitmapPixels + width * height > MaxBitmapPixelsInAll) {
        r.drawing->tooComplex = true;
        return;
    }
    r.bitmapPixels += width * height;
    Bitmap& bitmap = r.drawing->bitmaps.emplace_back();
    bitmap.file.reserve(BmpFileHeaderSize + std::size_t(b->length));
    // Room for a BMP file header, left zero here, with the record's bitmap copied in right behind
    // it.
    bitmap.file.assign(BmpFileHeaderSize, 0);
    bitmap.file.insert(bitmap.file.end(), b->buffer, b->buffer + b->length);
    bitmap.width = int(width);
    bitmap.height = int(height);
    b->bmp.width = std::uint16_t(width);
    b->bmp.height = std::uint16_t(height);
    // The size after adding is the new bitmap's place counted from 1, which bitmapIndex turns back
    // into an index.
    b->bmp.data = reinterpret_cast<void*>(std::intptr_t(r.drawing->bitmaps.size()));
}

void bmpFree(wmfAPI*, wmfBMP* bmp)
{
    // There is nothing to free: `data` is only a number, and the bitmap itself belongs to the
    // drawing.
    bmp->data = nullptr;
}

float stringWidth(wmfAPI* api, wmfFont* font, char* text);

bool characterHeight(wmfAPI* api, const wmfFont* font)
{
    // fontMap stored the font's number, counted from 1. A font without a number, a missing list or
    // a number past its end all give false, which means the height is that of the cell.
    const std::intptr_t index = reinterpret_cast<std::intptr_t>(font->user_data) - 1;
    const std::vector<bool>* heights = recorder(api).characterHeight;
    return heights && index >= 0 && std::size_t(index) < heights->size() && (*heights)[std::size_t(index)];
}

void drawText(wmfAPI* api, wmfDrawText_t* t)
{
    if (!t->str || !t->dc)
        return;
    Step* s = addStep(api, t->dc, Op::Text);
    if (!s)
        return;
    s->text = t->str;
    s->colour = colour(t->dc->textcolor);
    s->fontHeight = t->font_height;
    s->fontRatio = t->font_ratio;
    const wmfFont* font = t->dc->font;
    if (font) {
        if (font->lfFaceName)
            s->face = font->lfFaceName;
        s->weight = font->lfWeight;
        s->italic = font->lfItalic;
        s->underline = font->lfUnderline;
        s->strikeOut = font->lfStrikeOut;
        s->escapement = font->lfEscapement;
        s->characterHeight = characterHeight(api, font);
    }
    // libwmf moves the point by its own guess at the font's ascent and the text's width;
    // that is undone here, and the renderer aligns the text by the real font's measures.
    const double theta = -double(s->escapement) / 10 * M_PI / 180;
    const double c = std::cos(theta), sn = std::sin(theta), h = t->font_height;
    const int align = t->dc->textalign;
    double x = t->pt.x, y = t->pt.y;
    // libwmf's test for the baseline also takes in TA_BOTTOM, so only TA_TOP was moved.
    s->verticalAlign = (align & TA_BASELINE) == TA_BASELINE ? TA_BASELINE : (align & TA_BOTTOM) ? TA_BOTTOM : TA_TOP;
    // Goes back by one font height along the turned vertical. At height 20, level text moves up by
    // 20; at an escapement of 900 the cosine is 0 and the sine -1, so it moves left by 20 instead.
    if (s->verticalAlign == TA_TOP) {
        x += h * sn;
        y -= h * c;
    }
    // A single character is placed by its own cell, which libwmf already knows.
    if (std::strlen(t->str) > 1 && (align & TA_CENTER)) {
        // stringWidth answers for a height of one, so the width is scaled by the font's height and
        // ratio. It has to be the same function libwmf was given, or the shift undone here would
        // not match the one made.
        const double width = stringWidth(api, t->dc->font, t->str) * h * t->font_ratio;
        const double back = (align & TA_CENTER) == TA_CENTER ? width / 2 : width;
        // Moves along the line of text: for a level text 60 wide, 30 to the right when centred and
        // the full 60 when aligned right.
        x += back * c;
        y += back * sn;
        s->horizontalAlign = (align & TA_CENTER) == TA_CENTER ? TA_CENTER : TA_RIGHT;
    }
    s->points = {{Point{float(x), float(y)}}};
}

void rects(wmfAPI* api, wmfPolyRectangle_t* p, Op op)
{
    // Each rectangle counts as two points against the budget.
    if (!p->TL || !p->BR || !keepPoints(api, 2 * std::size_t(p->count)))
        return;
    Step* s = addStep(api, p->dc, op);
    if (!s)
        return;
    // One flat list: rectangle i has its corners at 2i and 2i + 1, so readers must take them in
    // pairs.
    std::vector<Point> corners;
    for (unsigned i = 0; i < p->count; ++i) {
        corners.push_back(point(p->TL[i]));
        corners.push_back(point(p->BR[i]));
    }
    s->points.push_back(std::move(corners));
    s->frameWidth = p->width;
    s->frameHeight = p->height;
}

void regionFrame(wmfAPI* api, wmfPolyRectangle_t* p) { rects(api, p, Op::FrameRects); }
void regionPaint(wmfAPI* api, wmfPolyRectangle_t* p) { rects(api, p, Op::FillRects); }
// Clipping is recorded as a step among the drawing steps, which keeps its place in their order.
void regionClip(wmfAPI* api, wmfPolyRectangle_t* p) { rects(api, p, Op::ClipRects); }

// Numbers each font as it is created, so that a text step finds its font's height sign.
void fontMap(wmfAPI* api, wmfFont* font)
{
    Recorder& r = recorder(api);
    // Raised before it is stored, so a number is never null. The numbers follow the order of
    // creation, and the list of height signs must be in that same order.
    font->user_data = reinterpret_cast<void*>(std::intptr_t(++r.fonts));
}

// Width of the text at a height of one, for libwmf's placing of aligned text and its extent.
float stringWidth(wmfAPI* api, wmfFont* font, char* text)
{
    if (!text)
        return 0;
    const Recorder& r = recorder(api);
    // With no font or nothing to measure by, each byte is taken as 0.55 of the height: 10 bytes
    // give 5.5.
    if (!font || !r.measure || !*r.measure)
        return 0.55f * float(std::strlen(text));
    TextFont query;
    if (font->lfFaceName)
        query.face = font->lfFaceName;
    query.weight = font->lfWeight;
    query.italic = font->lfItalic;
    // Decides whether the width is counted in character heights or cell heights, so it must agree
    // with what drawText puts in the step.
    query.characterHeight = characterHeight(api, font);
    return float((*r.measure)(query, text));
}

} // namespace

// Hands libwmf the callbacks that record into the Recorder. Both tables come from the api's own
// allocator and so belong to it. device_data is not set here, yet the callbacks depend on it.
void installDevice(wmfAPI* api)
{
    auto* functions = static_cast<wmfFunctionReference*>(wmf_malloc(api, sizeof(wmfFunctionReference)));
    auto* fonts = static_cast<wmfFontData*>(wmf_malloc(api, sizeof(wmfFontData)));
    // Neither table is attached unless both could be made, so on failure the api's pointers stay
    // as they were.
    if (!functions || !fonts)
        return;
    // Entries not named below are null rather than leftover memory.
    std::memset(functions, 0, sizeof(*functions));
    functions->device_open = noop;
    functions->device_close = noop;
    functions->device_begin = beginPlay;
    functions->device_end = noop;
    functions->flood_interior = noFlood;
    functions->flood_exterior = noFlood;
    functions->draw_pixel = drawPixel;
    functions->draw_pie = drawPie;
    functions->draw_chord = drawChord;
    functions->draw_arc = drawArc;
    functions->draw_ellipse = drawEllipse;
    functions->draw_line = drawLine;
    functions->poly_line = polyLine;
    functions->draw_polygon = drawPolygon;
    functions->draw_polypolygon = drawPolyPolygon;
    functions->draw_rectangle = drawRectangle;
    functions->rop_draw = ropDraw;
    functions->bmp_draw = bmpDraw;
    functions->bmp_read = bmpRead;
    functions->bmp_free = bmpFree;
    functions->draw_text = drawText;
    functions->udata_init = noUserData;
    functions->udata_copy = noUserData;
    functions->udata_set = noUserData;
    functions->udata_free = noUserData;
    functions->region_frame = regionFrame;
    functions->region_paint = regionPaint;
    functions->region_clip = regionClip;
    api->function_reference = functions;

    fonts->map = fontMap;
    // The same measure serves libwmf's own placing of text and the undoing of it in drawText.
    fonts->stringwidth = stringWidth;
    fonts->user_data = nullptr;
    api->font_data = fonts;
}

} // namespace Glimmerwick::Wmf
