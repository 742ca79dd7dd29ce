#include "forms/GuardedApplication.h"
#include "forms/StretchImage.h"
#include "pictures/FileIdentity.h"
#include "pictures/RenderAhead.h"
#include "saverkit/DecodeAhead.h"
#include "slides/frmHMHL.h"
#include "slides/frmOpenPicsForOpt2.h"
#include "slides/frmOpt2Final.h"
#include "support/FileChanges.h"
#include "support/ShowDriver.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTest>
#include <QThread>

#include <atomic>

using namespace Glimmerwick;
using namespace Glimmerwick::Testing;

Q_DECLARE_METATYPE(Glimmerwick::Testing::FileChange)

// The slides made ahead and held between turns: each shows the file as it is at its turn,
// or black once it no longer loads, and the worker thread touches no widget.
class tst_frmOpt2FinalAhead : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty()); }

    void slotsThatNoLongerLoadShowBlack_data();
    void slotsThatNoLongerLoadShowBlack();
    void aSlotChangedBetweenTurnsShowsAsItIsAtItsTurn_data();
    void aSlotChangedBetweenTurnsShowsAsItIsAtItsTurn();
    void decodingAheadTouchesNoWidgetAndRunsNoHandlerOffTheUiThread();
    void theFirstSlideIsWhatTheListMadeAhead();
};

// Counts the events delivered to widgets or to the program's own objects on any thread but
// the one the program runs on.
class ThreadCheckingApplication final : public GuardedApplication<QApplication> {
public:
    using GuardedApplication::GuardedApplication;
    bool notify(QObject* receiver, QEvent* event) override
    {
        if (QThread::currentThread() != thread() && (receiver->isWidgetType() || receiver->thread() == thread()))
            offThread.fetch_add(1);
        return GuardedApplication::notify(receiver, event);
    }
    static inline std::atomic<int> offThread {0};
};

void tst_frmOpt2FinalAhead::slotsThatNoLongerLoadShowBlack_data()
{
    QTest::addColumn<QString>("damage");
    QTest::newRow("file removed") << "remove";
    QTest::newRow("no longer a picture") << "garbage";
    QTest::newRow("replaced by a folder") << "folder";
    QTest::newRow("empty slot") << "empty";
}

void tst_frmOpt2FinalAhead::slotsThatNoLongerLoadShowBlack()
{
    QFETCH(QString, damage);
    ShowDriver t("3", "0.05", {1, 2, 3});
    const QString second = t.picture(2);
    QVERIFY(QFile::remove(second));
    if (damage == QLatin1String("garbage"))
        t.pics.writeFile(ShowDriver::name(2), "\x89PNG\r\n\x1a\n broken");
    else if (damage == QLatin1String("folder"))
        t.pics.makeFolder(ShowDriver::name(2));
    else if (damage == QLatin1String("empty"))
        t.list().Text2->setText(QString());
    t.run({{[&] { return t.turns.size() >= 4; }, [&] { t.leave(); }}});
    QVERIFY(!t.timedOut);
    QCOMPARE(t.turns.mid(0, 4), (QList<QSize>{slideSize(1), QSize(), slideSize(3), slideSize(1)}));
    QVERIFY(t.p.boxes.shown.isEmpty());
}

void tst_frmOpt2FinalAhead::aSlotChangedBetweenTurnsShowsAsItIsAtItsTurn_data()
{
    QTest::addColumn<FileChange>("change");
    QTest::newRow("unchanged") << FileChange::Unchanged;
    QTest::newRow("rewritten, same size and modification time") << FileChange::Rewritten;
    QTest::newRow("replaced, same size and modification time") << FileChange::Replaced;
    QTest::newRow("touched") << FileChange::Touched;
    QTest::newRow("removed") << FileChange::Removed;
    QTest::newRow("made a folder") << FileChange::MadeFolder;
    QTest::newRow("made a FIFO") << FileChange::MadeFifo;
    QTest::newRow("mode 000") << FileChange::MadeUnreadable;
}

void tst_frmOpt2FinalAhead::aSlotChangedBetweenTurnsShowsAsItIsAtItsTurn()
{
    QFETCH(FileChange, change);
    if (!changeApplies(change))
        QSKIP("mode 000 does not keep root from reading");
    const QColor replacement(10, 20, 30);
    ShowDriver t("2", "0.05", {1, 2});
    // Slot 2 has had its turn and is made ahead again while slot 1 is up.
    t.run({{[&] { return t.turns.size() == 3; },
            [&] { changeFile(t.pics, ShowDriver::name(2), change, slideSize(2), replacement); }},
           {[&] { return t.turns.size() >= 6; }, [&] { t.leave(); }}});
    QVERIFY(!t.timedOut);
    QCOMPARE(t.colours.mid(0, 3), (QList<QColor>{slideRgb(1), slideRgb(2), slideRgb(1)}));
    const Expected expected = expectedAfter(change);
    const QColor second = expected == Expected::NewPicture ? replacement
                        : expected == Expected::SamePicture ? slideRgb(2) : QColor();
    // Its next two turns, around slot 1's.
    QCOMPARE(t.colours.mid(3, 3), (QList<QColor>{second, slideRgb(1), second}));
    QCOMPARE(t.turns[3], expected == Expected::Black ? QSize() : slideSize(2));
}

void tst_frmOpt2FinalAhead::decodingAheadTouchesNoWidgetAndRunsNoHandlerOffTheUiThread()
{
    QTest::failOnWarning(QRegularExpression(QStringLiteral("thread"), QRegularExpression::CaseInsensitiveOption));
    ThreadCheckingApplication::offThread = 0;
    ShowDriver t("3", "0.05", {1, 2, 3});
    // Files changed in the tick of their load are made again; these have settled.
    QTRY_VERIFY(FileIdentity::ofPath(t.picture(3)).settled);
    int madeAhead = 0;
    t.run({{[&] { return t.turns.size() >= 7; },
            [&] {
                madeAhead = t.show()->slides().madeAhead() + t.list().ahead().renderings().madeAhead();
                QTest::mouseClick(t.show()->Image1, Qt::LeftButton);
            }},
           {[&] { return t.hmhl().isVisible(); }, [&] { t.leave(); }}});
    QVERIFY(!t.timedOut);
    // Each slot made ahead by the list as it was filled, slots 2 and 3 perhaps again by the
    // show's worker in the first cycle (files written just before are not trusted by their
    // times alone), and nothing made again in the later cycles.
    QVERIFY2(madeAhead >= 1 && madeAhead <= 5, qPrintable(QString::number(madeAhead)));
    // Every paint, click, timer and queued handler ran on the program's own thread.
    QCOMPARE(ThreadCheckingApplication::offThread.load(), 0);
    QCOMPARE(t.colours.mid(0, 6), (QList<QColor>{slideRgb(1), slideRgb(2), slideRgb(3), slideRgb(1),
                                                 slideRgb(2), slideRgb(3)}));
}

// Each slot is made ahead as it is filled; the show's first turn puts up that rendering, and a
// slot emptied lets go of its own.
void tst_frmOpt2FinalAhead::theFirstSlideIsWhatTheListMadeAhead()
{
    ShowDriver t("2", "0.05", {1, 2});
    RenderAhead& ahead = t.list().ahead().renderings();
    QTRY_COMPARE(ahead.madeAhead(), 2);
    QCOMPARE(t.list().ahead().shown(), QSize(801, 601));
    const QImage made = ahead.rendering(1, loadPicture(t.picture(1)).value(), t.list().ahead().shown()).value();
    qint64 firstSlide = 0;
    int listHolds = -1;
    t.run({{[&] { return t.turns.size() >= 1; },
            [&] {
                firstSlide = t.show()->Image1->rendering().cacheKey();
                // Taken over by the show, which holds one rendering a slot.
                listHolds = t.list().ahead().renderings().heldCount();
                t.leave();
            }}});
    QVERIFY(!t.timedOut);
    QCOMPARE(firstSlide, made.cacheKey());
    QCOMPARE(listHolds, 0);
}

int main(int argc, char* argv[])
{
    ThreadCheckingApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    tst_frmOpt2FinalAhead test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_frmopt2finalahead.moc"
