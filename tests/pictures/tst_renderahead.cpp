#include "pictures/FileIdentity.h"
#include "pictures/Picture.h"
#include "pictures/RenderAhead.h"
#include "support/FileChanges.h"
#include "support/PictureFolder.h"
#include "support/TestMain.h"
#include "support/WholeSecondFolder.h"

#include <QFile>
#include <QTest>

#include <atomic>
#include <cstdio>
#include <thread>
#include <time.h>

using namespace Glimmerwick;
using namespace Glimmerwick::Testing;

Q_DECLARE_METATYPE(Glimmerwick::Testing::FileChange)

class tst_RenderAhead : public QObject {
    Q_OBJECT

private slots:
    void aHeldRenderingServesOnlyItsUnchangedFile_data();
    void aHeldRenderingServesOnlyItsUnchangedFile();
    void madeAheadIsReadyAtItsTurnAndNotMadeAgain();
    void heldRenderingsAreThoseOfTheKeys();
    void aFileRewrittenInTheTickItWasLoadedShowsAtTheNextTurn();
    void aLinkSwitchedBetweenLoadAndRenderShowsWhatWasLoaded_data();
    void aLinkSwitchedBetweenLoadAndRenderShowsWhatWasLoaded();
    void aRewriteWithinItsSecondOnWholeSecondTimesShowsAtTheNextTurn_data();
    void aRewriteWithinItsSecondOnWholeSecondTimesShowsAtTheNextTurn();
    void aNewerRequestDropsTheOlderDecode();
};

namespace {

const QSize Shown(40, 30);
const QColor Before(Qt::red);
const QColor After(Qt::blue);

// The picture as a show's turn loads it: empty when the file no longer loads.
Picture loadAtTurn(const QString& path)
{
    Result<Picture> loaded = loadPicture(path);
    return loaded ? std::move(loaded).value() : Picture();
}

// Waits until the file's change time lies in an earlier clock tick, so that its rendering
// may be held.
void waitSettled(const QString& path)
{
    QTRY_VERIFY_WITH_TIMEOUT(FileIdentity::ofPath(path).settled, 5000);
}

QString settledPicture(PictureFolder& folder, const QString& name, const QColor& colour)
{
    const QString path = folder.writePicture(name, {20, 10}, colour);
    waitSettled(path);
    return path;
}

} // namespace

void tst_RenderAhead::aHeldRenderingServesOnlyItsUnchangedFile_data()
{
    QTest::addColumn<FileChange>("change");
    QTest::addColumn<bool>("ahead");
    const QList<std::pair<const char*, FileChange>> changes = {
        {"unchanged", FileChange::Unchanged},
        {"rewritten, same size and modification time", FileChange::Rewritten},
        {"replaced, same size and modification time", FileChange::Replaced},
        {"touched", FileChange::Touched},
        {"removed", FileChange::Removed},
        {"made a folder", FileChange::MadeFolder},
        {"made a FIFO", FileChange::MadeFifo},
        {"mode 000", FileChange::MadeUnreadable},
    };
    for (const auto& [name, change] : changes) {
        QTest::addRow("%s, at the turn", name) << change << false;
        QTest::addRow("%s, then decoded ahead", name) << change << true;
    }
}

void tst_RenderAhead::aHeldRenderingServesOnlyItsUnchangedFile()
{
    QFETCH(FileChange, change);
    QFETCH(bool, ahead);
    if (!changeApplies(change))
        QSKIP("mode 000 does not keep root from reading");
    PictureFolder folder;
    const QString path = settledPicture(folder, QStringLiteral("slide.bmp"), Before);
    RenderAhead slides;
    const QImage first = slides.rendering(1, loadAtTurn(path), Shown).value();
    QCOMPARE(first.size(), Shown);
    QCOMPARE(first.pixelColor(20, 15), Before);
    QCOMPARE(slides.heldCount(), 1);

    changeFile(folder, QStringLiteral("slide.bmp"), change, {20, 10}, After);
    if (ahead)
        slides.renderAhead(1, path, Shown);
    const Result<QImage> next = slides.rendering(1, loadAtTurn(path), Shown);
    switch (expectedAfter(change)) {
    case Expected::NewPicture:
        QVERIFY2(next, qPrintable(next.error()));
        QCOMPARE(next.value().pixelColor(20, 15), After);
        break;
    case Expected::SamePicture:
        QVERIFY2(next, qPrintable(next.error()));
        QCOMPARE(next.value().pixelColor(20, 15), Before);
        // The same bytes, touched or not: the rendering held is used again at the turn (a
        // touched file may be made again ahead, since its times moved).
        if (!ahead || change == FileChange::Unchanged)
            QCOMPARE(next.value().cacheKey(), first.cacheKey());
        break;
    case Expected::Black:
        QVERIFY(!next || next.value().isNull());
        QCOMPARE(slides.heldCount(), 0);
        break;
    }
}

void tst_RenderAhead::madeAheadIsReadyAtItsTurnAndNotMadeAgain()
{
    PictureFolder folder;
    const QString path = settledPicture(folder, QStringLiteral("slide.jpg"), Before);
    RenderAhead slides;
    slides.renderAhead(2, path, Shown);
    QTRY_COMPARE(slides.madeAhead(), 1);
    const QImage atTurn = slides.rendering(2, loadAtTurn(path), Shown).value();
    QCOMPARE(atTurn.size(), Shown);
    QVERIFY(qAbs(atTurn.pixelColor(20, 15).red() - 255) < 8);

    // The file as it was: nothing is made, the held rendering serves the next turn too.
    slides.renderAhead(2, path, Shown);
    QCOMPARE(slides.rendering(2, loadAtTurn(path), Shown).value().cacheKey(), atTurn.cacheKey());
    QCOMPARE(slides.madeAhead(), 1);

    // Changed: made again, and that is what its turn shows.
    changeFile(folder, QStringLiteral("slide.jpg"), FileChange::Rewritten, {20, 10}, After);
    waitSettled(path);
    slides.renderAhead(2, path, Shown);
    QTRY_COMPARE(slides.madeAhead(), 2);
    const QImage changed = slides.rendering(2, loadAtTurn(path), Shown).value();
    QVERIFY(qAbs(changed.pixelColor(20, 15).blue() - 255) < 8);
    QVERIFY(changed.pixelColor(20, 15).red() < 8);
}

void tst_RenderAhead::heldRenderingsAreThoseOfTheKeys()
{
    PictureFolder folder;
    RenderAhead slides;
    QList<QString> paths;
    for (int k = 1; k <= 10; ++k)
        paths << settledPicture(folder, QStringLiteral("slide%1.bmp").arg(k), QColor::fromHsv(k * 30, 255, 255));
    for (int k = 1; k <= 10; ++k)
        QVERIFY(slides.rendering(k, loadAtTurn(paths[k - 1]), Shown));
    QCOMPARE(slides.heldCount(), 10);

    // Another file for a key takes the place of its last.
    const QImage four = slides.rendering(3, loadAtTurn(paths[3]), Shown).value();
    QCOMPARE(slides.heldCount(), 10);
    // The same file under two keys is one rendering.
    QCOMPARE(four.cacheKey(), slides.rendering(4, loadAtTurn(paths[3]), Shown).value().cacheKey());

    // An emptied key lets go of its rendering, and so does one forgotten.
    QVERIFY(slides.rendering(5, Picture(), Shown).value().isNull());
    QCOMPARE(slides.heldCount(), 9);
    slides.forget(7);
    QCOMPARE(slides.heldCount(), 8);
    // Another's renderings taken over under their keys: the other holds none after.
    RenderAhead list;
    const QImage listed = list.rendering(7, loadAtTurn(paths[6]), Shown).value();
    slides.adopt(list);
    QCOMPARE(list.heldCount(), 0);
    QCOMPARE(slides.heldCount(), 9);
    QCOMPARE(slides.rendering(7, loadAtTurn(paths[6]), Shown).value().cacheKey(), listed.cacheKey());
    slides.renderAhead(6, paths[0], Shown);
    slides.clear();
    QCOMPARE(slides.heldCount(), 0);
}

void tst_RenderAhead::aFileRewrittenInTheTickItWasLoadedShowsAtTheNextTurn()
{
    PictureFolder folder;
    RenderAhead slides;
    // A fresh file, held at once: its times cannot tell a rewrite in the same tick, its bytes can.
    const QString path = folder.writePicture(QStringLiteral("slide.bmp"), {20, 10}, Before);
    QCOMPARE(slides.rendering(1, loadAtTurn(path), Shown).value().pixelColor(20, 15), Before);
    QCOMPARE(slides.heldCount(), 1);
    changeFile(folder, QStringLiteral("slide.bmp"), FileChange::Rewritten, {20, 10}, After);
    QCOMPARE(slides.rendering(1, loadAtTurn(path), Shown).value().pixelColor(20, 15), After);
}

namespace {

// Points the link at `target`, in one step as a rename does.
void pointLink(const QString& link, const QString& target)
{
    const QString fresh = link + QStringLiteral(".new");
    QFile::remove(fresh);
    if (!QFile::link(target, fresh) || ::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(link).constData()) != 0)
        qFatal("cannot point %s at %s", qPrintable(link), qPrintable(target));
}

// The clock's second has most of itself left, so that a few steps finish within it.
bool earlyInTheSecond()
{
    timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return now.tv_nsec < 300'000'000;
}

} // namespace

void tst_RenderAhead::aLinkSwitchedBetweenLoadAndRenderShowsWhatWasLoaded_data()
{
    QTest::addColumn<bool>("ahead");
    QTest::newRow("at the turn") << false;
    QTest::newRow("decoded ahead") << true;
}

void tst_RenderAhead::aLinkSwitchedBetweenLoadAndRenderShowsWhatWasLoaded()
{
    QFETCH(bool, ahead);
    PictureFolder folder;
    const QString red = folder.writePicture(QStringLiteral("red.jpg"), {20, 10}, Before);
    const QString blue = folder.writePicture(QStringLiteral("blue.jpg"), {20, 10}, After);
    const QString link = folder.filePath(QStringLiteral("slot.jpg"));
    pointLink(link, red);
    // The worker's load is followed by a switch to the other photo, before it renders.
    std::atomic<int> loads {0};
    RenderAhead slides([&](const QString& path) {
        Result<Picture> loaded = loadPicture(path);
        if (loads.fetch_add(1) == 0)
            pointLink(link, blue);
        return loaded;
    });
    QImage first;
    if (ahead) {
        slides.renderAhead(1, link, Shown);
        QTRY_COMPARE(slides.madeAhead(), 1);
    } else {
        const Picture picture = loadAtTurn(link);
        pointLink(link, blue);
        first = slides.rendering(1, picture, Shown).value();
        QVERIFY(qAbs(first.pixelColor(20, 15).red() - 255) < 8);
    }
    // Back to the first photo: its turn shows it, from what was made of its own bytes.
    pointLink(link, red);
    const QImage turn = slides.rendering(1, loadAtTurn(link), Shown).value();
    QVERIFY(qAbs(turn.pixelColor(20, 15).red() - 255) < 8);
    QVERIFY(turn.pixelColor(20, 15).blue() < 8);
    if (!ahead)
        QCOMPARE(turn.cacheKey(), first.cacheKey());
    // Left at the other photo, the next turn shows that one.
    pointLink(link, blue);
    const QImage later = slides.rendering(1, loadAtTurn(link), Shown).value();
    QVERIFY(qAbs(later.pixelColor(20, 15).blue() - 255) < 8);
    QVERIFY(later.pixelColor(20, 15).red() < 8);
}

void tst_RenderAhead::aRewriteWithinItsSecondOnWholeSecondTimesShowsAtTheNextTurn_data()
{
    QTest::addColumn<bool>("ahead");
    QTest::newRow("at the turn") << false;
    QTest::newRow("decoded ahead") << true;
}

void tst_RenderAhead::aRewriteWithinItsSecondOnWholeSecondTimesShowsAtTheNextTurn()
{
    QFETCH(bool, ahead);
    WholeSecondFolder mounted;
    if (!mounted.isMounted())
        QSKIP(qPrintable(QStringLiteral("no file system with whole-second times: ") + mounted.failure()));
    PictureFolder folder(mounted.path());
    const QString name = QStringLiteral("slide.bmp");
    RenderAhead slides;
    // Written, shown and rewritten within one second: size and every time stay the same.
    QTRY_VERIFY_WITH_TIMEOUT(earlyInTheSecond(), 3000);
    const QString path = folder.writePicture(name, {20, 10}, Before);
    QCOMPARE(slides.rendering(1, loadAtTurn(path), Shown).value().pixelColor(20, 15), Before);
    const FileIdentity before = FileIdentity::ofPath(path);
    changeFile(folder, name, FileChange::Rewritten, {20, 10}, After);
    if (!(FileIdentity::ofPath(path) == before))
        QSKIP("the second ran out before the rewrite");
    if (ahead) {
        slides.renderAhead(1, path, Shown);
        QTRY_COMPARE(slides.madeAhead(), 1);
    }
    QCOMPARE(slides.rendering(1, loadAtTurn(path), Shown).value().pixelColor(20, 15), After);
}

void tst_RenderAhead::aNewerRequestDropsTheOlderDecode()
{
    PictureFolder folder;
    const QString first = settledPicture(folder, QStringLiteral("first.bmp"), Before);
    const QString second = settledPicture(folder, QStringLiteral("second.bmp"), After);
    // The first load waits until the second request has come.
    std::atomic<bool> secondAsked {false};
    std::atomic<int> loads {0};
    RenderAhead picker([&](const QString& path) {
        loads.fetch_add(1);
        if (path == first) {
            while (!secondAsked.load())
                std::this_thread::yield();
        }
        return loadPicture(path);
    });
    picker.renderAhead(0, first, Shown);
    QTRY_COMPARE(loads.load(), 1);
    picker.renderAhead(0, second, Shown);
    secondAsked = true;
    QTRY_COMPARE(picker.madeAhead(), 1);
    QCOMPARE(loads.load(), 2);
    // Only the newer one is held, and it is what the click shows.
    const QImage shown = picker.rendering(0, loadAtTurn(second), Shown).value();
    QCOMPARE(shown.pixelColor(20, 15), After);
    QCOMPARE(picker.heldCount(), 1);
    QCOMPARE(picker.madeAhead(), 1);
    // The older file at the click is made then and there.
    QCOMPARE(picker.rendering(0, loadAtTurn(first), Shown).value().pixelColor(20, 15), Before);
    QCOMPARE(picker.madeAhead(), 1);
}

GLIMMERWICK_TEST_GUILESS_MAIN(tst_RenderAhead)
#include "tst_renderahead.moc"
