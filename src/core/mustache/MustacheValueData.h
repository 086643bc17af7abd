#pragma once

#include "mustache/MustacheData.h"
#include "mustache/MustacheValue.h"

#include <vector>

namespace tq {

// A tree of MustacheValues read as MustacheData. Its nodes point at values
// of the tree, which must outlive the rendering. Each key id holds where the
// key was found last: maps of one kind share their key order, so that is
// the first place to look the next time.
class MustacheValueData final : public MustacheData
{
public:
    explicit MustacheValueData(const MustacheValue &root) : m_root(root) {}

    // The node of a value of the tree (or of any value that lives long
    // enough).
    static Node nodeOf(const MustacheValue &value) { return {&value, 0, 0}; }
    static const MustacheValue &valueOf(Node node) { return *static_cast<const MustacheValue *>(node.pointer); }

    Node root() const override { return nodeOf(m_root); }
    int keyId(QStringView key) const override;
    bool find(Node map, int keyId, QStringView key, Node *found) const override;
    Shape shape(Node node) const override;
    MustacheValue value(Node node) const override;
    bool next(Node list, qsizetype &position, Node *item) const override;

private:
    const MustacheValue &m_root;
    mutable std::vector<qsizetype> m_hints; // by key id
};

} // namespace tq
