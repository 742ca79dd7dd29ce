// Showing pictures at the size of the picture shows (801 x 601): photos decoded at the shown
// size against a full decode and against vipsthumbnail, peak memory, and a large metafile;
// photos with restart markers decoded in stripes on several threads against one thread.
#include "pictures/FileDigest.h"
#include "pictures/FileIdentity.h"
#include "pictures/LoadedFile.h"
#include "pictures/Picture.h"
#include "pictures/jpeg/JpegDecoder.h"
#include "support/LittleEndian.h"
#include "support/MetafileWriter.h"

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QTemporaryDir>

#include <cstdio>
#include <fstream>
#include <malloc.h>
#include <map>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

#include <jpeglib.h>

extern char** environ;

using namespace Glimmerwick;

namespace {

const QSize Shown(801, 601);

QTemporaryDir& folder()
{
    static QTemporaryDir dir;
    return dir;
}

// Gradients under noise: compresses and decodes like a photo, unlike flat colour.
QString photo(int width, int height, bool progressive = false)
{
    const QString path = folder().filePath(QStringLiteral("photo-%1x%2%3.jpg").arg(QString::number(width), QString::number(height),
                                                                                  progressive ? QStringLiteral("-progressive") : QString()));
    if (QFile::exists(path))
        return path;
    QImage image(width, height, QImage::Format_RGB32);
    quint32 seed = 12345;
    for (int y = 0; y < height; ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            seed = seed * 1664525u + 1013904223u;
            const int noise = int(seed >> 27) - 16;
            const int r = qBound(0, x * 255 / width + noise, 255);
            const int g = qBound(0, y * 255 / height + noise, 255);
            const int b = qBound(0, ((x + y) * 255 / (width + height)) + noise, 255);
            line[x] = qRgb(r, g, b);
        }
    }
    QImageWriter writer(path, "jpeg");
    writer.setQuality(90);
    writer.setProgressiveScanWrite(progressive);
    if (!writer.write(image))
        qFatal("could not write %s", qPrintable(path));
    return path;
}

// The same photo written by libjpeg with a restart marker at the start of every row of MCUs,
// as cameras write them (4:2:0, quality 90).
QString photoWithRestarts(int width, int height)
{
    const QString path = folder().filePath(QStringLiteral("photo-%1x%2-restarts.jpg").arg(QString::number(width), QString::number(height)));
    if (QFile::exists(path))
        return path;
    const QImage image = QImage(photo(width, height)).convertToFormat(QImage::Format_RGB888);
    FILE* out = std::fopen(QFile::encodeName(path).constData(), "wb");
    if (!out || image.isNull())
        qFatal("could not write %s", qPrintable(path));
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr errors{};
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, out);
    cinfo.image_width = JDIMENSION(width);
    cinfo.image_height = JDIMENSION(height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 90, TRUE);
    cinfo.restart_in_rows = 1;
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(image.constScanLine(int(cinfo.next_scanline)));
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::fclose(out);
    return path;
}

void record(QByteArray& out, int function, std::initializer_list<int> words)
{
    Testing::put32(out, quint32(3 + words.size()));
    Testing::put16(out, quint16(function));
    for (int w : words)
        Testing::put16(out, quint16(w));
}

// A 2048 x 2048 placeable metafile: a thousand filled and outlined shapes and some text.
QString metafile()
{
    const QString path = folder().filePath(QStringLiteral("drawing.wmf"));
    if (QFile::exists(path))
        return path;
    QByteArray records;
    record(records, 0x020B, {0, 0});
    record(records, 0x020C, {2048, 2048});
    quint32 seed = 99;
    auto next = [&seed](int range) {
        seed = seed * 1664525u + 1013904223u;
        return int((seed >> 8) % quint32(range));
    };
    record(records, 0x02FB, {-48, 0, 0, 0, 700, 0, 0, 0, 0, 'D' | 'e' << 8, 'j' | 'a' << 8, 'V' | 'u' << 8, ' ' | 'S' << 8, 'a' | 'n' << 8, 's', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    record(records, 0x012D, {0});
    for (int i = 0; i < 1000; ++i) {
        record(records, 0x02FC, {0, next(0x10000), next(256), 0});            // brush, object 1
        record(records, 0x02FA, {0, 1 + next(6), 0, next(0x10000), next(256)});  // pen, object 2
        record(records, 0x012D, {1});
        record(records, 0x012D, {2});
        const int x = next(1900), y = next(1900), w = 20 + next(200), h = 20 + next(200);
        switch (i % 4) {
        case 0: record(records, 0x0418, {y + h, x + w, y, x}); break;
        case 1: record(records, 0x041B, {y + h, x + w, y, x}); break;
        case 2: record(records, 0x0324, {3, x, y, x + w, y, x, y + h}); break;
        default: record(records, 0x081A, {y, x + w, y + h / 2, x + w, y + h, x + w, y, x}); break;
        }
        record(records, 0x01F0, {1});
        record(records, 0x01F0, {2});
        if (i % 50 == 0)
            record(records, 0x0521, {4, 'G' | 'l' << 8, 'o' | 'w' << 8, y, x});
    }
    const QByteArray out = Testing::MetafileWriter::wrap(records, 3, 64, QRect(0, 0, 2048, 2048), 96);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(out) != out.size())
        qFatal("could not write %s", qPrintable(path));
    return path;
}

void ShowPhoto(benchmark::State& state)
{
    const QString path = photo(int(state.range(0)), int(state.range(1)), state.range(2) != 0);
    for (auto _ : state) {
        const QImage shown = loadPicture(path).value().render(Shown).value();
        benchmark::DoNotOptimize(shown.constBits());
    }
}

// A rendering made ahead: the file read once for the load and the drawing.
void MadeAheadPhoto(benchmark::State& state)
{
    const QString path = photo(int(state.range(0)), int(state.range(1)));
    for (auto _ : state) {
        const QImage shown = loadPictureToDraw(path).value().render(Shown).value();
        benchmark::DoNotOptimize(shown.constBits());
    }
}

void MadeAheadLoad(benchmark::State& state)
{
    const QString path = photo(int(state.range(0)), int(state.range(1)));
    for (auto _ : state) {
        const Result<Picture> loaded = loadPictureToDraw(path);
        benchmark::DoNotOptimize(loaded.value().digest().low);
    }
}

// What a slide's turn costs before any drawing: the load (open, read every byte, digest them,
// walk the markers), against its parts alone: reading and digesting the bytes, and looking
// at the file's identity, which is all the check was before it counted the bytes.
void TurnLoad(benchmark::State& state)
{
    const QString path = photo(int(state.range(0)), int(state.range(1)));
    for (auto _ : state) {
        const Result<Picture> loaded = loadPicture(path);
        benchmark::DoNotOptimize(loaded.value().digest().low);
    }
    state.counters["MB"] = double(QFileInfo(path).size()) / 1e6;
}

void TurnReadAndDigest(benchmark::State& state)
{
    const QString path = photo(int(state.range(0)), int(state.range(1)));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot open %s", qPrintable(path));
    for (auto _ : state) {
        const std::optional<QByteArray> bytes = LoadedFile::readAll(file.handle());
        benchmark::DoNotOptimize(FileDigest::of(*bytes).low);
    }
}

void TurnIdentity(benchmark::State& state)
{
    const QString path = photo(int(state.range(0)), int(state.range(1)));
    for (auto _ : state)
        benchmark::DoNotOptimize(FileIdentity::ofPath(path).inode);
}

void FullDecodeThenSmoothScale(benchmark::State& state)
{
    const QString path = photo(int(state.range(0)), int(state.range(1)));
    for (auto _ : state) {
        const QImage shown = QImage(path).scaled(Shown, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        benchmark::DoNotOptimize(shown.constBits());
    }
}

// The cheapest decode libjpeg offers: an eighth of the size, where only each block's average
// is kept, though every code of the file is still read. No way of showing the photo is faster.
void DecodeAtOneEighth(benchmark::State& state)
{
    const QString path = photo(int(state.range(0)), int(state.range(1)));
    for (auto _ : state) {
        QImageReader reader(path, "jpeg");
        reader.setScaledSize(QSize(int(state.range(0)) / 8, int(state.range(1)) / 8));
        const QImage shown = reader.read();
        benchmark::DoNotOptimize(shown.constBits());
    }
}

// vipsthumbnail makes the same 801 x 601 picture, written in vips's own raw format.
void Vipsthumbnail(benchmark::State& state)
{
    const std::string path = photo(int(state.range(0)), int(state.range(1))).toStdString();
    const std::string out = folder().filePath(QStringLiteral("thumbnail.v")).toStdString();
    std::string size = "801x601!";
    std::string program = "vipsthumbnail", sizeFlag = "-s", outFlag = "-o";
    char* argv[] = {program.data(), const_cast<char*>(path.c_str()), sizeFlag.data(), size.data(), outFlag.data(), const_cast<char*>(out.c_str()), nullptr};
    for (auto _ : state) {
        pid_t pid = 0;
        if (posix_spawnp(&pid, "vipsthumbnail", nullptr, nullptr, argv, environ) != 0) {
            state.SkipWithError("vipsthumbnail is not installed");
            return;
        }
        int status = 0;
        waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("vipsthumbnail failed");
            return;
        }
    }
}

long statusKilobytes(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string key = std::string(field) + ":";
    while (std::getline(status, line)) {
        if (line.rfind(key, 0) == 0)
            return std::stol(line.substr(key.size()));
    }
    return -1;
}

// The high-water mark of resident memory while one photo is loaded and drawn, above the
// resident memory just before.
void PeakMemory(benchmark::State& state)
{
    const QString path = photo(int(state.range(0)), int(state.range(1)), state.range(2) != 0);
    // Large blocks straight from the system and back, so that the peak is that of one show.
    // Only here: the timed benchmarks run with the allocator as the program has it.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
    for (auto _ : state) {
        malloc_trim(0);  // hands freed memory back, so that the baseline holds none of it
        std::ofstream("/proc/self/clear_refs") << "5";  // resets the high-water mark
        const long baseline = statusKilobytes("VmRSS");
        {
            const QImage shown = loadPicture(path).value().render(Shown).value();
            benchmark::DoNotOptimize(shown.constBits());
        }
        state.counters["peak_MB_above_baseline"] = double(statusKilobytes("VmHWM") - baseline) / 1024.0;
    }
}

// The photo with restart markers decoded by the loader's decoder on as many threads as given
// (1: the decoding of every other file), at full size (scale 8/8) or at the size shown.
void DecodeWithRestarts(benchmark::State& state)
{
    const QString path = photoWithRestarts(int(state.range(0)), int(state.range(1)));
    const QSize atLeast = state.range(2) == 8 ? QSize() : Shown;
    const int threads = int(state.range(3));
    int stripes = 0;
    for (auto _ : state) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            state.SkipWithError("cannot open the photo");
            return;
        }
        QImage decoded = decodeJpeg(file, atLeast, threads, &stripes).value();
        benchmark::DoNotOptimize(decoded.constBits());
        // Handing 96 MB back to the system takes about 13 ms, on one thread however it was
        // decoded: that is the caller's, not the decoding's.
        state.PauseTiming();
        decoded = QImage();
        state.ResumeTiming();
    }
    state.counters["stripes"] = stripes;
}

void ShowPhotoWithRestarts(benchmark::State& state)
{
    const QString path = photoWithRestarts(int(state.range(0)), int(state.range(1)));
    for (auto _ : state) {
        const QImage shown = loadPicture(path).value().render(Shown).value();
        benchmark::DoNotOptimize(shown.constBits());
    }
}

void PeakMemoryWithRestarts(benchmark::State& state)
{
    const QString path = photoWithRestarts(int(state.range(0)), int(state.range(1)));
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
    for (auto _ : state) {
        malloc_trim(0);
        std::ofstream("/proc/self/clear_refs") << "5";
        const long baseline = statusKilobytes("VmRSS");
        {
            const QImage shown = loadPicture(path).value().render(Shown).value();
            benchmark::DoNotOptimize(shown.constBits());
        }
        state.counters["peak_MB_above_baseline"] = double(statusKilobytes("VmHWM") - baseline) / 1024.0;
    }
}

void ShowMetafile(benchmark::State& state)
{
    const QString path = metafile();
    for (auto _ : state) {
        const QImage shown = loadPicture(path).value().render(Shown).value();
        benchmark::DoNotOptimize(shown.constBits());
    }
}

BENCHMARK(TurnLoad)->Name("TurnLoad/6000x4000")->Args({6000, 4000})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(TurnReadAndDigest)->Name("TurnReadAndDigest/6000x4000")->Args({6000, 4000})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(TurnIdentity)->Name("TurnIdentity/6000x4000")->Args({6000, 4000})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ShowPhoto)->Name("ShowPhoto/6000x4000")->Args({6000, 4000, 0})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(MadeAheadPhoto)->Name("MadeAheadPhoto/6000x4000")->Args({6000, 4000})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(MadeAheadLoad)->Name("MadeAheadLoad/6000x4000")->Args({6000, 4000})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(FullDecodeThenSmoothScale)->Name("FullDecodeThenSmoothScale/6000x4000")->Args({6000, 4000})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(DecodeAtOneEighth)->Name("DecodeAtOneEighth/6000x4000")->Args({6000, 4000})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Vipsthumbnail)->Name("Vipsthumbnail/6000x4000")->Args({6000, 4000})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ShowPhoto)->Name("ShowPhoto/12000x8000")->Args({12000, 8000, 0})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ShowMetafile)->Name("ShowMetafile/2048x2048")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(PeakMemory)->Name("PeakMemory/6000x4000")->Args({6000, 4000, 0})->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
// Progressive, 4:2:0: 72 MB of coefficients.
BENCHMARK(ShowPhoto)->Name("ShowProgressivePhoto/6000x4000")->Args({6000, 4000, 1})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(PeakMemory)->Name("PeakMemoryProgressive/6000x4000")->Args({6000, 4000, 1})->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ShowPhotoWithRestarts)->Name("ShowPhotoWithRestarts/6000x4000")->Args({6000, 4000})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(PeakMemoryWithRestarts)->Name("PeakMemoryWithRestarts/6000x4000")->Args({6000, 4000})->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// A restart marker every row of MCUs: one thread, the anchor, then two, four and eight, at
// full size and at the size shown.
void registerRestartDecodes()
{
    for (const char* size : {"full", "shown"})
        for (const int threads : {1, 2, 4, 8})
            benchmark::RegisterBenchmark((std::string("DecodeWithRestarts/6000x4000/") + size + "/threads:" + std::to_string(threads)).c_str(),
                                         DecodeWithRestarts)
                ->Args({6000, 4000, size == std::string("full") ? 8 : 0, threads})
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
}

// Keeps each benchmark's time so that the ratios can be printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    RatioReporter()
        : ConsoleReporter(OO_Tabular)
    {
    }
    void ReportRuns(const std::vector<Run>& runs) override
    {
        // With repetitions, the median of each.
        for (const Run& run : runs) {
            if (run.error_occurred)
                continue;
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                medians[run.run_name.function_name] = run.GetAdjustedRealTime();
            else if (run.run_type == Run::RT_Iteration)
                times[run.run_name.function_name] = run.GetAdjustedRealTime();
        }
        for (const auto& [name, time] : medians)
            times[name] = time;
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
    std::map<std::string, double> medians;
};

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    registerRestartDecodes();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto& t = reporter.times;
    const double ours = t["ShowPhoto/6000x4000"];
    if (ours > 0 && t.count("FullDecodeThenSmoothScale/6000x4000"))
        std::printf("6000x4000 at 801x601: full decode and smooth scale takes %.2f times as long (want at least 4)\n",
                    t["FullDecodeThenSmoothScale/6000x4000"] / ours);
    if (t.count("DecodeAtOneEighth/6000x4000") && t.count("FullDecodeThenSmoothScale/6000x4000"))
        std::printf("6000x4000: full decode and smooth scale takes %.2f times as long as libjpeg's cheapest decode (1/8 size)\n",
                    t["FullDecodeThenSmoothScale/6000x4000"] / t["DecodeAtOneEighth/6000x4000"]);
    if (ours > 0 && t.count("Vipsthumbnail/6000x4000"))
        std::printf("6000x4000 at 801x601: %.2f times vipsthumbnail's time (want at most 1.5)\n", ours / t["Vipsthumbnail/6000x4000"]);
    if (t.count("ShowPhoto/12000x8000"))
        std::printf("12000x8000 at 801x601: %.3f s (want under 0.5)\n", t["ShowPhoto/12000x8000"] / 1000.0);
    for (const char* size : {"full", "shown"}) {
        const std::string name = std::string("DecodeWithRestarts/6000x4000/") + size + "/threads:";
        if (t.count(name + "1") && t.count(name + "8"))
            std::printf("6000x4000 with restart markers, %s size: eight threads take %.3f times one thread's time (want at most 0.3)\n", size,
                        t[name + "8"] / t[name + "1"]);
    }
    benchmark::Shutdown();
    return 0;
}
