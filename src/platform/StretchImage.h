#pragma once

#include "platform/Picture.h"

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
    const Picture& picture() const { return m_picture; }

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    const QImage& rendering();

    Picture m_picture;
    QImage m_rendering;
    bool m_pressed = false;
};

} // namespace Glimmerwick
