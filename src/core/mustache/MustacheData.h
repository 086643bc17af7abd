#pragma once

#include "mustache/MustacheValue.h"

#include <QStringView>

namespace tq {

// Data that a template reads through lookups: the renderer asks for what its
// tags name, and nothing has to be built beforehand or freed afterwards. A
// tree of MustacheValues is one such data (MustacheValueData); a large
// document can answer straight from its own objects.
//
// A node is one place in the data: a map, a list or a plain value. What
// its three fields hold is up to the data; the renderer only passes nodes
// back. Nodes stay valid for the whole rendering. A data object may keep
// caches and serves one rendering at a time.
class MustacheData
{
public:
    struct Node {
        const void *pointer = nullptr;
        int role = 0;
        int index = 0;
    };

    enum class Shape : quint8 { Value, List, Map };

    virtual ~MustacheData();

    // The map the rendering starts from.
    virtual Node root() const = 0;

    // The data's own number for a key, asked once per rendering for each
    // name the template's tags use; find() receives it with the key. -1 when
    // no map of the data ever holds the key: it is then not looked up here.
    virtual int keyId(QStringView key) const = 0;

    // The value under a key of a map node; false for a missing key and for
    // a node that is not a map.
    virtual bool find(Node map, int keyId, QStringView key, Node *found) const = 0;

    virtual Shape shape(Node node) const = 0;

    // The value of a Value node (a scalar, a text or a filter); maps and
    // lists may give null.
    virtual MustacheValue value(Node node) const = 0;

    // Walks a list node: `position` starts at 0 and is advanced by the data;
    // sets *item and returns true while there is a next item.
    virtual bool next(Node list, qsizetype &position, Node *item) const = 0;
};

} // namespace tq
