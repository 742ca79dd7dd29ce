#include "forms/ColorDialog.h"
#include "forms/Controls.h"
#include "forms/FormRegistry.h"
#include "forms/FormWindow.h"
#include "forms/OptionButton.h"
#include "forms/TitleBar.h"
#include "shell/frmMain.h"
#include "support/TestMain.h"
#include "support/TestServices.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace Glimmerwick;
using Glimmerwick::Testing::TestProgram;

namespace {

// What the test forms did, in order.
QStringList journal;

FormDesign dialogDesign(const char* caption)
{
    FormDesign d;
    d.caption = QString::fromLatin1(caption);
    d.width = 3000;
    d.height = 1500;
    return d;
}

// A plain form with a text box, a button and an option button, for lifecycle checks.
class frmPlain final : public Form {
public:
    static constexpr const char* Name = "frmPlain";
    static constexpr ControlRow Layout[] = {
        {"Text1", ControlKind::TextBox, "", {120, 120, 1500, 285}, 1},
        {"Option1", ControlKind::Option, "One", {120, 600, 1500, 255}, 0},
        {"Command1", ControlKind::Button, "&Go", {120, 960, 1500, 375}, 2},
    };
    explicit frmPlain(FormRegistry& forms)
        : Form(forms, Name, dialogDesign("Plain"), Layout),
          Text1(control<QLineEdit>("Text1")),
          Option1(control<OptionButton>("Option1")),
          Command1(control<QPushButton>("Command1"))
    {
        on(Command1, &QPushButton::clicked, &frmPlain::Command1_Click);
    }
    void Form_Load() override { journal << QStringLiteral("load plain"); }
    void Form_Unload() override { journal << QStringLiteral("unload plain"); }
    void Command1_Click() { journal << QStringLiteral("click plain"); }

    QLineEdit* Text1;
    OptionButton* Option1;
    QPushButton* Command1;
};

// A form whose Load handler hides it and then waits like a show's step loop.
class frmLooping final : public Form {
public:
    static constexpr const char* Name = "frmLooping";
    explicit frmLooping(FormRegistry& forms)
        : Form(forms, Name, dialogDesign("Looping"))
    {
        Command1 = makeButton(inside(), "Command1", QStringLiteral("Stop"), {120, 120, 1500, 375});
    }
    void Form_Load() override
    {
        journal << QStringLiteral("loop start");
        forms().hide<frmLooping>();
        try {
            for (int step = 0; step < steps; ++step) {
                pause(0.01);
                Command1->setText(QString::number(step));
            }
        } catch (const HandlerStopped&) {
            // The pause of a form unloaded meanwhile: the loop goes no further.
            journal << QStringLiteral("loop stopped");
            throw;
        }
        journal << QStringLiteral("loop done");
    }
    static inline int steps = 3;
    QPushButton* Command1;
};

// A form whose one handler waits as the test says, then goes on with its own control.
class frmWaiting final : public Form {
public:
    static constexpr const char* Name = "frmWaiting";
    explicit frmWaiting(FormRegistry& forms)
        : Form(forms, Name, dialogDesign("Waiting")),
          CommonDialog1(forms)
    {
        Text1 = makeTextBox(inside(), "Text1", {120, 120, 1500, 285});
        Command1 = makeButton(inside(), "Command1", QStringLiteral("Wait"), {120, 960, 1500, 375});
        on(Command1, &QPushButton::clicked, &frmWaiting::Command1_Click);
    }
    void Command1_Click()
    {
        journal << QStringLiteral("wait");
        wait(*this);
        journal << QStringLiteral("went on");
        if (touchAfter)
            Text1->setText(QStringLiteral("went on")); // freed, had its form gone during the wait
    }
    static inline std::function<void(frmWaiting&)> wait;
    static inline bool touchAfter = true;

    ColorDialog CommonDialog1;
    QLineEdit* Text1;
    QPushButton* Command1;
};

// A form whose Load shows it, then fails as a show does on entries it refuses.
class frmFailing final : public Form {
public:
    static constexpr const char* Name = "frmFailing";
    explicit frmFailing(FormRegistry& forms)
        : Form(forms, Name, dialogDesign("Failing"))
    {
        Command1 = makeButton(inside(), "Command1", QStringLiteral("Fail"), {120, 120, 1500, 375});
    }
    void Form_Load() override
    {
        journal << QStringLiteral("load failing");
        forms().show<frmFailing>();
        throw RuntimeError(QStringLiteral("Refused."));
    }
    void Form_Unload() override { journal << QStringLiteral("unload failing"); }
    QPushButton* Command1;
};

// The program's forms and the test forms above, with the main window up unless asked not to.
std::unique_ptr<TestProgram> program(bool start = true)
{
    auto p = std::make_unique<TestProgram>(false);
    p->forms().add<frmPlain>();
    p->forms().add<frmLooping>();
    p->forms().add<frmWaiting>();
    p->forms().add<frmFailing>();
    if (start)
        p->forms().start<frmMain>();
    return p;
}

} // namespace

class tst_FormRegistry : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        journal.clear();
        frmLooping::steps = 3;
        frmWaiting::touchAfter = true;
    }
    void cleanup() { QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty()); }

    void referenceLoadsHiddenAndRunsLoadInside()
    {
        auto p = program();
        QVERIFY(!p->forms().isLoaded<frmPlain>());
        auto& form = p->forms().get<frmPlain>();
        QCOMPARE(journal, QStringList{QStringLiteral("load plain")});
        QVERIFY(form.isLoaded());
        QVERIFY(!form.isVisible());
        p->forms().get<frmPlain>();
        QCOMPARE(journal.size(), 1); // a loaded form is not loaded again
    }

    void hideKeepsValuesUnloadForgetsThem()
    {
        auto p = program();
        p->forms().show<frmPlain>();
        p->forms().get<frmPlain>().Text1->setText(QStringLiteral("kept"));
        p->forms().hide<frmPlain>();
        QVERIFY(!p->forms().isVisible(QStringLiteral("frmPlain")));
        QCOMPARE(p->forms().get<frmPlain>().Text1->text(), QStringLiteral("kept"));

        QPointer<QLineEdit> old = p->forms().get<frmPlain>().Text1;
        p->forms().unload<frmPlain>();
        QVERIFY(old.isNull()); // freed at once
        QCOMPARE(journal.last(), QStringLiteral("unload plain"));
        QCOMPARE(p->forms().get<frmPlain>().Text1->text(), QString());
    }

    void unloadOfFormNotLoadedDoesNothing()
    {
        auto p = program();
        QSignalSpy ended(&p->forms(), &FormRegistry::ended);
        p->forms().unload<frmPlain>();
        QVERIFY(journal.isEmpty());
        QCOMPARE(ended.count(), 0);
    }

    void programEndsWhenNoFormIsLoaded()
    {
        auto p = program(false);
        QSignalSpy ended(&p->forms(), &FormRegistry::ended);
        p->forms().start<frmPlain>();
        p->forms().load<frmLooping>();
        p->forms().unload<frmPlain>();
        QCOMPARE(ended.count(), 0);
        p->forms().unload<frmLooping>();
        QCOMPARE(ended.count(), 1);
        QVERIFY(p->forms().hasEnded());
        QVERIFY_THROWS_EXCEPTION(HandlerStopped, p->forms().get<frmPlain>());
        QVERIFY_THROWS_EXCEPTION(HandlerStopped, p->forms().show<frmPlain>());
        QVERIFY(!p->forms().isLoaded<frmPlain>());
    }

    void firstShowFocusesFirstControlAndChoosesOption()
    {
        auto p = program();
        p->forms().show<frmPlain>();
        auto& form = p->forms().get<frmPlain>();
        QVERIFY(form.Option1->isChecked());
        QCOMPARE(form.window()->focusWidget(), form.Option1);
    }

    void heightReadsBackAsSet_data()
    {
        QTest::addColumn<int>("height");
        QTest::newRow("design") << 0;
        QTest::newRow("multiple of 15") << 4320;
        QTest::newRow("not a whole pixel") << 5063;
    }
    void heightReadsBackAsSet()
    {
        QFETCH(int, height);
        auto p = program();
        auto& form = p->forms().get<frmPlain>();
        QCOMPARE(form.Height(), 1500 + Form::TitleAndTopBorder + Form::BorderWidth);
        QCOMPARE(form.Width(), 3000 + 2 * Form::BorderWidth);
        if (height == 0)
            return;
        form.setHeight(height);
        QCOMPARE(form.Height(), height);
        QCOMPARE(form.inside()->height(), toPixels(height - 375));
    }

    // A dialog draws its own title bar: the window is the form's outer size, the inside sits
    // below the title bar and within the border, and a press on the title bar is no click on
    // the form.
    void dialogDrawsItsTitleBar()
    {
        auto p = program();
        p->forms().show<frmPlain>();
        auto& form = p->forms().get<frmPlain>();
        FormWindow* window = form.window();
        QCOMPARE(window->size(), QSize(toPixels(form.Width()), toPixels(form.Height())));
        QCOMPARE(form.inside()->geometry(), QRect(toPixels(Form::BorderWidth), toPixels(Form::TitleAndTopBorder),
                                                  toPixels(3000), toPixels(1500)));
        auto* title = window->findChild<TitleBar*>();
        QVERIFY(title);
        QVERIFY(title->isVisible());
        QCOMPARE(title->geometry().bottom() + 1, toPixels(Form::TitleAndTopBorder) - 1);
        QCOMPARE(title->width(), window->width() - 2);
        QVERIFY(window->windowFlags() & Qt::FramelessWindowHint);

        QSignalSpy clicks(window, &FormWindow::clicked);
        QTest::mouseClick(title, Qt::LeftButton);
        QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(1, window->height() - 2)); // on the border
        QCOMPARE(clicks.count(), 1);
    }

    void handlersRunQueuedAndNotAfterUnload()
    {
        auto p = program();
        p->forms().show<frmPlain>();
        QPushButton* button = p->forms().get<frmPlain>().Command1;
        button->click();
        QVERIFY(!journal.contains(QStringLiteral("click plain"))); // not inside the button's own code
        TestProgram::settle();
        QCOMPARE(journal.count(QStringLiteral("click plain")), 1);

        p->forms().get<frmPlain>().Command1->click();
        p->forms().unload<frmPlain>(); // the queued click now belongs to a form that is gone
        TestProgram::settle();
        QCOMPARE(journal.count(QStringLiteral("click plain")), 1);
    }

    void showAfterLoadMakesVisibleEvenIfLoadHid()
    {
        auto p = program();
        p->forms().show<frmLooping>();
        QCOMPARE(journal, (QStringList{QStringLiteral("loop start"), QStringLiteral("loop done")}));
        QVERIFY(p->forms().isVisible(QStringLiteral("frmLooping")));
    }

    void unloadDuringLoadStopsLoopAndShowsNothing()
    {
        auto p = program();
        frmLooping::steps = 1000;
        QPointer<QPushButton> button;
        // Unload the form from inside its own running Load, as leaving the program does.
        QTimer::singleShot(50, &p->forms(), [&] {
            button = p->forms().get<frmLooping>().Command1;
            p->forms().unload<frmLooping>();
        });
        p->forms().show<frmLooping>();
        QVERIFY(button.isNull()); // the widgets went while the handler still ran
        QCOMPARE(journal.last(), QStringLiteral("loop stopped"));
        QVERIFY(!p->forms().isLoaded<frmLooping>()); // the Show did not load it again
    }

    void restartInsideLoopLeavesNewLoadAlone()
    {
        auto p = program();
        frmLooping::steps = 20;
        bool restarted = false;
        QTimer::singleShot(30, &p->forms(), [&] {
            restarted = true;
            p->forms().unload<frmLooping>();
            p->forms().show<frmLooping>(); // runs its whole loop nested in the first one's pause
        });
        p->forms().show<frmLooping>();
        QVERIFY(restarted);
        QCOMPARE(journal, (QStringList{QStringLiteral("loop start"), QStringLiteral("loop start"),
                                       QStringLiteral("loop done"), QStringLiteral("loop stopped")}));
        QVERIFY(p->forms().isVisible(QStringLiteral("frmLooping")));
    }

    // Every call that handles events ends the handler once its own form went meanwhile; a
    // form of another handler going changes nothing.
    void waitEndsHandlerWhoseFormWent_data()
    {
        QTest::addColumn<QString>("wait");
        QTest::addColumn<bool>("ownForm");
        for (const char* wait : {"message box", "colour dialog", "pause", "show whose Load waits"}) {
            QTest::addRow("%s, own form unloaded", wait) << QString::fromLatin1(wait) << true;
            QTest::addRow("%s, another form unloaded", wait) << QString::fromLatin1(wait) << false;
        }
    }
    void waitEndsHandlerWhoseFormWent()
    {
        QFETCH(QString, wait);
        QFETCH(bool, ownForm);
        auto p = program();
        p->forms().show<frmWaiting>();
        p->forms().load<frmPlain>();
        QPointer<QLineEdit> text = p->forms().get<frmWaiting>().Text1;
        const auto unloadOne = [&p, ownForm] {
            if (ownForm)
                p->forms().unload<frmWaiting>();
            else
                p->forms().unload<frmPlain>();
        };
        if (wait == QLatin1String("message box")) {
            p->boxes.whileShown = [&](const auto&) { unloadOne(); };
            frmWaiting::wait = [](frmWaiting& f) { f.MsgBox(QStringLiteral("Wait."), MsgBoxStyle::Plain, QStringLiteral("Note:")); };
        } else if (wait == QLatin1String("colour dialog")) {
            p->colors.whileOpen = unloadOne;
            p->colors.answers = {QColor(Qt::red)};
            frmWaiting::wait = [](frmWaiting& f) { f.CommonDialog1.ShowColor(); };
        } else if (wait == QLatin1String("pause")) {
            frmWaiting::wait = [&](frmWaiting& f) {
                QTimer::singleShot(0, &p->forms(), unloadOne);
                f.pause(0.05);
            };
        } else {
            frmWaiting::wait = [&](frmWaiting& f) {
                QTimer::singleShot(0, &p->forms(), unloadOne);
                f.forms().show<frmLooping>();
            };
        }
        p->forms().get<frmWaiting>().Command1->click();
        TestProgram::settle();
        const QStringList went{QStringLiteral("wait"), QStringLiteral("went on")};
        // The handler's own entries, without the Load of the show row.
        QCOMPARE(journal.filter(QRegularExpression(QStringLiteral("^w"))), ownForm ? QStringList{QStringLiteral("wait")} : went);
        QCOMPARE(text.isNull(), ownForm);
        if (!ownForm)
            QCOMPARE(text->text(), QStringLiteral("went on"));
    }

    // The stop ends the innermost handler only: a Load waiting outside it goes on.
    void stopEndsOnlyTheInnermostHandler()
    {
        auto p = program();
        frmLooping::steps = 30;
        p->forms().show<frmWaiting>();
        p->boxes.whileShown = [&p](const auto&) { p->forms().unload<frmWaiting>(); };
        frmWaiting::wait = [](frmWaiting& f) { f.MsgBox(QStringLiteral("Wait."), MsgBoxStyle::Plain, QStringLiteral("Note:")); };
        // The click is handled inside the loop's first pause.
        p->forms().get<frmWaiting>().Command1->click();
        p->forms().show<frmLooping>();
        QCOMPARE(journal, (QStringList{QStringLiteral("loop start"), QStringLiteral("wait"), QStringLiteral("loop done")}));
    }

    // A handler may unload its own form and go on without waiting, as the reset idiom does;
    // a Load that runs after the unload does not stop it.
    void handlerGoesOnAfterUnloadingItsOwnForm()
    {
        auto p = program();
        frmWaiting::touchAfter = false;
        p->forms().show<frmWaiting>();
        frmWaiting* first = &p->forms().get<frmWaiting>();
        frmWaiting::wait = [](frmWaiting& f) {
            f.forms().unload<frmWaiting>();
            f.forms().show<frmLooping>(); // its Load waits in pauses
            f.forms().load<frmWaiting>();
        };
        first->Command1->click();
        TestProgram::settle();
        QCOMPARE(journal, (QStringList{QStringLiteral("wait"), QStringLiteral("loop start"), QStringLiteral("loop done"),
                                       QStringLiteral("went on")}));
        QVERIFY(p->forms().isLoaded<frmWaiting>());
        QVERIFY(!p->forms().isVisible(QStringLiteral("frmWaiting")));
    }

    // A Load that raises leaves nothing loaded, whether the statement that referred to the
    // form gets the failure or the handler it ran in shows it.
    void loadThatRaisesLeavesNothingLoaded_data()
    {
        QTest::addColumn<bool>("fromHandler");
        QTest::newRow("referred to directly") << false;
        QTest::newRow("referred to by a handler") << true;
    }
    void loadThatRaisesLeavesNothingLoaded()
    {
        QFETCH(bool, fromHandler);
        auto p = program();
        const auto failingWindows = [] {
            int found = 0;
            for (const QWidget* widget : QApplication::topLevelWidgets())
                found += widget->objectName() == QLatin1String("frmFailing");
            return found;
        };
        int windowsWhileShown = -1;
        p->boxes.whileShown = [&](const auto&) { windowsWhileShown = failingWindows(); };
        if (fromHandler) {
            p->forms().show<frmWaiting>();
            frmWaiting::wait = [](frmWaiting& f) { f.forms().show<frmFailing>(); };
            p->forms().get<frmWaiting>().Command1->click();
            TestProgram::settle();
            // The run-time error that no handler caught is shown with the failed form gone.
            QCOMPARE(p->boxes.shown.size(), 1);
            QCOMPARE(p->boxes.shown.first().text, QStringLiteral("Refused."));
            QCOMPARE(windowsWhileShown, 0);
            QCOMPARE(journal, (QStringList{QStringLiteral("wait"), QStringLiteral("load failing"),
                                           QStringLiteral("unload failing")}));
        } else {
            QVERIFY_THROWS_EXCEPTION(RuntimeError, p->forms().show<frmFailing>());
            QCOMPARE(journal, (QStringList{QStringLiteral("load failing"), QStringLiteral("unload failing")}));
        }
        QCOMPARE(failingWindows(), 0);
        QVERIFY(!p->forms().isLoaded<frmFailing>());
        QVERIFY(!p->forms().hasEnded());
        // The next reference makes a fresh instance and runs its Load again.
        QVERIFY_THROWS_EXCEPTION(RuntimeError, p->forms().load<frmFailing>());
        QCOMPARE(journal.count(QStringLiteral("load failing")), 2);
        QVERIFY(!p->forms().isLoaded<frmFailing>());
    }

    void closeBoxOnlyWhereThereIsOne()
    {
        auto p = program();
        p->forms().show<frmPlain>();
        p->forms().get<frmPlain>().window()->close();
        TestProgram::settle();
        QVERIFY(p->forms().isVisible(QStringLiteral("frmPlain")));
    }
};

GLIMMERWICK_TEST_MAIN(tst_FormRegistry)
#include "tst_formregistry.moc"
