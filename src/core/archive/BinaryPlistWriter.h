#pragma once

// A linear-time writer of binary property lists ("bplist00") for libplist
// trees. libplist's own plist_to_bin slows down quadratically with the number
// of nodes, which makes saving large documents take tens of seconds. The
// archive writer does not go through libplist at all; both share the
// serializer of PlistTree and give the same bytes for the same tree.

#include <QByteArray>

#include <plist/plist.h>

namespace tq::archive {

// Serializes the tree under root. Equal strings (values and dictionary keys)
// are stored once; containers are never shared. Returns an empty array when
// root is null or the tree holds a node that has no binary form.
QByteArray writeBinaryPlist(plist_t root);

} // namespace tq::archive
