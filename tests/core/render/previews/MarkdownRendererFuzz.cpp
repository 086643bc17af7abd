// Whatever the Markdown, the rendered HTML carries no markup that runs
// script or that points a link or an image at a script address.

#include "render/MarkdownRenderer.h"

#include <QRegularExpression>
#include <QString>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString markdown = QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const QString html = tq::MarkdownRenderer::toHtml(markdown);

    static const QRegularExpression tag(QStringLiteral("<([a-zA-Z][a-zA-Z0-9]*)([^>]*)>"));
    static const QRegularExpression handler(QStringLiteral("\\son[a-zA-Z]+\\s*="));
    static const QRegularExpression address(QStringLiteral("\\s(?:href|src)=\"\\s*(?:javascript|vbscript|file):"),
                                            QRegularExpression::CaseInsensitiveOption);
    static const QStringList forbidden = {QStringLiteral("script"), QStringLiteral("iframe"), QStringLiteral("object"),
                                          QStringLiteral("embed"), QStringLiteral("style"), QStringLiteral("link"),
                                          QStringLiteral("meta"), QStringLiteral("base"), QStringLiteral("form")};
    for (auto it = tag.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        if (forbidden.contains(match.captured(1).toLower()))
            std::abort();
        if (handler.match(match.captured(2)).hasMatch() || address.match(match.captured(2)).hasMatch())
            std::abort();
    }
    return 0;
}
