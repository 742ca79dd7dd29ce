#include "forms/FormWindow.h"
#include "shell/frmSelectPicBasedScrSaver.h"
#include "slides/frmHMHL.h"
#include "slides/frmOpenPicsForOpt2.h"
#include "support/LayoutCheck.h"
#include "support/TestMain.h"
#include "support/TestServices.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

using namespace Glimmerwick;
using namespace Glimmerwick::Testing;

class tst_frmHMHL : public QObject {
    Q_OBJECT

private slots:
    void cleanup();
    void layout_data();
    void layout();
    void listsAndFocus();
    void okWithoutBothPicks_data();
    void okWithoutBothPicks();
    void okOpensAFreshListForTheCount();
    void okIsWiredToItsButton();
    void cancelResetsThePicks();
};

namespace {

void pick(frmHMHL& f, const QString& count, const QString& delay)
{
    f.Combo1->setCurrentIndex(f.Combo1->findText(count));
    f.Combo2->setCurrentIndex(f.Combo2->findText(delay));
}

} // namespace

void tst_frmHMHL::cleanup()
{
    QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty());
}

void tst_frmHMHL::layout_data()
{
    addLayoutRows(frmHMHL::Layout);
}

void tst_frmHMHL::layout()
{
    QFETCH(int, row);
    TestProgram p;
    auto& f = p.forms().get<frmHMHL>();
    QCOMPARE(f.window()->windowTitle(), QStringLiteral("Choose:"));
    QCOMPARE(f.inside()->size(), QSize(toPixels(4680), toPixels(2850)));
    QCOMPARE(f.Height(), 2850 + 375);
    checkRow(f, frmHMHL::Layout[row]);
}

void tst_frmHMHL::listsAndFocus()
{
    TestProgram p;
    p.forms().show<frmHMHL>();
    auto& f = p.forms().get<frmHMHL>();
    const auto items = [](const QComboBox* list) {
        QStringList texts;
        for (int i = 0; i < list->count(); ++i)
            texts << list->itemText(i);
        return texts;
    };
    QCOMPARE(items(f.Combo1), QStringList({"2", "3", "4", "5", "6", "7", "8", "9", "10"}));
    QCOMPARE(items(f.Combo2), QStringList({"1", "2", "3", "4", "5", "6"}));
    QVERIFY(!f.Combo1->isEditable());
    QVERIFY(!f.Combo2->isEditable());
    QCOMPARE(f.Combo1->currentText(), QString());
    QCOMPARE(f.Combo2->currentText(), QString());
    QCOMPARE(f.Label3->font().family(), QStringLiteral("MS Sans Serif"));
    QCOMPARE(f.Label3->font().pointSizeF(), 9.75);
    QVERIFY(f.Label3->wordWrap());

    QCOMPARE(f.window()->focusWidget(), f.Command1);
    QCOMPARE(f.Command1->nextInFocusChain(), f.Command2);
    QCOMPARE(f.Command2->nextInFocusChain(), f.Combo1);
    QCOMPARE(f.Combo1->nextInFocusChain(), f.Combo2);
    checkTabOrderAndCompleteness(f, frmHMHL::Layout);
}

void tst_frmHMHL::okWithoutBothPicks_data()
{
    QTest::addColumn<QString>("count");
    QTest::addColumn<QString>("delay");
    QTest::newRow("only the count") << "5" << "";
    QTest::newRow("only the delay") << "" << "3";
    QTest::newRow("neither") << "" << "";
}

void tst_frmHMHL::okWithoutBothPicks()
{
    QFETCH(QString, count);
    QFETCH(QString, delay);
    TestProgram p;
    p.forms().show<frmHMHL>();
    auto& f = p.forms().get<frmHMHL>();
    pick(f, count, delay);
    f.Command1_Click();
    QCOMPARE(p.boxes.shown.size(), 1);
    QCOMPARE(p.boxes.shown[0].text, QStringLiteral("Please Select a number from each box!"));
    QCOMPARE(p.boxes.shown[0].style, MsgBoxStyle::Exclamation);
    QCOMPARE(p.boxes.shown[0].title, QStringLiteral("Error:"));
    QVERIFY(f.isVisible());
    QCOMPARE(f.Combo1->currentText(), count);
    QCOMPARE(f.Combo2->currentText(), delay);
    QVERIFY(!p.forms().isLoaded<frmOpenPicsForOpt2>());
}

void tst_frmHMHL::okOpensAFreshListForTheCount()
{
    TestProgram p;
    p.forms().show<frmHMHL>();
    auto& f = p.forms().get<frmHMHL>();
    pick(f, "5", "3");
    // A list left from an earlier visit, with a picture in it.
    auto& old = p.forms().get<frmOpenPicsForOpt2>();
    old.Text1->setText(QStringLiteral("/somewhere/old.bmp"));
    old.Command3->setEnabled(true);
    const QPointer<QWidget> oldWindow = old.window();

    f.Command1_Click();

    QVERIFY(p.boxes.shown.isEmpty());
    auto& list = p.forms().get<frmOpenPicsForOpt2>();
    QVERIFY(oldWindow.isNull());
    QVERIFY(list.isVisible());
    QCOMPARE(list.Height(), 5415);
    for (int k = 1; k <= frmOpenPicsForOpt2::Slots; ++k)
        QCOMPARE(list.slot(k)->text(), QString());
    QVERIFY(!list.Command3->isEnabled());
    QVERIFY(!f.isVisible());
    QVERIFY(p.forms().isLoaded<frmHMHL>());
    QCOMPARE(f.Combo1->currentText(), QStringLiteral("5"));
    QCOMPARE(f.Combo2->currentText(), QStringLiteral("3"));
}

void tst_frmHMHL::okIsWiredToItsButton()
{
    TestProgram p;
    p.forms().show<frmHMHL>();
    auto& f = p.forms().get<frmHMHL>();
    pick(f, "10", "1");
    QTest::mouseClick(f.Command1, Qt::LeftButton);
    TestProgram::settle();
    QVERIFY(p.forms().get<frmOpenPicsForOpt2>().isVisible());
    QCOMPARE(p.forms().get<frmOpenPicsForOpt2>().Height(), 7200);
}

void tst_frmHMHL::cancelResetsThePicks()
{
    TestProgram p;
    p.forms().show<frmHMHL>();
    auto& before = p.forms().get<frmHMHL>();
    pick(before, "4", "2");
    const QPointer<QWidget> oldWindow = before.window();
    QTest::mouseClick(before.Command2, Qt::LeftButton);
    TestProgram::settle();

    QVERIFY(p.forms().get<frmSelectPicBasedScrSaver>().isVisible());
    QVERIFY(p.forms().isLoaded<frmHMHL>());
    auto& after = p.forms().get<frmHMHL>();
    QVERIFY(oldWindow.isNull());
    QVERIFY(!after.isVisible());
    QCOMPARE(after.Combo1->currentText(), QString());
    QCOMPARE(after.Combo2->currentText(), QString());
}

GLIMMERWICK_TEST_MAIN(tst_frmHMHL)
#include "tst_frmhmhl.moc"
