/*
 * Checks that an exception escaping into Qt's event delivery, or out of a form's handler, ends the
 * process with a message saying where it arrived. As the process dies, the data-driven test starts
 * its own executable again as a child and hands it the row's way of throwing in an environment
 * variable. The child sets up that throw, enters an event loop where it happens, and leaves its
 * exit status and standard error for the parent to compare.
 */
#include "forms/Controls.h"
#include "forms/FormRegistry.h"
#include "support/TestMain.h"
#include "support/TestServices.h"

#include <QEventLoop>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <stdexcept>

using namespace Glimmerwick;
using Glimmerwick::Testing::TestProgram;

namespace {

// Runs this test program again with the one test function that throws, in the way asked.
constexpr const char* ThrowVariable = "GLIMMERWICK_THROW_THROUGH_QT";

// Without Q_OBJECT the meta-object would report the class as QObject, while the row for this case
// expects the receiver to be named Thrower.
class Thrower final : public QObject {
    Q_OBJECT

public:
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::User)
            throw 7;
        return QObject::event(event);
    }
};

// A form whose one handler throws what no handler may let out.
class frmThrowing final : public Form {
public:
    static constexpr const char* Name = "frmThrowing";
    explicit frmThrowing(FormRegistry& forms)
        : Form(forms, Name, [] {
              FormDesign d;
              d.caption = QStringLiteral("Throwing");
              d.width = 3000;
              d.height = 1500;
              return d;
          }())
    {
        Command1 = makeButton(inside(), "Command1", QStringLiteral("Throw"), {120, 120, 1500, 375});
        on(Command1, &QPushButton::clicked, &frmThrowing::Command1_Click);
    }
    void Command1_Click() { throw 42; }
    QPushButton* Command1;
};

} // namespace

// An exception that reaches one of Qt's frames, or the start of a handler without being a
// stop or a run-time error, ends the test program at once with a message that says which.
class tst_GuardedApplication : public QObject {
    Q_OBJECT

private slots:
    void anExceptionReachingQtAborts_data();
    void anExceptionReachingQtAborts();
    void throwThroughQt();
};

void tst_GuardedApplication::anExceptionReachingQtAborts_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QStringList>("said");
    // The lambda runs directly inside the timer's own event, so the receiver named is the QTimer
    // and not the context object of the connection.
    QTest::newRow("from a signal emitted by a timer")
        << "timer" << QStringList{"Qt's delivery of an event", "receiver QTimer, event Timer", "std::runtime_error (from a timer)"};
    QTest::newRow("from a queued call")
        << "queued" << QStringList{"Qt's delivery of an event", "event MetaCall", "Glimmerwick::HandlerStopped"};
    QTest::newRow("from an event handler")
        << "event" << QStringList{"receiver Thrower", "event User", "int (not a std::exception)"};
    QTest::newRow("from a form's handler")
        << "handler" << QStringList{"the start of a handler of frmThrowing", "int (not a std::exception)"};
}

void tst_GuardedApplication::anExceptionReachingQtAborts()
{
    QFETCH(QString, how);
    QFETCH(QStringList, said);
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(ThrowVariable), how);
    // Stops Qt Test in the child from producing a stack trace when it crashes.
    environment.insert(QStringLiteral("QTEST_DISABLE_STACK_DUMP"), QStringLiteral("1"));
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("throwThroughQt")});
    // Far longer than the child's own limit of 10 seconds, so a child that fails to abort still
    // finishes and is reported by the checks below.
    QVERIFY(child.waitForFinished(120000));
    const QString errors = QString::fromUtf8(child.readAllStandardError());
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);
    QVERIFY2(errors.contains(QLatin1String("glimmerwick: an exception reached ")), qPrintable(errors));
    for (const QString& part : said)
        QVERIFY2(errors.contains(part), qPrintable(part + QLatin1String(" not in: ") + errors));
    // Nothing after the throw ran.
    QVERIFY2(!QString::fromUtf8(child.readAllStandardOutput()).contains(QLatin1String("went on")), qPrintable(errors));
}

void tst_GuardedApplication::throwThroughQt()
{
    const QString how = qEnvironmentVariable(ThrowVariable);
    if (how.isEmpty())
        QSKIP("run by anExceptionReachingQtAborts in a process of its own");
    QObject context;
    QTimer timer;
    Thrower thrower;
    // Filled only by the last branch, but declared out here so that the form is still there when
    // the loop below runs its handler.
    std::unique_ptr<TestProgram> program;
    if (how == QLatin1String("timer")) {
        QObject::connect(&timer, &QTimer::timeout, &context, [] { throw std::runtime_error("from a timer"); });
        timer.start(1);
    } else if (how == QLatin1String("queued")) {
        QMetaObject::invokeMethod(&context, [] { throw HandlerStopped(); }, Qt::QueuedConnection);
    } else if (how == QLatin1String("event")) {
        // Qt takes ownership of a posted event, so it has to come from new.
        QCoreApplication::postEvent(&thrower, new QEvent(QEvent::User));
    } else {
        program = std::make_unique<TestProgram>();
        program->forms().add<frmThrowing>();
        program->forms().show<frmThrowing>();
        // click() only queues the handler; the throw comes once the loop runs.
        program->forms().get<frmThrowing>().Command1->click();
    }
    QEventLoop loop;
    // Bounds the wait, so that a throw that never comes ends in the failure below and not in a
    // hang.
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    loop.exec();
    std::puts("went on");
    QFAIL("the exception did not end the program");
}

GLIMMERWICK_TEST_MAIN(tst_GuardedApplication)
#include "tst_guardedapplication.moc"
