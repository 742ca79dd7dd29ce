/*
 * Checks that JPEG files load and draw as they should, and that damaged or oversized ones are
 * refused for the right reason. The helpers at the top edit the bytes of a good file: they walk
 * its segments to slip in junk, padding or repeated scans. The _data slots write the results to
 * one folder and put the paths in rows, which shared checks then load. The limits are tried a
 * second time by handing bytes straight to the decoder. The last test forks, so that a cap on
 * address space binds the child process alone.
 */
#include "pictures/Picture.h"
#include "pictures/jpeg/JpegDecoder.h"
#include "support/JpegWriter.h"
#include "support/PictureBytes.h"
#include "support/PictureChecks.h"
#include "support/PictureFolder.h"
#include "support/TestMain.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QtEndian>
#include <QtTest>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Glimmerwick;
using namespace Glimmerwick::Testing;

// Lets JpegFailure be the type of a test data column; it has to stand at global scope and before
// the first addColumn that uses it.
Q_DECLARE_METATYPE(Glimmerwick::JpegFailure)

namespace {

// Lets QImage convert a single pixel, so that the expected greys follow Qt's own weighting of red,
// green and blue.
QColor grey(const QColor& c)
{
    QImage pixel(1, 1, QImage::Format_RGB32);
    pixel.setPixelColor(0, 0, c);
    return pixel.convertToFormat(QImage::Format_Grayscale8).pixelColor(0, 0);
}

// The offset of the first segment with this marker, or -1.
qsizetype jpegSegment(const QByteArray& jpeg, quint8 marker)
{
    // The walk starts behind the two bytes of the start-of-image marker, which has no length
    // field.
    qsizetype i = 2;
    // Four bytes must be left, two of marker and two of length, before either is read.
    while (i + 4 <= jpeg.size() && quint8(jpeg[i]) == 0xFF) {
        if (quint8(jpeg[i + 1]) == marker)
            return i;
        // Compressed data follows a start of scan, with no length to step over it by. The test for
        // the wanted marker comes first, so asking for 0xDA itself still finds it.
        if (quint8(jpeg[i + 1]) == 0xDA)
            return -1;
        // The length counts its own two bytes but not the marker: a segment of length 67 takes up
        // 69 bytes.
        i += 2 + qFromBigEndian<quint16>(jpeg.constData() + i + 2);
    }
    return -1;
}

// Bytes that belong to no segment, put just before the first segment with this marker.
QByteArray withStrayBytes(QByteArray jpeg, quint8 marker, const QByteArray& stray)
{
    // The marker must occur ahead of the compressed data, as jpegSegment looks no further.
    return jpeg.insert(jpegSegment(jpeg, marker), stray);
}

// Comment segments of zeros after the start-of-image marker, so that a header's claimed size
// has the bytes a real photo of that size would have.
QByteArray padded(QByteArray jpeg, qsizetype bytes)
{
    QByteArray comments;
    // A segment's length is a 16-bit number, so the padding is split: 80000 bytes become one
    // comment of 60000 zeros and one of 20000.
    for (; bytes > 0; bytes -= 60000) {
        const int length = int(qMin<qsizetype>(bytes, 60000)) + 2;
        // The length is written high byte first and includes its own two bytes: 60000 zeros give
        // 60002, stored as EA 62.
        comments += "\xFF\xFE" + QByteArray(1, char(length >> 8)) + QByteArray(1, char(length & 0xFF)) + QByteArray(length - 2, '\0');
    }
    return jpeg.insert(2, comments);
}

// The file with its first scan (the DC scan of every component) repeated until it has
// `scans` scans: libjpeg decodes it, with warnings, reading every block again each time.
QByteArray withScans(const QByteArray& jpeg, int scans)
{
    const qsizetype first = jpeg.indexOf("\xFF\xDA");
    // Steps over the scan's header, to the start of its compressed data.
    qsizetype end = first + 2 + qFromBigEndian<quint16>(jpeg.constData() + first + 2);
    for (;; ++end) {
        // In compressed data FF 00 stands for a plain FF byte, and FF D0 to FF D7 are restart
        // markers; both belong to the scan. The first other marker ends it. The loop has no other
        // end, so the file must be complete.
        if (quint8(jpeg[end]) == 0xFF && jpeg[end + 1] != 0 && (quint8(jpeg[end + 1]) < 0xD0 || quint8(jpeg[end + 1]) > 0xD7))
            break;
    }
    // Scans already in the file count towards the total: with 10 present and 100 asked for, 90
    // copies go in. A file that has enough comes back unchanged.
    int already = 0;
    for (qsizetype at = jpeg.indexOf("\xFF\xDA"); at >= 0; at = jpeg.indexOf("\xFF\xDA", at + 2))
        ++already;
    // The copies go directly behind the original, ahead of the tables and scans that follow it.
    QByteArray out = jpeg.left(end);
    for (int i = already; i < scans; ++i)
        out += jpeg.mid(first, end - first);
    return out + jpeg.mid(end);
}

} // namespace

class tst_JpegPicture : public QObject {
    Q_OBJECT

private slots:
    void drawsGoodFiles_data();
    void drawsGoodFiles();
    void rejectsBadFiles_data();
    void rejectsBadFiles();
    void decoderKeepsToTheLimits_data();
    void decoderKeepsToTheLimits();
    void notEnoughMemory();

private:
    // Rows carry only paths, so the files must stay in place from the _data slot until the row has
    // run.
    NumberedFolder m_folder;
};

void tst_JpegPicture::drawsGoodFiles_data()
{
    addDrawnColumns();

    const QImage quarters = PictureFolder::quarters(Quarter);
    const QSize shown(40, 30);
    // `size` is what the picture should report once upright, not the size of `stored`: the two
    // differ in width and height for a quarter turn.
    auto jpeg = [&](const char* row, const QImage& stored, JpegOptions o, const QSize& size, const Probes& probes) {
        QTest::newRow(row) << m_folder.write(".jpg", jpegBytes(stored, o)) << size << shown << probes << 24;
    };
    jpeg("jpeg, baseline", quarters, {}, Quarter, quarterProbes());
    // In the braces, the first value asks for progressive, the second for greyscale, and the last
    // is the orientation tag.
    jpeg("jpeg, progressive", quarters, {true, false, 90, 0}, Quarter, quarterProbes());
    jpeg("jpeg, greyscale", quarters, {false, true, 90, 0}, Quarter,
         quarterProbes(grey(Qt::red), grey(Qt::green), grey(Qt::blue), Qt::white));
    // Stored turned a quarter anticlockwise, with the tag that turns it upright again.
    jpeg("jpeg, turned by its orientation tag", quarters.transformed(QTransform().rotate(-90)), {false, false, 90, 6},
         Quarter, quarterProbes());
    jpeg("jpeg, upside down by its orientation tag", quarters.transformed(QTransform().rotate(180)), {false, false, 90, 3},
         Quarter, quarterProbes());
    jpeg("jpeg, mirrored by its orientation tag", quarters.mirrored(true, false), {false, false, 90, 2}, Quarter, quarterProbes());
    jpeg("jpeg, turned the other way by its orientation tag", quarters.transformed(QTransform().rotate(90)), {false, false, 90, 8},
         Quarter, quarterProbes());
    // A quarter turn clockwise and a mirroring together swap x and y: in a 4 x 3 picture, pixel
    // (3, 0) goes to (2, 3) and then to (0, 3). Swapping twice restores the picture, so the tag's
    // transposition undoes it.
    jpeg("jpeg, transposed by its orientation tag", quarters.transformed(QTransform().rotate(90)).mirrored(true, false),
         {false, false, 90, 5}, Quarter, quarterProbes());
    // Shown at 40 x 30, this needs only a fraction of its pixels: even an eighth of 1600 x 1200 is
    // 200 x 150. The file itself is stored as 1200 x 1600.
    jpeg("jpeg, large, turned, decoded scaled", PictureFolder::quarters(QSize(1600, 1200)).transformed(QTransform().rotate(-90)),
         {false, false, 90, 6}, QSize(1600, 1200), quarterProbes());
    jpeg("jpeg, large, decoded scaled", PictureFolder::quarters(QSize(1600, 1200)), {}, QSize(1600, 1200), quarterProbes());
    JpegLayoutOptions restarts;
    restarts.restartRows = 1;
    QTest::newRow("jpeg, large, restart markers, decoded scaled in stripes")
        << m_folder.write(".jpg", jpegWithLayout(PictureFolder::quarters(QSize(1600, 1200)), restarts)) << QSize(1600, 1200) << shown
        << quarterProbes() << 24;
    QTest::newRow("jpeg, restart markers, decoded whole in stripes")
        << m_folder.write(".jpg", jpegWithLayout(quarters, restarts)) << Quarter << shown << quarterProbes() << 24;
    const QByteArray baseline = jpegBytes(quarters, {});
    const QByteArray progressive = jpegBytes(quarters, {true, false, 90, 0});
    QTest::newRow("jpeg, stray bytes before a marker") << m_folder.write(".jpg", withStrayBytes(baseline, 0xDB, "hello")) << Quarter
                                                        << shown << quarterProbes() << 24;
    // The array needs its explicit length because it holds zeros. FF 00 inside it is not a marker,
    // and the final FF runs into the FF of the frame marker as a fill byte.
    QTest::newRow("jpeg, stray bytes and fill bytes before the frame")
        << m_folder.write(".jpg", withStrayBytes(baseline, 0xC0, QByteArray("\x04\x06\0\0\0\xFF\0\x07\xFF", 9))) << Quarter << shown
        << quarterProbes() << 24;
    QTest::newRow("jpeg, progressive, stray bytes before its tables")
        << m_folder.write(".jpg", withStrayBytes(progressive, 0xC4, "junk")) << Quarter << shown << quarterProbes() << 24;
    jpeg("jpeg, progressive, large, decoded scaled", PictureFolder::quarters(QSize(1600, 1200)), {true, false, 90, 0},
         QSize(1600, 1200), quarterProbes());
    // The largest number of scans expected to draw; the refused rows start at 101.
    QTest::newRow("jpeg, progressive, 100 scans") << m_folder.write(".jpg", withScans(progressive, 100)) << Quarter << shown
                                                  << quarterProbes() << 24;
    jpeg("jpeg, small, drawn larger", PictureFolder::quarters(QSize(16, 12)), {}, QSize(16, 12), quarterProbes());
    QTest::newRow("jpeg, CMYK") << QStringLiteral(GLIMMERWICK_TEST_DATA "/cmyk-quarters.jpg") << Quarter << shown
                                << quarterProbes() << 24;
}

void tst_JpegPicture::drawsGoodFiles()
{
    checkDrawnRow();
}

void tst_JpegPicture::rejectsBadFiles_data()
{
    addRefusedColumns();

    const QString damaged = QStringLiteral("is damaged or incomplete");
    const QString tooLarge = QStringLiteral("too large");

    const QByteArray jpeg = jpegBytes(PictureFolder::quarters(QSize(320, 240)), {});
    const QByteArray progressive = jpegBytes(PictureFolder::quarters(QSize(320, 240)), {true, false, 90, 0});
    for (double cut : {0.05, 0.2, 0.6, 0.99}) {
        const QByteArray tag = QByteArray::number(int(cut * 100)) + "%";
        QTest::newRow("jpeg cut at " + tag) << m_folder.write(".jpg", truncated(jpeg, cut)) << damaged;
        QTest::newRow("progressive jpeg cut at " + tag) << m_folder.write(".jpg", truncated(progressive, cut)) << damaged;
    }
    // Keeps everything ahead of the first scan: size and tables are there, but no pixels.
    QTest::newRow("jpeg with only its header") << m_folder.write(".jpg", jpeg.left(jpeg.indexOf("\xFF\xDA"))) << damaged;

    QTest::newRow("jpeg with stray bytes, cut short") << m_folder.write(".jpg", truncated(withStrayBytes(jpeg, 0xC4, "stray"), 0.7)) << damaged;
    // Drops the two bytes of the end-of-image marker. All the compressed data is still there, yet
    // the file must count as incomplete.
    QTest::newRow("jpeg with stray bytes and no end") << m_folder.write(".jpg", jpeg.left(jpeg.size() - 2) + "stray bytes") << damaged;
    QTest::newRow("progressive jpeg of 101 scans") << m_folder.write(".jpg", withScans(progressive, 101)) << QStringLiteral("too complex to show");
    QTest::newRow("progressive jpeg of 3000 scans") << m_folder.write(".jpg", withScans(progressive, 3000)) << QStringLiteral("too complex to show");
    // 70 scans, each over all 560,000 blocks of a 6000 x 4000 picture.
    QTest::newRow("progressive jpeg reading its blocks 70 times")
        << m_folder.write(".jpg", padded(withJpegSize(withScans(progressive, 70), 6000, 4000), 30000)) << QStringLiteral("too complex to show");
    // A progressive file's coefficients are all held until its last scan is read. At the 72 MB
    // that 6000 x 4000 takes, 3 bytes a pixel, this size needs 243 MB. The padding keeps the file
    // from looking too small for its claim.
    QTest::newRow("progressive jpeg claiming 9000 x 9000")
        << m_folder.write(".jpg", padded(withJpegSize(progressive, 9000, 9000), 80000)) << QStringLiteral("MB to decode");
    // That is 4,225 million pixels, more than a signed 32-bit integer can count.
    QTest::newRow("jpeg claiming 65000 x 65000") << m_folder.write(".jpg", withJpegSize(jpeg, 65000, 65000)) << tooLarge;
    QTest::newRow("jpeg bomb, 16000 x 16000 in a small file") << m_folder.write(".jpg", withJpegSize(jpeg, 16000, 16000)) << tooLarge;
}

void tst_JpegPicture::rejectsBadFiles()
{
    checkRefusedRow();
}

// A photo is drawn from the bytes its load read; the decoder keeps to the same limits as the
// load, whatever bytes it is given.
void tst_JpegPicture::decoderKeepsToTheLimits_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<JpegFailure>("failure");
    const QByteArray progressive = jpegBytes(PictureFolder::quarters(Quarter), {true, false, 90, 0});
    QTest::newRow("101 scans") << withScans(progressive, 101) << JpegFailure::TooComplex;
    // 70 scans are fewer than the 100 that still draw; it is the size that makes them too many, at
    // about 39 million block reads in all.
    QTest::newRow("blocks read 70 times") << padded(withJpegSize(withScans(progressive, 70), 6000, 4000), 30000) << JpegFailure::TooComplex;
    QTest::newRow("coefficients of 9000 x 9000") << padded(withJpegSize(progressive, 9000, 9000), 80000) << JpegFailure::TooMuchMemory;
    // Even decoded at an eighth this would be 8125 x 8125, or 66 million pixels.
    QTest::newRow("65000 x 65000") << padded(withJpegSize(jpegBytes(PictureFolder::quarters(Quarter), {}), 65000, 65000), 80000)
                                   << JpegFailure::TooMuchMemory;
}

void tst_JpegPicture::decoderKeepsToTheLimits()
{
    QFETCH(QByteArray, bytes);
    QFETCH(JpegFailure, failure);
    // The buffer reads from `bytes` itself, which must therefore outlive it.
    QBuffer device(&bytes);
    QVERIFY(device.open(QIODevice::ReadOnly));
    // The limits have to hold even when so small a picture is asked for.
    const Result<QImage, JpegFailure> decoded = decodeJpeg(device, QSize(8, 6));
    QVERIFY(!decoded);
    QCOMPARE(int(decoded.error()), int(failure));
}

// With too little address space left for its coefficients, a progressive photo is refused
// at load with a message of its own. Run in a child process, which alone gets the limit.
void tst_JpegPicture::notEnoughMemory()
{
#if defined(__SANITIZE_ADDRESS__)
    QSKIP("AddressSanitizer's allocator ends the process where malloc would return null");
#endif
    // Written before the fork, so that parent and child name the same file. Its size is smaller
    // than the 9000 x 9000 refused above for its coefficients, which leaves the shortage of memory
    // as the reason.
    const QString path = m_folder.write(".jpg", padded(withJpegSize(jpegBytes(PictureFolder::quarters(Quarter), {true, false, 90, 0}), 6000, 4000), 30000));
    int pipeEnds[2];
    QVERIFY(::pipe(pipeEnds) == 0);
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    // No QVERIFY in here: on failure it would return, and the child would carry on with the
    // parent's tests. The child leaves through _exit, which runs no destructors, so m_folder stays
    // the parent's to clean up.
    if (child == 0) {
        ::close(pipeEnds[0]);
        QByteArray answer = "loaded";
        // The limit covers the whole address space, so it has to be set relative to what the
        // process already maps. A line with 210000 kB gives 210000, and with 40960 added a limit
        // of 250960 kB, passed on in bytes.
        QFile status(QStringLiteral("/proc/self/status"));
        long sizeKb = 0;
        if (status.open(QIODevice::ReadOnly))
            for (const QByteArray& line : status.readAll().split('\n'))
                if (line.startsWith("VmSize:"))
                    sizeKb = line.mid(7).trimmed().split(' ').first().toLong();
        // 40 MB more than the child holds: less than the 72 MB of coefficients.
        const rlimit limit{rlim_t(sizeKb + 40 * 1024) * 1024, rlim_t(sizeKb + 40 * 1024) * 1024};
        // If the size can't be read or the limit can't be set, this answer makes the parent's
        // comparison fail instead of letting the test pass untried.
        if (sizeKb <= 0 || ::setrlimit(RLIMIT_AS, &limit) != 0) {
            answer = "no limit";
        } else {
            answer = loadPicture(path).error().toUtf8();
        }
        [[maybe_unused]] const ssize_t written = ::write(pipeEnds[1], answer.constData(), size_t(answer.size()));
        ::_exit(0);
    }
    ::close(pipeEnds[1]);
    QByteArray answer;
    char buffer[512];
    // The read returns 0 only when every write end is closed, which is why the parent has closed
    // its own copy first; otherwise it would wait for ever. A child that dies early leaves the
    // answer empty, and the comparison below fails.
    for (ssize_t got; (got = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
        answer.append(buffer, got);
    ::close(pipeEnds[0]);
    int status = 0;
    // Waits only after the pipe is drained, so the child can't be stuck writing while the parent
    // waits for it.
    QCOMPARE(::waitpid(child, &status, 0), child);
    QCOMPARE(QString::fromUtf8(answer), QStringLiteral("There is not enough memory to show the picture %1.").arg(QDir::toNativeSeparators(path)));
}

GLIMMERWICK_TEST_MAIN(tst_JpegPicture)
#include "tst_jpegpicture.moc"
