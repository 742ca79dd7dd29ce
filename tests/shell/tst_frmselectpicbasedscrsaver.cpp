#include "forms/FormWindow.h"
#include "forms/OptionButton.h"
#include "moving/frmDir.h"
#include "shell/frmMain.h"
#include "shell/frmSelectPicBasedScrSaver.h"
#include "slides/frmHMHL.h"
#include "still/frmOpenPicForOpt1.h"
#include "support/LayoutCheck.h"
#include "support/TestMain.h"
#include "support/TestServices.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace Glimmerwick;
using namespace Glimmerwick::Testing;

namespace {

QAbstractButton* button(frmSelectPicBasedScrSaver& form, const QString& name)
{
    return form.window()->findChild<QAbstractButton*>(name);
}

// Makes the chooser show no option on, as when the focus never reached one.
void clearOptions(frmSelectPicBasedScrSaver& form)
{
    for (OptionButton* option : {form.Option1, form.Option2, form.Option3}) {
        option->setAutoExclusive(false);
        option->setChecked(false);
        option->setAutoExclusive(true);
    }
}

} // namespace

class tst_frmSelectPicBasedScrSaver : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty()); }

    void layout_data();
    void layout();
    void window();
    void tabOrder();
    void opensWithTheFirstOptionChosen();
    void okShowsTheChosenKind_data();
    void okShowsTheChosenKind();
    void okWithNoOptionKeepsTheChooser();
    void cancelReturnsToTheMainWindowAndForgetsTheChoice();
};

void tst_frmSelectPicBasedScrSaver::layout_data()
{
    addLayoutRows(frmSelectPicBasedScrSaver::Layout);
}

void tst_frmSelectPicBasedScrSaver::layout()
{
    QFETCH(int, row);
    TestProgram p;
    checkRow(p.forms().get<frmSelectPicBasedScrSaver>(), frmSelectPicBasedScrSaver::Layout[row]);
}

void tst_frmSelectPicBasedScrSaver::window()
{
    TestProgram p;
    p.forms().show<frmSelectPicBasedScrSaver>();
    auto& form = p.forms().get<frmSelectPicBasedScrSaver>();
    QCOMPARE(form.window()->windowTitle(), QStringLiteral("Choose Type..."));
    QCOMPARE(form.inside()->size(), QSize(toPixels(3540), toPixels(3000)));
    QVERIFY(form.design().drawsTitleBar());
    const Qt::WindowFlags flags = form.window()->windowFlags();
    QVERIFY(!(flags & Qt::WindowCloseButtonHint));
    QVERIFY(!(flags & Qt::WindowSystemMenuHint));
    QVERIFY(!(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    QVERIFY(!form.design().movable);
    QVERIFY(form.design().centred);

    // The close box is not there to use, and a close request changes nothing.
    form.window()->close();
    TestProgram::settle();
    QVERIFY(p.forms().isVisible(frmSelectPicBasedScrSaver::Name));
}

void tst_frmSelectPicBasedScrSaver::tabOrder()
{
    TestProgram p;
    auto& form = p.forms().get<frmSelectPicBasedScrSaver>();
    QList<QWidget*> order;
    QWidget* w = form.Option1;
    do {
        if (w->focusPolicy() & Qt::TabFocus)
            order.append(w);
        w = w->nextInFocusChain();
    } while (w != form.Option1);
    QCOMPARE(order, (QList<QWidget*>{form.Option1, form.Option2, form.Option3, form.Command1, form.Command2}));
    checkTabOrderAndCompleteness(form, frmSelectPicBasedScrSaver::Layout);
}

void tst_frmSelectPicBasedScrSaver::opensWithTheFirstOptionChosen()
{
    TestProgram p;
    auto& form = p.forms().get<frmSelectPicBasedScrSaver>();
    QVERIFY(!form.Option1->isChecked() && !form.Option2->isChecked() && !form.Option3->isChecked());
    p.forms().show<frmSelectPicBasedScrSaver>();
    QVERIFY(form.Option1->isChecked());
    QVERIFY(!form.Option2->isChecked() && !form.Option3->isChecked());
    QCOMPARE(form.window()->focusWidget(), form.Option1);

    // One group: picking another clears the first, and the choice cannot be cleared.
    QTest::mouseClick(form.Option3, Qt::LeftButton);
    QVERIFY(form.Option3->isChecked() && !form.Option1->isChecked());
    QTest::mouseClick(form.Option3, Qt::LeftButton);
    QVERIFY(form.Option3->isChecked());
}

void tst_frmSelectPicBasedScrSaver::okShowsTheChosenKind_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("next");
    QTest::newRow("still picture") << "Option1" << frmOpenPicForOpt1::Name;
    QTest::newRow("moving picture") << "Option2" << frmDir::Name;
    QTest::newRow("slide show") << "Option3" << frmHMHL::Name;
}

void tst_frmSelectPicBasedScrSaver::okShowsTheChosenKind()
{
    QFETCH(QString, option);
    QFETCH(QString, next);
    TestProgram p;
    p.forms().get<frmMain>().mnuPicBasedScrSaver_Click();
    auto& form = p.forms().get<frmSelectPicBasedScrSaver>();
    QTest::mouseClick(button(form, option), Qt::LeftButton);
    QTest::mouseClick(form.Command1, Qt::LeftButton);
    TestProgram::settle();
    QVERIFY(p.forms().isVisible(next));
    QVERIFY(!p.forms().isLoaded<frmSelectPicBasedScrSaver>());
    for (const char* other : {frmOpenPicForOpt1::Name, frmDir::Name, frmHMHL::Name}) {
        if (next != QLatin1String(other))
            QVERIFY2(!p.forms().isLoaded(QString::fromLatin1(other)), other);
    }
    QVERIFY(p.boxes.shown.isEmpty());

    // Coming back finds a fresh chooser, chosen by the focus again.
    p.forms().show<frmSelectPicBasedScrSaver>();
    auto& again = p.forms().get<frmSelectPicBasedScrSaver>();
    QVERIFY(again.Option1->isChecked());
    QVERIFY(!again.Option2->isChecked() && !again.Option3->isChecked());
}

void tst_frmSelectPicBasedScrSaver::okWithNoOptionKeepsTheChooser()
{
    TestProgram p;
    p.forms().get<frmMain>().mnuPicBasedScrSaver_Click();
    auto& form = p.forms().get<frmSelectPicBasedScrSaver>();
    clearOptions(form);
    QTest::mouseClick(form.Command1, Qt::LeftButton);
    TestProgram::settle();
    QVERIFY(p.forms().isVisible(frmSelectPicBasedScrSaver::Name));
    QCOMPARE(&p.forms().get<frmSelectPicBasedScrSaver>(), &form);
    for (const char* other : {frmOpenPicForOpt1::Name, frmDir::Name, frmHMHL::Name})
        QVERIFY2(!p.forms().isLoaded(QString::fromLatin1(other)), other);
    QVERIFY(!p.forms().isVisible(frmMain::Name));
    QVERIFY(p.boxes.shown.isEmpty());
}

void tst_frmSelectPicBasedScrSaver::cancelReturnsToTheMainWindowAndForgetsTheChoice()
{
    TestProgram p;
    p.forms().get<frmMain>().mnuPicBasedScrSaver_Click();
    QVERIFY(p.forms().isVisible(frmSelectPicBasedScrSaver::Name));
    QVERIFY(!p.forms().isVisible(frmMain::Name));
    auto* before = &p.forms().get<frmSelectPicBasedScrSaver>();
    QTest::mouseClick(before->Option3, Qt::LeftButton);
    QTest::mouseClick(before->Command2, Qt::LeftButton);
    TestProgram::settle();

    QVERIFY(p.forms().isVisible(frmMain::Name));
    QVERIFY(p.forms().isLoaded<frmSelectPicBasedScrSaver>());
    QVERIFY(!p.forms().isVisible(frmSelectPicBasedScrSaver::Name));
    auto& fresh = p.forms().get<frmSelectPicBasedScrSaver>();
    QVERIFY(!fresh.Option1->isChecked() && !fresh.Option2->isChecked() && !fresh.Option3->isChecked());

    p.forms().get<frmMain>().mnuPicBasedScrSaver_Click();
    QVERIFY(fresh.Option1->isChecked());
    QVERIFY(!fresh.Option3->isChecked());
}

GLIMMERWICK_TEST_MAIN(tst_frmSelectPicBasedScrSaver)
#include "tst_frmselectpicbasedscrsaver.moc"
