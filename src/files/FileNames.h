#pragma once

#include <QByteArray>
#include <QString>

class QFile;

namespace Glimmerwick {

// File names are bytes to the system. A name that is valid UTF-8 decodes as usual; every
// other byte is kept as the lone surrogate U+DC80 + (byte - 0x80), so a listed name always
// leads back to the very file, also where Qt's own file classes would lose it.
QString decodeFileName(const QByteArray& bytes);
QByteArray encodeFileName(const QString& name);

// The name as a person reads it: each kept byte shows as U+FFFD.
QString displayFileName(const QString& name);

// Opens the file at a path made of decoded names for reading. Throws RuntimeError with the
// system's reason when it cannot be opened.
void openForReading(QFile& file, const QString& path);

// The program's current folder, decoded.
QString currentFolder();

} // namespace Glimmerwick
