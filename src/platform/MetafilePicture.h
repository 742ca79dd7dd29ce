#pragma once

#include "platform/Picture.h"
#include "platform/WmfPlayer.h"

#include <QByteArray>
#include <QImage>
#include <QRectF>
#include <QSize>
#include <QString>
#include <memory>
#include <vector>

namespace Glimmerwick {

// A Windows metafile, played once through libwmf when loaded and drawn as antialiased
// vectors at whatever size it is shown.
class MetafilePicture final : public Picture::Source {
public:
    // Returns null with `problem` set ("damaged", "too large") when the bytes hold no
    // metafile that can be drawn.
    static std::shared_ptr<const MetafilePicture> fromBytes(const QByteArray& bytes, QString& problem, bool& tooLarge);

    QSize size() const override { return m_size; }
    Result<QImage> render(const QSize& size) const override;

    // Whether the bytes begin like a placeable or plain metafile.
    static bool looksLikeMetafile(const QByteArray& head);

private:
    MetafilePicture() = default;

    Wmf::Drawing m_drawing;
    std::vector<QImage> m_bitmaps;
    QRectF m_frame;  // device units
    QSize m_size;
};

} // namespace Glimmerwick
