#include "forms/StretchImage.h"

#include <QMouseEvent>
#include <QPainter>

namespace Glimmerwick {

StretchImage::StretchImage(QWidget* parent)
    : QWidget(parent)
{
}

void StretchImage::setPicture(const Picture& picture)
{
    m_picture = picture;
    m_rendering = QImage();
    m_failure.clear();
    m_renderedSize = QSize();
    markOpaque();
    update();
}

void StretchImage::setPicture(const Picture& picture, const Result<QImage>& rendering)
{
    setPicture(picture);
    if (picture.isNull())
        return;
    if (!rendering) {
        m_failure = rendering.error();
        m_renderedSize = size();
    } else if (rendering.value().isNull() || rendering.value().size() == size()) {
        m_rendering = rendering.value();
        m_renderedSize = size();
    }
    markOpaque();
}

const QImage& StretchImage::rendering()
{
    // Made once per picture and size: a picture whose file has gone draws nothing, and is
    // not read again at every repaint.
    if (!m_picture.isNull() && m_renderedSize != size()) {
        const Result<QImage> rendered = m_picture.render(size());
        m_rendering = rendered ? rendered.value() : QImage();
        m_failure = rendered ? QString() : rendered.error();
        m_renderedSize = size();
        markOpaque();
    }
    return m_rendering;
}

void StretchImage::markOpaque()
{
    // A rendering without transparency covers the control: the form behind it need not be
    // painted there first.
    const bool covers = m_renderedSize == size() && !m_rendering.isNull() && m_rendering.size() == size()
                        && !m_rendering.hasAlphaChannel();
    setAttribute(Qt::WA_OpaquePaintEvent, covers);
}

void StretchImage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    markOpaque();
}

void StretchImage::paintEvent(QPaintEvent*)
{
    if (m_picture.isNull())
        return;
    const QImage& image = rendering();
    if (image.isNull())
        return;
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), image);
}

void StretchImage::mousePressEvent(QMouseEvent* event)
{
    m_click.press(event);
}

void StretchImage::mouseReleaseEvent(QMouseEvent* event)
{
    const bool click = m_click.release(event, this);
    if (click)
        emit clicked();
}

} // namespace Glimmerwick
