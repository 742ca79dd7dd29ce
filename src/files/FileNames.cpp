/*
 * Turns the system's file-name bytes into a QString and back without loss, and uses this to open
 * files and to read the current folder. Decoding tries a strict UTF-8 sequence at each position
 * and keeps a byte that starts none as a lone low surrogate, which encoding turns back into the
 * byte. Strictness makes this reversible: no valid sequence decodes to a lone surrogate, so a kept
 * byte cannot be mistaken for a character.
 */
#include "files/FileNames.h"

#include "files/RuntimeError.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace Glimmerwick {

namespace {

// The whole byte is added to this base: 0xE9 becomes U+DCE9. Bytes below 0x80 are valid by
// themselves and are never kept this way.
constexpr char16_t KeptByteBase = 0xDC00;

bool isContinuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

// Length of the valid UTF-8 sequence at bytes[i], or 0 when the byte there starts none.
// Overlong forms, surrogates and values past U+10FFFF are not valid.
int sequenceLength(const QByteArray& bytes, qsizetype i, char32_t& value)
{
    const auto at = [&](qsizetype k) { return static_cast<unsigned char>(bytes[k]); };
    const unsigned char lead = at(i);
    int length = 0;
    // The least value that needs this length. The bytes C0 AF work out to 0x2F, below 0x80, and
    // are refused; accepted, they would encode back as a single "/" and name something else.
    char32_t min = 0;
    if (lead < 0x80) {
        value = lead;
        return 1;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2, value = lead & 0x1F, min = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, value = lead & 0x0F, min = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, value = lead & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the name counts as invalid, and this check keeps the loop
    // below within the bytes.
    if (i + length > bytes.size())
        return 0;
    for (int k = 1; k < length; ++k) {
        if (!isContinuation(at(i + k)))
            return 0;
        value = (value << 6) | (at(i + k) & 0x3F);
    }
    if (value < min || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return 0;
    return length;
}

bool isKeptByte(char16_t unit)
{
    return unit >= KeptByteBase + 0x80 && unit <= KeptByteBase + 0xFF;
}

void appendUtf8(QByteArray& out, char32_t value)
{
    // The counterpart of sequenceLength, with the same limits: U+00E9 gives C3 A9. A change to one
    // has to be made in the other, or names no longer come back as they were.
    if (value < 0x80) {
        out += char(value);
    } else if (value < 0x800) {
        out += char(0xC0 | (value >> 6));
        out += char(0x80 | (value & 0x3F));
    } else if (value < 0x10000) {
        out += char(0xE0 | (value >> 12));
        out += char(0x80 | ((value >> 6) & 0x3F));
        out += char(0x80 | (value & 0x3F));
    } else {
        out += char(0xF0 | (value >> 18));
        out += char(0x80 | ((value >> 12) & 0x3F));
        out += char(0x80 | ((value >> 6) & 0x3F));
        out += char(0x80 | (value & 0x3F));
    }
}

} // namespace

QString decodeFileName(const QByteArray& bytes)
{
    QString name;
    name.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size();) {
        char32_t value = 0;
        const int length = sequenceLength(bytes, i, value);
        if (length == 0) {
            name += QChar(char16_t(KeptByteBase + static_cast<unsigned char>(bytes[i])));
            // Only the one byte is passed over, so what follows gets its own try: E9 2E 62 decodes
            // to U+DCE9, then ".b".
            ++i;
            continue;
        }
        if (value < 0x10000) {
            name += QChar(char16_t(value));
        } else {
            name += QChar(QChar::highSurrogate(value));
            name += QChar(QChar::lowSurrogate(value));
        }
        i += length;
    }
    return name;
}

QByteArray encodeFileName(const QString& name)
{
    QByteArray bytes;
    bytes.reserve(name.size());
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t unit = name[i].unicode();
        // Pairs have to be tested before kept bytes, since a pair's second half can lie in the
        // same range: U+1F480 is D83D DC80, and its DC80 alone would come out as the byte 0x80.
        if (QChar::isHighSurrogate(unit) && i + 1 < name.size() && QChar::isLowSurrogate(name[i + 1].unicode())) {
            appendUtf8(bytes, QChar::surrogateToUcs4(unit, name[i + 1].unicode()));
            ++i;
        } else if (isKeptByte(unit)) {
            bytes += char(unit - KeptByteBase);
        } else if (QChar::isSurrogate(unit)) {
            // decodeFileName makes no other lone surrogate; one from elsewhere has no UTF-8 form
            // and is replaced.
            appendUtf8(bytes, QChar::ReplacementCharacter);
        } else {
            appendUtf8(bytes, unit);
        }
    }
    return bytes;
}

QString displayFileName(const QString& name)
{
    if (std::none_of(name.cbegin(), name.cend(), [](QChar c) { return isKeptByte(c.unicode()); }))
        return name;
    QString shown = name;
    for (QChar& c : shown) {
        if (isKeptByte(c.unicode()))
            c = QChar::ReplacementCharacter;
    }
    return shown;
}

void openForReading(QFile& file, const QString& path)
{
    // The bytes go straight to the system, past Qt's own conversion of names. O_CLOEXEC keeps the
    // descriptor from programs started later.
    const int fd = ::open(encodeFileName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        throw RuntimeError(QStringLiteral("Cannot open %1: %2.")
                               .arg(QDir::toNativeSeparators(displayFileName(path)), qt_error_string(errno)));
    }
    // Once this succeeds the QFile owns the descriptor and closes it; if it fails, the descriptor
    // is still ours to close.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        throw RuntimeError(QStringLiteral("Cannot open %1: %2.")
                               .arg(QDir::toNativeSeparators(displayFileName(path)), file.errorString()));
    }
}

QString currentFolder()
{
    QByteArray buffer(4096, '\0');
    while (!::getcwd(buffer.data(), size_t(buffer.size()))) {
        // ERANGE means that the path did not fit, and the buffer doubles, 4096 to 8192 and so on.
        // Any other error would only repeat, so Qt's answer is taken.
        if (errno != ERANGE)
            return QDir::currentPath();
        buffer.resize(buffer.size() * 2);
    }
    // Reading from the plain pointer stops at the terminating zero, so the unused rest of the
    // buffer stays out of the name.
    return decodeFileName(QByteArray(buffer.constData()));
}

} // namespace Glimmerwick
