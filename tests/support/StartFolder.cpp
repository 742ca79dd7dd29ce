/*
 * Fills a temporary folder with two pictures and a subfolder holding a third, makes it the current
 * folder, and returns to the previous one before the pictures are removed.
 */
#include "support/StartFolder.h"

#include <QDir>

namespace Glimmerwick::Testing {

StartFolder::StartFolder() : m_previous(QDir::currentPath())
{
    pictures.writePicture(QStringLiteral("a.bmp"), {8, 8}, Qt::red);
    pictures.writePicture(QStringLiteral("b.bmp"), {8, 8}, Qt::green);
    pictures.makeFolder(QStringLiteral("Sub"));
    pictures.writePicture(QStringLiteral("Sub/c.bmp"), {8, 8}, Qt::blue);
    QDir::setCurrent(pictures.path());
}

StartFolder::~StartFolder()
{
    QDir::setCurrent(m_previous);
}

} // namespace Glimmerwick::Testing
