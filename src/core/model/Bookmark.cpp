#include "Bookmark.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <cerrno>

#include <sys/stat.h>

namespace tq::Bookmark {

namespace {

const QString kFormat = QStringLiteral("format");
const QString kFormatName = QStringLiteral("org.tallyquill.bookmark");
const QString kPath = QStringLiteral("path");
const QString kDevice = QStringLiteral("device");
const QString kInode = QStringLiteral("inode");

struct Identity {
    quint64 device = 0;
    quint64 inode = 0;
};

std::optional<Identity> identityOf(const QString &path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    return Identity{quint64(info.st_dev), quint64(info.st_ino)};
}

QString tr(const char *text) { return QCoreApplication::translate("tq::Bookmark", text); }

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

// Nothing at all is at `path`, not even a link, and the folder that would
// hold it is a folder.
bool isFreeSpotInFolder(const QString &path)
{
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) == 0 || errno != ENOENT)
        return false;
    const QString folder = QFileInfo(path).path();
    return folder != path && ::stat(QFile::encodeName(folder).constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

QByteArray record(const QString &path, const std::optional<Identity> &identity)
{
    QJsonObject record;
    record.insert(kFormat, kFormatName);
    record.insert(kPath, path);
    if (identity) {
        // As text: JSON numbers cannot hold every 64-bit value exactly.
        record.insert(kDevice, QString::number(identity->device));
        record.insert(kInode, QString::number(identity->inode));
    }
    return QJsonDocument(record).toJson(QJsonDocument::Compact);
}

} // namespace

std::optional<QByteArray> create(const QString &path, QString *error)
{
    if (path.isEmpty()) {
        setError(error, tr("No path given."));
        return std::nullopt;
    }
    const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    const auto identity = identityOf(absolute);
    if (!identity) {
        setError(error, tr("The file “%1” doesn’t exist.").arg(absolute));
        return std::nullopt;
    }
    return record(absolute, identity);
}

std::optional<QByteArray> createForFile(const QString &path, QString *error)
{
    if (path.isEmpty() || !isFreeSpotInFolder(QDir::cleanPath(QFileInfo(path).absoluteFilePath())))
        return create(path, error);
    return record(QDir::cleanPath(QFileInfo(path).absoluteFilePath()), std::nullopt);
}

namespace {

std::optional<Resolved> resolveRecord(const QByteArray &data, bool allowMissing, QString *error)
{
    if (data.isEmpty()) {
        setError(error, tr("The bookmark data is empty."));
        return std::nullopt;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(data, &parseError);
    const QJsonObject record = document.object();
    if (parseError.error != QJsonParseError::NoError || !document.isObject()
        || record.value(kFormat).toString() != kFormatName || !record.value(kPath).isString()) {
        setError(error, tr("The bookmark data isn’t in the correct format."));
        return std::nullopt;
    }
    const QString path = record.value(kPath).toString();
    if (!QDir::isAbsolutePath(path) || QDir::cleanPath(path) != path) {
        setError(error, tr("The bookmark data isn’t in the correct format."));
        return std::nullopt;
    }
    const auto identity = identityOf(path);
    if (!identity) {
        if (allowMissing && isFreeSpotInFolder(path))
            return Resolved{path, false, true};
        setError(error, tr("The file “%1” doesn’t exist.").arg(path));
        return std::nullopt;
    }
    bool deviceOk = false;
    bool inodeOk = false;
    const quint64 device = record.value(kDevice).toString().toULongLong(&deviceOk);
    const quint64 inode = record.value(kInode).toString().toULongLong(&inodeOk);
    const bool stale = !deviceOk || !inodeOk || device != identity->device || inode != identity->inode;
    return Resolved{path, stale, false};
}

} // namespace

std::optional<Resolved> resolve(const QByteArray &data, QString *error) { return resolveRecord(data, false, error); }

std::optional<Resolved> resolveFile(const QByteArray &data, QString *error)
{
    return resolveRecord(data, true, error);
}

QString describeData(const QByteArray &data) { return QStringLiteral("%1 bytes").arg(data.size()); }

} // namespace tq::Bookmark
