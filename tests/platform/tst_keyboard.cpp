/*
 * Sends key presses to the program's forms and checks where the focus goes, which forms are
 * visible afterwards and which dialogs opened. A test creates a TestProgram, brings a form up with
 * open(), sends keys with press() and compares focused() or visibleForms() with what it expects;
 * the functions ending in _data supply the rows. Tests that need picture files create a
 * StartFolder before the TestProgram, so that the lists start in it and it outlives the forms. The
 * test of controls below the edge does without open() and reaches its form through another one.
 */
#include "platform/Controls.h"
#include "platform/FileListBox.h"
#include "platform/FormRegistry.h"
#include "platform/FormWindow.h"
#include "platform/OptionButton.h"
#include "platform/Picture.h"
#include "platform/StretchImage.h"
#include "setup/frmHMHL.h"
#include "setup/frmOpenPicForOpt1.h"
#include "setup/frmOpenPicsForOpt2.h"
#include "setup/frmSelectPicBasedScrSaver.h"
#include "shell/frmMain.h"
#include "shows/frmOpt1Final.h"
#include "text/frmST.h"
#include "support/PictureFolder.h"
#include "support/TestServices.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSet>
#include <QSignalSpy>
#include <QTest>

using namespace Glimmerwick;
using Glimmerwick::Testing::PictureFolder;
using Glimmerwick::Testing::TestProgram;

namespace {

// A small form with one control of each kind that takes keys, in a tab order that differs
// from the order of its layout.
class frmKeys final : public Form {
public:
    static constexpr const char* Name = "frmKeys";
    // Each row gives a name, a kind, a caption or file pattern, a rectangle and, last, the tab
    // position. Sorted by that last number the order is Command1, File1, Text1, Combo1, Command2,
    // which the "small form" row of tabWalksTheOrder_data expects; a change here must be carried
    // over there and into the tab counts of other rows.
    static constexpr ControlRow Layout[] = {
        {"Combo1", ControlKind::PickList, "", {120, 120, 1500, 315}, 3},
        {"File1", ControlKind::FileList, "*.bmp*", {120, 600, 2000, 1500}, 1},
        {"Text1", ControlKind::TextBox, "", {2400, 120, 1500, 285}, 2},
        {"Command2", ControlKind::Button, "Cancel", {2400, 1200, 1200, 375}, 4},
        {"Command1", ControlKind::Button, "&OK", {2400, 1700, 1200, 375}, 0},
    };

    // Form has to be built from Layout before control<>() can look the widgets up, so each name
    // given here must match a row of Layout and each type its kind.
    explicit frmKeys(FormRegistry& forms)
        : Form(forms, Name, design(), Layout),
          Combo1(control<QComboBox>("Combo1")),
          File1(control<FileListBox>("File1")),
          Text1(control<QLineEdit>("Text1")),
          Command2(control<QPushButton>("Command2")),
          Command1(control<QPushButton>("Command1"))
    {
        Combo1->addItems({QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")});
        // QComboBox makes the first entry current as soon as it is added to an empty list, so the
        // choice is cleared again and the list starts with nothing picked.
        Combo1->setCurrentIndex(-1);

        on(Command1, &QPushButton::clicked, &frmKeys::Command1_Click);
        on(File1, &FileListBox::DblClick, &frmKeys::File1_DblClick);
    }

    void Command1_Click() { okFileNames.append(File1->FileName()); }
    // A double click runs the same handler as OK, so either route adds one entry to okFileNames.
    void File1_DblClick() { Command1_Click(); }

    QComboBox* Combo1;
    FileListBox* File1;
    QLineEdit* Text1;
    QPushButton* Command2;
    QPushButton* Command1;
    QStringList okFileNames; // FileName at each run of OK

private:
    // Static because it is called for the base class's argument, before any member of frmKeys
    // exists. The size is larger than the extent of Layout, whose furthest right edge is 2400 +
    // 1500 = 3900 and whose lowest is 600 + 1500 = 2100.
    static FormDesign design()
    {
        FormDesign d;
        d.caption = QStringLiteral("Keys");
        d.width = 4200;
        d.height = 2400;
        return d;
    }
};

// visibleForms reports in the order of this list, so expected lists must follow it, frmMain before
// frmST for example. A form left out here could stay open without a test noticing.
const QStringList AllForms = {
    "frmMain",    "frmSBI",  "frmSelectPicBasedScrSaver", "frmOpenPicForOpt1", "frmDir",
    "frmOpenPicForOpt3", "frmHMHL", "frmOpenPicsForOpt2", "frmST", "frmOpt1Final",
    "frmopt3final", "frmOpt2Final", "frmOpt4Final", "frmKeys",
};

QStringList visibleForms(FormRegistry& forms)
{
    QStringList visible;
    for (const QString& name : AllForms)
        if (forms.isVisible(name))
            visible.append(name);
    return visible;
}

QWidget* focused()
{
    return QApplication::focusWidget();
}

// Shows a form in place of the main window and waits until it takes keys; types `text`
// into frmST's text box first, as the options wait for it.
Form& open(TestProgram& p, const QString& name, const QString& text = {})
{
    p.forms().add<frmKeys>();
    Form& form = p.forms().reference(name);
    p.forms().show(name);
    if (name != QLatin1String("frmMain"))
        p.forms().hide<frmMain>();
    // Qt reports a focus widget only in the active window, so without this the keys would have no
    // target. A failed wait just warns, because QVERIFY returns without a value and cannot stand
    // in a function that returns a Form&.
    form.window()->activateWindow();
    if (!QTest::qWaitForWindowActive(form.window()))
        qWarning("window %s never became active", qPrintable(name));
    if (!text.isEmpty()) {
        // The text goes to whatever has the focus, so this suits only a form whose first stop is
        // its text box. settle() lets the form react before the caller goes on.
        QTest::keyClicks(focused(), text);
        TestProgram::settle();
    }
    return form;
}

// Presses a key where the window system would deliver it: the open popup's focus, else
// the focus, else the active window.
void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget* target = focused() ? focused() : QApplication::activeWindow();
    // A synthetic key goes straight to the widget it is given. Without this step, keys meant for
    // an open menu or pick list would reach the form behind it.
    if (QWidget* popup = QApplication::activePopupWidget())
        target = popup->focusWidget() ? popup->focusWidget() : popup;
    QVERIFY(target);
    QTest::keyClick(target, Qt::Key(key), modifiers);
    TestProgram::settle();
}

// A picture folder with a.bmp at the top and b.bmp in the subfolder Sub; the lists start there.
class StartFolder {
public:
    // The old folder is read before the switch below. The destructor's body goes back to it before
    // the members are destroyed, so pictures is no longer the current folder when its own
    // destructor runs.
    StartFolder() : m_previous(QDir::currentPath())
    {
        // The tests count on this arrangement: a.bmp and b.bmp are the first and second file at
        // the top, and c.bmp is the only file in Sub.
        pictures.writePicture(QStringLiteral("a.bmp"), {8, 8}, Qt::red);
        pictures.writePicture(QStringLiteral("b.bmp"), {8, 8}, Qt::green);
        pictures.makeFolder(QStringLiteral("Sub"));
        pictures.writePicture(QStringLiteral("Sub/c.bmp"), {8, 8}, Qt::blue);
        QDir::setCurrent(pictures.path());
    }
    ~StartFolder() { QDir::setCurrent(m_previous); }

    PictureFolder pictures;

private:
    QString m_previous;
};

} // namespace

// Qt Test runs the private slots in the order they are declared, calling a slot's _data function
// first and then the slot once for each row.
class tst_keyboard : public QObject {
    Q_OBJECT

private slots:
    // Runs after each row, when the test's TestProgram has already gone out of scope. It waits
    // until no top-level window is left, since one that lingers could hold the focus in the next
    // test.
    void cleanup() { QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty()); }

    void tabWalksTheOrder_data();
    void tabWalksTheOrder();
    void accessKeys_data();
    void accessKeys();
    void arrowsMoveTheChoiceOfOptions();
    void focusedButtonTakesSpaceAndEnter_data();
    void focusedButtonTakesSpaceAndEnter();
    void enterInATextBoxDoesNothing_data();
    void enterInATextBoxDoesNothing();
    void focusFrameOnEveryShow();
    void folderListDrawsItsFocusFrame();
    void controlsBelowTheEdgeTakeNoFocus();
    void enterOpensAFolderAndTakesAFile();
    void enterInTheFileListRunsTheDoubleClick();
    void pickListsTakeEnterAndSpace_data();
    void pickListsTakeEnterAndSpace();
    void mainMenuFromKeys_data();
    void mainMenuFromKeys();
};

void tst_keyboard::tabWalksTheOrder_data()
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
    // The same form has two stops without text and six with it, because Tab skips controls that
    // are off.
    QTest::newRow("text setup, no text") << "frmST" << "" << QStringList{"Text1", "Command4"};
    QTest::newRow("text setup, with text")
        << "frmST" << "Hello" << QStringList{"Text1", "Command1", "Command2", "Command3", "Command4", "Text2"};
}

void tst_keyboard::tabWalksTheOrder()
{
    QFETCH(QString, form);
    QFETCH(QString, text);
    QFETCH(QStringList, order);
    TestProgram p;
    open(p, form, text);

    // One press for each stop gives one name more than there are stops, and the last must be the
    // first again: with stops A, B, C the walk reads A, B, C, A.
    QStringList forward{focused()->objectName()};
    for (qsizetype i = 0; i < order.size(); ++i) {
        press(Qt::Key_Tab);
        forward.append(focused()->objectName());
    }
    QCOMPARE(forward, order + QStringList{order.first()});

    // Going back, each name is put in front, so the list still reads forwards: starting from A it
    // grows to C, A, then B, C, A, then A, B, C, A.
    QStringList backward{focused()->objectName()};
    for (qsizetype i = 0; i < order.size(); ++i) {
        press(Qt::Key_Backtab, Qt::ShiftModifier);
        backward.prepend(focused()->objectName());
    }
    QCOMPARE(backward, forward);
}

void tst_keyboard::accessKeys_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("file"); // selected in File1 first
    QTest::addColumn<int>("key");
    QTest::addColumn<QStringList>("visible");

    // The keys are cast because a row's values must have exactly the type of their column. Option1
    // is chosen when this form opens, so its OK leads to frmOpenPicForOpt1.
    QTest::newRow("chooser, Alt+O") << "frmSelectPicBasedScrSaver" << "" << "" << int(Qt::Key_O)
                                    << QStringList{"frmOpenPicForOpt1"};
    QTest::newRow("still picker, Alt+A") << "frmOpenPicForOpt1" << "" << "b.bmp" << int(Qt::Key_A)
                                         << QStringList{"frmOpt1Final"};
    QTest::newRow("text setup, Alt+O") << "frmST" << "Hello" << "" << int(Qt::Key_O)
                                       << QStringList{"frmOpt4Final"};
    QTest::newRow("text setup, Alt+O while OK is off") << "frmST" << "" << "" << int(Qt::Key_O)
                                                       << QStringList{"frmST"};
    QTest::newRow("no such key") << "frmSelectPicBasedScrSaver" << "" << "" << int(Qt::Key_X)
                                 << QStringList{"frmSelectPicBasedScrSaver"};
}

void tst_keyboard::accessKeys()
{
    QFETCH(QString, form);
    QFETCH(QString, text);
    QFETCH(QString, file);
    QFETCH(int, key);
    QFETCH(QStringList, visible);
    StartFolder start;
    TestProgram p;
    Form& shown = open(p, form, text);
    if (!file.isEmpty())
        shown.window()->findChild<FileListBox*>(QStringLiteral("File1"))->setFileName(file);

    press(key, Qt::AltModifier);
    QTRY_COMPARE(visibleForms(p.forms()), visible); // an access key presses with a short animation
    QVERIFY(p.boxes.shown.isEmpty());
}

void tst_keyboard::arrowsMoveTheChoiceOfOptions()
{
    TestProgram p;
    auto& chooser = static_cast<frmSelectPicBasedScrSaver&>(open(p, frmSelectPicBasedScrSaver::Name));
    const QList<OptionButton*> options{chooser.Option1, chooser.Option2, chooser.Option3};
    // Returns every checked option and not just the first, so a group with two chosen at once, or
    // none, fails the comparison too.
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

void tst_keyboard::focusedButtonTakesSpaceAndEnter_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("tabs"); // from the first control to the button
    QTest::addColumn<int>("key");
    QTest::addColumn<QStringList>("visible");
    QTest::addColumn<int>("colourDialogs");

    const int space = Qt::Key_Space, enter = Qt::Key_Return, keypadEnter = Qt::Key_Enter;
    // The tab counts follow the orders listed in tabWalksTheOrder_data: from Option1 one Tab
    // reaches Command1 and two reach Command2, while on the still picker four lead past Dir1,
    // File1 and Command1 to its Command2.
    QTest::newRow("chooser, Cancel, Space") << "frmSelectPicBasedScrSaver" << "" << 2 << space << QStringList{"frmMain"} << 0;
    QTest::newRow("chooser, Cancel, Enter") << "frmSelectPicBasedScrSaver" << "" << 2 << enter << QStringList{"frmMain"} << 0;
    QTest::newRow("chooser, OK, Enter") << "frmSelectPicBasedScrSaver" << "" << 1 << enter
                                        << QStringList{"frmOpenPicForOpt1"} << 0;
    QTest::newRow("chooser, OK, keypad Enter") << "frmSelectPicBasedScrSaver" << "" << 1 << keypadEnter
                                               << QStringList{"frmOpenPicForOpt1"} << 0;
    QTest::newRow("still picker, Cancel, Enter") << "frmOpenPicForOpt1" << "" << 4 << enter
                                                 << QStringList{"frmSelectPicBasedScrSaver"} << 0;
    QTest::newRow("direction chooser, Cancel, Enter") << "frmDir" << "" << 1 << enter
                                                      << QStringList{"frmSelectPicBasedScrSaver"} << 0;
    // With text in the box the next stop is Command1; without text Tab goes straight to Command4.
    // That is why one Tab reaches two different buttons in these rows.
    QTest::newRow("text setup, Change, Space") << "frmST" << "Hello" << 1 << space << QStringList{"frmST"} << 1;
    QTest::newRow("text setup, Change, Enter") << "frmST" << "Hello" << 1 << enter << QStringList{"frmST"} << 1;
    QTest::newRow("text setup, Back, Space") << "frmST" << "" << 1 << space << QStringList{"frmMain"} << 0;
    QTest::newRow("text setup, Back, Enter") << "frmST" << "" << 1 << enter << QStringList{"frmMain"} << 0;
    QTest::newRow("about screen, Exit, Enter") << "frmSBI" << "" << 0 << enter << QStringList{"frmMain"} << 0;
}

void tst_keyboard::focusedButtonTakesSpaceAndEnter()
{
    QFETCH(QString, form);
    QFETCH(QString, text);
    QFETCH(int, tabs);
    QFETCH(int, key);
    QFETCH(QStringList, visible);
    QFETCH(int, colourDialogs);
    TestProgram p;
    open(p, form, text);
    for (int i = 0; i < tabs; ++i)
        press(Qt::Key_Tab);
    // Guards the row's tab count: if the tab order changes, the test stops here and does not press
    // the key on some other control.
    QVERIFY(qobject_cast<QPushButton*>(focused()));

    press(key, key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
    QTRY_COMPARE(visibleForms(p.forms()), visible);
    QCOMPARE(p.colors.opened, colourDialogs);
    QVERIFY(p.boxes.shown.isEmpty());
}

void tst_keyboard::enterInATextBoxDoesNothing_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("tabs");

    QTest::newRow("small form") << "frmKeys" << "" << 2;
    QTest::newRow("text setup, text") << "frmST" << "Hello" << 0;
    QTest::newRow("text setup, font size") << "frmST" << "Hello" << 5;
}

void tst_keyboard::enterInATextBoxDoesNothing()
{
    QFETCH(QString, form);
    QFETCH(QString, text);
    QFETCH(int, tabs);
    TestProgram p;
    Form& shown = open(p, form, text);
    for (int i = 0; i < tabs; ++i)
        press(Qt::Key_Tab);
    QVERIFY(qobject_cast<QLineEdit*>(focused()));
    const QWidget* box = focused();

    press(Qt::Key_Return);
    press(Qt::Key_Enter, Qt::KeypadModifier);
    // Enter must not be passed on to a button: no form opens or closes, the focus stays, no colour
    // dialog appears, and on frmKeys OK has recorded nothing. The cast below holds only because
    // the form's name is checked first.
    QCOMPARE(visibleForms(p.forms()), QStringList{form});
    QCOMPARE(focused(), box);
    QCOMPARE(p.colors.opened, 0);
    if (form == QLatin1String("frmKeys"))
        QVERIFY(static_cast<frmKeys&>(shown).okFileNames.isEmpty());
}

void tst_keyboard::enterOpensAFolderAndTakesAFile()
{
    StartFolder start;
    TestProgram p;
    auto& picker = static_cast<frmOpenPicForOpt1&>(open(p, frmOpenPicForOpt1::Name));
    press(Qt::Key_Tab);
    QCOMPARE(focused(), picker.Dir1);

    // The open folder has the focus; its one subfolder is the next row.
    press(Qt::Key_Down);
    press(Qt::Key_Return);
    QCOMPARE(picker.Dir1->Path(), start.pictures.filePath(QStringLiteral("Sub")));
    QCOMPARE(picker.File1->Path(), picker.Dir1->Path());
    QCOMPARE(picker.File1->count(), 1);

    press(Qt::Key_Tab);
    QCOMPARE(focused(), picker.File1);
    press(Qt::Key_Down);
    press(Qt::Key_Return);
    // Return in the file list goes all the way: it picks c.bmp, loads it and shows it in
    // frmOpt1Final, with no message on the way.
    QCOMPARE(visibleForms(p.forms()), QStringList{"frmOpt1Final"});
    QCOMPARE(picker.File1->FileName(), QStringLiteral("c.bmp"));
    QVERIFY(!p.forms().get<frmOpt1Final>().Image1->picture().isNull());
    QVERIFY(p.boxes.shown.isEmpty());
}

void tst_keyboard::enterInTheFileListRunsTheDoubleClick()
{
    StartFolder start;
    TestProgram p;
    auto& form = static_cast<frmKeys&>(open(p, frmKeys::Name));
    press(Qt::Key_Tab);
    QCOMPARE(focused(), form.File1);

    // Tabbing in marks the first file without selecting it: Enter takes that one.
    press(Qt::Key_Return);
    QCOMPARE(form.okFileNames, QStringList{"a.bmp"});
    press(Qt::Key_Down);
    QCOMPARE(form.okFileNames, QStringList{"a.bmp"}); // moving alone takes nothing
    press(Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(form.okFileNames, (QStringList{"a.bmp", "b.bmp"}));

    // A folder with no matching file: Enter has nothing to take.
    form.File1->setPath(start.pictures.filePath(QStringLiteral("Sub")));
    form.File1->setPattern(QStringLiteral("*.gif*"));
    press(Qt::Key_Return);
    QCOMPARE(form.okFileNames.size(), 2);
}

void tst_keyboard::pickListsTakeEnterAndSpace_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("list");
    QTest::addColumn<int>("openKey");
    QTest::addColumn<int>("pickKey");
    QTest::addColumn<int>("downs"); // arrow presses in the open list

    QTest::newRow("pick list, Enter, Enter") << "frmKeys" << "Combo1" << int(Qt::Key_Return) << int(Qt::Key_Return) << 2;
    QTest::newRow("pick list, Space, Space") << "frmKeys" << "Combo1" << int(Qt::Key_Space) << int(Qt::Key_Space) << 1;
    QTest::newRow("pick list, Enter, Space") << "frmKeys" << "Combo1" << int(Qt::Key_Return) << int(Qt::Key_Space) << 0;
    QTest::newRow("drive list, Enter, Enter") << "frmOpenPicForOpt1" << "Drive1" << int(Qt::Key_Return)
                                              << int(Qt::Key_Return) << 0;
}

void tst_keyboard::pickListsTakeEnterAndSpace()
{
    QFETCH(QString, form);
    QFETCH(QString, list);
    QFETCH(int, openKey);
    QFETCH(int, pickKey);
    QFETCH(int, downs);
    TestProgram p;
    Form& shown = open(p, form);
    auto* combo = shown.window()->findChild<QComboBox*>(list);
    combo->setFocus(Qt::TabFocusReason);
    // activated fires when the user picks an entry, even the one that is current already, and not
    // when code sets the index. The spy must be in place before the list opens.
    QSignalSpy picks(combo, &QComboBox::activated);

    press(openKey);
    QTRY_VERIFY(combo->view()->isVisible());
    for (int i = 0; i < downs; ++i)
        press(Qt::Key_Down);
    // Read while the list is open, as this row is what the pick should turn into the combo's
    // index. Combo1 starts without a choice, so the check also makes sure that some entry is
    // marked.
    const int highlighted = combo->view()->currentIndex().row();
    QVERIFY(highlighted >= 0);
    press(pickKey);
    QTRY_VERIFY(!combo->view()->isVisible());
    QCOMPARE(picks.size(), 1);
    QCOMPARE(combo->currentIndex(), highlighted);
    QCOMPARE(focused(), combo);
    QCOMPARE(visibleForms(p.forms()), QStringList{form});
}

void tst_keyboard::mainMenuFromKeys_data()
{
    QTest::addColumn<QList<int>>("keys"); // after Alt+F
    QTest::addColumn<QStringList>("visible");

    // Right opens the New submenu with its first entry marked, so Return alone takes that one and
    // a Down before it takes the second.
    QTest::newRow("New, Picture-Based Screen Saver")
        << QList<int>{Qt::Key_Right, Qt::Key_Return} << QStringList{"frmSelectPicBasedScrSaver"};
    QTest::newRow("New, Text-Based Screen Saver")
        << QList<int>{Qt::Key_Right, Qt::Key_Down, Qt::Key_Return} << QStringList{"frmMain", "frmST"};
    QTest::newRow("About") << QList<int>{Qt::Key_A} << QStringList{"frmSBI"};
    QTest::newRow("Exit") << QList<int>{Qt::Key_E} << QStringList{};
}

void tst_keyboard::mainMenuFromKeys()
{
    QFETCH(QList<int>, keys);
    QFETCH(QStringList, visible);
    TestProgram p;
    open(p, frmMain::Name);

    press(Qt::Key_F, Qt::AltModifier);
    // press() sends keys to a popup only once there is one, so the loop must not start before the
    // menu is open.
    QTRY_VERIFY(qobject_cast<QMenu*>(QApplication::activePopupWidget()));
    for (const int key : keys)
        press(key);
    QTRY_COMPARE(visibleForms(p.forms()), visible);
    // Exit is the one row that leaves no form visible, and the one after which the program must
    // have ended.
    QCOMPARE(p.forms().hasEnded(), visible.isEmpty());
}

void tst_keyboard::focusFrameOnEveryShow()
{
    TestProgram p;
    auto& chooser = static_cast<frmSelectPicBasedScrSaver&>(open(p, frmSelectPicBasedScrSaver::Name));
    QWidget* window = chooser.window();
    // Qt sets this attribute on a window when the focus moves by keyboard, and many styles draw
    // focus frames only while it is set. Here it must be on before a single key was pressed.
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
    // Asks the window and not the application, so the check does not depend on the window being
    // active again. The attribute was cleared while the form was hidden, so it can be on now only
    // if showing the form set it.
    QCOMPARE(window->focusWidget(), chooser.Option2);
    QVERIFY(window->testAttribute(Qt::WA_KeyboardFocusChange));
}

namespace {

// Pixels of the highlight's text colour along the top edge of a list's current entry.
int frameDotsOnCurrentEntry(QAbstractItemView* list)
{
    // visualRect and the grabbed picture both use the viewport's coordinates. An entry can be
    // wider than the viewport, so the scan below is cut to the picture's width.
    const QRect entry = list->visualRect(list->currentIndex());
    const QImage shot = list->viewport()->grab().toImage();
    const QRgb dot = list->palette().color(QPalette::HighlightedText).rgb();
    int dots = 0;
    for (int x = std::max(0, entry.left()); x <= std::min(entry.right(), shot.width() - 1); ++x)
        dots += shot.pixel(x, entry.top() + 1) == dot;
    return dots;
}

} // namespace

void tst_keyboard::folderListDrawsItsFocusFrame()
{
    StartFolder start;
    TestProgram p;
    auto& picker = static_cast<frmOpenPicForOpt1&>(open(p, frmOpenPicForOpt1::Name));
    press(Qt::Key_Tab);
    QCOMPARE(focused(), picker.Dir1);
    // The entry is highlighted with and without the focus, so its letters can add the same pixels
    // to both counts and the difference is left to the frame; 20 pixels more is the least that
    // passes.
    QVERIFY(picker.Dir1->selectionModel()->isSelected(picker.Dir1->currentIndex())); // the open folder
    const int focusedDots = frameDotsOnCurrentEntry(picker.Dir1);

    press(Qt::Key_Tab);
    QCOMPARE(focused(), picker.File1);
    QVERIFY2(focusedDots >= frameDotsOnCurrentEntry(picker.Dir1) + 20, qPrintable(QString::number(focusedDots)));
}

void tst_keyboard::controlsBelowTheEdgeTakeNoFocus()
{
    TestProgram p;
    // The form under test is reached by filling in frmHMHL and running its OK handler. As open()
    // is not used, frmKeys is registered here.
    p.forms().add<frmKeys>();
    p.forms().show<frmHMHL>();
    auto& hmhl = p.forms().get<frmHMHL>();
    hmhl.Combo1->setCurrentIndex(hmhl.Combo1->findText(QStringLiteral("3")));
    hmhl.Combo2->setCurrentIndex(0);
    hmhl.Command1_Click();
    auto& list = p.forms().get<frmOpenPicsForOpt2>();
    QVERIFY(QTest::qWaitForWindowActive(list.window()));
    const QRect inside = list.window()->rect();

    for (int k = 1; k <= frmOpenPicsForOpt2::Slots; ++k) {
        QLineEdit* slot = list.slot(k);
        // The slot's place in the window's own coordinates, to be held against the window's
        // rectangle. Geometry, visibility and what a screen reader is told must agree that just
        // the first three slots are there.
        const QRect placed(slot->mapTo(list.window(), QPoint(0, 0)), slot->size());
        QCOMPARE(placed.intersects(inside), k <= 3);
        QCOMPARE(slot->isVisible(), k <= 3);
        QAccessibleInterface* reported = QAccessible::queryAccessibleInterface(slot);
        QCOMPARE(bool(reported->state().invisible), k > 3);
    }
    // Tab goes round the whole form and never below its edge.
    QSet<QWidget*> reached;
    // Thirty presses go round nine stops more than three times, so a stop reached only on a later
    // round would be caught as well.
    for (int i = 0; i < 30; ++i) {
        press(Qt::Key_Tab);
        QWidget* w = focused();
        QVERIFY(w);
        QVERIFY2(inside.contains(QRect(w->mapTo(list.window(), QPoint(0, 0)), w->size())),
                 qPrintable(w->objectName()));
        reached.insert(w);
    }
    QCOMPARE(reached.size(), 9); // three lists, three buttons (OK is off), three slots

    // The hidden slots still hold their text, and show again once the form is tall enough.
    list.slot(10)->setText(QStringLiteral("kept"));
    QCOMPARE(list.slot(10)->text(), QStringLiteral("kept"));
    // The height decides which slots are visible: 7200 brings in slot 10, and 4320 is low enough
    // to drop slot 3 while slot 2 stays.
    list.setHeight(7200);
    QVERIFY(list.slot(10)->isVisible());
    QVERIFY(!QAccessible::queryAccessibleInterface(list.slot(10))->state().invisible);
    list.setHeight(4320);
    QVERIFY(!list.slot(3)->isVisible());
    QVERIFY(list.slot(2)->isVisible());
}

// Provides main() with a QApplication. The moc output is included below because the Q_OBJECT class
// is defined in this source file.
QTEST_MAIN(tst_keyboard)
#include "tst_keyboard.moc"
