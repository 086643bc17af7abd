#pragma once

#include <QString>

namespace tq {

// A help tag that shows `text` as written. Qt shows a tag that looks like
// markup as rich text (bold, pictures loaded from files); a text from a
// document or from the disk is wrapped so that its characters show instead.
QString plainToolTip(const QString &text);

} // namespace tq
