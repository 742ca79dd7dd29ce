#pragma once

#include "pictures/metafile/MetafileDrawing.h"

#include <QRect>
#include <QString>

#include <set>
#include <vector>

namespace Glimmerwick::Wmf {

struct Font {
    QString face;
    int height = 0;  // logical units; negative for the characters' height
    int weight = 400;
    bool italic = false, underline = false, strikeOut = false;
    int escapement = 0;
    int charset = 0;
    int pitchAndFamily = 0;
};

struct Object {
    enum class Kind { Empty, Pen, Brush, Font, Region, Other };
    Kind kind = Kind::Empty;
    Pen pen;  // width in logical units
    Brush brush;
    Font font;
    std::vector<QRect> region;  // logical units
};

// The objects a metafile makes, in as many slots as its header asks for.
class ObjectTable {
public:
    explicit ObjectTable(int size);

    // Each object takes the lowest free slot; one made when the table is full is lost, as
    // the device loses it.
    void create(Object object);
    // A slot past the table, or one already free, is not an object: nothing to delete.
    void remove(int index);
    // The object in slot `index`, empty or not; none past the table.
    const Object* at(int index) const;
    // The object in slot `index` when it is of `kind`.
    const Object* find(int index, Object::Kind kind) const;

private:
    std::vector<Object> m_objects;
    std::set<int> m_free;
};

} // namespace Glimmerwick::Wmf
