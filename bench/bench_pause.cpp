// Runs pause(0.01) a thousand times with no other events and reports the steps a second
// and the processor time the waiting took, as a share of the wall time.
#include "forms/Pause.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <chrono>
#include <ctime>

namespace {

double cpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

void BM_Pause1000Steps(benchmark::State& state)
{
    for (auto _ : state) {
        const auto wallStart = std::chrono::steady_clock::now();
        const double cpuStart = cpuSeconds();
        for (int step = 0; step < 1000; ++step)
            Glimmerwick::pause(0.01);
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
        const double cpu = cpuSeconds() - cpuStart;
        state.SetIterationTime(wall);
        state.counters["wall_s"] = wall;
        state.counters["steps_per_s"] = 1000.0 / wall;
        state.counters["cpu_percent"] = 100.0 * cpu / wall;
    }
}
BENCHMARK(BM_Pause1000Steps)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
