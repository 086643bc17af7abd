#pragma once

#include "richtext/AttributedString.h"

#include <QString>

#include <optional>

namespace tq {

// Reading and writing the rich-text files that templates are imported from
// and exported to.
namespace RichTextTransfer {

// The name both file choosers propose.
inline const QString kProposedName = QStringLiteral("Rich-Text-Template");

// Reads an ".rtf" file or an ".rtfd" package (a folder). Never waits on a
// FIFO or a device: what is not a regular file is refused. On failure
// returns nothing and sets `errorText` to a sentence for the user.
std::optional<AttributedString> importFile(const QString &path, QString *errorText = nullptr);

// The path an export writes to: a name ending in ".rtf" stays a single RTF
// file; any other name becomes an ".rtfd" package.
QString exportPath(const QString &chosenPath);

// Writes `text` to exportPath(chosenPath) atomically: the file or package
// is complete before it replaces what was there, and a failure leaves an
// existing file or package untouched. Only nothing, a regular file or a
// package is replaced: a link (also a dangling one), a FIFO, a device or
// another folder fails the export and is left as it is. Sets `errorText`
// on failure.
bool exportFile(const AttributedString &text, const QString &chosenPath, QString *errorText = nullptr);

} // namespace RichTextTransfer
} // namespace tq
