// Drawing the text show's band: a whole line of 30 characters at a given font size.
#include "app/Fonts.h"
#include "forms/CaptionLabel.h"
#include "forms/Twips.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

using namespace Glimmerwick;

namespace {

const QString Widest = QStringLiteral("WWWWWWWWWWWWWWWWWWWWWWWWWWWWWW");
// This is also exactly 30 characters, so the two captions differ in their glyphs alone: a mix of
// shapes here against one letter repeated above.
const QString Sentence = QStringLiteral("Have a good day, see you soon!");

// Each round sets the font and renders the label into an image, so both the layout and the drawing
// are timed. With `freshFont`, a base of 36 gives 36.001, 36.002 and so on up to 36.999, then
// 36.0; sizes repeat after 1,000 rounds.
void drawBand(benchmark::State& state, const QString& caption, bool freshFont)
{
    CaptionLabel label(caption, nullptr);
    label.setForeColor(Qt::white);
    label.resize(TwipsRect{0, 0, 11775, 3735}.toPixels().size());
    QImage band(label.size(), QImage::Format_RGB32);
    int round = 0;
    for (auto _ : state) {
        QFont font(QStringLiteral("Arial"));
        font.setBold(true);
        // A size that no earlier round used keeps the font caches cold.
        font.setPointSizeF(double(state.range(0)) + (freshFont ? 1e-3 * (++round % 1000) : 0.0));
        label.setFont(font);
        band.fill(Qt::black);
        // DrawWindowBackground is left out of the flags, so the text lands on the black just
        // filled in.
        label.render(&band, QPoint(), QRegion(), QWidget::DrawChildren);
        benchmark::DoNotOptimize(band.constBits());
    }
}

void BM_WidestLineWarm(benchmark::State& state) { drawBand(state, Widest, false); }
void BM_WidestLineCold(benchmark::State& state) { drawBand(state, Widest, true); }
void BM_SentenceCold(benchmark::State& state) { drawBand(state, Sentence, true); }

void sizes(benchmark::internal::Benchmark* b)
{
    for (int points : {36, 144, 500, 1000, 2160, 5000, 20000})
        b->Arg(points);
    b->Unit(benchmark::kMillisecond);
}

} // namespace

BENCHMARK(BM_WidestLineWarm)->Apply(sizes);
BENCHMARK(BM_WidestLineCold)->Apply(sizes);
BENCHMARK(BM_SentenceCold)->Apply(sizes);

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // Runs after QApplication is built, because Qt's font handling needs the application object.
    installFonts();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
