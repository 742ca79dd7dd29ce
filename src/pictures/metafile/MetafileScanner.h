#pragma once

#include <QByteArray>
#include <QRect>

#include <cstdint>
#include <vector>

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
    // libwmf looks for a free slot from the start of its object table at every object made:
    // the slots it passes over, in all.
    std::int64_t objectSearch = 20000000;
    // Records that change the clipping region, whose cost in libwmf grows with the region.
    std::int64_t clipChanges = 10000;
};

// The records walked once before libwmf sees them.
struct Scan {
    enum class Result { Fine, Damaged, TooComplex };
    Result result = Result::Damaged;
    // What libwmf plays: the records up to the end record, the header's counts set from
    // what was found, and for a placeable file the mapping a player sets up first.
    QByteArray playable;
    bool placeable = false;
    QRect frame;             // placeable: the header's frame, in its units
    int unitsPerInch = 0;
    // The height sign of each font in the order they are created: a negative height gives
    // the size of the characters, a positive one that of the cell.
    std::vector<bool> characterHeight;
    std::int64_t points = 0;
};

Scan scanMetafile(const QByteArray& bytes, const Budget& budget = Budget());

// Whether the bytes begin like a placeable or plain metafile.
bool looksLikeMetafile(const QByteArray& head);

} // namespace Glimmerwick::Wmf
