// How long the file list takes to open a folder of 100,000 pictures, and to draw each page
// while the user scrolls through it; and how late the user-interface thread handles its
// events while the open folder changes by 1,000 files a second.
#include "browsing/FileListBox.h"
#include "forms/Twips.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

using namespace Glimmerwick;

namespace {

constexpr int PictureCount = 100'000;
const QString Pattern = QStringLiteral("*.bmp*;*.gif*;*.jpg*;*.wmf*");

// One folder of empty pictures plus a few files the pattern leaves out, made once.
const QTemporaryDir& bigFolder()
{
    static const std::unique_ptr<QTemporaryDir> folder = [] {
        auto dir = std::make_unique<QTemporaryDir>();
        for (int i = 0; i < PictureCount; ++i) {
            QFile file(dir->filePath(QStringLiteral("holiday picture %1.jpg").arg(i, 6, 10, QLatin1Char('0'))));
            file.open(QIODevice::WriteOnly);
        }
        for (int i = 0; i < 1000; ++i) {
            QFile file(dir->filePath(QStringLiteral("notes %1.txt").arg(i)));
            file.open(QIODevice::WriteOnly);
        }
        return dir;
    }();
    return *folder;
}

// The file list at the still-picture picker's size.
std::unique_ptr<FileListBox> shownList()
{
    auto list = std::make_unique<FileListBox>(nullptr, Pattern);
    list->resize(TwipsRect{0, 0, 2295, 2820}.toPixels().size());
    list->show();
    return list;
}

// Lets the view lay itself out as the event loop would, then draws what shows.
void drawPage(FileListBox& list, QImage& page)
{
    QCoreApplication::processEvents();
    page.fill(Qt::transparent);
    list.viewport()->render(&page);
    benchmark::DoNotOptimize(page.constBits());
}

void BM_OpenFolderOf100000Pictures(benchmark::State& state)
{
    const QString path = bigFolder().path();
    const auto list = shownList();
    QImage page(list->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        list->setPath(path);
        drawPage(*list, page);
    }
    if (list->count() != PictureCount)
        state.SkipWithError("not every picture was listed");
    state.counters["files"] = list->count();
}
BENCHMARK(BM_OpenFolderOf100000Pictures)->Unit(benchmark::kMillisecond)->MinTime(3);

void BM_ScrollOnePage(benchmark::State& state)
{
    const auto list = shownList();
    list->setPath(bigFolder().path());
    QImage page(list->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    drawPage(*list, page);
    QScrollBar* bar = list->verticalScrollBar();
    for (auto _ : state) {
        bar->setValue(bar->value() + bar->pageStep() >= bar->maximum() ? 0 : bar->value() + bar->pageStep());
        drawPage(*list, page);
    }

}
BENCHMARK(BM_ScrollOnePage)->Unit(benchmark::kMicrosecond);

void BM_JumpToTheEnd(benchmark::State& state)
{
    const auto list = shownList();
    list->setPath(bigFolder().path());
    QImage page(list->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    QScrollBar* bar = list->verticalScrollBar();
    bool atEnd = false;
    for (auto _ : state) {
        atEnd = !atEnd;
        bar->setValue(atEnd ? bar->maximum() : 0);
        drawPage(*list, page);
    }
}
BENCHMARK(BM_JumpToTheEnd)->Unit(benchmark::kMicrosecond);

// Another program writes `range(1)` pictures a second for 10 s into the open folder, which
// holds `range(0)` pictures at first; with none written, the same 10 s is the anchor. A timer
// due every 10 ms stands for the user's events: how late it fires is how long an event waits.
void BM_FolderChangingWhileOpen(benchmark::State& state)
{
    const int already = int(state.range(0)), PerSecond = int(state.range(1));
    constexpr int Seconds = 10, Tick = 10; // ms
    for (auto _ : state) {
        QTemporaryDir folder;
        for (int i = 0; i < already; ++i)
            QFile(folder.filePath(QStringLiteral("old %1.jpg").arg(i, 6, 10, QLatin1Char('0')))).open(QIODevice::WriteOnly);
        const auto list = shownList();
        list->setPath(folder.path());
        int refreshes = 0;
        QObject::connect(list->model(), &QAbstractItemModel::modelReset, list.get(), [&] { ++refreshes; });

        std::atomic<bool> writing = true;
        std::thread writer([&] {
            const auto start = std::chrono::steady_clock::now();
            for (int i = 0; i < PerSecond * Seconds; ++i) {
                std::this_thread::sleep_until(start + std::chrono::microseconds(qint64(i) * 1'000'000 / PerSecond));
                QFile(folder.filePath(QStringLiteral("new %1.jpg").arg(i, 6, 10, QLatin1Char('0')))).open(QIODevice::WriteOnly);
            }
            std::this_thread::sleep_until(start + std::chrono::seconds(Seconds));
            writing = false;
        });

        std::vector<double> late; // ms
        QElapsedTimer clock;
        clock.start();
        qint64 last = clock.nsecsElapsed();
        QTimer tick;
        tick.setTimerType(Qt::PreciseTimer);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            const qint64 now = clock.nsecsElapsed();
            late.push_back(std::max(0.0, double(now - last) / 1e6 - Tick));
            last = now;
        });
        tick.start(Tick);
        QEventLoop loop;
        QTimer done;
        QElapsedTimer afterEnd;
        QObject::connect(&done, &QTimer::timeout, [&] {
            if (writing)
                return;
            if (!afterEnd.isValid())
                afterEnd.start();
            if (list->count() == already + PerSecond * Seconds || afterEnd.elapsed() > 5000)
                loop.quit();
        });
        done.start(5);
        loop.exec();
        writer.join();

        std::sort(late.begin(), late.end());
        state.counters["late_max_ms"] = late.back();
        state.counters["late_p99_ms"] = late[late.size() * 99 / 100];
        state.counters["late_median_ms"] = late[late.size() / 2];
        state.counters["refreshes"] = refreshes;
        state.counters["shown_after_end_ms"] = double(afterEnd.elapsed());
        if (list->count() != already + PerSecond * Seconds)
            state.SkipWithError("the list did not show every picture within 5 s of the end");
    }
}
BENCHMARK(BM_FolderChangingWhileOpen)
    ->ArgNames({"files", "per_second"})
    ->Args({0, 1000})
    ->Args({100'000, 1000})
    ->Args({100'000, 0})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
