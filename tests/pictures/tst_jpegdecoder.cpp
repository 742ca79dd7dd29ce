#include "pictures/jpeg/JpegDecoder.h"
#include "support/JpegWriter.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <thread>
#include <vector>

using namespace Glimmerwick;
using namespace Glimmerwick::Testing;

namespace {

Result<QImage, JpegFailure> decoded(const QByteArray& jpeg, const QSize& atLeast, int threads, int* stripes = nullptr)
{
    QBuffer buffer;
    buffer.setData(jpeg);
    buffer.open(QIODevice::ReadOnly);
    return decodeJpeg(buffer, atLeast, threads, stripes);
}

// The size to ask for so that libjpeg decodes at eighths/8 of the stored size.
QSize askedAt(const QSize& stored, int eighths)
{
    return eighths == 8 ? QSize() : QSize(stored.width() * eighths / 8, stored.height() * eighths / 8);
}

// The first row where the two differ, -1 when they are the same.
int firstDifferentRow(const QImage& a, const QImage& b)
{
    if (a.size() != b.size() || a.format() != b.format())
        return 0;
    const qsizetype bytes = qsizetype(a.width()) * a.depth() / 8;
    for (int y = 0; y < a.height(); ++y)
        if (std::memcmp(a.constScanLine(y), b.constScanLine(y), size_t(bytes)) != 0)
            return y;
    return -1;
}

// The offset of the n-th restart marker (from 1) in the compressed data.
qsizetype restartMarker(const QByteArray& jpeg, int n)
{
    for (qsizetype i = jpeg.indexOf("\xFF\xDA"); i + 1 < jpeg.size(); ++i)
        if (quint8(jpeg[i]) == 0xFF && quint8(jpeg[i + 1]) >= 0xD0 && quint8(jpeg[i + 1]) <= 0xD7 && --n == 0)
            return i;
    return -1;
}

} // namespace

class tst_JpegDecoder : public QObject {
    Q_OBJECT

private slots:
    void sameInStripes_data();
    void sameInStripes();
    void damagedSameInStripes_data();
    void damagedSameInStripes();
    void stripesSideBySide();
};

// Stripes decoded on several threads give exactly the pixels of one decoding on one thread:
// every sampling, sizes that fill no whole MCU, restart intervals that end inside rows, at
// each scale the decoder uses. Files without restart markers, or progressive ones, go whole.
void tst_JpegDecoder::sameInStripes_data()
{
    QTest::addColumn<QByteArray>("jpeg");
    QTest::addColumn<QSize>("stored");
    QTest::addColumn<bool>("inStripes");

    const QSize odd(333, 517);
    const QImage photo = noisyGradients(odd);
    struct Sampling {
        const char* name;
        int components, h, v;
    };
    const Sampling samplings[] = {
        {"4:4:4", 3, 1, 1}, {"4:2:2", 3, 2, 1}, {"4:2:0", 3, 2, 2}, {"4:4:0", 3, 1, 2}, {"4:1:1", 3, 4, 1},
        {"grey", 1, 1, 1}, {"grey in 2 x 2 blocks", 1, 2, 2}, {"CMYK", 4, 1, 1}, {"CMYK, 4:2:0", 4, 2, 2},
    };
    for (const Sampling& s : samplings) {
        auto row = [&](const char* restarts, int rows, int mcus, bool inStripes) {
            JpegLayoutOptions o;
            o.components = s.components;
            o.lumaH = s.h;
            o.lumaV = s.v;
            o.restartRows = rows;
            o.restartMcus = mcus;
            QTest::addRow("%s, %s", s.name, restarts) << jpegWithLayout(photo, o) << odd << inStripes;
        };
        row("a restart every row", 1, 0, true);
        row("a restart every 3 rows", 3, 0, true);
        row("a restart every MCU", 0, 1, true);
        row("a restart every 5 MCUs, rows of other lengths", 0, 5, true);
    }
    JpegLayoutOptions o;
    o.restartMcus = 13;
    QTest::newRow("4:2:0, a restart every 13 MCUs") << jpegWithLayout(photo, o) << odd << true;
    o.restartMcus = 0;
    QTest::newRow("4:2:0, no restarts") << jpegWithLayout(photo, o) << odd << false;
    // 21 MCUs to a row: a restart at a row's start only every 700 rows.
    o.restartMcus = 700;
    QTest::newRow("4:2:0, restarts that never start a row") << jpegWithLayout(photo, o) << odd << false;
    o.restartMcus = 0;
    o.restartRows = 1;
    o.progressive = true;
    QTest::newRow("progressive, a restart every row") << jpegWithLayout(photo, o) << odd << false;
    o.progressive = false;
    const QSize small(40, 64);
    QTest::newRow("4:2:0, 4 rows of MCUs") << jpegWithLayout(noisyGradients(small), o) << small << true;
}

void tst_JpegDecoder::sameInStripes()
{
    QFETCH(QByteArray, jpeg);
    QFETCH(QSize, stored);
    QFETCH(bool, inStripes);
    for (int eighths : {8, 4, 3, 2, 1}) {
        const QSize asked = askedAt(stored, eighths);
        int stripes = 0;
        const Result<QImage, JpegFailure> whole = decoded(jpeg, asked, 1, &stripes);
        QVERIFY(whole);
        QCOMPARE(stripes, 1);
        QCOMPARE(whole.value().size(), QSize((stored.width() * eighths + 7) / 8, (stored.height() * eighths + 7) / 8));
        for (int threads : {2, 3, 8}) {
            const Result<QImage, JpegFailure> parts = decoded(jpeg, asked, threads, &stripes);
            QVERIFY2(parts, qPrintable(QStringLiteral("%1/8 on %2 threads: failure %3").arg(eighths).arg(threads).arg(int(parts ? JpegFailure::None : parts.error()))));
            QVERIFY2(inStripes ? stripes > 1 : stripes == 1, qPrintable(QStringLiteral("%1 stripes").arg(stripes)));
            QVERIFY(stripes <= 2 * threads);
            QCOMPARE(firstDifferentRow(parts.value(), whole.value()), -1);
        }
    }
}

// Damage comes out the same as on one thread: a file cut short, a restart marker out of its
// turn or gone, junk in the compressed data.
void tst_JpegDecoder::damagedSameInStripes_data()
{
    QTest::addColumn<QByteArray>("jpeg");

    JpegLayoutOptions o;
    o.restartRows = 1;
    const QByteArray good = jpegWithLayout(noisyGradients(QSize(301, 403)), o);
    for (double cut : {0.3, 0.6, 0.97})
        QTest::addRow("cut at %d%%", int(cut * 100)) << good.left(qsizetype(good.size() * cut));
    QByteArray renumbered = good;
    renumbered[restartMarker(good, 9) + 1] = char(0xD0 + 5);
    QTest::newRow("restart 9 numbered 5") << renumbered;
    QByteArray gone = good;
    gone.remove(restartMarker(good, 12), 2);
    QTest::newRow("restart 12 missing") << gone;
    QByteArray junk = good;
    junk.replace(good.size() / 2, 300, QByteArray(300, '\x5A'));
    QTest::newRow("junk halfway") << junk;
    QByteArray ended = good;
    ended.insert(restartMarker(good, 15), "\xFF\xD9");
    QTest::newRow("an end-of-image marker before restart 15") << ended;
    // libjpeg passes over such a marker, and over the data after it, to the next restart.
    QByteArray passedOver = good;
    passedOver.insert(restartMarker(good, 8) - 40, "\xFF\x01");
    QTest::newRow("a marker below 0xC0 before restart 8") << passedOver;
    QByteArray filled = good;
    filled.insert(restartMarker(good, 6), "\xFF\xFF\xFF");
    QTest::newRow("fill bytes before restart 6") << filled;
}

void tst_JpegDecoder::damagedSameInStripes()
{
    QFETCH(QByteArray, jpeg);
    const Result<QImage, JpegFailure> whole = decoded(jpeg, QSize(), 1);
    const Result<QImage, JpegFailure> parts = decoded(jpeg, QSize(), 8);
    QCOMPARE(bool(parts), bool(whole));
    if (whole)
        QCOMPARE(firstDifferentRow(parts.value(), whole.value()), -1);
}

// Several decodings in stripes at once, from files: they share the helpers, and each comes
// out whole, whichever thread takes its stripes.
void tst_JpegDecoder::stripesSideBySide()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("restarts.jpg"));
    JpegLayoutOptions o;
    o.restartRows = 1;
    const QByteArray jpeg = jpegWithLayout(noisyGradients(QSize(640, 480)), o);
    QFile out(path);
    QVERIFY(out.open(QIODevice::WriteOnly) && out.write(jpeg) == jpeg.size());
    out.close();
    const QImage whole = decoded(jpeg, QSize(), 1).value();

    constexpr int Decoders = 4, Rounds = 5;
    std::vector<int> different(Decoders, 0);
    std::vector<int> inStripes(Decoders, 0);
    {
        std::vector<std::jthread> threads;
        for (int i = 0; i < Decoders; ++i)
            threads.emplace_back([&, i] {
                for (int round = 0; round < Rounds; ++round) {
                    QFile file(path);
                    int stripes = 0;
                    const Result<QImage, JpegFailure> parts = file.open(QIODevice::ReadOnly) ? decodeJpeg(file, QSize(), 0, &stripes)
                                                                                             : failed(JpegFailure::Damaged);
                    different[size_t(i)] += !parts || firstDifferentRow(parts.value(), whole) != -1;
                    inStripes[size_t(i)] += stripes > 1;
                }
            });
    }
    for (int i = 0; i < Decoders; ++i) {
        QCOMPARE(different[size_t(i)], 0);
        if (QThread::idealThreadCount() > 1)
            QCOMPARE(inStripes[size_t(i)], Rounds);
    }
}

QTEST_MAIN(tst_JpegDecoder)
#include "tst_jpegdecoder.moc"
