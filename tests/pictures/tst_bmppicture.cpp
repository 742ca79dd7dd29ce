/*
 * Checks how BMP files are loaded and drawn, from bytes built for each case instead of sample
 * pictures. The _data slots vary the depth, header, palette, channel masks or run-length codes
 * through bmpBytes, write the result into m_folder and put its path in a table row. Good and
 * refused files then go to the shared checks, checkDrawnRow and checkRefusedRow. The run-length
 * test instead keeps the raw codes in its rows, writes the file itself and compares every pixel
 * after loadPicture and render.
 */
#include "pictures/Picture.h"
#include "support/PictureBytes.h"
#include "support/PictureChecks.h"
#include "support/PictureFolder.h"
#include "support/TestMain.h"

#include <QtEndian>
#include <QtTest>

#include <malloc.h>

using namespace Glimmerwick;
using namespace Glimmerwick::Testing;

namespace {

// Three quarters red, the bottom-right one white: two colours, and every flip shows.
QImage corner(const QSize& size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::red);
    // Halves round down, so for 13 x 7 the white part starts at x 6, y 3 and is 7 x 4 pixels.
    for (int y = size.height() / 2; y < size.height(); ++y)
        for (int x = size.width() / 2; x < size.width(); ++x)
            image.setPixel(x, y, qRgb(255, 255, 255));
    return image;
}

// Changes nothing but the two sizes in the header; the pixel data stays that of a 4 x 4 picture,
// so the claim and the contents disagree.
QByteArray bmpHeaderClaiming(int width, int height, int bits)
{
    QByteArray b = bmpBytes(PictureFolder::quarters(QSize(4, 4)), {.bits = bits});
    // Offsets 18 and 22 hold 32-bit signed sizes in the usual 40-byte header. A 12-byte OS/2
    // header has 16-bit sizes there, so this would not work with one.
    qToLittleEndian<qint32>(width, b.data() + 18);
    qToLittleEndian<qint32>(height, b.data() + 22);
    return b;
}

} // namespace

// Qt Test finds the table for a slot by its name plus _data, so the two must be renamed together.
class tst_BmpPicture : public QObject {
    Q_OBJECT

private slots:
    void drawsGoodFiles_data();
    void drawsGoodFiles();
    void runLengthSkips_data();
    void runLengthSkips();
    void rejectsBadFiles_data();
    void rejectsBadFiles();

private:
    // A member, so that the files the _data slots write are still there when the test slots read
    // them.
    NumberedFolder m_folder;
};

void tst_BmpPicture::drawsGoodFiles_data()
{
    addDrawnColumns();

    const QImage quarters = PictureFolder::quarters(Quarter);
    const QSize shown(40, 30);
    // The streamed values must keep the order and types of the columns that addDrawnColumns sets
    // up, which has to run before the first row.
    auto bmp = [&](const char* row, const QImage& image, BmpOptions o, const Probes& probes) {
        // Channels of fewer than eight bits widen to the full range: five bits of 31 are 255.
        QTest::newRow(row) << m_folder.write(".bmp", bmpBytes(image, o)) << image.size() << shown << probes << 0;
    };
    const Probes redCorner = quarterProbes(Qt::red, Qt::red, Qt::red, Qt::white);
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
    // At one bit a pixel, 13 pixels fill one byte and five bits of the next, and the row is then
    // padded to four bytes. A reader that takes whole bytes or skips the padding would shear the
    // picture.
    bmp("bmp 1 bit, odd width", corner(QSize(13, 7)), {.bits = 1}, redCorner);
    // This header has no field for the number of colours. A palette of 4 instead of 256 shows only
    // in where the file header says the pixels begin.
    bmp("bmp 8 bits, OS/2 header, palette of 4", quarters, {.bits = 8, .headerSize = 12, .paletteEntries = 4}, quarterProbes());
    bmp("bmp 4 bits, OS/2 header, palette of 4", quarters, {.bits = 4, .headerSize = 12, .paletteEntries = 4}, quarterProbes());
    bmp("bmp 8 bits, 16-byte OS/2 header", quarters, {.bits = 8, .headerSize = 16}, quarterProbes());
    bmp("bmp 8 bits, 16-byte OS/2 header, palette of 4", quarters, {.bits = 8, .headerSize = 16, .paletteEntries = 4}, quarterProbes());
    // Masks are in the order red, green, blue, alpha. A 52-byte header ends after the blue mask,
    // so its row uses the set without alpha; from 56 bytes on there is room for all four.
    const std::array<quint32, 4> xrgb = {0x00FF0000, 0x0000FF00, 0x000000FF, 0};
    const std::array<quint32, 4> argb = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
    // Channels wider than eight bits must be narrowed: 2047 of 11 bits and 1023 of 10 bits both
    // have to come out as 255.
    bmp("bmp 32 bits, bit fields 11-11-10", quarters, {.bits = 32, .masks = {0xFFE00000, 0x001FFC00, 0x000003FF, 0}}, quarterProbes());
    bmp("bmp 32 bits, bit fields 10-10-10-2", quarters, {.bits = 32, .headerSize = 56, .masks = {0x3FF00000, 0x000FFC00, 0x000003FF, 0xC0000000}},
        quarterProbes());
    bmp("bmp 32 bits, bit fields in a 52-byte header", quarters, {.bits = 32, .headerSize = 52, .masks = xrgb}, quarterProbes());
    bmp("bmp 32 bits, bit fields in a 56-byte header", quarters, {.bits = 32, .headerSize = 56, .masks = argb}, quarterProbes());
    bmp("bmp 32 bits, bit fields in a 124-byte header", quarters, {.bits = 32, .headerSize = 124, .masks = argb}, quarterProbes());
    bmp("bmp 16 bits, bit fields 5-6-5", quarters, {.bits = 16, .masks = {0xF800, 0x07E0, 0x001F, 0}}, quarterProbes());
    // Very narrow channels of unequal width: the full values 3, 7 and 1 must each widen to 255.
    bmp("bmp 16 bits, bit fields 2-3-1", quarters, {.bits = 16, .masks = {0x0030, 0x000E, 0x0001, 0}}, quarterProbes());
    {
        // Makes just the white quarter transparent, so a file with mixed alpha must keep it.
        QImage clearWhite = quarters.convertToFormat(QImage::Format_ARGB32);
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
        // Clears the alpha and keeps the colours, so opaque red 0xFFFF0000 is stored as
        // 0x00FF0000.
        for (int y = 0; y < allClear.height(); ++y)
            for (int x = 0; x < allClear.width(); ++x)
                allClear.setPixel(x, y, allClear.pixel(x, y) & 0x00FFFFFF);
        bmp("bmp 32 bits, alpha bit field zero throughout", allClear, {.bits = 32, .headerSize = 124, .masks = argb}, quarterProbes());
    }
}

void tst_BmpPicture::drawsGoodFiles()
{
    checkDrawnRow();
}

void tst_BmpPicture::runLengthSkips_data()
{
    QTest::addColumn<int>("bits");
    QTest::addColumn<QByteArray>("codes");
    QTest::addColumn<QStringList>("drawn");  // rows from the top: '#' drawn green, '.' passed over

    // 8 x 4, bottom row first: a run then a delta, a run then the end of a line, a literal
    // then the end of the bitmap.
    const QStringList drawn = {"###.....", "##......", "......##", "####...."};
    // The run 0401 draws x 0 to 3 on the bottom row. The delta 00020201 moves two right and one
    // up, to x 6, where 0201 fills the row. After two line ends, 0003 announces three literal
    // pixels, and the extra 00 pads them to an even count of bytes.
    QTest::newRow("rle8") << 8 << QByteArray::fromHex("0401" "00020201" "0201" "0000" "0201" "0000" "0003010101" "00" "0001") << drawn;
    // The same drawing with two pixels to a byte: the three literals take 1110, whose last digit
    // is unused, and two bytes need no padding.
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
void tst_BmpPicture::runLengthSkips()
{
    QFETCH(int, bits);
    QFETCH(QByteArray, codes);
    QFETCH(QStringList, drawn);
    // With glibc, fresh blocks are filled with the complement of this byte, 0xA5. It is set before
    // the load, so that it covers buffers made there as well as in render.
    mallopt(M_PERTURB, 0x5A);
    // Index 0 is red, so that "black" cannot come from the palette's first entry.
    QImage palette(8, 4, QImage::Format_RGB32);
    // The image supplies the size and the palette, with green as index 1, the index that the runs
    // and literals draw.
    palette.fill(Qt::green);
    palette.setPixel(0, 0, qRgb(255, 0, 0));
    const Picture picture = loadPicture(m_folder.write(".bmp", bmpBytes(palette, {.bits = bits, .codes = codes}))).value();
    // Drawn at its own size, so no scaling blends neighbouring pixels and colours can be compared
    // exactly.
    const Result<QImage> rendered = picture.render(QSize(8, 4));
    // Switched off before the first check, because a failing check returns at once and would leave
    // the filling on for later rows.
    mallopt(M_PERTURB, 0);
    QVERIFY2(rendered, qPrintable(rendered.error()));
    const QImage& image = rendered.value();
    QCOMPARE(image.size(), QSize(8, 4));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x) {
            // The comparison includes alpha, so a skipped pixel must be opaque black; a
            // transparent one fails.
            const QColor expected = drawn[y][x] == QLatin1Char('#') ? QColor(Qt::green) : QColor(Qt::black);
            QVERIFY2(image.pixelColor(x, y) == expected,
                     qPrintable(QStringLiteral("at %1,%2: %3").arg(x).arg(y).arg(image.pixelColor(x, y).name())));
        }
}

void tst_BmpPicture::rejectsBadFiles_data()
{
    addRefusedColumns();

    const QImage quarters = PictureFolder::quarters(Quarter);
    const QString damaged = QStringLiteral("is damaged or incomplete");
    const QString tooLarge = QStringLiteral("too large");

    const QByteArray bmp = bmpBytes(quarters, {});
    const QByteArray rle = bmpBytes(quarters, {.bits = 8, .runLength = true});
    for (double cut : {0.05, 0.2, 0.6, 0.99}) {
        const QByteArray tag = QByteArray::number(int(cut * 100)) + "%";
        QTest::newRow("bmp cut at " + tag) << m_folder.write(".bmp", truncated(bmp, cut)) << damaged;
    }
    // Width and height do not tell how long run-length data is, as they do for plain rows, so a
    // cut in it needs its own case.
    QTest::newRow("run-length bmp cut at 60%") << m_folder.write(".bmp", truncated(rle, 0.6)) << damaged;

    // About 4.3 billion pixels, or 12.9 GB at three bytes each. The file is also far too short for
    // that, so the expected message requires the size limit to be tested before missing data is
    // reported.
    QTest::newRow("bmp claiming 65535 x 65535") << m_folder.write(".bmp", bmpHeaderClaiming(65535, 65535, 24)) << tooLarge;
    QTest::newRow("bmp claiming 0 x 0") << m_folder.write(".bmp", bmpHeaderClaiming(0, 0, 24)) << damaged;
    // A negative height is valid and means top-down rows, but a negative width has no meaning.
    QTest::newRow("bmp claiming a negative width") << m_folder.write(".bmp", bmpHeaderClaiming(-4, 4, 24)) << damaged;
}

void tst_BmpPicture::rejectsBadFiles()
{
    checkRefusedRow();
}

GLIMMERWICK_TEST_MAIN(tst_BmpPicture)
#include "tst_bmppicture.moc"
