#pragma once

#include <QString>
#include <QStringList>

namespace Glimmerwick {

class Wildcards;

// The path made absolute against the current folder, and cleaned.
QString absoluteFolderPath(const QString& path);
// The path of an entry of a folder.
QString childPath(const QString& folder, const QString& name);
// The folder that holds an absolute, clean path; "/" for "/" itself.
QString parentPath(const QString& path);

// The visible entries of one folder, sorted by name: its subfolders, or its files whose names
// match a pattern. Hidden entries (names starting with a dot) are left out. All or nothing: a
// folder that cannot be read to its end throws a RuntimeError.
QStringList readSubfolders(const QString& path);
QStringList readFiles(const QString& path, const Wildcards& pattern);

} // namespace Glimmerwick
