// Loads one picture and draws it at the show's size, as the still show does, and prints the
// wall time to the picture or the message, and the peak resident memory, in MB:
//     ms peak_MB base_MB shown|refused [message]
#include "pictures/MemoryLimits.h"
#include "pictures/Picture.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>

#include <cstdio>
#include <fstream>
#include <string>

namespace {

long statusKilobytes(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string key = std::string(field) + ":";
    while (std::getline(status, line))
        if (line.rfind(key, 0) == 0)
            return std::stol(line.substr(key.size()));
    return -1;
}

} // namespace

int main(int argc, char** argv)
{
    using namespace Glimmerwick;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    limitMemoryUse();
    if (argc != 2) {
        std::fprintf(stderr, "usage: picture_probe FILE\n");
        return 2;
    }
    const long base = statusKilobytes("VmHWM");
    QElapsedTimer timer;
    timer.start();
    QString outcome;
    if (const Result<Picture> loaded = loadPicture(QString::fromLocal8Bit(argv[1]))) {
        const Result<QImage> shown = loaded.value().render(QSize(801, 601));
        outcome = !shown || shown.value().isNull() ? QStringLiteral("blank") : QStringLiteral("shown");
    } else {
        outcome = QStringLiteral("refused: ") + loaded.error();
    }
    const qint64 ms = timer.elapsed();
    std::printf("%lld %.1f %.1f %s\n", static_cast<long long>(ms), double(statusKilobytes("VmHWM")) / 1024, double(base) / 1024,
                qPrintable(outcome));
    return 0;
}
