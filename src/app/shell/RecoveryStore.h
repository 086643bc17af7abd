#pragma once

#include <QByteArray>
#include <QList>
#include <QLockFile>
#include <QString>

#include <memory>

namespace tq {

// Autosaved copies of edited documents, kept until the document is saved,
// reverted or closed. Each running application writes into a session folder
// of its own that a lock file guards, so copies found in an unlocked session
// folder at launch were left by a session that ended unexpectedly.
class RecoveryStore
{
public:
    struct Entry {
        QString id;           // file name inside the session folder, without extension
        QString originalPath; // the document's file, empty when never saved
        QString displayName;
        QString dataPath;     // the autosaved document
        QString sessionFolder;
    };

    // `root` defaults to <app data>/recovery.
    explicit RecoveryStore(const QString &root = QString());
    ~RecoveryStore();

    QString root() const { return m_root; }

    // Writes (atomically) the autosaved copy of one document.
    bool write(const QString &id, const QString &originalPath, const QString &displayName, const QByteArray &data);
    void remove(const QString &id);

    // Copies left by sessions that are no longer running.
    QList<Entry> orphans() const;
    // Deletes an orphaned copy (and its session folder once empty).
    static void discard(const Entry &entry);

private:
    bool ensureSession();

    QString m_root;
    QString m_session;
    std::unique_ptr<QLockFile> m_lock;
};

} // namespace tq
