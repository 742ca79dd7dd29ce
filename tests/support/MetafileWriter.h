#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QVector>

namespace Glimmerwick::Testing {

// Builds small Windows metafiles record by record, for tests and seed files.
class MetafileWriter {
public:
    // A placeable metafile whose header frame is `frame` in units of 1/`unitsPerInch` inch;
    // without a frame the file is a plain metafile.
    explicit MetafileWriter(const QRect& frame = QRect(), int unitsPerInch = 1440);

    void setWindow(const QRect& window);
    int solidBrush(const QColor& colour);     // returns the new object's index
    int hatchBrush(const QColor& colour, int hatch);
    int nullBrush();
    int pen(const QColor& colour, int width, int style = 0);
    int nullPen();
    // `escapement` in tenths of a degree, anticlockwise.
    int font(int height, const QString& face = QStringLiteral("DejaVu Sans"), int charset = 0, int escapement = 0);
    int region(const QRect& r);  // one rectangle
    void select(int object);
    void remove(int object);
    void rectangle(const QRect& r);
    void ellipse(const QRect& r);
    void polygon(const QVector<QPoint>& points);
    void polyline(const QVector<QPoint>& points);
    void arc(const QRect& r, const QPoint& start, const QPoint& end);
    void pie(const QRect& r, const QPoint& start, const QPoint& end);
    void textColour(const QColor& colour);
    void transparentText();
    void text(const QPoint& at, const QByteArray& latin1);
    // ExtTextOut: `rect` is written when the options ask for it, `dx` when it is not empty
    // (pairs of across and up with ETO_PDY).
    void extText(const QPoint& at, const QByteArray& bytes, int options = 0, const QRect& rect = QRect(),
                 const QVector<int>& dx = {});
    // A 24-bit DIB stretched into `target`.
    void bitmap(const QRect& target, const QImage& image);
    // Any record, for damaged files.
    void record(quint16 function, const QVector<quint16>& words);

    QByteArray bytes() const;

    // A whole file around records made elsewhere (without the end record), for files too
    // large or too odd to make one call at a time: the placeable header when there is a
    // frame, the metafile header with its object table size and largest record, the records
    // and the end record.
    static QByteArray wrap(const QByteArray& records, int objects, quint32 largest, const QRect& frame = QRect(),
                           int unitsPerInch = 1440);

private:
    int newObject();
    static void putColour(QVector<quint16>& words, const QColor& colour);

    QRect m_frame;
    int m_unitsPerInch;
    QByteArray m_records;
    int m_objects = 0;
    QVector<bool> m_used;
    quint32 m_largest = 3;
};

} // namespace Glimmerwick::Testing
