#include "forms/FormWindow.h"
#include "forms/StretchImage.h"
#include "forms/LoadPicture.h"
#include "slides/frmHMHL.h"
#include "slides/frmOpenPicsForOpt2.h"
#include "slides/frmOpt2Final.h"
#include "support/ShowDriver.h"
#include "support/TestMain.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>

using namespace Glimmerwick;
using namespace Glimmerwick::Testing;

// The show's turns and their timing, its look, and its dismissal and restart.
class tst_frmOpt2Final : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty()); }

    void turnOrder_data();
    void turnOrder();
    void firstSlideIsUpBeforeTheFirstPause();
    void cyclesReadingEachSlotAfresh();
    void emptyDelayWaitsOneSecondAndStaysClickable();
    void dismissalSteps_data();
    void dismissalSteps();
    void restartKeepsCountAndDelayAndReadsTheNewSlots();
};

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

GLIMMERWICK_TEST_MAIN(tst_frmOpt2Final)
#include "tst_frmopt2final.moc"
