/*
 * Checks the direction form: its layout, its state when first shown, and where its two buttons
 * lead. The forms come from the TestProgram's registry, which keeps a hidden form loaded, and the
 * last test relies on that to find its choice again.
 */
#include "forms/FormWindow.h"
#include "forms/OptionButton.h"
#include "moving/frmDir.h"
#include "moving/frmOpenPicForOpt3.h"
#include "shell/frmSelectPicBasedScrSaver.h"
#include "support/LayoutCheck.h"
#include "support/TestMain.h"
#include "support/TestServices.h"

#include <QApplication>
#include <QPushButton>
#include <QtTest>

using namespace Glimmerwick;
using namespace Glimmerwick::Testing;

class tst_frmdir : public QObject {
    Q_OBJECT

private slots:
    void cleanup();
    void layout_data();
    void layout();
    void opensWithFocusOnOkAndNoDirection();
    void okOpensPickerWithoutDirection();
    void backKeepsChoice();
};

void tst_frmdir::cleanup()
{
    QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty());
}

void tst_frmdir::layout_data()
{
    // Adds the table rows whose "row" value layout() uses as an index into the same Layout.
    addLayoutRows(frmDir::Layout);
}

void tst_frmdir::layout()
{
    QFETCH(int, row);
    TestProgram p;
    auto& form = p.forms().get<frmDir>();
    QCOMPARE(form.window()->windowTitle(), QStringLiteral("Choose Direction:"));
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    QCOMPARE(form.inside()->size(), (TwipsRect{0, 0, 4695, 3270}.toPixels().size()));
    checkRow(form, frmDir::Layout[row]);
}

void tst_frmdir::opensWithFocusOnOkAndNoDirection()
{
    TestProgram p;
    p.forms().show<frmDir>();
    auto& form = p.forms().get<frmDir>();
    QCOMPARE(form.window()->focusWidget(), form.Command1);
    const QList<OptionButton*> options = form.inside()->findChildren<OptionButton*>();
    QCOMPARE(options.size(), 8);
    for (const OptionButton* option : options)
        QVERIFY2(!option->isChecked(), qPrintable(option->objectName()));

    QStringList order;
    QWidget* w = form.Command1;
    // Starts at Command1 so that it is listed too, and stops on coming round to it or to the
    // window. Nothing is filtered out, so any other widget met on the way would fail the
    // comparison.
    do {
        order << w->objectName();
        w = w->nextInFocusChain();
    } while (w != form.Command1 && w != form.window());
    QCOMPARE(order, (QStringList{"Command1", "Command2", "opt1", "opt3", "opt5", "opt4", "opt2", "opt6", "opt7", "opt8"}));
    checkTabOrderAndCompleteness(form, frmDir::Layout);

    // One group: choosing another direction clears the first.
    form.opt5->setChecked(true);
    form.opt2->setChecked(true);
    // The buttons exclude each other even when set from code, without a click.
    QVERIFY(!form.opt5->isChecked());
}

void tst_frmdir::okOpensPickerWithoutDirection()
{
    TestProgram p;
    p.forms().show<frmDir>();
    auto& form = p.forms().get<frmDir>();
    QTest::mouseClick(form.Command1, Qt::LeftButton);
    TestProgram::settle();
    QVERIFY(p.forms().isVisible(QString::fromLatin1(frmOpenPicForOpt3::Name)));
    QVERIFY(!form.isVisible());
    // Hidden but not unloaded: OK does not insist on a direction, and the form stays in memory.
    QVERIFY(form.isLoaded());
}

void tst_frmdir::backKeepsChoice()
{
    TestProgram p;
    p.forms().show<frmDir>();
    auto& form = p.forms().get<frmDir>();
    form.opt7->setChecked(true);
    QTest::mouseClick(form.Command2, Qt::LeftButton);
    TestProgram::settle();
    QVERIFY(!form.isVisible());
    QVERIFY(p.forms().isVisible(QString::fromLatin1(frmSelectPicBasedScrSaver::Name)));

    p.forms().show<frmDir>();
    // The same address means the form was not built anew, so opt7 is still checked because its
    // button lived on.
    QCOMPARE(&p.forms().get<frmDir>(), &form);
    QVERIFY(form.opt7->isChecked());
}

GLIMMERWICK_TEST_MAIN(tst_frmdir)
#include "tst_frmdir.moc"
