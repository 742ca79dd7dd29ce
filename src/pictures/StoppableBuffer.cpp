/*
 * Serves bytes from memory, looking at the stop token in each readData() and giving -1 once a stop
 * is requested.
 */
#include "pictures/StoppableBuffer.h"

namespace Glimmerwick {

StoppableBuffer::StoppableBuffer(const QByteArray& bytes, std::stop_token stop)
    : m_stop(std::move(stop))
{
    setData(bytes);
    open(QIODevice::ReadOnly);
}

qint64 StoppableBuffer::readData(char* data, qint64 length)
{
    if (m_stop.stop_requested())
        return -1;
    return QBuffer::readData(data, length);
}

} // namespace Glimmerwick
