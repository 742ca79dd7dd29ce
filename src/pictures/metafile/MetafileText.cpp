/*
 * Chooses the font for a metafile's text, measures text in it and lays a text step out for
 * drawing. Measuring and layout both go through textFont at 100 pixels, so widths used while
 * recording agree with the fonts used while drawing. The layout works in that 100-pixel space, and
 * its transform brings the result to the step's size, angle and place.
 */
#include "pictures/metafile/MetafileText.h"

#include <QFontDatabase>
#include <QFontInfo>

namespace Glimmerwick::MetafileText {

namespace {

constexpr int TA_TOP = 0, TA_RIGHT = 2, TA_CENTER = 6, TA_BOTTOM = 8;
constexpr int FF_ROMAN = 0x10, FF_MODERN = 0x30, FF_SCRIPT = 0x40;

QString familyOf(int pitchAndFamily)
{
    // The family is in the high four bits and the pitch in the low ones: 0x12 masks to 0x10, a
    // serif face.
    switch (pitchAndFamily & 0xF0) {
    case FF_ROMAN: return QStringLiteral("serif");
    case FF_MODERN: return QStringLiteral("monospace");
    case FF_SCRIPT: return QStringLiteral("cursive");
    default: return QStringLiteral("sans-serif");
    }
}

// Whether the system draws the face with a font of symbols in place of letters.
bool standsInWithSymbols(const QString& face)
{
    thread_local std::map<QString, bool> known;
    const auto found = known.find(face);
    if (found != known.end())
        return found->second;
    if (known.size() >= 256)  // a file of many made-up faces keeps no more than these
        known.clear();
    // QFontInfo names the family the system really matched, which may differ from the face asked
    // for; that one's writing systems are looked at.
    QFont font(face);
    const QString family = QFontInfo(font).family();
    const bool symbols = QFontDatabase::writingSystems(family).contains(QFontDatabase::Symbol);
    known.emplace(face, symbols);
    return symbols;
}

} // namespace

QFont textFont(const TextFont& f)
{
    QFont font;
    // Tested first, so that a symbol face whose text is already in Unicode is not looked up by its
    // own name.
    if (f.ownTable)
        font.setFamilies(f.face.compare(QLatin1String("Wingdings"), Qt::CaseInsensitive) == 0
                             ? QStringList{QStringLiteral("DejaVu Sans")}
                             : QStringList{QStringLiteral("Liberation Serif"), QStringLiteral("DejaVu Serif")});
    else if (f.face.isEmpty() || standsInWithSymbols(f.face))
        font.setFamilies({familyOf(f.pitchAndFamily)});
    else
        font.setFamilies({f.face});
    font.setPixelSize(100);
    font.setWeight(QFont::Weight(f.weight > 0 && f.weight <= 1000 ? f.weight : 400));
    font.setItalic(f.italic);
    return font;
}

double TextMeasurer::operator()(const TextFont& f, const QString& text)
{
    // characterHeight is left out of the key because textFont does not use it; it only changes the
    // divisor below.
    const auto key = std::make_tuple(f.face, f.weight, f.italic, f.ownTable, f.pitchAndFamily);
    auto found = m_metrics->find(key);
    if (found == m_metrics->end())
        found = m_metrics->emplace(key, QFontMetricsF(textFont(f))).first;
    const QFontMetricsF& metrics = found->second;
    // The width is divided by the height the file's font height stands for: an advance of 250 in a
    // cell 125 high gives 2 by the cell, but 2.5 by the characters.
    const double height = f.characterHeight ? 100 : qMax(metrics.height(), 1.0);
    return metrics.horizontalAdvance(text) / height;
}

TextLayout::TextLayout(const Wmf::Step& step)
    : font(textFont(TextFont{step.face, step.weight, step.italic, step.characterHeight, step.ownTable, step.pitchAndFamily}))
{
    valid = !step.text.isEmpty() && step.fontHeight > 0 && step.fontHeight <= 1e6 && !step.points.empty() && !step.points[0].empty();
    if (!valid)
        return;
    font.setUnderline(step.underline);
    font.setStrikeOut(step.strikeOut);
    text = step.text;
    const QFontMetricsF metrics(font);
    // The pixel size that gives the wanted height. If the cell is 125 high at 100 pixels, a cell
    // height of 50 needs an em of 40.
    const double em = step.characterHeight ? step.fontHeight : step.fontHeight * 100 / qMax(metrics.height(), 1.0);
    // One place for each character and a last one for the end of the text; with any other count
    // the font's advances are used.
    const bool own = step.advances.size() == size_t(text.size()) + 1;
    // The text's own advances are in device units; the layout is in the font's.
    const double toFont = 100 / em;
    const double advance = own ? step.advances.back().x * toFont : metrics.horizontalAdvance(text);
    const double x = step.horizontalAlign == TA_CENTER ? -advance / 2 : step.horizontalAlign == TA_RIGHT ? -advance : 0;
    const double y = step.verticalAlign == TA_TOP ? metrics.ascent() : step.verticalAlign == TA_BOTTOM ? -metrics.descent() : 0;
    baseline = QPointF(x, y);
    box = QRectF(x, y - metrics.ascent(), advance, metrics.height());
    if (own) {
        places.reserve(size_t(text.size()));
        for (qsizetype i = 0; i < text.size(); ++i)
            places.push_back(baseline + QPointF(step.advances[size_t(i)].x, step.advances[size_t(i)].y) * toFont);
    }
    // Points are scaled first, then turned, then moved to the text's point. The escapement is in
    // tenths of a degree anticlockwise, hence the minus with y pointing down.
    transform.translate(step.points[0][0].x, step.points[0][0].y);
    transform.rotate(-step.escapement / 10.0);
    transform.scale(em / 100, em / 100);
}

} // namespace Glimmerwick::MetafileText
