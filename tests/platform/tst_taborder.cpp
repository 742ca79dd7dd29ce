/*
 * Makes four buttons in a fixed order, asks for a focus chain in the order of the data row, then
 * reads back the chain that Qt really holds and compares the two.
 */
#include "platform/Controls.h"
#include "platform/Form.h"
#include "platform/FormWindow.h"

#include <QPushButton>
#include <QTest>

using namespace Glimmerwick;

// A form's tab order is exactly the one asked for, whatever order its controls were made in.
class tst_TabOrder : public QObject {
    Q_OBJECT

private slots:
    void chainFollowsTheGivenOrder_data()
    {
        QTest::addColumn<QList<int>>("order"); // indexes into the controls, in creation order
        QTest::newRow("as made") << QList<int>{0, 1, 2, 3};
        QTest::newRow("reversed") << QList<int>{3, 2, 1, 0};
        QTest::newRow("last made first") << QList<int>{3, 0, 1, 2};
        QTest::newRow("first made last") << QList<int>{1, 2, 3, 0};
        QTest::newRow("mixed") << QList<int>{2, 0, 3, 1};
    }
    void chainFollowsTheGivenOrder()
    {
        QFETCH(QList<int>, order);
        FormWindow window(true);
        QList<QWidget*> made;
        for (int i = 0; i < 4; ++i)
            made << makeButton(&window, "button", QString::number(i), {0, 300 * i, 900, 300});
        QList<QWidget*> wanted;
        for (int i : order)
            wanted << made[i];
        Form::orderFocusChain(wanted);
        QList<QWidget*> chain;
        // The focus chain is a ring, so the walk starts at the first wanted control and takes
        // exactly four steps. For "mixed" it must pass made[2], made[0], made[3] and made[1]; a
        // start at another widget would shift the whole comparison.
        QWidget* w = wanted.front();
        for (int i = 0; i < 4; ++i, w = w->nextInFocusChain())
            chain << w;
        QCOMPARE(chain, wanted);

    }
};

QTEST_MAIN(tst_TabOrder)
#include "tst_taborder.moc"
