#pragma once

#include "pictures/metafile/WmfPlayer.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QTransform>

#include <map>
#include <memory>
#include <string>
#include <tuple>

namespace Glimmerwick::MetafileText {

QFont textFont(const Wmf::TextFont& f);

// Measures texts by the fonts they will be drawn in, keeping each font's measures.
class TextMeasurer {
public:
    double operator()(const Wmf::TextFont& f, const std::string& text);

private:
    std::shared_ptr<std::map<std::tuple<std::string, int, bool>, QFontMetricsF>> m_metrics =
        std::make_shared<std::map<std::tuple<std::string, int, bool>, QFontMetricsF>>();
};

// A text step in its font at a size of 100 pixels, placed by `transform`: the font's height
// is the cell's (ascent and descent together) when positive in the file, else the characters'.
struct TextLayout {
    explicit TextLayout(const Wmf::Step& step);

    bool valid = false;
    QFont font;
    QString text;
    QPointF baseline;
    QRectF box;
    QTransform transform;
};

} // namespace Glimmerwick::MetafileText
