#pragma once

#include "support/PictureFolder.h"

#include <QByteArray>
#include <QColor>
#include <QMetaType>
#include <QPointF>
#include <QSize>
#include <QString>
#include <QVector>

namespace Glimmerwick::Testing {

// A point given as a fraction of the shown size, and the colour expected there. An
// expected alpha of 0 means "transparent", whatever the colour.
struct Probe {
    QPointF at;
    QColor colour;
};
using Probes = QVector<Probe>;

inline constexpr QSize Quarter(64, 48);

// A picture folder whose files are named by number before their ending, so that every
// row of a table has a file of its own.
class NumberedFolder : public PictureFolder {
public:
    QString write(const QString& ending, const QByteArray& bytes) { return writeFile(QString::number(++m_files) + ending, bytes); }

private:
    int m_files = 0;
};

Probes quarterProbes(const QColor& topLeft = Qt::red, const QColor& topRight = Qt::green,
                     const QColor& bottomLeft = Qt::blue, const QColor& bottomRight = Qt::white);

bool near(const QColor& a, const QColor& b, int tolerance);

QByteArray truncated(const QByteArray& bytes, double fraction);

// The columns of a table of good files, and the check of one row: the file loads, has
// its own size, and drawn at the size shown has each probe's colour, to within the
// tolerance. The check reports through QtTest: call it last in a test.
void addDrawnColumns();
void checkDrawnRow();

// The columns of a table of bad files, and the check of one row: loading fails with a
// description that says the words and names the file.
void addRefusedColumns();
void checkRefusedRow();

} // namespace Glimmerwick::Testing

Q_DECLARE_METATYPE(Glimmerwick::Testing::Probes)
