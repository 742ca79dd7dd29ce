/*
 * Checks the running count behind PointerSwitch: a show adds one, a hide takes one away, and the
 * pointer is drawn while the count is zero or more. Each row's calls are replayed on a new switch,
 * then the count is compared with the application's override cursor.
 */
#include "forms/PointerSwitch.h"
#include "support/TestMain.h"

#include <QCursor>
#include <QGuiApplication>
#include <QTest>

using namespace Glimmerwick;

namespace {

bool blankCursor()
{
    // Null when no override is set, which counts as not blank.
    const QCursor* cursor = QGuiApplication::overrideCursor();
    return cursor && cursor->shape() == Qt::BlankCursor;
}

} // namespace

class tst_PointerSwitch : public QObject {
    Q_OBJECT

private slots:
    void countsHidesAndShows_data()
    {
        QTest::addColumn<QList<bool>>("calls"); // true shows, false hides
        QTest::addColumn<int>("count");
        QTest::newRow("nothing") << QList<bool>{} << 0;
        QTest::newRow("hide") << QList<bool>{false} << -1;
        QTest::newRow("hide, show") << QList<bool>{false, true} << 0;
        // The count goes -1, -2, -1, so one show does not undo two hides.
        QTest::newRow("two hides, one show") << QList<bool>{false, false, true} << -1;
        QTest::newRow("show, hide") << QList<bool>{true, false} << 0;
    }
    void countsHidesAndShows()
    {
        QFETCH(QList<bool>, calls);
        QFETCH(int, count);
        {
            PointerSwitch pointer;
            int last = 0;
            for (bool show : calls)
                last = pointer.ShowCursor(show);
            QCOMPARE(pointer.count(), count);
            if (!calls.isEmpty())
                QCOMPARE(last, count);
            QCOMPARE(pointer.pointerShown(), count >= 0);
            QCOMPARE(blankCursor(), count < 0);
        }
        // Checked outside the block, after the switch's destructor has run.
        QVERIFY(!blankCursor()); // a switch that goes leaves the pointer drawn
    }
};

GLIMMERWICK_TEST_MAIN(tst_PointerSwitch)
#include "tst_pointerswitch.moc"
