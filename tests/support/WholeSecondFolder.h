#pragma once

#include <QString>
#include <QTemporaryDir>

namespace Glimmerwick::Testing {

// A small file system of its own whose file times are whole seconds, as on ext4 made with
// 128-byte inodes: mounted for the object's life from an image in a temporary folder. It
// needs root and loop devices; isMounted() says whether it could be had.
class WholeSecondFolder {
public:
    WholeSecondFolder();
    ~WholeSecondFolder();
    WholeSecondFolder(const WholeSecondFolder&) = delete;
    WholeSecondFolder& operator=(const WholeSecondFolder&) = delete;

    bool isMounted() const { return m_mounted; }
    // Why it could not be mounted.
    const QString& failure() const { return m_failure; }
    QString path() const;

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
    QString m_failure;
};

} // namespace Glimmerwick::Testing
