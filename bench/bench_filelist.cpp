// How long the file list takes to open a folder of 100,000 pictures, beside a plain C loop
// that reads, matches and sorts the same names, in alternating rounds, and to draw each page while the user
// scrolls through it; and how late the user-interface thread handles its
// events while the open folder changes by 1,000 files a second.
#include "browsing/FileListBox.h"
#include "browsing/FolderReading.h"
#include "files/FileNames.h"
#include "forms/Twips.h"

#include <QApplication>
#include <QDir>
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
#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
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

// The floor: the folder's visible regular files whose names match the pattern, letters in
// any case, sorted case-insensitively, as a C program would list them. Each name is put in
// lower case once, and matched against the wildcards in lower case.
int matchesOne(const char* name, const char* wildcard)
{
    const char* star = NULL;
    const char* resume = name;
    while (*name) {
        if (*wildcard == '*') {
            star = wildcard++;
            resume = name;
        } else if (*wildcard && *wildcard == *name) {
            ++wildcard, ++name;
        } else if (star) {
            wildcard = star + 1;
            name = ++resume;
        } else {
            return 0;
        }
    }
    while (*wildcard == '*')
        ++wildcard;
    return *wildcard == '\0';
}

int compareNames(const void* a, const void* b)
{
    return strcasecmp(*(char* const*)a, *(char* const*)b);
}

// Gives the count of names, sorted into *names (each and the array freed by the caller).
size_t listInC(const char* path, const char* const* wildcards, size_t wildcardCount, char*** names)
{
    DIR* dir = opendir(path);
    size_t count = 0, capacity = 1024;
    *names = (char**)malloc(capacity * sizeof(char*));
    if (!dir)
        return 0;
    struct dirent* entry;
    while ((entry = readdir(dir)) != NULL) {
        if (entry->d_name[0] == '.')
            continue;
        char lower[256];
        size_t i = 0;
        for (; entry->d_name[i]; ++i)
            lower[i] = (char)tolower((unsigned char)entry->d_name[i]);
        lower[i] = '\0';
        int matched = 0;
        for (i = 0; i < wildcardCount && !matched; ++i)
            matched = matchesOne(lower, wildcards[i]);
        if (!matched)
            continue;
        int isFile = entry->d_type == DT_REG;
        if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
            struct stat target;
            isFile = fstatat(dirfd(dir), entry->d_name, &target, 0) == 0 && S_ISREG(target.st_mode);
        }
        if (!isFile)
            continue;
        if (count == capacity) {
            capacity *= 2;
            *names = (char**)realloc(*names, capacity * sizeof(char*));
        }
        (*names)[count++] = strdup(entry->d_name);
    }
    closedir(dir);
    qsort(*names, count, sizeof(char*), compareNames);
    return count;
}

void freeNames(char** names, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        free(names[i]);
    free(names);
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// Each round lists the folder in plain C (freeing its names left out of the time), then opens
// it in the file list and draws the first page; the rounds alternate, so that both meet the
// same machine. The time is the file list's; the counters give both medians and their ratio.
void BM_OpenFolderOf100000Pictures(benchmark::State& state)
{
    const QString path = bigFolder().path();
    const QByteArray bytes = encodeFileName(path);
    const char* const wildcards[] = {"*.bmp*", "*.gif*", "*.jpg*", "*.wmf*"};
    const auto list = shownList();
    QImage page(list->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    std::vector<double> inC, inList; // ms
    size_t countInC = 0;
    for (auto _ : state) {
        char** names = nullptr;
        QElapsedTimer clock;
        clock.start();
        countInC = listInC(bytes.constData(), wildcards, 4, &names);
        benchmark::DoNotOptimize(names);
        inC.push_back(double(clock.nsecsElapsed()) / 1e6);
        freeNames(names, countInC);
        // Another folder read in between: the list reads this one afresh every round.
        readSubfolders(QDir::tempPath());
        clock.restart();
        list->setPath(path);
        drawPage(*list, page);
        inList.push_back(double(clock.nsecsElapsed()) / 1e6);
        state.SetIterationTime(inList.back() / 1e3);
    }
    if (list->count() != PictureCount || countInC != PictureCount)
        state.SkipWithError("not every picture was listed");
    state.counters["files"] = list->count();
    state.counters["list_median_ms"] = median(inList);
    state.counters["c_loop_median_ms"] = median(inC);
    state.counters["x_c_loop"] = median(inList) / median(inC);
}
BENCHMARK(BM_OpenFolderOf100000Pictures)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(3);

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
