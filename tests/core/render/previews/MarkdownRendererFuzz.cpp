// Whatever the Markdown, the rendered HTML carries no markup that runs
// script or that points a link or an image at a script address.
//
// Tags are read attribute by attribute, as a browser reads them: text inside
// a quoted value (an image's alt text, say) is data, not an attribute.

#include "render/MarkdownRenderer.h"

#include <QRegularExpression>
#include <QString>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString markdown = QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const QString html = tq::MarkdownRenderer::toHtml(markdown);

    static const QRegularExpression tag(QStringLiteral("<([a-zA-Z][a-zA-Z0-9]*)((?:\"[^\"]*\"|'[^']*'|[^>\"'])*)>"));
    static const QRegularExpression attribute(
        QStringLiteral("([^\\s\"'>/=]+)(?:\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)'|([^\\s\"'>]+)))?"));
    static const QRegularExpression scriptAddress(QStringLiteral("^\\s*(?:javascript|vbscript|file):"),
                                                  QRegularExpression::CaseInsensitiveOption);
    static const QStringList forbidden = {QStringLiteral("script"), QStringLiteral("iframe"), QStringLiteral("object"),
                                          QStringLiteral("embed"), QStringLiteral("style"), QStringLiteral("link"),
                                          QStringLiteral("meta"), QStringLiteral("base"), QStringLiteral("form")};
    for (auto tags = tag.globalMatch(html); tags.hasNext();) {
        const QRegularExpressionMatch element = tags.next();
        if (forbidden.contains(element.captured(1).toLower()))
            std::abort();
        for (auto attributes = attribute.globalMatch(element.captured(2)); attributes.hasNext();) {
            const QRegularExpressionMatch pair = attributes.next();
            const QString name = pair.captured(1).toLower();
            if (name.startsWith(QLatin1String("on")))
                std::abort();
            const QString value = pair.captured(2) + pair.captured(3) + pair.captured(4);
            if ((name == QLatin1String("href") || name == QLatin1String("src")) && scriptAddress.match(value).hasMatch())
                std::abort();
        }
    }
    return 0;
}
