/*
 * Drives the program's forms with simulated keys. Opening a form waits for its window to become
 * active, so that a key press afterwards finds a focus to go to. The receiving widget is looked up
 * afresh for each press, since an earlier key may have moved the focus or opened a popup.
 */
#include "support/KeyPresses.h"

#include "forms/FormRegistry.h"
#include "forms/FormWindow.h"
#include "shell/frmMain.h"
#include "support/frmKeys.h"
#include "support/TestServices.h"

#include <QApplication>
#include <QTest>

namespace Glimmerwick::Testing {

namespace {

const QStringList AllForms = {
    "frmMain",    "frmSBI",  "frmSelectPicBasedScrSaver", "frmOpenPicForOpt1", "frmDir",
    "frmOpenPicForOpt3", "frmHMHL", "frmOpenPicsForOpt2", "frmST", "frmOpt1Final",
    "frmopt3final", "frmOpt2Final", "frmOpt4Final", "frmKeys",
};

} // namespace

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

Form& open(TestProgram& p, const QString& name, const QString& text)
{
    p.forms().add<frmKeys>();
    Form& form = p.forms().reference(name);
    p.forms().show(name);
    if (name != QLatin1String("frmMain"))
        p.forms().hide<frmMain>();
    // Typing below goes to whatever has the focus, so activation has to come first. A timeout only
    // warns, and the test goes on.
    form.window()->activateWindow();
    if (!QTest::qWaitForWindowActive(form.window()))
        qWarning("window %s never became active", qPrintable(name));
    if (!text.isEmpty()) {
        QTest::keyClicks(focused(), text);
        TestProgram::settle();
    }
    return form;
}

void press(int key, Qt::KeyboardModifiers modifiers)
{
    QWidget* target = focused() ? focused() : QApplication::activeWindow();
    if (QWidget* popup = QApplication::activePopupWidget())
        target = popup->focusWidget() ? popup->focusWidget() : popup;
    // A failed check returns from this function alone; the calling test runs on.
    QVERIFY(target);
    QTest::keyClick(target, Qt::Key(key), modifiers);
    TestProgram::settle();
}

} // namespace Glimmerwick::Testing
