/*
 * Assembles a Windows metafile in memory. Each drawing call turns its arguments into 16-bit words
 * and appends one record, while the writer tracks the two figures the file header needs, the size
 * of the object table and the largest record. Calls that create an object return its table index,
 * which the caller passes on to select or remove it. The headers and the end record are put around
 * the records only when the bytes are asked for. Parameters mostly go in reverse of the usual
 * order, so y comes before x and bottom before right.
 */
#include "support/MetafileWriter.h"

#include "support/LittleEndian.h"

#include <QBuffer>
#include <QtEndian>

namespace Glimmerwick::Testing {

namespace {

quint16 s16(int v)
{
    // Keeps the two's complement bits of a signed coordinate, so -1 is written as 0xFFFF.
    return quint16(qint16(v));
}

} // namespace

MetafileWriter::MetafileWriter(const QRect& frame, int unitsPerInch)
    : m_frame(frame), m_unitsPerInch(unitsPerInch)
{
}

void MetafileWriter::record(quint16 function, const QVector<quint16>& words)
{
    // Sizes count 16-bit words, not bytes: two for the size itself, one for the function, then the
    // parameters. A rectangle with its four parameters has size 7.
    const quint32 size = 3 + quint32(words.size());
    put32(m_records, size);
    put16(m_records, function);
    for (quint16 w : words)
        put16(m_records, w);
    // The largest size starts at 3, the size of the end record, so it holds even for a file
    // without other records.
    m_largest = qMax(m_largest, size);
}

void MetafileWriter::putColour(QVector<quint16>& words, const QColor& colour)
{
    // A colour is red, green, blue and a zero byte, in that order. Red 1, green 2, blue 3 gives
    // the words 0x0201 and 0x0003.
    words << quint16(colour.red() | colour.green() << 8) << quint16(colour.blue());
}

int MetafileWriter::newObject()
{
    // A player puts a new object in the lowest free slot, and the file never states the index, so
    // the same choice is made here. With 0, 1 and 2 in use, removing 1 makes the next object 1
    // again.
    for (int i = 0; i < m_used.size(); ++i) {
        if (!m_used[i]) {
            m_used[i] = true;
            return i;
        }
    }
    m_used.append(true);
    // The header needs the most slots ever in use at once, so this grows with the table and does
    // not shrink on removal.
    m_objects = int(m_used.size());
    return m_objects - 1;
}

void MetafileWriter::setWindow(const QRect& window)
{
    record(0x020B, {s16(window.top()), s16(window.left())});
    record(0x020C, {s16(window.height()), s16(window.width())});
}

int MetafileWriter::solidBrush(const QColor& colour)
{
    // The words are style, colour and hatch; style 0 is solid and leaves the hatch unused.
    QVector<quint16> w{0};
    putColour(w, colour);
    w << 0;
    record(0x02FC, w);
    return newObject();
}

int MetafileWriter::hatchBrush(const QColor& colour, int hatch)
{
    QVector<quint16> w{2};
    putColour(w, colour);
    w << quint16(hatch);
    record(0x02FC, w);
    return newObject();
}

int MetafileWriter::nullBrush()
{
    record(0x02FC, {1, 0, 0, 0});
    return newObject();
}

int MetafileWriter::pen(const QColor& colour, int width, int style)
{
    // The width is a point whose y is unused, hence the zero after it.
    QVector<quint16> w{quint16(style), s16(width), 0};
    putColour(w, colour);
    record(0x02FA, w);
    return newObject();
}

int MetafileWriter::nullPen()
{
    record(0x02FA, {5, 0, 0, 0, 0});
    return newObject();
}

int MetafileWriter::font(int height, const QString& face, int charset, int escapement)
{
    // The character set is the high byte of its word, after the strike-out flag; 400 is the normal
    // weight.
    QVector<quint16> w{s16(height), 0, s16(escapement), 0, 400, 0, quint16(charset << 8), 0, 0};
    // Cutting the name at 31 bytes leaves at least one zero to end it in the fixed field of 32.
    QByteArray name = face.toLatin1().left(31);
    name.resize(32, '\0');
    for (int i = 0; i < 32; i += 2)
        w << quint16(quint8(name[i]) | quint8(name[i + 1]) << 8);
    record(0x02FB, w);
    return newObject();
}

int MetafileWriter::region(const QRect& r)
{
    // QRect's right and bottom are the last pixels inside, so one is added to get the outer edge:
    // left 10 and width 5 give right() 14 and an edge of 15.
    const int left = r.left(), top = r.top(), right = r.right() + 1, bottom = r.bottom() + 1;
    // Next, type, count (two words), size, scans, largest scan, bounds, then the one scan.
    QVector<quint16> w{0, 6, 0, 0, 34, 1, 6, s16(left), s16(top), s16(right), s16(bottom)};
    w << 2 << s16(top) << s16(bottom) << s16(left) << s16(right) << 2;
    record(0x06FF, w);
    return newObject();
}

void MetafileWriter::select(int object)
{
    record(0x012D, {quint16(object)});
}

void MetafileWriter::remove(int object)
{
    record(0x01F0, {quint16(object)});
    // The slot becomes free for the next object created. An index outside the table is still
    // written as a record but changes nothing here.
    if (object >= 0 && object < m_used.size())
        m_used[object] = false;
}

void MetafileWriter::rectangle(const QRect& r)
{
    record(0x041B, {s16(r.bottom() + 1), s16(r.right() + 1), s16(r.top()), s16(r.left())});
}

void MetafileWriter::ellipse(const QRect& r)
{
    record(0x0418, {s16(r.bottom() + 1), s16(r.right() + 1), s16(r.top()), s16(r.left())});
}

void MetafileWriter::polygon(const QVector<QPoint>& points)
{
    QVector<quint16> w{quint16(points.size())};
    for (const QPoint& p : points)
        w << s16(p.x()) << s16(p.y());
    record(0x0324, w);
}

void MetafileWriter::polyline(const QVector<QPoint>& points)
{
    QVector<quint16> w{quint16(points.size())};
    for (const QPoint& p : points)
        w << s16(p.x()) << s16(p.y());
    record(0x0325, w);
}

void MetafileWriter::arc(const QRect& r, const QPoint& start, const QPoint& end)
{
    record(0x0817, {s16(end.y()), s16(end.x()), s16(start.y()), s16(start.x()),
                    s16(r.bottom() + 1), s16(r.right() + 1), s16(r.top()), s16(r.left())});
}

void MetafileWriter::pie(const QRect& r, const QPoint& start, const QPoint& end)
{
    record(0x081A, {s16(end.y()), s16(end.x()), s16(start.y()), s16(start.x()),
                    s16(r.bottom() + 1), s16(r.right() + 1), s16(r.top()), s16(r.left())});
}

void MetafileWriter::textColour(const QColor& colour)
{
    QVector<quint16> w;
    putColour(w, colour);
    record(0x0209, w);
}

void MetafileWriter::transparentText()
{
    record(0x0102, {1});
}

void MetafileWriter::text(const QPoint& at, const QByteArray& latin1)
{
    // The count is the real length; the zero that fills up an odd last word is not counted.
    QVector<quint16> w{quint16(latin1.size())};
    QByteArray padded = latin1;
    if (padded.size() % 2)
        padded.append('\0');
    for (int i = 0; i < padded.size(); i += 2)
        w << quint16(quint8(padded[i]) | quint8(padded[i + 1]) << 8);
    w << s16(at.y()) << s16(at.x());
    record(0x0521, w);
}

void MetafileWriter::extText(const QPoint& at, const QByteArray& bytes, int options, const QRect& rect, const QVector<int>& dx)
{
    QVector<quint16> w{s16(at.y()), s16(at.x()), quint16(bytes.size()), quint16(options)};
    // These bits are ETO_OPAQUE and ETO_CLIPPED, the options that use a rectangle. Without either
    // the record has none, and the string follows the options at once.
    if (options & 0x0006)
        w << s16(rect.left()) << s16(rect.top()) << s16(rect.right() + 1) << s16(rect.bottom() + 1);
    QByteArray padded = bytes;
    if (padded.size() % 2)
        padded.append('\0');
    for (int i = 0; i < padded.size(); i += 2)
        w << quint16(quint8(padded[i]) | quint8(padded[i + 1]) << 8);
    for (int d : dx)
        w << s16(d);
    record(0x0A32, w);
}

void MetafileWriter::bitmap(const QRect& target, const QImage& image)
{
    QByteArray bmp;
    QBuffer buffer(&bmp);
    buffer.open(QIODevice::WriteOnly);
    image.convertToFormat(QImage::Format_RGB888).save(&buffer, "BMP");
    // The BMP file header is 14 bytes; the info header and pixels that remain are the DIB the
    // record carries.
    const QByteArray dib = bmp.mid(14);  // without the file header
    // META_STRETCHDIB: rop, usage, source height, width, y, x, target height, width, y, x.
    QVector<quint16> w{0x0020, 0x00CC, 0, s16(image.height()), s16(image.width()), 0, 0,
                       s16(target.height()), s16(target.width()), s16(target.top()), s16(target.left())};
    QByteArray padded = dib;
    if (padded.size() % 2)
        padded.append('\0');
    for (int i = 0; i < padded.size(); i += 2)
        w << quint16(quint8(padded[i]) | quint8(padded[i + 1]) << 8);
    record(0x0F43, w);
}

QByteArray MetafileWriter::bytes() const
{
    return wrap(m_records, m_objects, m_largest, m_frame, m_unitsPerInch);
}

QByteArray MetafileWriter::wrap(const QByteArray& records, int objects, quint32 largest, const QRect& frame,
                                int unitsPerInch)
{
    QByteArray out;
    // A default QRect is not valid, which is how a plain metafile without the placeable header is
    // chosen.
    if (frame.isValid()) {
        QByteArray header;
        put32(header, 0x9AC6CDD7);
        put16(header, 0);
        put16(header, s16(frame.left()));
        put16(header, s16(frame.top()));
        put16(header, s16(frame.left() + frame.width()));
        put16(header, s16(frame.top() + frame.height()));
        put16(header, quint16(unitsPerInch));
        put32(header, 0);
        quint16 sum = 0;
        // The checksum is the exclusive or of the ten words before it, so it must be worked out
        // once all the other fields are in place.
        for (int i = 0; i < header.size(); i += 2)
            sum ^= qFromLittleEndian<quint16>(header.constData() + i);
        put16(header, sum);
        out += header;
    }
    // The end record goes into a copy, so a writer can give its bytes and still take more records.
    QByteArray body = records;
    put32(body, 3);
    put16(body, 0);  // end of file
    put16(out, 1);
    put16(out, 9);
    put16(out, 0x0300);
    // The file size is in words too, with 9 for this header and without the placeable one. With no
    // records the body is the 3-word end record and the total is 12.
    put32(out, quint32(9 + body.size() / 2));
    put16(out, quint16(objects));
    put32(out, largest);
    put16(out, 0);
    out += body;
    return out;
}

} // namespace Glimmerwick::Testing
