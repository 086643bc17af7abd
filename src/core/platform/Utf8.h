#pragma once

#include <QStringView>

namespace tq {

// Writes `text` in UTF-8 at `out`, byte for byte as QString::toUtf8() does
// (a surrogate without its pair becomes '?'), and returns the end of what it
// wrote: for writing into a buffer kept for the purpose, which toUtf8()
// cannot. `out` needs room for 3 bytes per code unit.
char *appendUtf8(char *out, QStringView text);

// The number of bytes appendUtf8() writes for `text`.
qsizetype utf8Length(QStringView text);

} // namespace tq
