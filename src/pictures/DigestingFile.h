#pragma once

#include "pictures/FileDigest.h"

#include <QIODevice>
#include <memory>

namespace Glimmerwick {

// An open file read as a device, which digests its bytes as they are read from its start
// onwards: a check that reads the file through it from the start pays for one pass, not two.
// Bytes read again after a seek back, or skipped, are taken at finish().
class DigestingFile final : public QIODevice {
public:
    // Reads through `descriptor`, which stays the caller's.
    explicit DigestingFile(int descriptor);
    ~DigestingFile() override;

    bool isSequential() const override { return false; }
    qint64 size() const override { return m_size; }

    // The digest of every byte of the file: those not yet read are read now. Invalid when
    // the file could not be read.
    FileDigest finish();

protected:
    qint64 readData(char* data, qint64 length) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    struct State;
    void take(const char* data, qint64 from, qint64 count);

    int m_descriptor;
    qint64 m_size = 0;
    qint64 m_digested = 0;  // the bytes from the start that the digest holds
    bool m_failed = false;
    std::unique_ptr<State> m_state;
};

} // namespace Glimmerwick
