#include "RecoveryStore.h"

#include "platform/Logger.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutexLocker>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUuid>

namespace tq {

namespace {
const QString kDataSuffix = QStringLiteral(".tallyquill");
const QString kInfoSuffix = QStringLiteral(".json");
} // namespace

RecoveryStore::RecoveryStore(const QString &root)
    : m_root(root.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/recovery")
                            : root)
{
    m_writer.setMaxThreadCount(1);
}

RecoveryStore::~RecoveryStore()
{
    waitForWrites();
    // A clean end: nothing of this session needs recovering.
    if (!m_session.isEmpty()) {
        QDir(m_session).removeRecursively();
        m_lock.reset();
    }
}

bool RecoveryStore::ensureSession()
{
    if (!m_session.isEmpty())
        return true;
    const QString name = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString folder = m_root + QLatin1Char('/') + name;
    if (!QDir().mkpath(folder))
        return false;
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    m_lock = std::make_unique<QLockFile>(m_root + QLatin1Char('/') + name + QStringLiteral(".lock"));
    m_lock->setStaleLockTime(0);
    if (!m_lock->tryLock(100)) {
        m_lock.reset();
        return false;
    }
    m_session = folder;
    return true;
}

bool RecoveryStore::write(const QString &id, const QString &originalPath, const QString &displayName,
                          const QByteArray &data)
{
    if (!ensureSession())
        return false;
    quint64 generation = 0;
    {
        const QMutexLocker lock(&m_mutex);
        generation = m_generations.value(id);
    }
    return writeFiles(id, originalPath, displayName, data, generation);
}

void RecoveryStore::writeLater(const QString &id, const QString &originalPath, const QString &displayName,
                               Contents contents, Refused refused)
{
    if (!ensureSession()) {
        Logger::global().error(QStringLiteral("🛑 Could not write the recovery copy of ") + displayName);
        return;
    }
    quint64 generation = 0;
    {
        const QMutexLocker lock(&m_mutex);
        generation = m_generations.value(id);
    }
    m_writer.start([this, id, originalPath, displayName, generation, contents = std::move(contents),
                    refused = std::move(refused)] {
        QString error;
        const QByteArray data = contents(&error);
        if (data.isEmpty()) {
            Logger::global().error(QStringLiteral("🛑 Could not autosave ") + displayName + QStringLiteral(": ")
                                   + error);
            if (refused)
                refused(error);
            return;
        }
        writeFiles(id, originalPath, displayName, data, generation);
    });
}

void RecoveryStore::waitForWrites()
{
    m_writer.waitForDone();
}

bool RecoveryStore::writeFiles(const QString &id, const QString &originalPath, const QString &displayName,
                               const QByteArray &data, quint64 generation)
{
    const QString base = m_session + QLatin1Char('/') + id;
    QJsonObject info;
    info.insert(QStringLiteral("originalPath"), originalPath);
    info.insert(QStringLiteral("displayName"), displayName);
    const QByteArray infoData = QJsonDocument(info).toJson(QJsonDocument::Compact);
    // Both files are written beside their place and renamed into it at the
    // end, under the lock, unless the copy was removed meanwhile.
    QSaveFile dataFile(base + kDataSuffix);
    QSaveFile infoFile(base + kInfoSuffix);
    bool ok = dataFile.open(QIODevice::WriteOnly) && dataFile.write(data) == data.size()
              && infoFile.open(QIODevice::WriteOnly) && infoFile.write(infoData) == infoData.size();
    if (ok) {
        const QMutexLocker lock(&m_mutex);
        if (m_generations.value(id) != generation) {
            dataFile.cancelWriting();
            infoFile.cancelWriting();
            return true;
        }
        ok = dataFile.commit() && infoFile.commit();
    }
    if (!ok)
        Logger::global().error(QStringLiteral("🛑 Could not write the recovery copy of ") + displayName);
    return ok;
}

void RecoveryStore::remove(const QString &id)
{
    const QMutexLocker lock(&m_mutex);
    ++m_generations[id];
    if (m_session.isEmpty())
        return;
    const QString base = m_session + QLatin1Char('/') + id;
    QFile::remove(base + kDataSuffix);
    QFile::remove(base + kInfoSuffix);
}

QList<RecoveryStore::Entry> RecoveryStore::orphans() const
{
    QList<Entry> result;
    const QDir root(m_root);
    const QFileInfoList sessions = root.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Time);
    for (const QFileInfo &session : sessions) {
        if (session.absoluteFilePath() == QFileInfo(m_session).absoluteFilePath())
            continue;
        // A session whose lock can be taken has ended.
        QLockFile lock(m_root + QLatin1Char('/') + session.fileName() + QStringLiteral(".lock"));
        lock.setStaleLockTime(0); // only a lock whose process is gone is stale
        if (!lock.tryLock(0))
            continue;
        const QDir folder(session.absoluteFilePath());
        const QFileInfoList infos = folder.entryInfoList({QStringLiteral("*") + kInfoSuffix}, QDir::Files);
        for (const QFileInfo &infoFile : infos) {
            QFile file(infoFile.absoluteFilePath());
            if (!file.open(QIODevice::ReadOnly))
                continue;
            const QJsonObject info = QJsonDocument::fromJson(file.readAll()).object();
            Entry entry;
            entry.id = infoFile.completeBaseName();
            entry.originalPath = info.value(QStringLiteral("originalPath")).toString();
            entry.displayName = info.value(QStringLiteral("displayName")).toString();
            entry.dataPath = folder.filePath(entry.id + kDataSuffix);
            entry.sessionFolder = folder.absolutePath();
            if (QFileInfo::exists(entry.dataPath))
                result.append(entry);
        }
        lock.unlock();
        if (infos.isEmpty()) {
            QDir(session.absoluteFilePath()).removeRecursively();
            QFile::remove(m_root + QLatin1Char('/') + session.fileName() + QStringLiteral(".lock"));
        }
    }
    return result;
}

void RecoveryStore::discard(const Entry &entry)
{
    QFile::remove(entry.dataPath);
    QFile::remove(QFileInfo(entry.dataPath).absolutePath() + QLatin1Char('/') + entry.id + kInfoSuffix);
    QDir folder(entry.sessionFolder);
    if (folder.exists() && folder.isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot)) {
        const QString lock = folder.absolutePath() + QStringLiteral(".lock");
        folder.removeRecursively();
        QFile::remove(lock);
    }
}

} // namespace tq
