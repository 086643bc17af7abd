#include "BuiltInTemplates.h"

#include "CoreResources.h"
#include "platform/Logger.h"
#include "richtext/BuiltInRichText.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace tq {

// The built-in rich-text templates are RTFD packages among the core
// resources (":/richtext/<name>.rtfd", a folder holding "TXT.rtf").
AttributedString loadResourceRichText(const QString &name)
{
    ensureCoreResources();
    const QString path = builtInRichTextPath(name);
    if (!QFileInfo::exists(path + QStringLiteral("/TXT.rtf")))
        return AttributedString(QStringLiteral("No rftdTemplate.rtfd file found"));
    QString error;
    if (auto text = loadBuiltInRichText(name, &error))
        return *text;
    Logger::global().error(QStringLiteral("fileURL: ") + path);
    Logger::global().error(error);
    return AttributedString(
        QCoreApplication::translate("tq::BuiltInTemplates", "The rich-text template %1 could not be read.").arg(name));
}

} // namespace tq
