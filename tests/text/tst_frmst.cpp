/*
 * Drives the frmST window through the running program's own services and checks its layout, tab
 * order, enabling rule, text limit, colour choices and kept entries. Each test builds its own
 * TestProgram, so no form state carries over from one data row to the next. The tests send keys,
 * clicks or a menu trigger, call settle() so the form can react, then read the widgets directly.
 * Colour dialogs are answered from p.colors, which has to be filled before the click that opens
 * one.
 */
#include "app/Fonts.h"
#include "forms/FormWindow.h"
#include "shell/frmMain.h"
#include "support/LayoutCheck.h"
#include "support/TestMain.h"
#include "support/TestServices.h"
#include "text/frmST.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace Glimmerwick;
using namespace Glimmerwick::Testing;

using Answers = QList<std::optional<QColor>>;

class tst_frmST : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { installFonts(); }
    // Runs after every data row and waits for the last window to go. A window left over could hold
    // the focus or appear in the next row's checks.
    void cleanup() { QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty()); }

    void layout_data();
    void layout();
    void opensFromMenuBesideMainWindow();
    void tabOrderPutsText2Last();
    void enablingRule_data();
    void enablingRule();
    void textLimit_data();
    void textLimit();
    void colourPickers_data();
    void colourPickers();
    void backKeepsEntries();
};

void tst_frmST::layout_data()
{
    addLayoutRows(frmST::Layout);
}

void tst_frmST::layout()
{
    QFETCH(int, row);
    TestProgram p;
    frmST& form = p.forms().get<frmST>();
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments. At 15 twips to a pixel the expected size would be 369 by 331.
    QCOMPARE(form.inside()->size(), (TwipsRect{0, 0, 5535, 4965}.toPixels().size()));
    QCOMPARE(form.window()->windowTitle(), QStringLiteral("Stationary Text"));
    QVERIFY(!(form.window()->windowFlags() & Qt::WindowCloseButtonHint));
    // One row checks one entry of frmST::Layout, so a failure points at a single control.
    checkRow(form, frmST::Layout[row]);
    QCOMPARE(form.Text1->text(), QString());
    QCOMPARE(form.Text2->text(), QStringLiteral("36"));
}

void tst_frmST::opensFromMenuBesideMainWindow()
{
    TestProgram p;
    frmMain& main = p.forms().get<frmMain>();
    main.mnuTxtBasedScrSaver->trigger();
    TestProgram::settle();
    QVERIFY(p.forms().isVisible(QStringLiteral("frmST")));
    QVERIFY(main.isVisible());
    frmST& form = p.forms().get<frmST>();
    QCOMPARE(QApplication::focusWidget(), form.Text1);
    QCOMPARE(form.Text1->maxLength(), 30);
}

void tst_frmST::tabOrderPutsText2Last()
{
    TestProgram p;
    frmST& form = p.forms().get<frmST>();
    // With Text1 empty, Command1 to Command3 and Text2 are disabled, as enablingRule shows.
    form.Text1->setText(QStringLiteral("x"));
    TestProgram::settle();
    QList<QWidget*> order;
    QWidget* w = form.Text1;
    do {
        // Labels and frames are in the focus chain as well, so only widgets that accept Tab are
        // collected.
        if (w->focusPolicy() & Qt::TabFocus)
            order << w;
        // The chain is circular, so the walk ends on coming back to Text1. The cap of 20 stops it
        // if the chain never returns there.
        w = w->nextInFocusChain();
    } while (w != form.Text1 && order.size() < 20);
    const QList<QWidget*> expected{form.Text1, form.Command1, form.Command2, form.Command3, form.Command4, form.Text2};
    QCOMPARE(order, expected);
    checkTabOrderAndCompleteness(form, frmST::Layout);
}

void tst_frmST::enablingRule_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("deleted");
    QTest::addColumn<bool>("enabled");

    QTest::newRow("nothing typed") << "" << 0 << false;
    QTest::newRow("first character") << "a" << 0 << true;
    // The rule looks at length and does not trim: two spaces enable the controls.
    QTest::newRow("only blanks count as text") << "  " << 0 << true;
    QTest::newRow("one of two deleted") << "ab" << 1 << true;
    // Two backspaces empty the box again, so the rule must also switch the controls off, not just
    // on.
    QTest::newRow("last character deleted") << "ab" << 2 << false;
}

void tst_frmST::enablingRule()
{
    QFETCH(QString, typed);
    QFETCH(int, deleted);
    QFETCH(bool, enabled);

    TestProgram p;
    p.forms().show<frmST>();
    frmST& form = p.forms().get<frmST>();
    QTest::keyClicks(form.Text1, typed);
    TestProgram::settle();
    for (int i = 0; i < deleted; ++i)
        QTest::keyClick(form.Text1, Qt::Key_Backspace);
    TestProgram::settle();

    // These follow Text1: enabled while it holds text, disabled while it is empty.
    const QList<QWidget*> options{form.Frame1, form.Label2, form.Label4, form.Label5, form.lblFC,
                                  form.lblBC, form.Command1, form.Command2, form.Command3, form.Text2};
    for (QWidget* control : options)
        QVERIFY2(control->isEnabled() == enabled, qPrintable(control->objectName()));
    // These stay usable in every row, or the user could neither type nor leave. The casts give the
    // braced list a single element type, which the loop needs.
    for (QWidget* control : {static_cast<QWidget*>(form.Text1), static_cast<QWidget*>(form.Label1),
                             static_cast<QWidget*>(form.Command4)})
        QVERIFY2(control->isEnabled(), qPrintable(control->objectName()));
}

void tst_frmST::textLimit_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("expected");

    // 26 letters and 4 digits, exactly the limit.
    const QString thirty = QStringLiteral("abcdefghijklmnopqrstuvwxyz0123");
    QTest::newRow("typing stops at 30") << "" << thirty + "XYZ" << "" << thirty;
    QTest::newRow("paste into empty is cut") << "" << "" << thirty + "4567890" << thirty;
    // "hello world" takes 11 of the 30 places, so only the first 19 pasted characters fit.
    QTest::newRow("paste after text is cut to what fits") << "" << "hello world" << thirty << "hello world" + thirty.left(19);
    QTest::newRow("paste into full box adds nothing") << thirty << "" << "more" << thirty;
    QTest::newRow("short paste fits") << "" << "" << "Hi there" << "Hi there";
}

void tst_frmST::textLimit()
{
    QFETCH(QString, before);
    QFETCH(QString, typed);
    QFETCH(QString, pasted);
    QFETCH(QString, expected);

    TestProgram p;
    p.forms().show<frmST>();
    frmST& form = p.forms().get<frmST>();
    form.Text1->setText(before);
    QTest::keyClicks(form.Text1, typed);
    // The clipboard outlives a row, so a row without a paste must skip this step or it would
    // insert an earlier row's text.
    if (!pasted.isEmpty()) {
        QGuiApplication::clipboard()->setText(pasted);
        QTest::keySequence(form.Text1, QKeySequence::Paste);
    }
    TestProgram::settle();
    QCOMPARE(form.Text1->text(), expected);
    // Every row ends with some text in Text1, so this button has to be enabled.
    QVERIFY(form.Command3->isEnabled());
}

void tst_frmST::colourPickers_data()
{
    QTest::addColumn<Answers>("fontAnswers");
    QTest::addColumn<Answers>("backAnswers");
    QTest::addColumn<QColor>("fontColour");
    QTest::addColumn<QColor>("backColour");

    const QColor black(0, 0, 0), red(255, 0, 0), blue(0, 0, 255), yellow(255, 255, 0);
    // An empty optional stands for a dialog closed without a choice.
    const std::optional<QColor> cancel;
    QTest::newRow("never opened: both black") << Answers{} << Answers{} << black << black;
    QTest::newRow("cancel with no choice keeps black") << Answers{cancel} << Answers{cancel} << black << black;
    QTest::newRow("font colour changes only its own") << Answers{red} << Answers{} << red << black;
    QTest::newRow("background colour changes only its own") << Answers{} << Answers{blue} << black << blue;
    QTest::newRow("cancel keeps the chosen colour") << Answers{red, cancel} << Answers{blue, cancel} << red << blue;
    // The background goes yellow, stays yellow on the cancel, then ends blue.
    QTest::newRow("a later choice replaces it") << Answers{red, yellow} << Answers{yellow, cancel, blue} << yellow << blue;
}

void tst_frmST::colourPickers()
{
    QFETCH(Answers, fontAnswers);
    QFETCH(Answers, backAnswers);
    QFETCH(QColor, fontColour);
    QFETCH(QColor, backColour);

    TestProgram p;
    p.forms().show<frmST>();
    frmST& form = p.forms().get<frmST>();
    // The colour buttons are disabled while Text1 is empty, and clicks on them would open nothing.
    QTest::keyClicks(form.Text1, QStringLiteral("hello"));
    TestProgram::settle();
    for (const std::optional<QColor>& answer : fontAnswers) {
        // Exactly one answer is supplied for each click, replacing whatever the list held before.
        p.colors.answers = {answer};
        QTest::mouseClick(form.Command1, Qt::LeftButton);
        TestProgram::settle();
    }
    for (const std::optional<QColor>& answer : backAnswers) {
        p.colors.answers = {answer};
        QTest::mouseClick(form.Command2, Qt::LeftButton);
        TestProgram::settle();
    }
    // Cancelled dialogs count as opened too: the last row expects 2 + 3 = 5.
    QCOMPARE(p.colors.opened, int(fontAnswers.size() + backAnswers.size()));
    QCOMPARE(form.CommonDialog1.Color(), fontColour);
    QCOMPARE(form.CommonDialog2.Color(), backColour);
    QCOMPARE(form.lblFC->palette().color(QPalette::Window), fontColour);
    QCOMPARE(form.lblBC->palette().color(QPalette::Window), backColour);
    // The swatch shows its colour on screen too.
    const QImage swatch = form.lblFC->grab().toImage();
    // A palette entry alone does not prove that the label paints it, so the middle pixel of the
    // rendered label is compared as well.
    QCOMPARE(swatch.pixelColor(swatch.width() / 2, swatch.height() / 2), fontColour);
}

void tst_frmST::backKeepsEntries()
{
    TestProgram p;
    frmMain& main = p.forms().get<frmMain>();
    main.mnuTxtBasedScrSaver->trigger();
    TestProgram::settle();
    frmST& form = p.forms().get<frmST>();
    QTest::keyClicks(form.Text1, QStringLiteral("Good night"));
    TestProgram::settle();
    // Text2 is enabled only once Text1 has text, so this follows the typing.
    form.Text2->setText(QStringLiteral("12.5"));
    p.colors.answers = {QColor(0, 128, 0)};
    QTest::mouseClick(form.Command1, Qt::LeftButton);
    TestProgram::settle();

    // Command4 hides the form without destroying it, which is why the reference taken above can
    // still be used below.
    QTest::mouseClick(form.Command4, Qt::LeftButton);
    TestProgram::settle();
    QVERIFY(!form.isVisible());
    QVERIFY(main.isVisible());

    main.mnuTxtBasedScrSaver->trigger();
    TestProgram::settle();
    frmST& again = p.forms().get<frmST>();
    // Comparing addresses shows that the menu brings back the same object, not a new one filled
    // with equal values.
    QCOMPARE(&again, &form);
    QVERIFY(again.isVisible());
    QCOMPARE(again.Text1->text(), QStringLiteral("Good night"));
    QCOMPARE(again.Text2->text(), QStringLiteral("12.5"));
    QCOMPARE(again.CommonDialog1.Color(), QColor(0, 128, 0));
    QCOMPARE(again.lblFC->palette().color(QPalette::Window), QColor(0, 128, 0));
    QVERIFY(again.Command3->isEnabled());
}

GLIMMERWICK_TEST_MAIN(tst_frmST)
#include "tst_frmst.moc"
