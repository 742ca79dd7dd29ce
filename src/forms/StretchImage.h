#pragma once

#include "forms/ClickTracker.h"

#include "pictures/Picture.h"

#include <QImage>
#include <QWidget>

namespace Glimmerwick {

// An image control with stretching on: it draws its picture at exactly its own size,
// without keeping proportions. The rendering is kept until the size or the picture changes.
class StretchImage : public QWidget {
    Q_OBJECT

public:
    explicit StretchImage(QWidget* parent);

    void setPicture(const Picture& picture);
    // The same, with the picture already rendered at the control's present size, or with
    // why it could not be.
    void setPicture(const Picture& picture, const Result<QImage>& rendering);
    const Picture& picture() const { return m_picture; }

    // The picture as drawn at the control's present size (made now if not yet made); null
    // when it cannot be drawn, and the control then draws nothing.
    const QImage& rendering();
    // Why the rendering is null; empty when there is one, or no picture.
    const QString& renderingFailure() const { return m_failure; }

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void markOpaque();

    Picture m_picture;
    QImage m_rendering;
    QString m_failure;
    QSize m_renderedSize;  // the size m_rendering was made for; invalid when none is made
    ClickTracker m_click;
};

} // namespace Glimmerwick
