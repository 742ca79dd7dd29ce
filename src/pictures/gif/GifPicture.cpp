#include "pictures/gif/GifPicture.h"

#include "pictures/PictureFile.h"

#include <QImageReader>
#include <QtEndian>

#include <array>

namespace Glimmerwick {

namespace {

// The file's bytes one at a time, with the offset of the last one read.
class Bytes {
public:
    explicit Bytes(QIODevice& device) : m_device(device) {}

    bool next(quint8& byte)
    {
        if (m_at == m_buffer.size()) {
            m_start += m_buffer.size();
            m_buffer = m_device.read(64 * 1024);
            m_at = 0;
            if (m_buffer.isEmpty())
                return false;
        }
        byte = quint8(m_buffer[m_at++]);
        return true;
    }
    bool skip(qint64 count)
    {
        for (quint8 byte = 0; count > 0; --count)
            if (!next(byte))
                return false;
        return true;
    }
    qint64 offset() const { return m_start + m_at - 1; }

private:
    QIODevice& m_device;
    QByteArray m_buffer;
    qsizetype m_at = 0;
    qint64 m_start = 0;
};

// How far Qt's reader gets through one frame's codes: their table as it grows, without the
// pixels. Each code is checked as the reader checks it, and a code that it cannot follow
// stops it.
class Codes {
public:
    // False when the reader stops at the code size itself.
    bool begin(int codeSize)
    {
        if (codeSize > MaxBits)
            return false;
        m_rootBits = codeSize;
        m_clear = 1 << codeSize;
        for (int i = 0; i < m_clear; ++i)
            m_prefix[size_t(i)] = 0;
        reset();
        return true;
    }
    // False when the reader stops within this byte.
    bool feed(quint8 byte)
    {
        if (m_ended)
            return true;
        m_held |= int(byte) << m_bits;
        m_bits += 8;
        while (m_bits >= m_codeBits && !m_ended) {
            const int code = m_held & ((1 << m_codeBits) - 1);
            m_bits -= m_codeBits;
            m_held >>= m_codeBits;
            if (!take(code))
                return false;
        }
        return true;
    }

private:
    static constexpr int MaxBits = 12;
    static constexpr int TableSize = 1 << MaxBits;
    // The reader's stack of pixels waiting to be drawn for one code.
    static constexpr int StackSize = TableSize * 2;

    void reset()
    {
        m_codeBits = m_rootBits + 1;
        m_limit = 2 * m_clear;
        m_next = m_clear + 2;
    }
    bool take(int code)
    {
        if (code == m_clear) {
            if (!m_needFirst)
                reset();
            m_needFirst = true;
            return true;
        }
        if (code == m_clear + 1) {
            m_ended = true;  // what follows the end code is not read
            return true;
        }
        if (m_needFirst) {
            m_previous = code;
            m_needFirst = false;
            return true;
        }
        const int incoming = code;
        int depth = 0;
        if (code >= m_next) {
            ++depth;
            code = m_previous;
        }
        while (code >= m_clear + 2) {
            if (code >= m_next || code == m_prefix[size_t(code)] || ++depth >= StackSize)
                return false;
            code = m_prefix[size_t(code)];
        }
        if (code < 0)
            return false;
        if (m_next < TableSize) {
            m_prefix[size_t(m_next)] = qint16(m_previous);
            ++m_next;
            if (m_next >= m_limit && m_limit < TableSize) {
                m_limit *= 2;
                ++m_codeBits;
            }
        }
        m_previous = incoming;
        return true;
    }

    std::array<qint16, TableSize> m_prefix {};
    int m_rootBits = 0;
    int m_clear = 0;
    int m_codeBits = 0;
    int m_limit = 0;
    int m_next = 0;
    int m_previous = 0;
    bool m_needFirst = true;
    bool m_ended = false;
    int m_bits = 0;
    int m_held = 0;
};

bool skipSubBlocks(Bytes& bytes)
{
    for (quint8 length = 0;;) {
        if (!bytes.next(length))
            return false;
        if (length == 0)
            return true;
        if (!bytes.skip(length))
            return false;
    }
}

qint64 colourTableBytes(quint8 flags)
{
    return (flags & 0x80) ? qint64(3) << ((flags & 7) + 1) : 0;
}

// Qt's reader takes the file in pieces of this size, and draws what it has of a frame whose
// codes go wrong only when that happens in the last piece.
constexpr qint64 ReaderPiece = 4096;

bool readHeader(Bytes& bytes)
{
    std::array<quint8, 13> header {};
    for (quint8& byte : header)
        if (!bytes.next(byte))
            return false;
    return bytes.skip(colourTableBytes(header[10]));
}

// Reads up to the first image descriptor and its colour table; false at anything else
// before it. `asReader`: extensions are read as Qt's reader reads them.
bool toFirstPicture(Bytes& bytes, bool asReader)
{
    for (quint8 introducer = 0;;) {
        if (!bytes.next(introducer))
            return false;
        if (introducer == 0x2C)
            break;
        if (introducer != 0x21)
            return false;  // the trailer or a stray byte, before any picture
        quint8 label = 0;
        if (!bytes.next(label))
            return false;
        // The reader takes the first block of these two whole, even an empty one.
        quint8 first = 0;
        if (asReader && (label == 0xF9 || label == 0xFF) && (!bytes.next(first) || !bytes.skip(first)))
            return false;
        if (!skipSubBlocks(bytes))
            return false;
    }
    std::array<quint8, 9> descriptor {};
    for (quint8& byte : descriptor)
        if (!bytes.next(byte))
            return false;
    return bytes.skip(colourTableBytes(descriptor[8]));
}

// Whether the blocks run to the end of the first picture's data.
bool blocksComplete(QIODevice& device)
{
    Bytes bytes(device);
    return readHeader(bytes) && toFirstPicture(bytes, false) && bytes.skip(1) && skipSubBlocks(bytes);
}

// Whether Qt's reader gives an image for the first picture, whole or in part.
bool readerDrawsFirstFrame(QIODevice& device)
{
    const qint64 fileSize = device.size();
    Bytes bytes(device);
    quint8 codeSize = 0;
    if (!readHeader(bytes) || !toFirstPicture(bytes, true) || !bytes.next(codeSize))
        return false;
    Codes codes;
    if (!codes.begin(codeSize))
        return false;
    bool drawnAny = false;  // a byte of codes taken in whole: what it has so far is drawn
    for (quint8 length = 0;;) {
        if (!bytes.next(length))
            return drawnAny;
        if (length == 0)
            return true;
        for (int left = length; left > 0; --left) {
            quint8 byte = 0;
            if (!bytes.next(byte))
                return drawnAny;
            if (!codes.feed(byte))
                return drawnAny && (bytes.offset() / ReaderPiece + 1) * ReaderPiece >= fileSize;
            drawnAny = true;
        }
    }
}

} // namespace

GifPicture::GifPicture(QString path, QSize size)
    : m_path(std::move(path)), m_size(size)
{
}

bool GifPicture::recognises(const QByteArray& head)
{
    return head.startsWith("GIF87a") || head.startsWith("GIF89a");
}

bool GifPicture::firstFrameReads(QIODevice& device)
{
    return device.seek(0) && blocksComplete(device) && device.seek(0) && readerDrawsFirstFrame(device);
}

Result<PictureSource> GifPicture::load(QIODevice& bytes, const QString& path)
{
    const QByteArray head = bytes.peek(10);
    const QSize claimed = head.size() >= 10 ? QSize(qFromLittleEndian<quint16>(head.constData() + 6), qFromLittleEndian<quint16>(head.constData() + 8))
                                            : QSize();
    if (claimed.isEmpty())
        return failed(PictureFile::damaged(path));
    const qint64 pixels = qint64(claimed.width()) * claimed.height();
    if (pixels > PictureFile::MaxDecodedPixels)
        return failed(PictureFile::tooLarge(path, claimed));
    if (!firstFrameReads(bytes))
        return failed(PictureFile::damaged(path));
    // What the reader will need at each rendering.
    if (!PictureFile::memoryAvailable(pixels * 4))
        return failed(PictureFile::outOfMemory(path));
    return PictureSource(new GifPicture(path, claimed));
}

Result<QImage> GifPicture::render(QIODevice& bytes, const QSize& size) const
{
    QImageReader reader(&bytes, "gif");
    return drawn(reader.read(), m_size, size, m_path);
}

} // namespace Glimmerwick
