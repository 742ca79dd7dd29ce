// How long the file list takes to open a folder of 100,000 pictures, and to draw each page
// while the user scrolls through it.
#include "platform/FileLists.h"
#include "platform/Twips.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QScrollBar>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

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
