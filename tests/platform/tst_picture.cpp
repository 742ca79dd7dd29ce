/*
 * Checks how pictures are loaded and drawn: good files must show the right colours at chosen
 * points, and bad ones must be refused with a fitting message. Helpers in the unnamed namespace
 * build files and damage them byte by byte; the _data functions write them into m_folder, and the
 * tests pass their paths to LoadPicture. Failure has two routes: LoadPicture throws a
 * RuntimeError, while Picture::render returns a Result that holds the error text. The last test
 * draws through StretchImage, which keeps its rendering between calls.
 */
#include "platform/Picture.h"
#include "platform/RuntimeError.h"
#include "platform/StretchImage.h"
#include "support/MetafileWriter.h"
#include "support/PictureBytes.h"
#include "support/PictureFolder.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImageReader>
#include <QtTest>

#include <malloc.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Glimmerwick;
using namespace Glimmerwick::Testing;

namespace {

// A point given as a fraction of the shown size, and the colour expected there. An
// expected alpha of 0 means "transparent", whatever the colour.
struct Probe {
    // Each part must stay below 1: drawsGoodFiles turns 0.75 of a width of 40 into pixel 30, but
    // 1.0 would give 40, one past the last.
    QPointF at;
    QColor colour;
};
using Probes = QVector<Probe>;

// The size of the whole test picture, which consists of four blocks of 32 x 24. It has the same
// 4:3 shape as the 40 x 30 it is drawn at, so shrinking does not distort it.
const QSize Quarter(64, 48);

Probes quarterProbes(const QColor& topLeft = Qt::red, const QColor& topRight = Qt::green,
                     const QColor& bottomLeft = Qt::blue, const QColor& bottomRight = Qt::white)
{
    // The points are the middles of the four blocks, as far from the borders as possible, so that
    // smoothing between two colours does not reach them.
    return {{{0.25, 0.25}, topLeft}, {{0.75, 0.25}, topRight}, {{0.25, 0.75}, bottomLeft}, {{0.75, 0.75}, bottomRight}};
}

QColor grey(const QColor& c)
{
    QImage pixel(1, 1, QImage::Format_RGB32);
    pixel.setPixelColor(0, 0, c);
    return pixel.convertToFormat(QImage::Format_Grayscale8).pixelColor(0, 0);
}

// Three quarters red, the bottom-right one white: two colours, and every flip shows.
QImage corner(const QSize& size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::red);
    for (int y = size.height() / 2; y < size.height(); ++y)
        for (int x = size.width() / 2; x < size.width(); ++x)
            image.setPixel(x, y, qRgb(255, 255, 255));
    return image;
}

QByteArray quartersMetafile(bool placeable)
{
    MetafileWriter w(placeable ? QRect(QPoint(0, 0), Quarter) : QRect(), 96);
    w.setWindow(QRect(QPoint(0, 0), Quarter));
    // Without a pen the rectangles have no outline, which would otherwise cover the edges of the
    // blocks.
    w.select(w.nullPen());
    const QColor colours[] = {Qt::red, Qt::green, Qt::blue, Qt::white};
    const QRect rects[] = {{0, 0, 32, 24}, {32, 0, 32, 24}, {0, 24, 32, 24}, {32, 24, 32, 24}};
    for (int i = 0; i < 4; ++i) {
        const int brush = w.solidBrush(colours[i]);
        w.select(brush);
        w.rectangle(rects[i]);
    }
    return w.bytes();
}

MetafileWriter framedMetafile(const QSize& size = Quarter)
{
    // Frame and window are the same rectangle at 96 units to the inch, so a drawing unit is a
    // pixel and 64 x 48 units give a picture of 64 x 48.
    MetafileWriter w(QRect(QPoint(0, 0), size), 96);
    w.setWindow(QRect(QPoint(0, 0), size));
    return w;
}

QByteArray truncated(const QByteArray& bytes, double fraction)
{
    return bytes.left(qsizetype(bytes.size() * fraction));
}

QByteArray bmpHeaderClaiming(int width, int height, int bits)
{
    // A real 4 x 4 file in which only the size is changed: width at offset 18 and height at 22,
    // both signed, so that -4 can be written too. The pixel data stay those of 4 x 4.
    QByteArray b = bmpBytes(PictureFolder::quarters(QSize(4, 4)), {.bits = bits});
    qToLittleEndian<qint32>(width, b.data() + 18);
    qToLittleEndian<qint32>(height, b.data() + 22);
    return b;
}

QByteArray gifClaiming(int width, int height)
{
    // The size stands twice in a GIF, for the screen at offset 6 and for the frame in its
    // descriptor, and both are changed so that they agree.
    QByteArray b = gifBytes(PictureFolder::quarters(QSize(4, 4)), {});
    qToLittleEndian<quint16>(quint16(width), b.data() + 6);
    qToLittleEndian<quint16>(quint16(height), b.data() + 8);
    // The search starts behind the 13 header bytes and the 24 of the colour table, since a colour
    // value could equal the descriptor's mark. In the descriptor, width is at 5 and height at 7,
    // after the mark and two position fields.
    const qsizetype descriptor = b.indexOf('\x2C', 13 + 24);
    qToLittleEndian<quint16>(quint16(width), b.data() + descriptor + 5);
    qToLittleEndian<quint16>(quint16(height), b.data() + descriptor + 7);
    return b;
}

// The offset of the first segment with this marker, or -1.
qsizetype jpegSegment(const QByteArray& jpeg, quint8 marker)
{
    // Starts behind the two bytes of the start-of-image marker. The loop needs four readable
    // bytes, for marker and length, and ends where no marker stands.
    qsizetype i = 2;
    while (i + 4 <= jpeg.size() && quint8(jpeg[i]) == 0xFF) {
        if (quint8(jpeg[i + 1]) == marker)
            return i;
        // Behind the start-of-scan segment come coded bytes that no length covers, so the walk
        // cannot go further.
        if (quint8(jpeg[i + 1]) == 0xDA)
            return -1;
        // The length counts its own two bytes but not the marker's: a segment at 2 with length 16
        // is followed by one at 20.
        i += 2 + qFromBigEndian<quint16>(jpeg.constData() + i + 2);
    }
    return -1;
}

// Bytes that belong to no segment, put just before the first segment with this marker.
QByteArray withStrayBytes(QByteArray jpeg, quint8 marker, const QByteArray& stray)
{
    return jpeg.insert(jpegSegment(jpeg, marker), stray);
}

// Comment segments of zeros after the start-of-image marker, so that a header's claimed size
// has the bytes a real photo of that size would have.
QByteArray padded(QByteArray jpeg, qsizetype bytes)
{
    QByteArray comments;
    // A segment's length is a 16-bit number, so more than 60,000 zeros are spread over several
    // segments: 80,000 become one of 60,000 and one of 20,000, with lengths 60,002 and 20,002.
    for (; bytes > 0; bytes -= 60000) {
        const int length = int(qMin<qsizetype>(bytes, 60000)) + 2;
        comments += "\xFF\xFE" + QByteArray(1, char(length >> 8)) + QByteArray(1, char(length & 0xFF)) + QByteArray(length - 2, '\0');
    }
    return jpeg.insert(2, comments);
}

// The file with its first scan (the DC scan of every component) repeated until it has
// `scans` scans: libjpeg decodes it, with warnings, reading every block again each time.
QByteArray withScans(const QByteArray& jpeg, int scans)
{
    const qsizetype first = jpeg.indexOf("\xFF\xDA");
    qsizetype end = first + 2 + qFromBigEndian<quint16>(jpeg.constData() + first + 2);
    // Finds the end of the first scan's coded bytes. FF 00 is a data byte and FF D0 to FF D7 are
    // restart markers, so both are passed; another marker, such as FF C4, stops the search. The
    // file must be intact, because its end marker is what stops the loop at the latest.
    for (;; ++end) {
        if (quint8(jpeg[end]) == 0xFF && jpeg[end + 1] != 0 && (quint8(jpeg[end + 1]) < 0xD0 || quint8(jpeg[end + 1]) > 0xD7))
            break;
    }
    int already = 0;
    for (qsizetype at = jpeg.indexOf("\xFF\xDA"); at >= 0; at = jpeg.indexOf("\xFF\xDA", at + 2))
        ++already;
    QByteArray out = jpeg.left(end);
    // Adds only what is lacking: a file with 10 scans gets 90 copies for a total of 100, and one
    // that has enough already is left as it is. The copies come right behind the original scan,
    // ahead of the later ones.
    for (int i = already; i < scans; ++i)
        out += jpeg.mid(first, end - first);
    return out + jpeg.mid(end);
}

// The file offsets of the first frame's coded bytes, its sub-blocks' lengths left out.
QVector<qsizetype> gifCodeBytes(const QByteArray& gif)
{
    // Bytes in a colour table: the top bit of the flags says whether there is one, the low three
    // bits how large it is. Flags of 0x82 give 3 << 3 = 24 bytes, or 8 colours.
    auto table = [&](qsizetype flagsAt) { return (quint8(gif[flagsAt]) & 0x80) ? qsizetype(3) << ((quint8(gif[flagsAt]) & 7) + 1) : 0; };
    qsizetype at = 13 + table(10);
    // Extension blocks may stand before the frame. Each is a mark, a label and sub-blocks that
    // start with their length, up to one of length 0.
    while (gif[at] == '\x21') {
        at += 2;
        while (gif[at])
            at += 1 + quint8(gif[at]);
        ++at;
    }
    at += 10 + table(at + 9) + 1;  // the descriptor, its colour table and the code size
    QVector<qsizetype> bytes;
    // Each length byte is stepped over and the offsets of the data behind it recorded, until the
    // length 0 that ends the frame. They come out in rising order, which the binary search in
    // gifRefusedAsQtsReaderRefusesIt_data relies on.
    for (; gif[at]; at += 1 + quint8(gif[at]))
        for (int i = 1; i <= quint8(gif[at]); ++i)
            bytes.append(at + i);
    return bytes;
}

// Codes that Qt's reader cannot follow, from the frame's coded byte `index` on.
QByteArray gifCodesBroken(QByteArray gif, qsizetype index)
{
    const QVector<qsizetype> bytes = gifCodeBytes(gif);
    // Three bytes are 24 one bits. Codes are at most 12 bits long, so wherever they begin, at
    // least one whole code falls inside and reads as all ones. The index must leave room for three
    // coded bytes.
    for (qsizetype i = index; i < index + 3; ++i)
        gif[bytes.at(i)] = char(0xFF);
    return gif;
}

bool qtReadsGif(const QString& path)
{
    QImageReader reader(path, "gif");
    return !reader.read().isNull();
}

bool near(const QColor& a, const QColor& b, int tolerance)
{
    // Alpha is left out, so a caller that cares about it checks it separately. A difference equal
    // to the tolerance still passes.
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance && qAbs(a.blue() - b.blue()) <= tolerance;
}

} // namespace

// Lets Probes travel in a QVariant, as test columns do. The macro has to stand at global scope and
// before addColumn<Probes> is used.
Q_DECLARE_METATYPE(Probes)

class tst_Picture : public QObject {
    Q_OBJECT

private slots:
    void drawsGoodFiles_data();
    void drawsGoodFiles();
    void metafileText();
    void runLengthSkips_data();
    void runLengthSkips();
    void rejectsBadFiles_data();
    void rejectsBadFiles();
    void unreadableFile();
    void gifRefusedAsQtsReaderRefusesIt_data();
    void gifRefusedAsQtsReaderRefusesIt();
    void gifWithDamagedCodes();
    void paths_data();
    void paths();
    void emptyPathGivesEmptyPicture();
    void renderingAfterTheFileWent();
    void renderingKeepsToTheLimits_data();
    void renderingKeepsToTheLimits();
    void messageNamesTheFileExactly();
    void notEnoughMemory();
    void stretchImageKeepsItsRendering();

private:
    // Belongs to the test object, so a file written by a _data function is still there when the
    // test itself runs.
    PictureFolder m_folder;
    int m_files = 0;
    // The counter in front keeps names apart: two first calls with ".bmp" write 1.bmp and 2.bmp,
    // so rows can pass a bare extension.
    QString write(const QString& name, const QByteArray& bytes) { return m_folder.writeFile(QString::number(++m_files) + name, bytes); }
};

void tst_Picture::drawsGoodFiles_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QSize>("size");    // the picture's own size
    QTest::addColumn<QSize>("shown");   // the size it is drawn at
    QTest::addColumn<Probes>("probes");
    QTest::addColumn<int>("tolerance");

    const QImage quarters = PictureFolder::quarters(Quarter);
    const QSize shown(40, 30);
    auto bmp = [&](const char* row, const QImage& image, BmpOptions o, const Probes& probes) {
        // Channels of fewer than eight bits widen to the full range: five bits of 31 are 255.
        QTest::newRow(row) << write(".bmp", bmpBytes(image, o)) << image.size() << shown << probes << 0;
    };
    const Probes redCorner = quarterProbes(Qt::red, Qt::red, Qt::red, Qt::white);
    // One bit has room for two colours only, hence the picture with a single white corner.
    bmp("bmp 1 bit", corner(Quarter), {.bits = 1}, redCorner);
    bmp("bmp 4 bits", quarters, {.bits = 4}, quarterProbes());
    bmp("bmp 4 bits, run-length", quarters, {.bits = 4, .runLength = true}, quarterProbes());
    bmp("bmp 8 bits", quarters, {.bits = 8}, quarterProbes());
    bmp("bmp 8 bits, run-length", quarters, {.bits = 8, .runLength = true}, quarterProbes());
    bmp("bmp 8 bits, top-down", quarters, {.bits = 8, .topDown = true}, quarterProbes());
    bmp("bmp 16 bits", quarters, {.bits = 16}, quarterProbes());
    bmp("bmp 24 bits", quarters, {.bits = 24}, quarterProbes());
    bmp("bmp 24 bits, top-down", quarters, {.bits = 24, .topDown = true}, quarterProbes());
    bmp("bmp 32 bits", quarters, {.bits = 32}, quarterProbes());
    bmp("bmp 1 bit, odd width", corner(QSize(13, 7)), {.bits = 1}, redCorner);
    bmp("bmp 8 bits, OS/2 header, palette of 4", quarters, {.bits = 8, .headerSize = 12, .paletteEntries = 4}, quarterProbes());
    bmp("bmp 4 bits, OS/2 header, palette of 4", quarters, {.bits = 4, .headerSize = 12, .paletteEntries = 4}, quarterProbes());
    bmp("bmp 8 bits, 16-byte OS/2 header", quarters, {.bits = 8, .headerSize = 16}, quarterProbes());
    bmp("bmp 8 bits, 16-byte OS/2 header, palette of 4", quarters, {.bits = 8, .headerSize = 16, .paletteEntries = 4}, quarterProbes());
    // Masks for red, green, blue and alpha. A zero in the last place means that the file has no
    // alpha channel.
    const std::array<quint32, 4> xrgb = {0x00FF0000, 0x0000FF00, 0x000000FF, 0};
    const std::array<quint32, 4> argb = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
    bmp("bmp 32 bits, bit fields 11-11-10", quarters, {.bits = 32, .masks = {0xFFE00000, 0x001FFC00, 0x000003FF, 0}}, quarterProbes());
    bmp("bmp 32 bits, bit fields 10-10-10-2", quarters, {.bits = 32, .headerSize = 56, .masks = {0x3FF00000, 0x000FFC00, 0x000003FF, 0xC0000000}},
        quarterProbes());
    bmp("bmp 32 bits, bit fields in a 52-byte header", quarters, {.bits = 32, .headerSize = 52, .masks = xrgb}, quarterProbes());
    bmp("bmp 32 bits, bit fields in a 56-byte header", quarters, {.bits = 32, .headerSize = 56, .masks = argb}, quarterProbes());
    bmp("bmp 32 bits, bit fields in a 124-byte header", quarters, {.bits = 32, .headerSize = 124, .masks = argb}, quarterProbes());
    bmp("bmp 16 bits, bit fields 5-6-5", quarters, {.bits = 16, .masks = {0xF800, 0x07E0, 0x001F, 0}}, quarterProbes());
    // Channels of two, three and one bits have 3, 7 and 1 as their highest values, and each must
    // come out as 255.
    bmp("bmp 16 bits, bit fields 2-3-1", quarters, {.bits = 16, .masks = {0x0030, 0x000E, 0x0001, 0}}, quarterProbes());
    {
        QImage clearWhite = quarters.convertToFormat(QImage::Format_ARGB32);
        // White pixels keep their colour but lose their alpha, so only the bottom-right block
        // becomes transparent.
        for (int y = 0; y < clearWhite.height(); ++y)
            for (int x = 0; x < clearWhite.width(); ++x)
                if (clearWhite.pixel(x, y) == 0xFFFFFFFF)
                    clearWhite.setPixel(x, y, qRgba(255, 255, 255, 0));
        bmp("bmp 32 bits, alpha bit field", clearWhite, {.bits = 32, .headerSize = 56, .masks = argb},
            quarterProbes(Qt::red, Qt::green, Qt::blue, QColor(0, 0, 0, 0)));
        bmp("bmp 16 bits, alpha bit field 4-4-4-4", clearWhite, {.bits = 16, .headerSize = 108, .masks = {0x0F00, 0x00F0, 0x000F, 0xF000}},
            quarterProbes(Qt::red, Qt::green, Qt::blue, QColor(0, 0, 0, 0)));
        // Alpha that is zero throughout means none: the picture is opaque.
        QImage allClear = quarters.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < allClear.height(); ++y)
            for (int x = 0; x < allClear.width(); ++x)
                allClear.setPixel(x, y, allClear.pixel(x, y) & 0x00FFFFFF);
        bmp("bmp 32 bits, alpha bit field zero throughout", allClear, {.bits = 32, .headerSize = 124, .masks = argb}, quarterProbes());
    }

    auto gif = [&](const char* row, GifOptions o, const Probes& probes) {
        QTest::newRow(row) << write(".gif", gifBytes(quarters, o)) << Quarter << shown << probes << 0;
    };
    gif("gif", {}, quarterProbes());
    gif("gif, interlaced", {true, false, false}, quarterProbes());
    gif("gif, transparent", {false, true, false}, quarterProbes(Qt::red, Qt::green, Qt::blue, QColor(0, 0, 0, 0)));
    gif("gif, first of two frames", {false, false, true}, quarterProbes());

    // JPEG loses detail and shifts colours a little, so these rows allow a difference of 24 in
    // each channel.
    auto jpeg = [&](const char* row, const QImage& stored, JpegOptions o, const QSize& size, const Probes& probes) {
        QTest::newRow(row) << write(".jpg", jpegBytes(stored, o)) << size << shown << probes << 24;
    };
    jpeg("jpeg, baseline", quarters, {}, Quarter, quarterProbes());
    jpeg("jpeg, progressive", quarters, {true, false, 90, 0}, Quarter, quarterProbes());
    jpeg("jpeg, greyscale", quarters, {false, true, 90, 0}, Quarter,
         quarterProbes(grey(Qt::red), grey(Qt::green), grey(Qt::blue), Qt::white));
    // Stored turned a quarter anticlockwise, with the tag that turns it upright again.
    jpeg("jpeg, turned by its orientation tag", quarters.transformed(QTransform().rotate(-90)), {false, false, 90, 6},
         Quarter, quarterProbes());
    // Each stored picture is prepared with the inverse of what its tag asks for, so a reader that
    // obeys the tag arrives at the same four blocks every time.
    jpeg("jpeg, upside down by its orientation tag", quarters.transformed(QTransform().rotate(180)), {false, false, 90, 3},
         Quarter, quarterProbes());
    jpeg("jpeg, mirrored by its orientation tag", quarters.mirrored(true, false), {false, false, 90, 2}, Quarter, quarterProbes());
    jpeg("jpeg, turned the other way by its orientation tag", quarters.transformed(QTransform().rotate(90)), {false, false, 90, 8},
         Quarter, quarterProbes());
    jpeg("jpeg, transposed by its orientation tag", quarters.transformed(QTransform().rotate(90)).mirrored(true, false),
         {false, false, 90, 5}, Quarter, quarterProbes());
    // Stored as 1200 x 1600, reported as 1600 x 1200: the size must be the upright one, and the
    // full one, although drawing at 40 x 30 needs little of the detail.
    jpeg("jpeg, large, turned, decoded scaled", PictureFolder::quarters(QSize(1600, 1200)).transformed(QTransform().rotate(-90)),
         {false, false, 90, 6}, QSize(1600, 1200), quarterProbes());
    jpeg("jpeg, large, decoded scaled", PictureFolder::quarters(QSize(1600, 1200)), {}, QSize(1600, 1200), quarterProbes());
    const QByteArray baseline = jpegBytes(quarters, {});
    const QByteArray progressive = jpegBytes(quarters, {true, false, 90, 0});
    QTest::newRow("jpeg, stray bytes before a marker") << write(".jpg", withStrayBytes(baseline, 0xDB, "hello")) << Quarter
                                                        << shown << quarterProbes() << 24;
    // The stray bytes include FF 00, which is no marker, and end in an FF that runs into the next
    // marker as a fill byte. The length 9 is given because the zeros would otherwise end the
    // string.
    QTest::newRow("jpeg, stray bytes and fill bytes before the frame")
        << write(".jpg", withStrayBytes(baseline, 0xC0, QByteArray("\x04\x06\0\0\0\xFF\0\x07\xFF", 9))) << Quarter << shown
        << quarterProbes() << 24;
    QTest::newRow("jpeg, progressive, stray bytes before its tables")
        << write(".jpg", withStrayBytes(progressive, 0xC4, "junk")) << Quarter << shown << quarterProbes() << 24;
    jpeg("jpeg, progressive, large, decoded scaled", PictureFolder::quarters(QSize(1600, 1200)), {true, false, 90, 0},
         QSize(1600, 1200), quarterProbes());
    // The highest number of scans shown to be accepted; rejectsBadFiles_data has 101 refused.
    QTest::newRow("jpeg, progressive, 100 scans") << write(".jpg", withScans(progressive, 100)) << Quarter << shown
                                                  << quarterProbes() << 24;
    jpeg("jpeg, small, drawn larger", PictureFolder::quarters(QSize(16, 12)), {}, QSize(16, 12), quarterProbes());
    QTest::newRow("jpeg, CMYK") << QStringLiteral(GLIMMERWICK_TEST_DATA "/cmyk-quarters.jpg") << Quarter << shown
                                << quarterProbes() << 24;
    // The kind is judged by the contents, so a wrong extension must make no difference.
    QTest::newRow("jpeg named .bmp") << write(".bmp", jpegBytes(quarters, {})) << Quarter << shown << quarterProbes() << 24;
    QTest::newRow("bmp named .gif") << write(".gif", bmpBytes(quarters, {})) << Quarter << shown << quarterProbes() << 0;

    auto wmf = [&](const char* row, const QByteArray& bytes, const QSize& size, const Probes& probes) {
        QTest::newRow(row) << write(".wmf", bytes) << size << shown << probes << 8;
    };
    wmf("wmf, placeable", quartersMetafile(true), Quarter, quarterProbes());
    // A plain metafile's size is the extent of what it draws, pen included, counted in points.
    wmf("wmf, plain", quartersMetafile(false), QSize(87, 66), quarterProbes());
    {
        // Only the bottom-right quarter is drawn: the header's frame keeps the margin.
        MetafileWriter w = framedMetafile();
        w.select(w.solidBrush(Qt::red));
        w.rectangle(QRect(32, 24, 32, 24));
        wmf("wmf, frame with margins", w.bytes(), Quarter, quarterProbes(Qt::white, Qt::white, Qt::white, Qt::red));
    }
    {
        // The frame starts at -32, -24 and is twice as wide and high as the blue rectangle, which
        // therefore covers 0.25 to 0.75 each way. At 192 units to the inch, 128 x 96 units are 64
        // x 48 pixels.
        MetafileWriter w(QRect(-32, -24, 128, 96), 192);
        w.setWindow(QRect(-32, -24, 128, 96));
        w.select(w.nullPen());
        w.select(w.solidBrush(Qt::blue));
        w.rectangle(QRect(0, 0, 64, 48));
        wmf("wmf, frame not at the origin", w.bytes(), Quarter,
            {{{0.1, 0.1}, Qt::white}, {{0.3, 0.3}, Qt::blue}, {{0.7, 0.7}, Qt::blue}, {{0.9, 0.9}, Qt::white}});
    }
    {
        MetafileWriter w = framedMetafile();
        w.select(w.nullPen());
        w.select(w.solidBrush(Qt::blue));
        w.ellipse(QRect(0, 0, 64, 48));
        // A point is inside when the squares of its distances from the middle, each divided by
        // 0.5, add up to less than 1: 0.25, 0.25 gives 0.5, but 0.04, 0.04 gives about 1.69.
        wmf("wmf, filled ellipse", w.bytes(), Quarter,
            {{{0.5, 0.5}, Qt::blue}, {{0.25, 0.25}, Qt::blue}, {{0.04, 0.04}, Qt::white}, {{0.96, 0.96}, Qt::white}});
    }
    {
        MetafileWriter w = framedMetafile();
        w.select(w.nullPen());
        w.select(w.solidBrush(Qt::green));
        // The triangle fills the points whose fractions add up to less than 1, so 0.4, 0.1 is
        // inside and 0.8, 0.8 outside.
        w.polygon({{0, 0}, {64, 0}, {0, 48}});
        wmf("wmf, polygon", w.bytes(), Quarter, {{{0.2, 0.2}, Qt::green}, {{0.8, 0.8}, Qt::white}, {{0.4, 0.1}, Qt::green}});
    }
    {
        // Anticlockwise from three o'clock to twelve: the upper-right quarter.
        MetafileWriter w = framedMetafile(QSize(64, 64));
        w.select(w.nullPen());
        w.select(w.solidBrush(Qt::red));
        w.pie(QRect(0, 0, 64, 64), QPoint(64, 32), QPoint(32, 0));
        wmf("wmf, pie", w.bytes(), QSize(64, 64),
            {{{0.7, 0.3}, Qt::red}, {{0.3, 0.3}, Qt::white}, {{0.3, 0.7}, Qt::white}, {{0.7, 0.7}, Qt::white}});
    }
    {
        MetafileWriter w = framedMetafile(QSize(64, 64));
        w.select(w.pen(Qt::blue, 6));
        w.arc(QRect(4, 4, 56, 56), QPoint(4, 32), QPoint(60, 32));  // the lower half
        // The ellipse reaches from 4 to 60, so the pen, 6 wide, is centred on 60 at the bottom,
        // while the top at 4 must stay bare.
        wmf("wmf, arc", w.bytes(), QSize(64, 64),
            {{{0.5, 60.0 / 64}, Qt::blue}, {{0.5, 4.0 / 64}, Qt::white}, {{0.5, 0.5}, Qt::white}});
    }
    {
        MetafileWriter w = framedMetafile();
        // A pen of 8 around y = 24 covers 20 to 28 of 48, and the probes at 0.5 hit the middle of
        // that band.
        w.select(w.pen(Qt::blue, 8));
        w.polyline({{0, 24}, {64, 24}});
        wmf("wmf, wide pen", w.bytes(), Quarter, {{{0.5, 0.5}, Qt::blue}, {{0.1, 0.5}, Qt::blue}, {{0.5, 0.2}, Qt::white}});
    }
    {
        MetafileWriter w = framedMetafile();
        w.bitmap(QRect(QPoint(0, 0), Quarter), PictureFolder::quarters(QSize(8, 6)));
        wmf("wmf, embedded bitmap", w.bytes(), Quarter, quarterProbes());
    }
    {
        MetafileWriter w = framedMetafile();
        w.select(w.nullPen());
        w.select(w.hatchBrush(Qt::black, 4));
        w.rectangle(QRect(0, 0, 32, 48));
        // A cross hatch leaves white between its lines and black on them; averaged it is grey.
        wmf("wmf, hatched brush", w.bytes(), Quarter, {{{0.75, 0.5}, Qt::white}});
    }
}

void tst_Picture::drawsGoodFiles()
{
    QFETCH(QString, path);
    QFETCH(QSize, size);
    QFETCH(QSize, shown);
    QFETCH(Probes, probes);
    QFETCH(int, tolerance);

    Picture picture;
    try {
        picture = LoadPicture(path);
    } catch (const RuntimeError& error) {
        QFAIL(qPrintable(error.description()));
    }
    QVERIFY(!picture.isNull());
    QCOMPARE(picture.size(), size);
    const Result<QImage> rendered = picture.render(shown);
    QVERIFY2(rendered, qPrintable(rendered.error()));
    const QImage& image = rendered.value();
    QCOMPARE(image.size(), shown);
    for (const Probe& probe : probes) {
        const QPoint at(int(probe.at.x() * shown.width()), int(probe.at.y() * shown.height()));
        const QColor got = image.pixelColor(at);
        if (probe.colour.alpha() == 0)
            QVERIFY2(got.alpha() == 0, qPrintable(QStringLiteral("at %1,%2: alpha %3").arg(at.x()).arg(at.y()).arg(got.alpha())));
        else
            QVERIFY2(got.alpha() == 255 && near(got, probe.colour, tolerance),
                     qPrintable(QStringLiteral("at %1,%2: got %3, expected %4").arg(at.x()).arg(at.y()).arg(got.name(QColor::HexArgb), probe.colour.name())));
    }
}

void tst_Picture::metafileText()
{
    MetafileWriter w = framedMetafile(QSize(200, 50));
    w.select(w.font(40));
    w.textColour(Qt::blue);
    w.transparentText();
    w.text(QPoint(10, 5), "HHHH");
    const Picture picture = LoadPicture(write(".wmf", w.bytes()));
    const Result<QImage> rendered = picture.render(QSize(200, 50));
    QVERIFY2(rendered, qPrintable(rendered.error()));
    const QImage& image = rendered.value();
    // The shapes of letters depend on the fonts installed, so blue pixels are counted in and
    // around the text and not compared one by one.
    int blueInText = 0, blueElsewhere = 0;
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 200; ++x) {
            const QColor c = image.pixelColor(x, y);
            const bool blue = c.blue() > 200 && c.red() < 100 && c.green() < 100;
            (x >= 5 && x < 150 && y >= 3 && y < 48 ? blueInText : blueElsewhere) += blue;
        }
    QVERIFY2(blueInText > 100, qPrintable(QString::number(blueInText)));
    QCOMPARE(blueElsewhere, 0);
}

void tst_Picture::runLengthSkips_data()
{
    QTest::addColumn<int>("bits");
    QTest::addColumn<QByteArray>("codes");
    QTest::addColumn<QStringList>("drawn");  // rows from the top: '#' drawn green, '.' passed over

    // 8 x 4, bottom row first: a run then a delta, a run then the end of a line, a literal
    // then the end of the bitmap.
    const QStringList drawn = {"###.....", "##......", "......##", "####...."};
    // From the bottom row: 04 01 draws four pixels; 00 02 02 01 moves two right and one up, to
    // column 6, where 02 01 draws two; 00 00 ends the line; 02 01 draws two at the left of the
    // next one; after another 00 00, 00 03 brings three literal pixels and a padding byte, and 00
    // 01 ends the bitmap.
    QTest::newRow("rle8") << 8 << QByteArray::fromHex("0401" "00020201" "0201" "0000" "0201" "0000" "0003010101" "00" "0001") << drawn;
    // The same picture with two pixels to a byte: the literal's three pixels take 11 10, already
    // an even number of bytes, so no padding follows.
    QTest::newRow("rle4") << 4 << QByteArray::fromHex("0411" "00020201" "0211" "0000" "0211" "0000" "00031110" "0001") << drawn;
    // Deltas that run past the right edge and the top end the drawing there.
    QTest::newRow("rle8, deltas past the edges") << 8 << QByteArray::fromHex("0201" "0002ff00" "0201" "000200ff")
                                                 << QStringList {"........", "........", "........", "##......"};
    // Runs longer than the row are cut at its end, and the data may stop once every row is done.
    QTest::newRow("rle8, runs past the row's end") << 8 << QByteArray::fromHex("0901" "0000" "0000" "0000" "0a01")
                                                   << QStringList {"########", "........", "........", "########"};
}

// Pixels that the codes skip are black, never whatever memory held before: the test fills
// fresh memory with a pattern that is not black.
void tst_Picture::runLengthSkips()
{
    QFETCH(int, bits);
    QFETCH(QByteArray, codes);
    QFETCH(QStringList, drawn);
    mallopt(M_PERTURB, 0x5A);
    // Index 0 is red, so that "black" cannot come from the palette's first entry.
    QImage palette(8, 4, QImage::Format_RGB32);
    palette.fill(Qt::green);
    palette.setPixel(0, 0, qRgb(255, 0, 0));
    const Picture picture = LoadPicture(write(".bmp", bmpBytes(palette, {.bits = bits, .codes = codes})));
    const Result<QImage> rendered = picture.render(QSize(8, 4));
    // Switched off before the checks, since one that fails returns at once and would leave the
    // filling on for later tests.
    mallopt(M_PERTURB, 0);
    QVERIFY2(rendered, qPrintable(rendered.error()));
    const QImage& image = rendered.value();
    QCOMPARE(image.size(), QSize(8, 4));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x) {
            const QColor expected = drawn[y][x] == QLatin1Char('#') ? QColor(Qt::green) : QColor(Qt::black);
            QVERIFY2(image.pixelColor(x, y) == expected,
                     qPrintable(QStringLiteral("at %1,%2: %3").arg(x).arg(y).arg(image.pixelColor(x, y).name())));
        }
}

void tst_Picture::rejectsBadFiles_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("words");  // what the description must say

    const QImage quarters = PictureFolder::quarters(Quarter);
    const QString damaged = QStringLiteral("is damaged or incomplete");
    const QString tooLarge = QStringLiteral("too large");
    const QString notPicture = QStringLiteral("is not a BMP, GIF, JPEG or WMF picture");

    QTest::newRow("not found") << m_folder.filePath(QStringLiteral("missing.jpg")) << QStringLiteral("was not found");
    QTest::newRow("in a folder that is not there") << m_folder.filePath(QStringLiteral("nowhere/missing.jpg")) << QStringLiteral("was not found");
    QTest::newRow("folder named x.jpg") << m_folder.makeFolder(QStringLiteral("x.jpg")) << QStringLiteral("is a folder");
    QTest::newRow("folder path with a separator, no file") << m_folder.path() + QStringLiteral("/") << QStringLiteral("is a folder");
    // Opening a pipe for reading normally blocks until somebody writes to it, so the file's kind
    // has to be looked at before it is opened.
    const QString fifo = m_folder.filePath(QStringLiteral("x.bmp"));
    QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
    QTest::newRow("named pipe named x.bmp") << fifo << QStringLiteral("is not an ordinary file");
    // This device never comes to an end, so it must be refused without being read through.
    QTest::newRow("device named like a picture") << QStringLiteral("/dev/zero") << QStringLiteral("is not an ordinary file");
    QTest::newRow("zero bytes") << write(".jpg", QByteArray()) << QStringLiteral("is empty");
    QTest::newRow("text named .jpg") << write(".jpg", "just some words, no picture\n") << notPicture;
    QByteArray png;
    {
        // A sound picture that Qt itself can read, to show that only the four kinds named in the
        // message are accepted.
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        quarters.save(&buffer, "PNG");
    }
    QTest::newRow("PNG named .bmp") << write(".bmp", png) << notPicture;

    const QByteArray jpeg = jpegBytes(PictureFolder::quarters(QSize(320, 240)), {});
    const QByteArray progressive = jpegBytes(PictureFolder::quarters(QSize(320, 240)), {true, false, 90, 0});
    const QByteArray bmp = bmpBytes(quarters, {});
    const QByteArray rle = bmpBytes(quarters, {.bits = 8, .runLength = true});
    const QByteArray gif = gifBytes(quarters, {});
    const QByteArray wmf = quartersMetafile(true);
    // The cuts range from shortly behind the start to just before the end, so each kind is tried
    // with most of its data gone and with almost none gone.
    for (double cut : {0.05, 0.2, 0.6, 0.99}) {
        const QByteArray tag = QByteArray::number(int(cut * 100)) + "%";
        QTest::newRow("jpeg cut at " + tag) << write(".jpg", truncated(jpeg, cut)) << damaged;
        QTest::newRow("progressive jpeg cut at " + tag) << write(".jpg", truncated(progressive, cut)) << damaged;
        QTest::newRow("bmp cut at " + tag) << write(".bmp", truncated(bmp, cut)) << damaged;
        QTest::newRow("gif cut at " + tag) << write(".gif", truncated(gif, cut)) << damaged;
        QTest::newRow("wmf cut at " + tag) << write(".wmf", truncated(wmf, cut)) << damaged;
    }
    QTest::newRow("run-length bmp cut at 60%") << write(".bmp", truncated(rle, 0.6)) << damaged;
    // Ends just before the first start-of-scan marker: a size can be read, but there is no picture
    // data.
    QTest::newRow("jpeg with only its header") << write(".jpg", jpeg.left(jpeg.indexOf("\xFF\xDA"))) << damaged;

    const QString loop = m_folder.filePath(QStringLiteral("loop.jpg"));
    // Two links that point at each other. The first is made while its target does not exist yet,
    // which symbolic links allow.
    QVERIFY(QFile::link(loop + QStringLiteral(".other"), loop) && QFile::link(loop, loop + QStringLiteral(".other")));
    QTest::newRow("a loop of symbolic links") << loop << QStringLiteral("symbolic links form a loop");

    QTest::newRow("bmp claiming 65535 x 65535") << write(".bmp", bmpHeaderClaiming(65535, 65535, 24)) << tooLarge;
    QTest::newRow("bmp claiming 0 x 0") << write(".bmp", bmpHeaderClaiming(0, 0, 24)) << damaged;
    QTest::newRow("bmp claiming a negative width") << write(".bmp", bmpHeaderClaiming(-4, 4, 24)) << damaged;
    QTest::newRow("gif claiming 65535 x 65535") << write(".gif", gifClaiming(65535, 65535)) << tooLarge;
    QTest::newRow("gif claiming 0 x 0") << write(".gif", gifClaiming(0, 0)) << damaged;
    QTest::newRow("jpeg with stray bytes, cut short") << write(".jpg", truncated(withStrayBytes(jpeg, 0xC4, "stray"), 0.7)) << damaged;
    // The last two bytes are the end marker; other bytes take their place, so the file goes on but
    // has no proper end.
    QTest::newRow("jpeg with stray bytes and no end") << write(".jpg", jpeg.left(jpeg.size() - 2) + "stray bytes") << damaged;
    QTest::newRow("progressive jpeg of 101 scans") << write(".jpg", withScans(progressive, 101)) << QStringLiteral("too complex to show");
    QTest::newRow("progressive jpeg of 3000 scans") << write(".jpg", withScans(progressive, 3000)) << QStringLiteral("too complex to show");
    // 70 scans, each over all 560,000 blocks of a 6000 x 4000 picture.
    QTest::newRow("progressive jpeg reading its blocks 70 times")
        << write(".jpg", padded(withJpegSize(withScans(progressive, 70), 6000, 4000), 30000)) << QStringLiteral("too complex to show");
    // The 72 MB that notEnoughMemory states for 6000 x 4000 are 3 bytes a pixel, so 9000 x 9000
    // would need about 243 MB. The padding keeps the file from being refused for claiming a large
    // picture in few bytes, as the bomb row below is.
    QTest::newRow("progressive jpeg claiming 9000 x 9000")
        << write(".jpg", padded(withJpegSize(progressive, 9000, 9000), 80000)) << QStringLiteral("MB to decode");
    QTest::newRow("jpeg claiming 65000 x 65000") << write(".jpg", withJpegSize(jpeg, 65000, 65000)) << tooLarge;
    QTest::newRow("jpeg bomb, 16000 x 16000 in a small file") << write(".jpg", withJpegSize(jpeg, 16000, 16000)) << tooLarge;

    auto wmfRecords = [](quint32 size, quint16 function) {
        MetafileWriter w = framedMetafile();
        w.select(w.solidBrush(Qt::red));
        QByteArray bytes = w.bytes();
        // A record placed just before the end record, with a size of its own choosing.
        QByteArray record;
        // A record starts with its size, counted in 16-bit words, in four bytes and its function
        // in two. These are set by the caller; 8 zero bytes follow whatever the size claims.
        record.resize(6);
        qToLittleEndian<quint32>(size, record.data());
        qToLittleEndian<quint16>(function, record.data() + 4);
        record += QByteArray(8, '\0');
        bytes.insert(bytes.size() - 6, record);
        return bytes;
    };
    QTest::newRow("wmf record running past the end") << write(".wmf", wmfRecords(0x7FFFFFFF, 0x041B)) << damaged;
    // A reader that steps on by the record's size would stand still here.
    QTest::newRow("wmf record of size 0") << write(".wmf", wmfRecords(0, 0x041B)) << damaged;
    // Here it is the words inside a record that are wrong. The brush, if asked for, makes a table
    // of one object, so that 500 lies beyond a table that is not empty.
    auto wmfWith = [](quint16 function, const QVector<quint16>& words, bool brush) {
        MetafileWriter w = framedMetafile();
        if (brush)
            w.solidBrush(Qt::red);
        w.record(function, words);
        return w.bytes();
    };
    QTest::newRow("wmf selecting object 500 of 1") << write(".wmf", wmfWith(0x012D, {500}, true)) << damaged;
    QTest::newRow("wmf deleting object 500 of 1") << write(".wmf", wmfWith(0x01F0, {500}, true)) << damaged;
    QTest::newRow("wmf polygon of more points than its record") << write(".wmf", wmfWith(0x0324, {500, 1, 2, 3, 4}, false)) << damaged;
    // Three polygons of 100 points each are announced, with two words left to fill them.
    QTest::newRow("wmf polypolygon counts past its record") << write(".wmf", wmfWith(0x0538, {3, 100, 100, 100, 1, 2}, false)) << damaged;
    QTest::newRow("wmf text longer than its record") << write(".wmf", wmfWith(0x0521, {400, 0x4141}, false)) << damaged;
    QTest::newRow("wmf rectangle without its corners") << write(".wmf", wmfWith(0x041B, {}, false)) << damaged;
    QTest::newRow("wmf without its end record") << write(".wmf", wmf.left(wmf.size() - 6)) << damaged;
    {
        QByteArray b = wmf;
        qToLittleEndian<quint16>(0, b.data() + 14);  // units per inch
        QTest::newRow("wmf with 0 units per inch") << write(".wmf", b) << damaged;
    }
    {
        QByteArray b = wmf;
        // Left at offset 6 and right at 10 are made equal, so the frame has height but no width.
        qToLittleEndian<quint16>(0, b.data() + 10);  // right = left
        qToLittleEndian<quint16>(0, b.data() + 6);
        QTest::newRow("wmf with an empty frame") << write(".wmf", b) << damaged;
    }
    {
        // With one unit to the inch, 32,000 units are 32,000 inches, or 3,072,000 pixels at 96 to
        // the inch.
        MetafileWriter w(QRect(0, 0, 32000, 32000), 1);
        w.rectangle(QRect(0, 0, 10, 10));
        QTest::newRow("wmf claiming 32000 inches a side") << write(".wmf", w.bytes()) << tooLarge;
    }
}

void tst_Picture::rejectsBadFiles()
{
    QFETCH(QString, path);
    QFETCH(QString, words);
    try {
        LoadPicture(path);
        QFAIL("the picture loaded");
    } catch (const RuntimeError& error) {
        QVERIFY2(error.description().contains(words), qPrintable(error.description()));
        QVERIFY2(error.description().contains(QDir::toNativeSeparators(path)), qPrintable(error.description()));
    }
}

void tst_Picture::unreadableFile()
{
    // Root is not bound by file permissions, so the picture would load and the test would fail for
    // no reason.
    if (::geteuid() == 0)
        QSKIP("root reads every file");
    const QString path = m_folder.writeQuarters(QStringLiteral("locked.bmp"), Quarter);
    QVERIFY(QFile::setPermissions(path, QFileDevice::WriteOwner));
    try {
        LoadPicture(path);
        QFAIL("the picture loaded");
    } catch (const RuntimeError& error) {
        QVERIFY2(error.description().contains(QStringLiteral("cannot be read")), qPrintable(error.description()));
    }
}

// A GIF is not decoded at load: the walk over its codes refuses what Qt's reader, which draws
// it, cannot read, and nothing else. The reader draws what it has of a frame whose codes go
// wrong only when that happens in the last 4 KB it takes from the file.
void tst_Picture::gifRefusedAsQtsReaderRefusesIt_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("loads");
    const QByteArray small = gifBytes(PictureFolder::quarters(Quarter), {});
    // The whole file must lie in the last 4 KB piece, or the row broken midway could not expect a
    // load.
    QVERIFY(small.size() < 4096);
    QTest::newRow("codes broken at their first byte") << write(".gif", gifCodesBroken(small, 0)) << false;
    QTest::newRow("small file, codes broken midway") << write(".gif", gifCodesBroken(small, 300)) << true;
    // Two sizes, so that the last piece begins once at an odd and once at an even 4 KB.
    for (const QSize& size : {QSize(180, 135), QSize(200, 150)}) {
        const QByteArray large = gifBytes(PictureFolder::quarters(size), {});
        const QVector<qsizetype> codes = gifCodeBytes(large);
        // The last multiple of 4096 within the file: 13,000 bytes would give 3 x 4096 = 12,288.
        // The check that follows wants at least three whole pieces before it.
        const qsizetype lastPiece = large.size() / 4096 * 4096;
        QVERIFY(lastPiece >= 3 * 4096);
        // The coded byte at or after an offset.
        auto codeAt = [&codes](qsizetype offset) { return qsizetype(std::lower_bound(codes.begin(), codes.end(), offset) - codes.begin()); };
        const QByteArray tag = QByteArray::number(size.width()) + " x " + QByteArray::number(size.height());
        QTest::newRow("large file, codes broken early, " + tag) << write(".gif", gifCodesBroken(large, 300)) << false;
        // Starting four bytes early leaves room for the three broken bytes and for one sub-block
        // length among them, so none of the damage reaches the last piece.
        QTest::newRow("large file, codes broken just before its last 4 KB, " + tag)
            << write(".gif", gifCodesBroken(large, codeAt(lastPiece - 4))) << false;
        QTest::newRow("large file, codes broken in its last 4 KB, " + tag) << write(".gif", gifCodesBroken(large, codeAt(lastPiece))) << true;
        QTest::newRow("large file, codes broken at their end, " + tag) << write(".gif", gifCodesBroken(large, codes.size() - 3)) << true;
    }
    QTest::newRow("interlaced, codes broken midway")
        << write(".gif", gifCodesBroken(gifBytes(PictureFolder::quarters(Quarter), {true, false, false}), 300)) << true;
    QTest::newRow("transparent, codes broken at their first byte")
        << write(".gif", gifCodesBroken(gifBytes(PictureFolder::quarters(Quarter), {false, true, false}), 0)) << false;
    {
        QByteArray b = small;
        // The first coded byte follows a sub-block's length, and before that stands the code size,
        // hence the step back of two.
        b[gifCodeBytes(small).first() - 2] = 13;  // the code size, past the 12 bits codes may have
        QTest::newRow("code size of 13") << write(".gif", b) << false;
    }
    {
        // Qt's reader takes a graphic control block of no length as a block, and what
        // follows as the next block's length: here the picture itself.
        QByteArray b = small;
        b.insert(13 + 24, "\x21\xF9\x00", 3);
        QTest::newRow("graphic control block of no length") << write(".gif", b) << false;
    }
    {
        // The second frame's codes are never read.
        const QByteArray two = gifBytes(PictureFolder::quarters(Quarter), {false, false, true});
        const qsizetype second = two.indexOf('\x2C', gifCodeBytes(two).last());
        QByteArray b = two;
        // With no local colour table, 10 descriptor bytes, the code size and a length put the
        // first coded byte at second + 12; the three after it are broken.
        for (qsizetype i = second + 13; i < second + 16; ++i)
            b[i] = char(0xFF);
        QTest::newRow("second frame's codes broken") << write(".gif", b) << true;
    }
}

void tst_Picture::gifRefusedAsQtsReaderRefusesIt()
{
    QFETCH(QString, path);
    QFETCH(bool, loads);
    // The row is first checked against Qt's reader itself, so if the reader behaves differently
    // from what the row expects, that shows here and not as a failure of LoadPicture.
    QCOMPARE(qtReadsGif(path), loads);
    try {
        const Picture picture = LoadPicture(path);
        QVERIFY2(loads, "the picture loaded");
        // Accepting the file is not enough: it must also be drawn at the size asked for, even
        // where its codes break off.
        const Result<QImage> rendered = picture.render(QSize(40, 30));
        QVERIFY2(rendered && rendered.value().size() == QSize(40, 30), qPrintable(rendered.error()));
    } catch (const RuntimeError& error) {
        QVERIFY2(!loads, qPrintable(error.description()));
        QCOMPARE(error.description(), QStringLiteral("The picture %1 is damaged or incomplete.").arg(QDir::toNativeSeparators(path)));
    }
}

// Coded bytes changed at random: whatever they hold, the load agrees with Qt's reader.
void tst_Picture::gifWithDamagedCodes()
{
    const QByteArray bases[] = {gifBytes(PictureFolder::quarters(Quarter), {}), gifBytes(PictureFolder::quarters(Quarter), {true, true, false}),
                                gifBytes(PictureFolder::quarters(QSize(150, 120)), {})};
    // A fixed seed makes each run damage the same bytes, so a failing round can be repeated.
    quint32 seed = 2026;
    auto random = [&seed](quint32 below) {
        // The multiplication wraps at 32 bits, which is defined for unsigned numbers. The lowest 8
        // bits are dropped because they repeat in short cycles in such a generator. The bound must
        // not be 0.
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % below;
    };
    int refused = 0;
    for (int round = 0; round < 300; ++round) {
        const QByteArray& base = bases[round % 3];
        const QVector<qsizetype> codes = gifCodeBytes(base);
        QByteArray damaged = base;
        // One to three bytes are changed. The same byte may be hit twice or get its old value
        // back, so a file can stay sound, and Qt's reader is asked in each round.
        for (quint32 n = 1 + random(3); n > 0; --n)
            damaged[codes.at(random(quint32(codes.size())))] = char(random(256));
        const QString path = m_folder.writeFile(QStringLiteral("damaged.gif"), damaged);
        bool loaded = true;
        try {
            LoadPicture(path);
        } catch (const RuntimeError&) {
            loaded = false;
            ++refused;
        }
        QVERIFY2(loaded == qtReadsGif(path), qPrintable(QStringLiteral("round %1: %2").arg(round).arg(loaded ? "loaded" : "refused")));
    }
    // Both answers were tried.
    QVERIFY2(refused > 10 && refused < 290, qPrintable(QString::number(refused)));
}

void tst_Picture::paths_data()
{
    QTest::addColumn<QString>("path");
    const QString folder = m_folder.makeFolder(QStringLiteral("photos"));
    m_folder.writeQuarters(QStringLiteral("photos/photo.jpg"), Quarter, "JPEG");
    QTest::newRow("plain") << folder + QStringLiteral("/photo.jpg");
    QTest::newRow("doubled separator, as in a root folder") << folder + QStringLiteral("//photo.jpg");
    QTest::newRow("leading doubled separator") << QStringLiteral("/") + folder + QStringLiteral("/photo.jpg");
    QTest::newRow("spaces") << m_folder.writeQuarters(QStringLiteral("my summer photo.jpg"), Quarter, "JPEG");
    QTest::newRow("not ASCII") << m_folder.writeQuarters(QStringLiteral("Sommerhaus Ærø 夏.jpg"), Quarter, "JPEG");
    QTest::newRow("long name") << m_folder.writeQuarters(QString(200, QLatin1Char('p')) + QStringLiteral(".gif.jpg"), Quarter, "JPEG");
}

void tst_Picture::paths()
{
    QFETCH(QString, path);
    const Picture picture = LoadPicture(path);
    QCOMPARE(picture.size(), Quarter);
    QVERIFY(near(picture.render(QSize(8, 6)).value().pixelColor(1, 1), Qt::red, 24));
}

void tst_Picture::emptyPathGivesEmptyPicture()
{
    const Picture picture = LoadPicture(QString());
    QVERIFY(picture.isNull());
    QVERIFY(picture.size().isEmpty());
    // An empty picture is no error: rendering succeeds and its image is null, unlike a missing
    // file, which gives an error.
    const Result<QImage> nothing = picture.render(QSize(10, 10));
    QVERIFY(nothing && nothing.value().isNull());
}

// A photo is read again when drawn: if it has gone meanwhile, it draws nothing, and says why.
void tst_Picture::renderingAfterTheFileWent()
{
    const QString path = m_folder.writeQuarters(QStringLiteral("gone.jpg"), Quarter, "JPEG");
    const Picture picture = LoadPicture(path);
    QVERIFY(QFile::remove(path));
    const Result<QImage> gone = picture.render(QSize(10, 10));
    QVERIFY(!gone);
    QCOMPARE(gone.error(), QStringLiteral("The file %1 was not found.").arg(QDir::toNativeSeparators(path)));
    // A pipe takes the file's old path, so the check of the file's kind has to be made again at
    // drawing and not just at load.
    QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
    const Result<QImage> pipe = picture.render(QSize(10, 10));  // returns at once: a pipe is never opened
    QVERIFY(!pipe);
    QVERIFY2(pipe.error().contains(QStringLiteral("is not an ordinary file")), qPrintable(pipe.error()));
}

// A photo replaced after it was loaded is held to the same limits when it is drawn.
void tst_Picture::renderingKeepsToTheLimits_data()
{
    QTest::addColumn<QByteArray>("replacement");
    QTest::addColumn<QString>("words");  // what the rendering says instead
    const QByteArray progressive = jpegBytes(PictureFolder::quarters(Quarter), {true, false, 90, 0});
    const QString complex = QStringLiteral("is too complex to show");
    const QString memory = QStringLiteral("There is not enough memory to show");
    QTest::newRow("101 scans") << withScans(progressive, 101) << complex;
    QTest::newRow("blocks read 70 times") << padded(withJpegSize(withScans(progressive, 70), 6000, 4000), 30000) << complex;
    QTest::newRow("coefficients of 9000 x 9000") << padded(withJpegSize(progressive, 9000, 9000), 80000) << memory;
    QTest::newRow("65000 x 65000") << padded(withJpegSize(jpegBytes(PictureFolder::quarters(Quarter), {}), 65000, 65000), 80000) << memory;
}

void tst_Picture::renderingKeepsToTheLimits()
{
    QFETCH(QByteArray, replacement);
    QFETCH(QString, words);
    const QString path = write(".jpg", jpegBytes(PictureFolder::quarters(Quarter), {true, false, 90, 0}));
    const Picture picture = LoadPicture(path);
    // Proves that the original could be drawn, and uses the same size as the later call: if this
    // rendering were kept, the second call would not fail.
    const Result<QImage> before = picture.render(QSize(8, 6));
    QVERIFY(before && !before.value().isNull());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(replacement), replacement.size());
    file.close();
    const Result<QImage> after = picture.render(QSize(8, 6));
    QVERIFY(!after);
    QVERIFY2(after.error().contains(words) && after.error().contains(QDir::toNativeSeparators(path)), qPrintable(after.error()));
}

// The name goes into the message as it is, whatever it holds.
void tst_Picture::messageNamesTheFileExactly()
{
    // The name holds the placeholders of QString::arg. Were the message filled by one arg() after
    // another, the size could be put into the file's name instead of its own place.
    const QString path = m_folder.writeFile(QStringLiteral("percent-%1-%2.jpg"), withJpegSize(jpegBytes(PictureFolder::quarters(Quarter), {}), 65500, 65500));
    try {
        LoadPicture(path);
        QFAIL("the picture loaded");
    } catch (const RuntimeError& error) {
        QCOMPARE(error.description(), QStringLiteral("The picture %1 is too large to show (65500 x 65500 pixels).").arg(QDir::toNativeSeparators(path)));
    }
}

// With too little address space left for its coefficients, a progressive photo is refused
// at load with a message of its own. Run in a child process, which alone gets the limit.
void tst_Picture::notEnoughMemory()
{
#if defined(__SANITIZE_ADDRESS__)
    QSKIP("AddressSanitizer's allocator ends the process where malloc would return null");
#endif
    // The claim of 6000 x 4000 and the padding get the file past the checks on its size, so that
    // the memory for the coefficients is what fails.
    const QString path = write(".jpg", padded(withJpegSize(jpegBytes(PictureFolder::quarters(Quarter), {true, false, 90, 0}), 6000, 4000), 30000));
    int pipeEnds[2];
    QVERIFY(::pipe(pipeEnds) == 0);
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        ::close(pipeEnds[0]);
        // The child answers with text: the description if the load throws, "loaded" if it does
        // not, or "no limit" if the limit could not be set. The parent compares it with the one
        // message that is right.
        QByteArray answer = "loaded";
        // VmSize is the address space in use, in KB, which is what RLIMIT_AS limits, in bytes.
        QFile status(QStringLiteral("/proc/self/status"));
        long sizeKb = 0;
        if (status.open(QIODevice::ReadOnly))
            for (const QByteArray& line : status.readAll().split('\n'))
                if (line.startsWith("VmSize:"))
                    sizeKb = line.mid(7).trimmed().split(' ').first().toLong();
        // 40 MB more than the child holds: less than the 72 MB of coefficients.
        const rlimit limit{rlim_t(sizeKb + 40 * 1024) * 1024, rlim_t(sizeKb + 40 * 1024) * 1024};
        if (sizeKb <= 0 || ::setrlimit(RLIMIT_AS, &limit) != 0) {
            answer = "no limit";
        } else {
            try {
                LoadPicture(path);
            } catch (const RuntimeError& error) {
                answer = error.description().toUtf8();
            }
        }
        // The child then leaves through _exit, so it runs no destructors, leaves the files of the
        // test object to the parent and reports no test results of its own.
        [[maybe_unused]] const ssize_t written = ::write(pipeEnds[1], answer.constData(), size_t(answer.size()));
        ::_exit(0);
    }
    ::close(pipeEnds[1]);
    QByteArray answer;
    char buffer[512];
    // The parent has closed its copy of the writing end, so read() returns 0 once the child has
    // gone; with that copy open the loop would wait for ever.
    for (ssize_t got; (got = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
        answer.append(buffer, got);
    ::close(pipeEnds[0]);
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    QCOMPARE(QString::fromUtf8(answer), QStringLiteral("There is not enough memory to show the picture %1.").arg(QDir::toNativeSeparators(path)));
}

void tst_Picture::stretchImageKeepsItsRendering()
{
    const QString path = m_folder.writeQuarters(QStringLiteral("kept.jpg"), QSize(640, 480), "JPEG");
    // Declared before the image, its child, so the image is destroyed first and takes itself off
    // the window. The other way round the window would delete an object on the stack.
    QWidget window;
    StretchImage image(&window);
    image.resize(80, 60);
    image.setPicture(LoadPicture(path));
    const QImage first = image.rendering();
    QCOMPARE(first.size(), QSize(80, 60));
    QVERIFY(near(first.pixelColor(70, 50), Qt::white, 24));
    // Repainting uses the rendering already made, even once the file has gone.
    QVERIFY(QFile::remove(path));
    // Equal cache keys mean the same image data, not just the same pixels, so no second rendering
    // was made.
    QCOMPARE(image.rendering().cacheKey(), first.cacheKey());
    image.move(5, 5);
    QCOMPARE(image.rendering().cacheKey(), first.cacheKey());
    QVERIFY(image.renderingFailure().isEmpty());
    // A new size renders again; with the file gone that draws nothing, and says why.
    image.resize(40, 30);
    QVERIFY(image.rendering().isNull());
    QCOMPARE(image.renderingFailure(), QStringLiteral("The file %1 was not found.").arg(QDir::toNativeSeparators(path)));
    const QString other = m_folder.writeQuarters(QStringLiteral("other.bmp"), Quarter, "BMP");
    // A new picture clears the failure and is drawn at the size that was set last, 40 x 30.
    image.setPicture(LoadPicture(other));
    QVERIFY(image.renderingFailure().isEmpty());
    QCOMPARE(image.rendering().size(), QSize(40, 30));
    QVERIFY(near(image.rendering().pixelColor(5, 5), Qt::red, 0));
}

// Provides main() with a QApplication, which the widgets of the last test need. The moc output
// follows because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(tst_Picture)
#include "tst_picture.moc"
