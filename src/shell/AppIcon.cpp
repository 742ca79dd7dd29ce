/*
 * Paints a candle on a grid of 32 by 32 units, scaled to the size asked for, and reduces it to a
 * fixed palette. Later shapes cover earlier ones, so the order of painting matters. The icon is
 * drawn anew for each of its sizes, not stretched from one.
 */
#include "shell/AppIcon.h"

#include <QPainter>
#include <QPainterPath>

namespace Glimmerwick {

namespace {

// The 16-colour palette of classic displays.
const QList<QRgb>& sixteenColours()
{
    // Built at the first call and shared by later ones.
    static const QList<QRgb> palette = {
        qRgb(0, 0, 0),       qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
        qRgb(0, 0, 128),     qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(192, 192, 192),
        qRgb(128, 128, 128), qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(255, 255, 0),
        qRgb(0, 0, 255),     qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255),
    };
    return palette;
}

} // namespace

QImage drawAppIcon(int size)
{
    QImage canvas(size, size, QImage::Format_RGB32);
    QPainter painter(&canvas);
    // Smoothed edges would bring in mixed colours that the palette lacks.
    painter.setRenderHint(QPainter::Antialiasing, false);
    // Dividing by 32.0 keeps the fraction: size 48 gives 1.5, so the candle's 8 by 12 units become
    // 12 by 18 pixels.
    painter.scale(size / 32.0, size / 32.0);

    painter.fillRect(QRectF(0, 0, 32, 32), QColor(0, 0, 128));
    // Sparkles around the flame.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255));
    for (const QPointF& spark : {QPointF(6, 6), QPointF(26, 8), QPointF(5, 18), QPointF(27, 20)})
        painter.drawRect(QRectF(spark.x() - 0.5, spark.y() - 1.5, 1, 3)), painter.drawRect(QRectF(spark.x() - 1.5, spark.y() - 0.5, 3, 1));
    // The flame.
    QPainterPath flame;
    flame.moveTo(16, 2);
    flame.cubicTo(21, 8, 21, 13, 16, 15);
    flame.cubicTo(11, 13, 11, 8, 16, 2);
    painter.setBrush(QColor(255, 255, 0));
    painter.drawPath(flame);
    painter.setBrush(QColor(255, 0, 0));
    painter.drawEllipse(QRectF(14.5, 9, 3, 5));
    // Wick and candle.
    painter.setBrush(QColor(0, 0, 0));
    painter.drawRect(QRectF(15.5, 14, 1, 3));
    painter.setBrush(QColor(255, 255, 255));
    painter.drawRect(QRectF(12, 17, 8, 12));
    painter.setBrush(QColor(192, 192, 192));
    // Shades the right-hand 3 of the body's 8 units, so it must follow the white.
    painter.drawRect(QRectF(17, 17, 3, 12));
    painter.setBrush(QColor(128, 0, 0));
    painter.drawRect(QRectF(8, 29, 16, 2));
    painter.end();
    // Every colour painted above is in the palette, so the conversion keeps each as it is.
    return canvas.convertToFormat(QImage::Format_Indexed8, sixteenColours(), Qt::ThresholdDither);
}

QIcon appIcon()
{
    QIcon icon;
    // QPixmap needs the application object to exist before this runs.
    for (int size : {16, 32, 48, 64, 128, 256})
        icon.addPixmap(QPixmap::fromImage(drawAppIcon(size)));
    return icon;
}

} // namespace Glimmerwick
