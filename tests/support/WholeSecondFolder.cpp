/*
 * Makes an ext4 image in a temporary folder and mounts it through the system's own commands, so
 * tests can work with whole-second file times. Formatting and mounting each wait for the step
 * before to succeed; a failure is kept as text, and m_mounted tells the destructor whether there
 * is anything to unmount.
 */
#include "support/WholeSecondFolder.h"

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <vector>

#include <unistd.h>

extern char** environ;

namespace Glimmerwick::Testing {

namespace {

// Runs a command to its end, its output to nowhere; empty when it worked. Spawned rather
// than forked: a test may have threads running already.
QString run(const QString& program, const QStringList& arguments)
{
    QList<QByteArray> words{QFile::encodeName(program)};
    for (const QString& argument : arguments)
        words << QFile::encodeName(argument);
    // These pointers lead into the buffers of words, which must stay unchanged until the spawn;
    // the array must end with a null.
    std::vector<char*> argv;
    for (QByteArray& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    const int started = ::posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    // posix_spawnp returns its error instead of setting errno, and waitpid is tried only for a
    // child that started. Death by a signal counts as failure too.
    if (started != 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return program + QStringLiteral(" failed");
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
    // Runs before m_dir is destroyed, whose clean-up would otherwise reach into the mounted file
    // system. If that is busy, -l detaches it now and finishes later.
    if (m_mounted && !run(QStringLiteral("umount"), {path()}).isEmpty())
        run(QStringLiteral("umount"), {QStringLiteral("-l"), path()});
}

QString WholeSecondFolder::path() const
{
    return m_dir.filePath(QStringLiteral("mounted"));
}

} // namespace Glimmerwick::Testing
