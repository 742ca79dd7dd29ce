#include "app/StackLimit.h"
#include "forms/FormWindow.h"
#include "forms/OptionButton.h"
#include "forms/StretchImage.h"
#include "moving/frmDir.h"
#include "moving/frmOpenPicForOpt3.h"
#include "moving/frmopt3final.h"
#include "saverkit/ShowDesign.h"
#include "shell/frmMain.h"
#include "support/LayoutCheck.h"
#include "support/PictureFolder.h"
#include "support/TestMain.h"
#include "support/TestServices.h"

#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QtTest>
#include <sys/stat.h>
#include <unistd.h>

using namespace Glimmerwick;
using namespace Glimmerwick::Testing;

namespace {

// Steps until the frame jumps back, or -1 if it does not within a long way.
int stepsToWrap(FramePosition& frame, const Direction& direction, float formWidth)
{
    for (int step = 1; step <= 100'000; ++step) {
        direction.move(frame);
        if (direction.wrap(frame, formWidth))
            return step;
    }
    return -1;
}

// The pixel place of Frame1 on the show.
QPoint framePixels(const frmopt3final& show)
{
    return show.Frame1->pos();
}

// Runs `action` once the event loop has run for `ms`, from inside whatever pause waits then.
void after(int ms, QObject* context, std::function<void()> action)
{
    QTimer::singleShot(ms, context, std::move(action));
}

// Leaves the program after `ms` unless the test's own steps did, so that a failed check
// inside a running show ends the test instead of leaving the show to run for hours.
void leaveAfter(int ms, QObject* context, TestProgram& p)
{
    QTimer::singleShot(ms, context, [&p] {
        if (!p.forms().hasEnded())
            p.forms().get<frmMain>().mnuExit_Click();
    });
}

// Resident memory of this process in bytes.
// The moving picker open on a folder of one small green picture, which is selected.
frmOpenPicForOpt3& pickerWithStill(TestProgram& p, PictureFolder& pictures)
{
    pictures.writePicture(QStringLiteral("still.bmp"), {16, 16}, Qt::green);
    auto& picker = p.forms().get<frmOpenPicForOpt3>();
    picker.Dir1->setPath(pictures.path());
    TestProgram::settle();
    picker.File1->setFileName(QStringLiteral("still.bmp"));
    return picker;
}

qint64 residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.value(1).toLongLong() * sysconf(_SC_PAGESIZE);
}

} // namespace

class tst_frmopt3final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void stepCounts_data();
    void stepCounts();
    void chosenDirection_data();
    void chosenDirection();
    void design();
    void showMovesHidesAndRestarts();
    void loadFailure_data();
    void loadFailure();
    void hiddenShowWaitsUntilShownAgain();
    void exitWhileHiddenEndsProgram();
    void restartsNest();
};

void tst_frmopt3final::initTestCase()
{
    // As the program does: restarts nest deep.
    reserveStack(NestedShowsStack);
}

void tst_frmopt3final::cleanup()
{
    QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty());
}

void tst_frmopt3final::stepCounts_data()
{
    QTest::addColumn<int>("option");
    QTest::addColumn<float>("formWidth");
    QTest::addColumn<int>("firstWrap");
    QTest::addColumn<float>("topAfter");
    QTest::addColumn<float>("leftAfter");
    QTest::addColumn<int>("laterPass");

    // The design place is Left 2520, Top 1680; 1024 pixels make a form width of 15360 twips.
    QTest::newRow("right to left") << 1 << 15360.f << 94 << 1680.f << 15360.f << 223;
    QTest::newRow("right to left, wide screen") << 1 << 28800.f << 94 << 1680.f << 28800.f << 357;
    QTest::newRow("left to right: 11520 itself stays") << 2 << 15360.f << 91 << 1680.f << -6845.f << 184;
    QTest::newRow("down: 8880 itself stays") << 3 << 15360.f << 73 << -6745.f << 2520.f << 157;
    QTest::newRow("up") << 4 << 15360.f << 84 << 8880.f << 2520.f << 156;
    QTest::newRow("top right to bottom left") << 5 << 15360.f << 73 << -6700.f << 15360.f << 156;
    QTest::newRow("top right to bottom left, narrow screen") << 5 << 4800.f << 73 << -6700.f << 4800.f << 156;
    QTest::newRow("top left to bottom right") << 6 << 15360.f << 73 << -6700.f << -6845.f << 156;
    QTest::newRow("bottom left to top right") << 7 << 15360.f << 84 << 8880.f << -6845.f << 156;
    QTest::newRow("bottom right to top left") << 8 << 15360.f << 84 << 8880.f << 15360.f << 156;
    QTest::newRow("bottom right to top left, narrow screen") << 8 << 4800.f << 84 << 8880.f << 4800.f << 156;
}

void tst_frmopt3final::stepCounts()
{
    QFETCH(int, option);
    QFETCH(float, formWidth);
    QFETCH(int, firstWrap);
    QFETCH(float, topAfter);
    QFETCH(float, leftAfter);
    QFETCH(int, laterPass);

    const Direction& direction = Directions[option - 1];
    FramePosition frame;
    QCOMPARE(frame, (FramePosition{2520, 1680}));
    QCOMPARE(stepsToWrap(frame, direction, formWidth), firstWrap);
    QCOMPARE(frame.top, topAfter);
    QCOMPARE(frame.left, leftAfter);
    QCOMPARE(stepsToWrap(frame, direction, formWidth), laterPass);
    QCOMPARE(frame, (FramePosition{leftAfter, topAfter}));
    QCOMPARE(stepsToWrap(frame, direction, formWidth), laterPass);
}

void tst_frmopt3final::chosenDirection_data()
{
    QTest::addColumn<int>("option");
    QTest::addColumn<int>("direction");
    QTest::newRow("none on: right to left") << 0 << 0;
    for (int i = 1; i <= 8; ++i)
        QTest::addRow("opt%d", i) << i << i - 1;
}

void tst_frmopt3final::chosenDirection()
{
    QFETCH(int, option);
    QFETCH(int, direction);
    TestProgram p;
    auto& chooser = p.forms().get<frmDir>();
    if (option > 0)
        chooser.window()->findChild<OptionButton*>(QStringLiteral("opt%1").arg(option))->setChecked(true);
    QCOMPARE(Glimmerwick::chosenDirection(chooser), direction);
}

void tst_frmopt3final::design()
{
    TestProgram p;
    // Loading the show reports the missing picture; what matters here is the design.
    auto& show = p.forms().get<frmopt3final>();
    QVERIFY(show.window()->geometry() == QGuiApplication::primaryScreen()->geometry());
    QCOMPARE(show.window()->backColor(), QColor(Qt::black));
    for (const ControlRow& row : frmopt3final::Layout)
        checkRow(show, row);
    QCOMPARE(show.Frame1->palette().color(QPalette::Window), QColor(192, 192, 255));
    QVERIFY(show.Frame1->autoFillBackground());
    QVERIFY(show.Command1->isHidden());
    QCOMPARE(show.Width(), int(QGuiApplication::primaryScreen()->geometry().width()) * 15);
}

void tst_frmopt3final::showMovesHidesAndRestarts()
{
    TestProgram p;
    PictureFolder pictures;
    pictures.writeQuarters(QStringLiteral("moving.bmp"), {64, 48});
    auto& picker = p.forms().get<frmOpenPicForOpt3>();
    picker.Dir1->setPath(pictures.path());
    TestProgram::settle();
    picker.File1->setFileName(QStringLiteral("moving.bmp"));
    QCOMPARE(picker.File1->FileName(), QStringLiteral("moving.bmp"));
    p.forms().get<frmDir>().opt3->setChecked(true); // Down
    p.forms().show<frmOpenPicForOpt3>();

    // Down wraps first on step 73, well after every check here.
    QObject context;
    leaveAfter(20'000, &context, p);
    const frmopt3final* first = nullptr;
    const frmopt3final* second = nullptr;
    QPoint firstAtClick, firstLater, secondEarly;
    bool ranToEnd = false;

    after(150, &context, [&] {
        first = static_cast<frmopt3final*>(p.forms().loaded(QStringLiteral("frmopt3final")));
        QVERIFY(first && first->isVisible());
        QVERIFY(!first->Image1->picture().isNull());
        QVERIFY(picker.isVisible()); // beneath the show until its loop ends
        QCOMPARE(p.pointer.count(), -1);
        firstAtClick = framePixels(*first);
        QTest::mouseClick(first->window(), Qt::LeftButton, {}, QPoint(2, 2));
        after(100, &context, [&] {
            QVERIFY(!first->isVisible());
            QVERIFY(picker.isVisible());
            QCOMPARE(p.pointer.count(), 0);
            firstLater = framePixels(*first);
            QTest::mouseClick(picker.Command1, Qt::LeftButton);
            after(60, &context, [&] {
                second = static_cast<frmopt3final*>(p.forms().loaded(QStringLiteral("frmopt3final")));
                QVERIFY(second && second != first);
                QVERIFY(!first->isLoaded());
                secondEarly = framePixels(*second);
                QCOMPARE(p.pointer.count(), -1);
                QTest::mouseClick(second->Image1, Qt::LeftButton);
                after(60, &context, [&] {
                    QVERIFY(!second->isVisible());
                    QCOMPARE(p.pointer.count(), 0);
                    ranToEnd = true;
                    p.forms().get<frmMain>().mnuExit_Click();
                });
            });
        });
    });
    picker.runHandler(&frmOpenPicForOpt3::Command1_Click);

    QVERIFY(ranToEnd);
    QVERIFY(p.forms().hasEnded());
    // Down from the design place: Left stays, Top grows; the hidden show stood still, at
    // most one step on from the click, and the restart began again near the design place.
    const QPoint design = TwipsRect{2520, 1680, 0, 0}.toPixels().topLeft();
    QCOMPARE(firstAtClick.x(), design.x());
    QVERIFY2(firstAtClick.y() > design.y(), qPrintable(QString::number(firstAtClick.y())));
    QCOMPARE(firstLater.x(), design.x());
    QVERIFY2(firstLater.y() >= firstAtClick.y() && firstLater.y() <= firstAtClick.y() + toPixels(100) + 1,
             qPrintable(QStringLiteral("%1 after %2").arg(firstLater.y()).arg(firstAtClick.y())));
    QCOMPARE(secondEarly.x(), design.x());
    QVERIFY2(secondEarly.y() > design.y() && secondEarly.y() < firstLater.y(), qPrintable(QString::number(secondEarly.y())));
    QVERIFY(p.boxes.shown.isEmpty());
}

void tst_frmopt3final::loadFailure_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("not a picture") << QStringLiteral("text.jpg");
    QTest::newRow("removed file") << QStringLiteral("removed.bmp");
    QTest::newRow("no file selected: the folder") << QString();
    QTest::newRow("named pipe") << QStringLiteral("pipe.gif");
}

void tst_frmopt3final::loadFailure()
{
    QFETCH(QString, file);
    TestProgram p;
    PictureFolder pictures;
    pictures.writeFile(QStringLiteral("text.jpg"), "no picture here\n");
    pictures.writePicture(QStringLiteral("removed.bmp"), {8, 8}, Qt::red);
    QCOMPARE(mkfifo(QFile::encodeName(pictures.filePath(QStringLiteral("pipe.gif"))).constData(), 0600), 0);
    auto& picker = p.forms().get<frmOpenPicForOpt3>();
    picker.Dir1->setPath(pictures.path());
    TestProgram::settle();
    // A pipe is not listed as a file; if no entry matches, nothing is selected.
    picker.File1->setFileName(file);
    if (file == QStringLiteral("removed.bmp"))
        QVERIFY(QFile::remove(pictures.filePath(file)));
    p.forms().show<frmOpenPicForOpt3>();

    picker.runHandler(&frmOpenPicForOpt3::Command1_Click);

    QCOMPARE(p.boxes.shown.size(), 1);
    const ShownBox box = p.boxes.shown.first();
    QCOMPARE(box.text, frmopt3final::LoadFailedMessage);
    QCOMPARE(box.style, MsgBoxStyle::Critical);
    QCOMPARE(box.title, QStringLiteral("Error:"));
    QVERIFY(box.pointerShown);
    // Then the black screen with the empty frame at its design place, without a pointer.
    auto& show = p.forms().get<frmopt3final>();
    QVERIFY(show.isVisible());
    QVERIFY(!picker.isVisible());
    QVERIFY(show.Image1->picture().isNull());
    QCOMPARE(show.Frame1->pos(), (TwipsRect{2520, 1680, 0, 0}.toPixels().topLeft()));
    QCOMPARE(p.pointer.count(), -1);

    QTest::mouseClick(show.window(), Qt::LeftButton, {}, QPoint(2, 2));
    TestProgram::settle();
    QCOMPARE(p.pointer.count(), 0);
    QVERIFY(picker.isVisible());
    QVERIFY(!show.isVisible());
}

// Nobody sees a hidden show: its loop waits in its pause until the show is shown again, and
// then carries on from where the frame stood.
void tst_frmopt3final::hiddenShowWaitsUntilShownAgain()
{
    TestProgram p;
    PictureFolder pictures;
    auto& picker = pickerWithStill(p, pictures);
    p.forms().get<frmDir>().opt3->setChecked(true); // Down, which wraps first on step 73
    QObject context;
    leaveAfter(20'000, &context, p);
    QPoint hidden, later, shownAgain;
    bool ranToEnd = false;
    after(100, &context, [&] {
        auto& show = p.forms().get<frmopt3final>();
        QTest::mouseClick(show.window(), Qt::LeftButton, {}, QPoint(2, 2));
        after(50, &context, [&] {
            QVERIFY(!show.isVisible());
            hidden = framePixels(show);
            after(200, &context, [&] {
                later = framePixels(show);
                p.forms().show<frmopt3final>();
                after(100, &context, [&] {
                    shownAgain = framePixels(show);
                    ranToEnd = true;
                    p.forms().get<frmMain>().mnuExit_Click();
                });
            });
        });
    });
    picker.runHandler(&frmOpenPicForOpt3::Command1_Click);
    QVERIFY(ranToEnd);
    QVERIFY(p.forms().hasEnded());
    QCOMPARE(later, hidden);
    QVERIFY2(shownAgain.y() > later.y(), qPrintable(QStringLiteral("%1 after %2").arg(shownAgain.y()).arg(later.y())));
}

void tst_frmopt3final::exitWhileHiddenEndsProgram()
{
    TestProgram p;
    PictureFolder pictures;
    auto& picker = pickerWithStill(p, pictures);
    QObject context;
    leaveAfter(20'000, &context, p);
    bool exited = false;
    after(100, &context, [&] {
        auto& show = p.forms().get<frmopt3final>();
        QTest::mouseClick(show.window(), Qt::LeftButton, {}, QPoint(2, 2));
        after(50, &context, [&] {
            QVERIFY(!show.isVisible());
            p.forms().get<frmOpenPicForOpt3>().Command2_Click();
            p.forms().get<frmMain>().mnuExit_Click();
            exited = true;
        });
    });
    QSignalSpy ended(&p.forms(), &FormRegistry::ended);
    picker.runHandler(&frmOpenPicForOpt3::Command1_Click);
    QVERIFY(exited);
    QCOMPARE(ended.count(), 1);
    for (const char* name : {"frmopt3final", "frmOpenPicForOpt3", "frmDir", "frmMain"})
        QVERIFY2(!p.forms().isLoaded(QString::fromLatin1(name)), name);
}

// Every restart runs nested inside the pause of the show before it. A run of restarts, each
// a click on the show and OK on the picker from inside the newest show's pause, must neither
// run out of stack nor keep the earlier shows' windows and pictures.
void tst_frmopt3final::restartsNest()
{
#if defined(__SANITIZE_THREAD__)
    // The nesting is one thread's; ThreadSanitizer holds about 4 MB for each level of it.
    QSKIP("one thread's nesting, checked in the plain and the sanitized builds");
#endif
    const int restarts = qEnvironmentVariableIntValue("RESTARTS") > 0 ? qEnvironmentVariableIntValue("RESTARTS") : 10'000;
    TestProgram p;
    PictureFolder pictures;
    pictures.writeQuarters(QStringLiteral("nested.bmp"), {320, 240});
    auto& picker = p.forms().get<frmOpenPicForOpt3>();
    picker.Dir1->setPath(pictures.path());
    TestProgram::settle();
    picker.File1->setFileName(QStringLiteral("nested.bmp"));

    QObject context;
    leaveAfter(250'000, &context, p);
    const Form* seen = nullptr;
    int level = 0;
    quintptr firstStack = 0, lastStack = 0;
    qint64 firstResident = 0, lastResident = 0;
    QTimer tick;
    tick.setInterval(0);
    QObject::connect(&tick, &QTimer::timeout, &context, [&] {
        const Form* show = p.forms().loaded(QStringLiteral("frmopt3final"));
        if (!show || show == seen || !show->isVisible())
            return;
        seen = show;
        ++level;
        const int here = 0;
        lastStack = reinterpret_cast<quintptr>(&here);
        lastResident = residentBytes();
        if (level == 2) {
            firstStack = lastStack;
            firstResident = lastResident;
        }
        if (level > restarts) {
            p.forms().get<frmMain>().mnuExit_Click();
            return;
        }
        QTest::mouseClick(show->window(), Qt::LeftButton, {}, QPoint(2, 2));
        QTest::mouseClick(picker.Command1, Qt::LeftButton);
    });
    tick.start();
    picker.runHandler(&frmOpenPicForOpt3::Command1_Click);
    tick.stop();

    QCOMPARE(level, restarts + 1);
    QVERIFY(p.forms().hasEnded());
    const int levels = level - 2;
    const double stackPerLevel = double(firstStack - lastStack) / levels;
    const double residentPerLevel = double(lastResident - firstResident) / levels;
    qInfo("%d nested restarts: %.0f bytes of stack and %.0f bytes of resident memory a level, %.1f MB in all",
          levels, stackPerLevel, residentPerLevel, (lastResident - firstResident) / 1e6);
#if !defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer keeps freed memory in quarantine, so the figure only counts without it.
    QVERIFY2(lastResident - firstResident < 50'000'000, qPrintable(QString::number(lastResident - firstResident)));
#endif
}

GLIMMERWICK_TEST_MAIN(tst_frmopt3final)
#include "tst_frmopt3final.moc"
