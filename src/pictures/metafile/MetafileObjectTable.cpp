/*
 * Keeps the numbers of the free slots in an ordered set beside the slots themselves, so the lowest
 * free slot is the set's first element. The two change together: create takes a number out as it
 * fills the slot, and remove puts it back as it empties it.
 */
#include "pictures/metafile/MetafileObjectTable.h"

namespace Glimmerwick::Wmf {

ObjectTable::ObjectTable(int size) : m_objects(size_t(size))
{
    // The numbers come in rising order, so the end is the right hint for each insertion.
    for (int i = 0; i < size; ++i)
        m_free.insert(m_free.end(), i);
}

void ObjectTable::create(Object object)
{
    if (m_free.empty())
        return;
    const int slot = *m_free.begin();
    m_free.erase(m_free.begin());
    m_objects[size_t(slot)] = std::move(object);
}

void ObjectTable::remove(int index)
{
    if (index >= 0 && index < int(m_objects.size()) && m_objects[size_t(index)].kind != Object::Kind::Empty) {
        m_objects[size_t(index)] = Object();
        m_free.insert(index);
    }
}

const Object* ObjectTable::at(int index) const
{
    if (index < 0 || index >= int(m_objects.size()))
        return nullptr;
    return &m_objects[size_t(index)];
}

const Object* ObjectTable::find(int index, Object::Kind kind) const
{
    const Object* object = at(index);
    return object && object->kind == kind ? object : nullptr;
}

} // namespace Glimmerwick::Wmf
