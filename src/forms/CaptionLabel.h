#pragma once

#include "forms/ClickTracker.h"

#include <QColor>
#include <QString>
#include <QWidget>

namespace Glimmerwick {

// A label with a transparent background: its caption is drawn in lines centred between
// its left and right edges from its top edge down, broken between words where a line
// would be too wide, and cut off at its edges. An "&" underlines the next character and
// is not drawn; "&&" draws one "&".
class CaptionLabel : public QWidget {
    Q_OBJECT

public:
    explicit CaptionLabel(const QString& caption, QWidget* parent);

    void setCaption(const QString& caption);
    const QString& caption() const { return m_caption; }
    void setForeColor(const QColor& colour);
    const QColor& foreColor() const { return m_foreColor; }

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString m_caption;
    QColor m_foreColor = Qt::black;
    ClickTracker m_click;
};

} // namespace Glimmerwick
