#pragma once

#include <QString>

namespace tq {

// Turns Markdown into HTML with cmark-gfm and the GitHub extensions
// "autolink", "strikethrough", "tagfilter", "tasklist" and "table".
//
// Rendering is always safe: raw HTML in the text is left out, and links and
// images whose address uses a script or data scheme lose the address. What
// comes back can therefore be shown without running anything the text holds.
class MarkdownRenderer
{
public:
    MarkdownRenderer() = delete;

    // The HTML fragment of `markdown` (block elements, no <html> or <body>).
    static QString toHtml(const QString &markdown);

    // A complete UTF-8 HTML page around `fragment`, with `css` in its head.
    static QString page(const QString &fragment, const QString &css);
};

} // namespace tq
