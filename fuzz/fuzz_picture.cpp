// Feeds arbitrary bytes to the picture loader as a file, and draws what loads.
#include "pictures/Picture.h"

#include <QByteArray>
#include <QFile>
#include <QGuiApplication>
#include <QString>

#include <cstdint>
#include <cstdlib>
#include <unistd.h>

namespace {

QString inputPath;

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QGuiApplication app(*argc, *argv);
    // The decoders' warnings about bad data would drown the fuzzer's own output.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    const char* dir = getenv("TMPDIR");
    inputPath = QStringLiteral("%1/glimmerwick-fuzz-%2.pic").arg(QString::fromLocal8Bit(dir ? dir : "/tmp"), QString::number(getpid()));
    std::atexit([] { QFile::remove(inputPath); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    {
        QFile file(inputPath);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    if (const auto loaded = Glimmerwick::loadPicture(inputPath)) {
        (void)loaded.value().size();
        (void)loaded.value().render(QSize(67, 41));
    }
    return 0;
}
