// Feeds arbitrary bytes to the picture loader as a file, and draws what loads. A JPEG is
// also decoded in stripes and on one thread, which must agree to the pixel.
#include "pictures/Picture.h"
#include "pictures/jpeg/JpegDecoder.h"

#include <QBuffer>

#include <QByteArray>
#include <QFile>
#include <QGuiApplication>
#include <QString>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {

QString inputPath;

Glimmerwick::Result<QImage, Glimmerwick::JpegFailure> decodedOn(const QByteArray& bytes, int threads)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return Glimmerwick::decodeJpeg(buffer, QSize(67, 41), threads);
}

void checkStripesAgree(const QByteArray& bytes)
{
    const auto whole = decodedOn(bytes, 1);
    const auto parts = decodedOn(bytes, 0);
    if (bool(whole) != bool(parts))
        std::abort();
    if (!whole)
        return;
    const QImage& a = whole.value();
    const QImage& b = parts.value();
    if (a.size() != b.size() || a.format() != b.format())
        std::abort();
    for (int y = 0; y < a.height(); ++y)
        if (std::memcmp(a.constScanLine(y), b.constScanLine(y), size_t(a.width()) * size_t(a.depth() / 8)) != 0)
            std::abort();
}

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
        // Only what the loader takes, which keeps to its limits.
        const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
        if (bytes.startsWith("\xFF\xD8"))
            checkStripesAgree(bytes);
    }
    return 0;
}
