#include "pictures/Picture.h"
#include "support/MetafileWriter.h"
#include "support/PictureFolder.h"
#include "support/TestMain.h"

#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QtTest>

using namespace Glimmerwick;
using namespace Glimmerwick::Testing;

namespace {

// A point as a fraction of the shown size and the colour expected there.
struct Probe {
    QPointF at;
    QColor colour;
};
using Probes = QVector<Probe>;

enum MapMode { Text = 1, LoMetric, HiMetric, LoEnglish, HiEnglish, Twips, Isotropic, Anisotropic };

void setMapMode(MetafileWriter& w, int mode)
{
    w.record(0x0103, {quint16(mode)});
}

void setTextAlign(MetafileWriter& w, int align)
{
    w.record(0x012E, {quint16(align)});
}

// Red in the top-left quarter of `area` and blue in its bottom-right quarter, given as the
// logical rectangle that the quarters divide (its height negative where y counts upwards).
void twoQuarters(MetafileWriter& w, const QRect& area)
{
    w.select(w.nullPen());
    const int halfWidth = area.width() / 2, halfHeight = area.height() / 2;
    const QPoint middle = area.topLeft() + QPoint(halfWidth, halfHeight);
    w.select(w.solidBrush(Qt::red));
    w.rectangle(QRect(area.topLeft(), middle - QPoint(1, 1)).normalized());
    w.select(w.solidBrush(Qt::blue));
    w.rectangle(QRect(middle, area.topLeft() + QPoint(area.width(), area.height()) - QPoint(1, 1)).normalized());
}

Probes quarterProbes()
{
    return {{{0.25, 0.25}, Qt::red}, {{0.75, 0.75}, Qt::blue}, {{0.75, 0.25}, Qt::white}, {{0.25, 0.75}, Qt::white}};
}

bool near(const QColor& a, const QColor& b)
{
    return qAbs(a.red() - b.red()) <= 8 && qAbs(a.green() - b.green()) <= 8 && qAbs(a.blue() - b.blue()) <= 8;
}

// The rows and columns that hold ink darker than mid grey.
QRect inkBox(const QImage& image)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128)
                box |= QRect(x, y, 1, 1);
    return box;
}

} // namespace

Q_DECLARE_METATYPE(Probes)

class tst_Metafile : public QObject {
    Q_OBJECT

private slots:
    void drawsInItsFrame_data();
    void drawsInItsFrame();
    void plainOwnSize_data();
    void plainOwnSize();
    void textSizeAndPlace_data();
    void textSizeAndPlace();
    void refusesWhatIsTooComplex_data();
    void refusesWhatIsTooComplex();
    void withinBudgetStillLoads_data();
    void withinBudgetStillLoads();

private:
    PictureFolder m_folder;
    int m_files = 0;
    QString write(const QByteArray& bytes) { return m_folder.writeFile(QString::number(++m_files) + QStringLiteral(".wmf"), bytes); }
};

void tst_Metafile::drawsInItsFrame_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<Probes>("probes");

    // One inch at 1000 units an inch: 96 pixels a side. Each map mode's units for that inch.
    const QRect frame(0, 0, 1000, 1000);
    struct Mode {
        const char* name;
        int mode;
        QRect area;
    };
    const Mode modes[] = {
        {"MM_TEXT", Text, QRect(0, 0, 1000, 1000)},
        {"MM_LOMETRIC", LoMetric, QRect(0, 0, 254, -254)},
        {"MM_HIMETRIC", HiMetric, QRect(0, 0, 2540, -2540)},
        {"MM_LOENGLISH", LoEnglish, QRect(0, 0, 100, -100)},
        {"MM_HIENGLISH", HiEnglish, QRect(0, 0, 1000, -1000)},
        {"MM_TWIPS", Twips, QRect(0, 0, 1440, -1440)},
        {"MM_ISOTROPIC", Isotropic, QRect(0, 0, 500, 500)},
        {"MM_ANISOTROPIC", Anisotropic, QRect(0, 0, 4000, 2000)},
    };
    for (const Mode& m : modes) {
        MetafileWriter w(frame, 1000);
        setMapMode(w, m.mode);
        w.record(0x020B, {0, 0});  // window origin
        if (m.mode == Isotropic || m.mode == Anisotropic)
            w.record(0x020C, {quint16(m.area.height()), quint16(m.area.width())});
        twoQuarters(w, m.area);
        QTest::newRow(m.name) << w.bytes() << QSize(96, 96) << quarterProbes();
    }
    {
        // One scale on both axes: a window twice as wide as high fills the top half.
        MetafileWriter w(frame, 1000);
        setMapMode(w, Isotropic);
        w.setWindow(QRect(0, 0, 2000, 1000));
        w.select(w.nullPen());
        w.select(w.solidBrush(Qt::red));
        w.rectangle(QRect(0, 0, 2000, 1000));
        QTest::newRow("MM_ISOTROPIC, a window of another shape") << w.bytes() << QSize(96, 96)
                                                                << Probes{{{0.5, 0.25}, Qt::red}, {{0.5, 0.75}, Qt::white}};
    }
    {
        // The frame lies elsewhere than the window the file draws in, in other units.
        MetafileWriter w(QRect(10866, 9154, 1000, 1000), 1000);
        setMapMode(w, Anisotropic);
        w.setWindow(QRect(0, 0, 3000, 3000));
        twoQuarters(w, QRect(0, 0, 3000, 3000));
        QTest::newRow("window unlike the frame") << w.bytes() << QSize(96, 96) << quarterProbes();
    }
    {
        // The same with no map mode set: the window still fills the frame.
        MetafileWriter w(QRect(-4, -4, 96, 48), 96);
        w.setWindow(QRect(-80, -80, 1920, 960));
        twoQuarters(w, QRect(-80, -80, 1920, 960));
        QTest::newRow("window unlike the frame, no map mode") << w.bytes() << QSize(96, 48) << quarterProbes();
    }
    {
        // A window set again inside SaveDC draws at another scale, as on a fixed viewport.
        MetafileWriter w(frame, 1000);
        setMapMode(w, Anisotropic);
        w.setWindow(QRect(0, 0, 1000, 1000));
        w.record(0x001E, {});
        w.setWindow(QRect(-1000, -1000, 2000, 2000));  // the same viewport now shows twice as much
        w.select(w.nullPen());
        w.select(w.solidBrush(Qt::blue));
        w.rectangle(QRect(-1000, -1000, 1000, 1000));  // the top-left quarter of the frame
        w.record(0x0127, {0xFFFF});
        w.select(w.solidBrush(Qt::red));
        w.rectangle(QRect(500, 500, 500, 500));  // the bottom-right quarter
        QTest::newRow("window changed inside SaveDC") << w.bytes() << QSize(96, 96)
                                                     << Probes{{{0.25, 0.25}, Qt::blue}, {{0.75, 0.75}, Qt::red}, {{0.75, 0.25}, Qt::white}};
    }
    {
        // A large frame, as charts from office programs have: 11 x 8.5 inches in 1/2540 inch.
        MetafileWriter w(QRect(0, 0, 27940, 21590), 2540);
        setMapMode(w, Anisotropic);
        w.setWindow(QRect(0, 0, 27940, 21590));
        twoQuarters(w, QRect(0, 0, 27940, 21590));
        QTest::newRow("large header frame") << w.bytes() << QSize(1056, 816) << quarterProbes();
    }
    {
        // Drawn only in the frame's top-left quarter: the rest of the frame stays empty.
        MetafileWriter w(frame, 1000);
        setMapMode(w, Anisotropic);
        w.setWindow(frame);
        w.select(w.nullPen());
        w.select(w.solidBrush(Qt::red));
        w.rectangle(QRect(0, 0, 500, 500));
        QTest::newRow("margins kept") << w.bytes() << QSize(96, 96)
                                      << Probes{{{0.25, 0.25}, Qt::red}, {{0.75, 0.75}, Qt::white}, {{0.75, 0.25}, Qt::white}};
    }
}

void tst_Metafile::drawsInItsFrame()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QSize, size);
    QFETCH(Probes, probes);
    const Picture picture = loadPicture(write(bytes)).value();
    QCOMPARE(picture.size(), size);
    const QSize shown(80, 60);
    const Result<QImage> rendered = picture.render(shown);
    QVERIFY2(rendered, qPrintable(rendered.error()));
    const QImage& image = rendered.value();
    for (const Probe& probe : probes) {
        const QPoint at(int(probe.at.x() * shown.width()), int(probe.at.y() * shown.height()));
        QVERIFY2(near(image.pixelColor(at), probe.colour),
                 qPrintable(QStringLiteral("at %1,%2: %3, expected %4").arg(at.x()).arg(at.y()).arg(image.pixelColor(at).name(), probe.colour.name())));
    }
}

void tst_Metafile::plainOwnSize_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QSize>("size");
    auto plain = [](const QRect& drawn, int mode) {
        MetafileWriter w;
        if (mode)
            setMapMode(w, mode);
        w.select(w.nullPen());
        w.select(w.solidBrush(Qt::red));
        w.rectangle(drawn);
        return w.bytes();
    };
    // A plain metafile gives no units: a small drawing is taken in points, a large one in twips.
    // The extent takes in half the thinnest pen on each side: these reach one unit further.
    QTest::newRow("small, in points") << plain(QRect(0, 0, 719, 359), 0) << QSize(960, 480);
    QTest::newRow("large, in twips") << plain(QRect(0, 0, 7199, 2879), 0) << QSize(480, 192);
    // A plain file under a metric mode counts in points: 1440 twips is an inch.
    QTest::newRow("MM_TWIPS, an inch") << plain(QRect(0, -1439, 1439, 1439), Twips) << QSize(96, 96);
}

void tst_Metafile::plainOwnSize()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QSize, size);
    const Picture picture = loadPicture(write(bytes)).value();
    QCOMPARE(picture.size(), size);
    const Result<QImage> rendered = picture.render(QSize(40, 40));
    QVERIFY2(rendered, qPrintable(rendered.error()));
    const QImage& image = rendered.value();
    QVERIFY(near(image.pixelColor(20, 20), Qt::red));
}

void tst_Metafile::textSizeAndPlace_data()
{
    QTest::addColumn<int>("height");  // as the font record gives it
    QTest::addColumn<int>("align");
    QTest::addColumn<int>("expectedTop");
    QTest::addColumn<int>("expectedBottom");
    QTest::addColumn<int>("expectedCentre");  // of the ink across, -1 when the text is left aligned

    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(100);
    const QFontMetricsF m(font);
    const double cellEm = 60 * 100 / m.height();  // a cell of 60 pixels
    auto capTop = [&](double em, double baseline) { return int(std::lround(baseline - m.capHeight() * em / 100)); };
    // "HHHH" drawn at (200, 100) in a frame of 400 x 200 pixels.
    QTest::newRow("character height, top") << -60 << 0 << capTop(60, 100 + m.ascent() * 0.6) << int(std::lround(100 + m.ascent() * 0.6)) << -1;
    QTest::newRow("cell height, top") << 60 << 0 << capTop(cellEm, 100 + m.ascent() * cellEm / 100)
                                      << int(std::lround(100 + m.ascent() * cellEm / 100)) << -1;
    QTest::newRow("character height, baseline") << -60 << 24 << capTop(60, 100) << 100 << -1;
    QTest::newRow("character height, bottom, centred") << -60 << (8 | 6) << capTop(60, 100 - m.descent() * 0.6)
                                                       << int(std::lround(100 - m.descent() * 0.6)) << 200;
}

void tst_Metafile::textSizeAndPlace()
{
    QFETCH(int, height);
    QFETCH(int, align);
    QFETCH(int, expectedTop);
    QFETCH(int, expectedBottom);
    QFETCH(int, expectedCentre);
    MetafileWriter w(QRect(0, 0, 400, 200), 96);
    setMapMode(w, Anisotropic);
    w.setWindow(QRect(0, 0, 400, 200));
    w.select(w.font(height));
    w.textColour(Qt::black);
    w.transparentText();
    setTextAlign(w, align);
    w.text(QPoint(200, 100), "HHHH");
    const Picture picture = loadPicture(write(w.bytes())).value();
    QCOMPARE(picture.size(), QSize(400, 200));
    const Result<QImage> rendered = picture.render(QSize(400, 200));
    QVERIFY2(rendered, qPrintable(rendered.error()));
    const QRect ink = inkBox(rendered.value());
    QVERIFY2(qAbs(ink.top() - expectedTop) <= 2, qPrintable(QStringLiteral("top %1, expected %2").arg(ink.top()).arg(expectedTop)));
    QVERIFY2(qAbs(ink.bottom() + 1 - expectedBottom) <= 2, qPrintable(QStringLiteral("bottom %1, expected %2").arg(ink.bottom() + 1).arg(expectedBottom)));
    if (expectedCentre >= 0)
        QVERIFY2(qAbs(ink.center().x() - expectedCentre) <= 3, qPrintable(QStringLiteral("centre %1").arg(ink.center().x())));
    else
        QVERIFY2(ink.left() >= 200 && ink.left() <= 210, qPrintable(QStringLiteral("left %1").arg(ink.left())));
}

void tst_Metafile::refusesWhatIsTooComplex_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const QRect frame(0, 0, 1000, 1000);
    auto zigzag = [](int points) {
        QVector<QPoint> line;
        for (int i = 0; i < points; ++i)
            line.append(QPoint((i * 37) % 1000, (i * 91) % 1000));
        return line;
    };
    {
        MetafileWriter w(frame, 1000);
        for (int i = 0; i < 1001; ++i)
            w.record(0x001E, {});
        w.record(0x0127, {0xFFFF});
        QTest::newRow("SaveDC 1001 deep") << w.bytes();
    }
    {
        MetafileWriter w(frame, 1000);
        w.polyline(zigzag(40000));
        QTest::newRow("one polyline of 40000 points") << w.bytes();
    }
    {
        MetafileWriter w(frame, 1000);
        const QVector<QPoint> line = zigzag(30000);
        for (int i = 0; i < 34; ++i)
            w.polyline(line);
        QTest::newRow("a million points in all") << w.bytes();
    }
    {
        MetafileWriter w(frame, 1000);
        w.select(w.font(20));
        w.text(QPoint(0, 0), QByteArray(9000, 'A'));
        QTest::newRow("a text of 9000 characters") << w.bytes();
    }
    {
        MetafileWriter w(frame, 1000);
        for (int i = 0; i < 150001; ++i) {
            w.record(0x001E, {});
            w.record(0x0127, {0xFFFF});
        }
        QTest::newRow("300002 records") << w.bytes();
    }
    {
        // A full table of 65000 objects, searched for a free slot for each one made.
        MetafileWriter w(frame, 1000);
        for (int i = 0; i < 65000; ++i)
            w.record(0x02FA, {5, 0, 0, 0, 0});
        QByteArray bytes = w.bytes();
        qToLittleEndian<quint16>(65000, bytes.data() + 22 + 10);  // the header's object count
        QTest::newRow("65000 objects made") << bytes;
    }
    {
        // Each excluded rectangle makes the clipping region larger.
        MetafileWriter w(frame, 1000);
        for (int i = 0; i < 10001; ++i) {
            const int x = (i % 100) * 10, y = (i / 100) * 10 % 1000;
            w.record(0x0415, {quint16(y + 5), quint16(x + 5), quint16(y), quint16(x)});
        }
        QTest::newRow("10001 changes to the clipping region") << w.bytes();
    }
    {
        // Two run-length bitmaps of 4000 x 4000 in a few kilobytes: 32 million pixels to decode.
        MetafileWriter w(frame, 1000);
        for (int i = 0; i < 2; ++i) {
            QVector<quint16> words{0x0020, 0x00CC, 0, 4000, 4000, 0, 0, 1000, 1000, 0, 0};
            words << 40 << 0 << 4000 << 0 << 4000 << 0 << 1 << 8 << 1 << 0 << 2 << 0;  // RLE8, 2 bytes
            for (int j = 0; j < 8; ++j)
                words << 0;
            words << 0x0100;  // end of the bitmap
            w.record(0x0F43, words);
        }
        QTest::newRow("bitmaps of 32 million pixels") << w.bytes();
    }
    {
        // Few records, but a wide pen drawn back and forth over the frame thousands of times.
        MetafileWriter w(frame, 1000);
        w.select(w.pen(Qt::blue, 20));
        w.polyline(zigzag(16000));
        QTest::newRow("a wide pen over the frame 16000 times") << w.bytes();
    }
}

void tst_Metafile::refusesWhatIsTooComplex()
{
    QFETCH(QByteArray, bytes);
    const QString path = write(bytes);
    const Result<Picture> loaded = loadPicture(path);
    QVERIFY2(!loaded, "the picture loaded");
    QCOMPARE(loaded.error(), QStringLiteral("The picture %1 is too complex to show.").arg(QDir::toNativeSeparators(path)));
}

void tst_Metafile::withinBudgetStillLoads_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const QRect frame(0, 0, 1000, 1000);
    {
        MetafileWriter w(frame, 1000);
        for (int i = 0; i < 1000; ++i)
            w.record(0x001E, {});
        twoQuarters(w, frame);
        QTest::newRow("SaveDC 1000 deep") << w.bytes();
    }
    {
        // A detailed outline with a thin pen: many points, little ink.
        MetafileWriter w(frame, 1000);
        twoQuarters(w, frame);
        w.select(w.pen(Qt::black, 1));
        QVector<QPoint> outline;
        for (int i = 0; i < 30000; ++i)
            outline.append(QPoint(500 + int(400 * std::cos(i * 0.001)), 500 + int(400 * std::sin(i * 0.001))));
        w.polyline(outline);
        QTest::newRow("30000 points with a thin pen") << w.bytes();
    }
}

void tst_Metafile::withinBudgetStillLoads()
{
    QFETCH(QByteArray, bytes);
    const Picture picture = loadPicture(write(bytes)).value();
    const Result<QImage> rendered = picture.render(QSize(80, 80));
    QVERIFY2(rendered, qPrintable(rendered.error()));
    const QImage& image = rendered.value();
    QVERIFY(near(image.pixelColor(15, 15), Qt::red));
    QVERIFY(near(image.pixelColor(65, 65), Qt::blue));
}

GLIMMERWICK_TEST_MAIN(tst_Metafile)
#include "tst_metafile.moc"
