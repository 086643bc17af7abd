/*
 * Serves a tree of MustacheValue as MustacheData: each node wraps a pointer to one value, shape()
 * and value() read that value, find() looks a key up in a map node, and next() steps through a
 * list node with a position the caller keeps.
 */
#include "mustache/MustacheValueData.h"

namespace tq {

int MustacheValueData::keyId(QStringView) const
{
    // Each call adds a hint slot starting at 0 and returns its index, so ids run 0, 1, 2 in call
    // order, and a key asked for twice gets two ids.
    m_hints.push_back(0);
    return int(m_hints.size()) - 1;
}

bool MustacheValueData::find(Node map, int keyId, QStringView key, Node *found) const
{
    const MustacheMap *m = valueOf(map).map();
    if (!m)
        return false;
    // The hint is where this key id was found last; indexOf is given it as the start, and it moves
    // only when the key is found.
    qsizetype &hint = m_hints[size_t(keyId)];
    const qsizetype index = m->indexOf(key, hint);
    if (index < 0)
        return false;
    hint = index;
    *found = nodeOf(m->at(index).second);
    return true;
}

MustacheData::Shape MustacheValueData::shape(Node node) const
{
    switch (valueOf(node).type()) {
    case MustacheValue::Type::List:
        return Shape::List;
    case MustacheValue::Type::Map:
        return Shape::Map;
    default:
        return Shape::Value;
    }
}

MustacheValue MustacheValueData::value(Node node) const
{
    return valueOf(node);
}

bool MustacheValueData::next(Node list, qsizetype &position, Node *item) const
{
    const MustacheValue::List *items = valueOf(list).list();
    if (!items || position >= qsizetype(items->size()))
        return false;
    *item = nodeOf((*items)[size_t(position++)]);
    return true;
}

} // namespace tq
