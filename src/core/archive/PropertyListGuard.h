#pragma once

// Internal to the codec: the limits untrusted property lists are read
// within. A binary property list may reference one object many times, so a
// small file could stand for billions of values or one long string copied
// a million times. Binary lists are read in place by BinaryPlistReader,
// within what the archive reader may allocate for the values they stand
// for (readBudget). XML lists are parsed by libplist, which builds every
// node and parses nested containers recursively; they are checked here
// before it parses them (parseBudget).

#include "archive/ArchiveLimits.h"
#include "archive/BinaryPlistReader.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace tq::archive::detail {

struct PropertyListShape {
    bool ok = false;
    bool limitExceeded = false; // structurally sound but too big or too deep
    QString problem;
    std::uint64_t nodes = 0; // nodes of the expanded tree
    std::uint64_t bytes = 0; // heap bytes reading them may take (an upper estimate)
    int depth = 0;           // deepest container nesting
};

// The most heap libplist's parse of an XML list of `size` bytes may take: a
// generous multiple of the file size (real documents need about a third of
// it), never more than 1 GiB.
std::uint64_t parseBudget(std::uint64_t size);

// The most heap the archive reader may take for the values of a binary list
// of `size` bytes: with the standard limits 8 MiB plus 16 times the size.
// Documents the application writes need two to three times their size,
// whatever it is; a list that references the same objects over and over
// needs far more.
std::uint64_t readBudget(std::uint64_t size, const ArchiveLimits &limits = ArchiveLimits());

// The limits a binary property list of `size` bytes is read with: a
// generous multiple of the file size in nodes of the expanded tree (every
// node stems from at least one reference in the file, except where
// references share a container), readBudget(size) and the list depth
// (containers of a keyed archive nest only a few levels deep in the list
// itself; objects nest through UIDs, which the reader limits separately).
BinaryPlistReader::Limits binaryListLimits(std::uint64_t size, const ArchiveLimits &limits = ArchiveLimits());

// For data that starts with "bplist00": the checks BinaryPlistReader::open()
// makes. maxNodes is at most 2^32 - 2. Every reference counts the whole
// referenced object again, strings and data included, since the archive
// reader may make a value of it once per reference.
PropertyListShape checkBinaryPropertyList(const QByteArray &data, std::uint64_t maxNodes, std::uint64_t maxBytes,
                                          int maxDepth);
// For anything else (parsed as XML): nesting of <array> and <dict>, and the
// bytes counted from the tags (an XML property list shares nothing).
PropertyListShape checkXmlPropertyList(const QByteArray &data, std::uint64_t maxBytes, int maxDepth);

} // namespace tq::archive::detail
