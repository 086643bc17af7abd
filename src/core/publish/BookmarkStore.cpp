#include "BookmarkStore.h"

#include "model/Bookmark.h"
#include "platform/AppIdentity.h"
#include "platform/GlobalError.h"
#include "platform/Logger.h"
#include "richtext/RtfdPackage.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace tq {

namespace {

const QString kGroup = QStringLiteral("Destinations");

} // namespace

BookmarkStore &BookmarkStore::standard()
{
    static BookmarkStore store(QSettings(QSettings::IniFormat, QSettings::UserScope, AppIdentity::name(),
                                         QStringLiteral("Bookmarks"))
                                   .fileName());
    return store;
}

BookmarkStore::BookmarkStore(const QString &settingsFile)
    : m_settings(std::make_unique<QSettings>(settingsFile, QSettings::IniFormat))
{
}

BookmarkStore::~BookmarkStore() = default;

// A path is kept whole as one key: percent-encoding turns its slashes, which
// the settings file would read as groups, into plain characters, so two
// different paths never share a key.
QString BookmarkStore::keyFor(const QString &path)
{
    return kGroup + QLatin1Char('/') + QString::fromLatin1(QUrl::toPercentEncoding(path));
}

std::optional<QByteArray> BookmarkStore::entry(const QString &path) const
{
    const QVariant value = m_settings->value(keyFor(path));
    if (!value.isValid())
        return std::nullopt;
    return value.toByteArray();
}

void BookmarkStore::setEntry(const QString &path, const QByteArray &data)
{
    m_settings->setValue(keyFor(path), data);
    m_settings->sync();
}

QStringList BookmarkStore::paths() const
{
    QStringList result;
    m_settings->beginGroup(kGroup);
    const QStringList keys = m_settings->childKeys();
    m_settings->endGroup();
    for (const QString &key : keys)
        result.append(QUrl::fromPercentEncoding(key.toLatin1()));
    return result;
}

namespace {

using MakeRecord = std::optional<QByteArray> (*)(const QString &, QString *);

bool storeRecord(BookmarkStore &store, MakeRecord make, const QString &path, QString *error)
{
    QString reason;
    const std::optional<QByteArray> data = make(path, &reason);
    if (!data) {
        if (error)
            *error = reason;
        return false;
    }
    store.setEntry(path, *data);
    Logger::global().debug(QStringLiteral("🛡️ Save ") + path + QStringLiteral(" to UserDefaults"));
    return true;
}

} // namespace

bool BookmarkStore::save(const QString &path, QString *error) { return storeRecord(*this, &Bookmark::create, path, error); }

bool BookmarkStore::rememberChosenFile(const QString &path, QString *error)
{
    return storeRecord(*this, &Bookmark::createForFile, path, error);
}

BookmarkStore::Resolution BookmarkStore::getStoredUrl(const std::optional<QUrl> &url)
{
    if (url)
        Logger::global().debug(QStringLiteral("getStoredUrl ") + url->path(QUrl::FullyDecoded));

    if (!url) {
        const QString text = QStringLiteral("Could not start accessing security scoped resource getStoredUrl (nil)");
        Logger::global().error(QStringLiteral("🛑 ") + text);
        return {std::nullopt, GlobalError::misc(text).description()};
    }

    const QString key = url->path(QUrl::FullyDecoded);
    const std::optional<QByteArray> data = entry(key);
    if (!data)
        return {url, QString()};

    QString error;
    const std::optional<Bookmark::Resolved> resolved = Bookmark::resolveFile(*data, &error);
    if (!resolved)
        return {std::nullopt, error};

    if (resolved->stale) {
        Logger::global().info(QStringLiteral("Bookmark is stale. renewing."));
        const std::optional<QByteArray> renewed = Bookmark::create(resolved->path, &error);
        if (!renewed)
            return {std::nullopt, error};
        setEntry(key, *renewed);
    }

    Logger::global().debug(QStringLiteral("🛡️ startAccessingSecurityScopedResource(") + resolved->path
                           + QLatin1Char(')'));
    return {QUrl::fromLocalFile(resolved->path), QString()};
}

std::optional<QString> BookmarkStore::resolveEntry(const QString &path, Place place)
{
    const std::optional<QByteArray> data = entry(path);
    if (!data)
        return std::nullopt;
    const std::optional<Bookmark::Resolved> resolved =
        place == Place::FileToWrite ? Bookmark::resolveFile(*data) : Bookmark::resolve(*data);
    if (!resolved)
        return std::nullopt;
    if (resolved->stale) {
        if (const std::optional<QByteArray> renewed = Bookmark::create(resolved->path))
            setEntry(path, *renewed);
    }
    return resolved->path;
}

bool BookmarkStore::isChosenDestination(const QString &filePath)
{
    if (filePath.isEmpty() || !QDir::isAbsolutePath(filePath))
        return false;
    const QString path = QDir::cleanPath(filePath);
    if (m_grantedThisRun.contains(path))
        return true;
    // A folder's own entry (the folder chooser's) makes the files inside it
    // eligible, never the folder itself: a folder is a destination only when
    // it is a rich-text package, which a save dialog chose as a file.
    if (const std::optional<QString> own = resolveEntry(path, Place::FileToWrite);
        own && QDir::cleanPath(*own) == path) {
        if (!QFileInfo(path).isDir() || RtfdPackage::isPackage(path))
            return true;
    }
    const QString folder = QFileInfo(path).path();
    if (folder == path)
        return false;
    const std::optional<QString> container = resolveEntry(folder, Place::Existing);
    return container && QDir::cleanPath(*container) == folder;
}

void BookmarkStore::grantForThisRun(const QString &filePath)
{
    if (!filePath.isEmpty() && QDir::isAbsolutePath(filePath))
        m_grantedThisRun.insert(QDir::cleanPath(filePath));
}

void BookmarkStore::noteRewritten(const QString &path)
{
    if (!entry(path))
        return;
    if (const std::optional<QByteArray> renewed = Bookmark::create(path))
        setEntry(path, *renewed);
}

} // namespace tq
