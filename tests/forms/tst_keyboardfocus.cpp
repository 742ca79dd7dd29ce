#include "browsing/DirListBox.h"
#include "browsing/FileListBox.h"
#include "forms/FormRegistry.h"
#include "forms/FormWindow.h"
#include "forms/OptionButton.h"
#include "shell/frmSelectPicBasedScrSaver.h"
#include "slides/frmHMHL.h"
#include "slides/frmOpenPicsForOpt2.h"
#include "still/frmOpenPicForOpt1.h"
#include "support/TestMain.h"
#include "support/frmKeys.h"
#include "support/KeyPresses.h"
#include "support/StartFolder.h"
#include "support/TestServices.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QTest>

using namespace Glimmerwick;
using namespace Glimmerwick::Testing;

// Where the focus goes from the keyboard, and the frame that shows it.
class tst_KeyboardFocus : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty()); }

    void tabWalksTheOrder_data();
    void tabWalksTheOrder();
    void arrowsMoveTheChoiceOfOptions();
    void focusFrameOnEveryShow();
    void folderListDrawsItsFocusFrame();
    void fileListWithoutCurrentFileDrawsItsFocusFrame();
    void controlsBelowTheEdgeTakeNoFocus();
};

void tst_KeyboardFocus::tabWalksTheOrder_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("order"); // from the control that has the focus at the first show

    QTest::newRow("small form") << "frmKeys" << ""
                                << QStringList{"Command1", "File1", "Text1", "Combo1", "Command2"};
    // The option buttons are one stop, at the chosen one.
    QTest::newRow("type chooser") << "frmSelectPicBasedScrSaver" << ""
                                  << QStringList{"Option1", "Command1", "Command2"};
    QTest::newRow("still picker") << "frmOpenPicForOpt1" << ""
                                  << QStringList{"Drive1", "Dir1", "File1", "Command1", "Command2"};
    QTest::newRow("text setup, no text") << "frmST" << "" << QStringList{"Text1", "Command4"};
    QTest::newRow("text setup, with text")
        << "frmST" << "Hello" << QStringList{"Text1", "Command1", "Command2", "Command3", "Command4", "Text2"};
}

void tst_KeyboardFocus::tabWalksTheOrder()
{
    QFETCH(QString, form);
    QFETCH(QString, text);
    QFETCH(QStringList, order);
    TestProgram p;
    open(p, form, text);

    QStringList forward{focused()->objectName()};
    for (qsizetype i = 0; i < order.size(); ++i) {
        press(Qt::Key_Tab);
        forward.append(focused()->objectName());
    }
    QCOMPARE(forward, order + QStringList{order.first()});

    QStringList backward{focused()->objectName()};
    for (qsizetype i = 0; i < order.size(); ++i) {
        press(Qt::Key_Backtab, Qt::ShiftModifier);
        backward.prepend(focused()->objectName());
    }
    QCOMPARE(backward, forward);
}

void tst_KeyboardFocus::arrowsMoveTheChoiceOfOptions()
{
    TestProgram p;
    auto& chooser = static_cast<frmSelectPicBasedScrSaver&>(open(p, frmSelectPicBasedScrSaver::Name));
    const QList<OptionButton*> options{chooser.Option1, chooser.Option2, chooser.Option3};
    const auto chosen = [&] {
        QList<OptionButton*> on;
        for (OptionButton* option : options)
            if (option->isChecked())
                on.append(option);
        return on;
    };
    QCOMPARE(chosen(), QList<OptionButton*>{chooser.Option1});

    press(Qt::Key_Down);
    QCOMPARE(chosen(), QList<OptionButton*>{chooser.Option2});
    QCOMPARE(focused(), chooser.Option2);
    press(Qt::Key_Down);
    press(Qt::Key_Up);
    QCOMPARE(chosen(), QList<OptionButton*>{chooser.Option2});
    press(Qt::Key_Space); // pressing the chosen one keeps it chosen
    QCOMPARE(chosen(), QList<OptionButton*>{chooser.Option2});

    // Tab leaves the group at the chosen option and comes back to it.
    press(Qt::Key_Tab);
    QCOMPARE(focused(), chooser.Command1);
    press(Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(focused(), chooser.Option2);
    QCOMPARE(chosen(), QList<OptionButton*>{chooser.Option2});
}

void tst_KeyboardFocus::focusFrameOnEveryShow()
{
    TestProgram p;
    auto& chooser = static_cast<frmSelectPicBasedScrSaver&>(open(p, frmSelectPicBasedScrSaver::Name));
    QWidget* window = chooser.window();
    QVERIFY(window->testAttribute(Qt::WA_KeyboardFocusChange));
    QCOMPARE(focused(), chooser.Option1);

    // After a click with the mouse, and when the form is shown again, the control with the
    // focus keeps its frame.
    QTest::mouseClick(chooser.Option2, Qt::LeftButton);
    TestProgram::settle();
    QCOMPARE(focused(), chooser.Option2);
    QVERIFY(window->testAttribute(Qt::WA_KeyboardFocusChange));

    p.forms().hide<frmSelectPicBasedScrSaver>();
    TestProgram::settle();
    window->setAttribute(Qt::WA_KeyboardFocusChange, false); // as a click elsewhere leaves it
    p.forms().show<frmSelectPicBasedScrSaver>();
    TestProgram::settle();
    QCOMPARE(window->focusWidget(), chooser.Option2);
    QVERIFY(window->testAttribute(Qt::WA_KeyboardFocusChange));
}

namespace {

// Pixels of the highlight's text colour along the top edge of a list's current entry.
int frameDotsOnCurrentEntry(QAbstractItemView* list)
{
    const QRect entry = list->visualRect(list->currentIndex());
    const QImage shot = list->viewport()->grab().toImage();
    const QRgb dot = list->palette().color(QPalette::HighlightedText).rgb();
    int dots = 0;
    for (int x = std::max(0, entry.left()); x <= std::min(entry.right(), shot.width() - 1); ++x)
        dots += shot.pixel(x, entry.top() + 1) == dot;
    return dots;
}

} // namespace

void tst_KeyboardFocus::folderListDrawsItsFocusFrame()
{
    StartFolder start;
    TestProgram p;
    auto& picker = static_cast<frmOpenPicForOpt1&>(open(p, frmOpenPicForOpt1::Name));
    press(Qt::Key_Tab);
    QCOMPARE(focused(), picker.Dir1);
    QVERIFY(picker.Dir1->selectionModel()->isSelected(picker.Dir1->currentIndex())); // the open folder
    const int focusedDots = frameDotsOnCurrentEntry(picker.Dir1);

    press(Qt::Key_Tab);
    QCOMPARE(focused(), picker.File1);
    QVERIFY2(focusedDots >= frameDotsOnCurrentEntry(picker.Dir1) + 20, qPrintable(QString::number(focusedDots)));
}

namespace {

// Pixels of the text colour along the top edge of a list's inside, where the list draws its
// own focus frame.
int frameDotsAlongTheTop(QAbstractItemView* list)
{
    const QImage shot = list->viewport()->grab().toImage();
    const QRgb dot = list->palette().color(QPalette::Text).rgb();
    int dots = 0;
    for (int x = 0; x < shot.width(); ++x)
        dots += shot.pixel(x, 1) == dot;
    return dots;
}

} // namespace

void tst_KeyboardFocus::fileListWithoutCurrentFileDrawsItsFocusFrame()
{
    StartFolder start;
    TestProgram p;
    auto& picker = static_cast<frmOpenPicForOpt1&>(open(p, frmOpenPicForOpt1::Name));
    press(Qt::Key_Tab);
    press(Qt::Key_Tab);
    QCOMPARE(focused(), picker.File1);
    picker.File1->setFileName(QStringLiteral("a.bmp"));
    QCOMPARE(frameDotsAlongTheTop(picker.File1), 0); // the current entry wears the frame

    // The selected file goes: no entry is current, and the list itself shows the focus.
    QVERIFY(QFile::remove(start.pictures.filePath(QStringLiteral("a.bmp"))));
    QTRY_COMPARE_WITH_TIMEOUT(picker.File1->count(), 1, 5000); // b.bmp
    QVERIFY(!picker.File1->currentIndex().isValid());
    const int focusedDots = frameDotsAlongTheTop(picker.File1);
    QVERIFY2(focusedDots >= 20, qPrintable(QString::number(focusedDots)));

    press(Qt::Key_Tab);
    QVERIFY(focused() != picker.File1);
    QCOMPARE(frameDotsAlongTheTop(picker.File1), 0);
}

void tst_KeyboardFocus::controlsBelowTheEdgeTakeNoFocus()
{
    TestProgram p;
    p.forms().add<frmKeys>();
    p.forms().show<frmHMHL>();
    auto& hmhl = p.forms().get<frmHMHL>();
    hmhl.Combo1->setCurrentIndex(hmhl.Combo1->findText(QStringLiteral("3")));
    hmhl.Combo2->setCurrentIndex(0);
    hmhl.Command1_Click();
    auto& list = p.forms().get<frmOpenPicsForOpt2>();
    QVERIFY(QTest::qWaitForWindowActive(list.window()));
    const QRect inside = list.inside()->rect();

    for (int k = 1; k <= frmOpenPicsForOpt2::Slots; ++k) {
        QLineEdit* slot = list.slot(k);
        const QRect placed(slot->mapTo(list.inside(), QPoint(0, 0)), slot->size());
        QCOMPARE(placed.intersects(inside), k <= 3);
        QCOMPARE(slot->isVisible(), k <= 3);
        QAccessibleInterface* reported = QAccessible::queryAccessibleInterface(slot);
        QCOMPARE(bool(reported->state().invisible), k > 3);
    }
    // Tab goes round the whole form and never below its edge.
    QSet<QWidget*> reached;
    for (int i = 0; i < 30; ++i) {
        press(Qt::Key_Tab);
        QWidget* w = focused();
        QVERIFY(w);
        QVERIFY2(inside.contains(QRect(w->mapTo(list.inside(), QPoint(0, 0)), w->size())),
                 qPrintable(w->objectName()));
        reached.insert(w);
    }
    QCOMPARE(reached.size(), 9); // three lists, three buttons (OK is off), three slots

    // The hidden slots still hold their text, and show again once the form is tall enough.
    list.slot(10)->setText(QStringLiteral("kept"));
    QCOMPARE(list.slot(10)->text(), QStringLiteral("kept"));
    list.setHeight(7200);
    QVERIFY(list.slot(10)->isVisible());
    QVERIFY(!QAccessible::queryAccessibleInterface(list.slot(10))->state().invisible);
    list.setHeight(4320);
    QVERIFY(!list.slot(3)->isVisible());
    QVERIFY(list.slot(2)->isVisible());
}

GLIMMERWICK_TEST_MAIN(tst_KeyboardFocus)
#include "tst_keyboardfocus.moc"
