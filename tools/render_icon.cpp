// Writes the program's icon for an icon theme: render_icon FOLDER SIZE...
// Each size goes to FOLDER/SIZExSIZE/apps/glimmerwick.png.
#include "shell/AppIcon.h"

#include <QDir>
#include <QImage>
#include <cstdio>

int main(int argc, char* argv[])
{
    // At least one size must follow the folder. Bad arguments exit with 2, a failed write with 1.
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s FOLDER SIZE...\n", argv[0]);
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    for (int i = 2; i < argc; ++i) {
        bool ok = false;
        const int size = QString::fromLatin1(argv[i]).toInt(&ok);
        // Rejects text such as "48x" as well as zero and negatives. Icons for sizes listed earlier
        // are already written by then.
        if (!ok || size < 1) {
            std::fprintf(stderr, "not a size: %s\n", argv[i]);
            return 2;
        }
        const QString dir = QStringLiteral("%1x%1/apps").arg(size);
        const QString path = folder.filePath(dir + QStringLiteral("/glimmerwick.png"));
        // The folder is created first because save() does not make missing directories.
        if (!folder.mkpath(dir) || !Glimmerwick::drawAppIcon(size).save(path, "PNG")) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}
