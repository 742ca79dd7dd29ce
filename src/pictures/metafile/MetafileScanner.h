#pragma once

#include <QByteArray>
#include <QRect>

#include <cstdint>

namespace Glimmerwick::Wmf {

// What one metafile may ask for. Real drawings stay far below each of these; past them the
// time or memory that playing and drawing it takes grows beyond what a show can wait for.
struct Budget {
    std::int64_t records = 300000;
    std::int64_t pointsPerRecord = 32767;
    std::int64_t points = 1000000;
    int saveDepth = 1000;
    int textLength = 8192;
    std::int64_t textCharacters = 400000;
    // Records, points and characters together, each weighed by what it costs to draw.
    std::int64_t drawCost = 2000000;
    // Each object made takes the lowest free slot of the object table: the slots passed over
    // to find it, in all, as a table searched from its start would pass them.
    std::int64_t objectSearch = 20000000;
    // Records that change the clipping region, each of which costs more as the region grows.
    std::int64_t clipChanges = 10000;
};

// The records walked once before they are played.
struct Scan {
    enum class Result { Fine, Damaged, TooComplex };
    Result result = Result::Damaged;
    bool placeable = false;
    QRect frame;             // placeable: the header's frame, in its units
    int unitsPerInch = 0;
    int objects = 0;         // slots in the object table
    // Where the records start, and where the end record ends.
    qsizetype recordsAt = 0;
    qsizetype recordsEnd = 0;
    std::int64_t points = 0;
};

Scan scanMetafile(const QByteArray& bytes, const Budget& budget = Budget());

// Whether the bytes begin like a placeable or plain metafile.
bool looksLikeMetafile(const QByteArray& head);

} // namespace Glimmerwick::Wmf
