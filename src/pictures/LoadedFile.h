#pragma once

#include "pictures/FileDigest.h"
#include "pictures/Result.h"

#include <QByteArray>
#include <QString>
#include <memory>
#include <optional>

namespace Glimmerwick {

// The file a picture was loaded from, kept open: drawing reads it again through the very
// descriptor the load opened, never by its name, and only the bytes the load read will do.
class LoadedFile {
public:
    // Takes the descriptor over.
    LoadedFile(int descriptor, FileDigest digest);
    // The same, with the very bytes the load read and digested: drawing takes them and
    // reads nothing again.
    LoadedFile(int descriptor, FileDigest digest, QByteArray read);
    ~LoadedFile();
    LoadedFile(const LoadedFile&) = delete;
    LoadedFile& operator=(const LoadedFile&) = delete;

    // What the load read.
    const FileDigest& digest() const { return m_digest; }
    // The file's bytes as the load read them, or why not: they have changed since, or the
    // file can no longer be read. `path` names the file in the message.
    Result<QByteArray> bytes(const QString& path) const;

    // Every byte of the open file, from its start to its end as it is now; empty when it
    // cannot be read.
    static std::optional<QByteArray> readAll(int descriptor);

private:
    int m_descriptor;
    FileDigest m_digest;
    std::optional<QByteArray> m_read;
};

} // namespace Glimmerwick
