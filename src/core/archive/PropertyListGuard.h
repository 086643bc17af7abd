#pragma once

// Internal to the codec: the limits untrusted property lists are read
// within. libplist expands every reference of a binary property list into a
// copy of the referenced object and parses nested containers recursively,
// so a small file could make it build billions of nodes, copy one long
// string a million times or run out of stack. Binary lists are read in
// place by BinaryPlistReader, whose limits are still those of the tree
// libplist would build, so that a file refused once stays refused; XML
// lists are checked here before libplist parses them.

#include "archive/BinaryPlistReader.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace tq::archive::detail {

struct PropertyListShape {
    bool ok = false;
    bool limitExceeded = false; // structurally sound but too big or too deep
    QString problem;
    std::uint64_t nodes = 0; // nodes libplist would build
    std::uint64_t bytes = 0; // heap bytes libplist would allocate for them (an upper estimate)
    int depth = 0;           // deepest container nesting
};

// The most heap a parse of `size` bytes may take: a generous multiple of
// the file size (real documents need about a third of it), never more than
// 1 GiB.
std::uint64_t parseBudget(std::uint64_t size);

// Containers of a keyed archive nest only a few levels deep in the property
// list itself; objects nest through UIDs, which the reader limits separately.
constexpr int kMaxPropertyListDepth = 64;

// The limits a binary property list of `size` bytes is read with: a
// generous multiple of the file size in nodes (every node libplist builds
// stems from at least one reference in the file, except where references
// share a container), never more than fits in memory, parseBudget(size) and
// kMaxPropertyListDepth.
BinaryPlistReader::Limits binaryListLimits(std::uint64_t size);

// For data that starts with "bplist00": the checks BinaryPlistReader::open()
// makes. maxNodes is at most 2^32 - 2. Every reference counts the whole
// referenced object again, strings and data included, since libplist copies
// it once per reference.
PropertyListShape checkBinaryPropertyList(const QByteArray &data, std::uint64_t maxNodes, std::uint64_t maxBytes,
                                          int maxDepth);
// For anything else (parsed as XML): nesting of <array> and <dict>, and the
// bytes counted from the tags (an XML property list shares nothing).
PropertyListShape checkXmlPropertyList(const QByteArray &data, std::uint64_t maxBytes, int maxDepth);

} // namespace tq::archive::detail
