/*
 * Tests how pictures load from files and what is then drawn from them, both straight from a
 * picture's render() and through a StretchImage placed on a form. Most tests come in pairs: a data
 * function writes files into the shared folder and adds rows, and the test of the same name loads
 * each row's path and checks the size, the pixels or the exact error text. Two ways of loading are
 * compared, loadPicture and loadPictureToDraw, which differ once the file is changed between load
 * and render. Several tests therefore keep a strict order: load, then alter the file or its name,
 * then render.
 */
#include "forms/StretchImage.h"
#include "pictures/Picture.h"
#include "support/MetafileWriter.h"
#include "support/PictureBytes.h"
#include "support/PictureChecks.h"
#include "support/PictureFolder.h"
#include "support/TestMain.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QWidget>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace Glimmerwick;
using namespace Glimmerwick::Testing;

// Qt Test runs the private slots in the order declared and calls a slot ending in _data before the
// one it feeds, so a test added elsewhere in the class would not run.
class tst_Picture : public QObject {
    Q_OBJECT

private slots:
    void drawsGoodFiles_data();
    void drawsGoodFiles();
    void rejectsBadFiles_data();
    void rejectsBadFiles();
    void unreadableFile();
    void paths_data();
    void paths();
    void emptyPathGivesEmptyPicture();
    void messageNamesTheFileExactly();
    void stretchImageKeepsItsRendering();
    void stretchImageCoversTheFormOnlyWhereItDraws_data();
    void stretchImageCoversTheFormOnlyWhereItDraws();
    void drawnFromTheBytesItsLoadRead_data();
    void drawnFromTheBytesItsLoadRead();
    void drawnAlikeWhenLoadedToDraw_data();
    void drawnAlikeWhenLoadedToDraw();

private:
    // One folder serves all the tests of the object, so files given a full name must not clash
    // between tests. write() is given only a suffix, and the rows keep the path it returns.
    NumberedFolder m_folder;
};

// The bytes, not the name, say which format a file is.
void tst_Picture::drawsGoodFiles_data()
{
    addDrawnColumns();

    const QImage quarters = PictureFolder::quarters(Quarter);
    const QSize shown(40, 30);
    QTest::newRow("jpeg named .bmp") << m_folder.write(".bmp", jpegBytes(quarters, {})) << Quarter << shown << quarterProbes() << 24;
    QTest::newRow("bmp named .gif") << m_folder.write(".gif", bmpBytes(quarters, {})) << Quarter << shown << quarterProbes() << 0;
}

void tst_Picture::drawsGoodFiles()
{
    checkDrawnRow();
}

void tst_Picture::rejectsBadFiles_data()
{
    addRefusedColumns();

    const QImage quarters = PictureFolder::quarters(Quarter);
    const QString notPicture = QStringLiteral("is not a BMP, GIF, JPEG or WMF picture");

    QTest::newRow("not found") << m_folder.filePath(QStringLiteral("missing.jpg")) << QStringLiteral("was not found");
    QTest::newRow("in a folder that is not there") << m_folder.filePath(QStringLiteral("nowhere/missing.jpg")) << QStringLiteral("was not found");
    QTest::newRow("folder named x.jpg") << m_folder.makeFolder(QStringLiteral("x.jpg")) << QStringLiteral("is a folder");
    QTest::newRow("folder path with a separator, no file") << m_folder.path() + QStringLiteral("/") << QStringLiteral("is a folder");
    const QString fifo = m_folder.filePath(QStringLiteral("x.bmp"));
    // Opening a FIFO for reading waits for a writer, and none comes here: a load that simply
    // opened the path would hang instead of failing.
    QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
    QTest::newRow("named pipe named x.bmp") << fifo << QStringLiteral("is not an ordinary file");
    // Reading /dev/zero never reaches an end, so the refusal has to come before any attempt to
    // read the whole file.
    QTest::newRow("device named like a picture") << QStringLiteral("/dev/zero") << QStringLiteral("is not an ordinary file");
    QTest::newRow("zero bytes") << m_folder.write(".jpg", QByteArray()) << QStringLiteral("is empty");
    QTest::newRow("text named .jpg") << m_folder.write(".jpg", "just some words, no picture\n") << notPicture;
    QByteArray png;
    {
        // A whole, well-formed PNG, so that the refusal is about the format and not about damaged
        // bytes. The inner block ends the buffer's hold on the array before it is written to a
        // file.
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        quarters.save(&buffer, "PNG");
    }
    QTest::newRow("PNG named .bmp") << m_folder.write(".bmp", png) << notPicture;

    const QString loop = m_folder.filePath(QStringLiteral("loop.jpg"));
    // Each link names the other. The first is made while its target does not exist yet, which a
    // symbolic link allows.
    QVERIFY(QFile::link(loop + QStringLiteral(".other"), loop) && QFile::link(loop, loop + QStringLiteral(".other")));
    QTest::newRow("a loop of symbolic links") << loop << QStringLiteral("symbolic links form a loop");
}

void tst_Picture::rejectsBadFiles()
{
    checkRefusedRow();
    // A load that keeps its bytes for the drawing refuses a file as the plain load does.
    QFETCH(QString, path);
    const Result<Picture> toDraw = loadPictureToDraw(path);
    QVERIFY(!toDraw);
    QCOMPARE(toDraw.error(), loadPicture(path).error());
}

void tst_Picture::unreadableFile()
{
    if (::geteuid() == 0)
        QSKIP("root reads every file");
    const QString path = m_folder.writeQuarters(QStringLiteral("locked.bmp"), Quarter);
    // The owner may still write but not read. The file is there, ordinary and not empty, so
    // reading is the step that fails.
    QVERIFY(QFile::setPermissions(path, QFileDevice::WriteOwner));
    const Result<Picture> loaded = loadPicture(path);
    QVERIFY2(!loaded, "the picture loaded");
    QVERIFY2(loaded.error().contains(QStringLiteral("cannot be read")), qPrintable(loaded.error()));
}

void tst_Picture::paths_data()
{
    QTest::addColumn<QString>("path");
    const QString folder = m_folder.makeFolder(QStringLiteral("photos"));
    // The first three rows reach this one file through different spellings of its path.
    m_folder.writeQuarters(QStringLiteral("photos/photo.jpg"), Quarter, "JPEG");
    QTest::newRow("plain") << folder + QStringLiteral("/photo.jpg");
    QTest::newRow("doubled separator, as in a root folder") << folder + QStringLiteral("//photo.jpg");
    QTest::newRow("leading doubled separator") << QStringLiteral("/") + folder + QStringLiteral("/photo.jpg");
    QTest::newRow("spaces") << m_folder.writeQuarters(QStringLiteral("my summer photo.jpg"), Quarter, "JPEG");
    QTest::newRow("not ASCII") << m_folder.writeQuarters(QStringLiteral("Sommerhaus Ærø 夏.jpg"), Quarter, "JPEG");
    // 200 letters and the eight of ".gif.jpg" make 208 bytes, within the usual limit of 255 for a
    // name. It also carries two suffixes, of which the first does not match the contents.
    QTest::newRow("long name") << m_folder.writeQuarters(QString(200, QLatin1Char('p')) + QStringLiteral(".gif.jpg"), Quarter, "JPEG");
}

void tst_Picture::paths()
{
    QFETCH(QString, path);
    const Picture picture = loadPicture(path).value();
    QCOMPARE(picture.size(), Quarter);
    // At 8 x 6 each quarter is 4 x 3 pixels, so (1, 1) lies well inside the red one at the top
    // left. JPEG is lossy, hence the margin of 24.
    QVERIFY(near(picture.render(QSize(8, 6)).value().pixelColor(1, 1), Qt::red, 24));
}

void tst_Picture::emptyPathGivesEmptyPicture()
{
    const Picture picture = loadPicture(QString()).value();
    QVERIFY(picture.isNull());
    QVERIFY(picture.size().isEmpty());
    // Rendering an empty picture succeeds with a null image, so a caller has to look at the image
    // as well as at the result.
    const Result<QImage> nothing = picture.render(QSize(10, 10));
    QVERIFY(nothing && nothing.value().isNull());
}

// The name goes into the message as it is, whatever it holds.
void tst_Picture::messageNamesTheFileExactly()
{
    // Chained arg() calls would fill in a %1 or %2 that came from the file name, so a message
    // built that way would differ from the one expected here. The JPEG is a small one whose stated
    // size is changed, about 4.29 thousand million pixels.
    const QString path = m_folder.writeFile(QStringLiteral("percent-%1-%2.jpg"), withJpegSize(jpegBytes(PictureFolder::quarters(Quarter), {}), 65500, 65500));
    const Result<Picture> loaded = loadPicture(path);
    QVERIFY2(!loaded, "the picture loaded");
    // A single arg() does not look again at the text it puts in, so the %1 and %2 of the name
    // survive in the expected message.
    QCOMPARE(loaded.error(), QStringLiteral("The picture %1 is too large to show (65500 x 65500 pixels).").arg(QDir::toNativeSeparators(path)));
}

void tst_Picture::stretchImageKeepsItsRendering()
{
    const QString path = m_folder.writeQuarters(QStringLiteral("kept.jpg"), QSize(640, 480), "JPEG");
    QWidget window;
    StretchImage image(&window);
    image.resize(80, 60);
    image.setPicture(loadPicture(path).value());
    // Kept for its cacheKey(): copies of one QImage share the key and an image made afresh has
    // another, so equal keys below show that nothing was rendered again.
    const QImage first = image.rendering();
    QCOMPARE(first.size(), QSize(80, 60));
    // In 80 x 60 the bottom right quarter starts at (40, 30), so this probe is well inside the
    // white one.
    QVERIFY(near(first.pixelColor(70, 50), Qt::white, 24));
    // Repainting uses the rendering already made.
    QCOMPARE(image.rendering().cacheKey(), first.cacheKey());
    image.move(5, 5);
    QCOMPARE(image.rendering().cacheKey(), first.cacheKey());
    QVERIFY(image.renderingFailure().isEmpty());
    // A new size renders again, from the file as it was loaded; rewritten since, it draws
    // nothing, and says why.
    QFile file(path);
    // ReadWrite leaves the contents in place, where WriteOnly alone would truncate them. One byte
    // near the end is then overwritten, so the file's length stays the same and cannot give the
    // change away.
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.seek(file.size() - 3));
    QVERIFY(file.write("\x01", 1) == 1);
    // Closing writes out what QFile has buffered; the change must be in the file before the next
    // rendering is asked for.
    file.close();
    image.resize(40, 30);
    QVERIFY(image.rendering().isNull());
    QCOMPARE(image.renderingFailure(), QStringLiteral("The picture %1 has changed since it was loaded.").arg(QDir::toNativeSeparators(path)));
    const QString other = m_folder.writeQuarters(QStringLiteral("other.bmp"), Quarter, "BMP");
    image.setPicture(loadPicture(other).value());
    // Asked before rendering() is called again, so setting the new picture must by itself clear
    // the failure of the last one.
    QVERIFY(image.renderingFailure().isEmpty());
    QCOMPARE(image.rendering().size(), QSize(40, 30));
    QVERIFY(near(image.rendering().pixelColor(5, 5), Qt::red, 0));
}

// The form behind the control is left unpainted only where the picture draws every pixel.
void tst_Picture::stretchImageCoversTheFormOnlyWhereItDraws_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("changed");  // since its load, so that it cannot be drawn
    QTest::addColumn<bool>("opaque");
    // The colours expected near two corners of the control in a grab of the form; magenta means
    // that the form shows through.
    QTest::addColumn<QColor>("topLeft");
    QTest::addColumn<QColor>("bottomRight");
    const QImage quarters = PictureFolder::quarters(Quarter);
    const QColor form = Qt::magenta;
    QTest::newRow("jpeg") << m_folder.write(".jpg", jpegBytes(quarters, {})) << false << true << QColor(Qt::red) << QColor(Qt::white);
    // The bottom right quarter is the white one, so with white transparent the form's magenta is
    // seen there and the control may not claim to be opaque.
    QTest::newRow("gif, white transparent") << m_folder.write(".gif", gifBytes(quarters, {.transparentWhite = true})) << false << false
                                            << QColor(Qt::red) << form;
    QTest::newRow("no picture") << QString() << false << false << form << form;
    // Written as a file for this row, since the test overwrites a byte in it.
    QTest::newRow("jpeg changed since its load") << m_folder.write(".jpg", jpegBytes(quarters, {})) << true << false << form << form;
}

void tst_Picture::stretchImageCoversTheFormOnlyWhereItDraws()
{
    QFETCH(QString, path);
    QFETCH(bool, changed);
    QFETCH(bool, opaque);
    QFETCH(QColor, topLeft);
    QFETCH(QColor, bottomRight);
    QWidget form;
    form.resize(100, 80);
    form.setAutoFillBackground(true);
    QPalette palette = form.palette();
    // Magenta is far from the red and white probed below, so a pixel tells whether the form or the
    // picture painted it.
    palette.setColor(QPalette::Window, Qt::magenta);
    form.setPalette(palette);
    StretchImage image(&form);
    image.setGeometry(10, 10, 40, 30);
    const Result<Picture> loaded = loadPicture(path);
    QVERIFY2(loaded, qPrintable(loaded.error()));
    // The change falls between load and render, so the render below fails and setPicture() is
    // handed that failed result.
    if (changed) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite) && file.seek(file.size() - 3) && file.write("\x01", 1) == 1);
    }
    // Rendered before it is set, as a show puts up a picture made ahead.
    image.setPicture(loaded.value(), loaded.value().render(image.size()));
    // The attribute tells Qt that the widget paints all its pixels, so what lies behind is not
    // painted first. Set where the picture leaves gaps, it would let stale pixels show.
    QCOMPARE(image.testAttribute(Qt::WA_OpaquePaintEvent), opaque);
    const QImage shot = form.grab().toImage();
    // The control covers x 10 to 49 and y 10 to 39. (5, 5) is therefore outside it, (15, 15) is
    // its own (5, 5), and (45, 35) is its own (35, 25), in the bottom right quarter.
    QVERIFY(near(shot.pixelColor(5, 5), Qt::magenta, 0));
    QVERIFY2(near(shot.pixelColor(15, 15), topLeft, 24), qPrintable(shot.pixelColor(15, 15).name()));
    QVERIFY2(near(shot.pixelColor(45, 35), bottomRight, 24), qPrintable(shot.pixelColor(45, 35).name()));
    // At another size its rendering is yet to be made: nothing is hidden until it is.
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    image.resize(20, 15);
    // No events run between the resize and this check, so no repaint has had the chance to make
    // the new rendering.
    QVERIFY(!image.testAttribute(Qt::WA_OpaquePaintEvent));
}

namespace {

// What happens to the file or its name between load and render. It travels through the data table
// as an int and is cast back in the test.
enum class Later { LinkSwitched, Removed, MadeFifo, RewrittenSameSize };

} // namespace

// Drawing reads the file its load opened, not the name: another file put behind the name is
// not drawn, a file whose name went still is; bytes changed since the load are refused, but
// for a metafile, which is drawn from what its load kept, and for a picture loaded to draw,
// which keeps the bytes its load read.
void tst_Picture::drawnFromTheBytesItsLoadRead_data()
{
    QTest::addColumn<QByteArray>("red");
    QTest::addColumn<QByteArray>("blue");
    QTest::addColumn<int>("later");
    QTest::addColumn<bool>("toDraw");
    QTest::addColumn<bool>("drawn");
    const QSize size(16, 12);
    const auto flat = [&](const QColor& colour) {
        QImage image(size, QImage::Format_RGB32);
        image.fill(colour);
        return image;
    };
    const auto wmf = [&](const QColor& colour) {
        MetafileWriter w(QRect(QPoint(0, 0), size), 96);
        w.setWindow(QRect(QPoint(0, 0), size));
        // With no pen the rectangle gets no outline, so the brush's colour alone fills the
        // picture.
        w.select(w.nullPen());
        w.select(w.solidBrush(colour));
        w.rectangle(QRect(QPoint(0, 0), size));
        return w.bytes();
    };
    const QList<std::tuple<const char*, QByteArray, QByteArray>> formats = {
        {"bmp", bmpBytes(flat(Qt::red), {}), bmpBytes(flat(Qt::blue), {})},
        {"gif", gifBytes(flat(Qt::red), {}), gifBytes(flat(Qt::blue), {})},
        {"jpeg", jpegBytes(flat(Qt::red), {}), jpegBytes(flat(Qt::blue), {})},
        {"wmf", wmf(Qt::red), wmf(Qt::blue)},
    };
    // Two ways to load, four formats and four later changes give 32 rows.
    for (const bool toDraw : {false, true}) {
        const char* const load = toDraw ? "loaded to draw" : "loaded";
        for (const auto& [format, red, blue] : formats) {
            QTest::addRow("%s %s, link switched to another", format, load) << red << blue << int(Later::LinkSwitched) << toDraw << true;
            QTest::addRow("%s %s, removed", format, load) << red << blue << int(Later::Removed) << toDraw << true;
            QTest::addRow("%s %s, name made a FIFO", format, load) << red << blue << int(Later::MadeFifo) << toDraw << true;
            // Only this change can lead to a refusal: of its eight rows, the plain loads of bmp,
            // gif and jpeg are refused and the other five are drawn. QByteArray makes the format
            // comparison one of text, not of pointers.
            QTest::addRow("%s %s, rewritten, same size", format, load)
                << red << blue << int(Later::RewrittenSameSize) << toDraw << (toDraw || QByteArray(format) == "wmf");
        }
    }
}

void tst_Picture::drawnFromTheBytesItsLoadRead()
{
    QFETCH(QByteArray, red);
    QFETCH(QByteArray, blue);
    QFETCH(int, later);
    QFETCH(bool, toDraw);
    QFETCH(bool, drawn);
    const QString redPath = m_folder.write(".pic", red);
    const QString bluePath = m_folder.write(".pic", blue);
    const QString link = m_folder.filePath(QStringLiteral("link-%1.pic").arg(QString::number(later)));
    // Rows with the same change share this name, and an earlier one may have left a link or a FIFO
    // there, over which QFile::link would fail. The first time there is nothing to remove, so the
    // result is not checked.
    QFile::remove(link);
    QVERIFY(QFile::link(redPath, link));
    const Picture picture = (toDraw ? loadPictureToDraw(link) : loadPicture(link)).value();
    const QByteArray name = QFile::encodeName(link);
    switch (Later(later)) {
    case Later::LinkSwitched:
        QVERIFY(QFile::remove(link) && QFile::link(bluePath, link));
        break;
    case Later::Removed:
        // Both the link and the file it led to go. On Unix the contents of a removed file stay
        // readable through a descriptor still open on it.
        QVERIFY(QFile::remove(link) && QFile::remove(redPath));
        break;
    case Later::MadeFifo:
        // A render that opened the name again would meet a FIFO without a writer and wait, instead
        // of drawing.
        QVERIFY(QFile::remove(link) && ::mkfifo(name.constData(), 0600) == 0);
        break;
    case Later::RewrittenSameSize: {
        // Equal sizes mean that the blue picture goes in whole for the other formats. A metafile
        // is let off, as its drawing does not depend on what the file holds now.
        QVERIFY(red.size() == blue.size() || QByteArray(QTest::currentDataTag()).startsWith("wmf"));
        QFile file(redPath);
        QVERIFY(file.open(QIODevice::ReadWrite));
        // Exactly red.size() bytes are written from the start, so the length cannot change. With
        // 100 bytes of red, a blue of 110 is cut to 100 and one of 90 gets ten zero bytes.
        QVERIFY(file.write(blue.left(red.size()).leftJustified(red.size(), '\0')) == red.size());
        // Leaving the block destroys the file object, which flushes and closes it before the
        // render below.
        break;
    }
    }
    const Result<QImage> image = picture.render(QSize(8, 6));
    if (!drawn) {
        QVERIFY(!image);
        // The message names the link that was passed to the load, not the file behind it.
        QCOMPARE(image.error(), QStringLiteral("The picture %1 has changed since it was loaded.").arg(QDir::toNativeSeparators(link)));
        return;
    }
    QVERIFY2(image, qPrintable(image.error()));
    // Red shows that the loaded bytes were drawn; blue would mean that the other file's were. The
    // margin is there for the JPEG rows.
    QVERIFY2(near(image.value().pixelColor(4, 3), Qt::red, 24), qPrintable(image.value().pixelColor(4, 3).name()));
}

// A load that keeps its bytes for the drawing draws what the plain load draws.
void tst_Picture::drawnAlikeWhenLoadedToDraw_data()
{
    // This also declares the columns, so it must come before the rows added here. The test reads
    // only the path and the shown size, but each row still has to fill the other columns.
    drawsGoodFiles_data();
    const QImage quarters = PictureFolder::quarters(Quarter);
    const QSize shown(40, 30);
    QTest::newRow("gif") << m_folder.write(".gif", gifBytes(quarters, {})) << Quarter << shown << quarterProbes() << 0;
    QTest::newRow("jpeg shown at an eighth") << m_folder.writeQuarters(QStringLiteral("eighth.jpg"), QSize(640, 480), "JPEG")
                                             << QSize(640, 480) << QSize(80, 60) << quarterProbes() << 24;
}

void tst_Picture::drawnAlikeWhenLoadedToDraw()
{
    QFETCH(QString, path);
    QFETCH(QSize, shown);
    const Result<Picture> loaded = loadPicture(path);
    const Result<Picture> toDraw = loadPictureToDraw(path);
    // Reports the error of whichever load failed, the plain one first.
    QVERIFY2(loaded && toDraw, qPrintable(loaded ? toDraw.error() : loaded.error()));
    QVERIFY(toDraw.value().digest() == loaded.value().digest());
    QCOMPARE(toDraw.value().size(), loaded.value().size());
    const Result<QImage> drawn = loaded.value().render(shown);
    const Result<QImage> drawnToo = toDraw.value().render(shown);
    QVERIFY(drawn && drawnToo);
    // Compared exactly, even for JPEG: both pictures come from the same bytes, so no margin is
    // allowed between them.
    QCOMPARE(drawnToo.value(), drawn.value());
}

GLIMMERWICK_TEST_MAIN(tst_Picture)
#include "tst_picture.moc"
