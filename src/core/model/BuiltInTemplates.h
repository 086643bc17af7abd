#pragma once

#include "richtext/AttributedString.h"

#include <QString>

namespace tq {

// The built-in Mustache texts from which new templates start (UTF-8, line
// feeds only). Read from the core resources ":/templates/...". The Markdown
// texts print a change's category in emphasis only when it has one, so a
// change without one never yields a line of asterisks (a horizontal rule).
const QString &builtInTextTemplate();            // 504 bytes
const QString &builtInTextTemplateGrouped();     // 3107 bytes
const QString &builtInMarkdownTemplate();        // 584 bytes
const QString &builtInMarkdownTemplateGrouped(); // 3884 bytes
const QString &builtInHTMLTemplate();
const QString &builtInHTMLTemplateGrouped();

// The built-in rich-text templates ("rftdTemplate_2", and the grouped
// "rftdTemplate"). Without the resource: "No rftdTemplate.rtfd file found".
AttributedString loadBuiltInRichTextTemplate();
AttributedString loadBuiltInGroupedRichTextTemplate();
// The shared loader behind both.
AttributedString loadResourceRichText(const QString &name);

} // namespace tq
