#pragma once

#include <QColor>
#include <QSize>
#include <QString>

namespace Glimmerwick::Testing {

class PictureFolder;

// Ways a picture's file can change between two turns of a show.
enum class FileChange {
    Unchanged,
    Rewritten,       // another picture written into the same file, same size, same modification time
    Replaced,        // another file renamed over it, same size, same modification time
    Touched,         // its modification time set to now; the same picture
    Removed,
    MadeFolder,
    MadeFifo,
    MadeUnreadable,  // mode 000
};

// Applies `change` to the picture `name` in `folder`; a picture put in its place is `size`
// pixels of `colour`.
void changeFile(PictureFolder& folder, const QString& name, FileChange change, const QSize& size, const QColor& colour);

// What the file's next load must show: the new colour, the old one, or nothing.
enum class Expected { NewPicture, SamePicture, Black };
Expected expectedAfter(FileChange change);

// Whether the change can be made and seen here: mode 000 keeps nothing from root.
bool changeApplies(FileChange change);

} // namespace Glimmerwick::Testing
