#include "richtext/RtfdPackage.h"

#include "richtext/AttachmentName.h"
#include "richtext/RtfReader.h"
#include "richtext/RtfWriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryDir>
#include <QUuid>

namespace tq {

namespace {

const QString kTextFileName = QStringLiteral("TXT.rtf");

QString tr(const char *text)
{
    return QCoreApplication::translate("tq::RtfdPackage", text);
}

std::optional<QByteArray> readSmallFile(const QString &path, QString *errorText)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (errorText)
            *errorText = file.errorString();
        return std::nullopt;
    }
    if (file.size() > RtfdPackage::maxFileSize) {
        if (errorText)
            *errorText = tr("The file is too large.");
        return std::nullopt;
    }
    return file.read(RtfdPackage::maxFileSize);
}

bool writeFile(const QString &path, const QByteArray &data, QString *errorText)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(data) != data.size() || !file.flush()) {
        if (errorText)
            *errorText = file.errorString();
        return false;
    }
    file.close();
    if (file.error() != QFileDevice::NoError) {
        if (errorText)
            *errorText = file.errorString();
        return false;
    }
    return true;
}

bool removePath(const QString &path)
{
    const QFileInfo info(path);
    if (info.isDir() && !info.isSymLink())
        return QDir(path).removeRecursively();
    return QFile::remove(path);
}

} // namespace

std::optional<AttributedString> RtfdPackage::read(const QString &path, QString *errorText)
{
    const QFileInfo info(path);
    if (!info.isDir()) {
        if (errorText)
            *errorText = tr("The rich-text package is not a folder.");
        return std::nullopt;
    }
    const QDir package(info.absoluteFilePath());
    const std::optional<QByteArray> rtf = readSmallFile(package.filePath(kTextFileName), errorText);
    if (!rtf)
        return std::nullopt;
    const QString canonicalPackage = QFileInfo(package.absolutePath()).canonicalFilePath();
    // Each file is read once, however often the text shows it, and all of
    // them together stay within a budget.
    QHash<QString, std::optional<QByteArray>> loaded;
    qint64 budget = maxPackageSize;
    auto resolver = [&](const QString &fileName) -> std::optional<QByteArray> {
        const auto known = loaded.constFind(fileName);
        if (known != loaded.cend())
            return known.value();
        std::optional<QByteArray> data;
        const QFileInfo attachment(package.filePath(fileName));
        if (attachment.isFile() && !attachment.isSymLink() && attachment.size() <= budget
            && QFileInfo(attachment.canonicalPath()).canonicalFilePath() == canonicalPackage) {
            data = readSmallFile(attachment.absoluteFilePath(), nullptr);
            if (data)
                budget -= data->size();
        }
        loaded.insert(fileName, data);
        return data;
    };
    return RtfReader::read(*rtf, errorText, resolver);
}

QStringList RtfdPackage::attachmentFileNames(const AttributedString &text)
{
    QStringList names;
    QStringList taken{kTextFileName};
    QList<TextAttachment> written;
    qsizetype position = 0;
    for (const AttributeRun &run : text.runs()) {
        if (run.attributes.attachment) {
            const TextAttachment &attachment = *run.attributes.attachment;
            for (qsizetype i = 0; i < run.length; ++i) {
                if (text.text().at(position + i).unicode() != 0xFFFC)
                    continue;
                // The same attachment shown twice is stored once.
                const qsizetype same = written.indexOf(attachment);
                if (same >= 0) {
                    names.append(taken.at(same + 1));
                    continue;
                }
                const QString name = uniqueAttachmentName(attachment.fileName, taken);
                taken.append(name);
                written.append(attachment);
                names.append(name);
            }
        }
        position += run.length;
    }
    return names;
}

bool RtfdPackage::write(const AttributedString &text, const QString &path, QString *errorText,
                        const std::function<bool(const QString &)> &beforeCommit)
{
    const QFileInfo destination(path);
    const QString parent = destination.absolutePath();
    if (!QFileInfo(parent).isDir()) {
        if (errorText)
            *errorText = tr("The folder of the rich-text package does not exist.");
        return false;
    }
    QTemporaryDir staging(QDir(parent).filePath(QLatin1Char('.') + destination.fileName() + QLatin1String(".XXXXXX")));
    if (!staging.isValid()) {
        if (errorText)
            *errorText = staging.errorString();
        return false;
    }

    const QStringList names = attachmentFileNames(text);
    if (!writeFile(staging.filePath(kTextFileName), RtfWriter::write(text, RtfWriter::Attachments::PackageFiles, names),
                   errorText))
        return false;
    QStringList stored;
    qsizetype index = 0;
    qsizetype position = 0;
    for (const AttributeRun &run : text.runs()) {
        for (qsizetype i = 0; run.attributes.attachment && i < run.length; ++i) {
            if (text.text().at(position + i).unicode() != 0xFFFC)
                continue;
            const QString name = names.at(index++);
            if (stored.contains(name))
                continue;
            stored.append(name);
            if (!writeFile(staging.filePath(name), run.attributes.attachment->data, errorText))
                return false;
        }
        position += run.length;
    }

    if (beforeCommit && !beforeCommit(staging.path())) {
        if (errorText)
            *errorText = tr("The rich-text package could not be completed.");
        return false;
    }

    // Move the finished package into place; the old one is kept aside until then.
    const QString target = destination.absoluteFilePath();
    QString backup;
    if (destination.exists() || destination.isSymLink()) {
        backup = QDir(parent).filePath(QLatin1Char('.') + destination.fileName() + QLatin1String(".old-")
                                       + QUuid::createUuid().toString(QUuid::Id128));
        if (!QDir().rename(target, backup)) {
            if (errorText)
                *errorText = tr("The existing file could not be replaced.");
            return false;
        }
    }
    if (!QDir().rename(staging.path(), target)) {
        if (!backup.isEmpty())
            QDir().rename(backup, target);
        if (errorText)
            *errorText = tr("The rich-text package could not be moved into place.");
        return false;
    }
    staging.setAutoRemove(false);
    if (!backup.isEmpty())
        removePath(backup);
    return true;
}

std::optional<AttributedString> readRichTextFile(const QString &path, QString *errorText)
{
    const QFileInfo info(path);
    if (info.isDir())
        return RtfdPackage::read(path, errorText);
    const std::optional<QByteArray> data = readSmallFile(path, errorText);
    if (!data)
        return std::nullopt;
    return readRichTextData(*data, errorText);
}

QByteArray richTextFileData(const AttributedString &text)
{
    return RtfWriter::write(text, RtfWriter::Attachments::Embedded);
}

std::optional<AttributedString> readRichTextData(const QByteArray &data, QString *errorText)
{
    return RtfReader::read(data, errorText);
}

} // namespace tq
