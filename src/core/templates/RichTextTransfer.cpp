#include "RichTextTransfer.h"

#include "richtext/RtfdPackage.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace tq::RichTextTransfer {

namespace {

QString tr(const char *text) { return QCoreApplication::translate("tq::RichTextTransfer", text); }

bool hasSuffix(const QString &path, const QString &suffix)
{
    return QFileInfo(path).suffix().compare(suffix, Qt::CaseInsensitive) == 0;
}

} // namespace

std::optional<AttributedString> importFile(const QString &path, QString *errorText)
{
    const QFileInfo info(path);
    if (!info.exists()) {
        if (errorText)
            *errorText = tr("The file “%1” does not exist.").arg(info.fileName());
        return std::nullopt;
    }
    QString detail;
    std::optional<AttributedString> text = readRichTextFile(info.absoluteFilePath(), &detail);
    if (!text && errorText) {
        *errorText = tr("“%1” could not be read as rich text.").arg(info.fileName());
        if (!detail.isEmpty())
            *errorText += QLatin1Char(' ') + detail;
    }
    return text;
}

QString exportPath(const QString &chosenPath)
{
    if (hasSuffix(chosenPath, QStringLiteral("rtf")) || hasSuffix(chosenPath, QStringLiteral("rtfd")))
        return chosenPath;
    return chosenPath + QStringLiteral(".rtfd");
}

bool exportFile(const AttributedString &text, const QString &chosenPath, QString *errorText)
{
    // The same writers as publishing, with their rule of what may be replaced.
    const QString path = exportPath(chosenPath);
    if (hasSuffix(path, QStringLiteral("rtf")))
        return writeRichTextFile(text, path, errorText);
    return RtfdPackage::write(text, path, errorText);
}

} // namespace tq::RichTextTransfer
