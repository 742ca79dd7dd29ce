#pragma once

#include "pictures/metafile/MetafileDrawing.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QTransform>

#include <map>
#include <memory>
#include <tuple>

namespace Glimmerwick::MetafileText {

// A font as a text record asks for it.
struct TextFont {
    QString face;
    int weight = 400;
    bool italic = false;
    bool characterHeight = false;  // the height is that of the characters, not the cell
    bool ownTable = false;         // the text was read by a symbol font's own table
    int pitchAndFamily = 0;
};

// The font a text is drawn in, at 100 pixels. A text read by a symbol font's table is in
// Unicode and is drawn in a font that has those characters; a face the system stands in
// for with a font of symbols is replaced by one of its family (serif, sans serif, fixed).
QFont textFont(const TextFont& f);

// Measures texts by the fonts they will be drawn in, keeping each font's measures.
class TextMeasurer {
public:
    // The width of the text, in units of the font's height.
    double operator()(const TextFont& f, const QString& text);

private:
    std::shared_ptr<std::map<std::tuple<QString, int, bool, bool, int>, QFontMetricsF>> m_metrics =
        std::make_shared<std::map<std::tuple<QString, int, bool, bool, int>, QFontMetricsF>>();
};

// A text step in its font at a size of 100 pixels, placed by `transform`: the font's height
// is the cell's (ascent and descent together) when positive in the file, else the characters'.
struct TextLayout {
    explicit TextLayout(const Wmf::Step& step);

    bool valid = false;
    QFont font;
    QString text;
    QPointF baseline;  // where the text, or its first character, starts
    QRectF box;        // the text's cells
    QTransform transform;
    // With the step's own advances: each character's place, in the font's 100-pixel units.
    std::vector<QPointF> places;
};

} // namespace Glimmerwick::MetafileText
