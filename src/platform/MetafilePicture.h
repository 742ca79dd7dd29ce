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
    enum class Problem { None, Damaged, TooLarge, TooComplex };
    // Returns null with `problem` set when the bytes hold no metafile that can be drawn, or
    // one that asks for more than a picture may.
    static std::shared_ptr<const MetafilePicture> fromBytes(QByteArray bytes, Problem& problem);

    QSize size() const override { return m_size; }
    QImage render(const QSize& size) const override;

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
