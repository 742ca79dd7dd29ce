#pragma once

#include <QBuffer>
#include <stop_token>

namespace Glimmerwick {

// Bytes in memory read as a device, which runs dry once a stop is asked for: a decoder
// reading them then comes to its end at once, and what it made is thrown away.
class StoppableBuffer final : public QBuffer {
public:
    StoppableBuffer(const QByteArray& bytes, std::stop_token stop);

protected:
    qint64 readData(char* data, qint64 length) override;

private:
    std::stop_token m_stop;
};

} // namespace Glimmerwick
