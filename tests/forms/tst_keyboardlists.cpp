/*
 * Works the list controls by key presses alone and checks what each key leads to: the folder or
 * file taken, the form then visible, the pick-list row that ends up current. Each test opens a
 * form in its own TestProgram with open() and sends keys with press(). The folder and file tests
 * build a StartFolder first and rely on the pictures in it. The pick-list test runs once for each
 * row of its data table.
 */
#include "browsing/DirListBox.h"
#include "browsing/FileListBox.h"
#include "forms/FormRegistry.h"
#include "forms/FormWindow.h"
#include "forms/StretchImage.h"
#include "pictures/Picture.h"
#include "still/frmOpenPicForOpt1.h"
#include "still/frmOpt1Final.h"
#include "support/TestMain.h"
#include "support/frmKeys.h"
#include "support/KeyPresses.h"
#include "support/StartFolder.h"
#include "support/TestServices.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QSignalSpy>
#include <QTest>

using namespace Glimmerwick;
using namespace Glimmerwick::Testing;

// The lists' keys: Enter in the folder and file lists, Enter and Space in pick lists.
class tst_KeyboardLists : public QObject {
    Q_OBJECT

private slots:
    // Waits instead of checking once, since windows may need the event loop to go away; one left
    // over could hold the focus in the next test.
    void cleanup() { QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty()); }

    void enterOpensAFolderAndTakesAFile();
    void enterInTheFileListRunsTheDoubleClick();
    void pickListsTakeEnterAndSpace_data();
    void pickListsTakeEnterAndSpace();
};

void tst_KeyboardLists::enterOpensAFolderAndTakesAFile()
{
    // Declared before the program, so the folder exists before a form is built and is destroyed
    // after the program has gone.
    StartFolder start;
    TestProgram p;
    auto& picker = static_cast<frmOpenPicForOpt1&>(open(p, frmOpenPicForOpt1::Name));
    press(Qt::Key_Tab);
    QCOMPARE(focused(), picker.Dir1);

    // The open folder has the focus; its one subfolder is the next row.
    press(Qt::Key_Down);
    press(Qt::Key_Return);
    QCOMPARE(picker.Dir1->Path(), start.pictures.filePath(QStringLiteral("Sub")));
    // The file list must have followed the folder list without a key of its own.
    QCOMPARE(picker.File1->Path(), picker.Dir1->Path());
    QCOMPARE(picker.File1->count(), 1);

    press(Qt::Key_Tab);
    QCOMPARE(focused(), picker.File1);
    press(Qt::Key_Down);
    press(Qt::Key_Return);
    QCOMPARE(visibleForms(p.forms()), QStringList{"frmOpt1Final"});
    QCOMPARE(picker.File1->FileName(), QStringLiteral("c.bmp"));
    QVERIFY(!p.forms().get<frmOpt1Final>().Image1->picture().isNull());
    // No message box was recorded, so the picture loaded without a complaint.
    QVERIFY(p.boxes.shown.isEmpty());
}

void tst_KeyboardLists::enterInTheFileListRunsTheDoubleClick()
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
    // The keypad's Enter is a different key code from Return, and the list has to answer to both.
    press(Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(form.okFileNames, (QStringList{"a.bmp", "b.bmp"}));

    // A folder with no matching file: Enter has nothing to take.
    form.File1->setPath(start.pictures.filePath(QStringLiteral("Sub")));
    // Sub holds c.bmp, so the new path alone would leave a file to take; the pattern is what
    // empties the list.
    form.File1->setPattern(QStringLiteral("*.gif*"));
    press(Qt::Key_Return);
    QCOMPARE(form.okFileNames.size(), 2);
}

void tst_KeyboardLists::pickListsTakeEnterAndSpace_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("list");
    QTest::addColumn<int>("openKey");
    QTest::addColumn<int>("pickKey");
    QTest::addColumn<int>("downs"); // arrow presses in the open list

    QTest::newRow("pick list, Enter, Enter") << "frmKeys" << "Combo1" << int(Qt::Key_Return) << int(Qt::Key_Return) << 2;
    QTest::newRow("pick list, Space, Space") << "frmKeys" << "Combo1" << int(Qt::Key_Space) << int(Qt::Key_Space) << 1;
    // With no arrow presses the row picked is the one highlighted on opening, and activated must
    // still be emitted.
    QTest::newRow("pick list, Enter, Space") << "frmKeys" << "Combo1" << int(Qt::Key_Return) << int(Qt::Key_Space) << 0;
    QTest::newRow("drive list, Enter, Enter") << "frmOpenPicForOpt1" << "Drive1" << int(Qt::Key_Return)
                                              << int(Qt::Key_Return) << 0;
}

void tst_KeyboardLists::pickListsTakeEnterAndSpace()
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
    // Set up before the list opens, so a signal sent by the opening itself would make the count 2
    // and fail.
    QSignalSpy picks(combo, &QComboBox::activated);

    press(openKey);
    QTRY_VERIFY(combo->view()->isVisible());
    for (int i = 0; i < downs; ++i)
        press(Qt::Key_Down);
    // Read while the list is open, to compare with the choice after it closes.
    const int highlighted = combo->view()->currentIndex().row();
    QVERIFY(highlighted >= 0);
    press(pickKey);
    QTRY_VERIFY(!combo->view()->isVisible());
    QCOMPARE(picks.size(), 1);
    QCOMPARE(combo->currentIndex(), highlighted);
    QCOMPARE(focused(), combo);
    QCOMPARE(visibleForms(p.forms()), QStringList{form});
}

GLIMMERWICK_TEST_MAIN(tst_KeyboardLists)
#include "tst_keyboardlists.moc"
