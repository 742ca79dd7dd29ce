#include "forms/FormLayout.h"
#include "forms/FormWindow.h"
#include "support/TestMain.h"

#include <QGroupBox>
#include <QPushButton>
#include <QTest>

using namespace Glimmerwick;

// A form's tab order is exactly the one its layout gives, whatever order the rows are in,
// with controls outside the tab order and controls inside a frame among them.
class tst_TabOrder : public QObject {
    Q_OBJECT

private slots:
    void chainFollowsTheTabIndexes_data()
    {
        QTest::addColumn<QList<int>>("tabIndexes"); // of the four buttons, in the layout's order
        QTest::newRow("as listed") << QList<int>{0, 1, 2, 3};
        QTest::newRow("reversed") << QList<int>{3, 2, 1, 0};
        QTest::newRow("last listed first") << QList<int>{1, 2, 3, 0};
        QTest::newRow("first listed last") << QList<int>{3, 0, 1, 2};
        QTest::newRow("mixed") << QList<int>{2, 0, 3, 1};
        QTest::newRow("gaps between indexes") << QList<int>{40, 7, 12, 9};
    }
    void chainFollowsTheTabIndexes()
    {
        QFETCH(QList<int>, tabIndexes);
        const char* const names[] = {"Command0", "Command1", "Command2", "Command3"};
        // Command2 sits in the frame; the label and the frame take no part in the tab order.
        const ControlRow layout[] = {
            {"Label1", ControlKind::Label, "Name:", {0, 0, 900, 255}},
            {names[0], ControlKind::Button, "0", {0, 300, 900, 300}, tabIndexes[0]},
            {names[1], ControlKind::Button, "1", {0, 600, 900, 300}, tabIndexes[1]},
            {"Frame1", ControlKind::Frame, "Frame", {1200, 0, 1500, 1500}},
            {names[2], ControlKind::Button, "2", {120, 240, 900, 300}, tabIndexes[2], "Frame1"},
            {names[3], ControlKind::Button, "3", {0, 900, 900, 300}, tabIndexes[3]},
        };
        FormWindow window(true);
        const PlacedControls placed = placeControls(&window, layout);

        QList<QWidget*> wanted;
        QList<int> sorted = tabIndexes;
        std::sort(sorted.begin(), sorted.end());
        for (int index : sorted)
            wanted << placed.find(names[tabIndexes.indexOf(index)]);
        QCOMPARE(placed.tabOrder(), wanted);
        QCOMPARE(placed.find(names[2])->parentWidget(), placed.find("Frame1"));

        QList<QWidget*> chain;
        for (QWidget* w = window.nextInFocusChain(); w != &window; w = w->nextInFocusChain()) {
            if (qobject_cast<QPushButton*>(w))
                chain << w;
        }
        QCOMPARE(chain, wanted);
    }

    void containerMustComeFirst()
    {
        // A control in a frame that the layout makes later has nowhere to go.
        const ControlRow layout[] = {
            {"Command1", ControlKind::Button, "1", {0, 0, 900, 300}, ControlRow::NoTab, "Frame1"},
            {"Frame1", ControlKind::Frame, "Frame", {1200, 0, 1500, 1500}},
        };
        FormWindow window(true);
        QVERIFY_THROWS_EXCEPTION(std::logic_error, placeControls(&window, layout));
    }
};

GLIMMERWICK_TEST_MAIN(tst_TabOrder)
#include "tst_taborder.moc"
