/*
 * Turns a built-in template name into a folder inside the Qt resource system and reads that
 * folder's TXT.rtf through RtfReader. The reader gets a resolver that loads the folder's other
 * files by their cleaned names. ensureCoreResources runs on every load, before any resource path
 * is opened.
 */
#include "richtext/BuiltInRichText.h"

#include "model/CoreResources.h"
#include "richtext/AttachmentName.h"
#include "richtext/RtfReader.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

namespace tq {

QString builtInRichTextPath(const QString &name)
{
    QString file = cleanAttachmentName(name);
    // The name is first passed through cleanAttachmentName, and ".rtfd" is added only when
    // missing, so "changelog" and "changelog.rtfd" give the same path.
    if (!file.endsWith(QLatin1String(".rtfd")))
        file += QLatin1String(".rtfd");
    return QStringLiteral(":/richtext/") + file;
}

std::optional<AttributedString> loadBuiltInRichText(const QString &name, QString *errorText)
{
    ensureCoreResources();
    const QString package = builtInRichTextPath(name);
    QFile text(package + QLatin1String("/TXT.rtf"));
    if (!text.open(QIODevice::ReadOnly)) {
        if (errorText)
            *errorText = QCoreApplication::translate("tq::BuiltInRichText", "No built-in rich text named %1.").arg(name);
        return std::nullopt;
    }
    // Captures `package` by reference. That holds because the resolver is only called inside
    // RtfReader::read below, while `package` still lives.
    auto resolver = [&](const QString &fileName) -> std::optional<QByteArray> {
        QFile attachment(package + u'/' + cleanAttachmentName(fileName));
        if (!attachment.open(QIODevice::ReadOnly))
            return std::nullopt;
        return attachment.readAll();
    };
    return RtfReader::read(text.readAll(), errorText, resolver);
}

} // namespace tq
