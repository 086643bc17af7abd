/*
 * Loads the built-in Mustache texts from the core resources and caches each one in a
 * function-local static, so each file is read at most once per run. The rich-text templates are
 * handed to loadResourceRichText by resource name.
 */
#include "BuiltInTemplates.h"

#include "CoreResources.h"
#include "platform/Logger.h"

#include <QFile>

namespace tq {

namespace {
// Reads one template as UTF-8. When the resource cannot be opened it logs an error and returns an
// empty string, and the calling accessor then keeps that empty text for the rest of the run.
QString readTemplate(const char *name)
{
    ensureCoreResources();
    QFile file(QStringLiteral(":/templates/") + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly)) {
        Logger::global().error(QStringLiteral("🛑 Built-in template missing: ") + file.fileName());
        return QString();
    }
    return QString::fromUtf8(file.readAll());
}
} // namespace

const QString &builtInTextTemplate()
{
    static const QString text = readTemplate("text.mustache");
    return text;
}

const QString &builtInTextTemplateGrouped()
{
    static const QString text = readTemplate("textGrouped.mustache");
    return text;
}

const QString &builtInMarkdownTemplate()
{
    static const QString text = readTemplate("markdown.mustache");
    return text;
}

const QString &builtInMarkdownTemplateGrouped()
{
    static const QString text = readTemplate("markdownGrouped.mustache");
    return text;
}

const QString &builtInHTMLTemplate()
{
    static const QString text = readTemplate("html.mustache");
    return text;
}

const QString &builtInHTMLTemplateGrouped()
{
    static const QString text = readTemplate("htmlGrouped.mustache");
    return text;
}

AttributedString loadBuiltInRichTextTemplate() { return loadResourceRichText(QStringLiteral("rftdTemplate_2")); }

AttributedString loadBuiltInGroupedRichTextTemplate() { return loadResourceRichText(QStringLiteral("rftdTemplate")); }

} // namespace tq
