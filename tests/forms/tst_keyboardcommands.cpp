/*
 * Drives whole forms by key presses and judges each command by which forms are visible afterwards,
 * with colour dialogs and message boxes counted where they matter. A data row gives the form and
 * text for open(), the number of Tab presses where the focus must move, and the key; the test body
 * makes a fresh TestProgram, sends the keys through press() and compares visibleForms() with the
 * row. Checks of a command's effect retry, because a button's handler runs queued, after the press
 * itself.
 */
#include "browsing/FileListBox.h"
#include "forms/FormRegistry.h"
#include "forms/FormWindow.h"
#include "shell/frmMain.h"
#include "support/TestMain.h"
#include "support/frmKeys.h"
#include "support/KeyPresses.h"
#include "support/StartFolder.h"
#include "support/TestServices.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>

using namespace Glimmerwick;
using namespace Glimmerwick::Testing;

// Keys that run commands: Space and Enter on buttons, access keys, the menu from the
// keyboard, and Enter in a text box, which runs nothing.
class tst_KeyboardCommands : public QObject {
    Q_OBJECT

private slots:
    // Each test's TestProgram is destroyed by now; waiting for its windows to go keeps them out of
    // the next row's focus and visible forms.
    void cleanup() { QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty()); }

    void accessKeys_data();
    void accessKeys();
    void focusedButtonTakesSpaceAndEnter_data();
    void focusedButtonTakesSpaceAndEnter();
    void enterInATextBoxDoesNothing_data();
    void enterInATextBoxDoesNothing();
    void mainMenuFromKeys_data();
    void mainMenuFromKeys();
};

void tst_KeyboardCommands::accessKeys_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("file"); // selected in File1 first
    QTest::addColumn<int>("key");
    QTest::addColumn<QStringList>("visible");

    QTest::newRow("chooser, Alt+O") << "frmSelectPicBasedScrSaver" << "" << "" << int(Qt::Key_O)
                                    << QStringList{"frmOpenPicForOpt1"};
    QTest::newRow("still picker, Alt+A") << "frmOpenPicForOpt1" << "" << "b.bmp" << int(Qt::Key_A)
                                         << QStringList{"frmOpt1Final"};
    QTest::newRow("text setup, Alt+O") << "frmST" << "Hello" << "" << int(Qt::Key_O)
                                       << QStringList{"frmOpt4Final"};
    // Same form and key as the row above; only the empty text differs, and with OK disabled the
    // form must stay.
    QTest::newRow("text setup, Alt+O while OK is off") << "frmST" << "" << "" << int(Qt::Key_O)
                                                       << QStringList{"frmST"};
    QTest::newRow("no such key") << "frmSelectPicBasedScrSaver" << "" << "" << int(Qt::Key_X)
                                 << QStringList{"frmSelectPicBasedScrSaver"};
}

void tst_KeyboardCommands::accessKeys()
{
    QFETCH(QString, form);
    QFETCH(QString, text);
    QFETCH(QString, file);
    QFETCH(int, key);
    QFETCH(QStringList, visible);
    // Declared before the program, so it exists before a form is opened and is destroyed after the
    // program.
    StartFolder start;
    TestProgram p;
    Form& shown = open(p, form, text);
    if (!file.isEmpty())
        shown.window()->findChild<FileListBox*>(QStringLiteral("File1"))->setFileName(file);

    press(key, Qt::AltModifier);
    QTRY_COMPARE(visibleForms(p.forms()), visible); // an access key presses with a short animation
    QVERIFY(p.boxes.shown.isEmpty());
}

void tst_KeyboardCommands::focusedButtonTakesSpaceAndEnter_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("tabs"); // from the first control to the button
    QTest::addColumn<int>("key");
    QTest::addColumn<QStringList>("visible");
    QTest::addColumn<int>("colourDialogs");

    // The main Enter key and the keypad's have different key codes in Qt, so a button that handles
    // one could miss the other.
    const int space = Qt::Key_Space, enter = Qt::Key_Return, keypadEnter = Qt::Key_Enter;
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
    // The control reached depends on the text: with "Hello" one Tab leads to Change, while with no
    // text the same single Tab leads to Back, as in the rows after these. Change leaves the form
    // up, so the opened colour dialog is what shows that it ran.
    QTest::newRow("text setup, Change, Space") << "frmST" << "Hello" << 1 << space << QStringList{"frmST"} << 1;
    QTest::newRow("text setup, Change, Enter") << "frmST" << "Hello" << 1 << enter << QStringList{"frmST"} << 1;
    QTest::newRow("text setup, Back, Space") << "frmST" << "" << 1 << space << QStringList{"frmMain"} << 0;
    QTest::newRow("text setup, Back, Enter") << "frmST" << "" << 1 << enter << QStringList{"frmMain"} << 0;
    // No Tab here: Exit has the focus as soon as the form opens.
    QTest::newRow("about screen, Exit, Enter") << "frmSBI" << "" << 0 << enter << QStringList{"frmMain"} << 0;
}

void tst_KeyboardCommands::focusedButtonTakesSpaceAndEnter()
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
    // Catches a wrong tab count before the key goes to some other kind of control.
    QVERIFY(qobject_cast<QPushButton*>(focused()));

    // Qt marks a keypad key with KeypadModifier, so the simulated press has to carry it too.
    press(key, key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
    QTRY_COMPARE(visibleForms(p.forms()), visible);
    QCOMPARE(p.colors.opened, colourDialogs);
    QVERIFY(p.boxes.shown.isEmpty());
}

void tst_KeyboardCommands::enterInATextBoxDoesNothing_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("tabs");

    QTest::newRow("small form") << "frmKeys" << "" << 2;
    QTest::newRow("text setup, text") << "frmST" << "Hello" << 0;
    QTest::newRow("text setup, font size") << "frmST" << "Hello" << 5;
}

void tst_KeyboardCommands::enterInATextBoxDoesNothing()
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
    QCOMPARE(visibleForms(p.forms()), QStringList{form});
    QCOMPARE(focused(), box);
    QCOMPARE(p.colors.opened, 0);
    // The cast is valid only after the name check, as okFileNames belongs to frmKeys; the other
    // rows open frmST.
    if (form == QLatin1String("frmKeys"))
        QVERIFY(static_cast<frmKeys&>(shown).okFileNames.isEmpty());
}

void tst_KeyboardCommands::mainMenuFromKeys_data()
{
    QTest::addColumn<QList<int>>("keys"); // after Alt+F
    QTest::addColumn<QStringList>("visible");

    // Alt+F opens the menu, Right opens the New submenu with its first entry current, and Return
    // runs it; one Down more reaches the second entry.
    QTest::newRow("New, Picture-Based Screen Saver")
        << QList<int>{Qt::Key_Right, Qt::Key_Return} << QStringList{"frmSelectPicBasedScrSaver"};
    QTest::newRow("New, Text-Based Screen Saver")
        << QList<int>{Qt::Key_Right, Qt::Key_Down, Qt::Key_Return} << QStringList{"frmMain", "frmST"};
    // With the menu open, an entry's letter works without Alt.
    QTest::newRow("About") << QList<int>{Qt::Key_A} << QStringList{"frmSBI"};
    QTest::newRow("Exit") << QList<int>{Qt::Key_E} << QStringList{};
}

void tst_KeyboardCommands::mainMenuFromKeys()
{
    QFETCH(QList<int>, keys);
    QFETCH(QStringList, visible);
    TestProgram p;
    open(p, frmMain::Name);

    press(Qt::Key_F, Qt::AltModifier);
    // The keys that follow are meant for the menu, so it must be open before they are sent.
    QTRY_VERIFY(qobject_cast<QMenu*>(QApplication::activePopupWidget()));
    for (const int key : keys)
        press(key);
    QTRY_COMPARE(visibleForms(p.forms()), visible);
    // Only the Exit row expects an empty list, so it alone must end the program; for the other
    // rows hasEnded() has to be false.
    QCOMPARE(p.forms().hasEnded(), visible.isEmpty());
}

GLIMMERWICK_TEST_MAIN(tst_KeyboardCommands)
#include "tst_keyboardcommands.moc"
