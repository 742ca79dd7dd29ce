#pragma once

#include "pictures/metafile/MetafileDrawing.h"
#include "pictures/Picture.h"

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QRectF>
#include <QSize>
#include <QString>
#include <memory>
#include <vector>

namespace Glimmerwick {

// A Windows metafile, played once by the program's own player when loaded and drawn as
// antialiased vectors at whatever size it is shown.
class MetafilePicture final : public Picture::Source {
public:
    // A file larger than this is not read.
    static constexpr qint64 MaxBytes = 64LL * 1024 * 1024;

    // Whether the bytes begin like a placeable or plain metafile.
    static bool recognises(const QByteArray& head);
    // Scans the file against the budgets, then plays it: refused when it holds no metafile
    // that can be drawn, or one that asks for more than a picture may.
    static Result<PictureSource> load(QIODevice& bytes, const QString& path);

    QSize size() const override { return m_size; }
    bool drawsFromBytes() const override { return false; }
    Result<QImage> render(QIODevice& bytes, const QSize& size) const override;

private:
    enum class Problem { Damaged, TooLarge, TooComplex };
    static Result<std::shared_ptr<MetafilePicture>, Problem> fromBytes(QByteArray bytes);

    MetafilePicture() = default;

    Wmf::Drawing m_drawing;
    std::vector<QImage> m_bitmaps;
    QRectF m_frame;  // device units
    QSize m_size;
    QString m_path;  // for what a rendering says
};

} // namespace Glimmerwick
