#include "MarkdownRenderer.h"

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm-extension_api.h>
#include <cmark-gfm.h>

#include <array>
#include <memory>

namespace tq {

namespace {

constexpr std::array kExtensions = {"autolink", "strikethrough", "tagfilter", "tasklist", "table"};

struct ParserDeleter {
    void operator()(cmark_parser *parser) const { cmark_parser_free(parser); }
};
struct NodeDeleter {
    void operator()(cmark_node *node) const { cmark_node_free(node); }
};

} // namespace

QString MarkdownRenderer::toHtml(const QString &markdown)
{
    cmark_gfm_core_extensions_ensure_registered();

    // CMARK_OPT_UNSAFE is never set: raw HTML and dangerous link targets are
    // dropped by the renderer.
    const int options = CMARK_OPT_DEFAULT;
    std::unique_ptr<cmark_parser, ParserDeleter> parser(cmark_parser_new(options));
    if (!parser)
        return {};
    for (const char *name : kExtensions) {
        if (cmark_syntax_extension *extension = cmark_find_syntax_extension(name))
            cmark_parser_attach_syntax_extension(parser.get(), extension);
    }

    const QByteArray utf8 = markdown.toUtf8();
    cmark_parser_feed(parser.get(), utf8.constData(), static_cast<size_t>(utf8.size()));
    std::unique_ptr<cmark_node, NodeDeleter> document(cmark_parser_finish(parser.get()));
    if (!document)
        return {};

    cmark_mem *allocator = cmark_get_default_mem_allocator();
    char *html = cmark_render_html_with_mem(document.get(), options,
                                            cmark_parser_get_syntax_extensions(parser.get()), allocator);
    if (!html)
        return {};
    QString result = QString::fromUtf8(html);
    allocator->free(html);
    return result;
}

QString MarkdownRenderer::page(const QString &fragment, const QString &css)
{
    return QStringLiteral("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">"
                          "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
                          "style-src 'unsafe-inline'\">"
                          "<style>\n")
        + css + QStringLiteral("\n</style></head>\n<body>\n") + fragment + QStringLiteral("</body></html>\n");
}

} // namespace tq
