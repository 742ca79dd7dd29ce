#include "pictures/Picture.h"
#include "support/PictureBytes.h"
#include "support/PictureChecks.h"
#include "support/PictureFolder.h"
#include "support/TestMain.h"

#include <QDir>
#include <QImageReader>
#include <QtEndian>
#include <QtTest>

#include <algorithm>

using namespace Glimmerwick;
using namespace Glimmerwick::Testing;

namespace {

QByteArray gifClaiming(int width, int height)
{
    QByteArray b = gifBytes(PictureFolder::quarters(QSize(4, 4)), {});
    qToLittleEndian<quint16>(quint16(width), b.data() + 6);
    qToLittleEndian<quint16>(quint16(height), b.data() + 8);
    const qsizetype descriptor = b.indexOf('\x2C', 13 + 24);
    qToLittleEndian<quint16>(quint16(width), b.data() + descriptor + 5);
    qToLittleEndian<quint16>(quint16(height), b.data() + descriptor + 7);
    return b;
}

// The file offsets of the first frame's coded bytes, its sub-blocks' lengths left out.
QVector<qsizetype> gifCodeBytes(const QByteArray& gif)
{
    auto table = [&](qsizetype flagsAt) { return (quint8(gif[flagsAt]) & 0x80) ? qsizetype(3) << ((quint8(gif[flagsAt]) & 7) + 1) : 0; };
    qsizetype at = 13 + table(10);
    while (gif[at] == '\x21') {
        at += 2;
        while (gif[at])
            at += 1 + quint8(gif[at]);
        ++at;
    }
    at += 10 + table(at + 9) + 1;  // the descriptor, its colour table and the code size
    QVector<qsizetype> bytes;
    for (; gif[at]; at += 1 + quint8(gif[at]))
        for (int i = 1; i <= quint8(gif[at]); ++i)
            bytes.append(at + i);
    return bytes;
}

// Codes that Qt's reader cannot follow, from the frame's coded byte `index` on.
QByteArray gifCodesBroken(QByteArray gif, qsizetype index)
{
    const QVector<qsizetype> bytes = gifCodeBytes(gif);
    for (qsizetype i = index; i < index + 3; ++i)
        gif[bytes.at(i)] = char(0xFF);
    return gif;
}

bool qtReadsGif(const QString& path)
{
    QImageReader reader(path, "gif");
    return !reader.read().isNull();
}

} // namespace

class tst_GifPicture : public QObject {
    Q_OBJECT

private slots:
    void drawsGoodFiles_data();
    void drawsGoodFiles();
    void rejectsBadFiles_data();
    void rejectsBadFiles();
    void gifRefusedAsQtsReaderRefusesIt_data();
    void gifRefusedAsQtsReaderRefusesIt();
    void gifWithDamagedCodes();

private:
    NumberedFolder m_folder;
};

void tst_GifPicture::drawsGoodFiles_data()
{
    addDrawnColumns();

    const QImage quarters = PictureFolder::quarters(Quarter);
    const QSize shown(40, 30);
    auto gif = [&](const char* row, GifOptions o, const Probes& probes) {
        QTest::newRow(row) << m_folder.write(".gif", gifBytes(quarters, o)) << Quarter << shown << probes << 0;
    };
    gif("gif", {}, quarterProbes());
    gif("gif, interlaced", {true, false, false}, quarterProbes());
    gif("gif, transparent", {false, true, false}, quarterProbes(Qt::red, Qt::green, Qt::blue, QColor(0, 0, 0, 0)));
    gif("gif, first of two frames", {false, false, true}, quarterProbes());
}

void tst_GifPicture::drawsGoodFiles()
{
    checkDrawnRow();
}

void tst_GifPicture::rejectsBadFiles_data()
{
    addRefusedColumns();

    const QImage quarters = PictureFolder::quarters(Quarter);
    const QString damaged = QStringLiteral("is damaged or incomplete");
    const QString tooLarge = QStringLiteral("too large");

    const QByteArray gif = gifBytes(quarters, {});
    for (double cut : {0.05, 0.2, 0.6, 0.99}) {
        const QByteArray tag = QByteArray::number(int(cut * 100)) + "%";
        QTest::newRow("gif cut at " + tag) << m_folder.write(".gif", truncated(gif, cut)) << damaged;
    }
    QTest::newRow("gif claiming 65535 x 65535") << m_folder.write(".gif", gifClaiming(65535, 65535)) << tooLarge;
    QTest::newRow("gif claiming 0 x 0") << m_folder.write(".gif", gifClaiming(0, 0)) << damaged;
}

void tst_GifPicture::rejectsBadFiles()
{
    checkRefusedRow();
}

// A GIF is not decoded at load: the walk over its codes refuses what Qt's reader, which draws
// it, cannot read, and nothing else. The reader draws what it has of a frame whose codes go
// wrong only when that happens in the last 4 KB it takes from the file.
void tst_GifPicture::gifRefusedAsQtsReaderRefusesIt_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("loads");
    const QByteArray small = gifBytes(PictureFolder::quarters(Quarter), {});
    QVERIFY(small.size() < 4096);
    QTest::newRow("codes broken at their first byte") << m_folder.write(".gif", gifCodesBroken(small, 0)) << false;
    QTest::newRow("small file, codes broken midway") << m_folder.write(".gif", gifCodesBroken(small, 300)) << true;
    // Two sizes, so that the last piece begins once at an odd and once at an even 4 KB.
    for (const QSize& size : {QSize(180, 135), QSize(200, 150)}) {
        const QByteArray large = gifBytes(PictureFolder::quarters(size), {});
        const QVector<qsizetype> codes = gifCodeBytes(large);
        const qsizetype lastPiece = large.size() / 4096 * 4096;
        QVERIFY(lastPiece >= 3 * 4096);
        // The coded byte at or after an offset.
        auto codeAt = [&codes](qsizetype offset) { return qsizetype(std::lower_bound(codes.begin(), codes.end(), offset) - codes.begin()); };
        const QByteArray tag = QByteArray::number(size.width()) + " x " + QByteArray::number(size.height());
        QTest::newRow("large file, codes broken early, " + tag) << m_folder.write(".gif", gifCodesBroken(large, 300)) << false;
        QTest::newRow("large file, codes broken just before its last 4 KB, " + tag)
            << m_folder.write(".gif", gifCodesBroken(large, codeAt(lastPiece - 4))) << false;
        QTest::newRow("large file, codes broken in its last 4 KB, " + tag) << m_folder.write(".gif", gifCodesBroken(large, codeAt(lastPiece))) << true;
        QTest::newRow("large file, codes broken at their end, " + tag) << m_folder.write(".gif", gifCodesBroken(large, codes.size() - 3)) << true;
    }
    QTest::newRow("interlaced, codes broken midway")
        << m_folder.write(".gif", gifCodesBroken(gifBytes(PictureFolder::quarters(Quarter), {true, false, false}), 300)) << true;
    QTest::newRow("transparent, codes broken at their first byte")
        << m_folder.write(".gif", gifCodesBroken(gifBytes(PictureFolder::quarters(Quarter), {false, true, false}), 0)) << false;
    {
        QByteArray b = small;
        b[gifCodeBytes(small).first() - 2] = 13;  // the code size, past the 12 bits codes may have
        QTest::newRow("code size of 13") << m_folder.write(".gif", b) << false;
    }
    {
        // Qt's reader takes a graphic control block of no length as a block, and what
        // follows as the next block's length: here the picture itself.
        QByteArray b = small;
        b.insert(13 + 24, "\x21\xF9\x00", 3);
        QTest::newRow("graphic control block of no length") << m_folder.write(".gif", b) << false;
    }
    {
        // The second frame's codes are never read.
        const QByteArray two = gifBytes(PictureFolder::quarters(Quarter), {false, false, true});
        const qsizetype second = two.indexOf('\x2C', gifCodeBytes(two).last());
        QByteArray b = two;
        for (qsizetype i = second + 13; i < second + 16; ++i)
            b[i] = char(0xFF);
        QTest::newRow("second frame's codes broken") << m_folder.write(".gif", b) << true;
    }
}

void tst_GifPicture::gifRefusedAsQtsReaderRefusesIt()
{
    QFETCH(QString, path);
    QFETCH(bool, loads);
    QCOMPARE(qtReadsGif(path), loads);
    const Result<Picture> loaded = loadPicture(path);
    if (loaded) {
        QVERIFY2(loads, "the picture loaded");
        const Result<QImage> rendered = loaded.value().render(QSize(40, 30));
        QVERIFY2(rendered && rendered.value().size() == QSize(40, 30), qPrintable(rendered.error()));
    } else {
        QVERIFY2(!loads, qPrintable(loaded.error()));
        QCOMPARE(loaded.error(), QStringLiteral("The picture %1 is damaged or incomplete.").arg(QDir::toNativeSeparators(path)));
    }
}

// Coded bytes changed at random: whatever they hold, the load agrees with Qt's reader.
void tst_GifPicture::gifWithDamagedCodes()
{
    const QByteArray bases[] = {gifBytes(PictureFolder::quarters(Quarter), {}), gifBytes(PictureFolder::quarters(Quarter), {true, true, false}),
                                gifBytes(PictureFolder::quarters(QSize(150, 120)), {})};
    quint32 seed = 2026;
    auto random = [&seed](quint32 below) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % below;
    };
    int refused = 0;
    for (int round = 0; round < 300; ++round) {
        const QByteArray& base = bases[round % 3];
        const QVector<qsizetype> codes = gifCodeBytes(base);
        QByteArray damaged = base;
        for (quint32 n = 1 + random(3); n > 0; --n)
            damaged[codes.at(random(quint32(codes.size())))] = char(random(256));
        const QString path = m_folder.writeFile(QStringLiteral("damaged.gif"), damaged);
        const bool loaded = loadPicture(path).ok();
        if (!loaded)
            ++refused;
        QVERIFY2(loaded == qtReadsGif(path), qPrintable(QStringLiteral("round %1: %2").arg(round).arg(loaded ? "loaded" : "refused")));
    }
    // Both answers were tried.
    QVERIFY2(refused > 10 && refused < 290, qPrintable(QString::number(refused)));
}

GLIMMERWICK_TEST_MAIN(tst_GifPicture)
#include "tst_gifpicture.moc"
