/*
 * Runs the main form in a TestProgram and checks its window, labels and menus, the screens its
 * commands lead to and the way the program ends. The form registry ties the tests together: a test
 * gets frmMain from it, triggers an action or calls a handler, and then asks the registry which
 * forms are visible or loaded. Commands that go through an action are followed by settle(), which
 * lets queued work finish. The end of the program is seen as the registry's ended() signal, so its
 * spy must exist before the exit starts.
 */
#include "forms/FormRegistry.h"
#include "forms/FormWindow.h"
#include "forms/TitleBar.h"
#include "shell/frmMain.h"
#include "shell/frmSBI.h"
#include "support/LayoutCheck.h"
#include "support/TestMain.h"
#include "support/TestServices.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace Glimmerwick;
using namespace Glimmerwick::Testing;

namespace {

// frmMain has to stay first, because startsWithMainWindowAlone() skips it with mid(1).
// visibleForms() reports in this order, so expected lists must follow it too, such as frmMain
// before frmST. A form that is not named here escapes these checks.
const QStringList AllForms = {
    "frmMain", "frmSelectPicBasedScrSaver", "frmOpenPicsForOpt2", "frmOpenPicForOpt1", "frmHMHL",
    "frmOpt1Final", "frmOpt2Final", "frmSBI", "frmopt3final", "frmOpt4Final", "frmDir",
    "frmOpenPicForOpt3", "frmST",
};

QStringList visibleForms(FormRegistry& forms)
{
    QStringList visible;
    for (const QString& name : AllForms) {
        if (forms.isVisible(name))
            visible << name;
    }
    return visible;
}

} // namespace

class tst_frmMain : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty()); }

    void startsWithMainWindowAlone()
    {
        TestProgram p;
        QCOMPARE(visibleForms(p.forms()), QStringList{"frmMain"});
        for (const QString& name : AllForms.mid(1))
            QVERIFY2(!p.forms().isLoaded(name), qPrintable(name));
        auto& main = p.forms().get<frmMain>();
        QCOMPARE(main.window()->windowTitle(), QStringLiteral("Glimmerwick "));
        QCOMPARE(main.inside()->size(), QSize(306, 106));
        QVERIFY(main.window()->windowFlags() & Qt::WindowMinimizeButtonHint);
        QVERIFY(!(main.window()->windowFlags() & Qt::WindowMaximizeButtonHint));
    }

    // The main window's own title bar: the icon with the control menu, the minimise and the
    // close box, and no maximise box.
    void titleBarHasTheMainWindowsBoxes()
    {
        TestProgram p;
        auto& main = p.forms().get<frmMain>();
        auto* title = main.window()->findChild<TitleBar*>();
        QVERIFY(title);
        QVERIFY(!title->iconRect().isEmpty());
        QVERIFY(!title->minimizeRect().isEmpty());
        QVERIFY(!title->closeRect().isEmpty());
        QVERIFY(title->minimizeRect().right() < title->closeRect().left());
        QVERIFY(title->controlMenu());
        QStringList items;
        for (const QAction* action : title->controlMenu()->actions())
            items << action->text();
        QCOMPARE(items, (QStringList{"Mi&nimize", "&Close\tAlt+F4"}));
        QVERIFY(main.inside()->geometry().top() > title->geometry().bottom());

        // The minimise box minimises; the close box closes as the window manager's would.
        QTest::mouseClick(title, Qt::LeftButton, {}, title->minimizeRect().center());
        // Polled, since the window system may report the new state only after the click has
        // returned.
        QTRY_VERIFY(main.window()->windowState() & Qt::WindowMinimized);
        // Restored first, so that the close box is clicked on a window in its normal state.
        main.window()->showNormal();
        QSignalSpy ended(&p.forms(), &FormRegistry::ended);
        QTest::mouseClick(title, Qt::LeftButton, {}, title->closeRect().center());
        QTRY_COMPARE(ended.count(), 1);
    }

    void labelsAsDesigned_data()
    {
        QTest::addColumn<int>("row"); // of the layout
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<int>("points");
        QTest::newRow("Label1") << 0 << QColor(255, 255, 0) << 18;
        QTest::newRow("Label2") << 1 << QColor(255, 0, 0) << 36;
        QTest::newRow("Label3") << 2 << QColor(255, 255, 255) << 8;
    }
    void labelsAsDesigned()
    {
        QFETCH(int, row);
        QFETCH(QColor, colour);
        // The nominal size, from which the font may fall short by less than two points: for
        // Label2, sizes above 34 and up to 36 pass.
        QFETCH(int, points);
        TestProgram p;
        const ControlRow& design = frmMain::Layout[row];
        // Ties the row number to the data tag. If the layout is reordered, the test stops here and
        // does not go on to compare one label with the values of another.
        QCOMPARE(design.name, QTest::currentDataTag());
        checkRow(p.forms().get<frmMain>(), design);
        auto* label = p.forms().get<frmMain>().inside()->findChild<QLabel*>(design.name);
        QVERIFY(label);
        QCOMPARE(label->palette().color(QPalette::WindowText), colour);
        // Set at its point size, or a little smaller where the caption would not fit the window.
        QVERIFY(label->font().pointSizeF() <= points && label->font().pointSizeF() > points - 2);
        // sizeHint() is the room the caption needs in the font really used. Starting at the
        // label's left edge it must end inside the parent, and the label itself must be at least
        // that wide, or the caption would be cut off.
        QVERIFY(label->x() + label->sizeHint().width() <= label->parentWidget()->width());
        QVERIFY(label->width() >= label->sizeHint().width());
    }

    void fileMenuAsDesigned()
    {
        TestProgram p;
        auto& main = p.forms().get<frmMain>();
        QCOMPARE(main.mnuFile->title(), QStringLiteral("&File"));
        QStringList items;
        // A separator is written as "-", so that its place among the items is compared as well.
        for (QAction* action : main.mnuFile->actions())
            items << (action->isSeparator() ? QStringLiteral("-") : action->text());
        QCOMPARE(items, (QStringList{"New", "&About", "Future?", "-", "&Exit"}));
        QStringList submenu;
        for (QAction* action : main.mnuNew->actions())
            submenu << action->text();
        QCOMPARE(submenu, (QStringList{"Picture-Based Screen Saver", "Text-Based Screen Saver"}));
    }

    void menuCommandsChangeScreens_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QStringList>("visible");
        QTest::newRow("picture-based") << "mnuPicBasedScrSaver" << QStringList{"frmSelectPicBasedScrSaver"};
        QTest::newRow("text-based keeps the main window") << "mnuTxtBasedScrSaver" << QStringList{"frmMain", "frmST"};
        QTest::newRow("about") << "mnuBltInScrSavers" << QStringList{"frmSBI"};
    }
    void menuCommandsChangeScreens()
    {
        QFETCH(QString, command);
        QFETCH(QStringList, visible);
        TestProgram p;
        auto& main = p.forms().get<frmMain>();
        // A command named in the data needs an entry here too. For an unknown key value() returns
        // a null pointer, and trigger() would be called on it.
        const QHash<QString, QAction*> actions = {
            {"mnuPicBasedScrSaver", main.mnuPicBasedScrSaver},
            {"mnuTxtBasedScrSaver", main.mnuTxtBasedScrSaver},
            {"mnuBltInScrSavers", main.mnuBltInScrSavers},
        };
        actions.value(command)->trigger();
        TestProgram::settle();
        QCOMPARE(visibleForms(p.forms()), visible);
    }

    void futureShowsTheNoteOnly()
    {
        TestProgram p;
        auto& main = p.forms().get<frmMain>();
        // Done twice to show that the command still works after its first box; the checks below
        // look at the second one.
        for (int i = 0; i < 2; ++i) {
            main.mnuFuture->trigger();
            TestProgram::settle();
        }
        QCOMPARE(p.boxes.shown.size(), 2);
        QCOMPARE(p.boxes.shown[1].title, QStringLiteral("Future:"));
        QCOMPARE(p.boxes.shown[1].style, MsgBoxStyle::Plain);
        QCOMPARE(p.boxes.shown[1].text, frmMain::FutureNote);
        // The limits leave the wording free and accept a length from 451 to 749 characters.
        QVERIFY(frmMain::FutureNote.size() > 450 && frmMain::FutureNote.size() < 750);
        QCOMPARE(visibleForms(p.forms()), QStringList{"frmMain"});
    }

    void aboutScreenComesFreshAndGoesBack()
    {
        TestProgram p;
        for (int visit = 0; visit < 2; ++visit) {
            p.forms().get<frmMain>().mnuBltInScrSavers_Click();
            auto& about = p.forms().get<frmSBI>();
            QVERIFY(about.window()->windowFlags() & Qt::FramelessWindowHint);
            QCOMPARE(about.window()->geometry(), QGuiApplication::primaryScreen()->geometry());
            QCOMPARE(about.window()->backColor(), QColor(0, 0, 255));
            for (const ControlRow& row : frmSBI::Layout)
                checkRow(about, row);
            QCOMPARE(about.Command1->text(), QStringLiteral("Exit"));
            QVERIFY(about.Label1->wordWrap());
            QVERIFY(about.Label1->text().contains(QStringLiteral("Marlo")));
            // The changed caption gives the second visit something to prove. It must read "Exit"
            // again, which holds only if leaving has unloaded the form and the next visit builds a
            // new one.
            about.Command1->setText(QStringLiteral("changed"));
            about.Command1->click();
            TestProgram::settle();
            QCOMPARE(visibleForms(p.forms()), QStringList{"frmMain"});
            QVERIFY(!p.forms().isLoaded<frmSBI>());
        }
    }

    void exitUnloadsEveryFormAndEnds_data()
    {
        QTest::addColumn<bool>("closeBox");
        QTest::newRow("File, Exit") << false;
        QTest::newRow("close box") << true;
    }
    void exitUnloadsEveryFormAndEnds()
    {
        QFETCH(bool, closeBox);
        TestProgram p;
        QSignalSpy ended(&p.forms(), &FormRegistry::ended);
        auto& main = p.forms().get<frmMain>();
        // Leave from inside the slide show's first pause, with every other form loaded too.
        QTimer::singleShot(0, &p.forms(), [&] {
            // This runs while the load() of frmOpt2Final below is still in progress. The exit must
            // therefore cope with a form whose own Load has not returned, besides all the others
            // loaded here.
            for (const QString& name : AllForms)
                p.forms().load(name);
            if (closeBox)
                main.window()->close();
            else
                main.mnuExit->trigger();
        });
        // The timer has to be armed before this call, which does not return until the show has
        // finished or been broken off. The lambda gets its turn when the show handles events
        // during its pause.
        p.forms().load(QStringLiteral("frmOpt2Final")); // its Load runs the whole show
        TestProgram::settle();
        // One signal is expected for the whole program, however many forms were unloaded on the
        // way.
        QCOMPARE(ended.count(), 1);
        for (const QString& name : AllForms)
            QVERIFY2(!p.forms().isLoaded(name), qPrintable(name));
    }

    void exitRightAfterStartLoadsNothing()
    {
        TestProgram p;
        QSignalSpy ended(&p.forms(), &FormRegistry::ended);
        // The handler is called directly and the count is read without settle(), so ended() must
        // be emitted before the call returns.
        p.forms().get<frmMain>().mnuExit_Click();
        QCOMPARE(ended.count(), 1);
        QVERIFY(p.forms().hasEnded());
    }
};

GLIMMERWICK_TEST_MAIN(tst_frmMain)
#include "tst_frmmain.moc"
