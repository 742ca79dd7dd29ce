/*
 * Reads a TextOut or ExtTextOut record into a text step and moves the current position when the
 * alignment asks for it. The two layouts are first brought to one set of values, then the bytes
 * are decoded and the advances worked out in logical units. The current position is moved before
 * the step is asked for, so later text lands right even if this one is not kept. The step gets
 * device sizes, while the state stays logical.
 */
#include "pictures/metafile/MetafileTextRecord.h"

#include "pictures/metafile/MetafileCharset.h"

#include <cmath>

namespace Glimmerwick::Wmf {

bool textRecord(const Record& r, Canvas& canvas, MetafileText::TextMeasurer& measure, bool extended)
{
    State& state = canvas.device().state();
    int x = 0, y = 0, options = 0;
    qsizetype length = 0, textAt = 0;
    QRect rect;
    if (extended) {
        if (r.count() < 4)
            return false;
        y = r.s16(0);
        x = r.s16(1);
        length = r.word(2);
        options = r.word(3);
        textAt = 4;
        if (options & (ETO_OPAQUE | ETO_CLIPPED)) {
            if (r.count() < 8)
                return false;
            // Made from two points, so right() and bottom() later give back the record's own
            // values.
            rect = QRect(QPoint(r.s16(4), r.s16(5)), QPoint(r.s16(6), r.s16(7)));
            textAt = 8;
        }
    } else {
        length = r.word(0);
        textAt = 1;
    }
    // The text is padded to whole words: 5 bytes take 3. In a plain record y and x come after it,
    // hence the 2 more words asked for below.
    const qsizetype textWords = (length + 1) / 2;
    if (r.count() < textAt + textWords + (extended ? 0 : 2))
        return false;
    if (!extended) {
        y = r.s16(textAt + textWords);
        x = r.s16(textAt + textWords + 1);
    }
    const bool updateCp = state.textAlign & TA_UPDATECP;
    // The record's own position is ignored in favour of the current one.
    if (updateCp) {
        x = int(std::lround(state.x));
        y = int(std::lround(state.y));
    }
    if (options & ETO_GLYPH_INDEX)
        return true;  // glyphs of a font this device does not have
    const Font& font = state.font;
    std::vector<int> firstByte;
    const QByteArray bytes = r.bytesAt(textAt, length);
    const QString characters = MetafileCharset::decode(bytes, font.charset, font.face, &firstByte);

    // The text's own advances, when the record holds them: one for each byte, or a pair
    // (across, then up) with ETO_PDY.
    const qsizetype dxAt = textAt + textWords;
    const bool pairs = options & ETO_PDY;
    const bool ownAdvances = extended && length > 0 && r.count() >= dxAt + length * (pairs ? 2 : 1);
    const Mapping& m = canvas.device().mapping();
    const double ax = std::abs(m.sx), ay = std::abs(m.sy);
    std::vector<Point> advances;
    double advance = 0;  // logical
    if (ownAdvances) {
        // Running sums, so entry i is where byte i starts and the last is the end of the text.
        // Characters may take several bytes: with advances 10, 0 and 8 and characters starting at
        // bytes 0 and 2, the places are 0, 10 and 18.
        std::vector<double> byteX(size_t(length) + 1), byteY(size_t(length) + 1);
        for (qsizetype i = 0; i < length; ++i) {
            byteX[size_t(i) + 1] = byteX[size_t(i)] + r.s16(dxAt + (pairs ? 2 * i : i));
            // The record counts upwards and the step downwards, hence the subtraction.
            byteY[size_t(i) + 1] = byteY[size_t(i)] - (pairs ? r.s16(dxAt + 2 * i + 1) : 0);
        }
        advances.reserve(firstByte.size() + 1);
        for (int first : firstByte)
            advances.push_back(Point{float(byteX[size_t(first)] * ax), float(byteY[size_t(first)] * ay)});
        advances.push_back(Point{float(byteX.back() * ax), float(byteY.back() * ay)});
        // Kept in logical units for the current position; only the places in the step are scaled
        // by the mapping.
        advance = byteX.back();
    } else if (state.charExtra != 0 && !characters.isEmpty()) {
        // Spacing of its own after each character: each at its font's advance and the extra.
        const MetafileText::TextFont measured{font.face, font.weight, font.italic, font.height < 0,
                                              MetafileCharset::hasOwnTable(font.charset, font.face), font.pitchAndFamily};
        advances.reserve(size_t(characters.size()) + 1);
        for (qsizetype i = 0; i < characters.size(); ++i) {
            advances.push_back(Point{float(advance * ax), 0});
            advance += measure(measured, characters.mid(i, 1)) * std::abs(font.height) + state.charExtra;
        }
        advances.push_back(Point{float(advance * ax), 0});
    } else if (updateCp && !characters.isEmpty()) {
        const MetafileText::TextFont measured{font.face, font.weight, font.italic, font.height < 0,
                                              MetafileCharset::hasOwnTable(font.charset, font.face), font.pitchAndFamily};
        // Without advances of its own the text is measured here only because the current position
        // needs its width.
        advance = measure(measured, characters) * std::abs(font.height);
    }
    if (updateCp) {
        // TA_RIGHT is one of the bits of TA_CENTER, so the masked value is compared whole.
        // Left-aligned text moves the position on by its width, right-aligned text moves it back,
        // and centred text leaves it.
        const int horizontal = state.textAlign & TA_CENTER;
        if (horizontal == TA_RIGHT)
            state.x = x - advance;
        else if (horizontal != TA_CENTER)
            state.x = x + advance;
    }

    Step* step = canvas.add(Op::Text);
    if (!step)
        return true;
    step->text = characters;
    step->advances = std::move(advances);
    step->colour = state.text;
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
    const int align = state.textAlign;
    // TA_BASELINE includes the bit of TA_BOTTOM and so has to be tested first, and in full; the
    // same goes for TA_CENTER and TA_RIGHT.
    step->verticalAlign = (align & TA_BASELINE) == TA_BASELINE ? TA_BASELINE : (align & TA_BOTTOM) ? TA_BOTTOM : 0;
    step->horizontalAlign = (align & TA_CENTER) == TA_CENTER ? TA_CENTER : (align & TA_RIGHT) ? TA_RIGHT : 0;
    step->points = {{canvas.map(x, y)}};
    step->opaqueRect = options & ETO_OPAQUE;
    step->clipRect = options & ETO_CLIPPED;
    if (step->opaqueRect || step->clipRect) {
        // The rectangle is the second point list, after the text's own point. Only an opaque one
        // paints, so only that one extends the canvas.
        step->points.push_back({canvas.map(rect.left(), rect.top()), canvas.map(rect.right(), rect.bottom())});
        if (step->opaqueRect)
            for (const Point& p : step->points[1])
                canvas.extend(p, 0);
    }
    return true;
}

} // namespace Glimmerwick::Wmf
