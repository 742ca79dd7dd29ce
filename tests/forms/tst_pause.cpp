/*
 * Checks how an Interval is read from text and how pause() spends it. A positive interval lasts at
 * least its seconds by Clock::now() while events are handled, and a zero or negative one returns
 * without handling any. A condition passed to pause() can end the wait early, and a pause started
 * from an event handler runs inside the outer one.
 */
#include "forms/Clock.h"
#include "forms/Pause.h"
#include "support/TestMain.h"

#include <QCoreApplication>
#include <QLocale>
#include <QTest>
#include <QTimer>

using namespace Glimmerwick;

class tst_Pause : public QObject {
    Q_OBJECT

private slots:
    // Text is read from the front for as long as it forms a number, and the rest is ignored:
    // "12abc" gives 12 and "1.2.3" gives 1.2. Where no number can be read the result is 0, not an
    // error.
    void readsTextAsNumber_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("seconds");
        QTest::newRow("whole number") << "3" << 3.0;
        QTest::newRow("leading blanks") << "   2" << 2.0;
        QTest::newRow("fraction") << "0.01" << 0.01;
        QTest::newRow("fraction without leading digit") << ".5" << 0.5;
        QTest::newRow("sign") << "-1.5" << -1.5;
        QTest::newRow("plus sign") << "+4" << 4.0;
        QTest::newRow("stops at a letter") << "12abc" << 12.0;
        QTest::newRow("comma is no decimal point") << "1,5" << 1.0;
        QTest::newRow("second point ends it") << "1.2.3" << 1.2;
        QTest::newRow("empty") << "" << 0.0;
        QTest::newRow("no number") << "abc" << 0.0;
        QTest::newRow("sign alone") << "-" << 0.0;
        // U+0663 is a digit to Unicode, but only ASCII digits count here.
        QTest::newRow("non-ASCII digits") << QString::fromUtf8("\u0663") << 0.0;
    }
    void readsTextAsNumber()
    {
        QFETCH(QString, text);
        QFETCH(double, seconds);
        QCOMPARE(Interval(text).seconds(), seconds);
    }

    void regionalSettingsDoNotMatter()
    {
        const QLocale before;
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        const double seconds = Interval(QStringLiteral("0.25")).seconds();
        // Restored before the comparison, because a failing QCOMPARE returns at once and would
        // leave the German default to the tests that follow.
        QLocale::setDefault(before);
        QCOMPARE(seconds, 0.25);
    }

    void waitsAtLeastTheInterval_data()
    {
        QTest::addColumn<Interval>("interval");
        QTest::addColumn<double>("seconds");
        QTest::newRow("number") << Interval(0.01) << 0.01;
        QTest::newRow("text") << Interval("0.2") << 0.2;
    }
    void waitsAtLeastTheInterval()
    {
        QFETCH(Interval, interval);
        QFETCH(double, seconds);
        const double start = Clock::now();
        pause(interval);
        const double elapsed = Clock::now() - start;
        // Only the lower bound is checked; a busy machine may take longer.
        QVERIFY2(elapsed >= seconds, qPrintable(QString::number(elapsed)));
    }

    void handlesEventsDuringTheWait()
    {
        bool handled = false;
        QTimer::singleShot(20, this, [&] { handled = true; });
        // Gives the wait an event to handle at once, well before the 20 ms timer, so a pause that
        // ended after its first event would fail.
        QMetaObject::invokeMethod(this, [&] {}, Qt::QueuedConnection);
        pause(0.1);
        QVERIFY(handled);
    }

    void nothingToWaitForReturnsWithoutHandlingEvents_data()
    {
        QTest::addColumn<Interval>("interval");
        QTest::newRow("zero") << Interval(0.0);
        QTest::newRow("negative") << Interval(-2.0);
        QTest::newRow("empty text") << Interval("");
        QTest::newRow("text without a number") << Interval("soon");
    }
    void nothingToWaitForReturnsWithoutHandlingEvents()
    {
        QFETCH(Interval, interval);
        bool handled = false;
        // Already queued when pause() starts, so even one round of event handling would set the
        // flag. The processEvents() further down shows that the call really was waiting.
        QMetaObject::invokeMethod(this, [&] { handled = true; }, Qt::QueuedConnection);
        pause(interval);
        QVERIFY(!handled);
        QCoreApplication::processEvents();
        QVERIFY(handled);
    }

    void endsEarlyWhenAskedTo()
    {
        bool stop = false;
        QTimer::singleShot(20, this, [&] { stop = true; });
        const double start = Clock::now();
        pause(5.0, [&] { return stop; });
        // The condition turns true after about 20 ms; the limit of 4 s leaves room for a slow
        // machine yet stays below the full 5 s.
        QVERIFY(Clock::now() - start < 4.0);
    }

    void nestedWaitsEachKeepTheirOwnStart()
    {
        double innerElapsed = 0;
        const double start = Clock::now();
        QTimer::singleShot(10, this, [&] {
            const double innerStart = Clock::now();
            // Starts about 10 ms into the outer wait. If it counted from the outer start, it would
            // end after about 0.14 s of its own and miss the 0.15 checked below.
            pause(0.15);
            innerElapsed = Clock::now() - innerStart;
        });
        pause(0.05);
        const double outer = Clock::now() - start;
        QVERIFY(innerElapsed >= 0.15);
        QVERIFY(outer >= 0.15); // the outer wait goes on only after the nested handler returned
    }
};

GLIMMERWICK_TEST_MAIN(tst_Pause)
#include "tst_pause.moc"
