#include "support/WholeSecondFolder.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <unistd.h>

namespace Glimmerwick::Testing {

namespace {

// Runs a command to its end; empty when it worked, else what it said.
QString run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return program + QStringLiteral(": ") + QString::fromLocal8Bit(process.readAll()).trimmed() + process.errorString();
    return QString();
}

} // namespace

WholeSecondFolder::WholeSecondFolder()
{
    if (::geteuid() != 0) {
        m_failure = QStringLiteral("mounting a file system needs root");
        return;
    }
    const QString image = m_dir.filePath(QStringLiteral("whole-seconds.img"));
    QFile file(image);
    if (!file.open(QIODevice::WriteOnly) || !file.resize(16 << 20)) {
        m_failure = QStringLiteral("cannot make the image");
        return;
    }
    file.close();
    QDir(m_dir.path()).mkdir(QStringLiteral("mounted"));
    m_failure = run(QStringLiteral("mkfs.ext4"), {QStringLiteral("-q"), QStringLiteral("-F"), QStringLiteral("-I"), QStringLiteral("128"), image});
    if (m_failure.isEmpty())
        m_failure = run(QStringLiteral("mount"), {QStringLiteral("-o"), QStringLiteral("loop"), image, path()});
    m_mounted = m_failure.isEmpty();
}

WholeSecondFolder::~WholeSecondFolder()
{
    if (m_mounted && !run(QStringLiteral("umount"), {path()}).isEmpty())
        run(QStringLiteral("umount"), {QStringLiteral("-l"), path()});
}

QString WholeSecondFolder::path() const
{
    return m_dir.filePath(QStringLiteral("mounted"));
}

} // namespace Glimmerwick::Testing
