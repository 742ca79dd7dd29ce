#include "platform/FileIdentity.h"
#include "platform/FormWindow.h"
#include "platform/Picture.h"
#include "platform/RenderAhead.h"
#include "platform/StretchImage.h"
#include "setup/frmHMHL.h"
#include "setup/frmOpenPicsForOpt2.h"
#include "shell/frmMain.h"
#include "shows/frmOpt2Final.h"
#include "support/FileChanges.h"
#include "support/PictureFolder.h"
#include "support/TestServices.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QRegularExpression>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <atomic>

using namespace Glimmerwick;
using namespace Glimmerwick::Testing;

Q_DECLARE_METATYPE(Glimmerwick::Testing::FileChange)

class tst_frmOpt2Final : public QObject {
    Q_OBJECT

private slots:
    void cleanup();
    void turnOrder_data();
    void turnOrder();
    void firstSlideIsUpBeforeTheFirstPause();
    void cyclesReadingEachSlotAfresh();
    void slotsThatNoLongerLoadShowBlack_data();
    void slotsThatNoLongerLoadShowBlack();
    void emptyDelayWaitsOneSecondAndStaysClickable();
    void dismissalSteps_data();
    void dismissalSteps();
    void restartKeepsCountAndDelayAndReadsTheNewSlots();
    void aSlotChangedBetweenTurnsShowsAsItIsAtItsTurn_data();
    void aSlotChangedBetweenTurnsShowsAsItIsAtItsTurn();
    void decodingAheadTouchesNoWidgetAndRunsNoHandlerOffTheUiThread();
};

// Counts the events delivered to widgets or to the program's own objects on any thread but
// the one the program runs on.
class ThreadCheckingApplication final : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override
    {
        if (QThread::currentThread() != thread() && (receiver->isWidgetType() || receiver->thread() == thread()))
            offThread.fetch_add(1);
        return QApplication::notify(receiver, event);
    }
    static inline std::atomic<int> offThread {0};
};

namespace {

QSize slideSize(int i)
{
    return {30 + i, 20};
}

QColor slideColour(int i)
{
    return QColor::fromHsv(i * 36 % 360, 255, 255);
}

// The same, as the drawing reads back.
QColor slideRgb(int i)
{
    return slideColour(i).toRgb();
}

// Sets up the count and delay and the picture list, starts the show from the list's OK and
// runs the test's steps inside the show's pauses, each once its condition holds. Every
// change of the picture on the show is recorded as one turn.
class ShowDriver {
public:
    struct Step {
        std::function<bool()> when;
        std::function<void()> action;
    };

    ShowDriver(const QString& count, const QString& delay, const QList<int>& pictures)
    {
        for (int i = 1; i <= 12; ++i)
            pics.writePicture(name(i), slideSize(i), slideColour(i));
        p.forms().show<frmHMHL>();
        pickCount(count);
        pickDelay(delay);
        hmhl().Command1_Click();
        for (int k = 1; k <= pictures.size(); ++k)
            list().slot(k)->setText(picture(pictures[k - 1]));
        list().Command3->setEnabled(true);
    }

    frmHMHL& hmhl() { return p.forms().get<frmHMHL>(); }
    frmOpenPicsForOpt2& list() { return p.forms().get<frmOpenPicsForOpt2>(); }
    frmOpt2Final* show() { return static_cast<frmOpt2Final*>(p.forms().loaded(QString::fromLatin1(frmOpt2Final::Name))); }

    static QString name(int i) { return QStringLiteral("slide%1.bmp").arg(i); }
    QString picture(int i) const { return pics.filePath(name(i)); }

    void pickCount(const QString& count) { hmhl().Combo1->setCurrentIndex(hmhl().Combo1->findText(count)); }
    // Any delay: the list offers whole seconds, the tests go faster.
    void pickDelay(const QString& delay)
    {
        QComboBox* list = hmhl().Combo2;
        if (!delay.isEmpty() && list->findText(delay) < 0)
            list->addItem(delay);
        list->setCurrentIndex(list->findText(delay));
    }

    void leave() { p.forms().get<frmMain>().mnuExit_Click(); }

    void run(QList<Step> steps)
    {
        QElapsedTimer clock;
        clock.start();
        QTimer tick;
        tick.setInterval(1);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            if (p.forms().hasEnded())
                return;
            const QSize now = show() ? show()->Image1->picture().size() : QSize();
            if (turns.isEmpty() || turns.last() != now) {
                turns << now;
                const QImage& drawn = show() ? show()->Image1->rendering() : QImage();
                colours << (drawn.isNull() ? QColor() : QColor(drawn.pixel(drawn.rect().center())));
            }
            if (!steps.isEmpty() && steps.first().when())
                steps.takeFirst().action();
            if (clock.elapsed() > 10000) {
                timedOut = true;
                leave();
            }
        });
        tick.start();
        QTest::mouseClick(list().Command3, Qt::LeftButton);
        TestProgram::settle();
        tick.stop();
    }

    TestProgram p;
    PictureFolder pics;
    QList<QSize> turns;
    QList<QColor> colours;  // the middle of each turn's picture; invalid for none
    bool timedOut = false;
};

} // namespace

void tst_frmOpt2Final::cleanup()
{
    QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty());
}

void tst_frmOpt2Final::turnOrder_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<long>("cycles");
    QTest::addColumn<int>("stopAfter");
    QTest::addColumn<QList<int>>("expected");
    QTest::newRow("9, twice, then 10 twice, then the end")
        << 9 << 2L << 0
        << QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 1, 2, 3, 4, 5, 6, 7, 8, 9,
                      1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    QTest::newRow("10, once") << 10 << 1L << 0 << QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    QTest::newRow("3 stopped at its fifth step") << 3 << 1000000L << 5 << QList<int>{1, 2, 3, 1, 2};
    QTest::newRow("2, stopped in the cycles of 3") << 2 << 1L << 4 << QList<int>{1, 2, 1, 2};
}

void tst_frmOpt2Final::turnOrder()
{
    QFETCH(int, count);
    QFETCH(long, cycles);
    QFETCH(int, stopAfter);
    QFETCH(QList<int>, expected);
    QList<int> seen, told;
    bool stopped = false;
    try {
        // A stop is the pause's HandlerStopped, which ends the turns where it is thrown.
        frmOpt2Final::runTurns(count, cycles, [&](int k, int next) {
            seen << k;
            told << next;
            if (seen.size() == stopAfter)
                throw HandlerStopped();
        });
    } catch (const HandlerStopped&) {
        stopped = true;
    }
    QCOMPARE(seen, expected);
    QCOMPARE(stopped, stopAfter > 0);
    // Each step was told the slot that came next.
    QCOMPARE(told.mid(0, told.size() - 1), seen.mid(1));
}

void tst_frmOpt2Final::firstSlideIsUpBeforeTheFirstPause()
{
    ShowDriver t("3", "0.05", {1, 2, 3});
    bool looked = false;
    t.run({{[] { return true; },
            [&] {
                frmOpt2Final* show = t.show();
                QVERIFY(show && show->isVisible());
                looked = true;
                QCOMPARE(show->window()->windowTitle(), QStringLiteral("Form1"));
                QVERIFY(show->window()->windowFlags() & Qt::FramelessWindowHint);
                QVERIFY(show->window()->windowFlags() & Qt::Tool);
                QCOMPARE(show->window()->backColor(), QColor(Qt::black));
                QCOMPARE(show->window()->geometry(), QGuiApplication::primaryScreen()->geometry());
                QCOMPARE(show->Image1->geometry(), QRect(0, 0, 801, 601));
                QCOMPARE(t.turns, QList<QSize>{slideSize(1)});
                const QImage drawn = show->window()->grab().toImage();
                QCOMPARE(drawn.pixel(200, 150), slideColour(1).rgb());
                t.leave();
            }}});
    QVERIFY(looked);
    QVERIFY(t.p.forms().hasEnded());
}

void tst_frmOpt2Final::cyclesReadingEachSlotAfresh()
{
    ShowDriver t("3", "0.05", {1, 2, 3, 4});
    t.run({{[&] { return t.turns.size() == 1; }, [&] { t.list().Text2->setText(t.picture(9)); }},
           {[&] { return t.turns.size() >= 8; }, [&] { t.leave(); }}});
    QVERIFY(!t.timedOut);
    QCOMPARE(t.turns.mid(0, 7), (QList<QSize>{slideSize(1), slideSize(9), slideSize(3), slideSize(1), slideSize(9),
                                              slideSize(3), slideSize(1)}));
    QVERIFY(t.p.boxes.shown.isEmpty());
}

void tst_frmOpt2Final::slotsThatNoLongerLoadShowBlack_data()
{
    QTest::addColumn<QString>("damage");
    QTest::newRow("file removed") << "remove";
    QTest::newRow("no longer a picture") << "garbage";
    QTest::newRow("replaced by a folder") << "folder";
    QTest::newRow("empty slot") << "empty";
}

void tst_frmOpt2Final::slotsThatNoLongerLoadShowBlack()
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

void tst_frmOpt2Final::emptyDelayWaitsOneSecondAndStaysClickable()
{
    ShowDriver t("2", "", {1, 2});
    QCOMPARE(t.hmhl().Combo2->currentText(), QString());
    QElapsedTimer held;
    qint64 firstSlideHeld = 0;
    bool dismissedDuringFirstSlide = false;
    t.run({{[] { return true; },
            [&] {
                held.start();
                QTest::mouseClick(t.show()->Image1, Qt::LeftButton);
            }},
           {[&] { return t.hmhl().isVisible(); }, [&] { dismissedDuringFirstSlide = t.turns.size() == 1; }},
           {[&] { return t.turns.size() == 2; },
            [&] {
                firstSlideHeld = held.elapsed();
                t.leave();
            }}});
    QVERIFY(!t.timedOut);
    QVERIFY(dismissedDuringFirstSlide);
    QVERIFY2(firstSlideHeld >= 900, qPrintable(QString::number(firstSlideHeld)));
}

void tst_frmOpt2Final::dismissalSteps_data()
{
    QTest::addColumn<bool>("onThePicture");
    QTest::newRow("click on the picture") << true;
    QTest::newRow("click on the black background") << false;
}

void tst_frmOpt2Final::dismissalSteps()
{
    QFETCH(bool, onThePicture);
    ShowDriver t("3", "0.05", {1, 2, 3});
    t.list().Image1->setPicture(LoadPicture(t.picture(1)));
    QStringList log;
    QPointer<QWidget> oldList;

    // Logs the shows and hides of the show and frmHMHL, and the unload of the list.
    struct Watch : QObject {
        QStringList* log;
        const PointerSwitch* pointer;
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            const QString name = watched->objectName();
            if (watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow()
                && (name == QLatin1String("frmOpt2Final") || name == QLatin1String("frmHMHL"))) {
                const QString pointerState = pointer->pointerShown() ? " (pointer shown)" : " (pointer hidden)";
                if (event->type() == QEvent::Show)
                    *log << "show " + name + pointerState;
                else if (event->type() == QEvent::Hide)
                    *log << "hide " + name + pointerState;
            }
            return false;
        }
    } watch;
    watch.log = &log;
    watch.pointer = &t.p.pointer;

    bool loopWentOn = false;
    t.run({{[] { return true; },
            [&] {
                oldList = t.list().window();
                QObject::connect(oldList, &QObject::destroyed, [&] { log << "unload frmOpenPicsForOpt2"; });
                t.pickCount("6"); // a count picked meanwhile sizes the reloaded list
                qApp->installEventFilter(&watch);
                if (onThePicture)
                    QTest::mouseClick(t.show()->Image1, Qt::LeftButton);
                else
                    QTest::mouseClick(t.show()->window(), Qt::LeftButton, {}, QPoint(5, 5));
            }},
           {[&] { return oldList.isNull(); },
            [&] {
                qApp->removeEventFilter(&watch);
                QVERIFY(t.p.forms().isLoaded<frmOpenPicsForOpt2>());
                frmOpenPicsForOpt2& list = t.list();
                QVERIFY(!list.isVisible());
                QCOMPARE(list.Height(), 5745);
                for (int k = 1; k <= frmOpenPicsForOpt2::Slots; ++k)
                    QCOMPARE(list.slot(k)->text(), QString());
                QVERIFY(list.Image1->picture().isNull());
                QVERIFY(!list.Command3->isEnabled());
                QVERIFY(!t.show()->isVisible());
                QVERIFY(t.hmhl().isVisible());
                QCOMPARE(t.hmhl().Combo2->currentText(), QStringLiteral("0.05"));
                QCOMPARE(t.p.pointer.count(), 0);
            }},
           {[&] { return t.turns.size() == 2; },
            [&] {
                loopWentOn = t.turns.last() == QSize();
                t.leave();
            }}});
    QVERIFY(!t.timedOut);
    QCOMPARE(log, QStringList({"hide frmOpt2Final (pointer shown)", "show frmHMHL (pointer shown)",
                               "unload frmOpenPicsForOpt2"}));
    QVERIFY(loopWentOn);
}

void tst_frmOpt2Final::restartKeepsCountAndDelayAndReadsTheNewSlots()
{
    ShowDriver t("3", "0.05", {1, 2, 3});
    qsizetype restartedAt = -1;
    bool visibleAgain = false;
    int pointerCount = 0;
    t.run({{[] { return true; }, [&] { QTest::mouseClick(t.show()->Image1, Qt::LeftButton); }},
           {[&] { return t.hmhl().isVisible(); },
            [&] {
                t.pickCount("5");
                t.pickDelay("2");
                t.hmhl().Command1_Click();
                QCOMPARE(t.list().Height(), 5415);
                for (int k = 1; k <= 5; ++k)
                    t.list().slot(k)->setText(t.picture(3 + k));
                t.list().Command3->setEnabled(true);
                t.list().Command3_Click();
                restartedAt = t.turns.size();
            }},
           {[&] { return restartedAt >= 0 && t.turns.size() >= restartedAt + 7; },
            [&] {
                visibleAgain = t.show()->isVisible() && !t.list().isVisible();
                pointerCount = t.p.pointer.count();
                t.leave();
            }}});
    QVERIFY(!t.timedOut);
    QVERIFY(visibleAgain);
    QCOMPARE(pointerCount, -1);
    // The same loop goes on: its own count of 3 over the new slots, at its first delay.
    QList<QSize> after = t.turns.mid(restartedAt);
    while (!after.isEmpty() && after.first() == QSize())
        after.removeFirst();
    QVERIFY(after.size() >= 6);
    const QList<QSize> cycle{slideSize(4), slideSize(5), slideSize(6)};
    const qsizetype start = cycle.indexOf(after.first());
    QVERIFY(start >= 0);
    for (qsizetype i = 0; i < after.size(); ++i)
        QCOMPARE(after[i], cycle[(start + i) % 3]);
}

void tst_frmOpt2Final::aSlotChangedBetweenTurnsShowsAsItIsAtItsTurn_data()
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

void tst_frmOpt2Final::aSlotChangedBetweenTurnsShowsAsItIsAtItsTurn()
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

void tst_frmOpt2Final::decodingAheadTouchesNoWidgetAndRunsNoHandlerOffTheUiThread()
{
    QTest::failOnWarning(QRegularExpression(QStringLiteral("thread"), QRegularExpression::CaseInsensitiveOption));
    ThreadCheckingApplication::offThread = 0;
    ShowDriver t("3", "0.05", {1, 2, 3});
    // Files changed in the tick of their load are made again; these have settled.
    QTRY_VERIFY(FileIdentity::ofPath(t.picture(3)).settled);
    int madeAhead = 0;
    t.run({{[&] { return t.turns.size() >= 7; },
            [&] {
                madeAhead = t.show()->slides().madeAhead();
                QTest::mouseClick(t.show()->Image1, Qt::LeftButton);
            }},
           {[&] { return t.hmhl().isVisible(); }, [&] { t.leave(); }}});
    QVERIFY(!t.timedOut);
    // Slots 2 and 3 made ahead in the first cycle (unless a turn came before the worker
    // began), slot 1 held from its turn, and nothing made again in the later cycles.
    QVERIFY2(madeAhead >= 1 && madeAhead <= 2, qPrintable(QString::number(madeAhead)));
    // Every paint, click, timer and queued handler ran on the program's own thread.
    QCOMPARE(ThreadCheckingApplication::offThread.load(), 0);
    QCOMPARE(t.colours.mid(0, 6), (QList<QColor>{slideRgb(1), slideRgb(2), slideRgb(3), slideRgb(1),
                                                 slideRgb(2), slideRgb(3)}));
}

int main(int argc, char* argv[])
{
    ThreadCheckingApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    tst_frmOpt2Final test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_frmopt2final.moc"
