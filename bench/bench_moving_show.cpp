// The moving show of one large picture on a real X server: steps a second and the CPU time
// of this process and of the X server. Run by bench/moving_show.sh under Xvfb.
#include "app/StackLimit.h"
#include "forms/ColorDialog.h"
#include "forms/FormRegistry.h"
#include "forms/MessageBoxes.h"
#include "forms/OptionButton.h"
#include "forms/PointerSwitch.h"
#include "moving/frmDir.h"
#include "moving/frmOpenPicForOpt3.h"
#include "moving/frmopt3final.h"
#include "saverkit/ShowDesign.h"
#include "shell/frmMain.h"
#include "shell/Program.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMoveEvent>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

using namespace Glimmerwick;

namespace {

double processSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// CPU seconds of another process, from /proc; 0 if it cannot be read.
double otherProcessSeconds(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (pid <= 0 || !stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray text = stat.readAll();
    // The process name stands in parentheses and may itself hold spaces or parentheses, so the
    // split starts after the last one. Index 0 is then the third field of the line, and 11 and 12
    // are the user and system times in clock ticks. value() gives an empty array for a missing
    // field, which counts as 0.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    return (fields.value(11).toLongLong() + fields.value(12).toLongLong()) / double(sysconf(_SC_CLK_TCK));
}

// Counts the steps of a Left To Right show after its first: moves of Frame1 to the right.
class MoveCounter : public QObject {
public:
    // Must be set before the filter is installed: calling an empty std::function throws.
    std::function<void()> onFirstMove;

    // The first move only starts the clock, so it is taken off. If Frame1 never moved right, this
    // is -1.
    int steps() const { return m_forward - 1; }
    void stop() { m_stopped = true; }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (m_stopped || event->type() != QEvent::Move || watched->objectName() != QLatin1String("Frame1"))
            return false;
        const auto* move = static_cast<QMoveEvent*>(event);
        // A jump back goes left and is not counted. The && keeps m_forward from growing on such
        // moves, and only the very first move to the right makes the call.
        if (move->pos().x() > move->oldPos().x() && ++m_forward == 1)
            onFirstMove();
        return false;
    }

private:
    int m_forward = 0;
    bool m_stopped = false;
};

void BM_MovingShow(benchmark::State& state)
{
    const QString picture = qEnvironmentVariable("PICTURE");
    // Without XSERVER_PID this is 0; the X server's times then read as 0 and its counters are left
    // out.
    const qint64 xserver = qEnvironmentVariableIntValue("XSERVER_PID");
    const double seconds = qEnvironmentVariableIsSet("SECONDS_MOVING") ? qEnvironmentVariable("SECONDS_MOVING").toDouble() : 10;
    if (!QFileInfo(picture).isFile()) {
        state.SkipWithError("PICTURE names no file");
        return;
    }
    for (auto _ : state) {
        DesktopMessageBoxes boxes;
        PointerSwitch pointer;
        DesktopColorChooser colours;
        FormRegistry forms({boxes, pointer, colours});
        registerForms(forms);
        forms.start<frmMain>();
        auto& picker = forms.get<frmOpenPicForOpt3>();
        picker.Dir1->setPath(QFileInfo(picture).absolutePath());
        // Events queued by the change of folder are handled before a file is named in File1.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        picker.File1->setFileName(QFileInfo(picture).fileName());
        forms.get<frmDir>().opt2->setChecked(true); // Left To Right

        // Every step moves Frame1 once, and a jump back moves it once more; an application-wide
        // filter sees the moves without waking the show's pauses.
        MoveCounter counter;
        QElapsedTimer clock;
        double loadSeconds = -1, moving = 0, cpuAtFirstStep = 0, xAtFirstStep = 0, cpu = 0, x = 0;
        const double cpuAtOk = processSeconds(), xAtOk = otherProcessSeconds(xserver);
        // Ends the load phase. The clock has run since just before Command1_Click(), and is
        // restarted here to time the movement from zero.
        counter.onFirstMove = [&] {
            loadSeconds = clock.nsecsElapsed() / 1e9;
            cpuAtFirstStep = processSeconds();
            xAtFirstStep = otherProcessSeconds(xserver);
            clock.restart();
            // Fires while the show is running. The readings are taken before the show is told to
            // end, so that closing it costs nothing in the figures, and stop() keeps later moves
            // out of the count.
            QTimer::singleShot(int(seconds * 1000), Qt::PreciseTimer, &forms, [&] {
                moving = clock.nsecsElapsed() / 1e9;
                cpu = processSeconds();
                x = otherProcessSeconds(xserver);
                counter.stop();
                forms.get<frmMain>().mnuExit_Click();
            });
        };
        qApp->installEventFilter(&counter);
        clock.start();
        // The show runs inside this call, handling events as it goes; the lines below rely on the
        // timer having fired by the time it returns.
        picker.Command1_Click();
        state.SetIterationTime(moving);
        state.counters["load_s"] = loadSeconds;
        const int steps = counter.steps();
        state.counters["steps"] = steps;
        state.counters["steps_per_s"] = steps / moving;
        // A share of one processor: 2.5 CPU seconds in 10 s of movement give 25, and several busy
        // threads can pass 100. The figure with the load starts at the click instead, and divides
        // by both phases.
        state.counters["cpu_pct_moving"] = 100 * (cpu - cpuAtFirstStep) / moving;
        state.counters["cpu_pct_with_load"] = 100 * (cpu - cpuAtOk) / (moving + loadSeconds);
        if (xserver > 0) {
            state.counters["xserver_cpu_pct_moving"] = 100 * (x - xAtFirstStep) / moving;
            state.counters["xserver_cpu_pct_with_load"] = 100 * (x - xAtOk) / (moving + loadSeconds);
        }
    }
}
BENCHMARK(BM_MovingShow)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv)
{
    reserveStack(NestedShowsStack);
    QApplication app(argc, argv);
    // Closing the last window would otherwise make Qt quit the application.
    QApplication::setQuitOnLastWindowClosed(false);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
