// Hostile metafiles: the time from the start of loading to the refusal or to the first picture
// drawn at 801 x 601, and the peak memory of doing it. Each case runs in a child process of its
// own, so its peak is its own.
#include "pictures/Picture.h"
#include "support/LittleEndian.h"
#include "support/MetafileWriter.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>

#include <chrono>
#include <cmath>
#include <functional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Glimmerwick;

namespace {

using Testing::MetafileWriter;
using Testing::put16;
using Testing::put32;

// A placeable metafile, 1000 units a side at 1000 units an inch, around `records`, with a
// table of `objects` objects.
QByteArray metafile(const QByteArray& records, quint32 largest, int objects = 1)
{
    return MetafileWriter::wrap(records, objects, largest, QRect(0, 0, 1000, 1000), 1000);
}

// Appends one record: its size, the function, then the parameters. The size counts 16-bit words
// and includes its own two and the function's one, hence the 3: five parameters give 8 words, or
// 16 bytes.
void record(QByteArray& out, int function, const std::vector<int>& words)
{
    put32(out, quint32(3 + words.size()));
    put16(out, function);
    for (int w : words)
        put16(out, w);
}

// A wide pen, so that the stroker does its full work.
QByteArray widePen()
{
    // The pen takes the first free slot of the object table, slot 0, and the second record selects
    // that slot. So this must come before any other object is created.
    QByteArray r;
    record(r, 0x02FA, {0, 20, 0, 0x00FF, 0});
    record(r, 0x012D, {0});
    return r;
}

// The factors 37 and 91 share no divisor with 1000, so 1,000 different points come before the
// pattern repeats, all within 0 to 999. Point 28 is (36, 548), from 1036 and 2548. The count is a
// signed 16-bit word in the file, so `points` must stay below 32768.
QByteArray zigzag(int points)
{
    std::vector<int> words{points};
    for (int i = 0; i < points; ++i) {
        words.push_back((i * 37) % 1000);
        words.push_back((i * 91) % 1000);
    }
    QByteArray r;
    record(r, 0x0325, words);
    return r;
}

QByteArray polylines(int count, int points)
{
    QByteArray r = widePen();
    const QByteArray one = zigzag(points);
    for (int i = 0; i < count; ++i)
        r += one;
    // The largest record is the polyline: 3 words of head, the count, and two words a point. For
    // 16,000 points that is 32,004 words, so 900 of them make about 58 MB.
    return metafile(r, quint32(3 + 1 + 2 * points));
}

QByteArray saveDCs(int count)
{
    QByteArray r;
    for (int i = 0; i < count; ++i)
        record(r, 0x001E, {});
    // 0xFFFF is -1 as a signed word: it restores the latest save alone, leaving `count` - 1 states
    // still saved when the file ends. This record, at 4 words, is also the largest.
    record(r, 0x0127, {0xFFFF});
    return metafile(r, 4);
}

QByteArray texts(int count, int length)
{
    QByteArray r;
    record(r, 0x02FB, {20, 0, 0, 0, 400, 0, 0, 0, 0, 0x7241, 0x6169, 0x006C});  // "Arial"
    record(r, 0x012D, {0});
    std::vector<int> words{length};
    // Text is stored two characters to a word, and an odd length is rounded up: 5 characters take
    // 3 words. The position follows the text, y before x.
    for (int i = 0; i < (length + 1) / 2; ++i)
        words.push_back(0x4141);
    words.push_back(100);
    words.push_back(0);
    QByteArray one;
    record(one, 0x0521, words);
    for (int i = 0; i < count; ++i)
        r += one;
    return metafile(r, quint32(3 + words.size()));
}

QByteArray lineTos(int count)
{
    QByteArray r = widePen();
    // A line's end is stored y first, so these are the points of zigzag(), each now in a record of
    // its own.
    for (int i = 0; i < count; ++i)
        record(r, 0x0213, {(i * 91) % 1000, (i * 37) % 1000});
    return metafile(r, 5);
}

// A thin pen along a long outline: many points, little ink, drawn.
QByteArray thinOutline(int points)
{
    QByteArray r;
    record(r, 0x02FA, {0, 1, 0, 0, 0});
    record(r, 0x012D, {0});
    std::vector<int> words{points};
    for (int i = 0; i < points; ++i) {
        // A circle of radius 400 about the middle of the frame, 0.001 radians a step. 30,000
        // points go round it nearly five times, and a step is under half a unit, so many
        // neighbours round to the same point.
        words.push_back(500 + int(400 * std::cos(i * 0.001)));
        words.push_back(500 + int(400 * std::sin(i * 0.001)));
    }
    record(r, 0x0325, words);
    return metafile(r, quint32(3 + words.size()));
}

// One 24-bit bitmap of `side` x `side` pixels stretched over the frame.
QByteArray bitmap(int side)
{
    QByteArray dib;
    put32(dib, 40);
    put32(dib, quint32(side));
    put32(dib, quint32(side));
    put16(dib, 1);
    put16(dib, 24);
    for (int i = 0; i < 6; ++i)
        put32(dib, 0);
    // Rows of a 24-bit bitmap are padded to a multiple of 4 bytes. None is added here, so `side`
    // must be a multiple of 4, as 4096 is: 12,288 bytes a row, about 50 MB in all.
    dib += QByteArray(qsizetype(side) * side * 3, '\x7F');
    QByteArray r;
    const quint32 words = quint32(3 + 11 + dib.size() / 2);
    // Written without record(), which would need an int for each of the roughly 25 million words.
    // The size counts the 3 words of head, the 11 parameters and the bitmap.
    put32(r, words);
    put16(r, 0x0F43);
    // The raster operation comes first, low word before high. Then come the source and
    // destination, each with height before width and y before x.
    for (int w : {0x0020, 0x00CC, 0, side, side, 0, 0, 1000, 1000, 0, 0})
        put16(r, w);
    r += dib;
    return metafile(r, words);
}

// `count` pens in a table of as many objects, never deleted.
QByteArray objects(int count)
{
    QByteArray r;
    for (int i = 0; i < count; ++i)
        record(r, 0x02FA, {0, 1, 0, 0, 0});
    // The header holds the number of objects in 16 bits, so `count` may not pass 65535. No pen is
    // selected and nothing is drawn: the cost is in the table alone.
    return metafile(r, 8, count);
}

// Small rectangles excluded from the clipping region, one after another.
QByteArray excludedRects(int count)
{
    QByteArray r;
    for (int i = 0; i < count; ++i) {
        // A grid of 100 by 100 cells, 10 units each, with a 5-unit square in every cell. Number
        // 12345 is at x 450, y 230. After 10,000 squares the grid starts again, so 100,000 go over
        // each one ten times.
        const int x = (i % 100) * 10, y = (i / 100) * 10 % 1000;
        record(r, 0x0415, {y + 5, x + 5, y, x});
    }
    return metafile(r, 7);
}

struct Outcome {
    double seconds = 0;
    double peakMB = 0;
    bool refused = false;
};

// Loads and draws the file in a child process; its exit status says whether it was refused.
Outcome measure(const QString& path)
{
    const auto start = std::chrono::steady_clock::now();
    // The child inherits the application object made in main(), so it can draw without starting Qt
    // again. The time includes the fork and the wait.
    const pid_t child = fork();
    if (child == 0) {
        int status = 2;
        if (const Result<Picture> loaded = loadPicture(path)) {
            const auto rendering = loaded.value().render(QSize(801, 601));
            // 3 means loaded but not drawn. It is kept apart from 2, so that a failed drawing does
            // not count as a refusal.
            status = !rendering || rendering.value().isNull() ? 3 : 0;
        }
        // _exit() runs no destructors of static objects; exit() would let the child delete the
        // temporary folder that the parent still uses.
        _exit(status);
    }
    int status = 0;
    rusage usage{};
    // wait4() gives the usage of this one child, where RUSAGE_CHILDREN would give the largest peak
    // of all children so far. Linux counts it in kilobytes.
    wait4(child, &status, 0, &usage);
    Outcome outcome;
    outcome.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    outcome.peakMB = double(usage.ru_maxrss) / 1024.0;
    outcome.refused = WIFEXITED(status) && WEXITSTATUS(status) == 2;
    return outcome;
}

void run(benchmark::State& state, const char* name, const std::function<QByteArray()>& make)
{
    // One folder serves all cases, so each needs a `name` of its own.
    static QTemporaryDir dir;
    const QString path = dir.filePath(QLatin1String(name) + QStringLiteral(".wmf"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(make()) < 0) {
            state.SkipWithError("cannot write the file");
            return;
        }
    }
    Outcome last;
    for (auto _ : state) {
        last = measure(path);
        state.SetIterationTime(last.seconds);
    }
    // The counters come from the last round alone, not from an average.
    state.counters["peak_MB"] = last.peakMB;
    state.counters["refused"] = last.refused ? 1 : 0;
    state.counters["file_KB"] = double(QFile(path).size()) / 1024.0;
}

} // namespace

// The name is given twice: first for the benchmark, then as a string for the file. The lambda
// makes the metafile only when its case runs, so cases filtered out cost nothing.
BENCHMARK_CAPTURE(run, polyline_16000_points, "polyline_16000_points", [] { return polylines(1, 16000); })->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(run, polylines_900_of_16000, "polylines_900_of_16000", [] { return polylines(900, 16000); })->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(run, savedc_40000, "savedc_40000", [] { return saveDCs(40000); })->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(run, savedc_100000, "savedc_100000", [] { return saveDCs(100000); })->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(run, savedc_500000, "savedc_500000", [] { return saveDCs(500000); })->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(run, savedc_1000000, "savedc_1000000", [] { return saveDCs(1000000); })->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(run, texts_1900_of_32000, "texts_1900_of_32000", [] { return texts(1900, 32000); })->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(run, thin_outline_30000_points, "thin_outline_30000_points", [] { return thinOutline(30000); })->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(run, bitmap_4096x4096, "bitmap_4096x4096", [] { return bitmap(4096); })->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(run, objects_65000, "objects_65000", [] { return objects(65000); })->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(run, excluded_rects_10000, "excluded_rects_10000", [] { return excludedRects(10000); })->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(run, excluded_rects_100000, "excluded_rects_100000", [] { return excludedRects(100000); })->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(run, lineto_1000000, "lineto_1000000", [] { return lineTos(1000000); })->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv)
{
    // Must be set before the application is built, which is when Qt picks its platform plugin.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
