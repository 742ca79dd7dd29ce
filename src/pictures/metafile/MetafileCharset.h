#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

namespace Glimmerwick::MetafileCharset {

// The characters of a text record, from its bytes: by the symbol font's own table for
// Symbol, MT Extra and Wingdings, otherwise by the code page of the font's character set.
// `firstByte` gets, for each character, the index of its first byte (a character of an
// East Asian code page takes one or two).
QString decode(const QByteArray& bytes, int charset, const QString& face, std::vector<int>* firstByte = nullptr);

// Whether the face's bytes are read by a table of its own rather than by a code page.
bool hasOwnTable(int charset, const QString& face);

} // namespace Glimmerwick::MetafileCharset
