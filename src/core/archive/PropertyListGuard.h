#pragma once

// Internal to the codec: checks run on untrusted bytes before libplist
// parses them. libplist expands every reference of a binary property list
// into a copy of the referenced object and parses nested containers
// recursively, so a small file could make it build billions of nodes or run
// out of stack. These checks only walk the container structure; all values
// are still parsed by libplist.

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace tq::archive::detail {

struct PropertyListShape {
    bool ok = false;
    bool limitExceeded = false; // structurally sound but too big or too deep
    QString problem;
    std::uint64_t nodes = 0; // nodes libplist would build
    int depth = 0;           // deepest container nesting
};

// For data that starts with "bplist00". maxNodes is at most 2^32 - 2.
PropertyListShape checkBinaryPropertyList(const QByteArray &data, std::uint64_t maxNodes, int maxDepth);
// For anything else (parsed as XML): nesting of <array> and <dict>.
PropertyListShape checkXmlPropertyList(const QByteArray &data, int maxDepth);

} // namespace tq::archive::detail
