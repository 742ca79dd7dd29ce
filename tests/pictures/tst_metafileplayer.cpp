// Metafiles drawn as the Windows graphics device draws them: its state saved and restored,
// texts with their own advances, flipped mappings, character sets, and records it ignores.
#include "pictures/Picture.h"
#include "pictures/metafile/MetafileCharset.h"
#include "support/MetafileWriter.h"
#include "support/PictureChecks.h"

#include <QtTest>

using namespace Glimmerwick;
using namespace Glimmerwick::Testing;

namespace {

// Function numbers of metafile records, for those the tests write by number through record().
// Their parameters must then be given in the file's own order, which is often the reverse of the
// drawing call's.
constexpr quint16 SaveDC = 0x001E, RestoreDC = 0x0127, SetMapMode = 0x0103, SetBkMode = 0x0102, SetBkColor = 0x0201,
                  SetTextAlign = 0x012E, MoveTo = 0x0214, LineTo = 0x0213, SelectClipRegion = 0x012C,
                  IntersectClipRect = 0x0416, SetTextCharExtra = 0x0108, ExcludeClipRect = 0x0415, SetWindowExt = 0x020C, DeleteObject = 0x01F0;
constexpr int Anisotropic = 8, Isotropic = 7;
constexpr int Opaque = 2, Transparent = 1;
// The ETO values are flags of a text record; the TA values are combined for SetTextAlign.
constexpr int ETO_OPAQUE = 2, ETO_CLIPPED = 4, ETO_PDY = 0x2000, TA_UPDATECP = 1, TA_BASELINE = 24;

// Parameters are unsigned words, so a negative number goes in as two's complement: -1 becomes
// 0xFFFF. Values outside -32768 to 32767 lose their high bits.
quint16 s16(int v)
{
    return quint16(qint16(v));
}

void clipRect(MetafileWriter& w, quint16 function, const QRect& r)
{
    // The file wants bottom, right, top, left. QRect's bottom() and right() are the last row and
    // column inside, so 1 is added to get the edges: QRect(0, 0, 1000, 200) is written as 200,
    // 1000, 0, 0.
    w.record(function, {s16(r.bottom() + 1), s16(r.right() + 1), s16(r.top()), s16(r.left())});
}

void bkColour(MetafileWriter& w, const QColor& c)
{
    // A colour takes two words, red in the low byte of the first, green in its high byte, blue in
    // the second. Red becomes 0x00FF, 0 and blue becomes 0, 0x00FF.
    w.record(SetBkColor, {quint16(c.red() | c.green() << 8), quint16(c.blue())});
}

// A placeable file of 1000 units a side, its window the same, with no pen.
MetafileWriter square()
{
    MetafileWriter w(QRect(0, 0, 1000, 1000), 1000);
    // The map mode comes before the window, since the device ignores window extents in its
    // fixed-scale modes.
    w.record(SetMapMode, {Anisotropic});
    w.setWindow(QRect(0, 0, 1000, 1000));
    w.select(w.nullPen());
    return w;
}

// Each call makes a new brush and leaves it selected, so later shapes use it until another is
// selected. Clipping in force at the time applies to the rectangle.
void fill(MetafileWriter& w, const QColor& colour, const QRect& r = QRect(0, 0, 1000, 1000))
{
    w.select(w.solidBrush(colour));
    w.rectangle(r);
}

// A space in a large font: it draws nothing but, on an opaque background, its cell.
void space(MetafileWriter& w)
{
    // A negative height asks for the height of the characters themselves, a positive one for that
    // of the whole cell.
    w.select(w.font(-400));
    w.text(QPoint(300, 300), " ");
}

// Columns of a 400 x 200 rendering that hold dark ink, and the top row of ink in a range.
QVector<bool> inkColumns(const QImage& image)
{
    // Starts all false; a single pixel darker than mid grey anywhere in a column marks that
    // column. The height at which it lies is lost, which is what inkTop is for.
    QVector<bool> ink(image.width());
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128)
                ink[x] = true;
    return ink;
}

// Scans row by row from the top and returns the first row with ink in columns fromX up to but not
// including toX, or -1 if that range is blank.
int inkTop(const QImage& image, int fromX, int toX)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = fromX; x < toX; ++x)
            if (qGray(image.pixel(x, y)) < 128)
                return y;
    return -1;
}

// A text frame of 400 x 200 units at 96 units an inch: one unit is one pixel.
MetafileWriter textFrame()
{
    MetafileWriter w(QRect(0, 0, 400, 200), 96);
    w.record(SetMapMode, {Anisotropic});
    w.setWindow(QRect(0, 0, 400, 200));
    w.select(w.font(-40));
    w.textColour(Qt::black);
    // With a transparent background only the glyphs make ink, so the column checks see letters and
    // not their cells.
    w.transparentText();
    // A text's y is now its baseline, so letters stand above the given point and expected heights
    // do not depend on the font's ascent.
    w.record(SetTextAlign, {TA_BASELINE});
    return w;
}

} // namespace

// Most tests here build a metafile record by record, load it through a real file and look at the
// rendered pixels. characterSets is the exception: it calls the decoder directly and draws
// nothing. Unlike the picture tests, the rows carry the metafile's bytes, and the file is written
// when the row runs.
class tst_MetafilePlayer : public QObject {
    Q_OBJECT

private slots:
    void drawnAsTheDeviceDraws_data();
    void drawnAsTheDeviceDraws();
    void textAdvances_data();
    void textAdvances();
    void characterSets_data();
    void characterSets();
    void symbolArrowIsAnArrow();
    void textStretchedFarAndTurned();

private:
    NumberedFolder m_folder;
};

void tst_MetafilePlayer::drawnAsTheDeviceDraws_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Probes>("probes");

    // Clipping saved and restored.
    {
        MetafileWriter w = square();
        w.record(SaveDC, {});
        // The blue covers the whole window but may show only down to y = 200. The red after the
        // restore lies below that, so it appears only if the clipping has gone; y = 400 belongs to
        // neither and stays white.
        clipRect(w, IntersectClipRect, QRect(0, 0, 1000, 200));
        fill(w, Qt::blue);
        // A negative number counts back from the latest saved state: -1 is the last one.
        w.record(RestoreDC, {s16(-1)});
        fill(w, Qt::red, QRect(0, 500, 1000, 500));
        QTest::newRow("clip: intersected, restored") << w.bytes() << Probes{{{0.5, 0.1}, Qt::blue}, {{0.5, 0.4}, Qt::white}, {{0.5, 0.75}, Qt::red}};
    }
    {
        MetafileWriter w = square();
        w.record(SaveDC, {});
        // The hole runs from 250 to 750 and the later red only from 400 to 600. The probe at 300
        // therefore shows the hole itself, and the one at 500 that it was lifted.
        clipRect(w, ExcludeClipRect, QRect(250, 250, 500, 500));
        fill(w, Qt::blue);
        w.record(RestoreDC, {s16(-1)});
        fill(w, Qt::red, QRect(400, 400, 200, 200));
        QTest::newRow("clip: excluded, restored") << w.bytes() << Probes{{{0.1, 0.1}, Qt::blue}, {{0.3, 0.3}, Qt::white}, {{0.5, 0.5}, Qt::red}};
    }
    {
        MetafileWriter w = square();
        // The region is an object in the same table as pens and brushes; SelectClipRegion refers
        // to it by its index.
        const int region = w.region(QRect(0, 0, 500, 500));
        w.record(SaveDC, {});
        w.record(SelectClipRegion, {quint16(region)});
        fill(w, Qt::blue);
        w.record(RestoreDC, {s16(-1)});
        fill(w, Qt::red, QRect(500, 500, 500, 500));
        QTest::newRow("clip: region selected, restored") << w.bytes() << Probes{{{0.25, 0.25}, Qt::blue}, {{0.75, 0.25}, Qt::white}, {{0.75, 0.75}, Qt::red}};
    }
    {
        MetafileWriter w = square();
        w.record(SaveDC, {});
        clipRect(w, IntersectClipRect, QRect(0, 0, 1000, 500));
        w.record(SaveDC, {});
        clipRect(w, IntersectClipRect, QRect(0, 0, 500, 1000));
        // Going back two states undoes both intersections at once, so red reaches the bottom
        // right, which each of them had cut off.
        w.record(RestoreDC, {s16(-2)});
        fill(w, Qt::red);
        QTest::newRow("clip: two states back") << w.bytes() << Probes{{{0.75, 0.75}, Qt::red}, {{0.25, 0.25}, Qt::red}};
    }
    {
        MetafileWriter w = square();
        w.record(SaveDC, {});
        clipRect(w, IntersectClipRect, QRect(0, 0, 1000, 500));
        w.record(SaveDC, {});
        clipRect(w, IntersectClipRect, QRect(0, 0, 500, 1000));
        // A positive number is absolute, counted from 1. The probe at the upper right is red only
        // if the left-half clip was dropped; the one at the lower left is white only if the
        // top-half clip was kept.
        w.record(RestoreDC, {2});  // the second state saved: clipped to the top half only
        fill(w, Qt::red);
        QTest::newRow("clip: state by its number") << w.bytes() << Probes{{{0.75, 0.25}, Qt::red}, {{0.25, 0.75}, Qt::white}};
    }
    {
        MetafileWriter w = square();
        w.record(SaveDC, {});
        clipRect(w, IntersectClipRect, QRect(0, 0, 1000, 500));
        w.record(RestoreDC, {s16(-3)});  // fewer saved: ignored, the clipping stays
        fill(w, Qt::red);
        QTest::newRow("clip: restoring past the states kept") << w.bytes() << Probes{{{0.5, 0.25}, Qt::red}, {{0.5, 0.75}, Qt::white}};
    }

    // The rest of the state saved and restored.
    {
        // No SetBkMode is written: a fresh device context has an opaque background, so the space
        // must fill its cell with red.
        MetafileWriter w = square();
        bkColour(w, Qt::red);
        space(w);
        QTest::newRow("state: an opaque cell") << w.bytes() << Probes{{{0.4, 0.5}, Qt::red}};
    }
    {
        MetafileWriter w = square();
        bkColour(w, Qt::red);
        w.record(SetBkMode, {Transparent});
        w.record(SaveDC, {});
        // Nothing is restored here. SaveDC must only copy the state and leave the current one,
        // with its transparent mode, in force.
        space(w);
        QTest::newRow("state: transparent set before SaveDC") << w.bytes() << Probes{{{0.4, 0.5}, Qt::white}};
    }
    {
        MetafileWriter w = square();
        w.record(SetBkMode, {Opaque});
        bkColour(w, Qt::blue);
        w.record(SaveDC, {});
        // Mode and colour both change after the save, so each wrong outcome looks different: white
        // if the mode stays transparent, red if only the colour is left unrestored.
        w.record(SetBkMode, {Transparent});
        bkColour(w, Qt::red);
        w.record(RestoreDC, {s16(-1)});
        space(w);
        QTest::newRow("state: background mode and colour restored") << w.bytes() << Probes{{{0.4, 0.5}, Qt::blue}};
    }
    {
        MetafileWriter w = square();
        w.select(w.solidBrush(Qt::red));
        w.record(SaveDC, {});
        w.select(w.solidBrush(Qt::blue));
        w.record(RestoreDC, {s16(-1)});
        w.rectangle(QRect(0, 0, 1000, 1000));
        QTest::newRow("state: selected brush restored") << w.bytes() << Probes{{{0.5, 0.5}, Qt::red}};
    }
    {
        // The device keeps a deleted brush selected; a new object in its slot is not selected.
        MetafileWriter w = square();
        // The index is kept because both selecting and removing the object need it.
        const int blue = w.solidBrush(Qt::blue);
        w.select(blue);
        w.remove(blue);
        w.solidBrush(Qt::red);
        w.rectangle(QRect(0, 0, 1000, 1000));
        QTest::newRow("state: a deleted brush stays selected") << w.bytes() << Probes{{{0.5, 0.5}, Qt::blue}};
    }
    {
        MetafileWriter w = square();
        w.select(w.pen(Qt::blue, 100));
        // MoveTo and LineTo take y first, then x: this is the point 100, 500.
        w.record(MoveTo, {500, 100});
        w.record(SaveDC, {});
        w.record(MoveTo, {900, 900});
        w.record(RestoreDC, {s16(-1)});
        // From the restored position the line runs level from x = 100 to 900 at y = 500. Had the
        // move to 900, 900 stayed in force, it would run up the right side instead and turn the
        // probe at 0.9, 0.7 blue.
        w.record(LineTo, {500, 900});
        QTest::newRow("state: current position restored") << w.bytes() << Probes{{{0.5, 0.5}, Qt::blue}, {{0.9, 0.7}, Qt::white}};
    }

    // A plain file whose window counts upwards or leftwards is drawn turned over that way.
    auto plain = [](int mode, const QRect& window, const QRect& red, const QRect& blue) {
        // A writer made without a frame gives a plain file, so orientation can come only from the
        // window.
        MetafileWriter w;
        w.record(SetMapMode, {quint16(mode)});
        // The rectangle serves as an origin and signed extents, not as an area. With origin y =
        // 1000 and height -1000, y = 1000 is the top edge and 0 the bottom, so red at y 500 to
        // 1000 lands in the upper half.
        w.setWindow(window);
        w.select(w.nullPen());
        w.select(w.solidBrush(Qt::red));
        w.rectangle(red);
        w.select(w.solidBrush(Qt::blue));
        w.rectangle(blue);
        return w.bytes();
    };
    QTest::newRow("mapping: plain, anisotropic, y upwards")
        << plain(Anisotropic, QRect(0, 1000, 1000, -1000), QRect(0, 500, 500, 500), QRect(500, 0, 500, 500)) << quarterProbes(Qt::red, Qt::white, Qt::white, Qt::blue);
    QTest::newRow("mapping: plain, isotropic, y upwards")
        << plain(Isotropic, QRect(0, 1000, 1000, -1000), QRect(0, 500, 500, 500), QRect(500, 0, 500, 500)) << quarterProbes(Qt::red, Qt::white, Qt::white, Qt::blue);
    // Here x = 1000 is the left edge and 0 the right, so the red at x 500 to 1000 appears top left
    // and the blue at x 0 to 500 bottom right, the same picture as above.
    QTest::newRow("mapping: plain, anisotropic, x leftwards")
        << plain(Anisotropic, QRect(1000, 0, -1000, 1000), QRect(500, 0, 500, 500), QRect(0, 500, 500, 500)) << quarterProbes(Qt::red, Qt::white, Qt::white, Qt::blue);

    // Records the device ignores, the drawing shown whole.
    auto quarters = [](const std::function<void(MetafileWriter&)>& after) {
        MetafileWriter w = square();
        fill(w, Qt::red, QRect(0, 0, 500, 500));
        fill(w, Qt::blue, QRect(500, 500, 500, 500));
        after(w);
        return w.bytes();
    };
    const Probes drawn = quarterProbes(Qt::red, Qt::white, Qt::white, Qt::blue);
    // The height comes first in SetWindowExt, so this is a width of 1000 and a height of 0.
    QTest::newRow("ignored: a window of height 0 after the drawing") << quarters([](MetafileWriter& w) { w.record(SetWindowExt, {0, 1000}); }) << drawn;
    QTest::newRow("ignored: map mode 0 after the drawing") << quarters([](MetafileWriter& w) { w.record(SetMapMode, {0}); }) << drawn;
    // Deleting an index outside the table is passed over, whereas selecting one makes the whole
    // file count as damaged, as the picture tests expect.
    QTest::newRow("ignored: deleting object 500 of 4") << quarters([](MetafileWriter& w) { w.record(DeleteObject, {500}); }) << drawn;
    QTest::newRow("ignored: RestoreDC with nothing saved") << quarters([](MetafileWriter& w) { w.record(RestoreDC, {s16(-1)}); }) << drawn;
    {
        // A window of height 0 before the drawing leaves the window as it was.
        MetafileWriter w = square();
        // The record must be dropped as a whole. If its width of 4000 were taken and only the
        // height refused, 500 units would cover an eighth of the picture instead of half, and the
        // probes would miss the squares.
        w.record(SetWindowExt, {0, 4000});
        fill(w, Qt::red, QRect(0, 0, 500, 500));
        fill(w, Qt::blue, QRect(500, 500, 500, 500));
        QTest::newRow("ignored: a window of height 0 before the drawing") << w.bytes() << drawn;
    }
}

void tst_MetafilePlayer::drawnAsTheDeviceDraws()
{
    QFETCH(QByteArray, bytes);
    QFETCH(Probes, probes);
    const Result<Picture> loaded = loadPicture(m_folder.write(".wmf", bytes));
    QVERIFY2(loaded, qPrintable(loaded.error()));
    const Picture& picture = loaded.value();
    const QSize shown(80, 60);
    const Result<QImage> rendered = picture.render(shown);
    QVERIFY2(rendered, qPrintable(rendered.error()));
    for (const Probe& probe : probes) {
        // Fractions become pixels by truncation: 0.5, 0.1 of 80 x 60 is pixel 40, 6. A fraction
        // must stay below 1, or the pixel would lie outside the image.
        const QPoint at(int(probe.at.x() * shown.width()), int(probe.at.y() * shown.height()));
        const QColor seen = rendered.value().pixelColor(at);
        // Channels need not match exactly; the 8 leaves room for small differences from rendering.
        QVERIFY2(near(seen, probe.colour, 8),
                 qPrintable(QStringLiteral("at %1,%2: %3, expected %4").arg(at.x()).arg(at.y()).arg(seen.name(), probe.colour.name())));
    }
}

void tst_MetafilePlayer::textAdvances_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QVector<int>>("inkAt");    // columns that hold ink
    QTest::addColumn<QVector<int>>("noInkAt");  // columns that hold none
    QTest::addColumn<int>("rise");              // how much higher the ink right of x = 200 starts

    {
        MetafileWriter w = textFrame();
        // The second H starts at 50 + 200 = 250, so 260 holds ink and 150, in the wide gap, holds
        // none. The last advance, 30, has no character after it to move.
        w.extText(QPoint(50, 100), "HH", 0, QRect(), {200, 30});
        QTest::newRow("dx: each character at its offset") << w.bytes() << QVector<int>{60, 260} << QVector<int>{150, 320} << 0;
    }
    {
        MetafileWriter w = textFrame();
        // With ETO_PDY the advances come in pairs, across then up. The first pair puts the second
        // H at x = 250 and 60 units higher, its baseline at y = 90 instead of 150.
        w.extText(QPoint(50, 150), "HH", ETO_PDY, QRect(), {200, 60, 30, 0});
        QTest::newRow("ETO_PDY: across and up") << w.bytes() << QVector<int>{60, 260} << QVector<int>{150} << 60;
    }
    {
        // The position each text leaves is where the next starts; the records' own are unused.
        MetafileWriter w = textFrame();
        w.record(SetTextAlign, {TA_UPDATECP | TA_BASELINE});
        // The position is y = 100, x = 50. Column 155 is 105 units further on, more than two
        // letters of a 40 unit font take up, so ink there must come from the second text.
        w.record(MoveTo, {100, 50});
        w.text(QPoint(0, 0), "HH");
        w.text(QPoint(0, 0), "HH");
        QTest::newRow("TA_UPDATECP: texts one after another") << w.bytes() << QVector<int>{65, 155} << QVector<int>{10, 350} << 0;
    }
    {
        // SetTextCharacterExtra: that much more after each character of a text without advances.
        MetafileWriter w = textFrame();
        w.record(SetTextCharExtra, {100});
        // The second H starts at 150 plus the width of the first, so column 120 falls in the gap.
        w.text(QPoint(50, 100), "HH");
        QTest::newRow("character extra: spaced out") << w.bytes() << QVector<int>{60, 190} << QVector<int>{120, 250} << 0;
    }
    {
        MetafileWriter w = textFrame();
        // The rectangle spans x 40 to 100. Six letters from x = 50 would run well past 110, so the
        // blank columns there show the clipping.
        w.extText(QPoint(50, 100), "HHHHHH", ETO_CLIPPED, QRect(40, 0, 60, 200));
        QTest::newRow("ETO_CLIPPED: the text within its rectangle") << w.bytes() << QVector<int>{60} << QVector<int>{30, 110, 200} << 0;
    }
    {
        // ETO_OPAQUE fills the rectangle with the background, whatever the background mode.
        MetafileWriter w = textFrame();
        // Black makes the filled rectangle count as ink for the column checks. The frame's
        // background mode is transparent, so the fill can come only from the flag.
        bkColour(w, Qt::black);
        w.extText(QPoint(50, 100), "H", ETO_OPAQUE, QRect(300, 0, 50, 200));
        QTest::newRow("ETO_OPAQUE: its rectangle filled") << w.bytes() << QVector<int>{60, 320} << QVector<int>{200, 380} << 0;
    }
    {
        MetafileWriter w = textFrame();
        bkColour(w, Qt::black);
        // An empty text must not cut the record short: the rectangle is filled although there is
        // no character to draw.
        w.extText(QPoint(50, 100), "", ETO_OPAQUE, QRect(300, 0, 50, 200));
        QTest::newRow("ETO_OPAQUE: its rectangle filled without a text") << w.bytes() << QVector<int>{320} << QVector<int>{60, 380} << 0;
    }
}

void tst_MetafilePlayer::textAdvances()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QVector<int>, inkAt);
    QFETCH(QVector<int>, noInkAt);
    QFETCH(int, rise);
    const Result<Picture> loaded = loadPicture(m_folder.write(".wmf", bytes));
    QVERIFY2(loaded, qPrintable(loaded.error()));
    // Rendering at the frame's own size keeps one unit to one pixel, so a column number is also an
    // x in the records.
    const Result<QImage> rendered = loaded.value().render(QSize(400, 200));
    QVERIFY2(rendered, qPrintable(rendered.error()));
    const QVector<bool> ink = inkColumns(rendered.value());
    // An expected column may be missed by up to 3 pixels, as where a stem falls depends on the
    // font found. That reads three columns either side, so such an x must lie from 3 to 396.
    for (int x : inkAt)
        QVERIFY2(ink[x] || ink[x - 3] || ink[x + 3], qPrintable(QStringLiteral("no ink at column %1").arg(x)));
    for (int x : noInkAt)
        QVERIFY2(!ink[x], qPrintable(QStringLiteral("ink at column %1").arg(x)));
    // A rise of 0 skips the check, which suits rows whose right half may hold no ink. Rows count
    // downwards, so a text that starts higher on the right has the smaller top: left minus right
    // is the rise, within 2 pixels.
    if (rise) {
        const int left = inkTop(rendered.value(), 0, 200), right = inkTop(rendered.value(), 200, 400);
        QVERIFY2(qAbs(left - right - rise) <= 2, qPrintable(QStringLiteral("tops %1 and %2").arg(left).arg(right)));
    }
}

void tst_MetafilePlayer::characterSets_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("charset");
    QTest::addColumn<QString>("face");
    QTest::addColumn<QString>("text");
    // For each UTF-16 unit of the text, the index of the byte it came from. Advances in a file are
    // given per byte, so this is what lets them be matched to decoded characters.
    QTest::addColumn<QVector<int>>("firstBytes");

    const QString arial = QStringLiteral("Arial");
    // Byte 0x80 must give the euro sign, as in Windows code page 1252; in Latin-1 it would be a
    // control character.
    QTest::newRow("ANSI") << QByteArray("a\x80\xE9") << 0 << arial << QStringLiteral("a\u20AC\u00E9") << QVector<int>{0, 1, 2};
    QTest::newRow("Symbol: Greek and an arrow") << QByteArray("ab\xAE") << 2 << QStringLiteral("Symbol") << QStringLiteral("\u03B1\u03B2\u2192")
                                                << QVector<int>{0, 1, 2};
    // Character set 1 names no particular set, so the face decides. It is spelt in lower case
    // here, so the match must ignore case.
    QTest::newRow("Symbol by its face, default character set") << QByteArray("p=") << 1 << QStringLiteral("symbol") << QStringLiteral("\u03C0=")
                                                                << QVector<int>{0, 1};
    // Same character set number as Symbol, but another table: with 2, the face picks which one.
    QTest::newRow("MT Extra") << QByteArray("\x4B\x6C") << 2 << QStringLiteral("MT Extra") << QStringLiteral("\u2026\u2113") << QVector<int>{0, 1};
    // The first character lies beyond U+FFFF and takes two UTF-16 units. Both come from byte 0,
    // hence 0, 0, 1 for two bytes.
    QTest::newRow("Wingdings") << QByteArray("\xE8\xFC") << 2 << QStringLiteral("Wingdings") << QString::fromUcs4(U"\U0001F87A\u2714")
                               << QVector<int>{0, 0, 1};
    // For the rows down to Thai the face is the same, and the character set alone chooses the
    // table: byte 0xE0 is a Hebrew letter under 177 and a Latin one under 186.
    QTest::newRow("Greek") << QByteArray("\xE1\xE2") << 161 << arial << QStringLiteral("\u03B1\u03B2") << QVector<int>{0, 1};
    QTest::newRow("Cyrillic") << QByteArray("\xCF\xF0\xE8") << 204 << arial << QStringLiteral("\u041F\u0440\u0438") << QVector<int>{0, 1, 2};
    QTest::newRow("Eastern Europe") << QByteArray("\x8A\xB9") << 238 << arial << QStringLiteral("\u0160\u0105") << QVector<int>{0, 1};
    QTest::newRow("Turkish") << QByteArray("\xFD\xF0") << 162 << arial << QStringLiteral("\u0131\u011F") << QVector<int>{0, 1};
    QTest::newRow("Hebrew") << QByteArray("\xE0") << 177 << arial << QStringLiteral("\u05D0") << QVector<int>{0};
    QTest::newRow("Arabic") << QByteArray("\xC7") << 178 << arial << QStringLiteral("\u0627") << QVector<int>{0};
    QTest::newRow("Baltic") << QByteArray("\xE0") << 186 << arial << QStringLiteral("\u0105") << QVector<int>{0};
    QTest::newRow("Vietnamese") << QByteArray("\xF5") << 163 << arial << QStringLiteral("\u01A1") << QVector<int>{0};
    QTest::newRow("Thai") << QByteArray("\xA1") << 222 << arial << QStringLiteral("\u0E01") << QVector<int>{0};
    // One byte, then a pair: the second character starts at byte 1, and its trail byte at 2 gets
    // no entry of its own.
    QTest::newRow("Shift JIS, one and two bytes") << QByteArray("A\x82\xA0") << 128 << QStringLiteral("MS Mincho") << QStringLiteral("A\u3042")
                                                  << QVector<int>{0, 1};
    QTest::newRow("GB2312") << QByteArray("\xC4\xE3") << 134 << QStringLiteral("SimSun") << QStringLiteral("\u4F60") << QVector<int>{0};
    QTest::newRow("Hangul") << QByteArray("\xC7\xD1") << 129 << QStringLiteral("Gulim") << QStringLiteral("\uD55C") << QVector<int>{0};
    QTest::newRow("Big5") << QByteArray("\xA4\xA4") << 136 << QStringLiteral("MingLiU") << QStringLiteral("\u4E2D") << QVector<int>{0};
}

void tst_MetafilePlayer::characterSets()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, charset);
    QFETCH(QString, face);
    QFETCH(QString, text);
    QFETCH(QVector<int>, firstBytes);
    std::vector<int> first;
    QCOMPARE(MetafileCharset::decode(bytes, charset, face, &first), text);
    // Copied into a QVector because QCOMPARE needs both sides to be of the same type.
    QCOMPARE(QVector<int>(first.begin(), first.end()), firstBytes);
}

// The Symbol font's arrow is drawn as an arrow, not as the Latin character of its byte.
void tst_MetafilePlayer::symbolArrowIsAnArrow()
{
    // Returns the bounding box of the dark pixels. If loading or rendering fails the box stays
    // null, with width and height 0, and both strict comparisons below then fail.
    auto inkOf = [this](int charset) {
        MetafileWriter w = textFrame();
        w.select(w.font(-80, QStringLiteral("Symbol"), charset));
        w.extText(QPoint(100, 120), "\xAE");
        const Result<Picture> loaded = loadPicture(m_folder.write(".wmf", w.bytes()));
        const Result<QImage> rendered = loaded ? loaded.value().render(QSize(400, 200)) : Result<QImage>(failed(loaded.error()));
        QRect box;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 400; ++x)
                if (rendered && qGray(rendered.value().pixel(x, y)) < 128)
                    box |= QRect(x, y, 1, 1);
        return box;
    };
    // Twice as wide as high tells the arrow from a letter shape without comparing exact pixels,
    // which would vary with the font.
    const QRect arrow = inkOf(2);
    QVERIFY2(arrow.width() > 2 * arrow.height(), qPrintable(QStringLiteral("%1 x %2").arg(arrow.width()).arg(arrow.height())));
    // In a font of letters the same byte is the registered sign, about as high as wide.
    const QRect latin = inkOf(204);
    QVERIFY2(latin.width() < 2 * latin.height(), qPrintable(QStringLiteral("%1 x %2").arg(latin.width()).arg(latin.height())));
}

// Qt's glyph cache fails on glyphs turned and stretched far one way (a frame one unit wide
// shown 67 pixels wide): such texts are drawn as outlines.
void tst_MetafilePlayer::textStretchedFarAndTurned()
{
    // The frame's single unit of width holds a window 400 units wide, while 256 units of height
    // hold the other 400, so the two directions are scaled very differently.
    MetafileWriter w(QRect(0, 0, 1, 256), 96);
    w.record(SetMapMode, {Anisotropic});
    w.setWindow(QRect(0, 0, 400, 400));
    w.select(w.font(-30, QStringLiteral("Symbol"), 2, 128));
    // Eleven lines, from y = 30 to 390. Each is written both with its own advances and without, so
    // that both ways of placing glyphs meet the stretched mapping.
    for (int y = 30; y < 400; y += 36) {
        w.extText(QPoint(10, y), "ab\xAE", 0, QRect(), {20, 20, 20});
        w.text(QPoint(10, y), "ab");
    }
    const Result<Picture> loaded = loadPicture(m_folder.write(".wmf", w.bytes()));
    QVERIFY2(loaded, qPrintable(loaded.error()));
    const Result<QImage> rendered = loaded.value().render(QSize(67, 41));
    QVERIFY2(rendered, qPrintable(rendered.error()));
    // What is checked is that rendering succeeds at the size asked for; the pixels are not
    // compared.
    QCOMPARE(rendered.value().size(), QSize(67, 41));
}

// As Q_OBJECT is used in this source file, its moc output has to be included below, after the
// class.
QTEST_MAIN(tst_MetafilePlayer)
#include "tst_metafileplayer.moc"
