#include "pictures/metafile/MetafileText.h"

namespace Glimmerwick::MetafileText {

namespace {

constexpr int TA_TOP = 0, TA_RIGHT = 2, TA_CENTER = 6, TA_BOTTOM = 8;

} // namespace

QFont textFont(const Wmf::TextFont& f)
{
    QFont font(QString::fromStdString(f.face));
    font.setPixelSize(100);
    font.setWeight(QFont::Weight(f.weight > 0 && f.weight <= 1000 ? f.weight : 400));
    font.setItalic(f.italic);
    return font;
}

double TextMeasurer::operator()(const Wmf::TextFont& f, const std::string& text)
{
    const auto key = std::make_tuple(f.face, f.weight, f.italic);
    auto found = m_metrics->find(key);
    if (found == m_metrics->end())
        found = m_metrics->emplace(key, QFontMetricsF(textFont(f))).first;
    const QFontMetricsF& metrics = found->second;
    const double height = f.characterHeight ? 100 : qMax(metrics.height(), 1.0);
    return metrics.horizontalAdvance(QString::fromLatin1(text.data(), qsizetype(text.size()))) / height;
}

TextLayout::TextLayout(const Wmf::Step& step)
    : font(textFont(Wmf::TextFont{step.face, step.weight, step.italic, step.characterHeight}))
{
    valid = !step.text.empty() && step.fontHeight > 0 && step.fontHeight <= 1e6 && !step.points.empty() && !step.points[0].empty();
    if (!valid)
        return;
    font.setUnderline(step.underline);
    font.setStrikeOut(step.strikeOut);
    text = QString::fromLatin1(step.text.data(), qsizetype(step.text.size()));
    const QFontMetricsF metrics(font);
    const double em = step.characterHeight ? step.fontHeight : step.fontHeight * 100 / qMax(metrics.height(), 1.0);
    const double advance = metrics.horizontalAdvance(text);
    const double x = step.horizontalAlign == TA_CENTER ? -advance / 2 : step.horizontalAlign == TA_RIGHT ? -advance : 0;
    const double y = step.verticalAlign == TA_TOP ? metrics.ascent() : step.verticalAlign == TA_BOTTOM ? -metrics.descent() : 0;
    baseline = QPointF(x, y);
    box = QRectF(x, y - metrics.ascent(), advance, metrics.height());
    transform.translate(step.points[0][0].x, step.points[0][0].y);
    transform.rotate(-step.escapement / 10.0);
    transform.scale(em / 100, em / 100);
}

} // namespace Glimmerwick::MetafileText
