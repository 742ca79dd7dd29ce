#include "pictures/FileIdentity.h"
#include "pictures/Picture.h"
#include "pictures/RenderAhead.h"
#include "support/FileChanges.h"
#include "support/PictureFolder.h"
#include "support/TestMain.h"

#include <QTest>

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
    void aFileChangedInTheTickItWasLoadedIsNotHeld();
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
        // Only an untouched file's rendering is used again.
        QCOMPARE(next.value().cacheKey() == first.cacheKey(), change == FileChange::Unchanged);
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

    // An emptied key lets go of its rendering; clearing lets go of all.
    QVERIFY(slides.rendering(5, Picture(), Shown).value().isNull());
    QCOMPARE(slides.heldCount(), 9);
    slides.renderAhead(6, paths[0], Shown);
    slides.clear();
    QCOMPARE(slides.heldCount(), 0);
}

void tst_RenderAhead::aFileChangedInTheTickItWasLoadedIsNotHeld()
{
    PictureFolder folder;
    RenderAhead slides;
    // A fresh file may be rewritten within the same tick, and no time would tell.
    const QString path = folder.writePicture(QStringLiteral("slide.bmp"), {20, 10}, Before);
    const Picture picture = loadAtTurn(path);
    if (picture.file().settled)
        QSKIP("the clock moved on between the write and the load");
    QCOMPARE(slides.rendering(1, picture, Shown).value().pixelColor(20, 15), Before);
    QCOMPARE(slides.heldCount(), 0);
}

GLIMMERWICK_TEST_GUILESS_MAIN(tst_RenderAhead)
#include "tst_renderahead.moc"
