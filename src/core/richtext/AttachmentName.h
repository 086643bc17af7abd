#pragma once

#include <QString>
#include <QStringList>

namespace tq {

// A file name that is safe to use inside an RTFD package: no folder parts,
// no "." or ".." and no leading dot, no control or path characters, no
// clash with the package's own "TXT.rtf", at most 128 characters.
// Gives "Attachment" when nothing usable is left.
QString cleanAttachmentName(const QString &name);

// `name` cleaned and made different (ignoring case) from every entry of
// `taken` by adding " 2", " 3", ... before the extension.
QString uniqueAttachmentName(const QString &name, const QStringList &taken);

} // namespace tq
