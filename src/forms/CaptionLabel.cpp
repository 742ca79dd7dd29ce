#include "forms/CaptionLabel.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTextLayout>

namespace Glimmerwick {

namespace {

// The caption as drawn: each single "&" dropped, with the character after it underlined;
// "&&" gives one "&".
QString withoutAmpersands(const QString& caption, QList<QTextLayout::FormatRange>& underlines)
{
    QTextCharFormat underline;
    underline.setFontUnderline(true);
    QString text;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] != u'&') {
            text += caption[i];
        } else if (i + 1 < caption.size() && caption[i + 1] == u'&') {
            text += caption[++i];
        } else if (i + 1 < caption.size()) {
            underlines.append({int(text.size()), 1, underline});
        }
    }
    return text;
}

} // namespace

CaptionLabel::CaptionLabel(const QString& caption, QWidget* parent)
    : QWidget(parent),
      m_caption(caption)
{
    // Nothing is filled: the parent's background shows around the letters.
    setAutoFillBackground(false);
}

void CaptionLabel::setCaption(const QString& caption)
{
    m_caption = caption;
    update();
}

void CaptionLabel::setForeColor(const QColor& colour)
{
    m_foreColor = colour;
    update();
}

void CaptionLabel::paintEvent(QPaintEvent*)
{
    QList<QTextLayout::FormatRange> underlines;
    QTextLayout layout(withoutAmpersands(m_caption, underlines), font(), this);
    QTextOption option(Qt::AlignHCenter);
    // Lines break between words; only a word too wide for a line on its own is split.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.setFormats(underlines);
    layout.beginLayout();
    // Lines that would start below the label are never laid out.
    for (qreal top = 0; top < height();) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width());
        line.setPosition(QPointF(0, top));
        top += line.height();
    }
    layout.endLayout();

    QPainter painter(this);
    painter.setClipRect(rect());
    painter.setPen(m_foreColor);
    layout.draw(&painter, QPointF(0, 0));
}

void CaptionLabel::mousePressEvent(QMouseEvent* event)
{
    m_click.press(event);
    event->accept();
}

void CaptionLabel::mouseReleaseEvent(QMouseEvent* event)
{
    const bool click = m_click.release(event, this);
    event->accept();
    if (click)
        emit clicked();
}

} // namespace Glimmerwick
