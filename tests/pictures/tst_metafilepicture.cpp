/*
 * Builds Windows metafiles in memory, writes them to a folder and checks how they load: good ones
 * against colours expected at probe points, bad ones against a phrase for the refusal. Qt Test
 * runs each function ending in _data first, and its partner then runs once per row, handing the
 * row to a shared check. The text test has no rows and counts pixels itself. Probe points are
 * fractions of the picture, so they hold at whatever size it is drawn.
 */
#include "pictures/Picture.h"
#include "support/MetafileWriter.h"
#include "support/PictureChecks.h"
#include "support/PictureFolder.h"
#include "support/TestMain.h"

#include <QtEndian>
#include <QtTest>

using namespace Glimmerwick;
using namespace Glimmerwick::Testing;

namespace {

// Four rectangles of 32 x 24 tile a 64 x 48 window. Without placeable the writer gets a null
// frame, so the size must come from the drawing itself.
QByteArray quartersMetafile(bool placeable)
{
    MetafileWriter w(placeable ? QRect(QPoint(0, 0), Quarter) : QRect(), 96);
    w.setWindow(QRect(QPoint(0, 0), Quarter));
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

// Frame and window are the same rectangle at 96 units an inch, so drawing coordinates are also
// pixels at the picture's natural size.
MetafileWriter framedMetafile(const QSize& size = Quarter)
{
    MetafileWriter w(QRect(QPoint(0, 0), size), 96);
    w.setWindow(QRect(QPoint(0, 0), size));
    return w;
}

} // namespace

class tst_MetafilePicture : public QObject {
    Q_OBJECT

private slots:
    void drawsGoodFiles_data();
    void drawsGoodFiles();
    void metafileText();
    void rejectsBadFiles_data();
    void rejectsBadFiles();

private:
    // A member, not a local of the data functions: their rows hold paths into this folder, which
    // are read after those functions have returned.
    NumberedFolder m_folder;
};

void tst_MetafilePicture::drawsGoodFiles_data()
{
    addDrawnColumns();

    const QSize shown(40, 30);
    // The values must be streamed in the order and with the types of the columns added above.
    auto wmf = [&](const char* row, const QByteArray& bytes, const QSize& size, const Probes& probes) {
        QTest::newRow(row) << m_folder.write(".wmf", bytes) << size << shown << probes << 8;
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
        // 128 x 96 units at 192 an inch make 64 x 48 pixels at 96 an inch. The probe at 0.3 lies
        // at unit 0.3 * 128 - 32 = 6.4, inside the blue; 0.1 lies at -19.2, in the margin.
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
        // The probe at a quarter each way is inside, as 0.5² + 0.5² = 0.5 is below 1; the one at
        // 0.04 is outside, as 2 * 0.92² is about 1.7.
        w.ellipse(QRect(0, 0, 64, 48));
        wmf("wmf, filled ellipse", w.bytes(), Quarter,
            {{{0.5, 0.5}, Qt::blue}, {{0.25, 0.25}, Qt::blue}, {{0.04, 0.04}, Qt::white}, {{0.96, 0.96}, Qt::white}});
    }
    {
        MetafileWriter w = framedMetafile();
        w.select(w.nullPen());
        w.select(w.solidBrush(Qt::green));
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
        // The arc's lowest point is y = 60 and the pen is 6 wide, so it inks about 57 to 63 there;
        // the probe at 60 / 64 hits its middle.
        w.arc(QRect(4, 4, 56, 56), QPoint(4, 32), QPoint(60, 32));  // the lower half
        wmf("wmf, arc", w.bytes(), QSize(64, 64),
            {{{0.5, 60.0 / 64}, Qt::blue}, {{0.5, 4.0 / 64}, Qt::white}, {{0.5, 0.5}, Qt::white}});
    }
    {
        MetafileWriter w = framedMetafile();
        w.select(w.pen(Qt::blue, 8));
        // A pen of 8 centred on y = 24 covers 20 to 28. The probe at 0.2 is y = 9.6, clear of it.
        w.polyline({{0, 24}, {64, 24}});
        wmf("wmf, wide pen", w.bytes(), Quarter, {{{0.5, 0.5}, Qt::blue}, {{0.1, 0.5}, Qt::blue}, {{0.5, 0.2}, Qt::white}});
    }
    {
        MetafileWriter w = framedMetafile();
        w.bitmap(QRect(QPoint(0, 0), Quarter), PictureFolder::quarters(QSize(8, 6)));
        wmf("wmf, embedded bitmap", w.bytes(), Quarter, quarterProbes());
    }
    {
        // The hatch fills x from 0 to 32; the probe at 0.75 is x = 48, in the half left undrawn.
        MetafileWriter w = framedMetafile();
        w.select(w.nullPen());
        w.select(w.hatchBrush(Qt::black, 4));
        w.rectangle(QRect(0, 0, 32, 48));
        // A cross hatch leaves white between its lines and black on them; averaged it is grey.
        wmf("wmf, hatched brush", w.bytes(), Quarter, {{{0.75, 0.5}, Qt::white}});
    }
}

void tst_MetafilePicture::drawsGoodFiles()
{
    checkDrawnRow();
}

void tst_MetafilePicture::metafileText()
{
    MetafileWriter w = framedMetafile(QSize(200, 50));
    w.select(w.font(40));
    w.textColour(Qt::blue);
    w.transparentText();
    w.text(QPoint(10, 5), "HHHH");
    const Picture picture = loadPicture(m_folder.write(".wmf", w.bytes())).value();
    const Result<QImage> rendered = picture.render(QSize(200, 50));
    QVERIFY2(rendered, qPrintable(rendered.error()));
    const QImage& image = rendered.value();
    int blueInText = 0, blueElsewhere = 0;
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 200; ++x) {
            const QColor c = image.pixelColor(x, y);
            // Strict limits leave blended glyph edges out of both counts: blue mixed half with
            // white is about 128, 128, 255.
            const bool blue = c.blue() > 200 && c.red() < 100 && c.green() < 100;
            (x >= 5 && x < 150 && y >= 3 && y < 48 ? blueInText : blueElsewhere) += blue;
        }
    QVERIFY2(blueInText > 100, qPrintable(QString::number(blueInText)));
    // Not one blue pixel may fall outside the box, which catches a text that is misplaced or too
    // large.
    QCOMPARE(blueElsewhere, 0);
}

void tst_MetafilePicture::rejectsBadFiles_data()
{
    addRefusedColumns();

    const QString damaged = QStringLiteral("is damaged or incomplete");
    const QString tooLarge = QStringLiteral("too large");

    const QByteArray wmf = quartersMetafile(true);
    // The cuts fall from within the first bytes to just short of the end.
    for (double cut : {0.05, 0.2, 0.6, 0.99}) {
        const QByteArray tag = QByteArray::number(int(cut * 100)) + "%";
        QTest::newRow("wmf cut at " + tag) << m_folder.write(".wmf", truncated(wmf, cut)) << damaged;
    }

    auto wmfRecords = [](quint32 size, quint16 function) {
        MetafileWriter w = framedMetafile();
        w.select(w.solidBrush(Qt::red));
        QByteArray bytes = w.bytes();
        // A record placed just before the end record, with a size of its own choosing.
        QByteArray record;
        // A record starts with its size, in 16-bit words, as four bytes, then its function as two.
        // With the 8 bytes added below, the true size would be 14 bytes, or 7 words.
        record.resize(6);
        qToLittleEndian<quint32>(size, record.data());
        qToLittleEndian<quint16>(function, record.data() + 4);
        record += QByteArray(8, '\0');
        // The end record is 6 bytes long, so this puts the new one directly before it.
        bytes.insert(bytes.size() - 6, record);
        return bytes;
    };
    // 0x7FFFFFFF words are 0xFFFFFFFE bytes, which a signed 32-bit number would hold as -2, so a
    // bounds check must not wrap.
    QTest::newRow("wmf record running past the end") << m_folder.write(".wmf", wmfRecords(0x7FFFFFFF, 0x041B)) << damaged;
    // Stepping on by a size of 0 would stay at the same record for ever.
    QTest::newRow("wmf record of size 0") << m_folder.write(".wmf", wmfRecords(0, 0x041B)) << damaged;
    auto wmfWith = [](quint16 function, const QVector<quint16>& words, bool brush) {
        MetafileWriter w = framedMetafile();
        if (brush)
            w.solidBrush(Qt::red);
        w.record(function, words);
        return w.bytes();
    };
    QTest::newRow("wmf selecting object 500 of 1") << m_folder.write(".wmf", wmfWith(0x012D, {500}, true)) << damaged;
    // 500 points need 1000 words, but only four follow the count.
    QTest::newRow("wmf polygon of more points than its record") << m_folder.write(".wmf", wmfWith(0x0324, {500, 1, 2, 3, 4}, false)) << damaged;
    // Three polygons of 100 points need 600 words after the counts; two are there.
    QTest::newRow("wmf polypolygon counts past its record") << m_folder.write(".wmf", wmfWith(0x0538, {3, 100, 100, 100, 1, 2}, false)) << damaged;
    QTest::newRow("wmf text longer than its record") << m_folder.write(".wmf", wmfWith(0x0521, {400, 0x4141}, false)) << damaged;
    QTest::newRow("wmf rectangle without its corners") << m_folder.write(".wmf", wmfWith(0x041B, {}, false)) << damaged;
    QTest::newRow("wmf without its end record") << m_folder.write(".wmf", wmf.left(wmf.size() - 6)) << damaged;
    {
        QByteArray b = wmf;
        // The non-const data() detaches b from wmf, so the shared bytes stay whole for the next
        // block.
        qToLittleEndian<quint16>(0, b.data() + 14);  // units per inch
        QTest::newRow("wmf with 0 units per inch") << m_folder.write(".wmf", b) << damaged;
    }
    {
        QByteArray b = wmf;
        qToLittleEndian<quint16>(0, b.data() + 10);  // right = left
        qToLittleEndian<quint16>(0, b.data() + 6);
        QTest::newRow("wmf with an empty frame") << m_folder.write(".wmf", b) << damaged;
    }
    {
        // At one unit an inch, 32000 units would be 3,072,000 pixels a side at 96 an inch. The
        // file is well formed, so the refusal must name its size, not damage.
        MetafileWriter w(QRect(0, 0, 32000, 32000), 1);
        w.rectangle(QRect(0, 0, 10, 10));
        QTest::newRow("wmf claiming 32000 inches a side") << m_folder.write(".wmf", w.bytes()) << tooLarge;
    }
}

void tst_MetafilePicture::rejectsBadFiles()
{
    checkRefusedRow();
}

// The moc include below is needed because a class with Q_OBJECT is defined in this source file,
// not in a header.
GLIMMERWICK_TEST_MAIN(tst_MetafilePicture)
#include "tst_metafilepicture.moc"
