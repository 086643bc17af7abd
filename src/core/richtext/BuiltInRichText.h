#pragma once

#include "richtext/AttributedString.h"

#include <QString>

#include <optional>

namespace tq {

// The resource path of a built-in RTFD package, such as
// ":/richtext/rftdTemplate_2.rtfd" for "rftdTemplate_2" (the extension
// "rtfd" may be given or left out).
QString builtInRichTextPath(const QString &name);

// Reads a built-in RTFD package: the rich-text templates "rftdTemplate_2"
// (plain) and "rftdTemplate" (grouped by change type), and the application's
// release notes "changelog.rtfd". None when there is no such resource or it
// cannot be read; `errorText` then tells why.
std::optional<AttributedString> loadBuiltInRichText(const QString &name, QString *errorText = nullptr);

} // namespace tq
